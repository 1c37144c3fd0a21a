#pragma once
#include "platform/control.h"
#include "platform/data/binding.h"
#include "platform/dde/link.h"

class QLineEdit;
class QPlainTextEdit;

namespace vb {

// TextBox: Text keeps exactly what was written (CR LF included); a multi-line box shows each CR LF
// as a line break.
class TextBox : public WindowedControl {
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
  QLineEdit* lineEdit() const;           // a one-line box
  QPlainTextEdit* multiLineEdit() const; // a multi-line box
  void userEdited(const String& shown);
  // The one path of every change, by code or by the user: the data binding, the listeners of
  // textChanged, then the lesson's Change.
  void textWasChanged(bool byUser);
  String m_text;
  bool m_multiLine;
  int m_scrollBars;
  bool m_locked = false;
  int m_oleDragMode = 0;
  bool m_settingText = false;
  data::DataBinding m_binding;
  dde::Link* m_link;
};

} // namespace vb
