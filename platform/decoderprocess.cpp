#include "platform/decoderprocess.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/picturewire.h"
#include "platform/waitingwindows.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <linux/kcmp.h>
#include <linux/seccomp.h>
#include <climits>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>

namespace vb {
namespace {

// The processor time a picture's declared work may take: the base beside its pixels and its scans'
// passes, priced so that the costliest pictures within the bounds (progressive JPEGs of 48
// megapixels with their colours in full, at a camera's quality) take at most a quarter of it on
// an idle machine, and a decoder that spins on the most work a picture may declare ends within
// 15 seconds there. A scan's pass costs little beside a pixel's decoding into colours. Within the
// pixel bound; the decoder's word of its work is taken no further than the bounds allow.
int processorSeconds(const wire::Work& work) {
  constexpr double PixelSeconds = 2.0e-7, ScanPixelSeconds = 0.2e-9;
  const qint64 pixels = qBound<qint64>(0, work.pixels, PicturePixelLimit);
  const qint64 scanPixels = qBound<qint64>(0, work.scanPixels, 64 * pixels);
  return wire::DecoderBaseProcessorSeconds + int(std::ceil(pixels * PixelSeconds + scanPixels * ScanPixelSeconds));
}

// The most a picture may have: a decoder that has used more than its hard limit less this is
// ended before its next picture, so that each picture has its whole budget.
const int MostProcessorSeconds = processorSeconds({wire::WorkKind, 0, PicturePixelLimit, 64 * PicturePixelLimit});

// A decoder at work wants the processor: its processor time grows, or the kernel shows one of its
// threads running or waiting to run (on a busy machine too). A thread waiting for the kernel itself
// (memory, the disk) counts only this long after its processor time last grew: a decoder can put a
// thread in that state for good. One that wants nothing for the stall's time (stopped, asleep,
// waiting for nothing the lesson sends) is given up.
constexpr qint64 StallMilliseconds = 2000, KernelWaitMilliseconds = 3000;
constexpr double LeastStepSeconds = 0.01;

// How often the watcher looks at the decoder's processor time, and how far past what it was
// allowed it may go: the system's limit is the allowance rounded up to whole seconds.
constexpr int WatchMilliseconds = 500;
constexpr double WatchGraceSeconds = 1;

// Whether the process has ended, reaped now if it has, without waiting. A stop is left to be seen
// by whoever traces it (a debugger of the lesson's).
bool reapedOnceEnded(pid_t pid) {
  siginfo_t info{};
  if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT | WNOHANG) != 0) return errno == ECHILD;
  if (info.si_pid != pid || (info.si_code != CLD_EXITED && info.si_code != CLD_KILLED && info.si_code != CLD_DUMPED))
    return false;
  ::waitpid(pid, nullptr, __WALL | WNOHANG);
  return true;
}

// Gives each name in the folder to `each` as it is read, a part at a time, until `each` says to
// stop; nothing where the folder cannot be read.
template <typename Each>
void eachEntry(const QByteArray& folder, Each each) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  alignas(dirent64) char part[4096];
  bool going = true;
  for (ssize_t got; going && (got = ::getdents64(fd, part, sizeof part)) > 0;)
    for (ssize_t at = 0; going && at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(part + at);
      at += entry->d_reclen;
      if (entry->d_name[0] != '.') going = each(entry->d_name);
    }
  ::close(fd);
}

class Decoder {
public:
  // The picture the decoder makes of the bytes. Error 481 when it makes none, gives no answer in
  // time, ends, or answers anything but this request in the form asked for (the decoder is ended
  // then); 7 when it answers that the picture is whole but too large. A decoder that ended before
  // it took the request in hand (ended from outside while it waited for work) is started again
  // for it, once.
  Picture decode(const QByteArray& bytes) {
    const QDeadlineTimer deadline(qint64(wire::DecoderAnswerSeconds) * 1000);
    WaitingWindows windows;
    m_windows = &windows;
    const struct Done {
      Decoder* decoder;
      ~Done() {
        decoder->m_windows = nullptr;
        const std::lock_guard watching(decoder->m_watchLock);
        decoder->m_loading = false;
      }
    } done{this};
    {
      const std::lock_guard watching(m_watchLock);
      m_loading = true;
      dropUnasked();
    }
    const int input = wire::sealedMemoryFile("picture-bytes", bytes);
    if (input < 0) throw RuntimeError::invalidPicture();
    const wire::Request request{wire::RequestKind, ++m_sequence};
    if (m_pid != 0 && (ended() || m_socket < 0 ||
                       usedSeconds() + MostProcessorSeconds > wire::DecoderHardProcessorSeconds || overThreads()))
      end();
    m_grew.setRemainingTime(KernelWaitMilliseconds);
    m_used = usedSeconds();
    if (!m_watcher.joinable()) {
      m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
      m_watcher = std::thread(&Decoder::watch, this);
    }
    wire::Work work;
    Heard heard = Ended;
    for (int attempt = 0; attempt < 2 && heard == Ended; ++attempt) {
      if (attempt > 0) end();
      if (m_pid == 0 && !start()) break;
      heard = m_ready ? Got : hearReady(deadline);
      if (heard == Got)
        heard = allow(wire::DecoderBaseProcessorSeconds) ? tell(&request, sizeof request, deadline, input) : Ended;
      if (heard == Got) heard = hear(&work, sizeof work, deadline);
      if (heard == Got && (work.kind != wire::WorkKind || work.sequence != request.sequence)) heard = Wrong;
    }
    ::close(input);
    wire::Answer answer;
    const int seconds = m_lastSeconds = processorSeconds(work);
    const wire::Go go{wire::GoKind, request.sequence};
    const int output = heard == Got ? wire::answerFile(work) : -1;
    if (heard == Got) heard = output >= 0 && allow(seconds) ? tell(&go, sizeof go, deadline, output) : Ended;
    if (heard == Got) heard = hear(&answer, sizeof answer, deadline);
    // It makes no memory file, and lets go of the bytes and the answer's file before it answers:
    // one it still holds would keep memory past the picture.
    if (heard == Got && holdsAfterAnswer(deadline)) heard = Wrong;
    Picture picture;
    const bool ours = heard == Got && answer.kind == wire::AnswerKind && answer.sequence == request.sequence;
    if (ours && answer.error == 0) picture = wire::pictureOf(answer, output);
    // Its own refusals leave nothing in the answer's file; anything else is a decoder not to be
    // heard again.
    const bool emptied = picture.isEmpty() && output >= 0 && ::ftruncate(output, 0) == 0;
    if (output >= 0) ::close(output);
    if (!picture.isEmpty()) return picture;
    if (ours && emptied && answer.error == RuntimeError::invalidPicture().number) throw RuntimeError::invalidPicture();
    if (ours && emptied && answer.error == RuntimeError::outOfMemory().number) throw RuntimeError::outOfMemory();
    end();
    throw RuntimeError::invalidPicture();
  }
  ~Decoder() {
    {
      const std::lock_guard watching(m_watchLock);
      m_closing = true;
    }
    wakeWatcher();
    if (m_watcher.joinable()) m_watcher.join();
    if (m_wake >= 0) ::close(m_wake);
  }
  qint64 pid() const { return m_pid; }
  int lastSeconds() const { return m_lastSeconds; }

private:
  bool start() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return false;
    // Kept above the decoder's number, so that placing it there clears its close-on-exec flag.
    const int child = ::fcntl(ends[1], F_DUPFD_CLOEXEC, wire::DecoderSocket + 1);
    ::close(ends[1]);
    QByteArray program = QFile::encodeName(QCoreApplication::applicationDirPath() + "/tessalin-decoder");
    QByteArray parent = QByteArray::number(::getpid());
    char* arguments[] = {program.data(), parent.data(), nullptr};
    // An environment of its own: nothing of the display, the runtime folder, the drive or the home.
    char offscreen[] = "QT_QPA_PLATFORM=offscreen", locale[] = "LANG=C.UTF-8";
    char* environment[] = {offscreen, locale, nullptr};
    // Only its socket, the three standard descriptors from and to nowhere (nothing of the
    // learner's terminal or the lesson's output), and a working folder outside the drive.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, child, wire::DecoderSocket);
    posix_spawn_file_actions_addclosefrom_np(&actions, wire::DecoderSocket + 1);
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    pid_t pid = 0;
    const bool started =
        child >= 0 && ::posix_spawn(&pid, program.constData(), &actions, nullptr, arguments, environment) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (child >= 0) ::close(child);
    if (!started) {
      ::close(ends[0]);
      return false;
    }
    // The lesson's end never blocks: every wait for the decoder is wait() below.
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    const std::lock_guard watching(m_watchLock);
    m_pid = pid;
    m_socket = ends[0];
    m_tasks = ::open(("/proc/" + QByteArray::number(pid) + "/task").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_used = 0; // its time is its own from its start, so its first picture is waited for as any other
    // Until its first word, the processor time a start may take (the limit it sets on itself), its own.
    m_allowed = wire::DecoderBaseProcessorSeconds;
    return true;
  }

  // Ends the decoder whatever it is doing; the next picture starts another. Reaped while the
  // watcher waits, so that it never signals a process of that number that is not ours.
  void end() {
    const std::lock_guard watching(m_watchLock);
    if (m_pid > 0 && !m_reaped) {
      ::kill(m_pid, SIGKILL);
      while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    if (m_socket >= 0) ::close(m_socket);
    if (m_listener >= 0) ::close(m_listener);
    if (m_tasks >= 0) ::close(m_tasks);
    m_pid = 0;
    m_socket = -1;
    m_tasks = -1;
    m_listener = -1;
    m_asking.clear();
    m_ready = false;
    m_reaped = false;
    wakeWatcher(); // it waits on the listener no more
  }

  // Wakes the watcher from its wait at once: its listener has changed, or the lesson ends.
  void wakeWatcher() {
    if (m_wake >= 0) ::eventfd_write(m_wake, 1);
  }

  // Anything the decoder sent while no picture asked it for anything (or the end of its socket):
  // the lesson's end is closed at once, which lets go of every message queued there and every
  // descriptor they carry, and the decoder is ended. The watcher's lock is held.
  void dropUnasked() {
    pollfd socket{m_socket, POLLIN, 0};
    if (m_socket < 0 || ::poll(&socket, 1, 0) <= 0) return;
    ::close(m_socket);
    m_socket = -1;
    if (!m_reaped) ::kill(pid_t(m_pid), SIGKILL);
  }

  // Whether the watcher has ended and reaped it (its number may be another process's by now).
  bool ended() {
    const std::lock_guard watching(m_watchLock);
    return m_reaped;
  }

  // The processor time the decoder has taken so far, in seconds; none while there is none (the
  // clock of process 0 is the lesson's own).
  double usedSeconds() const {
    if (m_pid <= 0) return 0;
    clockid_t clock;
    timespec used{};
    if (::clock_getcpuclockid(m_pid, &clock) != 0 || ::clock_gettime(clock, &used) != 0) return 0;
    return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
  }

  // Lets the decoder take that much more processor time from now (the system counts whole
  // seconds); past it the system ends it. Never past its hard limit, which it cannot raise.
  bool allow(int seconds) {
    const std::lock_guard watching(m_watchLock);
    if (m_reaped) return false;
    m_allowed = usedSeconds() + seconds;
    const rlimit cpu{rlim_t(std::ceil(m_allowed)), rlim_t(wire::DecoderHardProcessorSeconds)};
    return ::prlimit(m_pid, RLIMIT_CPU, &cpu, nullptr) == 0;
  }

  // Ends a decoder that has taken more processor time than it was allowed, at work or idle (the
  // system's limit ends one that keeps SIGXCPU, but for one that ignores it the system only
  // raises the limit a second at a time, up to the hard limit), that has more threads than it
  // may, or that sent anything while no picture loads, and reaps it, as it reaps one that ended
  // of itself. Between its looks it answers each thread the decoder asks to make, where it asks;
  // woken at once when the listener changes or the lesson ends.
  void watch() {
    std::unique_lock watching(m_watchLock);
    QDeadlineTimer look(0);
    while (!m_closing) {
      if (look.hasExpired()) {
        if (m_pid > 0 && !m_reaped) {
          if (!m_loading) dropUnasked();
          if (usedSeconds() > m_allowed + WatchGraceSeconds || overThreads()) ::kill(m_pid, SIGKILL);
          m_reaped = reapedOnceEnded(pid_t(m_pid));
        }
        look.setRemainingTime(WatchMilliseconds);
      }
      // Its number is changed only while the lock is held: looked at again before it is read.
      const int listener = m_listener;
      watching.unlock();
      pollfd events[] = {{m_wake, POLLIN, 0}, {listener, POLLIN, 0}}; // a negative one is not polled
      ::poll(events, 2, int(look.remainingTime()));
      if (events[0].revents) {
        eventfd_t woken;
        ::eventfd_read(m_wake, &woken);
      }
      watching.lock();
      if (listener < 0 || m_listener != listener || !events[1].revents) continue;
      if (events[1].revents & POLLIN) answerThreadCall();
      else { // the decoder has ended: nothing more to answer
        ::close(m_listener);
        m_listener = -1;
      }
    }
  }

  // A thread the decoder asks to make (with the flags the filter allows): made while it has fewer
  // than it may, counted with those it was let make that the kernel may not count yet (where that
  // reaches the limit, counted exactly while the decoder stands still); one past the limit
  // is a lie, as a count past it is, and ends the decoder, so that asking again and again costs
  // the lesson nothing more. The watcher's lock is held.
  void answerThreadCall() {
    static const seccomp_notif_sizes sizes = [] {
      seccomp_notif_sizes kernel{};
      ::syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &kernel);
      return kernel;
    }();
    std::vector<char> call(qMax<size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
    std::vector<char> answer(qMax<size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
    if (::ioctl(m_listener, SECCOMP_IOCTL_NOTIF_RECV, call.data()) != 0) return;
    // Its asking again says that the thread it was let make before is made (or was not).
    const pid_t asking = pid_t(reinterpret_cast<const seccomp_notif*>(call.data())->pid);
    if (asking != 0) m_asking.erase(std::remove(m_asking.begin(), m_asking.end(), asking), m_asking.end());
    bool allowed = threads() + int(m_asking.size()) < wire::DecoderThreads;
    if (!allowed && !m_asking.empty() && standStill(QDeadlineTimer::Forever)) {
      m_asking.clear(); // each thread it was let make is made, or its asking begins again
      allowed = threads() < wire::DecoderThreads;
      ::kill(pid_t(m_pid), SIGCONT);
    }
    if (!allowed) {
      ::kill(pid_t(m_pid), SIGKILL);
      return;
    }
    auto* made = reinterpret_cast<seccomp_notif_resp*>(answer.data());
    made->id = reinterpret_cast<const seccomp_notif*>(call.data())->id;
    made->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    // Refused by the kernel when its asking was given up (the decoder stopped meanwhile).
    if (::ioctl(m_listener, SECCOMP_IOCTL_NOTIF_SEND, made) == 0) m_asking.push_back(asking);
  }

  // Stops every thread of the decoder (it goes on at SIGCONT): whether it stands still within the
  // wait, or has ended. One that wants no processor for the stall's time without standing still
  // (a thread it keeps in the kernel) does not. The watcher's lock is held.
  bool standStill(const QDeadlineTimer& deadline) {
    if (::kill(pid_t(m_pid), SIGSTOP) != 0) return false;
    QDeadlineTimer stalled(StallMilliseconds), look(100);
    for (int pause = 20'000;; pause = qMin(2 * pause, 2'000'000)) {
      siginfo_t info{};
      // Told once the last of its threads has stopped.
      if (::waitid(P_PID, id_t(m_pid), &info, WSTOPPED | WEXITED | WNOWAIT | WNOHANG) != 0) return false;
      if (info.si_pid == pid_t(m_pid)) return true;
      if (deadline.hasExpired() || stalled.hasExpired()) return false;
      if (look.hasExpired()) {
        if (threadStates().contains('R')) stalled.setRemainingTime(StallMilliseconds);
        look.setRemainingTime(100);
      }
      const timespec wait{0, pause};
      ::nanosleep(&wait, nullptr);
    }
  }

  // The state the kernel shows of each of the decoder's threads, a letter each ("R" running or
  // waiting to run, "D" waiting for the kernel itself, ...).
  QByteArray threadStates() const {
    const QString tasks = QStringLiteral("/proc/%1/task/").arg(m_pid);
    QByteArray states;
    for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile file(tasks + thread + QStringLiteral("/stat"));
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QByteArray stat = file.read(512);
      states += stat.mid(stat.lastIndexOf(')') + 2, 1);
    }
    return states;
  }

  // Whether the kernel shows a thread of the decoder running or waiting to run, or waiting for
  // the kernel itself soon enough after its processor time grew. (Its time waiting to run, in
  // schedstat, grows only once it runs.)
  bool wantsProcessor() const {
    const QByteArray states = threadStates();
    return states.contains('R') || (states.contains('D') && !m_grew.hasExpired());
  }

  // What was heard of the decoder: a whole message, one of another size, with descriptors not
  // asked for or before it was asked, none in time, or the word that it ended.
  enum Heard { Got, Wrong, Late, Ended };

  // Waits for the socket to be ready for the events (POLLIN, POLLOUT) before the deadline, and
  // no longer once the decoder stalls. Anything the decoder sends while the lesson has yet to
  // send is a lie (it answers what was not asked).
  Heard wait(short events, const QDeadlineTimer& deadline) {
    pollfd socket{m_socket, short(events | POLLIN), 0};
    QDeadlineTimer stalled(StallMilliseconds);
    for (;;) {
      if (deadline.hasExpired() || stalled.hasExpired() || overThreads()) return Late;
      const int look = int(qMin<qint64>(100, deadline.remainingTime()));
      const int ready = ::poll(&socket, 1, m_windows ? m_windows->lookWithin(look) : look);
      if (ready < 0 && errno != EINTR) return Ended;
      if (ready > 0) break;
      if (m_windows) m_windows->keepShown();
      if (const double now = usedSeconds(); now >= m_used + LeastStepSeconds) {
        m_used = now;
        m_grew.setRemainingTime(KernelWaitMilliseconds);
        stalled.setRemainingTime(StallMilliseconds);
      } else if (wantsProcessor()) {
        stalled.setRemainingTime(StallMilliseconds);
      }
    }
    if (socket.revents & (POLLIN | POLLHUP | POLLERR)) {
      char peek;
      const ssize_t peeked = ::recv(m_socket, &peek, 1, MSG_PEEK);
      if (peeked == 0 || (peeked < 0 && errno != EAGAIN)) return Ended; // its end closed, or reset
      if (peeked > 0) return events == POLLIN ? Got : Wrong;
    }
    return socket.revents & events ? Got : Ended;
  }

  // Sends one message (with a descriptor, when given) within the wait.
  Heard tell(const void* data, size_t size, const QDeadlineTimer& deadline, int fd = -1) {
    for (;;) {
      if (const Heard ready = wait(POLLOUT, deadline); ready != Got) return ready;
      if (wire::send(m_socket, data, size, fd)) return Got;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return Ended;
    }
  }

  // One message of the decoder's within the wait, without a descriptor.
  Heard hear(void* data, size_t size, const QDeadlineTimer& deadline) {
    if (const Heard ready = wait(POLLIN, deadline); ready != Got) return ready;
    int received = -1;
    const bool whole = wire::receive(m_socket, data, size, &received);
    if (received >= 0) ::close(received);
    return whole && received < 0 ? Got : Wrong;
  }

  // Its threads, as the kernel counts them (the folder of its tasks has a link more for each); 0
  // where that cannot be read.
  int threads() const {
    struct stat tasks{};
    return m_tasks >= 0 && ::fstat(m_tasks, &tasks) == 0 ? int(tasks.st_nlink) - 2 : 0;
  }

  // Whether it has more threads than it may: the system bounds them where it has user namespaces
  // (the decoder counts in one of its own); where it has none, the lesson answers each it asks to
  // make (a kernel that cannot ask leaves the lesson's looks alone).
  bool overThreads() const { return threads() > wire::DecoderThreads; }

  // The decoder's first word, once it has confined itself: with the listener of its filter where
  // it asks for each thread, which the watcher then answers. Anything else is a lie.
  Heard hearReady(const QDeadlineTimer& deadline) {
    if (const Heard ready = wait(POLLIN, deadline); ready != Got) return ready;
    wire::Ready ready;
    int listener = -1;
    const bool whole = wire::receive(m_socket, &ready, sizeof ready, &listener);
    char target[64] = {};
    const QByteArray link = QByteArray("/proc/self/fd/") + QByteArray::number(listener);
    const bool asks = listener >= 0 && ::readlink(link.constData(), target, sizeof target - 1) > 0 &&
                      QByteArrayView(target) == "anon_inode:seccomp notify";
    if (!whole || ready.kind != wire::ReadyKind || ready.sequence != 0 || (listener >= 0 && !asks)) {
      if (listener >= 0) ::close(listener);
      return Wrong;
    }
    const std::lock_guard watching(m_watchLock);
    m_listener = listener;
    m_ready = true;
    wakeWatcher();
    return Got;
  }

  // Whether it still holds anything of its answer once it has answered, searched while it stands
  // still, so that nothing it holds can move out of sight meanwhile (one that does not stand
  // still within the wait is lying too); it goes on after.
  bool holdsAfterAnswer(const QDeadlineTimer& deadline) {
    const std::lock_guard watching(m_watchLock);
    if (m_reaped) return false;
    const bool still = standStill(deadline);
    if (still) m_asking.clear();
    const bool held = !still || holdsMemoryFile(deadline);
    ::kill(pid_t(m_pid), SIGCONT);
    return held;
  }

  // Whether it holds a memory file: in its descriptors or in any mapping, shared or private,
  // readable or writable. Its threads share one address space and, as its filter makes sure, one
  // table of descriptors (one with a table of its own is a lie), so the process is searched once,
  // each folder and the mappings read a part at a time, within a bound far above what a decoder
  // holds (about 40 KB of mappings, a few descriptors) and within the wait's last resort: a
  // decoder with more to search is lying too. A thread or a descriptor counts as the longest path
  // it could name.
  bool holdsMemoryFile(const QDeadlineTimer& deadline) const {
    constexpr qint64 SearchBytes = 16 << 20, EntryBytes = PATH_MAX;
    constexpr QByteArrayView MemoryFile("/memfd:");
    const QByteArray process = "/proc/" + QByteArray::number(m_pid) + '/';
    qint64 searched = 0;
    bool held = false; // or more to search than the bound
    const auto past = [&](qint64 bytes) { return held = (searched += bytes) > SearchBytes || deadline.hasExpired(); };
    QByteArrayList tables{process + "fd/"};
    eachEntry(process + "task", [&](const char* thread) {
      if (past(EntryBytes)) return false;
      const long ownTable = ::syscall(SYS_kcmp, m_pid, std::atol(thread), KCMP_FILES, 0, 0);
      // Where the system does not compare tables, that thread's is searched too.
      if (ownTable < 0) tables << process + "task/" + thread + "/fd/";
      return !(held = ownTable > 0);
    });
    for (const QByteArray& table : tables)
      if (!held)
        eachEntry(table, [&](const char* fd) {
          if (past(EntryBytes)) return false;
          char target[MemoryFile.size()] = {};
          const ssize_t named = ::readlink((table + fd).constData(), target, sizeof target);
          return !(held = named == MemoryFile.size() && MemoryFile == QByteArrayView(target, named));
        });
    QFile maps(QString::fromLatin1(process + "maps"));
    if (held || !maps.open(QIODevice::ReadOnly)) return held;
    constexpr QByteArrayView MappedMemoryFile(" /memfd:");
    QByteArray seen; // the part read, after the end of the one before (where a name may begin)
    for (QByteArray part; !(part = maps.read(64 << 10)).isEmpty();) {
      if (past(part.size())) return true;
      seen = seen.right(MappedMemoryFile.size() - 1) + part;
      if (seen.contains(MappedMemoryFile)) return true;
    }
    return false;
  }

  qint64 m_pid = 0;
  int m_socket = -1;
  int m_tasks = -1; // the folder of its threads
  quint64 m_sequence = 0;
  int m_lastSeconds = 0;
  // The picture's: its processor time when last seen growing, and until when a thread waiting for
  // the kernel still counts as work; the lesson's windows while it waits.
  double m_used = 0;
  QDeadlineTimer m_grew;
  WaitingWindows* m_windows = nullptr;
  // The watcher's: the decoder's number, its socket, the processor time it was allowed and
  // whether a picture loads are changed only while it is held.
  std::mutex m_watchLock;
  int m_wake = -1; // wakes the watcher
  double m_allowed = 0;
  int m_listener = -1; // of the decoder's filter, where it asks for each thread it makes
  // The threads that were let make a thread since it last stood still and have not asked again:
  // the kernel may not count those threads yet.
  std::vector<pid_t> m_asking;
  bool m_ready = false;
  bool m_loading = false;
  bool m_closing = false;
  bool m_reaped = false;
  std::thread m_watcher;
};

QMutex decoderLock;
Decoder decoder;

} // namespace

Picture decodeApart(const QByteArray& bytes) {
  if (bytes.size() > FileReadLimit) throw RuntimeError::invalidPicture();
  QMutexLocker lock(&decoderLock);
  return decoder.decode(bytes);
}

qint64 decoderProcessId() {
  QMutexLocker lock(&decoderLock);
  return decoder.pid();
}

int lastPictureProcessorSeconds() {
  QMutexLocker lock(&decoderLock);
  return decoder.lastSeconds();
}

QImage decodeImage(const QByteArray& bytes) {
  try {
    return decodeApart(bytes).image;
  } catch (const RuntimeError&) {
    return {};
  }
}

Picture designPicture(const String& fileName) {
  const String local = QDir(drives::sampleDrive()).filePath(QStringLiteral("../design/") + fileName);
  // Installed with the programs, these are decoded here, as pictures built into them would be.
  try {
    Picture pic = decodeHere(readRegularFile(QDir::cleanPath(local), RuntimeError::invalidPicture()));
    pic.path = drives::toWindows(QDir::cleanPath(local));
    return pic;
  } catch (const RuntimeError&) {
    return {};
  }
}

Picture LoadPicture(const String& windowsPath) {
  if (windowsPath.isEmpty()) return {};
  WaitingWindows windows; // from the start: the file's reading is part of the wait
  const String local = drives::toLocal(windowsPath);
  // Held whole: the bytes read are the bytes decoded.
  Picture pic = decodeApart(readRegularFile(local, RuntimeError::invalidPicture(), FileReadLimit,
                                            [&windows] { windows.keepShown(); }));
  pic.path = drives::toWindows(local);
  return pic;
}

} // namespace vb
