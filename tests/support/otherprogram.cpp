/*
 * Runs SQL in a child process over two pipes. The constructor forks and executes the same binary
 * with Flag, which leads to serve. Then exec sends a four-byte length and the UTF-8 text, and
 * blocks until serve has run the statement and answered with one byte.
 */
#include "tests/support/otherprogram.h"
#include <QFile>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A pipe may deliver fewer bytes than asked for, so this reads on until size is reached. End of
// input gives false, which ends serve's loop or makes exec fail.
bool readAll(int fd, void* data, size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

} // namespace

// One length-prefixed statement in on standard input, one result byte out on standard output,
// until the test closes the pipe.
int OtherProgram::serve(const char* databasePath) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(databasePath, &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_busy_timeout(db, 5000);
  quint32 size = 0;
  while (readAll(STDIN_FILENO, &size, sizeof size)) {
    QByteArray sql(qsizetype(size), '\0');
    if (!readAll(STDIN_FILENO, sql.data(), size)) break;
    const char ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (::write(STDOUT_FILENO, &ok, 1) != 1) break;
  }
  sqlite3_close(db);
  return 0;
}

// Started afresh rather than only forked: a copy of this process would share its SQLite state.
OtherProgram::OtherProgram(const QString& databasePath) {
  int commands[2], answers[2];
  // Close-on-exec keeps the original pipe ends out of the new program; the dup2 copies lose the
  // flag and stay open. A child still holding the write end of commands would never see its input
  // end.
  if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) return;
  const QByteArray path = QFile::encodeName(databasePath);
  m_pid = ::fork();
  if (m_pid == 0) {
    ::dup2(commands[0], STDIN_FILENO);
    ::dup2(answers[1], STDOUT_FILENO);
    ::execl("/proc/self/exe", "other-program", Flag, path.constData(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(commands[0]);
  ::close(answers[1]);
  m_commands = commands[1];
  m_answers = answers[0];
}

OtherProgram::~OtherProgram() {
  // Closed before the wait: serve returns at the end of its input, and waitpid would otherwise
  // block.
  if (m_commands >= 0) ::close(m_commands);
  if (m_answers >= 0) ::close(m_answers);
  if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
}

bool OtherProgram::exec(const QString& sql) {
  const QByteArray text = sql.toUtf8();
  const quint32 size = quint32(text.size());
  char ok = 0;
  return m_pid > 0 && ::write(m_commands, &size, sizeof size) == sizeof size &&
         ::write(m_commands, text.constData(), text.size()) == text.size() && readAll(m_answers, &ok, 1) && ok;
}
