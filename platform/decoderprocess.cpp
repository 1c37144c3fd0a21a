#include "platform/decoderprocess.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/picturewire.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vb {
namespace {

class Decoder {
public:
  // The answer of the decoder to one picture's bytes: false when it gave none in time or ended.
  bool ask(const QByteArray& bytes, wire::Answer* answer, int* pixels) {
    const int input = wire::sealedMemoryFile("picture-bytes", bytes);
    if (input < 0) return false;
    const char request = 'd';
    bool sent = (m_pid != 0 || start()) && wire::send(m_socket, &request, 1, input);
    if (!sent) { // one that ended while it waited for work (ended from outside) is started again
      end();
      sent = start() && wire::send(m_socket, &request, 1, input);
    }
    ::close(input);
    if (sent && answered() && wire::receive(m_socket, answer, sizeof *answer, pixels)) return true;
    end();
    return false;
  }
  qint64 pid() const { return m_pid; }

private:
  bool start() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return false;
    // Kept above the decoder's number, so that placing it there clears its close-on-exec flag.
    const int child = ::fcntl(ends[1], F_DUPFD_CLOEXEC, wire::DecoderSocket + 1);
    ::close(ends[1]);
    QByteArray program = QFile::encodeName(QCoreApplication::applicationDirPath() + "/tessalin-decoder");
    char* arguments[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, child, wire::DecoderSocket);
    pid_t pid = 0;
    const bool started = child >= 0 && ::posix_spawn(&pid, program.constData(), &actions, nullptr, arguments, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (child >= 0) ::close(child);
    if (!started) {
      ::close(ends[0]);
      return false;
    }
    m_pid = pid;
    m_socket = ends[0];
    return true;
  }

  // Ends the decoder whatever it is doing; the next picture starts another.
  void end() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    if (m_socket >= 0) ::close(m_socket);
    m_pid = 0;
    m_socket = -1;
  }

  // Whether the answer came within the liveness bound (or the decoder ended, which the read tells).
  bool answered() const {
    const QDeadlineTimer deadline(DecoderAnswerWait);
    pollfd socket{m_socket, POLLIN, 0};
    for (;;) {
      const int ready = ::poll(&socket, 1, int(deadline.remainingTime()));
      if (ready > 0) return true;
      if (ready == 0 || errno != EINTR) return false;
    }
  }

  static constexpr qint64 DecoderAnswerWait = qint64(wire::DecoderAnswerSeconds) * 1000;
  qint64 m_pid = 0;
  int m_socket = -1;
};

QMutex decoderLock;
Decoder decoder;

} // namespace

Picture decodeApart(const QByteArray& bytes) {
  if (bytes.size() > FileReadLimit) throw RuntimeError::invalidPicture();
  wire::Answer answer;
  int pixels = -1;
  {
    QMutexLocker lock(&decoderLock);
    if (!decoder.ask(bytes, &answer, &pixels)) throw RuntimeError::invalidPicture();
  }
  Picture picture;
  if (answer.decoded && pixels >= 0) picture = wire::pictureOf(answer, pixels);
  if (pixels >= 0) ::close(pixels);
  if (picture.isEmpty()) throw RuntimeError::invalidPicture();
  return picture;
}

qint64 decoderProcessId() {
  QMutexLocker lock(&decoderLock);
  return decoder.pid();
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
  const String local = drives::toLocal(windowsPath);
  // Held whole: the bytes read are the bytes decoded.
  Picture pic = decodeApart(readRegularFile(local, RuntimeError::invalidPicture()));
  pic.path = drives::toWindows(local);
  return pic;
}

} // namespace vb
