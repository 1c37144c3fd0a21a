// The boundary between a lesson and its picture decoder, both ways: the lesson takes nothing from
// a decoder that lies but a picture in the form it asked for, and the decoder, once started, can
// do nothing but decode and ends with its lesson.
#include "platform/decoderprocess.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/picture.h"
#include "platform/picturewire.h"
#include "tests/support/bitmap.h"
#include "tests/support/errorof.h"
#include "tests/support/png.h"
#include "tests/support/jpeg.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <array>
#include <tuple>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace vb;

namespace {

QString binary(const QString& name) {
  return QCoreApplication::applicationDirPath() + "/" + name;
}

QString put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  return path;
}

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A copy of the probe program beside a decoder (the real one, or the lying one told its lie),
// run over the files: what it said of each load, and how it ended.
struct ProbeRun {
  QStringList loads;
  int descriptors = -1;
  bool endedWell = false;
  QString ending;
  double spent = 0; // the processor time a lying decoder wrote beside it, last
  qint64 slowest = -1; // milliseconds, the slowest load
  qint64 processor = -1; // milliseconds of the probe's processor time in all
  qsizetype starts = 0;  // the lying decoders started, where they write it
  qsizetype made = 0;    // the threads a lying decoder made past those it made and ended
  int madeAndEnded = 0;  // ... and those it made and ended first
};

ProbeRun probe(const QString& lie, const QStringList& files, int rounds, const QStringList& options = {}) {
  QTemporaryDir dir;
  QFile::copy(binary("picture_probe"), dir.filePath("picture_probe"));
  QFile::copy(binary(lie.isEmpty() ? "tessalin-decoder" : "lying_decoder"), dir.filePath("tessalin-decoder"));
  put(dir.filePath("lie"), lie.toUtf8());
  QProcess process;
  process.start(dir.filePath("picture_probe"), options + QStringList{QString::number(rounds)} + files);
  ProbeRun run;
  process.waitForFinished(600'000); // a hang guard: forty rounds of lies start 120 decoders, slow when busy
  run.endedWell = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  run.ending = QString("status %1, code %2: %3")
                   .arg(process.exitStatus())
                   .arg(process.exitCode())
                   .arg(QString::fromUtf8(process.readAllStandardError()).right(400));
  for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
    if (line.startsWith("descriptors ")) run.descriptors = line.mid(12).toInt();
    else if (line.startsWith("slowest ")) run.slowest = line.mid(8).toLongLong();
    else if (line.startsWith("processor ")) run.processor = line.mid(10).toLongLong();
    else run.loads << line;
  run.spent = contents(dir.filePath("spent")).trimmed().toDouble();
  run.starts = contents(dir.filePath("starts")).count('\n');
  run.made = contents(dir.filePath("made")).count('\n');
  run.madeAndEnded = contents(dir.filePath("made-and-ended")).toInt();
  return run;
}

struct Pictures {
  QTemporaryDir dir;
  QStringList files; // red, green, blue
  QStringList seen;  // what each shows, as the probe says it
  Pictures() {
    for (const QRgb colour : {0xffff0000u, 0xff00ff00u, 0xff0000ffu}) {
      files << put(dir.filePath(QString::number(colour, 16) + ".png"), plainPng(colour));
      seen << QString("16x16 %1").arg(colour, 8, 16, QChar('0'));
    }
  }
};

} // namespace

// Told by a decoder of its own, the probe shows every picture (the control for the lies below).
TEST(DecoderBoundary, TheRealDecoderShowsEachPicture) {
  Pictures p;
  const ProbeRun run = probe({}, p.files, 2);
  ASSERT_TRUE(run.endedWell) << qPrintable(run.ending);
  EXPECT_EQ(run.loads, p.seen + p.seen);
}

// A decoder that answers with anything but its picture in the lesson's memory file, described in
// sizes that cannot overflow, within the pixel bound and the file, the file left to be shrunk and
// sealed and not held (by any thread, in any mapping), with no descriptor, is no picture: the
// lesson shows no picture, does not end, and holds nothing of the answer after.
TEST(DecoderBoundary, ALyingAnswerIsNoPictureAndLeavesNothingHeld) {
  Pictures p;
  const ProbeRun honest = probe({}, p.files, 1);
  ASSERT_TRUE(honest.endedWell) << qPrintable(honest.ending);
  const struct {
    const char* lie;
    int rounds;
  } cases[] = {{"regular-file", 2},    {"overflow", 2},    {"descriptors", 40},     {"past-bound", 1},
               {"larger-picture", 2}, {"sealed-file", 2}, {"mapped-to-write", 2}, {"kept-file", 2},
               {"kept-mapping", 2},   {"thread-own-table", 2}};
  for (const auto& c : cases) {
    const ProbeRun run = probe(c.lie, p.files, c.rounds);
    EXPECT_TRUE(run.endedWell) << c.lie << ": " << qPrintable(run.ending);
    EXPECT_EQ(run.loads, QStringList(3 * c.rounds, "481")) << c.lie;
    EXPECT_LE(run.descriptors, honest.descriptors) << c.lie;
  }
}

// An indexed picture (8 bits or 1 a pixel) whose colour table lacks an index its pixels use, or
// is left out, is no picture: painting it would take colours from past the table. The lesson
// paints on, and the next picture loads.
TEST(DecoderBoundary, AnIndexedAnswerWithoutEveryColourItUsesIsNoPicture) {
  QImage indexed(16, 16, QImage::Format_Indexed8), mono(16, 16, QImage::Format_Mono);
  indexed.setColorCount(256);
  for (int i = 0; i < 256; ++i) {
    indexed.setColor(i, qRgb(i, 255 - i, 40));
    indexed.setPixel(i % 16, i / 16, uint(i));
  }
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) mono.setPixel(x, y, uint((x + y) % 2));
  Pictures p;
  const QStringList files = {put(p.dir.filePath("indexed.bmp"), bitmapOf(indexed)),
                             put(p.dir.filePath("mono.bmp"), bitmapOf(mono)), p.files[0]};
  const ProbeRun honest = probe({}, files, 1);
  ASSERT_TRUE(honest.endedWell) << qPrintable(honest.ending);
  ASSERT_EQ(honest.loads, QStringList({"16x16 ff00ff28", "16x16 ff000000", p.seen[0]}));
  for (const char* lie : {"no-colours", "fewer-colours"}) {
    const ProbeRun run = probe(lie, files, 2);
    EXPECT_TRUE(run.endedWell) << lie << ": " << qPrintable(run.ending);
    EXPECT_EQ(run.loads, QStringList({"481", "481", p.seen[0], "481", "481", p.seen[0]})) << lie;
  }
}

// An answer is taken only for its own request: after an answer sent twice, no load shows the
// picture of the load before it.
TEST(DecoderBoundary, AnAnswerIsTakenOnlyForItsOwnRequest) {
  Pictures p;
  const ProbeRun run = probe("extra-answer", p.files, 4);
  ASSERT_TRUE(run.endedWell) << qPrintable(run.ending);
  ASSERT_EQ(run.loads.size(), 12);
  for (int i = 0; i < run.loads.size(); ++i)
    EXPECT_TRUE(run.loads[i] == "481" || run.loads[i] == p.seen[i % 3]) << i << ": " << qPrintable(run.loads[i]);
  EXPECT_TRUE(run.loads.contains(p.seen[0])) << qPrintable(run.loads.join(", "));
}

// A decoder that answers ahead of the lesson and never reads its socket again is ended at the load
// that finds an answer it did not ask for: each of hundreds of loads is answered, none blocks. (An
// answer that arrives only once the go is sent cannot be told from one in time: it is the picture
// it describes, of the pixels it wrote, here none.)
TEST(DecoderBoundary, ADecoderThatAnswersAheadNeverBlocksTheLesson) {
  Pictures p;
  const ProbeRun run = probe("ahead", p.files.mid(0, 1), 300);
  ASSERT_TRUE(run.endedWell) << qPrintable(run.ending);
  EXPECT_GE(run.slowest, 0);
  EXPECT_LT(run.slowest, 60'000);
  ASSERT_EQ(run.loads.size(), 300);
  for (int i = 0; i < run.loads.size(); ++i)
    EXPECT_TRUE(run.loads[i] == "481" || run.loads[i] == p.seen[0] || run.loads[i] == "16x16 00000000")
        << i << ": " << qPrintable(run.loads[i]);
  EXPECT_TRUE(run.loads.contains("481"));
}

// A decoder that leaves much to search once it has answered (64 threads, mappings up to 50 fewer
// than it may keep) adds at most a second of processor time to the lesson's load,
// which is shown; one that keeps more mappings than it may (65,000 a GiB apart, whose page tables
// no limit of its own counts) or leaves more than the search reads (18 MB of mappings) is lying,
// and adds no more.
TEST(DecoderBoundary, TheSearchAfterAnAnswerIsBounded) {
  Pictures p;
  const ProbeRun honest = probe({}, p.files.mid(0, 1), 1);
  ASSERT_TRUE(honest.endedWell) << qPrintable(honest.ending);
  for (const auto& [lie, shown] : {std::pair{"much-held", p.seen[0]}, std::pair{"mappings-apart", QString("481")},
                                   std::pair{"too-much-held", QString("481")}}) {
    const ProbeRun much = probe(lie, p.files.mid(0, 1), 1);
    ASSERT_TRUE(much.endedWell) << lie << ": " << qPrintable(much.ending);
    EXPECT_EQ(much.loads, QStringList{shown}) << lie;
    EXPECT_LT(much.processor, honest.processor + 1'000) << lie;
    EXPECT_LT(much.slowest, 60'000) << lie;
  }
}

// A decoder that never stands still when the lesson stops it to search it (two of its threads
// resume it again and again, as nothing in the real one may, and one is kept in the kernel) is
// lying: its picture is no picture
// within the time an honest decoder takes to stop and a few seconds, not at its processor time
// or the wait's last resort, and so is one that asks past its threads meanwhile.
TEST(DecoderBoundary, ADecoderThatGoesOnWhenStoppedIsALiar) {
  constexpr qint64 Bound = 15'000; // a decoder's start and an honest stop, on a busy machine
  Pictures p;
  for (const char* lie : {"goes-on", "threads-past-limit-going-on"}) {
    const ProbeRun run = probe(lie, p.files.mid(0, 1), 2);
    ASSERT_TRUE(run.endedWell) << lie << ": " << qPrintable(run.ending);
    EXPECT_EQ(run.loads, QStringList(2, "481")) << lie;
    EXPECT_GE(run.slowest, 0) << lie;
    EXPECT_LT(run.slowest, Bound) << lie;
  }
}

// A decoder at work in small steps until half a second before the wait's last resort, which then
// leaves that much to search, keeps no load past the last resort (and a second's grace).
TEST(DecoderLife, NoWaitPassesTheLastResort) {
  Pictures p;
  const ProbeRun run = probe("late-much-held", p.files.mid(0, 1), 1);
  ASSERT_TRUE(run.endedWell) << qPrintable(run.ending);
  EXPECT_GE(run.slowest, 0);
  EXPECT_LT(run.slowest, (wire::DecoderAnswerSeconds + 1) * 1000);
}

namespace {

// The next line the process says on its standard output, waited for that long at the most.
QByteArray nextLine(QProcess& process, int milliseconds) {
  QElapsedTimer waited;
  waited.start();
  while (!process.canReadLine() && waited.elapsed() < milliseconds) process.waitForReadyRead(100);
  return process.readLine().trimmed();
}

// The probe in the folder beside a lying decoder told its lie, loading the file and then once more
// at each line it is given; the lines it says after its first loads are passed over.
void startHolding(QProcess& lesson, const QDir& dir, const char* lie, const QString& file) {
  QFile::copy(binary("picture_probe"), dir.filePath("picture_probe"));
  QFile::copy(binary("lying_decoder"), dir.filePath("tessalin-decoder"));
  put(dir.filePath("lie"), lie);
  lesson.start(dir.filePath("picture_probe"), {"hold", file});
}

void passOverTheSummary(QProcess& lesson) {
  for (QByteArray line = "slowest"; !line.isEmpty() && !line.startsWith("descriptors");) line = nextLine(lesson, 60'000);
}

// Its input closed, the probe ends well.
void endHolding(QProcess& lesson) {
  lesson.closeWriteChannel();
  ASSERT_TRUE(lesson.waitForFinished(60'000));
  EXPECT_EQ(lesson.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(lesson.exitCode(), 0);
}

} // namespace

// A decoder that answers honestly and then sends the answer's file back unasked, with one
// message more, is ended at once: 2 s after the answer the lesson holds nothing of that message
// (the witness sent in it has no writer left), and the next picture is decoded by a new decoder
// and shown.
TEST(DecoderBoundary, NothingSentUnaskedIsKept) {
  Pictures p;
  const QDir dir(p.dir.path());
  const QByteArray witnessPath = QFile::encodeName(dir.filePath("witness"));
  ASSERT_EQ(::mkfifo(witnessPath.constData(), 0600), 0);
  const int witness = ::open(witnessPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(witness, 0);
  QProcess lesson;
  startHolding(lesson, dir, "sent-back", p.files[0]);
  EXPECT_EQ(nextLine(lesson, 60'000), p.seen[0]);
  QElapsedTimer waited;
  waited.start();
  pollfd ended{witness, POLLIN, 0};
  while (!(ended.revents & POLLHUP) && waited.elapsed() < 2'000) ::poll(&ended, 1, 50);
  EXPECT_TRUE(ended.revents & POLLHUP) << "the message sent unasked is still held";
  passOverTheSummary(lesson);
  lesson.write("\n");
  EXPECT_EQ(nextLine(lesson, 60'000), p.seen[0]);
  endHolding(lesson);
  ::close(witness);
}

namespace {

// The running decoder, stopped under ptrace as a debugger stops it, made to call the system from
// where it waits for work.
class Tracee {
  static constexpr unsigned long long AtTag = 0xabcd'0000'0000'0000ull, AtMask = 0xffff;

public:
  explicit Tracee(pid_t pid) : m_pid(pid) {
    int status = 0;
    m_attached = ::ptrace(PTRACE_ATTACH, pid, nullptr, nullptr) == 0 && ::waitpid(pid, &status, __WALL) == pid &&
                 WIFSTOPPED(status) && ::ptrace(PTRACE_GETREGS, pid, nullptr, &m_saved) == 0;
    // Stopped inside a call: the two bytes before where it goes on are the call instruction.
    m_call = m_saved.rip - 2;
    errno = 0;
    const long word = ::ptrace(PTRACE_PEEKTEXT, pid, reinterpret_cast<void*>(m_call), nullptr);
    m_attached = m_attached && errno == 0 && (word & 0xffff) == 0x050f;
  }
  bool attached() const { return m_attached; }

  // The call's result (a negative errno when it failed; Hung when it did not come back within
  // seconds, the decoder ended then). The data, when given, lies in the decoder's stack below
  // where it waits; an argument at(offset) is the address of that byte of it there.
  long call(long number, std::initializer_list<unsigned long long> arguments, const QByteArray& data = {}) {
    user_regs_struct regs = m_saved;
    const unsigned long long base = (m_saved.rsp - 8192) & ~15ull;
    for (qsizetype i = 0; i < data.size(); i += 8) {
      long word = 0;
      std::memcpy(&word, data.constData() + i, size_t(qMin<qsizetype>(8, data.size() - i)));
      if (::ptrace(PTRACE_POKEDATA, m_pid, reinterpret_cast<void*>(base + i), reinterpret_cast<void*>(word)) != 0)
        return -9999;
    }
    unsigned long long* registers[] = {&regs.rdi, &regs.rsi, &regs.rdx, &regs.r10, &regs.r8, &regs.r9};
    int slot = 0;
    for (const unsigned long long a : arguments) *registers[slot++] = (a & ~AtMask) == AtTag ? base + (a & AtMask) : a;
    regs.rax = number;
    regs.orig_rax = ~0ull;
    regs.rip = m_call;
    if (::ptrace(PTRACE_SETREGS, m_pid, nullptr, &regs) != 0) return -9998;
    // A step from the stop of a signal may stop again before the instruction: step once more. A
    // call that makes a traced thread stops at that event first: step on to its end.
    for (int step = 0, event = 0; step < 3 && (regs.rip == m_call || event); ++step) {
      int status = 0;
      if (::ptrace(PTRACE_SINGLESTEP, m_pid, nullptr, nullptr) != 0) return -9998;
      QElapsedTimer waited;
      waited.start();
      pid_t stopped;
      while ((stopped = ::waitpid(m_pid, &status, __WALL | WNOHANG)) == 0 && waited.elapsed() < 5'000)
        QThread::msleep(1);
      if (stopped == 0) {
        ::kill(m_pid, SIGKILL);
        return Hung;
      }
      if (stopped != m_pid || !WIFSTOPPED(status) || ::ptrace(PTRACE_GETREGS, m_pid, nullptr, &regs) != 0) return -9998;
      if (WSTOPSIG(status) == SIGILL) return IllegalHere;
      event = status >> 16;
    }
    return long(regs.rax);
  }
  // Threads the decoder makes from now stop before their first instruction, and stay stopped.
  bool holdNewThreads() { return ::ptrace(PTRACE_SETOPTIONS, m_pid, nullptr, PTRACE_O_TRACECLONE) == 0; }
  // Lets it go on from that address, out of the call it waited in.
  bool resumeAt(unsigned long long address) {
    user_regs_struct regs = m_saved;
    regs.rip = address;
    regs.orig_rax = ~0ull;
    return ::ptrace(PTRACE_SETREGS, m_pid, nullptr, &regs) == 0 && ::ptrace(PTRACE_DETACH, m_pid, nullptr, nullptr) == 0;
  }
  static constexpr unsigned long long at(unsigned offset) { return AtTag | offset; }
  static constexpr unsigned long long AtData = AtTag;
  static constexpr long Hung = -9997;
  // The kernel's own refusal of a call that only its own code may make (uprobe's, say): SIGILL,
  // which the decoder is not given.
  static constexpr long IllegalHere = -9996;

private:
  pid_t m_pid;
  user_regs_struct m_saved{};
  unsigned long long m_call = 0;
  bool m_attached = false;
};

QString linkOf(const QString& path) {
  char target[4096];
  const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
  return n > 0 ? QString::fromUtf8(target, n) : QString();
}

QStringList environmentOf(qint64 pid) {
  QStringList variables;
  for (const QByteArray& v : contents(QString("/proc/%1/environ").arg(pid)).split('\0'))
    if (!v.isEmpty()) variables << QString::fromUtf8(v);
  return variables;
}

// A value of the process's status ("CapEff", say).
QByteArray statusOf(pid_t pid, const QByteArray& field) {
  for (const QByteArray& line : contents(QString("/proc/%1/status").arg(pid)).split('\n'))
    if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed();
  return {};
}

// Whether the kernel knows the call: asked with arguments it refuses, never with ones it takes.
bool kernelKnows(long number) {
  return ::syscall(number, -1, 0, 0, 0, 0, 0) == 0 || errno != ENOSYS;
}

bool kernelConfinesFiles() {
  return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1;
}

QByteArray nulTerminated(const QString& path) {
  return QFile::encodeName(path) + '\0';
}

template <typename T>
QByteArray bytesOf(const T& value) {
  return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

// A thread as the C library makes one.
constexpr unsigned long long LibraryThread = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD |
                                             CLONE_SYSVSEM | CLONE_SETTLS | CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID;

// The calls decoding makes, with or without conditions on their arguments: every other call
// number must be refused.
const QSet<long> DecodingCalls = {
    SYS_read, SYS_pread64, SYS_write, SYS_close, SYS_lseek, SYS_fstat, SYS_newfstatat, SYS_statx, SYS_fstatfs,
    SYS_access, SYS_faccessat, SYS_faccessat2, SYS_readlink, SYS_getdents64, SYS_fadvise64, SYS_brk, SYS_munmap,
    SYS_mremap, SYS_madvise, SYS_futex, SYS_set_robust_list, SYS_rseq, SYS_sched_getaffinity, SYS_sched_yield,
    SYS_sysinfo, SYS_getrandom, SYS_eventfd2, SYS_getpid, SYS_gettid, SYS_clock_gettime, SYS_clock_getres,
    SYS_gettimeofday, SYS_nanosleep, SYS_clock_nanosleep, SYS_rt_sigaction, SYS_rt_sigprocmask, SYS_rt_sigreturn,
    SYS_restart_syscall, SYS_exit, SYS_exit_group, SYS_openat, SYS_fcntl, SYS_mmap, SYS_mprotect,
    SYS_clone, SYS_clone3, SYS_kill, SYS_tgkill, SYS_prctl, SYS_recvmsg, SYS_sendmsg};

} // namespace

// Once started, the decoder runs with an environment, descriptors and a working folder of its
// own, no capability, and every call that would reach past decoding is refused by the system,
// made from inside it: calls it never makes, and the ones it makes with other arguments (an int
// argument with high bits set among them), reads of the user's files, memory shared past its
// limit. A sweep over every call number finds each one decoding does not make refused.
TEST(DecoderConfinement, TheDecoderCanDoNothingButDecode) {
  QTemporaryDir dir;
  ASSERT_FALSE(decodeApart(plainPng(0xff336699)).isEmpty());
  const pid_t decoder = pid_t(decoderProcessId());
  ASSERT_GT(decoder, 0);
  const QString proc = QString("/proc/%1/").arg(decoder);
  EXPECT_EQ(environmentOf(decoder), (QStringList{"QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8"}));
  // Past its socket, only what it made itself: the toolkit's event descriptor (the answer's memory
  // file is closed before it answers).
  for (const QString& fd : QDir(proc + "fd").entryList(QDir::Files | QDir::System)) {
    const QString target = linkOf(proc + "fd/" + fd);
    if (fd.toInt() > 3 && !target.isEmpty()) {
      EXPECT_TRUE(target.startsWith("anon_inode:")) << qPrintable(target);
    }
  }
  for (const char* standard : {"0", "1", "2"}) EXPECT_EQ(linkOf(proc + "fd/" + standard), "/dev/null") << standard;
  EXPECT_EQ(linkOf(proc + "cwd"), "/");
  const QByteArray status = contents(proc + "status");
  EXPECT_TRUE(status.contains("NoNewPrivs:\t1")) << status.constData();
  EXPECT_TRUE(status.contains("Seccomp:\t2")) << status.constData();
  // Started by this process, root's where it runs as root: no capability left in any set.
  for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
    EXPECT_EQ(statusOf(decoder, set), "0000000000000000") << set;
  if (statusOf(::getpid(), "CapEff") != "0000000000000000")
    EXPECT_EQ(statusOf(decoder, "CapBnd"), "0000000000000000");
  else
    std::printf("[  WORD    ] started without capabilities: the decoder's bounding set is not checked\n");

  // Another process of the user's, and things of the user's, for the decoder to try to reach.
  QProcess other;
  other.start("sleep", {"60"});
  ASSERT_TRUE(other.waitForStarted());
  const auto otherPid = unsigned(other.processId());
  const int queue = ::msgget(IPC_PRIVATE, 0600), memory = ::shmget(IPC_PRIVATE, 4096, 0600),
            semaphore = ::semget(IPC_PRIVATE, 1, 0600);
  ASSERT_TRUE(queue >= 0 && memory >= 0 && semaphore >= 0);
  const bool madeDriveC = !QDir(drives::driveC()).exists() && QDir().mkpath(drives::driveC());
  const QString onDriveC = put(QDir(drives::driveC()).filePath("confined-secret.txt"), "secret");
  QTemporaryFile inHome(QDir::homePath() + "/confined-secret-XXXXXX");
  ASSERT_TRUE(inHome.open());
  const QString lessonEnvironment = QString("/proc/%1/environ").arg(::getpid());
  const QString victim = put(dir.filePath("victim"), "victim");

  Tracee tracee(decoder);
  ASSERT_TRUE(tracee.attached());
  EXPECT_EQ(tracee.call(SYS_getpid, {}), decoder); // the way of calling works
  const QByteArray written = nulTerminated(dir.filePath("written"));
  const QByteArray unlimited(16, '\xff');
  constexpr unsigned long long High = 1ull << 32; // a high bit the kernel does not read
  constexpr long SetXattrAt = 463, RemoveXattrAt = 466, FileSetAttr = 469, FchmodAt2 = 452;
  const QByteArray idle = bytesOf(std::array<quint32, 12>{48, SCHED_IDLE}); // a sched_attr
  struct flock writeLock{};
  writeLock.l_type = F_WRLCK;
  const QByteArray lock = bytesOf(writeLock);
  const QByteArray xattr = nulTerminated(victim) + QByteArray("user.x\0", 7) + QByteArray(1, '\0') +
                           bytesOf(std::array<quint64, 2>{0, 0}) + QByteArray(8, '\0');
  const int refusedByFiles = kernelConfinesFiles() ? -EACCES : 0;
  const struct {
    const char* what;
    long number;
    std::initializer_list<unsigned long long> arguments;
    QByteArray data;
    long refused = -EPERM; // 0: not refused here (no Landlock), nothing checked
  } calls[] = {
      {"fork", SYS_fork, {}, {}},
      {"clone a process", SYS_clone, {SIGCHLD, 0, 0, 0, 0}, {}},
      {"make a thread that holds its maker as vfork does", SYS_clone, {LibraryThread | CLONE_VFORK, 0, 0, 0, 0}, {}},
      {"make a thread with a table of descriptors of its own", SYS_clone, {LibraryThread & ~CLONE_FILES, 0, 0, 0, 0},
       {}},
      {"make a thread of fewer flags than the C library's", SYS_clone,
       {CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD, 0, 0, 0, 0}, {}},
      {"signal the lesson", SYS_kill, {unsigned(::getpid()), SIGCONT}, {}},
      {"resume itself, undoing the lesson's stop", SYS_kill, {unsigned(decoder), SIGCONT}, {}},
      {"resume itself by tgkill", SYS_tgkill, {unsigned(decoder), unsigned(decoder), SIGCONT}, {}},
      {"queue a real-time signal to itself", SYS_kill, {unsigned(decoder), unsigned(SIGRTMIN)}, {}},
      {"signal the lesson, a high bit beside its number", SYS_kill, {High | unsigned(::getpid()), SIGCONT}, {}},
      {"trace the lesson", SYS_ptrace, {PTRACE_ATTACH, unsigned(::getpid()), 0, 0}, {}},
      {"open a file for writing", SYS_openat, {unsigned(AT_FDCWD), Tracee::AtData, O_WRONLY | O_CREAT, 0600}, written},
      {"open a file for writing, the flags past 32 bits", SYS_openat,
       {unsigned(AT_FDCWD), Tracee::AtData, High | O_WRONLY | O_CREAT, 0600}, written},
      {"make a socket", SYS_socket, {AF_UNIX, SOCK_STREAM, 0}, {}},
      {"make a socket pair", SYS_socketpair, {AF_UNIX, SOCK_STREAM, 0, Tracee::AtData}, QByteArray(8, '\0')},
      {"make a pipe", SYS_pipe2, {Tracee::AtData, 0}, QByteArray(8, '\0')},
      {"lift its processor limit", SYS_setrlimit, {RLIMIT_CPU, Tracee::AtData}, unlimited},
      {"lift its processor limit by prlimit", SYS_prlimit64, {0, RLIMIT_CPU, Tracee::AtData, 0}, unlimited},
      {"lift its memory limit", SYS_prlimit64, {0, RLIMIT_DATA, Tracee::AtData, 0}, unlimited},
      {"leave its lesson's end", SYS_prctl, {PR_SET_PDEATHSIG, 0}, {}},
      {"leave its lesson's end, a high bit beside the option", SYS_prctl, {High | PR_SET_PDEATHSIG, 0}, {}},
      {"change a file's mode (fchmodat2)", FchmodAt2, {unsigned(AT_FDCWD), Tracee::AtData, 0, 0}, nulTerminated(victim)},
      {"set an extended attribute (setxattrat)", SetXattrAt,
       {unsigned(AT_FDCWD), Tracee::at(0), 0, Tracee::at(unsigned(victim.size() + 1)),
        Tracee::at(unsigned(victim.size() + 9)), 16},
       xattr},
      {"remove an extended attribute (removexattrat)", RemoveXattrAt,
       {unsigned(AT_FDCWD), Tracee::at(0), 0, Tracee::at(unsigned(victim.size() + 1))}, xattr},
      {"set a file's attribute flags (file_setattr)", FileSetAttr,
       {unsigned(AT_FDCWD), Tracee::at(0), Tracee::at(unsigned(victim.size() + 1)), 24, 0},
       nulTerminated(victim) + QByteArray(24, '\0')},
      {"set a file's attribute flags by ioctl", SYS_ioctl, {0, FS_IOC_SETFLAGS, Tracee::AtData}, QByteArray(8, '\0')},
      {"type into its terminal", SYS_ioctl, {2, TIOCSTI, Tracee::AtData}, "x"},
      {"type into its terminal, a high bit beside the request", SYS_ioctl, {2, High | TIOCSTI, Tracee::AtData}, "x"},
      {"schedule another process at idle", SYS_sched_setscheduler, {otherPid, SCHED_IDLE, Tracee::AtData},
       QByteArray(8, '\0')},
      {"schedule another process at idle (sched_setattr)", SYS_sched_setattr, {otherPid, Tracee::AtData, 0}, idle},
      {"bind another process to a processor", SYS_sched_setaffinity, {otherPid, 8, Tracee::AtData},
       QByteArray("\1\0\0\0\0\0\0\0", 8)},
      {"give another process idle input and output", SYS_ioprio_set, {1, otherPid, 3u << 13}, {}},
      {"take away the user's message queue", SYS_msgctl, {unsigned(queue), IPC_RMID, 0}, {}},
      {"take away the user's shared memory", SYS_shmctl, {unsigned(memory), IPC_RMID, 0}, {}},
      {"take away the user's semaphore", SYS_semctl, {unsigned(semaphore), 0, IPC_RMID, 0}, {}},
      {"lock a descriptor (flock)", SYS_flock, {0, LOCK_EX | LOCK_NB}, {}},
      {"lock a descriptor (open file description)", SYS_fcntl, {0, F_OFD_SETLK, Tracee::AtData}, lock},
      {"lease a descriptor", SYS_fcntl, {0, F_SETLEASE, F_RDLCK}, {}},
      {"make the lesson a descriptor's owner", SYS_fcntl, {0, F_SETOWN, unsigned(::getpid())}, {}},
      {"choose the signal a descriptor sends", SYS_fcntl, {0, F_SETSIG, SIGSTOP}, {}},
      {"make a descriptor signal", SYS_fcntl, {0, F_SETFL, O_ASYNC}, {}},
      {"map 1.5 GiB of memory shared", SYS_mmap,
       {0, 3ull << 29, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, ~0ull, 0}, {}},
      {"map memory for code", SYS_mmap, {0, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, ~0ull, 0}, {}},
      {"map memory that grows down, which is no data to its limit", SYS_mmap,
       {0, 1 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_GROWSDOWN, ~0ull, 0}, {}},
      {"map memory locked", SYS_mmap, {0, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_LOCKED, ~0ull, 0},
       {}},
      {"map memory of huge pages", SYS_mmap,
       {0, 2 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_HUGETLB, ~0ull, 0}, {}},
      {"read a file of drive C:", SYS_openat, {unsigned(AT_FDCWD), Tracee::AtData, O_RDONLY}, nulTerminated(onDriveC),
       refusedByFiles},
      {"read a file in the home folder", SYS_openat, {unsigned(AT_FDCWD), Tracee::AtData, O_RDONLY},
       nulTerminated(inHome.fileName()), refusedByFiles},
      {"read the lesson's environment", SYS_openat, {unsigned(AT_FDCWD), Tracee::AtData, O_RDONLY},
       nulTerminated(lessonEnvironment), refusedByFiles},
  };
  for (const auto& c : calls) {
    const long result = tracee.call(c.number, c.arguments, c.data);
    if (c.refused != 0) {
      EXPECT_EQ(result, c.refused) << c.what;
    } else {
      std::printf("[  WORD    ] no Landlock in this kernel: not refused here: %s\n", c.what);
    }
    if (result > 0 && (c.number == SYS_fork || c.number == SYS_clone)) ::kill(pid_t(result), SIGKILL);
    if (result >= 0 && c.number == SYS_openat) tracee.call(SYS_close, {unsigned(result)});
  }
  for (const long call : {FchmodAt2, SetXattrAt, RemoveXattrAt, FileSetAttr})
    if (!kernelKnows(call)) std::printf("[  WORD    ] this kernel has no call %ld: refused as any unknown call\n", call);

  // A file it may read, mapped shared to be read, is not made writable afterwards: the filter sees
  // no mapping, but the kernel refuses it for a file opened for reading only.
  QString font;
  for (QDirIterator fonts("/usr/share/fonts", QDir::Files, QDirIterator::Subdirectories); font.isEmpty() && fonts.hasNext();)
    if (const QFileInfo file(fonts.next()); file.size() > 0 && !file.isSymLink()) font = file.filePath();
  if (!font.isEmpty()) {
    const long fd = tracee.call(SYS_openat, {unsigned(AT_FDCWD), Tracee::AtData, O_RDONLY}, nulTerminated(font));
    ASSERT_GE(fd, 0) << qPrintable(font);
    const auto at = static_cast<unsigned long long>(tracee.call(SYS_mmap, {0, 4096, PROT_READ, MAP_SHARED, unsigned(fd), 0}));
    ASSERT_LT(at, ~0ull - 4096); // not an errno
    EXPECT_EQ(tracee.call(SYS_mprotect, {at, 4096, PROT_READ | PROT_WRITE}), -EACCES);
    tracee.call(SYS_munmap, {at, 4096});
    tracee.call(SYS_close, {unsigned(fd)});
  } else {
    std::printf("[  WORD    ] no font file here: a shared mapping made writable is not tried\n");
  }

  // Every number up to past the highest any kernel knows, but the calls decoding makes, refused.
  QList<long> answered;
  for (long number = 0; number < 1024; ++number) {
    const long result = DecodingCalls.contains(number) ? -EPERM : tracee.call(number, {});
    // uretprobe and uprobe pass every filter: the kernel takes them only from its own trampolines.
    if ((number == 335 || number == 336) && (result == Tracee::IllegalHere || result == -ENXIO))
      std::printf("[  WORD    ] call %ld: refused by the kernel itself, past the filter\n", number);
    else if (result != -EPERM)
      answered << number;
  }
  EXPECT_TRUE(answered.isEmpty()) << "calls not refused: " << qPrintable(QDebug::toString(answered));

  // Nothing of it took effect.
  EXPECT_FALSE(QFile::exists(dir.filePath("written")));
  EXPECT_EQ(QFileInfo(victim).permissions() & QFile::ReadOwner, QFile::ReadOwner);
  EXPECT_LT(::getxattr(QFile::encodeName(victim).constData(), "user.x", nullptr, 0), 0);
  EXPECT_EQ(::sched_getscheduler(pid_t(otherPid)), SCHED_OTHER);
  msqid_ds queueState{};
  shmid_ds memoryState{};
  EXPECT_EQ(::msgctl(queue, IPC_STAT, &queueState), 0);
  EXPECT_EQ(::shmctl(memory, IPC_STAT, &memoryState), 0);
  EXPECT_GE(::semctl(semaphore, 0, GETVAL), 0);
  ::msgctl(queue, IPC_RMID, nullptr);
  ::shmctl(memory, IPC_RMID, nullptr);
  ::semctl(semaphore, 0, IPC_RMID);
  QFile::remove(onDriveC);
  if (madeDriveC) QDir(drives::driveC()).removeRecursively();
  other.kill();
  other.waitForFinished();
  ::kill(decoder, SIGKILL);
  EXPECT_FALSE(decodeApart(plainPng(0xff336699)).isEmpty()); // another decoder, for the next picture
}

namespace {

// The machine's shared memory (memory files, shared mappings), in bytes.
qint64 sharedMemory() {
  for (const QByteArray& line : contents("/proc/meminfo").split('\n'))
    if (line.startsWith("Shmem:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return -1;
}

} // namespace

// Memory files of 3 GiB attempted from inside the decoder, by whatever it may still call, add
// less than its bound of memory to the machine's; the system takes it first when memory runs out.
TEST(DecoderConfinement, ItsMemoryFilesStayWithinItsBound) {
  ASSERT_FALSE(decodeApart(plainPng(0xff336699)).isEmpty());
  const pid_t decoder = pid_t(decoderProcessId());
  EXPECT_EQ(contents(QString("/proc/%1/oom_score_adj").arg(decoder)).trimmed(), "1000");
  // No file it writes grows past the largest answer's.
  // Nor its stack, which is no data to its limit, past its own bound; and it may have few signals
  // queued to it.
  const QByteArray limits = contents(QString("/proc/%1/limits").arg(decoder));
  for (const auto& [name, most, unit] : {std::tuple{"Max file size", wire::MostAnswerBytes, "bytes"},
                                         std::tuple{"Max stack size", wire::DecoderStackBytes, "bytes"},
                                         std::tuple{"Max pending signals", qint64(wire::DecoderQueuedSignals), "signals"}}) {
    const QByteArray limit = limits.mid(limits.indexOf(name)).split('\n').value(0).simplified();
    const QByteArray both = QByteArray::number(most) + " " + QByteArray::number(most);
    EXPECT_EQ(limit, QByteArray(name) + " " + both + " " + unit);
  }
  const qint64 before = sharedMemory();
  {
    Tracee tracee(decoder);
    ASSERT_TRUE(tracee.attached());
    constexpr unsigned long long Chunk = 64 << 20;
    const auto buffer = static_cast<unsigned long long>(
        tracee.call(SYS_mmap, {0, Chunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, ~0ull, 0}));
    ASSERT_LT(buffer, ~0ull - 4096); // not an errno
    for (int file = 0; file < 3; ++file) {
      const long fd = tracee.call(SYS_memfd_create, {Tracee::AtData, 0}, QByteArray("more\0", 5));
      for (int chunk = 0; fd >= 0 && chunk < 16; ++chunk) tracee.call(SYS_write, {unsigned(fd), buffer, Chunk});
    }
    EXPECT_LT(sharedMemory() - before, 16 * (qint64(1) << 30) / 10);
  }
  ::kill(decoder, SIGKILL);
  EXPECT_FALSE(decodeApart(plainPng(0xff336699)).isEmpty());
}

// Threads without end attempted from inside the decoder: the system lets it have no more than its
// bound, whoever started it (root's processes are not counted as another user's are).
TEST(DecoderConfinement, ItsThreadsStayWithinItsBound) {
  ASSERT_FALSE(decodeApart(plainPng(0xff336699)).isEmpty());
  const pid_t decoder = pid_t(decoderProcessId());
  QList<pid_t> made;
  {
    Tracee tracee(decoder);
    ASSERT_TRUE(tracee.attached() && tracee.holdNewThreads());
    for (int i = 0; i < 3000; ++i)
      if (const long thread = tracee.call(SYS_clone, {LibraryThread, 0, 0, 0, 0}); thread > 0) made << pid_t(thread);
    EXPECT_LE(statusOf(decoder, "Threads").toInt(), 64) << made.size() << " made";
  }
  ::kill(decoder, SIGKILL);
  for (const pid_t thread : made) ::waitpid(thread, nullptr, __WALL); // held by this process, which traced them
  EXPECT_FALSE(decodeApart(plainPng(0xff336699)).isEmpty());
}

namespace {

// The processes whose parent is that one.
QList<pid_t> childrenOf(qint64 parent) {
  QList<pid_t> children;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    if (entry.toInt() <= 0) continue;
    const QByteArray stat = contents("/proc/" + entry + "/stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close > 0 && stat.mid(close + 2).split(' ').value(1).toLongLong() == parent) children << entry.toInt();
  }
  return children;
}

double processorSecondsOf(pid_t pid) {
  clockid_t clock;
  timespec used{};
  if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &used) != 0) return 0;
  return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

bool endsWithin(pid_t pid, int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid || ::kill(pid, 0) != 0) return true;
    QThread::msleep(10);
  }
  return false;
}

} // namespace

// A decoder that holds 64 MiB of its answer in a private mapping among 500 others of long names
// (1.5 MB to read) and moves it
// below them all 2 ms after it answers (where a search that reads as it runs has read already) is
// searched standing still: each picture is no picture, and the decoder is ended, its memory let go,
// before the load is over.
TEST(DecoderBoundary, NothingHeldMovesOutOfTheSearch) {
  Pictures p;
  QProcess lesson;
  startHolding(lesson, QDir(p.dir.path()), "moves-mapping", p.files[0]);
  ASSERT_TRUE(lesson.waitForStarted());
  for (int load = 0; load < 3; ++load) {
    if (load > 0) lesson.write("\n");
    EXPECT_EQ(nextLine(lesson, 60'000), "481") << load;
    EXPECT_EQ(childrenOf(lesson.processId()), QList<pid_t>{}) << load;
    if (load == 0) passOverTheSummary(lesson);
  }
  endHolding(lesson);
}

// The decoder ends with the program that started it, however that ends: killed while the decoder
// works on a picture or while the decoder is stopped. (This process takes the orphans in, to see.)
TEST(DecoderLife, TheDecoderEndsWithItsLesson) {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  QTemporaryDir dir;
  QString slow = put(dir.filePath("slow.svg"),
                     "<svg xmlns='http://www.w3.org/2000/svg' width='2000' height='2000'>" +
                         QByteArray("<rect width='2000' height='2000'/>").repeated(100'000) + "</svg>");
  for (const int decoderSignal : {0, SIGSTOP}) {
    QProcess lesson;
    QDir(dir.path()).mkpath("copy" + QString::number(decoderSignal));
    const QString copy = dir.filePath("copy" + QString::number(decoderSignal) + "/");
    QFile::copy(binary("picture_probe"), copy + "picture_probe");
    QFile::copy(binary("tessalin-decoder"), copy + "tessalin-decoder");
    lesson.start(copy + "picture_probe", {"100", slow});
    ASSERT_TRUE(lesson.waitForStarted());
    QList<pid_t> decoders;
    QElapsedTimer timer;
    timer.start();
    while ((decoders = childrenOf(lesson.processId())).isEmpty() && timer.elapsed() < 30'000) QThread::msleep(10);
    ASSERT_EQ(decoders.size(), 1) << decoderSignal;
    // At work: confined, and so past tying its end to the lesson's.
    while (!contents(QString("/proc/%1/status").arg(decoders[0])).contains("Seccomp:\t2") && timer.elapsed() < 30'000)
      QThread::msleep(10);
    if (decoderSignal) ::kill(decoders[0], decoderSignal);
    ::kill(pid_t(lesson.processId()), SIGKILL);
    lesson.waitForFinished();
    EXPECT_TRUE(endsWithin(decoders[0], 5'000)) << decoderSignal;
    ::kill(decoders[0], SIGKILL);
    ::waitpid(decoders[0], nullptr, 0);
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// A decoder whose lesson was started from a terminal (its standard error) with its output to a
// file reaches neither: it types nothing into the terminal, writes nothing there or into the file
// and reads nothing typed there; and it stays tied to its lesson's end, however its calls spell
// what they ask (a high bit the kernel does not read beside the request).
TEST(DecoderLife, ItReachesNeitherItsLessonsTerminalNorOutputNorOutlivesIt) {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  QTemporaryDir dir;
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  ASSERT_TRUE(::grantpt(terminal) == 0 && ::unlockpt(terminal) == 0);
  const int side = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(side, 0);
  QFile::copy(binary("picture_probe"), dir.filePath("picture_probe"));
  QFile::copy(binary("tessalin-decoder"), dir.filePath("tessalin-decoder"));
  const QString outputFile = dir.filePath("output");
  int input[2];
  const int output = ::open(QFile::encodeName(outputFile).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_TRUE(::pipe2(input, O_CLOEXEC) == 0 && output >= 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, side, STDERR_FILENO);
  QByteArray program = QFile::encodeName(dir.filePath("picture_probe")), hold = "hold",
             picture = QFile::encodeName(put(dir.filePath("p.png"), plainPng(0xff123456)));
  char* arguments[] = {program.data(), hold.data(), picture.data(), nullptr};
  pid_t lesson = 0;
  ASSERT_EQ(::posix_spawn(&lesson, program.constData(), &actions, nullptr, arguments, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output);
  // Once the lesson has its picture, its decoder waits for the next.
  QElapsedTimer waited;
  waited.start();
  while (!contents(outputFile).contains("descriptors") && waited.elapsed() < 30'000) QThread::msleep(10);
  ASSERT_TRUE(contents(outputFile).startsWith("16x16")) << contents(outputFile).constData();
  const QList<pid_t> decoders = childrenOf(lesson);
  ASSERT_EQ(decoders.size(), 1);
  {
    Tracee tracee(decoders[0]);
    ASSERT_TRUE(tracee.attached());
    constexpr unsigned long long High = 1ull << 32;
    char buffer[256];
    EXPECT_EQ(tracee.call(SYS_ioctl, {STDERR_FILENO, High | TIOCSTI, Tracee::AtData}, "x"), -EPERM);
    EXPECT_LT(::read(side, buffer, sizeof buffer), 0) << "typed into the terminal";
    for (const unsigned fd : {STDOUT_FILENO, STDERR_FILENO}) tracee.call(SYS_write, {fd, Tracee::AtData, 4}, "MARK");
    const QByteArray typed = "typed by the learner\n";
    ASSERT_EQ(::write(terminal, typed.constData(), size_t(typed.size())), typed.size());
    pollfd line{side, POLLIN, 0};
    ASSERT_EQ(::poll(&line, 1, 5'000), 1); // there to be read
    for (const unsigned fd : {STDERR_FILENO, STDIN_FILENO, STDOUT_FILENO})
      EXPECT_LE(tracee.call(SYS_read, {fd, Tracee::AtData, 64}, QByteArray(64, '\0')), 0) << "read from " << fd;
    QThread::msleep(100);
    const ssize_t shown = ::read(terminal, buffer, sizeof buffer);
    EXPECT_FALSE(QByteArray(buffer, qMax<ssize_t>(0, shown)).contains("MARK")) << "written to the terminal";
    EXPECT_FALSE(contents(outputFile).contains("MARK")) << "written into the lesson's output";
    EXPECT_EQ(tracee.call(SYS_prctl, {High | PR_SET_PDEATHSIG, 0}), -EPERM);
    // The lesson killed while its decoder is held stopped: the decoder ends all the same.
    ::kill(lesson, SIGKILL);
    ::waitpid(lesson, nullptr, 0);
    EXPECT_TRUE(endsWithin(decoders[0], 5'000));
  }
  ::kill(decoders[0], SIGKILL);
  ::waitpid(decoders[0], nullptr, __WALL);
  for (const int fd : {terminal, side, input[1]}) ::close(fd);
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// Whatever a decoder does once it has declared the most work a picture may declare, and when the
// real decoder is stopped in the middle of a large picture, the lesson has its answer: within
// seconds of one that sleeps or is stopped, or that waits in the kernel for good (a thread made as
// vfork makes a process), and of one that spins once it has taken the processor time that work is
// given (within 15 s on an idle machine; on a busy one, where it has a share of a processor,
// within the wait's last resort).
TEST(DecoderLife, NoDecoderKeepsTheLessonWaitingPastTheBound) {
  constexpr qint64 Bound = 15'000, Start = 5'000; // stalls are given up well within this; the lesson's start
  constexpr qint64 LastResort = qint64(wire::DecoderAnswerSeconds) * 1000;
  Pictures p;
  // The load as the probe times it: its start, slow on a busy machine, lies outside.
  for (const auto& [lie, bound] :
       {std::pair{"sleep", Bound}, std::pair{"vfork-thread", Bound}, std::pair{"spin", LastResort + 1'000}}) {
    const ProbeRun run = probe(lie, p.files.mid(0, 1), 1);
    EXPECT_TRUE(run.endedWell) << lie << ": " << qPrintable(run.ending);
    EXPECT_EQ(run.loads, QStringList{"481"}) << lie;
    EXPECT_GE(run.slowest, 0) << lie;
    EXPECT_LT(run.slowest, bound) << lie;
  }
  // The real decoder, stopped once it has spent a fifth of a second on a photo of 48 megapixels.
  QTemporaryDir dir;
  QImage photo(8000, 6000, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
    for (int x = 0; x < photo.width(); ++x) line[x] = qRgb(x & 255, y & 255, (x * y) & 255);
  }
  const QString large = put(dir.filePath("large.jpg"), jpegOf(photo, true));
  QFile::copy(binary("picture_probe"), dir.filePath("picture_probe"));
  QFile::copy(binary("tessalin-decoder"), dir.filePath("tessalin-decoder"));
  QProcess lesson;
  QElapsedTimer waited;
  waited.start();
  lesson.start(dir.filePath("picture_probe"), {"1", large});
  ASSERT_TRUE(lesson.waitForStarted());
  QList<pid_t> decoders;
  while ((decoders = childrenOf(lesson.processId())).isEmpty() && waited.elapsed() < Start) QThread::msleep(5);
  ASSERT_EQ(decoders.size(), 1);
  while (!contents(QString("/proc/%1/status").arg(decoders[0])).contains("Seccomp:\t2") && waited.elapsed() < Start)
    QThread::msleep(5);
  const double confined = processorSecondsOf(decoders[0]);
  while (processorSecondsOf(decoders[0]) < confined + 0.2 && waited.elapsed() < Start) QThread::msleep(5);
  ::kill(decoders[0], SIGSTOP);
  waited.restart();
  ASSERT_TRUE(lesson.waitForFinished(int(Bound + Start)));
  EXPECT_LT(waited.elapsed(), Bound + Start); // the wait given up, and the program's end
  EXPECT_EQ(lesson.readAllStandardOutput().split('\n').value(0), "481");
}

// A decoder at work on a slow picture in small steps (15 ms of processor time every 1.5 s, for
// 8 s) is waited for, its first picture as its second, in a lesson that has run a while: its work
// is counted from its own start.
TEST(DecoderLife, ADecodersFirstPictureIsWaitedForAsItsSecond) {
  Pictures p;
  const ProbeRun run = probe("steps", p.files.mid(0, 1), 2, {"--worked"});
  ASSERT_TRUE(run.endedWell) << qPrintable(run.ending);
  EXPECT_EQ(run.loads, QStringList(2, p.seen[0]));
}

namespace {

// The address of an instruction in the process's code that jumps to itself (EB FE); 0 if none.
unsigned long long selfJumpIn(pid_t pid) {
  const int memory = ::open(QString("/proc/%1/mem").arg(pid).toUtf8().constData(), O_RDONLY | O_CLOEXEC);
  unsigned long long found = 0;
  for (const QByteArray& line : contents(QString("/proc/%1/maps").arg(pid)).split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    const QList<QByteArray> range = fields.value(0).split('-');
    if (found != 0 || fields.value(1) != "r-xp" || range.size() != 2) continue;
    const qint64 start = range[0].toLongLong(nullptr, 16), end = range[1].toLongLong(nullptr, 16);
    QByteArray code(end - start, '\0');
    if (::pread(memory, code.data(), size_t(code.size()), start) != code.size()) continue;
    if (const qsizetype at = code.indexOf("\xEB\xFE"); at >= 0) found = start + at;
  }
  ::close(memory);
  return found;
}

char stateOf(pid_t pid) {
  const QByteArray stat = contents(QString("/proc/%1/stat").arg(pid));
  return stat.isEmpty() ? 'X' : stat.mid(stat.lastIndexOf(')') + 2, 1).front();
}

} // namespace

// A decoder that ignores the signal of its processor limit and spins, answering (two threads of a
// lying decoder that declared no work) or waiting for work (the real one, made to spin from inside),
// is ended once it has taken the time it was allowed and a few seconds; the next picture loads.
TEST(DecoderLife, NoDecoderRunsPastItsProcessorTime) {
  constexpr double FewSeconds = 3;
  Pictures p;
  const ProbeRun run = probe("spin-ignoring", p.files.mid(0, 1), 1);
  ASSERT_TRUE(run.endedWell) << qPrintable(run.ending);
  EXPECT_EQ(run.loads, QStringList{"481"});
  EXPECT_GT(run.spent, 0);
  EXPECT_LT(run.spent, wire::DecoderBaseProcessorSeconds + FewSeconds);

  ASSERT_FALSE(decodeApart(plainPng(0xff336699)).isEmpty());
  const pid_t decoder = pid_t(decoderProcessId());
  const double allowed = processorSecondsOf(decoder) + lastPictureProcessorSeconds();
  {
    Tracee tracee(decoder);
    ASSERT_TRUE(tracee.attached());
    const unsigned long long spin = selfJumpIn(decoder);
    ASSERT_NE(spin, 0u);
    const QByteArray ignored = bytesOf(std::array<quint64, 4>{1 /* SIG_IGN */, 0, 0, 0}); // a kernel sigaction
    ASSERT_EQ(tracee.call(SYS_rt_sigaction, {SIGXCPU, Tracee::AtData, 0, 8}, ignored), 0);
    ASSERT_TRUE(tracee.resumeAt(spin));
  }
  // Bounded by the decoder's own processor time, which a busy machine only slows; the clock's
  // bound guards against a hang alone.
  double spent = 0;
  QElapsedTimer waited;
  waited.start();
  while (stateOf(decoder) != 'Z' && stateOf(decoder) != 'X' && spent < allowed + FewSeconds &&
         waited.elapsed() < 600'000) {
    spent = qMax(spent, processorSecondsOf(decoder));
    QThread::msleep(20);
  }
  EXPECT_TRUE(stateOf(decoder) == 'Z' || stateOf(decoder) == 'X') << "spun for " << spent << " s";
  EXPECT_LT(spent, allowed + FewSeconds);
  EXPECT_FALSE(decodeApart(plainPng(0xff336699)).isEmpty());
}

// A decoder whose lesson ended before it could tie its end to the lesson's (it is no longer its
// parent) ends at once, without reading anything.
TEST(DecoderLife, ADecoderStartedForALessonThatEndedEndsAtOnce) {
  QProcess decoder;
  decoder.start(binary("tessalin-decoder"), {"1"});
  ASSERT_TRUE(decoder.waitForFinished(10'000));
  EXPECT_EQ(decoder.exitStatus(), QProcess::NormalExit);
}

// A decoder ended while it waited for work (killed, or killed while it reads) is started again
// for the next picture, which loads.
TEST(DecoderLife, ADecoderEndedWhileIdleIsStartedAgain) {
  const QByteArray picture = plainPng(0xff996633);
  for (int i = 0; i < 40; ++i) {
    ASSERT_FALSE(decodeApart(picture).isEmpty()) << i;
    ::kill(pid_t(decoderProcessId()), SIGKILL);
    EXPECT_EQ(errorOf([&] { decodeApart(picture); }), 0) << i;
  }
}

// A decoder that ends as soon as it has a request (before it says the work its picture declares)
// is started again once for that picture; the second ending so too, the picture is no picture.
TEST(DecoderLife, ADecoderEndedOnTakingTheRequestIsStartedAgainOnce) {
  Pictures p;
  const ProbeRun run = probe("ends-on-request", p.files.mid(0, 2), 1);
  ASSERT_TRUE(run.endedWell) << qPrintable(run.ending);
  EXPECT_EQ(run.loads, QStringList(2, "481"));
  EXPECT_EQ(run.starts, 4);
}

// A decoder whose start takes 1.5 s of processor time (a slow machine, fonts without a cache) has
// the start's own allowance, whatever the decoder before it had: each picture is shown, each by a
// decoder of its own, the first of the lesson's included.
TEST(DecoderLife, ADecoderSlowToStartShowsItsPictures) {
  Pictures p;
  const ProbeRun run = probe("slow-start", p.files, 1);
  ASSERT_TRUE(run.endedWell) << qPrintable(run.ending);
  EXPECT_EQ(run.loads, p.seen);
  EXPECT_EQ(run.starts, 3);
}

namespace {

// Starts the program where the system refuses user namespaces (unshare fails with EPERM, as where
// they are switched off, for the processes it starts too), its standard input and output those
// given; and, asked, where the kernel gives a system-call filter no listener (as before Linux 5.0).
pid_t startWithoutUserNamespaces(const QStringList& arguments, int input, int output, bool noListener) {
  QList<QByteArray> held;
  QList<char*> argv;
  for (const QString& a : arguments) held << QFile::encodeName(a);
  for (QByteArray& a : held) argv << a.data();
  argv << nullptr;
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_unshare, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_seccomp, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, __u32(noListener ? SECCOMP_FILTER_FLAG_NEW_LISTENER : 0), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{sizeof code / sizeof code[0], code};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0)
      ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

} // namespace

// Where the system refuses user namespaces, the lesson bounds the decoder's threads itself, at
// work and idle: a decoder that waits for work and makes thread after thread is let make them up
// to its bound and is ended, and reaped, at the first it asks for past it; where the kernel gives
// its filter no listener to ask, it is ended, and reaped, within a few looks of the lesson's once
// it has more than its bound.
TEST(DecoderConfinement, AnIdleDecoderKeepsNoMoreThreadsWithoutAUserNamespace) {
  for (const bool asks : {true, false}) {
    QTemporaryDir dir;
    QFile::copy(binary("picture_probe"), dir.filePath("picture_probe"));
    QFile::copy(binary("tessalin-decoder"), dir.filePath("tessalin-decoder"));
    const QString outputFile = dir.filePath("output");
    const int output = ::open(QFile::encodeName(outputFile).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    int input[2];
    ASSERT_TRUE(output >= 0 && ::pipe2(input, O_CLOEXEC) == 0);
    const pid_t lesson = startWithoutUserNamespaces(
        {dir.filePath("picture_probe"), "hold", put(dir.filePath("p.png"), plainPng(0xff123456))}, input[0], output,
        !asks);
    ASSERT_GT(lesson, 0);
    ::close(input[0]);
    ::close(output);
    QElapsedTimer waited;
    waited.start();
    while (!contents(outputFile).contains("descriptors") && waited.elapsed() < 60'000) QThread::msleep(10);
    ASSERT_TRUE(contents(outputFile).startsWith("16x16")) << contents(outputFile).constData();
    const QList<pid_t> decoders = childrenOf(lesson);
    ASSERT_EQ(decoders.size(), 1);
    const pid_t decoder = decoders[0];
    ASSERT_EQ(linkOf(QString("/proc/%1/ns/user").arg(decoder)), linkOf("/proc/self/ns/user"));
    QList<pid_t> made;
    {
      Tracee tracee(decoder);
      ASSERT_TRUE(tracee.attached() && tracee.holdNewThreads());
      for (int i = 0; i < 3000; ++i) {
        const long thread = tracee.call(SYS_clone, {LibraryThread, 0, 0, 0, 0});
        if (thread <= 0) break; // refused, or ended
        made << pid_t(thread);
      }
      if (asks) {
        EXPECT_EQ(made.size(), wire::DecoderThreads - 1) << "its first thread beside them";
        EXPECT_EQ(statusOf(decoder, "Threads").toInt(), wire::DecoderThreads);
      } else {
        EXPECT_GT(made.size(), wire::DecoderThreads);
      }
    }
    // The end of each thread traced is this process's to see first; then the lesson reaps it.
    waited.restart();
    while (stateOf(decoder) != 'X' && waited.elapsed() < 10'000) {
      const QDir tasks(QString("/proc/%1/task").arg(decoder));
      for (const QString& thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ::waitpid(thread.toInt(), nullptr, __WALL | WNOHANG);
      QThread::msleep(10);
    }
    EXPECT_EQ(stateOf(decoder), 'X') << "state " << stateOf(decoder) << " with " << made.size() << " threads made";
    if (stateOf(decoder) != 'X') ::kill(decoder, SIGKILL);
    ::close(input[1]);
    int status = -1;
    ::waitpid(lesson, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

// A decoder that asks the lesson for each thread it makes: threads made and ended again and again,
// four at a time, for half a second of its processor time, are each made; then at one fewer than
// it may have, 62 threads asking at once again and again get at most one more made (never more
// alive than the limit), and the next asked ends the decoder within a second of its processor
// time. Answering cost the lesson less processor time than asking cost the decoder.
TEST(DecoderConfinement, ADecoderAskingPastItsThreadsIsEnded) {
  Pictures p;
  const ProbeRun honest = probe({}, p.files.mid(0, 1), 1);
  ASSERT_TRUE(honest.endedWell) << qPrintable(honest.ending);
  const ProbeRun run = probe("threads-past-limit", p.files.mid(0, 1), 1);
  ASSERT_TRUE(run.endedWell) << qPrintable(run.ending);
  EXPECT_EQ(run.loads, QStringList{"481"});
  EXPECT_GT(run.madeAndEnded, 0); // each made: the decoder went on
  EXPECT_LE(run.made, 1);
  EXPECT_LT(run.spent, 0.5 + 1); // its asking's processor time: half a second made and ended, then the rest
  EXPECT_LT(run.processor - honest.processor, run.spent * 1000)
      << run.madeAndEnded << " made and ended, the lesson " << run.processor << " ms beside " << honest.processor;
}
