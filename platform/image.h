#pragma once
#include "platform/control.h"

namespace vb {

// Image: a picture on its container, windowless (beneath every windowed control), shown from its
// top-left corner at the picture's own size and cut at the control's edges; a click on it is its
// Click.
class Image : public WindowlessControl {
  Q_OBJECT
  Q_PROPERTY(float Left READ Left WRITE setLeft)
  Q_PROPERTY(float Top READ Top WRITE setTop)
  Q_PROPERTY(float Width READ Width WRITE setWidth)
  Q_PROPERTY(float Height READ Height WRITE setHeight)
  Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
public:
  Image(Form* form, const String& name);
  const vb::Picture& picture() const { return m_picture; }
  void setPicture(const vb::Picture& p);
  void setVisible(bool v) override;
  void draw(QPainter& painter) const override;
  void relayout() override; // a move repaints the container

private:
  vb::Picture m_picture;
};

} // namespace vb
