#pragma once
// While the program waits on the window's thread for a process of its own (the picture decoder),
// no event of its own is handled: no timer fires, no peer is served, the learner's clicks and keys
// wait for the answer, so the step goes on exactly where it stopped. Its windows still show what
// they showed: one kept for the wait puts back, from the pixels each window already holds, what
// another window uncovered, and shows the wait cursor over them, without running anything of the
// program (no event, no paint of a control). A load is one wait from its start (the file read
// too): a wait kept while another is kept goes on from it.
#include <QtGlobal>
class QWidget;

namespace vb {

class WaitingWindows {
public:
  WaitingWindows();
  ~WaitingWindows();
  WaitingWindows(const WaitingWindows&) = delete;
  WaitingWindows& operator=(const WaitingWindows&) = delete;
  // Called as the wait goes on. A short wait shows nothing, nor does one before a window of the
  // program is first on the screen; on a thread other than the windows' it does nothing.
  void keepShown();
  // How long a wait that looks at something else may block before it calls keepShown(), at most
  // the milliseconds given: the windows are shown on time whatever the wait is waiting for.
  int lookWithin(int milliseconds) const;
  // The window that shows a top-level window of the program on the screen (its window manager's
  // frame, or itself; 0 off X11), taken before the window closes: closing destroys the window.
  static quint32 shownAs(const QWidget* window);
  // A dialog just closed on a choice the program now acts on: the wait shows at once (the
  // windows put back where the dialog was, once the screen no longer shows the dialog as it did,
  // then the wait cursor) and lasts until the program handles its events again, so that whatever
  // the step does first (reading a file) is waited for too.
  static void beginAsDialogCloses(quint32 dialogShownAs);

private:
  bool m_kept = false; // on the windows' thread
};

} // namespace vb
