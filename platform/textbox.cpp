#include "platform/textbox.h"
#include "platform/form.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/report.h"
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <limits>

namespace vb {

namespace {

const char* const passwordCharProperty = "vbPasswordChar";

// Shows a line box's hidden text with the box's own PasswordChar.
class PasswordCharStyle : public QProxyStyle {
public:
  PasswordCharStyle() : QProxyStyle(QApplication::style()->name()) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_LineEdit_PasswordCharacter && widget) {
      const String c = widget->property(passwordCharProperty).toString();
      if (!c.isEmpty()) return c.at(0).unicode();
    }
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

QStyle* passwordCharStyle() {
  static QStyle* style = new PasswordCharStyle; // shared by every box for the whole run
  return style;
}

// An edit widget that takes no more typed text than its box has room for (MaxLength).
template <class Edit>
class LimitedEdit : public Edit {
public:
  std::function<int()> room = [] { return std::numeric_limits<int>::max(); };

protected:
  // What a key would write: a printable text, or a line break (CR LF, two characters).
  static int typedLength(const QKeyEvent* e, bool multiLine) {
    if (multiLine && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) return 2;
    const QString t = e->text();
    return !t.isEmpty() && t.at(0).isPrint() ? int(t.size()) : 0;
  }
  bool refuses(const QKeyEvent* e, bool multiLine) const {
    const int length = typedLength(e, multiLine);
    return !this->isReadOnly() && length > 0 && length > room();
  }
  void inputMethodEvent(QInputMethodEvent* e) override {
    const int left = std::max(room(), 0);
    if (e->commitString().size() <= left) return Edit::inputMethodEvent(e);
    QInputMethodEvent cut(e->preeditString(), e->attributes());
    cut.setCommitString(leftWhole(e->commitString(), left), e->replacementStart(), e->replacementLength());
    Edit::inputMethodEvent(&cut);
  }
};

class LineWidget : public LimitedEdit<QLineEdit> {
protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (!isReadOnly() && e->matches(QKeySequence::Paste)) {
      insert(leftWhole(QGuiApplication::clipboard()->text(), room()));
      return;
    }
    if (refuses(e, false)) return;
    QLineEdit::keyPressEvent(e);
  }
  // The selection stays when the focus leaves (HideSelection only decides whether it shows).
  void focusOutEvent(QFocusEvent* e) override {
    const int start = selectionStart();
    const int length = int(selectedText().size());
    QLineEdit::focusOutEvent(e);
    if (start >= 0 && !hasSelectedText()) setSelection(start, length);
  }
};

// Lines that keep their shaped glyphs once laid out: a new text is shaped once, not again for
// every later layout (a new text is laid out more than once) and every paint.
class ShapedOnceLayout : public QPlainTextDocumentLayout {
public:
  using QPlainTextDocumentLayout::QPlainTextDocumentLayout;
  QRectF blockBoundingRect(const QTextBlock& block) const override {
    if (block.isValid()) block.layout()->setCacheEnabled(true);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
  }
  void documentChanged(int from, int removed, int added) override {
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() <= from + added; b = b.next())
      b.layout()->setCacheEnabled(true);
    QPlainTextDocumentLayout::documentChanged(from, removed, added);
  }
};

// The beginning of a pasted text that takes at most room characters of Text: each line break the
// box makes of it (CR LF, CR, LF) is CR LF there, two.
QString fittingPaste(const QString& text, int room) {
  int used = 0, i = 0;
  for (; i < text.size(); ++i) {
    const QChar c = text.at(i);
    const bool crLf = c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n';
    const int cost = (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator) ? 2 : 1;
    if (used + cost > room) break;
    used += cost;
    if (crLf) ++i;
  }
  return leftWhole(text, i);
}

// Whether a text has a stretch longer than any line a box shows with nowhere to break it.
bool hasLongUnbreakableStretch(const QString& text) {
  constexpr qsizetype Longest = 1000;
  if (text.size() <= Longest) return false;
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  qsizetype last = 0;
  for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
    if (at - last > Longest) return true;
    last = at;
  }
  return false;
}

class PlainTextWidget : public LimitedEdit<QPlainTextEdit> {
public:
  PlainTextWidget() {
    setTabChangesFocus(true); // Tab moves on; Ctrl+Tab writes a tab
    auto* document = new QTextDocument(this);
    document->setDocumentLayout(new ShapedOnceLayout(document));
    setDocument(document);
  }
  std::function<bool()> dragsText = [] { return false; }; // OLEDragMode 1

  // Lines wrap at word breaks, and anywhere in a word too long for a line. Looking for a word
  // break across a long stretch that has none costs that stretch's length on every line it
  // fills, so a box that holds one wraps anywhere instead; until code sets a new text (new: true),
  // so that an undo brings such a stretch back into a box that wraps it cheaply.
  void wrapFor(const QString& text, bool isNew) {
    if (!isNew && wordWrapMode() == QTextOption::WrapAnywhere) return; // an edit never wraps it back
    if (hasLongUnbreakableStretch(text))
      setWordWrapMode(QTextOption::WrapAnywhere);
    else if (isNew)
      setWordWrapMode(m_usualWrap);
  }

protected:
  // The edit drags a selection by itself; without OLEDragMode 1 a press in the selection only
  // places the caret, so no drag can start.
  void mousePressEvent(QMouseEvent* e) override {
    QTextCursor c = textCursor();
    if (e->button() == Qt::LeftButton && c.hasSelection() && !dragsText()) {
      const int at = cursorForPosition(e->position().toPoint()).position();
      if (at >= c.selectionStart() && at <= c.selectionEnd()) {
        c.clearSelection();
        setTextCursor(c);
      }
    }
    QPlainTextEdit::mousePressEvent(e);
  }
  bool canInsertFromMimeData(const QMimeData* source) const override { return source->hasText(); }
  void insertFromMimeData(const QMimeData* source) override {
    const String text = source->text();
    const String fitting = fittingPaste(text, std::max(room(), 0));
    wrapFor(fitting, false); // before it is laid out
    if (fitting.size() == text.size()) return QPlainTextEdit::insertFromMimeData(source);
    insertPlainText(fitting);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::ControlModifier) {
      if (!isReadOnly() && room() > 0) insertPlainText(QStringLiteral("\t"));
      return;
    }
    if (refuses(e, true)) return;
    QPlainTextEdit::keyPressEvent(e);
  }

private:
  const QTextOption::WrapMode m_usualWrap = wordWrapMode();
};

} // namespace

TextBox::TextBox(Form* form, const String& name, bool multiLine, int scrollBars)
    : WindowedControl(form, name,
              multiLine ? static_cast<QWidget*>(new PlainTextWidget) : new LineWidget),
      BoundControl([this] { return QVariant(m_text); }, [this](const QVariant& v) { setText(data::fieldText(v)); }),
      Destination(this, [this](const String& value) { setText(value); }, [this] { return m_text; }),
      m_multiLine(multiLine), m_scrollBars(scrollBars) {
  if (auto* edit = multiLineEdit()) {
    edit->setHorizontalScrollBarPolicy((scrollBars & 1) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy((scrollBars & 2) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // With a horizontal scroll bar the lines are not wrapped.
    edit->setLineWrapMode((scrollBars & 1) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    QObject::connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
      if (!m_settingText) userEdited(edit->toPlainText());
    });
  } else {
    lineEdit()->setMaxLength(Capacity);
    QObject::connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
      if (!m_settingText) userEdited(t);
    });
  }
  if (auto* edit = dynamic_cast<PlainTextWidget*>(widget())) {
    edit->room = [this] { return room(); };
    edit->dragsText = [this] { return m_oleDragMode == 1; };
  } else {
    static_cast<LineWidget*>(widget())->room = [this] { return room(); };
  }
  setOLEDropMode(0);
  setDefaultColours(vbWindowBackground, vbWindowText);
}

QLineEdit* TextBox::lineEdit() const { return qobject_cast<QLineEdit*>(widget()); }
QPlainTextEdit* TextBox::multiLineEdit() const { return qobject_cast<QPlainTextEdit*>(widget()); }

void TextBox::setText(const String& text) {
  const String held = leftWhole(text, Capacity);
  if (held == m_text) return;
  m_text = held;
  m_settingText = true;
  if (auto* edit = multiLineEdit()) {
    String shown = held;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    static_cast<PlainTextWidget*>(edit)->wrapFor(shown, true);
    if (edit->isVisible()) {
      // Straight into the document: the edit's own setPlainText lays a new text out twice. The
      // caret goes to the start, as there.
      QTextDocument* document = edit->document();
      document->setPlainText(shown);
      edit->setTextCursor(QTextCursor(document));
      document->setModified(false);
    } else {
      edit->setPlainText(shown); // lays out little until the box shows; placing the caret would lay out all
    }
  } else {
    lineEdit()->setText(held);
  }
  m_settingText = false;
  textWasChanged(false);
}

void TextBox::userEdited(const String& shown) {
  if (m_multiLine) {
    static_cast<PlainTextWidget*>(multiLineEdit())->wrapFor(shown, false); // what typing made
    String t = shown;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    m_text = t;
  } else {
    m_text = shown;
  }
  textWasChanged(true);
}

void TextBox::textWasChanged(bool byUser) {
  binding().valueChanged(byUser);
  emit textChanged(); // a form that is a DDE source tells the peers watching this box
  guard(onChange);
}

void TextBox::setLocked(bool v) {
  m_locked = v;
  if (auto* edit = multiLineEdit())
    edit->setReadOnly(v);
  else
    lineEdit()->setReadOnly(v);
  applyInputMethod();
}

void TextBox::setHideSelection(bool v) {
  m_hideSelection = v;
  applyColours();
}

void TextBox::setPasswordChar(const String& v) {
  m_passwordChar = v.left(1);
  applyPasswordChar();
  applyInputMethod();
}

void TextBox::applyPasswordChar() {
  auto* line = lineEdit();
  if (!line) return;
  line->setProperty(passwordCharProperty, m_passwordChar);
  if (line->style() != passwordCharStyle()) line->setStyle(passwordCharStyle());
  QEvent styleChange(QEvent::StyleChange); // the line edit takes the character again
  QCoreApplication::sendEvent(line, &styleChange);
  line->setEchoMode(m_passwordChar.isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
}

void TextBox::setMaxLength(int v) {
  if (v < 0) throw RuntimeError::invalidPropertyValue();
  m_maxLength = v;
}

int TextBox::room() const {
  const int limit = m_maxLength == 0 ? Capacity : std::min(m_maxLength, Capacity);
  return limit - (int(m_text.size()) - selection().second);
}

void TextBox::setIMEMode(int v) {
  if (v < 0 || v > 10) throw RuntimeError::invalidPropertyValue();
  m_imeMode = v;
  applyInputMethod();
}

void TextBox::applyInputMethod() {
  // The edit widgets switch the input method themselves on Locked and PasswordChar; IMEMode 3
  // keeps it off whatever they decide.
  const bool hidden = lineEdit() && !m_passwordChar.isEmpty();
  widget()->setAttribute(Qt::WA_InputMethodEnabled, !m_locked && !hidden && m_imeMode != 3);
  Qt::InputMethodHints hints = (m_imeMode == 2 || m_imeMode == 8) ? Qt::ImhPreferLatin : Qt::ImhNone;
  if (hidden) hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
  widget()->setInputMethodHints(hints);
}

void TextBox::setAlignment(int v) {
  if (v < 0 || v > 2) throw RuntimeError::invalidPropertyValue();
  m_alignment = v;
  const Qt::Alignment across = v == 1 ? Qt::AlignRight : v == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
  if (auto* line = lineEdit()) {
    line->setAlignment((line->alignment() & Qt::AlignVertical_Mask) | across);
  } else {
    QTextDocument* document = multiLineEdit()->document();
    QTextOption option = document->defaultTextOption();
    option.setAlignment(across);
    document->setDefaultTextOption(option);
  }
}

int TextBox::shownPosition(int textPosition) const {
  if (!m_multiLine) return textPosition;
  return textPosition - int(m_text.left(textPosition).count(QStringLiteral("\r\n")));
}

std::pair<int, int> TextBox::selection() const {
  if (auto* line = lineEdit()) {
    if (!line->hasSelectedText()) return {line->cursorPosition(), 0};
    return {line->selectionStart(), int(line->selectedText().size())};
  }
  // Back from the widget's positions: each line break there is CR LF here.
  const QTextCursor cursor = multiLineEdit()->textCursor();
  auto textPosition = [this](int shown) {
    int at = 0;
    for (int i = 0; i < shown && at < m_text.size(); ++i)
      at += m_text.mid(at, 2) == QStringLiteral("\r\n") ? 2 : 1;
    return at;
  };
  const int start = textPosition(cursor.selectionStart());
  return {start, textPosition(cursor.selectionEnd()) - start};
}

void TextBox::select(int start, int length) {
  if (auto* line = lineEdit()) {
    if (length > 0)
      line->setSelection(start, length);
    else
      line->setCursorPosition(start);
    return;
  }
  QTextCursor cursor = multiLineEdit()->textCursor();
  cursor.setPosition(shownPosition(start));
  cursor.setPosition(shownPosition(start + length), QTextCursor::KeepAnchor);
  multiLineEdit()->setTextCursor(cursor);
}

int TextBox::SelStart() const { return selection().first; }

void TextBox::setSelStart(int v) {
  if (v < 0) throw RuntimeError::invalidPropertyValue();
  select(std::min(v, int(m_text.size())), 0);
}

int TextBox::SelLength() const { return selection().second; }

void TextBox::setSelLength(int v) {
  if (v < 0) throw RuntimeError::invalidPropertyValue();
  const int start = SelStart();
  select(start, std::min(v, int(m_text.size()) - start));
}

String TextBox::SelText() const {
  const auto [start, length] = selection();
  return m_text.mid(start, length);
}

void TextBox::setSelText(const String& v) {
  // Code writes past Locked and MaxLength; the caret ends behind the new text.
  const auto [start, length] = selection();
  setText(m_text.left(start) + v + m_text.mid(start + length));
  select(start + int(v.size()), 0);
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
  applySelectionColours(widget()->hasFocus());
}

void TextBox::applySelectionColours(bool focused) {
  // HideSelection: away from the focus the selection is drawn in the box's own colours.
  if (m_hideSelection && !focused) {
    setRoles(widget(), QPalette::Highlight, backQColor(), QPalette::HighlightedText, foreQColor());
    return;
  }
  QPalette p = widget()->palette();
  const QPalette standard = QApplication::palette();
  for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText}) p.setColor(g, role, standard.color(g, role));
  widget()->setPalette(p);
}

bool TextBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    applySelectionColours(event->type() == QEvent::FocusIn);
  return WindowedControl::eventFilter(watched, event);
}

void TextBox::setBorderStyle(int v) {
  if (v != 0 && v != 1) throw RuntimeError::invalidPropertyValue();
  m_borderStyle = v;
  applyAppearance();
}

void TextBox::applyAppearance() {
  if (auto* edit = multiLineEdit())
    edit->setFrameShape(m_borderStyle == 0 ? QFrame::NoFrame : Appearance() == 0 ? QFrame::Box : QFrame::StyledPanel);
  else
    lineEdit()->setFrame(m_borderStyle != 0 && Appearance() != 0);
}

} // namespace vb
