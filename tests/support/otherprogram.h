#pragma once
// Another program working on a database file meanwhile: the test program started again as a child
// process with an SQLite connection of its own, running the statements it is given one at a time.
// Its locks are those of a separate process, and they end with it.
#include <QString>
#include <sys/types.h>

class OtherProgram {
public:
  explicit OtherProgram(const QString& databasePath);
  ~OtherProgram();
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  // Runs sql in the other program; true when it succeeded.
  bool exec(const QString& sql);

  // The child's part: main hands it the arguments when they are {program, Flag, path}.
  static constexpr const char* Flag = "--other-program";
  static int serve(const char* databasePath);

private:
  pid_t m_pid = -1;
  int m_commands = -1, m_answers = -1;
};
