/*
 * A push button that draws its own face: in style 0 the Qt style draws the bevel and drawCaption
 * the text, in style 1 paintFace draws everything. A mouse click, press() and Value set to True
 * all end in raiseClick. Default and Cancel are flags kept here, and setting one clears it on the
 * window's other buttons.
 */
#include "platform/commandbutton.h"
#include "platform/caption.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/form.h"
#include <QApplication>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace vb {

namespace {

class ButtonWidget : public QPushButton {
public:
  // Qt would otherwise let a button in a dialog become the default by itself when it gets the
  // focus.
  explicit ButtonWidget(CommandButton* button) : m_button(button) { setAutoDefault(false); }

protected:
  void paintEvent(QPaintEvent*) override {
    if (m_button->Style() == 0)
      paintStandard();
    else
      m_button->paintFace(this, m_button->Caption(), isDown());
  }

private:
  // The style's button without its text (bevel, default frame, focus frame), then the caption.
  void paintStandard() {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QString caption = opt.text;
    // Emptied so that the style does not draw the text as well; the saved copy is fitted and drawn
    // below.
    opt.text.clear();
    p.drawControl(QStyle::CE_PushButton, opt);
    QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    // The style shifts the contents of a pressed button; the caption is drawn apart from it and
    // must follow.
    if (opt.state & (QStyle::State_On | QStyle::State_Sunken))
      room.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opt, this),
                     style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &opt, this));
    drawCaption(p, this, room, Qt::AlignCenter | Qt::TextShowMnemonic, caption, QPalette::ButtonText);
  }

  CommandButton* m_button;
};

} // namespace

CommandButton::CommandButton(Form* form, const String& name)
    : WindowedControl(form, name, new ButtonWidget(this)) {
  QObject::connect(button(), &QPushButton::clicked, this, [this] { userClick(); });
  setDefaultColours(vbButtonFace, vbButtonText);
}

QPushButton* CommandButton::button() const { return static_cast<QPushButton*>(widget()); }

void CommandButton::setCaption(const String& caption) {
  m_caption = caption;
  // paintStandard gets its caption from the widget through the style option, so the widget needs
  // it as well as m_caption.
  button()->setText(caption);
}

void CommandButton::setStyle(int style) {
  if (style != 0 && style != 1) throw RuntimeError::invalidPropertyValue();
  m_style = style;
  applyColours();
}

void CommandButton::setValue(bool v) {
  if (!v) return;
  // Value True clicks the button; it reads True while its Click runs.
  m_value = true;
  raiseClick();
  m_value = false;
}

void CommandButton::press() { setValue(true); }

void CommandButton::setDefault(bool v) {
  // One default button per window.
  if (v)
    for (auto* b : Parent()->findChildren<CommandButton*>()) b->m_default = false;
  // The loop has cleared this button too, so the flag is set after it. With False no other button
  // is touched, and the window may be left without a default.
  m_default = v;
}

void CommandButton::setCancel(bool v) {
  if (v)
    for (auto* b : Parent()->findChildren<CommandButton*>()) b->m_cancel = false;
  m_cancel = v;
}

void CommandButton::picturesChanged() { widget()->update(); }

void CommandButton::applyColours() {
  // A standard button keeps the button face; only the graphical style shows BackColor.
  const QColor face = m_style == 1 ? backQColor() : QApplication::palette().color(QPalette::Button);
  setRoles(widget(), QPalette::Button, face, QPalette::ButtonText,
           QApplication::palette().color(QPalette::ButtonText));
  // A change of style can leave the palette as it was, so the repaint is asked for here.
  widget()->update();
}

} // namespace vb
