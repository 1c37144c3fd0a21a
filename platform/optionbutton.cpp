#include "platform/optionbutton.h"
#include "platform/caption.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/form.h"
#include <QKeyEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <cmath>

namespace vb {

namespace {

class OptionWidget : public QRadioButton {
public:
  explicit OptionWidget(OptionButton* option) : m_option(option) {
    setAutoExclusive(false);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window); // BackColor is the Window role, as for the frame
  }

protected:
  void nextCheckState() override {} // the platform decides the group's state
  // The whole rectangle takes the click, not only the circle and the caption.
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left: m_option->stepSelection(-1); break;
    case Qt::Key_Down:
    case Qt::Key_Right: m_option->stepSelection(1); break;
    default: QRadioButton::keyPressEvent(e);
    }
  }
  void paintEvent(QPaintEvent*) override {
    if (m_option->Style() == 1)
      m_option->paintFace(this, m_option->Caption(), m_option->Value() || isDown());
    else if (m_option->Appearance() == 0)
      paintFlat();
    else
      paintClassic();
  }

private:
  int captionFlags() const {
    return int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)) | Qt::TextShowMnemonic;
  }

  // What the style draws for a radio button: circle, caption, focus frame.
  void paintClassic() {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    QStyleOptionButton part = opt;
    part.rect = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, this);
    paintCircle(p, part);
    drawCaption(p, this, style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, this), captionFlags(),
                text(), QPalette::WindowText);
    if (opt.state & QStyle::State_HasFocus) {
      QStyleOptionFocusRect focus;
      focus.QStyleOption::operator=(opt);
      focus.rect = style()->subElementRect(QStyle::SE_RadioButtonFocusRect, &opt, this);
      p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
  }

  // The circle is drawn once per look and then copied: a window repaint draws many option
  // buttons, and the style draws each circle as several antialiased paths. The copy is drawn over
  // the button's own solid background, so it holds the same pixels as a circle drawn in place.
  void paintCircle(QPainter& p, const QStyleOptionButton& opt) {
    const QBrush background = palette().brush(QPalette::Window);
    const QTransform& t = p.transform();
    if (background.style() != Qt::SolidPattern || !background.isOpaque() || t.type() > QTransform::TxTranslate ||
        t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy())) {
      style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &opt, &p, this);
      return;
    }
    const qreal ratio = p.device()->devicePixelRatio();
    QString key = QStringLiteral("vb-option-circle-%1-%2x%3-%4")
                      .arg(int(opt.state)).arg(opt.rect.width()).arg(opt.rect.height()).arg(ratio);
    for (int role = 0; role < QPalette::NColorRoles; ++role)
      key += QLatin1Char('-') + QString::number(opt.palette.color(QPalette::ColorRole(role)).rgba(), 16);
    QPixmap circle;
    if (!QPixmapCache::find(key, &circle)) {
      circle = QPixmap(opt.rect.size() * ratio);
      circle.setDevicePixelRatio(ratio);
      circle.fill(background.color());
      QPainter cp(&circle);
      QStyleOptionButton atOrigin = opt;
      atOrigin.rect.moveTopLeft(QPoint(0, 0));
      style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &atOrigin, &cp, this);
      cp.end();
      QPixmapCache::insert(key, circle);
    }
    p.drawPixmap(opt.rect.topLeft(), circle);
  }

  // Appearance 0: the circle is one plain line, without the sunken 3-D edge.
  void paintFlat() {
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const QRect circle = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, this);
    const QRect caption = style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(palette().color(QPalette::Base));
    p.drawEllipse(circle.adjusted(0, 0, -1, -1));
    if (isChecked()) {
      p.setBrush(palette().color(QPalette::WindowText));
      p.drawEllipse(QRectF(circle).center(), 2, 2);
    }
    drawCaption(p, this, caption, captionFlags(), text(), QPalette::WindowText);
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

} // namespace

OptionButton::OptionButton(Form* form, const String& name)
    : WindowedControl(form, name, new OptionWidget(this)) {
  QObject::connect(radio(), &QRadioButton::clicked, this, [this] { userClick(); });
  setDefaultColours(vbButtonFace, vbButtonText);
}

QRadioButton* OptionButton::radio() const { return static_cast<QRadioButton*>(widget()); }

void OptionButton::setCaption(const String& c) {
  m_caption = c;
  radio()->setText(c);
}

QList<OptionButton*> OptionButton::group() const {
  QList<OptionButton*> result;
  for (auto* o : Parent()->findChildren<OptionButton*>(Qt::FindDirectChildrenOnly))
    if (o->containerArea() == containerArea()) result << o;
  return result;
}

void OptionButton::hold(bool on) {
  const bool changed = on != m_value;
  m_value = on;
  radio()->setChecked(on);
  if (changed) emit valueChanged();
}

void OptionButton::turnOn() {
  for (OptionButton* o : group())
    if (o != this) o->hold(false);
  hold(true);
  applyGroupTabStops();
}

void OptionButton::applyGroupTabStops() {
  // Tab enters a group at the option that is on; with none on, every option is a stop.
  const QList<OptionButton*> options = group();
  const bool anyOn = std::any_of(options.begin(), options.end(), [](OptionButton* o) { return o->m_value; });
  for (OptionButton* o : options)
    o->widget()->setFocusPolicy(o->TabStop() && (o->m_value || !anyOn) ? Qt::StrongFocus : Qt::ClickFocus);
}

void OptionButton::setTabStop(bool v) {
  WindowedControl::setTabStop(v);
  applyGroupTabStops();
}

void OptionButton::stepSelection(int step) {
  // The arrows go round the group in tab order, over the options that can take the focus.
  QList<OptionButton*> options = group();
  options.removeIf([this](OptionButton* o) { return o != this && !(o->Visible() && o->Enabled()); });
  std::stable_sort(options.begin(), options.end(),
                   [](OptionButton* a, OptionButton* b) { return a->TabIndex() < b->TabIndex(); });
  const qsizetype n = options.size();
  OptionButton* next = options[(options.indexOf(this) + step + n) % n];
  next->widget()->setFocus(Qt::OtherFocusReason);
  next->userClick();
}

void OptionButton::setValue(bool v) {
  if (!v) {
    hold(false);
    applyGroupTabStops();
    return;
  }
  if (m_value) return; // already on: nothing is raised
  turnOn();
  raiseClick();
}

void OptionButton::userClick() {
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
  widget()->setLayoutDirection(v == 1 ? Qt::RightToLeft : Qt::LeftToRight);
}

void OptionButton::applyAppearance() { widget()->update(); }

void OptionButton::setStyle(int v) {
  if (v != 0 && v != 1) throw RuntimeError::invalidPropertyValue();
  m_style = v;
  widget()->update();
}

} // namespace vb
