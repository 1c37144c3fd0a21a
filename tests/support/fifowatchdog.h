#pragma once
// A bound on a step that might wait on a FIFO nobody writes to: unless finished() is called within
// half a minute, a writer opens and closes the FIFO so that the waiting read ends and the test can
// fail instead of hanging. setFree says whether that happened.
#include <QByteArray>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

class FifoWatchdog {
public:
  explicit FifoWatchdog(QByteArray fifo)
      : m_fifo(std::move(fifo)), m_thread([this] {
          for (int i = 0; i < 300 && !m_finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
          if (m_finished) return;
          m_setFree = true;
          const int writer = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK);
          if (writer >= 0) ::close(writer);
        }) {}
  ~FifoWatchdog() { finished(); }
  // The step is over: ends the watch and says whether the step had to be set free.
  bool finished() {
    m_finished = true;
    if (m_thread.joinable()) m_thread.join();
    return m_setFree;
  }

private:
  QByteArray m_fifo;
  std::atomic<bool> m_finished{false};
  std::atomic<bool> m_setFree{false};
  std::thread m_thread;
};
