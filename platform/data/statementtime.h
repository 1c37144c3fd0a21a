#pragma once
// The time a statement of ours may run, counted in the processor time of the thread that runs
// it: a busy machine slows a statement without refusing it, and a statement that keeps the
// processor that long on an idle machine is stopped.
#include <chrono>

struct sqlite3;

namespace vb::data {

// The processor time the calling thread has used.
struct ThreadProcessorClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ThreadProcessorClock>;
  static constexpr bool is_steady = true;
  static time_point now() noexcept;
};

// The sanitizers' run time takes many times the processor time of each allocation, and SQLite
// allocates at every step: a build with them has as many times the time, so that its bound stops
// the same work.
#if defined(__SANITIZE_ADDRESS__)
constexpr int SanitizerSlowdown = 3;
#else
constexpr int SanitizerSlowdown = 1;
#endif
constexpr auto StatementTime = std::chrono::seconds(2) * SanitizerSlowdown;

// A statement on db is interrupted (SQLITE_INTERRUPT) once its thread has used StatementTime
// since the last startStatement() on that thread.
void boundStatementTime(sqlite3* db);
void startStatement();

// While one lives, its thread runs a statement on db in its time (startStatement()), and a watch
// outside the work reads the thread's processor clock several times a second: once the thread is
// past its end (its statement's time, or where a shared bound living on it stops its work) the watch
// interrupts db, and every connection another StatementRun of the thread names, and marks the
// thread stopped, which the file layer's walks and pastStatementTime() look at. So work that
// nothing counts (inside one call of SQLite or of the system) still ends there.
class StatementRun {
public:
  explicit StatementRun(sqlite3* db);
  ~StatementRun();
  StatementRun(const StatementRun&) = delete;
  StatementRun& operator=(const StatementRun&) = delete;

private:
  sqlite3* m_db;
};
// True once the statement running on this thread is past its time.
bool pastStatementTime();
// Counts steps of work of ours that SQLite waits on (a file layer's walk), and looks at the bound
// as often as SQLite does: true once it is reached. The work then stops itself, and the error
// SQLite reports for it is the bound's (stoppedAtBound()) until the next statement's time begins.
bool stopsAtBound(long long steps);
bool stoppedAtBound();

// While one lives, the statements its thread starts share one bound, counted from its making, and
// the watch above looks at its thread all along (its end the last resort): a
// check made of many statements is bounded as a whole, whatever it is made of. One made while
// another lives shares the other's. The work it does decides: SQLite's steps, and what countWork
// adds for the work that is no step (parsing, the names a journal leads to), calibrated so that
// SharedWork takes an idle machine about StatementTime. So the same file gets the same answer on
// an idle machine and a busy one, and where the machine counts as ours the processor time its
// host gives others (a virtual machine that reports no stolen time). Processor time is the last
// resort: whatever the work, the answer comes within SharedTimeLastResort. The work stops at half
// of it (WorkStoppedAt), whatever it is doing, so that what SQLite does to let go of what it made
// by then, which nothing interrupts and which costs it no more than the making, fits in the rest.
constexpr long long SharedWork = 90'000'000;
constexpr auto SharedTimeLastResort = 10 * StatementTime;
constexpr auto WorkStoppedAt = SharedTimeLastResort / 2;
// Tests only: the work stopped at this much instead (zero: WorkStoppedAt again).
void setWorkStoppedAtForTests(std::chrono::nanoseconds stoppedAt);
void countWork(long long steps);
// The work counted in the shared bound living on this thread; 0 where none lives.
long long sharedWorkDone();

class OneStatementTime {
public:
  OneStatementTime();
  ~OneStatementTime();
  OneStatementTime(const OneStatementTime&) = delete;
  OneStatementTime& operator=(const OneStatementTime&) = delete;

private:
  bool m_outermost;
};

} // namespace vb::data
