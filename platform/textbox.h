#pragma once
#include "platform/control.h"
#include "platform/data/binding.h"
#include "platform/dde/link.h"

class QLineEdit;
class QPlainTextEdit;

namespace vb {

// TextBox: Text keeps exactly what was written (CR LF included), up to the box's capacity; a
// multi-line box shows each CR LF as a line break.
class TextBox : public WindowedControl, public data::BoundControl, public dde::Destination {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(bool MultiLine READ MultiLine)
  Q_PROPERTY(int ScrollBars READ ScrollBars)
  Q_PROPERTY(bool HideSelection READ HideSelection)
  Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
  Q_PROPERTY(QString PasswordChar READ PasswordChar WRITE setPasswordChar)
  Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
  Q_PROPERTY(int IMEMode READ IMEMode WRITE setIMEMode)
  Q_PROPERTY(int Alignment READ Alignment WRITE setAlignment)
  Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
  Q_PROPERTY(int SelStart READ SelStart WRITE setSelStart)
  Q_PROPERTY(int SelLength READ SelLength WRITE setSelLength)
  Q_PROPERTY(QString SelText READ SelText WRITE setSelText)
  Q_PROPERTY(int OLEDragMode READ OLEDragMode WRITE setOLEDragMode)
  Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
  Q_PROPERTY(QString DataMember READ DataMember WRITE setDataMember)
  Q_PROPERTY(bool DataChanged READ DataChanged WRITE setDataChanged)
  Q_PROPERTY(QString LinkTopic READ LinkTopic WRITE setLinkTopic)
  Q_PROPERTY(QString LinkItem READ LinkItem WRITE setLinkItem)
  Q_PROPERTY(int LinkMode READ LinkMode WRITE setLinkMode)
  Q_PROPERTY(int LinkTimeout READ LinkTimeout WRITE setLinkTimeout)
public:
  // What a box holds at most, in characters of Text, as the run time's box: a longer text set by
  // code keeps its beginning, and the user may type or paste no more.
  static constexpr int Capacity = 65535;
  TextBox(Form* form, const String& name, bool multiLine = false, int scrollBars = 0);
  String Text() const { return m_text; }
  void setText(const String& text);
  bool MultiLine() const { return m_multiLine; }
  int ScrollBars() const { return m_scrollBars; }
  bool HideSelection() const { return m_hideSelection; }
  void setHideSelection(bool v); // as the window is designed: read only at run time
  bool Locked() const { return m_locked; }
  void setLocked(bool v);
  // One character or "" (longer texts keep their first); a multi-line box shows its text as it is.
  String PasswordChar() const { return m_passwordChar; }
  void setPasswordChar(const String& v);
  // What the user may type, in characters; 0: up to the capacity. Text set by code is not cut to it.
  int MaxLength() const { return m_maxLength; }
  void setMaxLength(int v);
  // 0-10; 3 turns the input method off for the box.
  int IMEMode() const { return m_imeMode; }
  void setIMEMode(int v);
  int Alignment() const { return m_alignment; } // 0 left, 1 right, 2 centred
  void setAlignment(int v);
  int BorderStyle() const { return m_borderStyle; } // 0 none, 1 fixed single
  void setBorderStyle(int v);
  // The selection, counted in characters of Text (a line break is CR LF, two).
  int SelStart() const;
  void setSelStart(int v);
  int SelLength() const;
  void setSelLength(int v);
  String SelText() const;
  void setSelText(const String& v);
  int OLEDragMode() const { return m_oleDragMode; }
  void setOLEDragMode(int v);
  void setOLEDropMode(int v) override; // 2: the box takes dropped text itself
  std::function<void()> onChange;

signals:
  void textChanged();

protected:
  int maxOLEDropMode() const override { return 2; }
  void applyColours() override;
  void applyAppearance() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QLineEdit* lineEdit() const;           // a one-line box
  QPlainTextEdit* multiLineEdit() const; // a multi-line box
  void userEdited(const String& shown);
  // Characters of Text the user may still put in place of the selection.
  int room() const;
  void applyInputMethod();
  void applySelectionColours(bool focused);
  void applyPasswordChar();
  // The selection as positions in Text; the widget counts a line break as one.
  std::pair<int, int> selection() const;
  void select(int start, int length);
  int shownPosition(int textPosition) const;
  // The one path of every change, by code or by the user: the data binding, the listeners of
  // textChanged, then the lesson's Change.
  void textWasChanged(bool byUser);
  String m_text;
  bool m_multiLine;
  int m_scrollBars;
  bool m_locked = false;
  bool m_hideSelection = true;
  String m_passwordChar;
  int m_maxLength = 0, m_imeMode = 0, m_alignment = 0, m_borderStyle = 1;
  int m_oleDragMode = 0;
  bool m_settingText = false;
};

} // namespace vb
