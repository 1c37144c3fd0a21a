#include "platform/dde/server.h"
#include "platform/dde/localsocket.h"

namespace vb::dde {

namespace {
bool samePeerUser(qintptr fd) { return peerAllowed(fd); }
void send(LocalSocket* socket, const Message& m) { socket->write(encode(m)); }
} // namespace

Server::Server(Source* source, QObject* parent)
    : QObject(parent), m_source(source), m_server(new LocalServer(this)), m_peerCheck(samePeerUser) {
  connect(m_server, &LocalServer::newConnection, this, &Server::accept);
}

Server::~Server() { close(); }

bool Server::listen(const String& application) {
  const String path = socketPath(application);
  return !path.isEmpty() && m_server->listen(path);
}

void Server::close() {
  for (LocalSocket* s : m_peers.keys()) s->abort();
  m_peers.clear();
  m_server->close();
}

bool Server::listening() const { return m_server->listening(); }

void Server::accept() {
  while (LocalSocket* socket = m_server->nextPendingConnection()) {
    if (!m_peerCheck(socket->descriptor())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    m_peers.insert(socket, Peer{});
    connect(socket, &LocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &LocalSocket::disconnected, this, [this, socket] {
      m_peers.remove(socket);
      socket->deleteLater();
    });
  }
}

void Server::readFrom(LocalSocket* socket) {
  auto it = m_peers.find(socket);
  if (it == m_peers.end()) return;
  it->reader.append(socket->readAll());
  while (std::optional<Message> m = it->reader.next()) {
    answer(socket, *it, *m);
    it = m_peers.find(socket); // a source may have changed the peers while answering
    if (it == m_peers.end()) return;
  }
  if (it->reader.spoiled()) socket->abort();
}

void Server::answer(LocalSocket* socket, Peer& peer, const Message& m) {
  const Message ack{Kind::Ack, m.id}, refused{Kind::Refused, m.id};
  if (peer.topic.isEmpty()) {
    const bool ok = m.kind == Kind::Open && !m.field(0).isEmpty() && m_source->hasTopic(m.field(0));
    if (ok) peer.topic = m.field(0);
    send(socket, ok ? ack : refused);
    return;
  }
  switch (m.kind) {
  case Kind::Request:
  case Kind::Advise: {
    const std::optional<String> value = m_source->request(peer.topic, m.field(0));
    if (!value) {
      send(socket, refused);
      return;
    }
    if (m.kind == Kind::Advise) peer.watched.insert(m.field(0).toLower(), m.field(1) == QLatin1String("notify"));
    send(socket, Message{Kind::Data, m.id, {*value}});
    return;
  }
  case Kind::Unadvise:
    peer.watched.remove(m.field(0).toLower());
    send(socket, ack);
    return;
  case Kind::Poke:
    send(socket, m_source->poke(peer.topic, m.field(0), m.field(1)) ? ack : refused);
    return;
  case Kind::Execute:
    send(socket, m_source->execute(peer.topic, m.field(0)) ? ack : refused);
    return;
  default:
    send(socket, refused);
  }
}

void Server::changed(const String& topic, const String& item, const String& value) {
  for (auto it = m_peers.begin(); it != m_peers.end(); ++it) {
    if (it->topic.compare(topic, Qt::CaseInsensitive) != 0) continue;
    const auto watch = it->watched.constFind(item.toLower());
    if (watch == it->watched.constEnd()) continue;
    // A notify link is told that the item changed, not what it holds now.
    send(it.key(), Message{Kind::Changed, 0, {item, *watch ? String() : value}});
  }
}

} // namespace vb::dde
