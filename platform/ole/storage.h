#pragma once
// Our object file format: what SaveToFile writes, ReadFromFile reads, an object field holds and the
// clipboard carries. Little-endian:
//   8 bytes magic "TSLNOLE1", u16 version (1), u8 OLEType (0 linked, 1 embedded),
//   u16 length + class name (ASCII), u16 length + SourceDoc (UTF-8), u16 length + SourceItem (UTF-8),
//   u32 length + the class's storage of the object, and nothing after it.
// Every length is bounded and checked against what is there; the class name is looked up in the
// fixed registry only.
#include "platform/ole/objectclass.h"
#include "platform/types.h"
#include <QByteArray>

namespace vb::ole {

constexpr quint16 StorageVersion = 1;
constexpr int MaxClassNameBytes = 64;
constexpr int MaxPathBytes = 4096;
constexpr qint64 MaxObjectBytes = 16 * 1024 * 1024;
// The MIME type of our objects on the clipboard.
inline constexpr QLatin1StringView ObjectMimeType{"application/x-tessalin-ole-object"};

struct StoredObject {
  const ObjectClass* cls = nullptr;
  int oleType = 1;
  String sourceDoc, sourceItem;
  QByteArray data; // the class's storage
};

// Little-endian fields read with every length checked against what is left: a short or
// over-long field is error 31037.
class ByteReader {
public:
  explicit ByteReader(const QByteArray& bytes) : m_bytes(bytes) {}
  quint8 u8();
  quint16 u16();
  quint32 u32();
  QByteArray bytes(qint64 length, qint64 limit);
  bool atEnd() const { return m_pos == m_bytes.size(); }

private:
  const QByteArray& m_bytes;
  qint64 m_pos = 0;
};

class ByteWriter {
public:
  void u8(quint8 v) { m_bytes.append(char(v)); }
  void u16(quint16 v);
  void u32(quint32 v);
  void text16(const QByteArray& s) { u16(quint16(s.size())); m_bytes.append(s); } // u16 length + bytes
  void text32(const QByteArray& s) { u32(quint32(s.size())); m_bytes.append(s); } // u32 length + bytes
  QByteArray bytes() const { return m_bytes; }

private:
  QByteArray m_bytes;
};

QByteArray encode(const StoredObject& object);
// Error 31037 for anything that is not exactly one object of a class of the registry.
StoredObject decode(const QByteArray& bytes);
// True when bytes begin like one of our objects (a field or a file that may hold one).
bool looksLikeObject(const QByteArray& bytes);

} // namespace vb::ole
