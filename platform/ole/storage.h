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
inline const String ObjectMimeType = QStringLiteral("application/x-tessalin-ole-object");

struct StoredObject {
  const ObjectClass* cls = nullptr;
  int oleType = 1;
  String sourceDoc, sourceItem;
  QByteArray data; // the class's storage
};

QByteArray encode(const StoredObject& object);
// Error 31037 for anything that is not exactly one object of a class of the registry.
StoredObject decode(const QByteArray& bytes);
// True when bytes begin like one of our objects (a field or a file that may hold one).
bool looksLikeObject(const QByteArray& bytes);

} // namespace vb::ole
