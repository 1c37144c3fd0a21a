#pragma once
// A virtual X server of the test's own (Xvfb) on a free display, with a window manager (openbox)
// when asked: real windows where a test needs them. Where a program it needs is not installed,
// skipReason names it and nothing runs.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <optional>

struct xcb_connection_t;

class VirtualDisplay {
public:
  // tcp: it answers on TCP port 6000 + its number too, as a remote display does.
  VirtualDisplay(const QSize& screen, bool windowManager, bool tcp = false);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  QString skipReason; // empty when it runs
  int number() const { return m_number; }
  QString name() const { return QStringLiteral(":%1").arg(m_number); }
  qint64 serverPid() const { return m_server.processId(); }
  // The system's environment with the display, for a Qt program shown on it.
  QProcessEnvironment environment() const;
  // Runs a tool on the display (xdotool, xprop, ...) to its end: its standard output.
  QString run(const QString& tool, const QStringList& arguments) const;
  // The screen's pixels in an area, read from the X server itself (null when it cannot be read).
  QImage screenArea(const QRect& area) const;
  // The pointer's picture as the server shows it now (null when it cannot be read).
  QImage cursorImage() const;

private:
  int m_number = 0;
  QProcess m_server, m_manager;
  QTemporaryFile m_leaks; // what the sanitizer is not to report of the toolkit's libraries
};

// The changes of the pointer's picture on a display from the watch's start, each at the time the
// server stamps it: milliseconds of the system's monotonic clock, as Xvfb keeps its time (the low 32
// bits), so that it compares with a moment a program on the same machine read of that clock.
class CursorChanges {
public:
  explicit CursorChanges(const VirtualDisplay& x);
  ~CursorChanges();
  CursorChanges(const CursorChanges&) = delete;
  CursorChanges& operator=(const CursorChanges&) = delete;
  // The time of the next change, waiting for it within the bound; none when none came (or the
  // display cannot be watched).
  std::optional<quint32> next(int bound);

private:
  xcb_connection_t* m_connection = nullptr;
  quint8 m_firstEvent = 0;
};

// A display number nothing runs on (no lock, no socket, nothing answering its names), for a test of
// a display that does not answer.
int freeDisplayNumber();
