#pragma once
// Stream sockets on local socket paths, driven by the event loop: a connection and a listener.
// Kept to plain sockets so that the programs need no network library for their conversations.
#include "platform/types.h"
#include <QByteArray>
#include <QList>
#include <QObject>

class QSocketNotifier;

namespace vb::dde {

class LocalSocket : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  ~LocalSocket() override; // closes without a signal
  // Connects at once: false when nobody listens there or the listener has no room now.
  bool connectTo(const String& path);
  bool connected() const { return m_fd >= 0; }
  int descriptor() const { return m_fd; }
  // Sends what the peer takes now and the rest as it takes more.
  void write(const QByteArray& bytes);
  QByteArray readAll();
  // The room held for what is not yet read or sent.
  qsizetype allocated() const { return m_received.capacity() + m_unsent.capacity(); }
  // Drops the connection and anything not yet read or sent.
  void abort();

signals:
  void readyRead();
  void disconnected(); // once, when the peer goes away or the connection is dropped

private:
  friend class LocalServer;
  void adopt(int fd);
  void readable();
  void flush();
  void hangUp();
  void closeDescriptor();

  int m_fd = -1;
  QSocketNotifier* m_readNotifier = nullptr;
  QSocketNotifier* m_writeNotifier = nullptr;
  QByteArray m_received;
  QByteArray m_unsent;
};

class LocalServer : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  ~LocalServer() override;
  // False when the path does not fit a socket address or a live listener has it; a socket file
  // that nobody answers on any more is taken over.
  bool listen(const String& path);
  bool listening() const { return m_fd >= 0; }
  // Stops listening and removes the socket file; connections already made stay.
  void close();
  // A connection that came in (a child of the server), or nullptr.
  LocalSocket* nextPendingConnection();

signals:
  void newConnection();

private:
  void acceptAll();
  void resume();

  int m_fd = -1;
  String m_path;
  QSocketNotifier* m_notifier = nullptr;
  QList<LocalSocket*> m_pending;
};

} // namespace vb::dde
