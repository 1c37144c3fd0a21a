/*
 * Runs onTimer periodically: each setter stores its value first, then restart starts or stops the
 * Qt timer from both.
 */
#include "platform/timer.h"
#include "platform/form.h"
#include "platform/errors.h"
#include "platform/report.h"
#include <QTimer>
#include <QWidget>

namespace vb {

Timer::Timer(Form* form, const String& name) : WindowlessControl(form, name), m_timer(new QTimer(this)) {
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

void Timer::restart() {
  // Interval 0 keeps even an enabled timer stopped; Qt would fire a zero timer on every pass of
  // the event loop.
  if (Enabled() && m_interval > 0)
    m_timer->start(m_interval);
  else
    m_timer->stop();
}

} // namespace vb
