#pragma once
// The base of every run-time object a program addresses by name (the form and its controls): its
// Name and its properties read and written by their platform names. A name the object does not
// have is the run time's error 438, never a new property made on the fly.
#include "platform/types.h"
#include <QObject>
#include <QVariant>

namespace vb {

class Object : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name)
public:
  using QObject::QObject;
  String Name() const { return objectName(); }

  bool hasProperty(const String& name) const;
  QVariant readProperty(const String& name) const;                 // 438 when there is none
  void writeProperty(const String& name, const QVariant& value);   // 438 when it cannot be written
};

} // namespace vb
