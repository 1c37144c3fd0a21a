#include "platform/data/statementtime.h"
#include <ctime>
#include <sqlite3.h>

namespace vb::data {

ThreadProcessorClock::time_point ThreadProcessorClock::now() noexcept {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
}

namespace {

// SQLite calls its progress handler every this many steps.
constexpr int ProgressSteps = 1000;

// When the statement running now on this thread must have ended.
thread_local ThreadProcessorClock::time_point t_statementEnd;
// A OneStatementTime lives on this thread: startStatement() leaves its end as it is.
thread_local bool t_shared = false;
// The work done in it so far, in SQLite's steps.
thread_local long long t_sharedWork = 0;
// Work of ours stopped for the bound since the statement's time began.
thread_local bool t_stopped = false;

// Called by SQLite every thousand steps of a statement; non-zero interrupts it.
int pastStatementEnd(void*) {
  countWork(ProgressSteps);
  return pastStatementTime();
}

} // namespace

void boundStatementTime(sqlite3* db) { sqlite3_progress_handler(db, ProgressSteps, &pastStatementEnd, nullptr); }

void startStatement() {
  if (t_shared) return;
  t_statementEnd = ThreadProcessorClock::now() + StatementTime;
  t_stopped = false;
}

bool pastStatementTime() {
  if (t_shared && t_sharedWork >= SharedWork) return true;
  const auto now = ThreadProcessorClock::now();
  return now > (t_shared ? t_statementEnd - StatementTime + SharedTimeLastResort : t_statementEnd);
}

bool stopsAtBound(long long steps) {
  // The clock is looked at as often as SQLite's progress calls look at it.
  thread_local long long sinceLooked = 0;
  countWork(steps);
  if (t_stopped || (sinceLooked += steps) < ProgressSteps) return t_stopped;
  sinceLooked = 0;
  return t_stopped = pastStatementTime();
}

bool stoppedAtBound() { return t_stopped; }

void countWork(long long steps) {
  if (t_shared) t_sharedWork += steps;
}

long long sharedWorkDone() { return t_shared ? t_sharedWork : 0; }

OneStatementTime::OneStatementTime() : m_outermost(!t_shared) {
  startStatement();
  if (m_outermost) t_sharedWork = 0;
  t_shared = true;
}

OneStatementTime::~OneStatementTime() {
  if (!m_outermost) return;
  t_shared = false;
  t_stopped = false; // what stopped for its bound is over with it
}

} // namespace vb::data
