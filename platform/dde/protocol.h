#pragma once
// The wire of our DDE conversations: local sockets in a folder of the user's own that only the
// user can open, one socket per application name, length-prefixed messages.
#include "platform/types.h"
#include <QByteArray>
#include <QStringList>
#include <optional>
#include <sys/types.h>

namespace vb::dde {

enum class Kind : quint8 {
  // destination to source
  Open = 1, // topic
  Request,  // item
  Advise,   // item, "auto" or "notify"; answered with the item's current value
  Unadvise, // item
  Poke,     // item, text
  Execute,  // command
  // source to destination
  Ack = 20, // id
  Refused,  // id
  Data,     // id; value
  Changed,  // item, value (id 0)
};

struct Message {
  Kind kind;
  quint32 id = 0;
  QStringList fields = {};
  String field(int i) const { return fields.value(i); }
};

// A message as it goes on the wire: a 32-bit big-endian length, then the body.
QByteArray encode(const Message& message);

// Takes bytes as they arrive and hands out whole messages. A frame that is too long or does not
// parse spoils the reader: the connection is to be dropped.
class MessageReader {
public:
  static constexpr quint32 MaxBody = 1 << 20;
  void append(const QByteArray& bytes) { m_buffer += bytes; }
  std::optional<Message> next();
  bool spoiled() const { return m_spoiled; }
  qsizetype allocated() const { return m_buffer.capacity(); } // the room held for a message not yet whole

private:
  QByteArray m_buffer;
  bool m_spoiled = false;
};

// Gives back the room of a buffer that holds far less than it has room for, as one does after a
// long message has gone out of it; only once it is less than half full, so that taking many short
// messages out one by one copies little.
void releaseSpareRoom(QByteArray& buffer);

// The folder of the sockets, "tessalin-dde" in the user's runtime directory or, without one, in
// the user's cache folder (~/.cache); created with mode 0700 when missing. Empty when it cannot
// be made private (owned by someone else, open to others, not a folder).
String socketFolder();

// The socket of an application: names of letters, digits, '-' and '_' only (1 to 64 of them),
// folded to lower case as application names are matched without case. Empty for any other name.
String socketPath(const String& application);

// A peer may talk to us only when it runs as the same user.
std::optional<uid_t> peerUid(qintptr socketDescriptor);
bool peerAllowed(qintptr socketDescriptor,
                 std::optional<uid_t> (*uidOf)(qintptr) = peerUid);

// "R2C5": a cell reference of row 1..65536 and column 1..256. Returns the row and column.
std::optional<std::pair<int, int>> parseCell(const String& item);

} // namespace vb::dde
