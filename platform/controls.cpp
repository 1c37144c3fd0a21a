/*
 * Builds a form's controls on Qt widgets. Most constructors hand a fresh widget to Control and
 * connect its signals; Timer and Line have none, and lines are painted by the area they stand in.
 * Setters refuse a bad value before storing it, then update the widget. User actions come in as Qt
 * signals and leave as Click, Change or similar handlers, so code that sets a widget itself must
 * not be taken for the user. Option buttons act on their whole group, and the file and folder
 * lists are only marked stale, then read when their rows are needed.
 */
#include "platform/controls.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include "platform/drives.h"
#include "platform/folders.h"
#include <QLineEdit>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QPainter>
#include <cmath>

namespace vb {

namespace {

// Sets the background for all three colour groups but the text only for Active and Inactive, so a
// disabled widget keeps the disabled text colour its palette already had.
void setRoles(QWidget* w, QPalette::ColorRole back, const QColor& b, QPalette::ColorRole fore,
              const QColor& f) {
  // Starting from the widget's present palette keeps the roles this call does not name, so a
  // second call with other roles adds to the first.
  QPalette p = w->palette();
  for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(g, back, b);
  for (auto g : {QPalette::Active, QPalette::Inactive}) p.setColor(g, fore, f);
  w->setPalette(p);
}

// ---- Frame ------------------------------------------------------------------------------------

class FrameWidget : public QGroupBox {
public:
  // Only stores the pointer: the widget is made while the Frame is still being built, so nothing
  // may be called on it here. The automatic fill is what makes the Window colour show.
  explicit FrameWidget(Frame* frame) : m_frame(frame) { setAutoFillBackground(true); }

protected:
  // The group box is painted first and the lines over it. Qt paints child widgets after their
  // parent, so lines end up beneath the controls standing in the frame.
  void paintEvent(QPaintEvent* e) override {
    QGroupBox::paintEvent(e);
    QPainter p(this);
    drawLines(m_frame->Parent(), m_frame, p); // lines standing in the frame
  }
  // Click on the frame's own area (its options take their own clicks).
  void mousePressEvent(QMouseEvent* e) override { m_pressed = e->button() == Qt::LeftButton; }
  // A click needs both the press and the release of the left button, with the release inside the
  // frame. Dragging out before letting go raises nothing, and the flag is cleared either way so
  // that a later release cannot count.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
      m_frame->raiseClick();
    m_pressed = false;
  }

private:
  Frame* m_frame;
  bool m_pressed = false;
};

// ---- CommandButton ----------------------------------------------------------------------------

// A graphical button's face: the bevel in BackColor (sunken while down), the picture of the
// state centred, the caption below it.
void paintGraphical(QAbstractButton* w, const GraphicalStyle& g, const String& caption, bool down) {
  QStylePainter p(w);
  QStyleOptionButton opt;
  opt.initFrom(w);
  opt.features = QStyleOptionButton::None;
  if (down) opt.state |= QStyle::State_Sunken;
  else opt.state |= QStyle::State_Raised;
  p.drawControl(QStyle::CE_PushButtonBevel, opt);
  const QRect inner = w->rect().adjusted(3, 3, -3, -3);
  // The caption's height is taken from the picture's area only when there is a caption. A 100 by
  // 60 button has an inner area of 94 by 54; with a 16-pixel font the picture is centred in the
  // upper 94 by 38, without a caption in all of it.
  const int textHeight = caption.isEmpty() ? 0 : QFontMetrics(w->font()).height();
  const QImage img = g.faceImage(w->isEnabled(), down);
  // Picture and caption both move one pixel right and down while the button is down, so the face
  // seems to be pushed in with the bevel.
  const int shift = down ? 1 : 0;
  if (!img.isNull()) {
    const QRect imageArea(inner.left(), inner.top(), inner.width(), inner.height() - textHeight);
    QRect target(QPoint(0, 0), img.size());
    target.moveCenter(imageArea.center());
    p.drawImage(target.topLeft() + QPoint(shift, shift), img);
  }
  if (!caption.isEmpty()) {
    // Without a picture the caption is centred in the whole inner area instead of standing at its
    // foot.
    QRect textRect = img.isNull() ? inner : QRect(inner.left(), inner.bottom() - textHeight,
                                                  inner.width(), textHeight);
    textRect.translate(shift, shift);
    w->style()->drawItemText(&p, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, w->palette(),
                             w->isEnabled(), caption, QPalette::ButtonText);
  }
}

class ButtonWidget : public QPushButton {
public:
  // Qt would otherwise let a button in a dialog become the default one by taking the focus. Here
  // the default is chosen through CommandButton::setDefault, which tells the form.
  explicit ButtonWidget(CommandButton* button) : m_button(button) { setAutoDefault(false); }

protected:
  void paintEvent(QPaintEvent* e) override {
    // Style and pictures are read again at each paint, so the setters only have to ask for an
    // update.
    if (m_button->Style() == 0)
      QPushButton::paintEvent(e);
    else
      paintGraphical(this, *m_button, m_button->Caption(), isDown());
  }

private:
  CommandButton* m_button;
};

// ---- OptionButton -----------------------------------------------------------------------------

class OptionWidget : public QRadioButton {
public:
  explicit OptionWidget(OptionButton* option) : m_option(option) {
    // Qt's own grouping goes by parent widget and refuses to uncheck the checked button of a
    // group. OptionButton groups by container and lets Value False leave a group with none on, so
    // both must be in its hands.
    setAutoExclusive(false);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window); // BackColor is the Window role, as for the frame
  }

protected:
  // With this empty, a click emits clicked without changing the circle. OptionButton::userClick
  // then compares with m_value and turns the option on, which keeps the widget and the stored
  // value in step.
  void nextCheckState() override {} // the platform decides the group's state
  // The whole rectangle takes the click, not only the circle and the caption.
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  // The arrows select as well as move: stepSelection gives the neighbour the focus and clicks it.
  // The base class does not see these keys, as it would move the focus by its own rules.
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left: m_option->stepSelection(-1); break;
    case Qt::Key_Down:
    case Qt::Key_Right: m_option->stepSelection(1); break;
    default: QRadioButton::keyPressEvent(e);
    }
  }
  void paintEvent(QPaintEvent* e) override {
    // The graphical style wins over Appearance. Its face stays sunken as long as the option is on,
    // not only while the mouse holds it down.
    if (m_option->Style() == 1)
      paintGraphical(this, *m_option, m_option->Caption(), m_option->Value() || isDown());
    else if (m_option->Appearance() == 0)
      paintFlat();
    else
      QRadioButton::paintEvent(e);
  }

private:
  // Appearance 0: the circle is one plain line, without the sunken 3-D edge.
  void paintFlat() {
    QStylePainter p(this);
    QStyleOptionButton opt;
    // Fills in the rectangle, text and layout direction, so the two sub-rectangles below follow
    // the side chosen by setAlignment.
    initStyleOption(&opt);
    const QRect circle = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, this);
    const QRect caption = style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(palette().color(QPalette::Base));
    // A one-pixel outline reaches one pixel past the rectangle's width and height. For a 13-pixel
    // indicator the ellipse is asked for at 12, and with its outline it covers the 13.
    p.drawEllipse(circle.adjusted(0, 0, -1, -1));
    if (isChecked()) {
      p.setBrush(palette().color(QPalette::WindowText));
      p.drawEllipse(QRectF(circle).center(), 2, 2);
    }
    style()->drawItemText(&p, caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                          palette(), isEnabled(), text(), QPalette::WindowText);
    if (hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = caption;
      p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
  }

private:
  OptionButton* m_option;
};

// ---- TextBox ----------------------------------------------------------------------------------

class PlainTextWidget : public QPlainTextEdit {
public:
  PlainTextWidget() { setTabChangesFocus(true); } // Tab moves on; Ctrl+Tab writes a tab

protected:
  bool canInsertFromMimeData(const QMimeData* source) const override { return source->hasText(); }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::ControlModifier) {
      // insertPlainText works on a read-only editor too, so the lock has to be asked here. The key
      // is used up in both cases and never moves the focus.
      if (!isReadOnly()) insertPlainText(QStringLiteral("\t"));
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }
};

// ---- ComboBox ---------------------------------------------------------------------------------

QComboBox* makeCombo() {
  auto* box = new QComboBox;
  box->setEditable(true);
  // Without this, Enter would add the typed text to the list. DriveListBox shares this box and
  // turns editing off again.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setCompleter(nullptr); // the text stays exactly what the user typed
  box->setMaxVisibleItems(12);
  return box;
}

} // namespace

// ---- Frame ------------------------------------------------------------------------------------

Frame::Frame(Form* form, const String& name) : Control(form, name, new FrameWidget(this)) {
  setDefaultColours(vbButtonFace, vbButtonText);
}

String Frame::Caption() const { return static_cast<QGroupBox*>(widget())->title(); }
void Frame::setCaption(const String& caption) { static_cast<QGroupBox*>(widget())->setTitle(caption); }

// A frame's unit is the twip, counted from its own corner. There is only a scale and no offset, so
// the same division serves positions and sizes, and pixelsToUnits undoes it by multiplying.
QRectF Frame::unitsToPixels(const QRectF& t) const {
  return QRectF(t.x() / TwipsPerPixel, t.y() / TwipsPerPixel, t.width() / TwipsPerPixel,
                t.height() / TwipsPerPixel);
}

QPointF Frame::pixelsToUnits(const QPointF& p) const { return p * TwipsPerPixel; }

void Frame::applyColours() {
  setRoles(widget(), QPalette::Window, backQColor(), QPalette::WindowText, foreQColor());
}

// ---- CommandButton ----------------------------------------------------------------------------

CommandButton::CommandButton(Form* form, const String& name)
    : Control(form, name, new ButtonWidget(this)) {
  auto* w = static_cast<QPushButton*>(widget());
  QObject::connect(w, &QPushButton::clicked, this, [this] { userClick(); });
  setDefaultColours(vbButtonFace, vbButtonText);
}

void CommandButton::setCaption(const String& caption) {
  m_caption = caption;
  // The widget gets the text in the graphical style too, although paintGraphical draws the caption
  // itself: Qt takes the shortcut of a letter marked with & from the widget's text.
  static_cast<QPushButton*>(widget())->setText(caption);
}

void CommandButton::setStyle(int style) {
  if (style != 0 && style != 1) throw RuntimeError::invalidPropertyValue();
  m_style = style;
  // The face colour depends on the style, so it is worked out again; applyColours also asks for
  // the repaint that switches between the two ways of drawing.
  applyColours();
}

void CommandButton::setValue(bool v) {
  // Value False does nothing: there is no lasting state to turn off, as m_value is on only around
  // raiseClick.
  if (!v) return;
  // Value True clicks the button; it reads True while its Click runs.
  m_value = true;
  raiseClick();
  m_value = false;
}

// Goes through Value rather than raising Click directly, so Value reads True in the handler for a
// press made this way as well.
void CommandButton::press() { setValue(true); }

void CommandButton::setDefault(bool v) {
  m_default = v;
  if (v) Parent()->setDefault(this);
}

void CommandButton::setCancel(bool v) {
  m_cancel = v;
  if (v) Parent()->setCancel(this);
}

// GraphicalStyle knows no widget. Its setters call this hook, and each button class repaints its
// own.
void CommandButton::picturesChanged() { widget()->update(); }

// ---- GraphicalStyle ---------------------------------------------------------------------------

void GraphicalStyle::setMaskColor(Colour c) {
  checkColour(c);
  m_maskColor = c;
  picturesChanged();
}

void GraphicalStyle::setUseMaskColor(bool v) {
  m_useMaskColor = v;
  picturesChanged();
}

void GraphicalStyle::setPicture(const Picture& p) { m_picture = p; picturesChanged(); }
void GraphicalStyle::setDownPicture(const Picture& p) { m_downPicture = p; picturesChanged(); }
void GraphicalStyle::setDisabledPicture(const Picture& p) { m_disabledPicture = p; picturesChanged(); }

// Picks the picture for the state and falls back to the ordinary one when the special one is
// empty. A disabled picture is shown as supplied; the ordinary picture standing in for it is
// greyed. The result is null when there is nothing to show, and paintGraphical then gives the
// caption the whole face.
QImage GraphicalStyle::faceImage(bool enabled, bool down) const {
  QImage img;
  bool grey = false;
  if (!enabled) {
    img = m_disabledPicture.isEmpty() ? m_picture.image : m_disabledPicture.image;
    grey = m_disabledPicture.isEmpty();
  } else if (down && !m_downPicture.isEmpty()) {
    img = m_downPicture.image;
  } else {
    img = m_picture.image;
  }
  if (img.isNull()) return img;
  // Both loops below treat a scan line as 32-bit pixels, which holds only in a format like this
  // one. It also provides the alpha channel that masking needs. The conversion works on a local
  // image, so the stored picture keeps its pixels.
  img = img.convertToFormat(QImage::Format_ARGB32);
  if (m_useMaskColor) {
    // The alpha byte is cut off on both sides, so only the colour is compared. With a mask of
    // FF00FF, the opaque pixel FFFF00FF matches and becomes 0, which is fully transparent.
    const QRgb mask = toQColor(m_maskColor).rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x)
        if ((line[x] & 0xFFFFFF) == mask) line[x] = 0;
    }
  }
  // Greying must follow masking, as a greyed pixel would no longer match the mask colour. Alpha is
  // kept, so masked pixels stay transparent.
  if (grey) {
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) {
        // Squeezes the brightness into the upper half: black 0 becomes 128, 100 becomes 178 and
        // white 255 stays 255, so the picture looks faded but keeps its shapes.
        const int g = 128 + qGray(line[x]) / 2;
        line[x] = qRgba(g, g, g, qAlpha(line[x]));
      }
    }
  }
  return img;
}

void CommandButton::applyColours() {
  // A standard button keeps the button face; only the graphical style shows BackColor.
  const QColor face = m_style == 1 ? backQColor() : QApplication::palette().color(QPalette::Button);
  // The caption takes the application's button text colour in both styles, whatever ForeColor
  // holds.
  setRoles(widget(), QPalette::Button, face, QPalette::ButtonText,
           QApplication::palette().color(QPalette::ButtonText));
  widget()->update();
}

// ---- OptionButton -----------------------------------------------------------------------------

OptionButton::OptionButton(Form* form, const String& name)
    : Control(form, name, new OptionWidget(this)) {
  auto* w = static_cast<QRadioButton*>(widget());
  QObject::connect(w, &QRadioButton::clicked, this, [this] { userClick(); });
  setDefaultColours(vbButtonFace, vbButtonText);
}

String OptionButton::Caption() const { return static_cast<QRadioButton*>(widget())->text(); }
void OptionButton::setCaption(const String& c) { static_cast<QRadioButton*>(widget())->setText(c); }

// Options are children of the form even when they stand in a frame, so the container is what
// separates one group from another. The list includes this option and is in the order the options
// were made.
QList<OptionButton*> OptionButton::group() const {
  QList<OptionButton*> result;
  for (auto* o : Parent()->findChildren<OptionButton*>(Qt::FindDirectChildrenOnly))
    if (o->containerArea() == containerArea()) result << o;
  return result;
}

// Turns the others off before this one goes on, so two are never left on together. No Click is
// raised for those going off. setChecked does not emit clicked, so these calls do not come back
// through userClick.
void OptionButton::turnOn() {
  for (OptionButton* o : group())
    if (o != this && o->m_value) {
      o->m_value = false;
      static_cast<QRadioButton*>(o->widget())->setChecked(false);
    }
  m_value = true;
  static_cast<QRadioButton*>(widget())->setChecked(true);
  applyGroupTabStops();
}

void OptionButton::applyGroupTabStops() {
  // Tab enters a group at the option that is on; with none on, every option is a stop.
  const QList<OptionButton*> options = group();
  // With three options and the second on, Tab stops only at the second; once it is turned off, it
  // stops at all three whose TabStop is set. The rest keep ClickFocus, so the mouse and the arrows
  // can still reach them.
  const bool anyOn = std::any_of(options.begin(), options.end(), [](OptionButton* o) { return o->m_value; });
  for (OptionButton* o : options)
    o->widget()->setFocusPolicy(o->TabStop() && (o->m_value || !anyOn) ? Qt::StrongFocus : Qt::ClickFocus);
}

void OptionButton::setTabStop(bool v) {
  Control::setTabStop(v);
  // One option's TabStop is only part of the answer, so the focus policies of the whole group are
  // set again after the new value is stored.
  applyGroupTabStops();
}

void OptionButton::stepSelection(int step) {
  // The arrows go round the group in tab order, over the options that can take the focus.
  QList<OptionButton*> options = group();
  // This option stays in the list even when it is hidden or disabled, since indexOf below must
  // find it.
  options.removeIf([this](OptionButton* o) { return o != this && !(o->Visible() && o->Enabled()); });
  // A stable sort leaves options with equal TabIndex in the order they were made.
  std::stable_sort(options.begin(), options.end(),
                   [](OptionButton* a, OptionButton* b) { return a->TabIndex() < b->TabIndex(); });
  const qsizetype n = options.size();
  // Adding n keeps the sum from going negative before the remainder. With three options, stepping
  // -1 from index 0 gives (0 - 1 + 3) % 3 = 2, and stepping 1 from index 2 gives 6 % 3 = 0. A lone
  // option comes back to itself.
  OptionButton* next = options[(options.indexOf(this) + step + n) % n];
  // The focus moves before the click, so a Click handler runs with the focus asked for on the
  // newly chosen option.
  next->widget()->setFocus(Qt::OtherFocusReason);
  next->userClick();
}

void OptionButton::setValue(bool v) {
  // Turning an option off raises no Click and turns no other one on. The group may be left with
  // none on, so the tab stops are worked out again.
  if (!v) {
    m_value = false;
    static_cast<QRadioButton*>(widget())->setChecked(false);
    applyGroupTabStops();
    return;
  }
  if (m_value) return; // already on: nothing is raised
  // The group is settled before Click is raised, so the handler reads the new values of all its
  // options.
  turnOn();
  raiseClick();
}

void OptionButton::userClick() {
  // Unlike setting Value to True, a click by the user on an option that is already on still raises
  // Click.
  if (!m_value) turnOn();
  raiseClick();
}

void OptionButton::applyColours() {
  // The standard style fills its background with BackColor, the graphical one its face.
  setRoles(widget(), QPalette::Window, backQColor(), QPalette::WindowText, foreQColor());
  setRoles(widget(), QPalette::Button, backQColor(), QPalette::ButtonText, foreQColor());
  widget()->update();
}

void OptionButton::picturesChanged() { widget()->update(); }

void OptionButton::setAlignment(int v) {
  if (v != 0 && v != 1) throw RuntimeError::invalidPropertyValue();
  m_alignment = v;
  // Laying the widget out from right to left is what puts the circle on the right of the caption.
  widget()->setLayoutDirection(v == 1 ? Qt::RightToLeft : Qt::LeftToRight);
}

void OptionButton::applyAppearance() { widget()->update(); }

void OptionButton::setStyle(int v) {
  if (v != 0 && v != 1) throw RuntimeError::invalidPropertyValue();
  m_style = v;
  widget()->update();
}

// ---- TextBox ----------------------------------------------------------------------------------

TextBox::TextBox(Form* form, const String& name, bool multiLine, int scrollBars)
    : Control(form, name,
              multiLine ? static_cast<QWidget*>(new PlainTextWidget) : new QLineEdit),
      m_multiLine(multiLine), m_scrollBars(scrollBars),
      m_binding([this] { return QVariant(m_text); }, [this](const QVariant& v) { setText(data::fieldText(v)); }),
      m_link(new dde::Link([this](const String& value) { setText(value); }, [this] { return m_text; }, this)) {
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget())) {
    // Bit 1 is the horizontal bar and bit 2 the vertical one, so 3 shows both. A single-line box
    // has no bars and takes no notice of the value.
    edit->setHorizontalScrollBarPolicy((scrollBars & 1) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy((scrollBars & 2) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // With a horizontal scroll bar the lines are not wrapped.
    edit->setLineWrapMode((scrollBars & 1) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    // textChanged fires for typing and for setPlainText alike. The flag held by setText separates
    // them, so that text set by code is not handled a second time as an edit.
    QObject::connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] {
      if (!m_settingText) userEdited(edit->toPlainText());
    });
  } else {
    auto* line = static_cast<QLineEdit*>(widget());
    QObject::connect(line, &QLineEdit::textChanged, this, [this](const QString& t) {
      if (!m_settingText) userEdited(t);
    });
  }
  // Qt's text widgets accept drops from the start, so the mode is applied once here to bring the
  // widget in line with the stored value.
  setOLEDropMode(0);
  setDefaultColours(vbWindowBackground, vbWindowText);
}

void TextBox::setText(const String& text) {
  // Equal text raises no Change. This also stops a round trip in which a handler, the binding or
  // the link writes back the value it has just been given.
  if (text == m_text) return;
  m_text = text;
  m_settingText = true;
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget())) {
    // The editor works with single line feeds, so only the shown copy is changed; m_text keeps the
    // text exactly as it was set.
    String shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edit->setPlainText(shown);
  } else {
    static_cast<QLineEdit*>(widget())->setText(text);
  }
  // Cleared before anyone is told: a handler may call setText again, and edits that follow must be
  // seen as the user's.
  m_settingText = false;
  // False says that code changed the value; userEdited passes true. Listeners are told after
  // m_text is set, the binding first and the Change handler last.
  m_binding.valueChanged(false);
  emit textChanged();
  guard(onChange);
}

void TextBox::userEdited(const String& shown) {
  if (m_multiLine) {
    String t = shown;
    // Pairs are first reduced to line feeds and then all are widened, so a pair already there does
    // not gain a second carriage return. The shown text "a", line feed, "b" is stored with four
    // characters.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    m_text = t;
  } else {
    m_text = shown;
  }
  m_binding.valueChanged(true);
  emit textChanged();
  guard(onChange);
}

// Read-only holds back typing and pasting; setText still changes the text.
void TextBox::setLocked(bool v) {
  m_locked = v;
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget()))
    edit->setReadOnly(v);
  else
    static_cast<QLineEdit*>(widget())->setReadOnly(v);
}

void TextBox::setOLEDragMode(int v) {
  if (v != 0 && v != 1) throw RuntimeError::invalidPropertyValue();
  m_oleDragMode = v;
  if (auto* line = qobject_cast<QLineEdit*>(widget())) line->setDragEnabled(v == 1);
}

void TextBox::setOLEDropMode(int v) {
  Control::setOLEDropMode(v);
  // The multi-line editor is a scroll area, and drops arrive at its viewport rather than at the
  // widget itself.
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget())) edit->viewport()->setAcceptDrops(v != 0);
}

void TextBox::applyColours() {
  setRoles(widget(), QPalette::Base, backQColor(), QPalette::Text, foreQColor());
}

void TextBox::applyAppearance() {
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget()))
    edit->setFrameShape(Appearance() == 0 ? QFrame::Box : QFrame::StyledPanel);
  else
    static_cast<QLineEdit*>(widget())->setFrame(Appearance() != 0);
}

// ---- ComboBox ---------------------------------------------------------------------------------

ComboBox::ComboBox(Form* form, const String& name) : Control(form, name, makeCombo()) {
  // activated is sent for a choice made by the user, even of the entry already chosen. Index
  // changes made by setText or AddItem therefore raise no Click.
  QObject::connect(static_cast<QComboBox*>(widget()), &QComboBox::activated, this, [this] { raiseClick(); });
  setDefaultColours(vbWindowBackground, vbWindowText);
}

static QComboBox* combo(const Control* c) { return static_cast<QComboBox*>(c->widget()); }

String ComboBox::Text() const { return combo(this)->currentText(); }

void ComboBox::setText(const String& text) {
  QComboBox* box = combo(this);
  // The index is set first because it overwrites the edit field. With the entries Red and Blue,
  // the text "blue" is not found, the index becomes -1, and the line below then writes "blue".
  box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  box->setEditText(text);
}

void ComboBox::Clear() {
  combo(this)->clear();
  // Typed text need not belong to an entry, so removing the entries is not enough to empty it.
  combo(this)->clearEditText();
}

void ComboBox::AddItem(const String& item) {
  QComboBox* box = combo(this);
  const String text = box->currentText();
  const int index = box->currentIndex();
  box->addItem(item);
  // Adding to an empty list would select the first entry; the text stays as it was.
  box->setCurrentIndex(index);
  // Restored last, since setting the index replaces the text; typed text that matches no entry
  // would be lost.
  box->setEditText(text);
}

int ComboBox::ListCount() const { return combo(this)->count(); }
String ComboBox::List(int index) const { return combo(this)->itemText(index); }
int ComboBox::ListIndex() const {
  // Worked out from the text, not from the box's current row: typing an entry's exact text selects
  // its index. Duplicates give the first one, and text outside the list gives -1.
  return combo(this)->findText(Text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

QStringList ComboBox::items() const {
  QStringList l;
  for (int i = 0; i < ListCount(); ++i) l << List(i);
  return l;
}

// The height comes from the widget's size hint, not from the stored value. Converting pixel 0 as
// well and subtracting removes the origin of the container's scale: if 0 maps to 100 and 20 to
// 400, the height is 300.
Single ComboBox::Height() const {
  const double px = combo(this)->sizeHint().height();
  return Single(containerArea()->pixelsToUnits(QPointF(0, px)).y() -
                containerArea()->pixelsToUnits(QPointF(0, 0)).y());
}

void ComboBox::relayout() {
  Control::relayout();
  QWidget* w = widget();
  // The base class has just applied the stored height; this puts the natural one back and keeps
  // the width.
  w->resize(w->width(), combo(this)->sizeHint().height());
}

void ComboBox::applyColours() {
  setRoles(widget(), QPalette::Base, backQColor(), QPalette::Text, foreQColor());
}

// ---- Timer ------------------------------------------------------------------------------------

Timer::Timer(Form* form, const String& name) : Control(form, name, nullptr), m_timer(new QTimer(this)) {
  QObject::connect(m_timer, &QTimer::timeout, this, [this] { guard(onTimer); });
}

void Timer::setInterval(int milliseconds) {
  if (milliseconds < 0 || milliseconds > 65535) throw RuntimeError::invalidPropertyValue();
  m_interval = milliseconds;
  restart(); // the new interval counts from now
}

void Timer::setEnabled(bool v) {
  Control::setEnabled(v);
  restart();
}

// Called after each change of Enabled or Interval. Starting a running QTimer begins its wait
// again. Interval 0 must stop it, because a QTimer with 0 would fire whenever the event loop is
// idle.
void Timer::restart() {
  if (Enabled() && m_interval > 0)
    m_timer->start(m_interval);
  else
    m_timer->stop();
}

// ---- Line -------------------------------------------------------------------------------------

Line::Line(Form* form, const String& name) : Control(form, name, nullptr) { refresh(); }

void Line::checkEnd(Single v) {
  // The finite test is needed for NaN, which compares false with the limit and would otherwise
  // pass.
  if (!std::isfinite(v) || std::fabs(v) > 1e9f) throw RuntimeError::overflow();
}

// The reference names the coordinate to change. A refused value throws before the assignment, so
// the line stays where it was.
void Line::setEnd(Single& end, Single v) {
  checkEnd(v);
  end = v;
  refresh();
}

void Line::setBorderColor(Colour c) {
  checkColour(c);
  m_borderColor = c;
  refresh();
}

void Line::setBorderStyle(int v) {
  if (v < 0 || v > 6) throw RuntimeError::invalidPropertyValue();
  m_borderStyle = v;
  refresh();
}

void Line::setBorderWidth(int v) {
  if (v < 1 || v > 8192) throw RuntimeError::invalidPropertyValue();
  m_borderWidth = v;
  refresh();
}

void Line::setDrawMode(int v) {
  if (v < 1 || v > 16) throw RuntimeError::invalidPropertyValue();
  m_drawMode = v;
  refresh();
}

void Line::setVisible(bool v) {
  Control::setVisible(v);
  refresh();
}

// There is no widget to place: draw() maps the ends afresh each time, so a repaint is enough.
void Line::relayout() { refresh(); }

QRect Line::pixelBounds() const {
  const QRectF ends = containerArea()->unitsToPixels(QRectF(QPointF(m_x1, m_y1), QPointF(m_x2, m_y2)));
  const int margin = m_borderWidth + 2;
  // A line running up or left gives a negative size, hence normalized. The margin covers the pen's
  // width and round ends, and gives a level line some height: with width 1, from (10, 20) to (50,
  // 20) in pixels, the result is 46 by 6 starting at (7, 17).
  return ends.normalized().toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

void Line::refresh() {
  // Only where the line was and where it is now are drawn again: the controls elsewhere stay.
  if (!containerArea() || !containerArea()->area()) return;
  const QRect now = pixelBounds();
  containerArea()->area()->update(m_drawn.united(now));
  // Kept for the next call, which must also repaint this place or the old line would stay on the
  // screen.
  m_drawn = now;
}

void Line::draw(QPainter& p) const {
  if (!Visible() || m_borderStyle == 0 || m_drawMode == 11) return; // transparent, or Nop
  // Pen P against the pixels D beneath, as the sixteen binary raster operations.
  static const QPainter::CompositionMode modes[17] = {
      QPainter::CompositionMode_SourceOver,
      QPainter::RasterOp_ClearDestination,             // 1 black
      QPainter::RasterOp_NotSourceAndNotDestination,   // 2 not (P or D)
      QPainter::RasterOp_NotSourceAndDestination,      // 3 not P and D
      QPainter::RasterOp_NotSource,                    // 4 not P
      QPainter::RasterOp_SourceAndNotDestination,      // 5 P and not D
      QPainter::RasterOp_NotDestination,               // 6 not D
      QPainter::RasterOp_SourceXorDestination,         // 7 P xor D
      QPainter::RasterOp_NotSourceOrNotDestination,    // 8 not (P and D)
      QPainter::RasterOp_SourceAndDestination,         // 9 P and D
      QPainter::RasterOp_NotSourceXorDestination,      // 10 not (P xor D)
      QPainter::CompositionMode_Destination,           // 11 nop
      QPainter::RasterOp_NotSourceOrDestination,       // 12 not P or D
      QPainter::CompositionMode_SourceOver,            // 13 copy pen
      QPainter::RasterOp_SourceOrNotDestination,       // 14 P or not D
      QPainter::RasterOp_SourceOrDestination,          // 15 P or D
      QPainter::RasterOp_SetDestination};              // 16 white
  // The classic pens' runs in pixels (on, off, ...); wider than one pixel only solid remains,
  // with round ends reaching half the width past each end point.
  static const QList<qreal> dashes[7] = {{}, {}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}, {}};
  QPen pen(toQColor(m_borderColor), m_borderWidth, Qt::SolidLine, m_borderWidth > 1 ? Qt::RoundCap : Qt::FlatCap);
  // Qt counts dashes in pen widths, so the table's numbers are pixels only for a pen one pixel
  // wide. Style 2 then draws 18 pixels and leaves out 6.
  if (m_borderWidth == 1 && !dashes[m_borderStyle].isEmpty()) pen.setDashPattern(dashes[m_borderStyle]);
  // The painter is shared with the other lines and its owner, so the pen and the raster operation
  // must not outlast this call.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setCompositionMode(modes[m_drawMode]);
  p.setPen(pen);
  const QRectF ends = containerArea()->unitsToPixels(QRectF(QPointF(m_x1, m_y1), QPointF(m_x2, m_y2)));
  // The ends are deliberately not normalized here. A line from (0, 10) to (10, 0) would turn into
  // one from (0, 0) to (10, 10), with its slope reversed.
  p.drawLine(ends.topLeft(), ends.bottomRight());
  p.restore();
}

// Lines are taken in the order they were made, so a later one is drawn over an earlier one. The
// container test keeps a frame's lines out of the form's own painting, and the other way round.
void drawLines(const Form* form, const ContainerArea* container, QPainter& painter) {
  for (const Line* line : form->findChildren<Line*>(Qt::FindDirectChildrenOnly))
    if (line->containerArea() == container) line->draw(painter);
}

// ---- FileSystemList ---------------------------------------------------------------------------

FileSystemList::FileSystemList(Form* form, const String& name) : Control(form, name, new QListWidget) {
  rows()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rows()->setUniformItemSizes(true); // one font for every row: no measuring each of many rows
  setDefaultColours(vbWindowBackground, vbWindowText);
}

// The bare widget, with no reading of the disk. fill() has to use this one; members that need
// up-to-date rows go through list().
QListWidget* FileSystemList::rows() const { return static_cast<QListWidget*>(widget()); }

QListWidget* FileSystemList::list() const {
  if (m_stale) {
    auto* self = const_cast<FileSystemList*>(this);
    // Cleared before fill(), so a call to list() made while filling returns at once instead of
    // starting over. The cast lets reading properties bring the rows up to date.
    self->m_stale = false;
    self->fill();
  }
  return rows();
}

void FileSystemList::refill() {
  // A reading is already waiting, so setting Path and then Pattern costs one pass over the folder,
  // not two. If a property has read the rows by the time the queued call runs, that call finds
  // nothing to do.
  if (m_stale) return;
  m_stale = true;
  // Read once the step that changed it is over, or sooner when something asks for the rows.
  QMetaObject::invokeMethod(this, [this] { list(); }, Qt::QueuedConnection);
}

// Turns a path as the program writes it into a clean local one, or throws before the caller has
// changed anything. The cleaned form has no closing slash, which lets setPath compare folders as
// plain text.
String FileSystemList::openableFolder(const String& path) {
  String p = path.trimmed();
  if (p.size() == 2 && p[1] == QLatin1Char(':')) p += QLatin1Char('\\'); // a drive alone: its root
  const String local = drives::toLocal(p);
  if (!QFileInfo(local).isDir() || !folders::canOpen(local)) throw RuntimeError::pathNotFound();
  return QDir::cleanPath(local);
}

int FileSystemList::TopIndex() const {
  // A point two pixels in from the corner lies in the first visible row. An empty list has no item
  // there and gives 0.
  const QListWidgetItem* top = list()->itemAt(QPoint(2, 2));
  return top ? asInteger(list()->row(top)) : 0;
}

void FileSystemList::setTopIndex(int row) {
  if (row < 0) throw RuntimeError::invalidPropertyValue();
  if (list()->count() == 0) return;
  // A row past the end is taken as the last one, while a negative row has already been refused.
  list()->scrollToItem(list()->item(std::min(row, list()->count() - 1)), QAbstractItemView::PositionAtTop);
}

void FileSystemList::setIMEMode(int v) {
  if (v < 0 || v > 10) throw RuntimeError::invalidPropertyValue();
  m_imeMode = v;
}

void FileSystemList::setOLEDragMode(int v) {
  if (v != 0 && v != 1) throw RuntimeError::invalidPropertyValue();
  m_oleDragMode = v;
  rows()->setDragEnabled(v == 1);
}

void FileSystemList::applyColours() {
  setRoles(widget(), QPalette::Base, backQColor(), QPalette::Text, foreQColor());
}

// ---- DirListBox -------------------------------------------------------------------------------

DirListBox::DirListBox(Form* form, const String& name) : FileSystemList(form, name) {
  QObject::connect(rows(), &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // Copied out first: setPath can lead to the list being filled again, which deletes the item.
    // The guard below reports a folder that cannot be opened instead of letting the error run into
    // Qt's event loop.
    const String folder = item->data(Qt::UserRole).toString();
    guard([&] { setPath(drives::toWindows(folder)); });
  });
  // Set directly, without the check and the Change event of setPath. The rows are read later, when
  // the object is complete and its own fill() can be called.
  m_local = drives::toLocal(QStringLiteral("C:\\"));
  refill();
}

String DirListBox::Path() const { return drives::toWindows(m_local); }

void DirListBox::setPath(const String& path) {
  const String local = openableFolder(path);
  if (local == m_local) return; // the same folder: nothing to read
  m_local = local;
  // Marked stale before Change is raised, so a handler asking for the list gets the new folder's
  // rows.
  refill();
  guard(onChange);
}

void DirListBox::fill() {
  // The root of the drive the folder is on: drive C:'s folder, or "/" for Z:.
  const String c = QDir::cleanPath(drives::driveC());
  // The slash in the test keeps a neighbour out: with drive C at /data/c, the folder /data/cd is
  // not on it. Such a folder gets "/" as its root.
  const String root = (m_local == c || m_local.startsWith(c + QLatin1Char('/'))) ? c : QStringLiteral("/");
  m_ancestors.clear();
  // Climbs from the folder to its root, putting each parent in front. With the root /data/c, the
  // folder /data/c/a/b gives /data/c, /data/c/a and /data/c/a/b. The test for "/" ends the climb
  // even if the root is not met.
  for (String at = m_local;; at = QFileInfo(at).path()) {
    m_ancestors.prepend(at);
    if (at == root || at == QLatin1String("/")) break;
  }
  QStringList names;
  // A folder that cannot be read counts as empty, so its ancestors are still listed.
  for (const folders::Entry& e : folders::read(m_local).value_or(QList<folders::Entry>()))
    if (e.folder) names << e.name;
  folders::sortNames(names);
  m_subfolders.clear();
  for (const String& n : names) m_subfolders << QDir(m_local).filePath(n);

  QListWidget* shown = rows();
  shown->clear();
  for (int depth = 0; depth < m_ancestors.size(); ++depth) {
    const String text = depth == 0 ? drives::toWindows(m_ancestors[0]) : QFileInfo(m_ancestors[depth]).fileName();
    auto* item = new QListWidgetItem(String(depth * 2, QLatin1Char(' ')) + text, shown);
    item->setData(Qt::UserRole, m_ancestors[depth]);
  }
  const String indent(m_ancestors.size() * 2, QLatin1Char(' '));
  for (qsizetype i = 0; i < names.size(); ++i) {
    auto* item = new QListWidgetItem(indent + names[i], shown);
    item->setData(Qt::UserRole, m_subfolders[i]);
  }
  // Subfolders count from 0 and ancestors downwards from -1, the folder itself. With three
  // ancestors the folder is row 2, and 2 - 3 = -1.
  shown->setCurrentRow(int(m_ancestors.size()) - 1); // the folder itself, ListIndex -1
}

int DirListBox::ListCount() const {
  // The subfolders are filled in together with the rows, so a stale list must be read before they
  // are counted.
  list();
  return asInteger(m_subfolders.size());
}

int DirListBox::rowOf(int index) const {
  const int row = index + int(m_ancestors.size());
  // With three ancestors and two subfolders, -3 is row 0 and 1 is row 4; -4 and 2 are refused.
  if (row < 0 || index >= m_subfolders.size()) throw RuntimeError::invalidPropertyValue();
  return row;
}

String DirListBox::List(int index) const {
  list();
  const int row = index + int(m_ancestors.size());
  if (row < 0 || index >= m_subfolders.size()) return {}; // the run time gives an empty text beyond the list
  return drives::toWindows(row < m_ancestors.size() ? m_ancestors[row] : m_subfolders[row - m_ancestors.size()]);
}

int DirListBox::ListIndex() const {
  return asInteger(list()->currentRow() - int(m_ancestors.size()));
}

void DirListBox::setListIndex(int index) {
  // rowOf counts m_ancestors, which must belong to the present folder before the index is turned
  // into a row.
  list();
  list()->setCurrentRow(rowOf(index));
}

// ---- FileListBox ------------------------------------------------------------------------------

FileListBox::FileListBox(Form* form, const String& name, int multiSelect)
    : FileSystemList(form, name), m_multiSelect(multiSelect) {
  static const QAbstractItemView::SelectionMode modes[3] = {
      QAbstractItemView::SingleSelection, QAbstractItemView::MultiSelection,
      QAbstractItemView::ExtendedSelection};
  rows()->setSelectionMode(modes[qBound(0, multiSelect, 2)]);
  // itemClicked comes from the mouse only, so choosing a row through setListIndex raises no Click.
  QObject::connect(rows(), &QListWidget::itemClicked, this, [this] { raiseClick(); });
  QObject::connect(rows(), &QListWidget::itemDoubleClicked, this, [this] { guard(onDblClick); });
  m_local = drives::toLocal(QStringLiteral("C:\\"));
  refill();
}

String FileListBox::Path() const { return drives::toWindows(m_local); }

void FileListBox::setPath(const String& path) {
  const String local = openableFolder(path);
  if (local == m_local) return; // the same folder: nothing to read
  m_local = local;
  refill();
}

void FileListBox::setPattern(const String& pattern) {
  if (pattern == m_pattern) return;
  m_pattern = pattern;
  refill();
}

void FileListBox::fill() {
  // "*.*" is every name, with or without a dot; several patterns are separated by ";".
  QStringList patterns;
  // The text "*.txt; *.*" becomes the two patterns "*.txt" and "*". An empty text gives no pattern
  // at all, and then no file passes the test below.
  for (String p : m_pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    p = p.trimmed();
    patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
  }
  QStringList names;
  for (const folders::Entry& e : folders::read(m_local).value_or(QList<folders::Entry>())) {
    if (e.folder) continue;
    // The attributes are derived from what the file system offers: a leading dot means hidden,
    // anything but a regular file is system, and each regular file counts as archive.
    const bool hidden = e.name.startsWith(QLatin1Char('.'));
    const bool system = !e.regular;
    const bool archive = e.regular;
    const bool normal = !hidden && !e.readOnly && !system;
    // First a veto: a hidden, system or read-only file needs its own switch on, whatever else it
    // is. Then at least one switch that is on must fit it. A plain writable file passes with
    // Archive or Normal, but not with ReadOnly alone.
    if ((hidden && !m_hidden) || (system && !m_system) || (e.readOnly && !m_readOnly)) continue;
    if (!((m_archive && archive) || (m_normal && normal) || (m_hidden && hidden) ||
          (m_system && system) || (m_readOnly && e.readOnly)))
      continue;
    if (std::none_of(patterns.begin(), patterns.end(),
                     [&](const String& p) { return folders::matches(p, e.name); }))
      continue;
    names << e.name;
  }
  folders::sortNames(names);
  rows()->clear();
  rows()->addItems(names);
}

int FileListBox::ListCount() const { return asInteger(list()->count()); }

String FileListBox::List(int index) const {
  return index >= 0 && index < list()->count() ? list()->item(index)->text() : String();
}

int FileListBox::ListIndex() const { return asInteger(list()->currentRow()); }

void FileListBox::setListIndex(int index) {
  // -1 is allowed and means no current row.
  if (index < -1 || index >= list()->count()) throw RuntimeError::invalidPropertyValue();
  list()->setCurrentRow(index);
}

bool FileListBox::Selected(int index) const {
  if (index < 0 || index >= list()->count()) throw RuntimeError::invalidPropertyArrayIndex();
  return list()->item(index)->isSelected();
}

void FileListBox::setSelected(int index, bool v) {
  if (index < 0 || index >= list()->count()) throw RuntimeError::invalidPropertyArrayIndex();
  // In the single mode the current row moves along, so ListIndex follows the selection. In the
  // other modes only the row's mark changes and ListIndex stays.
  if (v && m_multiSelect == 0) list()->setCurrentRow(index); // one selection at a time
  list()->item(index)->setSelected(v);
}

// ---- DriveListBox -----------------------------------------------------------------------------

DriveListBox::DriveListBox(Form* form, const String& name) : Control(form, name, makeCombo()) {
  auto* box = static_cast<QComboBox*>(widget());
  box->setEditable(false);
  // Qt selects the first entry added to an empty box that cannot be edited, so the drive starts as
  // c:. The signal is connected afterwards, so this first choice raises no Change.
  box->addItems({QStringLiteral("c:"), QStringLiteral("z:")});
  QObject::connect(box, &QComboBox::currentIndexChanged, this, [this] { guard(onChange); });
}

String DriveListBox::Drive() const { return static_cast<QComboBox*>(widget())->currentText(); }

void DriveListBox::setDrive(const String& drive) {
  // Only the first two characters count, in lower case because the search is exact: "C:\Temp"
  // finds "c:", while "C" without its colon finds nothing and is refused.
  const int i = static_cast<QComboBox*>(widget())->findText(drive.left(2).toLower());
  if (i < 0) throw RuntimeError::invalidPropertyValue();
  static_cast<QComboBox*>(widget())->setCurrentIndex(i);
}

// ---- Label ------------------------------------------------------------------------------------

Label::Label(Form* form, const String& name) : Control(form, name, new QLabel) {
  widget()->setAutoFillBackground(true);
  // Puts the label beneath the sibling widgets already there, so it does not cover a control it
  // overlaps.
  widget()->lower();
  // QLabel centres its text vertically unless told otherwise.
  static_cast<QLabel*>(widget())->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setDefaultColours(vbButtonFace, vbButtonText);
}

String Label::Caption() const { return static_cast<QLabel*>(widget())->text(); }
void Label::setCaption(const String& c) {
  static_cast<QLabel*>(widget())->setText(c);
  emit captionChanged();
}

void Label::applyColours() {
  // These roles show because the constructor turned on the automatic background fill.
  setRoles(widget(), QPalette::Window, backQColor(), QPalette::WindowText, foreQColor());
}

} // namespace vb
