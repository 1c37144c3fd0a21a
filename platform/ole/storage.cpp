/*
 * Turns a container's object into one block of bytes and back, with the class's own storage
 * carried inside as an opaque field. ByteReader's number readers go through its bytes(), so one
 * bounds check covers them. decode() gives a complete object or throws.
 */
#include "platform/ole/storage.h"
#include "platform/errors.h"
#include <QtEndian>

namespace vb::ole {

namespace {
const QByteArray Magic("TSLNOLE1", 8);
RuntimeError corrupt() { return RuntimeError(31037); }
} // namespace

QByteArray ByteReader::bytes(qint64 length, qint64 limit) {
  // Compared with what is left before copying, so a false length of four billion costs nothing.
  if (length < 0 || length > limit || length > m_bytes.size() - m_pos) throw corrupt();
  const QByteArray out = m_bytes.mid(m_pos, length);
  m_pos += length;
  return out;
}

quint8 ByteReader::u8() { return quint8(bytes(1, 1)[0]); }
quint16 ByteReader::u16() { return qFromLittleEndian<quint16>(bytes(2, 2).constData()); }
quint32 ByteReader::u32() { return qFromLittleEndian<quint32>(bytes(4, 4).constData()); }

void ByteWriter::u16(quint16 v) {
  char b[2];
  qToLittleEndian(v, b);
  m_bytes.append(b, 2);
}

void ByteWriter::u32(quint32 v) {
  char b[4];
  qToLittleEndian(v, b);
  m_bytes.append(b, 4);
}

QByteArray encode(const StoredObject& object) {
  const QByteArray doc = object.sourceDoc.toUtf8(), item = object.sourceItem.toUtf8();
  // Checked before writing, since the length fields would silently cut a larger size.
  if (!object.cls || doc.size() > MaxPathBytes || item.size() > MaxPathBytes || object.data.size() > MaxObjectBytes)
    throw RuntimeError(31036);
  // An embedded "Excel.Sheet.8" without a source takes 8 + 2 + 1 + 2 + 13 + 2 + 2 + 4 = 34 bytes
  // beside its data.
  ByteWriter body;
  body.u16(StorageVersion);
  body.u8(quint8(object.oleType));
  body.text16(object.cls->name().toLatin1());
  body.text16(doc);
  body.text16(item);
  body.text32(object.data);
  return Magic + body.bytes();
}

bool looksLikeObject(const QByteArray& bytes) { return bytes.startsWith(Magic); }

StoredObject decode(const QByteArray& bytes) {
  if (!looksLikeObject(bytes)) throw corrupt();
  // The reader refers to these bytes without copying them; they must outlive it.
  ByteReader r(bytes);
  r.bytes(Magic.size(), Magic.size());
  if (r.u16() != StorageVersion) throw corrupt();
  StoredObject o;
  o.oleType = r.u8();
  if (o.oleType != 0 && o.oleType != 1) throw corrupt();
  const QByteArray name = r.bytes(r.u16(), MaxClassNameBytes);
  o.cls = findClass(QString::fromLatin1(name));
  if (!o.cls) throw corrupt();
  o.sourceDoc = QString::fromUtf8(r.bytes(r.u16(), MaxPathBytes));
  o.sourceItem = QString::fromUtf8(r.bytes(r.u16(), MaxPathBytes));
  o.data = r.bytes(r.u32(), MaxObjectBytes);
  if (!r.atEnd()) throw corrupt(); // stale bytes after the object: not an object file of ours
  return o;
}

} // namespace vb::ole
