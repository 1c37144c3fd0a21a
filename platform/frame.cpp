#include "platform/frame.h"
#include "platform/caption.h"
#include "platform/colors.h"
#include "platform/form.h"
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace vb {

namespace {

class FrameWidget : public QGroupBox {
public:
  explicit FrameWidget(Frame* frame) : m_frame(frame) { setAutoFillBackground(true); }

protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    paintBox(p);
    paintWindowless(m_frame->Parent(), m_frame, p); // beneath the frame's windowed controls
  }
  // Click on the frame's own area (its options take their own clicks).
  void mousePressEvent(QMouseEvent* e) override { m_pressed = e->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
      m_frame->raiseClick();
    m_pressed = false;
  }

private:
  // The style's group box, its caption in the font that fits the top edge between the margins.
  void paintBox(QStylePainter& p) {
    QStyleOptionGroupBox opt;
    initStyleOption(&opt);
    const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, this);
    // The style leaves its margin on both sides and a blank after the caption.
    const int room = width() - 2 * label.left() - fontMetrics().horizontalAdvance(QLatin1Char(' '));
    const FittedCaption fitted = fitCaption(font(), QSize(room, label.height()), opt.text, Qt::TextShowMnemonic);
    opt.fontMetrics = QFontMetrics(fitted.font);
    opt.text = fitted.text;
    p.save();
    p.setFont(fitted.font);
    p.drawComplexControl(QStyle::CC_GroupBox, opt);
    p.restore();
  }

  Frame* m_frame;
  bool m_pressed = false;
};

} // namespace

Frame::Frame(Form* form, const String& name)
    : WindowedControl(form, name, new FrameWidget(this)), m_scale(widget()) {
  setDefaultColours(vbButtonFace, vbButtonText);
}

QGroupBox* Frame::box() const { return static_cast<QGroupBox*>(widget()); }

void Frame::setCaption(const String& caption) {
  m_caption = caption;
  box()->setTitle(caption);
}

QRectF Frame::unitsToPixels(const QRectF& twips) const { return m_scale.toPixels(twips); }
QPointF Frame::pixelsToUnits(const QPointF& pixels) const { return m_scale.toUnits(pixels); }

void Frame::applyColours() {
  setRoles(widget(), QPalette::Window, backQColor(), QPalette::WindowText, foreQColor());
}

} // namespace vb
