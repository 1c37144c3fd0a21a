/*
 * Holds a picture and draws it unscaled at the control's corner; a new picture or visibility only
 * requests a repaint of the container's area.
 */
#include "platform/image.h"
#include "platform/form.h"
#include <QPainter>

namespace vb {

Image::Image(Form* form, const String& name) : WindowlessControl(form, name) {}

void Image::setPicture(const vb::Picture& p) {
  m_picture = p;
  relayout();
}

void Image::setVisible(bool v) {
  Control::setVisible(v);
  relayout();
}

void Image::relayout() {
  if (containerArea()) containerArea()->area()->update();
}

void Image::draw(QPainter& p) const {
  if (!Visible() || m_picture.isEmpty()) return;
  const QRectF box = containerArea()->unitsToPixels(QRectF(Left(), Top(), Width(), Height()));
  p.save();
  // Cuts off a picture larger than the control; save and restore keep this clip from later
  // drawing.
  p.setClipRect(box);
  p.drawImage(box.topLeft(), m_picture.image);
  p.restore();
}

} // namespace vb
