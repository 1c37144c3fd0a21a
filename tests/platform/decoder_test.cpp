// The boundary between a lesson and its picture decoder, both ways: the lesson takes nothing from
// a decoder that lies but a picture in the form it asked for, and the decoder, once started, can
// do nothing but decode and ends with its lesson.
#include "platform/decoderprocess.h"
#include "platform/errors.h"
#include "platform/picture.h"
#include "tests/support/errorof.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vb;

namespace {

QString binary(const QString& name) {
  return QCoreApplication::applicationDirPath() + "/" + name;
}

QByteArray png(QRgb colour, int side = 16) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QString put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
  return path;
}

QByteArray contents(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

// A copy of the probe program beside a decoder (the real one, or the lying one told its lie),
// run over the files: what it said of each load, and how it ended.
struct ProbeRun {
  QStringList loads;
  int descriptors = -1;
  bool endedWell = false;
  QString ending;
};

ProbeRun probe(const QString& lie, const QStringList& files, int rounds) {
  QTemporaryDir dir;
  QFile::copy(binary("picture_probe"), dir.filePath("picture_probe"));
  QFile::copy(binary(lie.isEmpty() ? "tessalin-decoder" : "lying_decoder"), dir.filePath("tessalin-decoder"));
  put(dir.filePath("lie"), lie.toUtf8());
  QProcess process;
  process.start(dir.filePath("picture_probe"), QStringList{QString::number(rounds)} + files);
  ProbeRun run;
  process.waitForFinished(180'000);
  run.endedWell = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  run.ending = QString("status %1, code %2: %3")
                   .arg(process.exitStatus())
                   .arg(process.exitCode())
                   .arg(QString::fromUtf8(process.readAllStandardError()).right(400));
  for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
    if (line.startsWith("descriptors ")) run.descriptors = line.mid(12).toInt();
    else run.loads << line;
  return run;
}

struct Pictures {
  QTemporaryDir dir;
  QStringList files; // red, green, blue
  QStringList seen;  // what each shows, as the probe says it
  Pictures() {
    for (const QRgb colour : {0xffff0000u, 0xff00ff00u, 0xff0000ffu}) {
      files << put(dir.filePath(QString::number(colour, 16) + ".png"), png(colour));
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

// A decoder that answers with anything but a sealed memory file of exactly its picture's size,
// described in sizes that cannot overflow, within the pixel bound, with one descriptor, is no
// picture: the lesson shows no picture, does not end, and holds nothing of the answer after.
TEST(DecoderBoundary, ALyingAnswerIsNoPictureAndLeavesNothingHeld) {
  Pictures p;
  const ProbeRun honest = probe({}, p.files, 1);
  ASSERT_TRUE(honest.endedWell) << qPrintable(honest.ending);
  const struct {
    const char* lie;
    int rounds;
  } cases[] = {{"regular-file", 2}, {"overflow", 2}, {"descriptors", 40}, {"past-bound", 1}, {"larger-file", 2}};
  for (const auto& c : cases) {
    const ProbeRun run = probe(c.lie, p.files, c.rounds);
    EXPECT_TRUE(run.endedWell) << c.lie << ": " << qPrintable(run.ending);
    EXPECT_EQ(run.loads, QStringList(3 * c.rounds, "481")) << c.lie;
    EXPECT_LE(run.descriptors, honest.descriptors) << c.lie;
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

namespace {

// The running decoder, stopped under ptrace as a debugger stops it, made to call the system from
// where it waits for work.
class Tracee {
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

  // The call's result (a negative errno when it failed); the data, when given, lies in the
  // decoder's stack below where it waits, and `atData` is its address there.
  long call(long number, std::initializer_list<unsigned long long> arguments, const QByteArray& data = {}) {
    user_regs_struct regs = m_saved;
    const unsigned long long at = (m_saved.rsp - 8192) & ~15ull;
    for (qsizetype i = 0; i < data.size(); i += 8) {
      long word = 0;
      std::memcpy(&word, data.constData() + i, size_t(qMin<qsizetype>(8, data.size() - i)));
      if (::ptrace(PTRACE_POKEDATA, m_pid, reinterpret_cast<void*>(at + i), reinterpret_cast<void*>(word)) != 0)
        return -9999;
    }
    unsigned long long* registers[] = {&regs.rdi, &regs.rsi, &regs.rdx, &regs.r10, &regs.r8, &regs.r9};
    int slot = 0;
    for (const unsigned long long a : arguments) *registers[slot++] = a == AtData ? at : a;
    regs.rax = number;
    regs.orig_rax = ~0ull;
    regs.rip = m_call;
    int status = 0;
    if (::ptrace(PTRACE_SETREGS, m_pid, nullptr, &regs) != 0 || ::ptrace(PTRACE_SINGLESTEP, m_pid, nullptr, nullptr) != 0 ||
        ::waitpid(m_pid, &status, __WALL) != m_pid || !WIFSTOPPED(status) ||
        ::ptrace(PTRACE_GETREGS, m_pid, nullptr, &regs) != 0)
      return -9998;
    return long(regs.rax);
  }
  static constexpr unsigned long long AtData = ~0ull - 1;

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

} // namespace

// Once started, the decoder runs with an environment, descriptors and a working folder of its
// own, and every call that would reach past decoding is refused by the system, made from inside it.
TEST(DecoderConfinement, TheDecoderCanDoNothingButDecode) {
  QTemporaryDir dir;
  ASSERT_FALSE(decodeApart(png(0xff336699)).isEmpty());
  const pid_t decoder = pid_t(decoderProcessId());
  ASSERT_GT(decoder, 0);
  const QString proc = QString("/proc/%1/").arg(decoder);
  EXPECT_EQ(environmentOf(decoder), (QStringList{"QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8"}));
  // Past its socket, only what it made itself: the toolkit's event descriptor, the memory file of
  // the answer it may not have closed yet.
  for (const QString& fd : QDir(proc + "fd").entryList(QDir::Files | QDir::System)) {
    const QString target = linkOf(proc + "fd/" + fd);
    if (fd.toInt() > 3) {
      EXPECT_TRUE(target.startsWith("anon_inode:") || target.startsWith("/memfd:")) << qPrintable(target);
    }
  }
  EXPECT_EQ(linkOf(proc + "fd/0"), "/dev/null");
  EXPECT_EQ(linkOf(proc + "cwd"), "/");
  const QByteArray status = contents(proc + "status");
  EXPECT_TRUE(status.contains("NoNewPrivs:\t1")) << status.constData();
  EXPECT_TRUE(status.contains("Seccomp:\t2")) << status.constData();

  Tracee tracee(decoder);
  ASSERT_TRUE(tracee.attached());
  EXPECT_EQ(tracee.call(SYS_getpid, {}), decoder); // the way of calling works
  const QByteArray written = (dir.filePath("written") + QChar('\0')).toUtf8();
  const QByteArray unlimited(16, '\xff');
  const struct {
    const char* what;
    long number;
    std::initializer_list<unsigned long long> arguments;
    QByteArray data;
  } calls[] = {
      {"fork", SYS_fork, {}, {}},
      {"clone a process", SYS_clone, {SIGCHLD, 0, 0, 0, 0}, {}},
      {"signal the lesson", SYS_kill, {unsigned(::getpid()), SIGCONT}, {}},
      {"trace the lesson", SYS_ptrace, {PTRACE_ATTACH, unsigned(::getpid()), 0, 0}, {}},
      {"open a file for writing", SYS_openat, {unsigned(AT_FDCWD), Tracee::AtData, O_WRONLY | O_CREAT, 0600}, written},
      {"make a socket", SYS_socket, {AF_UNIX, SOCK_STREAM, 0}, {}},
      {"make a socket pair", SYS_socketpair, {AF_UNIX, SOCK_STREAM, 0, Tracee::AtData}, QByteArray(8, '\0')},
      {"lift its processor limit", SYS_setrlimit, {RLIMIT_CPU, Tracee::AtData}, unlimited},
      {"lift its processor limit by prlimit", SYS_prlimit64, {0, RLIMIT_CPU, Tracee::AtData, 0}, unlimited},
      {"lift its memory limit", SYS_prlimit64, {0, RLIMIT_DATA, Tracee::AtData, 0}, unlimited},
      {"leave its lesson's end", SYS_prctl, {PR_SET_PDEATHSIG, 0}, {}},
  };
  for (const auto& c : calls) {
    const long result = tracee.call(c.number, c.arguments, c.data);
    EXPECT_EQ(result, -EPERM) << c.what;
    if (result > 0 && (c.number == SYS_fork || c.number == SYS_clone)) ::kill(pid_t(result), SIGKILL);
  }
  EXPECT_FALSE(QFile::exists(dir.filePath("written")));
  ::kill(decoder, SIGKILL);
  EXPECT_FALSE(decodeApart(png(0xff336699)).isEmpty()); // another decoder, for the next picture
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
  const QByteArray picture = png(0xff996633);
  for (int i = 0; i < 40; ++i) {
    ASSERT_FALSE(decodeApart(picture).isEmpty()) << i;
    ::kill(pid_t(decoderProcessId()), SIGKILL);
    EXPECT_EQ(errorOf([&] { decodeApart(picture); }), 0) << i;
  }
}
