#pragma once
#include "platform/control.h"

class QTimer;

namespace vb {

// Timer: no window of its own; raises Timer every Interval milliseconds while Enabled and the
// interval is not 0.
class Timer : public WindowlessControl {
  Q_OBJECT
  Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
  Q_PROPERTY(float Left READ Left WRITE setLeft)
  Q_PROPERTY(float Top READ Top WRITE setTop)
  Q_PROPERTY(int Interval READ Interval WRITE setInterval)
public:
  Timer(Form* form, const String& name);
  int Interval() const { return m_interval; }
  void setInterval(int milliseconds); // 0..65535
  void setEnabled(bool v) override;
  std::function<void()> onTimer;

private:
  void restart();
  QTimer* m_timer;
  int m_interval = 0;
};

} // namespace vb
