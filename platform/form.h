#pragma once
// The form: the program's window. Its inner area is addressed on a scale (Scale), it is drawn on
// through its drawing surface, and it owns every control on it.
#include "platform/contexthelp.h"
#include "platform/control.h"
#include "platform/dragging.h"
#include "platform/drawingmethods.h"
#include "platform/face.h"
#include "platform/placement.h"
#include "platform/scale.h"
#include "platform/surface.h"
#include "platform/types.h"
#include "platform/validation.h"
#include <QFont>
#include <QPointer>
#include <QList>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

namespace vb {

class FormWindow;
namespace dde {
class FormSource;
}

class Form : public Object, public ControlHost, public DrawingMethods, public Face {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  Q_PROPERTY(float Width READ Width WRITE setWidth)
  Q_PROPERTY(float Height READ Height WRITE setHeight)
  Q_PROPERTY(int ScaleMode READ ScaleMode WRITE setScaleMode)
  Q_PROPERTY(float ScaleLeft READ ScaleLeft WRITE setScaleLeft)
  Q_PROPERTY(float ScaleTop READ ScaleTop WRITE setScaleTop)
  Q_PROPERTY(float ScaleWidth READ ScaleWidth WRITE setScaleWidth)
  Q_PROPERTY(float ScaleHeight READ ScaleHeight WRITE setScaleHeight)
  Q_PROPERTY(int BackColor READ BackColor WRITE setBackColor)
  Q_PROPERTY(int ForeColor READ ForeColor WRITE setForeColor)
  Q_PROPERTY(int FillColor READ FillColor WRITE setFillColor)
  Q_PROPERTY(int FillStyle READ FillStyle WRITE setFillStyle)
  Q_PROPERTY(bool AutoRedraw READ AutoRedraw WRITE setAutoRedraw)
  Q_PROPERTY(int DrawMode READ DrawMode WRITE setDrawMode)
  Q_PROPERTY(int DrawStyle READ DrawStyle WRITE setDrawStyle)
  Q_PROPERTY(int DrawWidth READ DrawWidth WRITE setDrawWidth)
  Q_PROPERTY(bool FontTransparent READ FontTransparent WRITE setFontTransparent)
  Q_PROPERTY(float CurrentX READ CurrentX WRITE setCurrentX)
  Q_PROPERTY(float CurrentY READ CurrentY WRITE setCurrentY)
  Q_PROPERTY(QString FontName READ FontName WRITE setFontName)
  Q_PROPERTY(float FontSize READ FontSize WRITE setFontSize)
  Q_PROPERTY(bool MaxButton READ MaxButton WRITE setMaxButton)
  Q_PROPERTY(int HelpContextID READ HelpContextID WRITE setHelpContextID)
  Q_PROPERTY(int LinkMode READ LinkMode WRITE setLinkMode)
  Q_PROPERTY(QString LinkTopic READ LinkTopic WRITE setLinkTopic)
  Q_PROPERTY(float Left READ Left WRITE setLeft)
  Q_PROPERTY(float Top READ Top WRITE setTop)
  Q_PROPERTY(int WindowState READ WindowState WRITE setWindowState)
  Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
  Q_PROPERTY(int Appearance READ Appearance WRITE setAppearance)
  Q_PROPERTY(bool ControlBox READ ControlBox)
  Q_PROPERTY(bool MinButton READ MinButton WRITE setMinButton)
  Q_PROPERTY(bool MDIChild READ MDIChild)
  Q_PROPERTY(bool Moveable READ Moveable)
  Q_PROPERTY(bool ShowInTaskbar READ ShowInTaskbar)
  Q_PROPERTY(int StartUpPosition READ StartUpPosition)
  Q_PROPERTY(bool WhatsThisButton READ WhatsThisButton)
  Q_PROPERTY(bool WhatsThisHelp READ WhatsThisHelp)
  Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE setKeyPreview)
  Q_PROPERTY(int PaletteMode READ PaletteMode WRITE setPaletteMode)
  Q_PROPERTY(int Palette READ Palette)
  Q_PROPERTY(int Count READ Count)
  Q_PROPERTY(bool ClipControls READ ClipControls WRITE setClipControls)
  Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
  Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
  Q_PROPERTY(bool HasDC READ HasDC)
  Q_PROPERTY(int hDC READ hDC)
  Q_PROPERTY(int hWnd READ hWnd)
  Q_PROPERTY(bool RightToLeft READ RightToLeft WRITE setRightToLeft)
  Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
  Q_PROPERTY(int OLEDropMode READ OLEDropMode WRITE setOLEDropMode)
  Q_PROPERTY(QString Tag READ Tag WRITE setTag)
  Q_PROPERTY(bool FontBold READ FontBold WRITE setFontBold)
  Q_PROPERTY(bool FontItalic READ FontItalic WRITE setFontItalic)
  Q_PROPERTY(bool FontStrikethru READ FontStrikethru WRITE setFontStrikethru)
  Q_PROPERTY(bool FontUnderline READ FontUnderline WRITE setFontUnderline)

public:
  explicit Form(const String& name = QStringLiteral("Form1"));
  ~Form() override;

  QWidget* window() const;
  // The controls that a window of its own (the help window, the spreadsheet) leaves in sight where
  // the screen allows: the keys the user presses, before all, and the lists the user works with.
  void keepInSight(const QList<Control*>& keys, const QList<Control*>& lists);
  Control* control(const String& name) const;
  template <class T> T* find(const String& name) const { return qobject_cast<T*>(control(name)); }
  QList<Control*> controls() const override;

  String Caption() const;
  void setCaption(const String& caption);
  Single Width() const;  // outer size, twips
  Single Height() const;
  void setWidth(Single twips);
  void setHeight(Single twips);
  Single Left() const; // place on the screen, twips
  Single Top() const;
  void setLeft(Single twips);
  void setTop(Single twips);
  // 0 normal, 1 minimised, 2 maximised: as the window now is.
  int WindowState() const;
  void setWindowState(int state);

  // Scale with the corners sets a user scale; without, twips from the top-left corner again.
  void Scale(Single x1, Single y1, Single x2, Single y2);
  void Scale();
  void setScaleMode(int mode);
  void setScaleLeft(Single v);
  void setScaleTop(Single v);
  void setScaleWidth(Single v);
  void setScaleHeight(Single v);
  // A width or height from one scale mode to another: from himetric (8) and to ScaleMode unless said.
  Single ScaleX(Single width, std::optional<int> from = {}, std::optional<int> to = {}) const;
  Single ScaleY(Single height, std::optional<int> from = {}, std::optional<int> to = {}) const;

  bool MaxButton() const { return m_maxButton; }
  void setMaxButton(bool v);
  bool MinButton() const { return m_minButton; }
  void setMinButton(bool v);
  int HelpContextID() const { return m_helpContextId; }
  void setHelpContextID(int v) { m_helpContextId = v; }

  // Values of the window's design: kept and read back; a running window keeps its look.
  int BorderStyle() const { return m_borderStyle; }
  void setBorderStyle(int v); // 0..5
  int Appearance() const { return m_appearance; }
  void setAppearance(int v); // 0 flat, 1 3D
  bool ControlBox() const { return true; }
  bool MDIChild() const { return false; }
  bool Moveable() const { return true; }
  bool ShowInTaskbar() const { return true; }
  int StartUpPosition() const { return 2; } // centre of the screen, where Show puts it
  bool WhatsThisButton() const { return false; }
  bool WhatsThisHelp() const { return false; }
  int PaletteMode() const { return m_paletteMode; }
  void setPaletteMode(int v); // 0 halftone, 1 Z order, 2 custom: kept only, true colour shows no difference
  int Palette() const { return 0; } // no palette picture
  bool RightToLeft() const { return m_rightToLeft; }
  void setRightToLeft(bool v) { m_rightToLeft = v; }

  // The window's icon (title bar, task bar).
  const Picture& Icon() const { return m_icon; }
  void setIcon(const Picture& p);

  // KeyPreview: the window's KeyDown and KeyPress see every key of its controls first.
  bool KeyPreview() const { return m_keyPreview; }
  void setKeyPreview(bool v) { m_keyPreview = v; }
  // The Controls collection: every control and common dialog in the order they were made;
  // Controls(i) out of range is error 9.
  int Count() const { return int(controlCollection().size()); }
  Object* Controls(int index) const;
  bool ClipControls() const { return m_clipControls; }
  void setClipControls(bool v) { m_clipControls = v; }
  bool Enabled() const;
  void setEnabled(bool v);
  bool Visible() const;
  void setVisible(bool v);
  bool HasDC() const { return true; }
  int hDC() const { return m_hWnd + 1; }
  int hWnd() const { return m_hWnd; }
  int OLEDropMode() const { return m_oleDropMode; }
  void setOLEDropMode(int v); // 0 none, 1 manual: OLEDragDrop with the dropped text
  const vb::Picture& picture() const { return m_surface.picture(); }
  void setPicture(const vb::Picture& p) { m_surface.setPicture(p); }
  vb::Picture image() const { return m_surface.image(); }
  int ImageHandle() const { return m_hWnd + 3; } // the persistent bitmap's handle
  // DDE source: 0 none, 1 source of the texts of its labels, text boxes and pictures.
  int LinkMode() const;
  void setLinkMode(int mode);
  String LinkTopic() const;
  void setLinkTopic(const String& topic);

  // Its face, as every control's: the fonts and colours are its drawing surface's, what Print uses;
  // the mouse pointer shows over the window's own area.
  String FontName() const override { return m_surface.FontName(); }
  void setFontName(const String& name) override { m_surface.setFontName(name); }
  Single FontSize() const override { return m_surface.FontSize(); }
  void setFontSize(Single size) override { m_surface.setFontSize(size); }
  bool FontBold() const override { return m_surface.FontBold(); }
  void setFontBold(bool v) override { m_surface.setFontBold(v); }
  bool FontItalic() const override { return m_surface.FontItalic(); }
  void setFontItalic(bool v) override { m_surface.setFontItalic(v); }
  bool FontStrikethru() const override { return m_surface.FontStrikethru(); }
  void setFontStrikethru(bool v) override { m_surface.setFontStrikethru(v); }
  bool FontUnderline() const override { return m_surface.FontUnderline(); }
  void setFontUnderline(bool v) override { m_surface.setFontUnderline(v); }
  Colour BackColor() const override { return m_surface.BackColor(); }
  void setBackColor(Colour c) override { m_surface.setBackColor(c); }
  Colour ForeColor() const override { return m_surface.ForeColor(); }
  void setForeColor(Colour c) override { m_surface.setForeColor(c); }
  String Tag() const override { return m_tag; }
  void setTag(const String& v) override { m_tag = v; }
  int MousePointer() const override { return m_mousePointer; }
  void setMousePointer(int v) override;
  Picture MouseIcon() const override { return m_mouseIcon; }
  void setMouseIcon(const Picture& p) override;

  // Drawing and printing on the window (the shared methods are DrawingMethods').
  DrawingSurface& surface() override { return m_surface; }
  const DrawingSurface& surface() const override { return m_surface; }
  const ScaleSystem& scaleSystem() const override { return m_scale; }
  // Repaints the window now: what was drawn with AutoRedraw False is lost, and Paint is raised.
  void Refresh();
  // Shows what has changed at once, then holds the program for a while without handling events,
  // as a long loop in an event handler does.
  void hold(std::chrono::milliseconds time);
  const QList<PrintedText>& printed() const { return m_surface.printed(); }

  // Events.
  std::function<void()> onLoad;
  std::function<void()> onPaint;
  std::function<void()> onClick; // a click on the window's own area, not on a control
  std::function<void(Control* source, Single x, Single y)> onDragDrop;
  // State 0 enter, 1 leave, 2 over, as the dragged control moves over the window's own area.
  std::function<void(Control* source, Single x, Single y, Integer state)> onDragOver;
  std::function<void(int keyCode, int shift)> onKeyDown;
  std::function<void(int keyAscii)> onKeyPress;
  // OLEDropMode 1: the plain text of what was dropped on the window's own area.
  std::function<void(const String& text, Single x, Single y)> onOLEDragDrop;

  // Load raises the Load event, then tells the controls that open after it (loaded);
  // Show shows the window centred on the screen.
  void Load();
  void Show();

  // ControlHost
  QWidget* area() const override;
  QRectF unitsToPixels(const QRectF& units) const override;
  QPointF pixelsToUnits(const QPointF& pixels) const override;
  QObject* containerObject() override { return this; }

  // Run-time services of the window for its controls.
  void beginDrag(Control* source) override;
  int nextHandle() override { return m_nextHandle += 2; }
  void relayoutAll();
  // Puts a control standing in a frame onto the window, where and as large as it shows now.
  void takeOnto(Control* control);
  void paint(class QPainter& painter);
  // Keeps the outer size when the window's frame appears or changes.
  void frameChanged();

  void resized(const QSize& old); // the system repaints a resized window
  void restored();                // shown again after being minimised

signals:
  void loaded();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QList<Object*> controlCollection() const;
  bool previewKey(class QKeyEvent* key);
  bool clickOnArea(QObject* watched, QEvent* event);
  bool oleDrop(QObject* watched, QEvent* event);
  // A windowless control's tooltip and mouse pointer, shown by the window over which it stands.
  bool windowlessHover(QObject* watched, QEvent* event);
  void raisePaint(const QRegion& region);

  friend std::optional<Beside> besideProgramWindow(const QWidget* placed);

  FormWindow* m_window;
  QList<QPointer<Control>> m_keys, m_lists;
  // The outer size as last written in twips, and the pixels it gave: while the window keeps those
  // pixels it reads back in twips as written, so small steps are not lost to rounding.
  struct WrittenSize {
    Single twips = -1;
    int pixels = -1;
  } m_writtenWidth, m_writtenHeight;
  ScaleSystem m_scale;
  DrawingSurface m_surface;
  dde::FormSource* m_ddeSource;
  QSize m_frameMargins; // the frame the inner size was last fitted to
  std::optional<QSize> m_refitTo; // the inner size the user scale is to span once the window has it
  bool m_maxButton = true;
  bool m_minButton = true;
  int m_helpContextId = 0;
  int m_nextHandle = 0x10000;
  int m_hWnd = nextHandle();
  int m_borderStyle = 2, m_appearance = 1, m_paletteMode = 0, m_mousePointer = 0, m_oleDropMode = 0;
  bool m_rightToLeft = false, m_keyPreview = false, m_clipControls = true;
  String m_tag;
  vb::Picture m_icon, m_mouseIcon;
  // What a left press on the window's own area was on: a control under the pointer, or the bare
  // area (none); a click is its release on the same.
  struct Press {
    QPointer<Control> on;
    bool onControl = false;
  };
  std::optional<Press> m_press;
  QPointer<Control> m_pointerOver; // the windowless control whose pointer shows
  Dragging m_dragging{*this, onDragDrop, onDragOver};
  Validation m_validation{*this};
  ContextHelp m_help{*this, [this] { return m_helpContextId; }};
};

inline Form* Control::Parent() const { return static_cast<Form*>(m_host); }

// The window the user works in: the active window if it is a form's or a dialog, else (as without a
// window manager, where no window is active, or while the help window is) the first form window
// shown; none while neither is.
QWidget* programWindow();
// What a window of its own is placed beside: the program's window, with the parts of a form's
// window kept in sight that show on it, and the program's other windows that are shown but the one
// placed (the window given, or the spreadsheet where none is: see otherWindowsShown).
std::optional<Beside> besideProgramWindow(const QWidget* placed = nullptr);

} // namespace vb
