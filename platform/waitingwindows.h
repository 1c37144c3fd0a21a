#pragma once
// While the program waits on the window's thread for a process of its own (the picture decoder),
// no event of its own is handled: no timer fires, no peer is served, the learner's clicks and keys
// wait for the answer, so the step goes on exactly where it stopped. Its windows still show what
// they showed: one kept for the wait puts back, from the pixels each window already holds, what
// another window uncovered, and shows the wait cursor over them, without running anything of the
// program (no event, no paint of a control).
#include <QElapsedTimer>

namespace vb {

class WaitingWindows {
public:
  WaitingWindows();
  ~WaitingWindows();
  WaitingWindows(const WaitingWindows&) = delete;
  WaitingWindows& operator=(const WaitingWindows&) = delete;
  // Called as the wait goes on. A short wait shows nothing; on a thread other than the windows'
  // it does nothing.
  void keepShown();

private:
  QElapsedTimer m_waited;
  qint64 m_shownAt = -1;
  bool m_cursor = false;
};

} // namespace vb
