#include "platform/data/statementtime.h"
#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace vb::data {

ThreadProcessorClock::time_point ThreadProcessorClock::now() noexcept {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
}

namespace {

// SQLite calls its progress handler every this many steps.
constexpr int ProgressSteps = 1000;
// How often the watch reads the processor clock of a thread it watches.
constexpr auto WatchInterval = std::chrono::milliseconds(100);

std::atomic<long long> s_workStoppedAtForTests{0};
ThreadProcessorClock::duration workStoppedAt() {
  const long long forTests = s_workStoppedAtForTests.load(std::memory_order_relaxed);
  return forTests ? ThreadProcessorClock::duration(forTests) : WorkStoppedAt;
}

// When the statement running now on this thread must have ended.
thread_local ThreadProcessorClock::time_point t_statementEnd;
// When the shared bound living on this thread began.
thread_local ThreadProcessorClock::time_point t_sharedStart;
// A OneStatementTime lives on this thread: startStatement() leaves its end as it is.
thread_local bool t_shared = false;
// The work done in it so far, in SQLite's steps.
thread_local long long t_sharedWork = 0;
// Work of ours stopped for the bound since the statement's time began.
thread_local bool t_stopped = false;

// What the watch knows of one thread; its lock guards all but stopped.
struct Watched {
  Watched() { clockKnown = ::pthread_getcpuclockid(::pthread_self(), &clock) == 0; }
  clockid_t clock{};
  bool clockKnown;
  long long end = LLONG_MAX;        // on the thread's processor clock, in nanoseconds
  int depth = 0;                    // OneStatementTimes and StatementRuns living on it
  std::vector<sqlite3*> statements; // the connections its StatementRuns run on
  std::atomic<bool> stopped{false}; // past its end, set by the watch
};

class Watch {
public:
  ~Watch() {
    {
      const std::lock_guard locked(m_lock);
      m_ending = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

  std::mutex& lock() { return m_lock; }

  // Called with the lock held.
  void watch(Watched* w) {
    m_threads.push_back(w);
    if (!m_thread.joinable()) m_thread = std::thread(&Watch::run, this);
    m_wake.notify_all();
  }
  void forget(Watched* w) { m_threads.erase(std::find(m_threads.begin(), m_threads.end(), w)); }

private:
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::vector<Watched*> m_threads; // those with something living on them
  bool m_ending = false;
  std::thread m_thread;

  void run() {
    std::unique_lock locked(m_lock);
    while (!m_ending) {
      if (m_threads.empty()) m_wake.wait(locked);
      else m_wake.wait_for(locked, WatchInterval);
      for (Watched* w : m_threads) {
        timespec t{};
        if (!w->clockKnown || ::clock_gettime(w->clock, &t) != 0 ||
            (long long)t.tv_sec * 1'000'000'000 + t.tv_nsec < w->end)
          continue;
        w->stopped.store(true, std::memory_order_relaxed);
        for (sqlite3* db : w->statements) sqlite3_interrupt(db);
      }
    }
  }
};

Watch& theWatch() {
  static Watch watch;
  return watch;
}

Watched& watched() {
  thread_local Watched w;
  return w;
}

// The end of what lives on this thread, as the watch takes it; the lock is held.
void setWatchedEnd() {
  const auto end = t_shared ? t_sharedStart + workStoppedAt() : t_statementEnd;
  watched().end = end.time_since_epoch().count();
}

// One more thing living on this thread, running on db (none: nullptr).
void enter(sqlite3* db) {
  Watched& w = watched();
  const std::lock_guard locked(theWatch().lock());
  setWatchedEnd();
  if (db) w.statements.push_back(db);
  if (w.depth++ == 0) theWatch().watch(&w);
}

void leave(sqlite3* db) {
  Watched& w = watched();
  const std::lock_guard locked(theWatch().lock());
  if (db) w.statements.erase(std::find(w.statements.begin(), w.statements.end(), db));
  if (--w.depth == 0) theWatch().forget(&w);
}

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
  Watched& w = watched();
  const std::lock_guard locked(theWatch().lock());
  w.stopped.store(false, std::memory_order_relaxed);
  setWatchedEnd();
}

bool pastStatementTime() {
  if (watched().stopped.load(std::memory_order_relaxed)) return true;
  if (t_shared && t_sharedWork >= SharedWork) return true;
  const auto now = ThreadProcessorClock::now();
  return now > (t_shared ? t_sharedStart + workStoppedAt() : t_statementEnd);
}

bool stopsAtBound(long long steps) {
  // The clock is looked at as often as SQLite's progress calls look at it; the watch's mark at
  // every step.
  thread_local long long sinceLooked = 0;
  countWork(steps);
  if (!t_stopped && watched().stopped.load(std::memory_order_relaxed)) t_stopped = true;
  if (t_stopped || (sinceLooked += steps) < ProgressSteps) return t_stopped;
  sinceLooked = 0;
  return t_stopped = pastStatementTime();
}

bool stoppedAtBound() { return t_stopped || watched().stopped.load(std::memory_order_relaxed); }

void countWork(long long steps) {
  if (t_shared) t_sharedWork += steps;
}

long long sharedWorkDone() { return t_shared ? t_sharedWork : 0; }

void setWorkStoppedAtForTests(std::chrono::nanoseconds stoppedAt) {
  s_workStoppedAtForTests.store(stoppedAt.count(), std::memory_order_relaxed);
}

StatementRun::StatementRun(sqlite3* db) : m_db(db) {
  startStatement();
  enter(db);
}

StatementRun::~StatementRun() { leave(m_db); }

OneStatementTime::OneStatementTime() : m_outermost(!t_shared) {
  startStatement();
  if (m_outermost) {
    t_sharedWork = 0;
    t_sharedStart = ThreadProcessorClock::now();
  }
  t_shared = true;
  enter(nullptr);
}

OneStatementTime::~OneStatementTime() {
  leave(nullptr);
  if (!m_outermost) return;
  t_shared = false;
  t_stopped = false; // what stopped for its bound is over with it
  watched().stopped.store(false, std::memory_order_relaxed);
}

} // namespace vb::data
