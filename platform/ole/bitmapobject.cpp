// "Paint.Picture": a bitmap, drawn on with the mouse in its paint view.
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/ole/objectclass.h"
#include "platform/picture.h"
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vb::ole {

namespace {

// Holds the picture as a single QImage that rendering, saving and the editor all read. Images
// built by the class below are RGB32, a format QPainter can draw on.
class BitmapDocument : public Document {
public:
  BitmapDocument(const ObjectClass& cls, QImage image) : Document(cls), m_image(std::move(image)) {}
  QSize naturalSize() const override { return m_image.size(); }
  void render(QPainter& painter, const QRectF& target) const override { painter.drawImage(target, m_image); }
  QByteArray save() const override { return encodeImage(m_image); }
  // The image itself, not a round trip through PNG.
  std::unique_ptr<Document> clone() const override {
    // QImage shares its pixels until one side is written to, so the copy is cheap and a later
    // stroke in either document leaves the other unchanged.
    return std::make_unique<BitmapDocument>(objectClass(), m_image);
  }
  QWidget* makeEditor() override;
  const QImage& bitmap() const { return m_image; }
  // Changes the pixels without emitting changed(); the caller does that when its stroke is
  // complete.
  void drawLine(const QPoint& from, const QPoint& to, const QColor& colour) {
    QPainter p(&m_image);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
  }

private:
  QImage m_image;
};

// The canvas: the bitmap at its own size; the left button draws. One stroke is one change.
class Canvas : public QWidget {
public:
  explicit Canvas(BitmapDocument* doc) : m_doc(doc) {
    setObjectName(QStringLiteral("canvas"));
    // The size is taken once, so widget and image coordinates match one to one and mouse positions
    // can be used as pixels directly.
    setFixedSize(doc->naturalSize());
    setCursor(Qt::CrossCursor);
    connect(doc, &Document::changed, this, qOverload<>(&QWidget::update));
  }
  QColor colour = Qt::black;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, m_doc->bitmap());
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    m_last = e->position().toPoint();
    m_drawing = true;
    // A line from a point to itself with round caps leaves a dot, so a click without movement
    // still marks the picture.
    m_doc->drawLine(m_last, m_last, colour);
    update();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // The flag is set only by a left press, so dragging with another button draws nothing.
    if (!m_drawing) return;
    const QPoint now = e->position().toPoint();
    m_doc->drawLine(m_last, now, colour);
    // Each segment starts where the last one ended, which keeps a fast stroke unbroken.
    m_last = now;
    update();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !m_drawing) return;
    m_drawing = false;
    // Listeners hear of the stroke once, here; until then the canvas repaints itself through
    // update().
    emit m_doc->changed();
  }

private:
  BitmapDocument* m_doc;
  QPoint m_last;
  bool m_drawing = false;
};

// The view is returned without a parent, for the caller to own; the layout and scroll area take
// over the widgets inside it. The canvas keeps a plain pointer to this document, so the document
// must outlive the view.
QWidget* BitmapDocument::makeEditor() {
  auto* view = new QWidget;
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* canvas = new Canvas(this);
  auto* colours = new QHBoxLayout;
  for (QColor c : {QColor(Qt::black), QColor(Qt::red), QColor(Qt::blue), QColor(0, 128, 0), QColor(Qt::white)}) {
    auto* b = new QPushButton;
    b->setFixedSize(18, 18);
    b->setStyleSheet(QStringLiteral("background:%1").arg(c.name()));
    // The colour is captured by value because the loop variable is gone by the time of a click. It
    // affects later segments only; what is already drawn stays.
    QObject::connect(b, &QPushButton::clicked, canvas, [canvas, c] { canvas->colour = c; });
    colours->addWidget(b);
  }
  colours->addStretch();
  layout->addLayout(colours);
  auto* scroll = new QScrollArea;
  scroll->setWidget(canvas);
  layout->addWidget(scroll, 1);
  return view;
}

class BitmapClass : public ObjectClass {
public:
  String name() const override { return QStringLiteral("Paint.Picture"); }
  String displayName() const override { return QStringLiteral("ビットマップ イメージ"); }
  QStringList getFormats() const override { return {CF_METAFILEPICT, CF_DIB, CF_BITMAP}; }
  QStringList acceptFormats() const override { return {CF_DIB, CF_BITMAP}; }
  std::unique_ptr<Document> make() const override {
    QImage blank(160, 100, QImage::Format_RGB32);
    // A new QImage has uninitialized pixels, so the fill is needed.
    blank.fill(Qt::white);
    return std::make_unique<BitmapDocument>(*this, blank);
  }
  std::unique_ptr<Document> load(const QByteArray& storage) const override {
    const QImage image = decodeImage(storage);
    if (image.isNull()) throw RuntimeError(31037);
    // Storage may decode to an indexed image, which QPainter cannot draw on; converting here lets
    // drawLine() work on whatever was loaded.
    return std::make_unique<BitmapDocument>(*this, image.convertToFormat(QImage::Format_RGB32));
  }
  QStringList fileSuffixes() const override {
    return {QStringLiteral("bmp"), QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
            QStringLiteral("gif"), QStringLiteral("ico"), QStringLiteral("dib")};
  }
  std::unique_ptr<Document> fromFile(const String& localPath) const override {
    // LoadPicture() is given the path in its Windows form, so the local path is translated first.
    const Picture pic = LoadPicture(drives::toWindows(localPath));
    return std::make_unique<BitmapDocument>(*this, pic.image.convertToFormat(QImage::Format_RGB32));
  }
  bool canSaveFile() const override { return true; }
  void saveFile(const Document& doc, const String& localPath) const override {
    // Lowering the case lets a name such as A.BMP pass; a dib file is written with the BMP
    // encoder.
    const String suffix = QFileInfo(localPath).suffix().toLower();
    if (suffix != QLatin1String("bmp") && suffix != QLatin1String("dib") && suffix != QLatin1String("png"))
      throw RuntimeError::pathFileAccess(); // other picture files are only read
    // The cast is unchecked: doc must be a document made by this class.
    const QByteArray bytes = Document::encodeImage(static_cast<const BitmapDocument&>(doc).bitmap(),
                                                   suffix == QLatin1String("png") ? "PNG" : "BMP");
    // Encoding is finished and checked before the file is touched, so a failed encoding leaves an
    // existing file as it was.
    if (bytes.isEmpty()) throw RuntimeError::pathFileAccess();
    writeWholeFile(localPath, bytes);
  }

protected:
  QColor iconColour() const override { return QColor(0, 128, 255); }
};

} // namespace

const ObjectClass& bitmapClass() {
  // Built on the first call and kept until the program ends, because documents are constructed
  // with a reference to it.
  static const BitmapClass cls;
  return cls;
}

} // namespace vb::ole
