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

// When the statement running now on this thread must have ended.
thread_local ThreadProcessorClock::time_point t_statementEnd;
// A OneStatementTime lives on this thread: startStatement() leaves its end as it is.
thread_local bool t_shared = false;
// The work done in it so far, in SQLite's steps.
thread_local long long t_sharedWork = 0;

// Called by SQLite every thousand steps of a statement; non-zero interrupts it.
int pastStatementEnd(void*) {
  countWork(1000);
  return pastStatementTime();
}

} // namespace

void boundStatementTime(sqlite3* db) { sqlite3_progress_handler(db, 1000, &pastStatementEnd, nullptr); }

void startStatement() {
  if (!t_shared) t_statementEnd = ThreadProcessorClock::now() + StatementTime;
}

bool pastStatementTime() {
  const auto now = ThreadProcessorClock::now();
  if (!t_shared) return now > t_statementEnd;
  return (now > t_statementEnd && t_sharedWork >= SharedWork) ||
         now > t_statementEnd - StatementTime + SharedTimeLastResort;
}

void countWork(long long steps) {
  if (t_shared) t_sharedWork += steps;
}

OneStatementTime::OneStatementTime() : m_outermost(!t_shared) {
  startStatement();
  if (m_outermost) t_sharedWork = 0;
  t_shared = true;
}

OneStatementTime::~OneStatementTime() {
  if (m_outermost) t_shared = false;
}

} // namespace vb::data
