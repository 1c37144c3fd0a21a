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

// Called by SQLite as a statement runs; non-zero interrupts it.
int pastStatementEnd(void*) { return pastStatementTime(); }

} // namespace

void boundStatementTime(sqlite3* db) { sqlite3_progress_handler(db, 1000, &pastStatementEnd, nullptr); }

void startStatement() {
  if (!t_shared) t_statementEnd = ThreadProcessorClock::now() + StatementTime;
}

bool pastStatementTime() { return ThreadProcessorClock::now() > t_statementEnd; }

OneStatementTime::OneStatementTime() : m_outermost(!t_shared) {
  startStatement();
  t_shared = true;
}

OneStatementTime::~OneStatementTime() {
  if (m_outermost) t_shared = false;
}

} // namespace vb::data
