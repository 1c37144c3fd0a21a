#pragma once
#include "platform/control.h"
#include "platform/scale.h"

class QGroupBox;

namespace vb {

// Frame: a captioned container with its own option group; its children are placed on its
// fixed scale of twips.
class Frame : public WindowedControl, public ContainerArea {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
public:
  Frame(Form* form, const String& name);
  String Caption() const { return m_caption; }
  void setCaption(const String& caption);

  QWidget* area() const override { return widget(); }
  QRectF unitsToPixels(const QRectF& twips) const override;
  QPointF pixelsToUnits(const QPointF& pixels) const override;
  QObject* containerObject() override { return this; }

protected:
  void applyColours() override;

private:
  QGroupBox* box() const;
  String m_caption;
  ScaleSystem m_scale; // twips, always
};

} // namespace vb
