// Every caption of every lesson, with every category and property chosen, is whole: each piece of
// text a button, option, label or frame draws lies inside the room it is drawn in (its clip and
// its control; a label's room is its own place on the window). Run once per screen size: TESSALIN_TEST_SCREEN names the offscreen screen's size.
#include "lessons/registry.h"
#include "platform/form.h"
#include "tests/support/driver.h"
#include <QAbstractButton>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QTextItem>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A paint engine that draws nothing and keeps, for each text item drawn, whether it passes
// beyond the clip or the device.
class TextRoomEngine : public QPaintEngine {
public:
  TextRoomEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  QSize deviceSize;
  QStringList cut;
  int drawn = 0;
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  Type type() const override { return User; }
  void drawTextItem(const QPointF& at, const QTextItem& item) override {
    ++drawn;
    const QTransform& toDevice = painter()->combinedTransform();
    const QRectF text =
        toDevice.mapRect(QRectF(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
    QRectF room(QPointF(0, 0), QSizeF(deviceSize));
    if (painter()->hasClipping()) room &= toDevice.mapRect(painter()->clipBoundingRect());
    constexpr qreal slack = 0.5; // the rounding of a pixel
    if (text.left() < room.left() - slack || text.right() > room.right() + slack)
      cut << QStringLiteral("\"%1\" needs x %2..%3, has %4..%5")
                 .arg(item.text()).arg(text.left()).arg(text.right()).arg(room.left()).arg(room.right());
  }
};

class TextRoomDevice : public QPaintDevice {
public:
  explicit TextRoomDevice(QSize size) { engine.deviceSize = size; }
  TextRoomEngine engine;
  QPaintEngine* paintEngine() const override { return const_cast<TextRoomEngine*>(&engine); }

protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
    case PdmWidth: return engine.deviceSize.width();
    case PdmHeight: return engine.deviceSize.height();
    case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
    case PdmDepth: return 32;
    case PdmNumColors: return INT_MAX;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    default: return QPaintDevice::metric(m);
    }
  }
};

// The caption of what draws one: buttons and options, labels, frames; null for other widgets.
std::optional<QString> captionOf(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  return std::nullopt;
}

// The cut texts of the window's shown captions, each named by its widget; the labels, which the
// window draws itself, under the window's name.
QStringList cutCaptions(QWidget* window) {
  QStringList cut;
  TextRoomDevice own(window->size());
  window->render(&own, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  for (const QString& text : own.engine.cut) cut << window->objectName() + QStringLiteral(": ") + text;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const std::optional<QString> caption = captionOf(w);
    if (!caption || !w->isVisibleTo(window) || w->size().isEmpty()) continue;
    TextRoomDevice device(w->size());
    w->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    for (const QString& text : device.engine.cut) cut << w->objectName() + QStringLiteral(": ") + text;
    if (!caption->trimmed().isEmpty() && device.engine.drawn == 0)
      cut << w->objectName() + QStringLiteral(": \"") + *caption + QStringLiteral("\" drawn nowhere");
  }
  return cut;
}

} // namespace

TEST(Captions, NoneIsCutInAnyCategoryOfAnyLesson) {
  const QString screen = qEnvironmentVariable("TESSALIN_TEST_SCREEN");
  ASSERT_FALSE(screen.isEmpty()) << "run through ctest, which gives the screen's size";
  const QSize size = QGuiApplication::primaryScreen()->size();
  ASSERT_EQ(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), screen);
  for (const QString& program : lessons::builtPrograms()) {
    LessonDriver d(program);
    QWidget* window = d.form().window();
    for (const QString& text : cutCaptions(window))
      ADD_FAILURE() << program.toStdString() << " at start: " << text.toStdString();
    const auto& categories = d.frame().content().categories;
    for (int c = 0; c < categories.size(); ++c)
      for (int s = 1; s <= categories[c].rows.size(); ++s) {
        d.choose(c + 1, s);
        for (const QString& text : cutCaptions(window))
          ADD_FAILURE() << program.toStdString() << " " << categories[c].caption.toStdString() << "/"
                        << categories[c].rows[s - 1].name.toStdString() << ": " << text.toStdString();
      }
  }
}
