#include "tests/support/xserver.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <cstring>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace {
// A bound for the server and the manager to come up: a liveness bound, far from their start-up.
constexpr int StartBound = 60000;

bool waitUntil(const std::function<bool()>& done) {
  for (QDeadlineTimer deadline(StartBound); !deadline.hasExpired(); QThread::msleep(50))
    if (done()) return true;
  return done();
}
} // namespace

namespace {
// Whether something takes a connection at the address.
bool answers(const sockaddr* address, socklen_t length) {
  const int s = ::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool taken = s >= 0 && ::connect(s, address, length) == 0;
  if (s >= 0) ::close(s);
  return taken;
}

// Whether an X server answers on the display's local abstract name or its TCP port (a server of
// another file system can hold those without a file here).
bool answersAsDisplay(int number) {
  sockaddr_un local{};
  local.sun_family = AF_UNIX;
  const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(number);
  std::memcpy(local.sun_path + 1, name.constData(), name.size()); // abstract: a leading zero byte
  sockaddr_in tcp{};
  tcp.sin_family = AF_INET;
  tcp.sin_port = htons(quint16(6000 + number));
  tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return answers(reinterpret_cast<sockaddr*>(&local), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size())) ||
         answers(reinterpret_cast<sockaddr*>(&tcp), sizeof tcp);
}
} // namespace

int freeDisplayNumber() {
  int number = 100 + int(::getpid() % 800);
  while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
         QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) || answersAsDisplay(number))
    ++number;
  return number;
}

VirtualDisplay::VirtualDisplay(const QSize& screen, bool windowManager, bool tcp) {
  const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString manager = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (server.isEmpty()) skipReason = QStringLiteral("no Xvfb");
  if (windowManager && (manager.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()))
    skipReason = QStringLiteral("no openbox or xprop");
  if (!skipReason.isEmpty()) return;
  m_leaks.setFileTemplate(QDir::tempPath() + QStringLiteral("/leaks-XXXXXX.supp"));
  if (m_leaks.open()) {
    m_leaks.write("leak:libdbus-1.so\n");
    m_leaks.flush();
  }
  // The server takes the first display number it can hold itself and says which: no other server
  // (another test's, or one beyond this file system sharing the sockets' names) can take it between a
  // look and the start. It says so once it takes connections. It never resets when its last client
  // leaves: a reset makes its sockets anew where another server, trying numbers, took the socket's
  // file away, and a program connecting just then is refused.
  m_server.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                          QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                          QLatin1String(tcp ? "-listen" : "-nolisten"), QStringLiteral("tcp")});
  QByteArray said;
  if (!waitUntil([&] {
        said += m_server.readAllStandardOutput();
        return said.contains('\n') || (!m_server.waitForReadyRead(0) && m_server.state() == QProcess::NotRunning);
      }) ||
      !said.contains('\n')) {
    skipReason = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
    return;
  }
  m_number = said.left(said.indexOf('\n')).trimmed().toInt();
  if (!windowManager) return;
  m_manager.setProcessEnvironment(environment());
  m_manager.start(manager, {});
  // Running once it names itself on the root window.
  if (!waitUntil([&] {
        return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains(QLatin1String("window id"));
      }))
    skipReason = QStringLiteral("openbox did not start");
}

VirtualDisplay::~VirtualDisplay() {
  for (QProcess* p : {&m_manager, &m_server}) {
    if (p->state() == QProcess::NotRunning) continue;
    p->terminate();
    if (!p->waitForFinished(20000)) p->kill();
    p->waitForFinished(20000);
  }
}

QProcessEnvironment VirtualDisplay::environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), name());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  // In the sanitizer build: the system's D-Bus library, which Qt loads on X11 (not headless), keeps
  // a buffer to the end; that one is not ours to report. (The sanitizer's options are split at
  // spaces: the file's folder has none.)
  const QString leakOptions = env.value(QStringLiteral("LSAN_OPTIONS"));
  env.insert(QStringLiteral("LSAN_OPTIONS"), (leakOptions.isEmpty() ? QString() : leakOptions + QLatin1Char(':')) +
                                                 QStringLiteral("suppressions=") + m_leaks.fileName());
  return env;
}

QString VirtualDisplay::run(const QString& tool, const QStringList& arguments) const {
  QProcess p;
  p.setProcessEnvironment(environment());
  p.start(tool, arguments);
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

namespace {
using Connection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>;
Connection connect(const QString& display) {
  return Connection(xcb_connect(display.toLatin1().constData(), nullptr), xcb_disconnect);
}
} // namespace

QImage VirtualDisplay::screenArea(const QRect& area) const {
  const Connection connection = connect(name());
  if (xcb_connection_has_error(connection.get())) return {};
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
  std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> reply(
      xcb_get_image_reply(connection.get(),
                          xcb_get_image(connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, qint16(area.x()),
                                        qint16(area.y()), quint16(area.width()), quint16(area.height()), ~0u),
                          nullptr),
      std::free);
  if (!reply || reply->depth != 24) return {};
  const int bytes = xcb_get_image_data_length(reply.get());
  if (bytes < area.width() * area.height() * 4) return {};
  // 24 bits in 32 a pixel, as Xvfb keeps them: the layout of RGB32.
  return QImage(xcb_get_image_data(reply.get()), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
      .copy();
}

QImage VirtualDisplay::cursorImage() const {
  const Connection connection = connect(name());
  if (xcb_connection_has_error(connection.get())) return {};
  // The extension's version must be asked for before its requests are taken.
  std::free(xcb_xfixes_query_version_reply(connection.get(), xcb_xfixes_query_version(connection.get(), 4, 0), nullptr));
  std::unique_ptr<xcb_xfixes_get_cursor_image_reply_t, void (*)(void*)> reply(
      xcb_xfixes_get_cursor_image_reply(connection.get(), xcb_xfixes_get_cursor_image(connection.get()), nullptr),
      std::free);
  if (!reply || xcb_xfixes_get_cursor_image_cursor_image_length(reply.get()) < reply->width * reply->height) return {};
  return QImage(reinterpret_cast<const uchar*>(xcb_xfixes_get_cursor_image_cursor_image(reply.get())), reply->width,
                reply->height, reply->width * 4, QImage::Format_ARGB32_Premultiplied)
      .copy();
}

CursorChanges::CursorChanges(const VirtualDisplay& x) : m_connection(xcb_connect(x.name().toLatin1().constData(), nullptr)) {
  if (xcb_connection_has_error(m_connection)) return;
  std::free(xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 4, 0), nullptr));
  const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
  if (!fixes || !fixes->present) return;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
  // Asked and answered before the watch counts as started.
  std::free(xcb_request_check(m_connection, xcb_xfixes_select_cursor_input_checked(
                                                m_connection, screen->root, XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR)));
  m_firstEvent = fixes->first_event;
}

CursorChanges::~CursorChanges() { xcb_disconnect(m_connection); }

std::optional<quint32> CursorChanges::next(int bound) {
  if (!m_firstEvent) return std::nullopt;
  for (QDeadlineTimer deadline(bound);;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
      std::optional<quint32> at;
      if ((event->response_type & 0x7f) == m_firstEvent + XCB_XFIXES_CURSOR_NOTIFY)
        at = reinterpret_cast<xcb_xfixes_cursor_notify_event_t*>(event)->timestamp;
      std::free(event);
      if (at) return at;
    }
    if (xcb_connection_has_error(m_connection) || deadline.hasExpired()) return std::nullopt;
    pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    ::poll(&readable, 1, int(qMin<qint64>(50, deadline.remainingTime())));
  }
}
