#pragma once
// The source side of DDE: one server per application name answers the conversations that peers
// of the same user open on its topics. What a topic holds comes from its Source. What the peers
// may keep with us is bounded, and so are their number and the items each watches: past the
// budget the peers keeping the most go, so neither one peer nor a crowd takes the others' answers,
// and a crowd never pushes out a peer that watches an item.
#include "platform/dde/protocol.h"
#include <QHash>
#include <QObject>
#include <optional>

namespace vb::dde {

class LocalServer;
class LocalSocket;

class Source {
public:
  virtual ~Source() = default;
  virtual bool hasTopic(const String& topic) const = 0;
  // nullopt: no such item (the request is refused).
  virtual std::optional<String> request(const String& topic, const String& item) = 0;
  virtual bool poke(const String& topic, const String& item, const String& text) = 0;
  virtual bool execute(const String& topic, const String& command) = 0;
};

class Server : public QObject {
  Q_OBJECT
public:
  explicit Server(Source* source, QObject* parent = nullptr);
  ~Server() override;
  // Starts answering as the application; false when the name is unsafe, another live program
  // answers it already, or the socket folder is not private.
  bool listen(const String& application);
  void close();
  bool listening() const;
  // Sends the new value of an item to every peer that watches it.
  void changed(const String& topic, const String& item, const String& value);
  // Tests replace the peer check.
  void setPeerCheck(bool (*check)(qintptr)) { m_peerCheck = check; }

private:
  struct Peer {
    MessageReader reader;
    String topic;                // empty until opened
    QHash<String, bool> watched; // item (lower case) -> notify only
    quint64 heard = 0;           // when the peer came or last sent a whole message, in turns
    bool dropped = false;        // going: nothing more is read or sent
  };
  void accept();
  bool makeRoom(); // false: the newcomer is refused
  void readFrom(LocalSocket* socket);
  void answer(LocalSocket* socket, Peer& peer, const Message& m);
  void send(LocalSocket* socket, const Message& m);
  void keepWithinBounds(LocalSocket* socket, Peer& peer);

  Source* m_source;
  LocalServer* m_server;
  QHash<LocalSocket*, Peer> m_peers;
  bool (*m_peerCheck)(qintptr) = nullptr;
  quint64 m_turns = 0;
};

} // namespace vb::dde
