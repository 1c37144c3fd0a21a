#pragma once
#include "platform/control.h"

class QLabel;

namespace vb {

// Label: a caption on the window, windowless: beneath every windowed control of its container, with
// no handle, no focus and no Tab stop.
class Label : public VisualControl {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption NOTIFY captionChanged)
public:
  Label(Form* form, const String& name);
  String Caption() const { return m_caption; }
  void setCaption(const String& caption);

signals:
  void captionChanged();

protected:
  void applyColours() override;
  bool windowless() const override { return true; }

private:
  QLabel* text() const;
  String m_caption;
};


} // namespace vb
