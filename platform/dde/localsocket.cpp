#include "platform/dde/localsocket.h"
#include "platform/dde/protocol.h"
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vb::dde {

namespace {

std::optional<sockaddr_un> addressOf(const String& path) {
  const QByteArray local = QFile::encodeName(path);
  sockaddr_un address{};
  if (local.isEmpty() || local.contains('\0') || size_t(local.size()) >= sizeof address.sun_path) return std::nullopt;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, local.constData(), local.size());
  return address;
}

int newSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// A socket connected to the address, or -1 with errno telling why not (EAGAIN: the listener
// is there but has no room now).
int connectedTo(const sockaddr_un& address) {
  const int fd = newSocket();
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  const int error = errno;
  ::close(fd);
  errno = error;
  return -1;
}

bool someoneListens(const sockaddr_un& address) {
  const int fd = connectedTo(address);
  if (fd < 0) return errno == EAGAIN;
  ::close(fd);
  return true;
}

} // namespace

LocalSocket::~LocalSocket() { closeDescriptor(); }

bool LocalSocket::connectTo(const String& path) {
  abort();
  const std::optional<sockaddr_un> address = addressOf(path);
  const int fd = address ? connectedTo(*address) : -1;
  if (fd < 0) return false;
  adopt(fd);
  return true;
}

void LocalSocket::adopt(int fd) {
  m_fd = fd;
  m_readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(m_readNotifier, &QSocketNotifier::activated, this, &LocalSocket::readable);
  m_writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
  m_writeNotifier->setEnabled(false);
  connect(m_writeNotifier, &QSocketNotifier::activated, this, &LocalSocket::flush);
}

void LocalSocket::write(const QByteArray& bytes) {
  if (m_fd < 0) return;
  m_unsent += bytes;
  flush();
}

void LocalSocket::flush() {
  while (!m_unsent.isEmpty()) {
    // MSG_NOSIGNAL: a peer that went away is an error here, not a signal that ends the program.
    const ssize_t n = ::send(m_fd, m_unsent.constData(), size_t(m_unsent.size()), MSG_NOSIGNAL);
    if (n > 0) {
      m_unsent.remove(0, n);
      releaseSpareRoom(m_unsent);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      m_writeNotifier->setEnabled(true);
      return;
    } else if (errno != EINTR) {
      // Told later, so that a writer that walks its peers never sees one vanish under it.
      m_unsent.clear();
      QMetaObject::invokeMethod(this, &LocalSocket::hangUp, Qt::QueuedConnection);
      break;
    }
  }
  m_writeNotifier->setEnabled(false);
}

QByteArray LocalSocket::readAll() { return std::exchange(m_received, {}); }

void LocalSocket::readable() {
  // A little at a time: a peer that sends without end neither starves the others nor fills us
  // before its messages are looked at.
  constexpr int ChunksPerWake = 4;
  bool arrived = false, ended = false;
  for (int chunks = 0; chunks < ChunksPerWake; ++chunks) {
    char chunk[65536];
    const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      m_received.append(chunk, n);
      arrived = true;
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      ended = true;
      break;
    } else if (errno != EINTR) {
      break;
    }
  }
  const QPointer<LocalSocket> self(this); // a reader may drop the connection or delete us
  if (arrived) emit readyRead();
  if (self && ended) hangUp();
}

void LocalSocket::abort() {
  m_received.clear();
  m_unsent.clear();
  hangUp();
}

void LocalSocket::hangUp() {
  if (m_fd < 0) return;
  closeDescriptor();
  emit disconnected();
}

void LocalSocket::closeDescriptor() {
  if (m_fd < 0) return;
  // The notifiers may be the ones being handled now: they go when the loop is back.
  for (QSocketNotifier* n : {m_readNotifier, m_writeNotifier}) {
    n->setEnabled(false);
    n->deleteLater();
  }
  m_readNotifier = m_writeNotifier = nullptr;
  ::close(m_fd);
  m_fd = -1;
}

LocalServer::~LocalServer() { close(); }

bool LocalServer::listen(const String& path) {
  close();
  const std::optional<sockaddr_un> address = addressOf(path);
  if (!address) return false;
  const int fd = newSocket();
  if (fd < 0) return false;
  auto bind = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0; };
  bool bound = bind();
  // A socket file left by a program that ended is taken over; one that answers is not.
  if (!bound && errno == EADDRINUSE && !someoneListens(*address)) {
    ::unlink(address->sun_path);
    bound = bind();
  }
  if (!bound || ::listen(fd, 50) != 0) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_path = path;
  m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &LocalServer::acceptAll);
  return true;
}

void LocalServer::close() {
  qDeleteAll(std::exchange(m_pending, {}));
  if (m_fd < 0) return;
  m_notifier->setEnabled(false);
  m_notifier->deleteLater();
  m_notifier = nullptr;
  ::close(m_fd);
  m_fd = -1;
  ::unlink(QFile::encodeName(std::exchange(m_path, {})).constData());
}

void LocalServer::acceptAll() {
  const qsizetype before = m_pending.size();
  for (;;) {
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors: the waiting connection would wake us again at once.
        m_notifier->setEnabled(false);
        QTimer::singleShot(100, this, &LocalServer::resume);
      }
      break;
    }
    auto* socket = new LocalSocket(this);
    socket->adopt(fd);
    m_pending << socket;
  }
  if (m_pending.size() > before) emit newConnection();
}

void LocalServer::resume() {
  if (m_notifier) m_notifier->setEnabled(true);
}

LocalSocket* LocalServer::nextPendingConnection() { return m_pending.isEmpty() ? nullptr : m_pending.takeFirst(); }

} // namespace vb::dde
