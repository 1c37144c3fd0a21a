/*
 * Frames messages for the socket and takes them apart again, finds the private folder and path of
 * an application's socket, checks a peer's user and parses cell references. A body holds kind, id,
 * field count and fields in that order; encode() writes it and MessageReader::next() reads it, so
 * the two must change together. Callers append bytes and call next() until it yields nothing, then
 * ask spoiled() whether the stream is broken or just unfinished.
 */
#include "platform/dde/protocol.h"
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtEndian>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vb::dde {

QByteArray encode(const Message& message) {
  QByteArray body;
  QDataStream out(&body, QIODevice::WriteOnly);
  // Pinned, and the same in next(), so that programs built with different Qt versions agree on the
  // bytes.
  out.setVersion(QDataStream::Qt_6_0);
  out << quint8(message.kind) << message.id << quint32(message.fields.size());
  for (const String& f : message.fields) out << f;
  QByteArray frame(4, '\0');
  qToBigEndian(quint32(body.size()), frame.data());
  return frame + body;
}

std::optional<Message> MessageReader::next() {
  if (m_spoiled || m_buffer.size() < 4) return std::nullopt;
  const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
  // Checked before waiting for the body, so a huge length cannot make the buffer grow towards it,
  // nor 4 + length wrap around.
  if (length > MaxBody) {
    m_spoiled = true;
    return std::nullopt;
  }
  // Nothing is consumed until the frame is whole: a length of 10 waits for 14 bytes.
  if (quint32(m_buffer.size()) < 4 + length) return std::nullopt;
  const QByteArray body = m_buffer.mid(4, length);
  m_buffer.remove(0, 4 + length);
  releaseSpareRoom(m_buffer);
  QDataStream in(body);
  in.setVersion(QDataStream::Qt_6_0);
  quint8 kind = 0;
  quint32 count = 0;
  Message m{Kind::Ack};
  in >> kind >> m.id >> count;
  // Marking the stream corrupt skips the loop and ends in the spoiled branch below.
  if (count > 16) in.setStatus(QDataStream::ReadCorruptData);
  for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
    String f;
    in >> f;
    m.fields << f;
  }
  // Tested on the raw number before the cast: 1 to 6 and 20 to 23 pass.
  const bool knownKind = (kind >= quint8(Kind::Open) && kind <= quint8(Kind::Execute)) ||
                         (kind >= quint8(Kind::Ack) && kind <= quint8(Kind::Changed));
  if (in.status() != QDataStream::Ok || !in.atEnd() || !knownKind) {
    m_spoiled = true;
    return std::nullopt;
  }
  m.kind = Kind(kind);
  return m;
}

void releaseSpareRoom(QByteArray& buffer) {
  constexpr qsizetype SmallRoom = 4096;
  // With 100 bytes left, room above 4296 is given back.
  if (buffer.capacity() > 2 * buffer.size() + SmallRoom) buffer.squeeze();
}

String socketFolder() {
  // Without a runtime directory, a folder in the user's own cache: a shared fallback such as
  // /tmp/runtime-<user> could be made first by somebody else.
  String parent = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (parent.isEmpty()) {
    parent = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (parent.isEmpty() || !QDir().mkpath(parent)) return {};
  }
  const String folder = parent + QStringLiteral("/tessalin-dde");
  const QByteArray local = QFile::encodeName(folder);
  ::mkdir(local.constData(), 0700); // fails harmlessly when it exists; checked below
  struct stat st {};
  // lstat does not follow a symbolic link, so a link in the folder's place is refused too.
  if (::lstat(local.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0)
    return {};
  return folder;
}

namespace {
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// 1 to 64 ASCII letters, digits, '_' and '-': a name that is safe as a file name.
bool isSafeName(const String& name) {
  if (name.isEmpty() || name.size() > 64) return false;
  for (QChar c : name)
    if (!(isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'-'))
      return false;
  return true;
}
} // namespace

String socketPath(const String& application) {
  if (!isSafeName(application)) return {};
  const String folder = socketFolder();
  if (folder.isEmpty()) return {};
  // "Report" and "report" share one socket.
  return folder + QLatin1Char('/') + application.toLower();
}

std::optional<uid_t> peerUid(qintptr socketDescriptor) {
  struct ucred cred {};
  socklen_t size = sizeof cred;
  if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return std::nullopt;
  return cred.uid;
}

bool peerAllowed(qintptr socketDescriptor, std::optional<uid_t> (*uidOf)(qintptr)) {
  const std::optional<uid_t> uid = uidOf(socketDescriptor);
  // A peer whose user cannot be determined is refused.
  return uid && *uid == ::geteuid();
}

std::optional<std::pair<int, int>> parseCell(const String& item) {
  // "R" row "C" column, either letter in either case, numbers of up to 5 and 3 digits without
  // a leading zero; 0 when the part is not such a number.
  qsizetype i = 0;
  // Each call moves i past what it read, so the row must be parsed before the column.
  auto number = [&](char16_t letter, int maxDigits) {
    if (i >= item.size() || (item[i] != letter && item[i] != char16_t(letter + 32))) return 0;
    const qsizetype from = ++i;
    while (i < item.size() && isAsciiDigit(item[i])) ++i;
    if (i == from || i - from > maxDigits || item[from] == u'0') return 0;
    return item.mid(from, i - from).toInt();
  };
  const int row = number(u'R', 5);
  const int column = number(u'C', 3);
  // "R2C5" gives 2 and 5 with i at 4, the end; "R2C5x" leaves a character over, and "R70000C1"
  // passes the digit limit but not the range.
  if (row == 0 || column == 0 || i != item.size() || row > 65536 || column > 256) return std::nullopt;
  return std::pair{row, column};
}

} // namespace vb::dde
