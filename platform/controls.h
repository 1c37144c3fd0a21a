#pragma once
// The standard controls the lessons place on their windows.
#include "platform/control.h"
#include "platform/data/binding.h"
#include "platform/dde/link.h"
#include "platform/form.h"
#include <QStringList>
#include <QTimer>
#include <algorithm>
class QPainter;
class QListWidget;

namespace vb {

// Frame: a captioned container with its own option group; its children are placed in twips.
class Frame : public Control, public ContainerArea {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
public:
  Frame(Form* form, const String& name);
  String Caption() const;
  void setCaption(const String& caption);

  QWidget* area() const override { return widget(); }
  QRectF unitsToPixels(const QRectF& twips) const override;
  QPointF pixelsToUnits(const QPointF& pixels) const override;
  QObject* containerObject() override { return this; }

protected:
  void applyColours() override;
};

// The pictures of a graphical (Style 1) button: Picture normally, DownPicture while down,
// DisabledPicture while disabled (or Picture greyed), with MaskColor transparent when
// UseMaskColor is True. Shared by command and option buttons.
class GraphicalStyle {
public:
  virtual ~GraphicalStyle() = default;
  Colour MaskColor() const { return m_maskColor; }
  void setMaskColor(Colour c);
  bool UseMaskColor() const { return m_useMaskColor; }
  void setUseMaskColor(bool v);
  Picture picture() const { return m_picture; }
  Picture downPicture() const { return m_downPicture; }
  Picture disabledPicture() const { return m_disabledPicture; }
  void setPicture(const Picture& p);
  void setDownPicture(const Picture& p);
  void setDisabledPicture(const Picture& p);
  // What the face shows in a state, masked.
  QImage faceImage(bool enabled, bool down) const;

protected:
  virtual void picturesChanged() = 0;

private:
  bool m_useMaskColor = false;
  Colour m_maskColor = 0xC0C0C0;
  Picture m_picture, m_downPicture, m_disabledPicture;
};

// CommandButton: standard (0) or graphical (1) style; Value True raises Click.
class CommandButton : public Control, public GraphicalStyle {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  Q_PROPERTY(int Style READ Style WRITE setStyle)
  Q_PROPERTY(bool Value READ Value WRITE setValue)
  Q_PROPERTY(bool Default READ Default WRITE setDefault)
  Q_PROPERTY(bool Cancel READ Cancel WRITE setCancel)
  Q_PROPERTY(int MaskColor READ MaskColor WRITE setMaskColor)
  Q_PROPERTY(bool UseMaskColor READ UseMaskColor WRITE setUseMaskColor)
public:
  CommandButton(Form* form, const String& name);
  String Caption() const { return m_caption; }
  void setCaption(const String& caption);
  int Style() const { return m_style; }
  void setStyle(int style);
  bool Value() const { return m_value; }
  void setValue(bool v);
  bool Default() const { return m_default; }
  void setDefault(bool v);
  bool Cancel() const { return m_cancel; }
  void setCancel(bool v);
  void press(); // a click as the keyboard gives it

protected:
  void applyColours() override;
  void picturesChanged() override;

private:
  String m_caption;
  int m_style = 0;
  bool m_value = false, m_default = false, m_cancel = false;
  friend class Form;
};

// OptionButton: options of one container form one group. Setting Value True from code turns the
// others off and raises Click only when this option was off; a user click always raises Click.
// A graphical option (Style 1) is drawn as a button that stays down while it is on.
class OptionButton : public Control, public GraphicalStyle {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  Q_PROPERTY(bool Value READ Value WRITE setValue)
  Q_PROPERTY(int Alignment READ Alignment WRITE setAlignment)
  Q_PROPERTY(int Style READ Style WRITE setStyle)
  Q_PROPERTY(int MaskColor READ MaskColor WRITE setMaskColor)
  Q_PROPERTY(bool UseMaskColor READ UseMaskColor WRITE setUseMaskColor)
public:
  OptionButton(Form* form, const String& name);
  String Caption() const;
  void setCaption(const String& caption);
  bool Value() const { return m_value; }
  void setValue(bool v);
  int Alignment() const { return m_alignment; }
  void setAlignment(int v); // 0: the circle left of the caption, 1: right of it
  int Style() const { return m_style; }
  void setStyle(int v);
  QList<OptionButton*> group() const;
  void setTabStop(bool v) override;
  // An arrow key: the next option of the group (step 1) or the previous one (-1) takes the focus
  // and is clicked.
  void stepSelection(int step);

protected:
  void userClick() override;
  void applyColours() override;
  void applyAppearance() override;
  void picturesChanged() override;

private:
  void turnOn();
  void applyGroupTabStops();
  bool m_value = false;
  int m_alignment = 0, m_style = 0;
};

// TextBox: Text keeps exactly what was written (CR LF included); a multi-line box shows each CR LF
// as a line break.
class TextBox : public Control {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(bool MultiLine READ MultiLine)
  Q_PROPERTY(int ScrollBars READ ScrollBars)
  Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
  Q_PROPERTY(int OLEDragMode READ OLEDragMode WRITE setOLEDragMode)
  Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
  Q_PROPERTY(QString DataMember READ DataMember WRITE setDataMember)
  Q_PROPERTY(bool DataChanged READ DataChanged WRITE setDataChanged)
  Q_PROPERTY(QString LinkTopic READ LinkTopic WRITE setLinkTopic)
  Q_PROPERTY(QString LinkItem READ LinkItem WRITE setLinkItem)
  Q_PROPERTY(int LinkMode READ LinkMode WRITE setLinkMode)
  Q_PROPERTY(int LinkTimeout READ LinkTimeout WRITE setLinkTimeout)
public:
  TextBox(Form* form, const String& name, bool multiLine = false, int scrollBars = 0);
  String Text() const { return m_text; }
  void setText(const String& text);
  bool MultiLine() const { return m_multiLine; }
  int ScrollBars() const { return m_scrollBars; }
  bool Locked() const { return m_locked; }
  void setLocked(bool v);
  int OLEDragMode() const { return m_oleDragMode; }
  void setOLEDragMode(int v);
  void setOLEDropMode(int v) override; // 2: the box takes dropped text itself
  // Binding to a data control (DataSource is set through binding() as the window is designed).
  data::DataBinding& binding() { return m_binding; }
  String DataField() const { return m_binding.DataField(); }
  void setDataField(const String& v) { m_binding.setDataField(v); }
  String DataMember() const { return m_binding.DataMember(); }
  void setDataMember(const String& v) { m_binding.setDataMember(v); }
  bool DataChanged() const { return m_binding.DataChanged(); }
  void setDataChanged(bool v) { m_binding.setDataChanged(v); }
  std::function<void()> onChange;

  // DDE destination; the events LinkNotify, LinkOpen, LinkClose and LinkError are link()'s.
  dde::Link& link() { return *m_link; }
  String LinkTopic() const { return m_link->topic(); }
  void setLinkTopic(const String& v) { m_link->setTopic(v); }
  String LinkItem() const { return m_link->item(); }
  void setLinkItem(const String& v) { m_link->setItem(v); }
  int LinkMode() const { return m_link->mode(); }
  void setLinkMode(int v) { m_link->setMode(v); }
  int LinkTimeout() const { return m_link->timeout(); }
  void setLinkTimeout(int v) { m_link->setTimeout(v); }
  void LinkRequest() { m_link->request(); }
  void LinkPoke() { m_link->poke(); }
  void LinkExecute(const String& command) { m_link->execute(command); }

signals:
  void textChanged();

protected:
  int maxOLEDropMode() const override { return 2; }
  void applyColours() override;
  void applyAppearance() override;

private:
  void userEdited(const String& shown);
  String m_text;
  bool m_multiLine;
  int m_scrollBars;
  bool m_locked = false;
  int m_oleDragMode = 0;
  bool m_settingText = false;
  data::DataBinding m_binding;
  dde::Link* m_link;
};

// ComboBox, drop-down combo style: a free text and a list; Click comes with each entry picked.
class ComboBox : public Control {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE setText)
  Q_PROPERTY(int ListCount READ ListCount)
  Q_PROPERTY(int ListIndex READ ListIndex)
public:
  ComboBox(Form* form, const String& name);
  String Text() const;
  void setText(const String& text);
  void Clear();
  void AddItem(const String& item);
  int ListCount() const;
  String List(int index) const;
  int ListIndex() const;
  QStringList items() const;
  Single Height() const override; // follows the font
  void relayout() override;

protected:
  void applyColours() override;
};

// Timer: no window of its own; raises Timer every Interval milliseconds while Enabled and the
// interval is not 0.
class Timer : public Control {
  Q_OBJECT
  Q_PROPERTY(int Interval READ Interval WRITE setInterval)
public:
  Timer(Form* form, const String& name);
  int Interval() const { return m_interval; }
  void setInterval(int milliseconds); // 0..65535
  void setEnabled(bool v) override;
  std::function<void()> onTimer;

private:
  void restart();
  QTimer* m_timer;
  int m_interval = 0;
};

// Line: drawn by its container (the form or a frame) over what is drawn there and under the
// controls, with one of the sixteen drawing modes as a binary raster operation of the pen against
// the pixels beneath. Its ends count in the container's unit.
class Line : public Control {
  Q_OBJECT
  Q_PROPERTY(float X1 READ X1 WRITE setX1)
  Q_PROPERTY(float Y1 READ Y1 WRITE setY1)
  Q_PROPERTY(float X2 READ X2 WRITE setX2)
  Q_PROPERTY(float Y2 READ Y2 WRITE setY2)
  Q_PROPERTY(int BorderColor READ BorderColor WRITE setBorderColor)
  Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
  Q_PROPERTY(int BorderWidth READ BorderWidth WRITE setBorderWidth)
  Q_PROPERTY(int DrawMode READ DrawMode WRITE setDrawMode)
public:
  Line(Form* form, const String& name);
  Single X1() const { return m_x1; }
  Single Y1() const { return m_y1; }
  Single X2() const { return m_x2; }
  Single Y2() const { return m_y2; }
  // An end as the run time takes it: refused (overflow) when it is not a usable number.
  static void checkEnd(Single v);
  void setX1(Single v) { setEnd(m_x1, v); }
  void setY1(Single v) { setEnd(m_y1, v); }
  void setX2(Single v) { setEnd(m_x2, v); }
  void setY2(Single v) { setEnd(m_y2, v); }
  Colour BorderColor() const { return m_borderColor; }
  void setBorderColor(Colour c);
  int BorderStyle() const { return m_borderStyle; }
  void setBorderStyle(int v); // 0 transparent .. 6 inside solid
  int BorderWidth() const { return m_borderWidth; }
  void setBorderWidth(int v); // pixels, 1 or more
  int DrawMode() const { return m_drawMode; }
  void setDrawMode(int v); // 1..16
  void setVisible(bool v) override;
  // Draws the line on a painter of its container's area.
  void draw(QPainter& painter) const;
  void relayout() override;

private:
  void setEnd(Single& end, Single v);
  void refresh();
  QRect pixelBounds() const; // what the line covers on its container, pen width included
  QRect m_drawn;             // where it was drawn last, to be repainted when it moves
  Single m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  Colour m_borderColor = 0;
  int m_borderStyle = 1, m_borderWidth = 1, m_drawMode = 13;
};

// Draws the lines that stand in a container, in the order they were made.
void drawLines(const Form* form, const ContainerArea* container, QPainter& painter);

// What the file-system lists share: a list of rows in a QListWidget, its top row, and the IME and
// OLE drag settings they keep. The rows are read from the folder once per change of what they show,
// when next needed (several changes in one step read once). The counts are Integers: past 32767
// rows the list still shows and scrolls every row, and ListCount, ListIndex and TopIndex say 32767.
class FileSystemList : public Control {
  Q_OBJECT
  Q_PROPERTY(int TopIndex READ TopIndex WRITE setTopIndex)
  Q_PROPERTY(int IMEMode READ IMEMode WRITE setIMEMode)
  Q_PROPERTY(int OLEDragMode READ OLEDragMode WRITE setOLEDragMode)
public:
  FileSystemList(Form* form, const String& name);
  int TopIndex() const; // the row shown at the top, 0 being the first
  void setTopIndex(int row); // as far as the list scrolls
  int IMEMode() const { return m_imeMode; }
  void setIMEMode(int v); // kept: the desktop's input method decides here
  int OLEDragMode() const { return m_oleDragMode; }
  void setOLEDragMode(int v);

protected:
  QListWidget* list() const; // the rows, read first when a change is pending
  QListWidget* rows() const; // as they stand
  void refill();             // what the list shows has changed
  virtual void fill() = 0;   // reads the folder into the rows
  static int asInteger(qsizetype n) { return int(std::min<qsizetype>(n, 32767)); }
  // A folder the list may show: one that exists and can be opened; else error 76.
  static String openableFolder(const String& path);
  void applyColours() override;

private:
  int m_imeMode = 0, m_oleDragMode = 0;
  bool m_stale = false;
};

// DirListBox: the folders from the drive's root down to Path (indices -n .. -1, Path itself being
// -1) and Path's subfolders (0 .. ListCount - 1). A double click opens a folder.
class DirListBox : public FileSystemList {
  Q_OBJECT
  Q_PROPERTY(QString Path READ Path WRITE setPath)
  Q_PROPERTY(int ListCount READ ListCount)
  Q_PROPERTY(int ListIndex READ ListIndex WRITE setListIndex)
public:
  DirListBox(Form* form, const String& name);
  String Path() const; // Windows spelling
  void setPath(const String& path); // a folder that does not exist: "パスが見つかりません。"
  int ListCount() const;
  String List(int index) const; // empty outside -ancestors .. ListCount - 1
  int ListIndex() const;
  void setListIndex(int index);
  std::function<void()> onChange;

private:
  void fill() override;
  int rowOf(int index) const;
  String m_local;           // the folder shown, as a local path
  QStringList m_ancestors;  // local paths from the root down to m_local
  QStringList m_subfolders; // local paths
};

// FileListBox: the files of Path that match Pattern and the attribute filters. On Linux: hidden =
// the name begins with "."; read-only = the user may not write it; system = neither a regular file
// nor a folder; archive = every regular file; normal = none of hidden, read-only, system. A file is
// listed when it has a class whose filter is on, and no hidden, system or read-only class whose
// filter is off.
class FileListBox : public FileSystemList {
  Q_OBJECT
  Q_PROPERTY(QString Path READ Path WRITE setPath)
  Q_PROPERTY(QString Pattern READ Pattern WRITE setPattern)
  Q_PROPERTY(bool Archive READ Archive WRITE setArchive)
  Q_PROPERTY(bool Hidden READ Hidden WRITE setHidden)
  Q_PROPERTY(bool Normal READ Normal WRITE setNormal)
  Q_PROPERTY(bool System READ System WRITE setSystem)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
  Q_PROPERTY(int MultiSelect READ MultiSelect)
  Q_PROPERTY(int ListCount READ ListCount)
  Q_PROPERTY(int ListIndex READ ListIndex WRITE setListIndex)
public:
  FileListBox(Form* form, const String& name, int multiSelect = 0);
  String Path() const;
  void setPath(const String& path);
  String Pattern() const { return m_pattern; }
  void setPattern(const String& pattern);
  bool Archive() const { return m_archive; }
  void setArchive(bool v) { setFilter(m_archive, v); }
  bool Hidden() const { return m_hidden; }
  void setHidden(bool v) { setFilter(m_hidden, v); }
  bool Normal() const { return m_normal; }
  void setNormal(bool v) { setFilter(m_normal, v); }
  bool System() const { return m_system; }
  void setSystem(bool v) { setFilter(m_system, v); }
  bool ReadOnly() const { return m_readOnly; }
  void setReadOnly(bool v) { setFilter(m_readOnly, v); }
  int MultiSelect() const { return m_multiSelect; }
  int ListCount() const;
  String List(int index) const; // empty beyond the list
  int ListIndex() const;
  void setListIndex(int index);
  bool Selected(int index) const; // error 381 outside the list
  void setSelected(int index, bool v);
  std::function<void()> onDblClick; // Click comes with every entry the user picks

private:
  void fill() override;
  void setFilter(bool& filter, bool v) { // the folder is read again only when a filter changes
    if (filter == v) return;
    filter = v;
    refill();
  }
  String m_local, m_pattern = QStringLiteral("*.*");
  bool m_archive = true, m_hidden = false, m_normal = true, m_system = false, m_readOnly = true;
  int m_multiSelect;
};

// DriveListBox: the drives there are (C: and Z:); Drive is the one chosen ("c:").
class DriveListBox : public Control {
  Q_OBJECT
  Q_PROPERTY(QString Drive READ Drive WRITE setDrive)
public:
  DriveListBox(Form* form, const String& name);
  String Drive() const;
  void setDrive(const String& drive);
  std::function<void()> onChange;
};

// Label: a caption on the window, windowless: beneath every windowed control of its container.
class Label : public Control {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption NOTIFY captionChanged)
public:
  Label(Form* form, const String& name);
  String Caption() const;
  void setCaption(const String& caption);

signals:
  void captionChanged();

protected:
  void applyColours() override;
  bool windowless() const override { return true; }
};

} // namespace vb
