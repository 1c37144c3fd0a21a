#pragma once
// While the program waits on the window's thread for a process of its own (the picture decoder),
// no event of its own is handled: no timer fires, no peer is served, the learner's clicks and keys
// wait for the answer, so the step goes on exactly where it stopped. Its windows still show what
// they showed: one kept for the wait puts back, from the pixels each window already holds, what
// another window uncovered, and shows the wait cursor over them, without running anything of the
// program (no event, no paint of a control). A load is one wait from its start (the file read
// too): a wait kept while another is kept goes on from it.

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
  // A dialog just closed on a choice the program now acts on: the wait shows at once (the
  // windows put back where the dialog was, the wait cursor) and lasts until the program handles
  // its events again, so that whatever the step does first (reading a file) is waited for too.
  static void beginAsDialogCloses();

private:
  bool m_kept = false; // on the windows' thread
};

} // namespace vb
