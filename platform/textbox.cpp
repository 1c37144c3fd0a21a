#include "platform/textbox.h"
#include "platform/form.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/report.h"
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>

namespace vb {

namespace {

class PlainTextWidget : public QPlainTextEdit {
public:
  PlainTextWidget() { setTabChangesFocus(true); } // Tab moves on; Ctrl+Tab writes a tab

protected:
  bool canInsertFromMimeData(const QMimeData* source) const override { return source->hasText(); }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::ControlModifier) {
      if (!isReadOnly()) insertPlainText(QStringLiteral("\t"));
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }
};

} // namespace

TextBox::TextBox(Form* form, const String& name, bool multiLine, int scrollBars)
    : WindowedControl(form, name,
              multiLine ? static_cast<QWidget*>(new PlainTextWidget) : new QLineEdit),
      m_multiLine(multiLine), m_scrollBars(scrollBars),
      m_binding([this] { return QVariant(m_text); }, [this](const QVariant& v) { setText(data::fieldText(v)); }),
      m_link(new dde::Link([this](const String& value) { setText(value); }, [this] { return m_text; }, this)) {
  if (auto* edit = multiLineEdit()) {
    edit->setHorizontalScrollBarPolicy((scrollBars & 1) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy((scrollBars & 2) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // With a horizontal scroll bar the lines are not wrapped.
    edit->setLineWrapMode((scrollBars & 1) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    QObject::connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
      if (!m_settingText) userEdited(edit->toPlainText());
    });
  } else {
    QObject::connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
      if (!m_settingText) userEdited(t);
    });
  }
  setOLEDropMode(0);
  setDefaultColours(vbWindowBackground, vbWindowText);
}

QLineEdit* TextBox::lineEdit() const { return qobject_cast<QLineEdit*>(widget()); }
QPlainTextEdit* TextBox::multiLineEdit() const { return qobject_cast<QPlainTextEdit*>(widget()); }

void TextBox::setText(const String& text) {
  if (text == m_text) return;
  m_text = text;
  m_settingText = true;
  if (auto* edit = multiLineEdit()) {
    String shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edit->setPlainText(shown);
  } else {
    lineEdit()->setText(text);
  }
  m_settingText = false;
  textWasChanged(false);
}

void TextBox::userEdited(const String& shown) {
  if (m_multiLine) {
    String t = shown;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    m_text = t;
  } else {
    m_text = shown;
  }
  textWasChanged(true);
}

void TextBox::textWasChanged(bool byUser) {
  m_binding.valueChanged(byUser);
  emit textChanged(); // a form that is a DDE source tells the peers watching this box
  guard(onChange);
}

void TextBox::setLocked(bool v) {
  m_locked = v;
  if (auto* edit = multiLineEdit())
    edit->setReadOnly(v);
  else
    lineEdit()->setReadOnly(v);
}

void TextBox::setOLEDragMode(int v) {
  if (v != 0 && v != 1) throw RuntimeError::invalidPropertyValue();
  m_oleDragMode = v;
  if (auto* line = lineEdit()) line->setDragEnabled(v == 1);
}

void TextBox::setOLEDropMode(int v) {
  Control::setOLEDropMode(v);
  if (auto* edit = multiLineEdit()) edit->viewport()->setAcceptDrops(v != 0);
}

void TextBox::applyColours() {
  setRoles(widget(), QPalette::Base, backQColor(), QPalette::Text, foreQColor());
}

void TextBox::applyAppearance() {
  if (auto* edit = multiLineEdit())
    edit->setFrameShape(Appearance() == 0 ? QFrame::Box : QFrame::StyledPanel);
  else
    lineEdit()->setFrame(Appearance() != 0);
}

} // namespace vb
