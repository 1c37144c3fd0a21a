#pragma once
// The watch over a running decoder, on a thread of the lesson's: it ends a decoder that has taken
// more processor time than it was allowed (at work or idle: the system's limit ends one that
// keeps SIGXCPU, but for one that ignores it the system only raises the limit a second at a time,
// up to the hard limit), that has more threads than it may, or that sent anything while no
// picture loads, and reaps it, as it reaps one that ended of itself. Between its looks it answers
// each thread the decoder asks to make, where it asks. Its lock is held only for a call, never
// while anything is waited for, so a load and the lesson's end never wait on it for long.
#include "platform/decoderlife.h"
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace vb {

class DecoderWatch {
public:
  explicit DecoderWatch(DecoderLife& life) : m_life(life) {}
  // Ends the watcher, within about a second whatever the decoder does.
  ~DecoderWatch();

  // Starts the watcher, where it is not watching yet.
  void begin();
  // A new decoder: until its first word, the processor time a start may take, its own.
  void started(int seconds);
  // Lets the decoder take that much more processor time from now (the system counts whole
  // seconds); past it the system ends it. Never past its hard limit, which it cannot raise.
  // False once it has ended.
  bool allow(int seconds);
  // A picture loads, or no longer does: while none does, anything the decoder sends is let go of
  // at once, and it is ended. Anything sent before the load begins is dropped so too.
  void loading(bool now);
  // The listener of its filter, where it asks for each thread it makes; answered from now on.
  void listen(int listener);
  // The decoder has ended: its listener and its askings are forgotten.
  void forget();
  // It was seen standing still: each thread it was let make is made, or asks again.
  void searched();

private:
  void watch();
  void look();
  bool pastProcessorTime();
  void answerThreadCall(int listener);
  void wake();

  DecoderLife& m_life;
  std::mutex m_lock; // held only for a call
  std::atomic<double> m_allowed = 0;
  int m_wake = -1;     // wakes the watcher
  int m_listener = -1; // of the decoder's filter, where it asks for each thread it makes
  std::vector<int> m_retired; // listeners of decoders that ended, closed by the watcher
  // The threads that were let make a thread since it last stood still and have not asked again:
  // the kernel may not count those threads yet.
  std::vector<pid_t> m_asking;
  bool m_loading = false;
  std::atomic<bool> m_closing = false;
  std::thread m_watcher;
};

} // namespace vb
