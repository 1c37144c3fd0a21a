#include "platform/decoderwatch.h"
#include "platform/picturewire.h"
#include <QDeadlineTimer>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vb {
namespace {

// How often the watcher looks at the decoder's processor time, and how far past what it was
// allowed it may go: the system's limit is the allowance rounded up to whole seconds.
constexpr int WatchMilliseconds = 500;
constexpr double WatchGraceSeconds = 1;

} // namespace

DecoderWatch::~DecoderWatch() {
  m_closing = true;
  wake();
  if (m_watcher.joinable()) m_watcher.join();
  if (m_wake >= 0) ::close(m_wake);
  if (m_listener >= 0) ::close(m_listener);
  for (const int listener : m_retired) ::close(listener);
}

void DecoderWatch::begin() {
  if (m_watcher.joinable()) return;
  m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  m_watcher = std::thread(&DecoderWatch::watch, this);
}

void DecoderWatch::started(int seconds) {
  m_allowed = seconds; // its time is its own from its start
}

bool DecoderWatch::allow(int seconds) {
  if (!m_life.running()) return false;
  const double allowed = m_allowed = m_life.processorSeconds() + seconds;
  const rlimit cpu{rlim_t(std::ceil(allowed)), rlim_t(wire::DecoderHardProcessorSeconds)};
  bool set = false;
  m_life.withNumber([&](pid_t pid) { set = ::prlimit(pid, RLIMIT_CPU, &cpu, nullptr) == 0; });
  return set;
}

void DecoderWatch::loading(bool now) {
  const std::lock_guard locked(m_lock);
  m_loading = now;
  if (now) m_life.dropUnasked();
}

void DecoderWatch::listen(int listener) {
  {
    const std::lock_guard locked(m_lock);
    m_listener = listener;
  }
  wake(); // it waits on the listener from now on
}

void DecoderWatch::forget() {
  {
    const std::lock_guard locked(m_lock);
    // Closed by the watcher, which may be waiting on it now.
    if (m_listener >= 0) m_retired.push_back(m_listener);
    m_listener = -1;
    m_asking.clear();
  }
  wake();
}

void DecoderWatch::searched() {
  const std::lock_guard locked(m_lock);
  m_asking.clear();
}

void DecoderWatch::wake() {
  if (m_wake >= 0) ::eventfd_write(m_wake, 1);
}

// Looks every WatchMilliseconds, and answers the listener between looks; woken at once when the
// listener changes or the lesson ends.
void DecoderWatch::watch() {
  QDeadlineTimer next(0);
  while (!m_closing) {
    if (next.hasExpired()) {
      look();
      next.setRemainingTime(WatchMilliseconds);
    }
    int listener;
    {
      const std::lock_guard locked(m_lock);
      for (const int retired : m_retired) ::close(retired);
      m_retired.clear();
      listener = m_listener;
    }
    pollfd events[] = {{m_wake, POLLIN, 0}, {listener, POLLIN, 0}}; // a negative one is not polled
    ::poll(events, 2, int(next.remainingTime()));
    if (events[0].revents) {
      eventfd_t woken;
      ::eventfd_read(m_wake, &woken);
    }
    if (listener < 0 || !events[1].revents) continue;
    if (events[1].revents & POLLIN) {
      answerThreadCall(listener);
    } else { // the decoder has ended: nothing more to answer
      const std::lock_guard locked(m_lock);
      if (m_listener == listener) {
        m_retired.push_back(listener);
        m_listener = -1;
      }
    }
  }
}

void DecoderWatch::look() {
  {
    const std::lock_guard locked(m_lock);
    if (!m_loading) m_life.dropUnasked();
  }
  pastProcessorTime();
  m_life.reapEnded();
}

// Whether it has taken more processor time than it was allowed, or has more threads than it may
// (the system bounds them where it has user namespaces: the decoder counts in one of its own;
// where it has none, the lesson answers each it asks to make): ended if so.
bool DecoderWatch::pastProcessorTime() {
  if (m_life.processorSeconds() <= m_allowed + WatchGraceSeconds && m_life.threads() <= wire::DecoderThreads)
    return false;
  m_life.signal(SIGKILL);
  return true;
}

// A thread the decoder asks to make (with the flags the filter allows): made while it has fewer
// than it may, counted with those it was let make that the kernel may not count yet (where that
// reaches the limit, counted exactly while the decoder stands still); one past the limit is a lie,
// as a count past it is, and ends the decoder, so that asking again and again costs the lesson
// nothing more. The processor time is looked at meanwhile.
void DecoderWatch::answerThreadCall(int listener) {
  static const seccomp_notif_sizes sizes = [] {
    seccomp_notif_sizes kernel{};
    ::syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &kernel);
    return kernel;
  }();
  std::vector<char> call(std::max<size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
  std::vector<char> answer(std::max<size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
  if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, call.data()) != 0) return;
  // Its asking again says that the thread it was let make before is made (or was not).
  const pid_t asking = pid_t(reinterpret_cast<const seccomp_notif*>(call.data())->pid);
  bool allowed, count;
  {
    const std::lock_guard locked(m_lock);
    if (m_listener != listener) return;
    if (asking != 0) m_asking.erase(std::remove(m_asking.begin(), m_asking.end(), asking), m_asking.end());
    allowed = m_life.threads() + int(m_asking.size()) < wire::DecoderThreads;
    count = !allowed && !m_asking.empty();
  }
  if (count) {
    const DecoderLife::Stop stop(m_life, QDeadlineTimer::Forever, [this] { return !pastProcessorTime() && !m_closing; });
    if (stop.still()) searched(); // each thread it was let make is made, or its asking begins again
    allowed = stop.still() && m_life.threads() < wire::DecoderThreads;
  }
  if (!allowed) {
    m_life.signal(SIGKILL);
    return;
  }
  auto* made = reinterpret_cast<seccomp_notif_resp*>(answer.data());
  made->id = reinterpret_cast<const seccomp_notif*>(call.data())->id;
  made->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
  // Refused by the kernel when its asking was given up (the decoder stopped meanwhile).
  if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, made) != 0) return;
  const std::lock_guard locked(m_lock);
  if (m_listener == listener) m_asking.push_back(asking);
}

} // namespace vb
