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

// Called by SQLite as a statement runs; non-zero interrupts it.
int pastStatementEnd(void*) { return ThreadProcessorClock::now() > t_statementEnd; }

} // namespace

void boundStatementTime(sqlite3* db) { sqlite3_progress_handler(db, 1000, &pastStatementEnd, nullptr); }

void startStatement() { t_statementEnd = ThreadProcessorClock::now() + StatementTime; }

} // namespace vb::data
