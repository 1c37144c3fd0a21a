#include "platform/dde/server.h"
#include "platform/dde/localsocket.h"
#include <sys/resource.h>

namespace vb::dde {

namespace {
bool samePeerUser(qintptr fd) { return peerAllowed(fd); }

// What one peer may keep with us, the rest of a message on its way in and the answers it has not
// read yet: three of the longest messages. All peers together keep no more than the budget.
constexpr qsizetype PeerBound = 3 * qsizetype(MessageReader::MaxBody);
constexpr qsizetype PeersBudget = 32 << 20;
// Items one peer may watch at once: each is kept, and told of every change, until it lets it go.
constexpr qsizetype MostWatched = 256;

// Peers at the most: far below the descriptors a program may have, so that a crowd of them
// never leaves us unable to accept, open a file or talk to the display.
int mostPeers() {
  constexpr int Most = 256, Reserve = 64;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return Most;
  return int(qBound<rlim_t>(1, limit.rlim_cur > Reserve ? limit.rlim_cur - Reserve : 1, Most));
}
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
    if (!m_peerCheck(socket->descriptor()) || !makeRoom()) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    Peer peer;
    peer.heard = ++m_turns;
    m_peers.insert(socket, std::move(peer));
    connect(socket, &LocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &LocalSocket::disconnected, this, [this, socket] {
      m_peers.remove(socket);
      socket->deleteLater();
    });
  }
}

// Full: a peer without a live link gives way to the newcomer, the one silent longest of those that
// have not opened a topic, or else of all; a place is kept by talking, and no crowd that only waits
// shuts others out. A live link (an item watched) is never pushed out: when every place holds one,
// the newcomer is refused.
bool Server::makeRoom() {
  int live = 0;
  LocalSocket* leaving = nullptr;
  std::pair<bool, quint64> leavingRank;
  for (auto it = m_peers.cbegin(); it != m_peers.cend(); ++it) {
    if (it->dropped) continue;
    ++live;
    if (!it->watched.isEmpty()) continue;
    const std::pair<bool, quint64> rank{!it->topic.isEmpty(), it->heard};
    if (!leaving || rank < leavingRank) {
      leaving = it.key();
      leavingRank = rank;
    }
  }
  if (live < mostPeers()) return true;
  if (!leaving) return false;
  leaving->abort();
  return true;
}

void Server::readFrom(LocalSocket* socket) {
  auto it = m_peers.find(socket);
  if (it == m_peers.end() || it->dropped) return;
  it->reader.append(socket->readAll());
  while (std::optional<Message> m = it->reader.next()) {
    it->heard = ++m_turns;
    answer(socket, *it, *m);
    it = m_peers.find(socket); // a source may have changed the peers while answering
    if (it == m_peers.end() || it->dropped) return;
  }
  if (it->reader.spoiled()) socket->abort();
  else keepWithinBounds(socket, *it);
}

void Server::send(LocalSocket* socket, const Message& m) {
  const auto it = m_peers.find(socket);
  if (it == m_peers.end() || it->dropped) return;
  socket->write(encode(m));
  keepWithinBounds(socket, *it);
}

// A peer past its bound goes; while all peers together keep more than the budget, the ones that
// keep the most go, never one for what the others keep. They go when the loop is back (we may be
// walking the peers now).
void Server::keepWithinBounds(LocalSocket* socket, Peer& peer) {
  const auto kept = [](LocalSocket* s, const Peer& p) { return p.reader.allocated() + s->allocated(); };
  const auto drop = [](LocalSocket* s, Peer& p) {
    p.dropped = true;
    QMetaObject::invokeMethod(s, &LocalSocket::abort, Qt::QueuedConnection);
  };
  if (kept(socket, peer) > PeerBound) drop(socket, peer);
  qsizetype all = 0;
  for (auto it = m_peers.cbegin(); it != m_peers.cend(); ++it)
    if (!it->dropped) all += kept(it.key(), *it);
  while (all > PeersBudget) {
    auto most = m_peers.end();
    for (auto it = m_peers.begin(); it != m_peers.end(); ++it)
      if (!it->dropped && (most == m_peers.end() || kept(it.key(), *it) > kept(most.key(), *most))) most = it;
    all -= kept(most.key(), *most);
    drop(most.key(), *most);
  }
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
    const String watch = m.field(0).toLower();
    const bool room = m.kind != Kind::Advise || peer.watched.size() < MostWatched || peer.watched.contains(watch);
    const std::optional<String> value = room ? m_source->request(peer.topic, m.field(0)) : std::nullopt;
    if (!value) {
      send(socket, refused);
      return;
    }
    if (m.kind == Kind::Advise) peer.watched.insert(watch, m.field(1) == QLatin1String("notify"));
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
