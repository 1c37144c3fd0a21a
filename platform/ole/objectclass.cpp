#include "platform/ole/objectclass.h"
#include "platform/errors.h"
#include <QPainter>

namespace vb::ole {

String Document::text() const { throw RuntimeError(460); }
void Document::setText(const String&) { throw RuntimeError(460); }

QImage Document::image() const {
  const QSize size = naturalSize();
  QImage img(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  render(p, QRectF(QPointF(0, 0), QSizeF(img.size())));
  return img;
}

std::unique_ptr<Document> ObjectClass::fromFile(const String&) const { throw RuntimeError(31032); }
void ObjectClass::saveFile(const Document&, const String&) const { throw RuntimeError(31036); }
QImage ObjectClass::icon() const { return {}; }

const QList<const ObjectClass*>& classes() {
  static const QList<const ObjectClass*> all;
  return all;
}

const ObjectClass* findClass(const String& name) {
  for (const ObjectClass* c : classes()) {
    if (c->name().compare(name, Qt::CaseInsensitive) == 0) return c;
    for (const String& alias : c->aliases())
      if (alias.compare(name, Qt::CaseInsensitive) == 0) return c;
  }
  return nullptr;
}

const ObjectClass* classForFile(const String&) { return nullptr; }

} // namespace vb::ole
