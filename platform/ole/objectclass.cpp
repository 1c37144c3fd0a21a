/*
 * Supplies what the concrete object classes share: default behaviour for documents and classes,
 * and lookups over one fixed table. A document's picture and its copy are built from the
 * subclass's own naturalSize(), render(), save() and the class's load(). File operations and text
 * access refuse with an error until a class overrides them. The lookups give the first match in
 * table order, or nullptr, which the caller turns into its own error.
 */
#include "platform/ole/objectclass.h"
#include "platform/errors.h"
#include <QBuffer>
#include <QFileInfo>
#include <QPainter>

namespace vb::ole {

String Document::text() const { throw RuntimeError(460); }
void Document::setText(const String&) { throw RuntimeError(460); }

// An empty natural size becomes a 1 x 1 picture, because QPainter cannot paint on a null image.
// The white fill comes first since a new QImage holds uninitialised pixels.
QImage Document::image() const {
  const QSize size = naturalSize();
  QImage img(size.isEmpty() ? QSize(1, 1) : size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  render(p, QRectF(QPointF(0, 0), QSizeF(img.size())));
  return img;
}

QByteArray Document::encodeImage(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  return image.save(&buffer, format) ? bytes : QByteArray();
}

// The copy goes through the storage format, so it carries what save() writes and none of the
// signal connections.
std::unique_ptr<Document> Document::clone() const { return m_class.load(save()); }

std::unique_ptr<Document> ObjectClass::fromFile(const String&) const { throw RuntimeError(31032); }
void ObjectClass::saveFile(const Document&, const String&) const { throw RuntimeError(31036); }
// A page with a folded corner in the class's colour and the first letter of its name.
QImage ObjectClass::icon() const {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({QPointF(5, 1), QPointF(21, 1), QPointF(27, 7), QPointF(27, 31), QPointF(5, 31)}));
  p.setBrush(iconColour());
  p.drawRect(QRectF(8, 10, 16, 16));
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(12);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRectF(8, 10, 16, 16), Qt::AlignCenter, name().left(1));
  return img;
}

const QList<const ObjectClass*>& classes() {
  static const QList<const ObjectClass*> all{&bitmapClass(), &chartClass(), &sheetClass()};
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

const ObjectClass* classForFile(const String& localPath) {
  // suffix() is the part after the last dot: "a.b.CSV" gives "csv".
  const String suffix = QFileInfo(localPath).suffix().toLower();
  for (const ObjectClass* c : classes())
    if (!suffix.isEmpty() && c->fileSuffixes().contains(suffix)) return c;
  return nullptr;
}

} // namespace vb::ole
