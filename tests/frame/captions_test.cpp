// Every caption of every lesson, with every category and property chosen, is whole: each piece of
// text a button, option, label or frame draws lies inside the room it is drawn in (its clip and
// its control; a label's room is its own place on the window), at no less than 80% of its font's
// width, and none is shortened. Run once per screen size: TESSALIN_TEST_SCREEN names the offscreen
// screen's size. The open dialog's folder caption and lists keep to the same rule with a long path.
#include "platform/caption.h"
#include "platform/filelists.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/opendialog.h"
#include "tests/support/driver.h"
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextItem>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

constexpr QChar Ellipsis(0x2026);

// A paint engine that draws nothing and keeps each text item drawn, with where it lies on the
// device and the stretch of its font; cut lists those that pass beyond the clip or the device,
// or are condensed below the narrowest stretch.
class TextRoomEngine : public QPaintEngine {
public:
  TextRoomEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  struct Text {
    QString text;
    QRectF at;
    int stretch; // per cent of the font's width
  };
  QSize deviceSize;
  QStringList cut;
  std::vector<Text> texts;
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
    const int stretch = item.font().stretch() == QFont::AnyStretch ? 100 : item.font().stretch();
    if (stretch < vb::NarrowestStretch) cut << QStringLiteral("\"%1\" drawn at %2%").arg(item.text()).arg(stretch);
    texts.push_back({item.text(), text, stretch});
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
  for (const auto& text : own.engine.texts) // the labels' texts: none of them has "…" of its own
    if (text.text.contains(Ellipsis)) cut << window->objectName() + QStringLiteral(": \"") + text.text + QStringLiteral("\" shortened");
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const std::optional<QString> caption = captionOf(w);
    if (!caption || !w->isVisibleTo(window) || w->size().isEmpty()) continue;
    TextRoomDevice device(w->size());
    w->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    for (const QString& text : device.engine.cut) cut << w->objectName() + QStringLiteral(": ") + text;
    if (!caption->trimmed().isEmpty() && device.engine.drawn == 0)
      cut << w->objectName() + QStringLiteral(": \"") + *caption + QStringLiteral("\" drawn nowhere");
    for (const auto& text : device.engine.texts)
      if (text.text.contains(Ellipsis) && !caption->contains(Ellipsis))
        cut << w->objectName() + QStringLiteral(": \"") + *caption + QStringLiteral("\" shortened");
  }
  return cut;
}

// The lines of text a list draws in its visible part, top to bottom, each the text items at its
// height joined from left to right; what is cut or condensed too far is added to cut.
QStringList linesDrawn(QWidget* list, QStringList& cut) {
  QWidget* w = static_cast<QAbstractScrollArea*>(list)->viewport();
  TextRoomDevice device(w->size());
  w->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  cut << device.engine.cut;
  std::vector<TextRoomEngine::Text> texts = device.engine.texts;
  std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.at.center().y() < b.at.center().y(); });
  std::vector<std::vector<TextRoomEngine::Text>> lines;
  for (const auto& t : texts) {
    if (lines.empty() || t.at.center().y() - lines.back().front().at.center().y() > t.at.height() / 2) lines.emplace_back();
    lines.back().push_back(t);
  }
  QStringList joined;
  for (auto& line : lines) {
    std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.at.left() < b.at.left(); });
    QString text;
    for (const auto& t : line) text += t.text;
    joined << text;
  }
  return joined;
}

} // namespace

TEST(Captions, NoneIsCutInAnyCategoryOfAnyLesson) {
  ASSERT_TRUE(onTheScreenNamed());
  forEveryLessonAndProperty([](LessonDriver& d, const std::string& where) {
    for (const QString& text : cutCaptions(d.form().window())) ADD_FAILURE() << where << ": " << text.toStdString();
  });
}

// The open dialog walked into four levels of long folders whose names begin alike: the folder's
// caption is shortened in the middle, its end in sight, and the folder list tells every level
// apart; every text drawn lies in its room at no less than 80% of its font's width.
TEST(Captions, TheOpenDialogTellsLongFoldersApartWithoutSqueezingThem) {
  QTemporaryDir drive;
  const QByteArray driveBefore = qgetenv("TESSALIN_DRIVE_C");
  qputenv("TESSALIN_DRIVE_C", drive.path().toLocal8Bit());
  QStringList levels;
  QString local = drive.path() + QStringLiteral("/WINDOWS"), path = QStringLiteral("C:\\WINDOWS");
  for (const char* number : {"一", "二", "三", "四"}) {
    const QChar letter = QLatin1Char(char('A' + levels.size()));
    levels << QStringLiteral("とても長いフォルダの名前その") + QString::fromUtf8(number) + QLatin1Char('_') + QString(20, letter);
    local += QLatin1Char('/') + levels.last();
    path += QLatin1Char('\\') + levels.last();
  }
  ASSERT_TRUE(QDir().mkpath(local));
  {
    vb::OpenChoice choice;
    choice.initDir = path;
    vb::OpenDialog dialog(choice);
    QWidget* window = dialog.form().window();
    dialog.form().Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* folders = dialog.form().find<vb::DirListBox>(QStringLiteral("Dir1"));
    ASSERT_EQ(folders->Path(), path);
    ASSERT_EQ(folders->ListIndex(), -1); // the folder shown is the deepest level

    QStringList cut = cutCaptions(window);
    const QString caption = dialog.form().find<vb::Label>(QStringLiteral("Label4"))->Caption();
    EXPECT_TRUE(caption.contains(Ellipsis)) << caption.toStdString();
    EXPECT_TRUE(caption.startsWith(QStringLiteral("C:\\"))) << caption.toStdString();
    EXPECT_TRUE(caption.endsWith(QStringLiteral("DDDD"))) << caption.toStdString();
    cut.removeAll(window->objectName() + QStringLiteral(": \"") + caption + QStringLiteral("\" shortened")); // as it should be

    const QStringList lines = linesDrawn(folders->widget(), cut);
    ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('\n')).toStdString(); // C:\, WINDOWS and the four levels
    QStringList shown;
    for (int level = 0; level < 4; ++level) {
      const QString entry = lines[level + 2].trimmed(), name = levels[level];
      shown << entry;
      // The entry's own letters, some perhaps given up for one "…".
      const qsizetype cutAt = entry.indexOf(Ellipsis);
      if (cutAt < 0) {
        EXPECT_EQ(entry, name);
      } else {
        EXPECT_TRUE(name.startsWith(entry.left(cutAt)) && name.endsWith(entry.mid(cutAt + 1))) << entry.toStdString() << " of " << name.toStdString();
      }
      for (int before = 0; before < level; ++before) EXPECT_NE(entry, shown[before]) << "levels " << before + 1 << " and " << level + 1;
    }
    linesDrawn(dialog.form().find<vb::FileListBox>(QStringLiteral("File1"))->widget(), cut);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
  }
  qputenv("TESSALIN_DRIVE_C", driveBefore);
}

// An entry too long for its list even condensed is shortened with one "…" where it keeps a letter
// that tells it from each other entry, nearest the middle; where no such place is in reach, in the
// middle. Either way it fits, at the narrowest stretch.
TEST(Captions, AListEntryIsShortenedWhereItStaysToldApart) {
  const QFont font = QGuiApplication::font();
  QFont narrowest = font;
  narrowest.setStretch(vb::NarrowestStretch);
  const int width = QFontMetrics(narrowest).horizontalAdvance(QStringLiteral("報告書2023…最終版"));
  struct Case {
    const char* what;
    QStringList entries;
    bool toldApart;
  };
  const Case cases[] = {
      {"ends differ", {QStringLiteral("とても長いフォルダの名前その一_AAAA"), QStringLiteral("とても長いフォルダの名前その二_BBBB")}, true},
      {"near the start only", {QStringLiteral("報告書2023年度_とても長い名前の最終版"), QStringLiteral("報告書2024年度_とても長い名前の最終版")}, true},
      {"near the end only", {QStringLiteral("とても長い名前の報告書_最終版その1"), QStringLiteral("とても長い名前の報告書_最終版その2")}, true},
      {"far inside only", {QStringLiteral("とても長いフォルダの名前その一_AAAAAAAAAAAAAAAAAAAA"),
                           QStringLiteral("とても長いフォルダの名前その二_AAAAAAAAAAAAAAAAAAAA")}, false},
  };
  for (const Case& c : cases) {
    QStringList shown;
    for (const QString& entry : c.entries) {
      const vb::FittedCaption fitted = vb::fitEntry(font, width, entry, [&] { return c.entries; });
      EXPECT_EQ(fitted.font.stretch(), vb::NarrowestStretch) << c.what;
      EXPECT_LE(QFontMetrics(fitted.font).horizontalAdvance(fitted.text), width) << c.what;
      const qsizetype cutAt = fitted.text.indexOf(Ellipsis);
      ASSERT_GT(cutAt, 0) << c.what;
      EXPECT_TRUE(entry.startsWith(fitted.text.left(cutAt)) && entry.endsWith(fitted.text.mid(cutAt + 1)))
          << c.what << ": " << fitted.text.toStdString();
      if (!c.toldApart) { // the middle: as much kept of the start as of the end, give or take a letter
        EXPECT_LE(std::abs(cutAt - (fitted.text.size() - cutAt - 1)), 1) << c.what << ": " << fitted.text.toStdString();
      }
      shown << fitted.text;
    }
    EXPECT_EQ(shown[0] != shown[1], c.toldApart) << c.what << ": " << shown.join(QStringLiteral(" / ")).toStdString();
  }
}
