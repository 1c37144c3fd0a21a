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

// A display number nothing runs on (no lock, no socket, nothing answering its names), for a test of
// a display that does not answer.
int freeDisplayNumber();
