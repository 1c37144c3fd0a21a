#include "platform/decoderlife.h"
#include "platform/picturewire.h"
#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vb {
namespace {

// waitid's kind of id for a process's own descriptor (linux/wait.h's P_PIDFD, which the C
// library's header here does not name).
constexpr auto ByPidfd = idtype_t(3);

// The longest an honest decoder takes to stand still once told, on a busy machine too (measured
// beside 32 busy processes on 8 cores with other work: the slowest of 10,000 stops 42 to 115 ms
// over eight runs, the median 0.1 to 3.1 ms): one that takes longer keeps a thread running and is
// a liar.
constexpr qint64 StopMilliseconds = 1000;
// How long end() waits for a killed decoder to have ended (freeing a gigabyte takes a fraction of
// a second); one that takes longer is reaped by the watcher once it has.
constexpr int EndMilliseconds = 1000;

// The calls on a process's own descriptor, by number: the C library's header here declares them
// for C alone.
int pidfdOpen(pid_t pid) {
  return int(::syscall(SYS_pidfd_open, pid, 0));
}
void pidfdSignal(int pidfd, int number) {
  ::syscall(SYS_pidfd_send_signal, pidfd, number, nullptr, 0);
}

void closeIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Whether the process of that descriptor has ended, reaped now if so (or reaped before). A stop
// is left to be seen by whoever traces it (a debugger of the lesson's), to whom the kernel reports
// it to any wait.
bool reaped(int pidfd) {
  siginfo_t info{};
  if (::waitid(ByPidfd, id_t(pidfd), &info, WEXITED | WNOWAIT | WNOHANG) != 0) return errno == ECHILD;
  if (info.si_pid == 0 || (info.si_code != CLD_EXITED && info.si_code != CLD_KILLED && info.si_code != CLD_DUMPED))
    return false;
  ::waitid(ByPidfd, id_t(pidfd), &info, WEXITED | WNOHANG);
  return true;
}

} // namespace

DecoderLife::~DecoderLife() {
  closeIfOpen(m_socket);
  closeIfOpen(m_proc);
  closeIfOpen(m_tasks);
  closeIfOpen(m_pidfd);
  for (int& dying : m_dying) closeIfOpen(dying);
}

bool DecoderLife::start() {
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
  // Nothing but this process reaps it, so its number is its own until then.
  const int pidfd = started ? pidfdOpen(pid) : -1;
  if (pidfd < 0) {
    if (started) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    ::close(ends[0]);
    return false;
  }
  // The lesson's end never blocks: every wait for the decoder has its deadline.
  ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
  const int proc = ::open(("/proc/" + QByteArray::number(pid)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const std::lock_guard locked(m_lock);
  m_pid = pid;
  m_pidfd = pidfd;
  m_socket = ends[0];
  m_proc = proc;
  m_tasks = proc >= 0 ? ::openat(proc, "task", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  m_reaped = false;
  m_stops = 0;
  return true;
}

void DecoderLife::end() {
  int pidfd = -1;
  {
    const std::lock_guard locked(m_lock);
    if (m_pidfd >= 0 && !m_reaped) pidfdSignal(m_pidfd, SIGKILL);
    closeIfOpen(m_socket);
    closeIfOpen(m_proc);
    closeIfOpen(m_tasks);
    std::swap(pidfd, m_pidfd);
    m_pid = 0;
    m_reaped = false;
    m_stops = 0;
    ++m_generation;
  }
  if (pidfd < 0) return;
  pollfd ended{pidfd, POLLIN, 0}; // readable once it has ended
  ::poll(&ended, 1, EndMilliseconds);
  if (reaped(pidfd)) {
    ::close(pidfd);
    return;
  }
  const std::lock_guard locked(m_lock);
  m_dying.push_back(pidfd);
}

bool DecoderLife::running() const {
  const std::lock_guard locked(m_lock);
  return m_pidfd >= 0 && !m_reaped;
}

pid_t DecoderLife::pid() const {
  const std::lock_guard locked(m_lock);
  return m_pid;
}

int DecoderLife::socket() const {
  const std::lock_guard locked(m_lock);
  return m_socket;
}

int DecoderLife::procFolder() const {
  const std::lock_guard locked(m_lock);
  return m_proc;
}

void DecoderLife::dropUnasked() {
  const std::lock_guard locked(m_lock);
  pollfd socket{m_socket, POLLIN, 0};
  if (m_socket < 0 || ::poll(&socket, 1, 0) <= 0) return;
  closeIfOpen(m_socket);
  if (m_pidfd >= 0 && !m_reaped) pidfdSignal(m_pidfd, SIGKILL);
}

void DecoderLife::signal(int number) {
  const std::lock_guard locked(m_lock);
  if (m_pidfd >= 0 && !m_reaped) pidfdSignal(m_pidfd, number);
}

void DecoderLife::reapEnded() {
  const std::lock_guard locked(m_lock);
  if (m_pidfd >= 0 && !m_reaped) m_reaped = reaped(m_pidfd);
  for (auto dying = m_dying.begin(); dying != m_dying.end();)
    if (reaped(*dying)) {
      ::close(*dying);
      dying = m_dying.erase(dying);
    } else {
      ++dying;
    }
}

double DecoderLife::processorSeconds() const {
  const std::lock_guard locked(m_lock);
  clockid_t clock;
  timespec used{};
  if (m_pidfd < 0 || m_reaped || ::clock_getcpuclockid(m_pid, &clock) != 0 || ::clock_gettime(clock, &used) != 0)
    return 0;
  return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

int DecoderLife::threads() const {
  const std::lock_guard locked(m_lock);
  // The folder of its tasks has a link more for each.
  struct stat tasks{};
  return m_tasks >= 0 && ::fstat(m_tasks, &tasks) == 0 ? int(tasks.st_nlink) - 2 : 0;
}

QByteArray DecoderLife::threadStates() const {
  QByteArray states;
  const int folder = procFolder();
  if (folder < 0) return states;
  eachEntryAt(folder, "task", [&](const char* thread) {
    char stat[512];
    const int fd = ::openat(folder, ("task/" + QByteArray(thread) + "/stat").constData(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd >= 0 ? ::read(fd, stat, sizeof stat) : -1;
    if (fd >= 0) ::close(fd);
    const QByteArrayView line(stat, qMax<ssize_t>(got, 0));
    if (const qsizetype close = line.lastIndexOf(')'); close >= 0 && close + 2 < line.size())
      states += line[close + 2];
    return true;
  });
  return states;
}

void DecoderLife::withNumber(const std::function<void(pid_t)>& call) const {
  const std::lock_guard locked(m_lock);
  if (m_pidfd >= 0 && !m_reaped) call(m_pid);
}

DecoderLife::Stop::Stop(DecoderLife& life, const QDeadlineTimer& deadline, const std::function<bool()>& meanwhile)
    : m_life(life) {
  int pidfd = -1;
  {
    const std::lock_guard locked(life.m_lock);
    if (life.m_pidfd < 0 || life.m_reaped) return;
    m_generation = life.m_generation;
    m_counted = true;
    if (life.m_stops++ == 0) pidfdSignal(life.m_pidfd, SIGSTOP);
    // A descriptor of its own: the decoder may be ended meanwhile.
    pidfd = ::fcntl(life.m_pidfd, F_DUPFD_CLOEXEC, 0);
  }
  const QDeadlineTimer honest(StopMilliseconds);
  // Looked at again soon, as an honest decoder stands still within a fraction of a millisecond
  // where it has a processor, then less and less often for one slow to stop. No wait the kernel
  // ends fits: a pidfd is readable only once its process has ended, and a blocking waitid has no
  // deadline.
  for (long pauseNs = 20'000; pidfd >= 0; pauseNs = qMin(2 * pauseNs, 20'000'000L)) {
    siginfo_t info{};
    // Told once the last of its threads has stopped, or once it has ended: still either way.
    if (::waitid(ByPidfd, id_t(pidfd), &info, WSTOPPED | WEXITED | WNOWAIT | WNOHANG) != 0) break;
    if ((m_still = info.si_pid != 0)) break;
    if (honest.hasExpired() || deadline.hasExpired() || !meanwhile()) break;
    const timespec wait{0, pauseNs};
    ::nanosleep(&wait, nullptr);
  }
  if (pidfd >= 0) ::close(pidfd);
}

DecoderLife::Stop::~Stop() {
  if (!m_counted) return;
  const std::lock_guard locked(m_life.m_lock);
  if (m_generation != m_life.m_generation) return; // that decoder has ended
  if (--m_life.m_stops == 0 && !m_life.m_reaped) pidfdSignal(m_life.m_pidfd, SIGCONT);
}

} // namespace vb
