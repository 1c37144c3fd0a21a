#include "platform/frame.h"
#include "platform/colors.h"
#include "platform/form.h"
#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>

namespace vb {

namespace {

class FrameWidget : public QGroupBox {
public:
  explicit FrameWidget(Frame* frame) : m_frame(frame) { setAutoFillBackground(true); }

protected:
  void paintEvent(QPaintEvent* e) override {
    QGroupBox::paintEvent(e);
    QPainter p(this);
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
