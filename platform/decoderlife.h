#pragma once
// The decoder's process from its start to its reaping. It is reached through a descriptor of the
// process itself (a pidfd): a signal or a wait never reaches another process that took its number
// once it was reaped, and what is read of it by number is read under a lock that its reaping takes
// too, held only for the call. Nothing here waits without a deadline.
#include <QByteArray>
#include <QDeadlineTimer>
#include <functional>
#include <mutex>
#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace vb {

// Gives each name in the folder `path` beneath `at` to `each` as it is read, a part at a time,
// until `each` says to stop; nothing where the folder cannot be read.
template <typename Each>
void eachEntryAt(int at, const char* path, Each each) {
  const int fd = ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  alignas(dirent64) char part[4096];
  bool going = true;
  for (ssize_t got; going && (got = ::getdents64(fd, part, sizeof part)) > 0;)
    for (ssize_t offset = 0; going && offset < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(part + offset);
      offset += entry->d_reclen;
      if (entry->d_name[0] != '.') going = each(entry->d_name);
    }
  ::close(fd);
}

class DecoderLife {
public:
  ~DecoderLife();

  // Starts tessalin-decoder beside the running program, speaking on the socket returned by
  // socket(); false where it cannot be started. Called by the loading thread only.
  bool start();
  // Ends it whatever it is doing: killed at once and reaped within a short wait, else reaped by
  // reapEnded() once it has ended. Called by the loading thread only.
  void end();

  // Whether one was started and is not reaped yet.
  bool running() const;
  pid_t pid() const;
  int socket() const;
  // Where the decoder has sent anything (or closed its end), closes the lesson's end of the
  // socket, which at once lets go of every message queued there and every descriptor they carry,
  // and kills the decoder. For when it was asked nothing.
  void dropUnasked();

  // Sends it the signal, while it runs.
  void signal(int number);
  // Reaps it once it has ended, and any decoder ended before it that had not ended yet.
  void reapEnded();

  // The processor time it has taken since its start, in seconds; 0 once reaped.
  double processorSeconds() const;
  // Its threads as the kernel counts them; 0 where that cannot be read.
  int threads() const;
  // The state the kernel shows of each of its threads, a letter each ("R" running or waiting to
  // run, "D" waiting for the kernel itself, ...).
  QByteArray threadStates() const;
  // Runs the call with its number while it is not reaped (the call is one system call or so).
  void withNumber(const std::function<void(pid_t)>& call) const;
  // Its folder in /proc, open for as long as it runs (-1 otherwise): what is read through it is
  // of this process only.
  int procFolder() const;

  // A stop of the decoder: every one of its threads stopped, waited for until the kernel shows it
  // stopped, calling `meanwhile` between looks (it says whether to wait on). still() says whether
  // it stood still within the honest decoder's time to stop and the deadline; one that did not
  // keeps a thread running (nothing in it may undo the stop) and is a liar. It goes on once
  // every Stop of it is gone, so that two who stop it never resume it under each other.
  class Stop {
  public:
    Stop(DecoderLife& life, const QDeadlineTimer& deadline, const std::function<bool()>& meanwhile);
    ~Stop();
    Stop(const Stop&) = delete;
    Stop& operator=(const Stop&) = delete;
    bool still() const { return m_still; }

  private:
    DecoderLife& m_life;
    quint64 m_generation = 0;
    bool m_counted = false;
    bool m_still = false;
  };

private:
  mutable std::mutex m_lock; // held only for a call: never while anything is waited for
  pid_t m_pid = 0;
  int m_pidfd = -1;
  int m_socket = -1;
  int m_proc = -1;  // /proc/<pid>
  int m_tasks = -1; // /proc/<pid>/task
  bool m_reaped = false;
  int m_stops = 0;            // the Stops of it now
  quint64 m_generation = 0; // which decoder: one more at each end
  // Decoders killed that had not ended within end()'s wait, to be reaped once they have.
  std::vector<int> m_dying;
};

} // namespace vb
