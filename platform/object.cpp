/*
 * Looks properties up by text in Qt's meta-object, so names resolve to what the object's class and
 * its bases declare with Q_PROPERTY. Reading and writing share one lookup that throws for an
 * unknown name.
 */
#include "platform/object.h"
#include "platform/errors.h"
#include <QMetaProperty>

namespace vb {

namespace {
QMetaProperty propertyOf(const QObject* o, const String& name) {
  const int index = o->metaObject()->indexOfProperty(name.toLatin1().constData());
  if (index < 0) throw RuntimeError::notSupported();
  return o->metaObject()->property(index);
}
} // namespace

bool Object::hasProperty(const String& name) const {
  return metaObject()->indexOfProperty(name.toLatin1().constData()) >= 0;
}

QVariant Object::readProperty(const String& name) const { return propertyOf(this, name).read(this); }

void Object::writeProperty(const String& name, const QVariant& value) {
  const QMetaProperty p = propertyOf(this, name);
  if (!p.isWritable()) throw RuntimeError::notSupported();
  // write() returns false when the value cannot be converted to the property's type.
  if (!p.write(this, value)) throw RuntimeError::typeMismatch();
}

} // namespace vb
