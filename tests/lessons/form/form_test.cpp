// The Form lesson (kestrune): its window is its demo. The first screen, the DDE gate and the window
// as a DDE source, the scale read back, drawing on the window in its pixels, AutoRedraw and Paint,
// KeyPreview's order, the lock-out given back, and the texts.
#include "lessons/form/form.h"
#include "platform/application.h"
#include "platform/colors.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/toolbox.h"
#include "tests/support/driver.h"
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <algorithm>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QElapsedTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace {

const QString K = QStringLiteral("kestrune");
const QColor Back(0xC0, 0xFF, 0xC0); // the window's back colour

// The pixel of the window at a point of its user scale.
QColor pixelAt(LessonDriver& d, double x, double y) {
  const QPointF p = d.form().unitsToPixels(QRectF(x, y, 0, 0)).topLeft();
  return d.grab().pixelColor(int(p.x()), int(p.y()));
}

// A click on the window's own area, at a point of its user scale.
void clickWindow(LessonDriver& d, double x, double y) {
  const QPointF p = d.form().unitsToPixels(QRectF(x, y, 0, 0)).topLeft();
  QTest::mouseClick(d.form().window(), Qt::LeftButton, {}, p.toPoint());
}

QStringList lines(const QString& text) { return text.split(QStringLiteral("\r\n")); }

// Chooses the property of that name, in whichever category holds it.
void chooseRow(LessonDriver& d, const char* name) {
  const auto& categories = d.frame().content().categories;
  for (int k = 0; k < categories.size(); ++k)
    for (int slot = 0; slot < categories[k].rows.size(); ++slot)
      if (categories[k].rows[slot].name == QLatin1String(name)) return d.choose(k + 1, slot + 1);
  FAIL() << "no row " << name;
}

// A stand-in sheet answering in the driver's runtime folder, as the started spreadsheet would.
void startSheet(QProcess& sheet) {
  sheet.start(QCoreApplication::applicationDirPath() + QStringLiteral("/dde_peer"), {QStringLiteral("sheet")});
  ASSERT_TRUE(sheet.waitForReadyRead(20000));
}

// What the Excel key does after starting the sheet (here the sheet runs already; a started copy
// would outlive the test): the flag, the window as source, Text50's manual link.
void linkAsTheExcelKeyDoes(LessonDriver& d) {
  d.setProp("Command103", "Tag", "1");
  d.form().setLinkTopic(QStringLiteral("Excel|Sheet1"));
  d.form().setLinkMode(1);
  d.setProp("Text50", "LinkTopic", "Excel|Sheet1");
  d.setProp("Text50", "LinkItem", "R1C1");
  d.setProp("Text50", "LinkMode", 2);
}

// The window's and Text50's link, which a refused LinkTopic Set leaves as it was.
QVariantList links(LessonDriver& d) {
  return {d.prop("Form1", "LinkTopic"), d.prop("Form1", "LinkMode"), d.prop("Text50", "LinkTopic"),
          d.prop("Text50", "LinkItem"), d.prop("Text50", "LinkMode")};
}

} // namespace

TEST(FormLesson, OpensOnTheLinkModeTextWithNothingChosen) {
  LessonDriver d(K);
  EXPECT_TRUE(d.dialogs.boxes.empty());
  EXPECT_EQ(d.form().Caption(), QStringLiteral("FormTessalin"));
  EXPECT_EQ(d.text("Label100"), QStringLiteral("Form Tessalin"));
  const char* categories[8] = {"DDE", "スケール", "その他", "フォント", "位置", "動作", "表示", "実行時"};
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(d.text(QStringLiteral("Option%1").arg(k)), QString::fromUtf8(categories[k - 1]));
    EXPECT_FALSE(d.prop(QStringLiteral("Option%1").arg(k), "Value").toBool());
  }
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("DDEの項目"));
  EXPECT_EQ(d.text("Option11"), QStringLiteral("LinkMode"));
  EXPECT_EQ(d.text("Option12"), QStringLiteral("LinkTopic"));
  EXPECT_EQ(d.text("Option13"), QString());
  EXPECT_FALSE(d.prop("Option11", "Value").toBool());
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[LinkMode の説明と主要ポイント]\r\n")));
  for (const char* parked : {"Combo1", "Text1", "Text50", "Command31", "Text60", "Picture20", "Image1", "Command8"})
    EXPECT_FLOAT_EQ(d.prop(parked, "Top").toFloat(), 700.0f) << parked;
  vb::Form& w = d.form();
  EXPECT_EQ(w.BackColor(), 0xC0FFC0);
  EXPECT_EQ(w.DrawMode(), 13);
  EXPECT_EQ(w.DrawWidth(), 1);
  EXPECT_FLOAT_EQ(w.FontSize(), 13.0f);
  EXPECT_TRUE(w.KeyPreview());
  EXPECT_EQ(w.HelpContextID(), 1024);
  EXPECT_EQ(w.LinkMode(), 1);
  EXPECT_EQ(w.LinkTopic(), QStringLiteral("Form1"));
  EXPECT_EQ(w.Count(), 55);
  EXPECT_EQ(d.prop("Command103", "Tag").toString(), QStringLiteral("0"));
  EXPECT_EQ(d.text("Command104"), QStringLiteral("実施例"));
  EXPECT_EQ(d.text("Command103"), QStringLiteral("Excelの起動"));
  d.click("Frame1");
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("[FormTessalin]について\r\n")));
  EXPECT_TRUE(d.text("Text200").contains(QStringLiteral("\r\n   - 「FormMarovin」「FormQuelbrin」\r\n")));
}

// Every property shows its own text: the heading names it, and the texts quoted whole have their
// lines.
TEST(FormLesson, EveryPropertyHasItsText) {
  LessonDriver d(K);
  d.setProp("Command103", "Tag", "1"); // the DDE category opens as after the Excel key
  QMap<QString, int> lineCounts = {{"DDE/LinkMode", 10},     {"スケール/ScaleMode", 10}, {"その他/KeyPreview", 13},
                                   {"位置/Height", 9},      {"動作/DrawMode", 11},     {"表示/Picture", 11},
                                   {"実行時/ActiveControl", 10}};
  const auto& categories = d.frame().content().categories;
  int texts = 0;
  for (int c = 0; c < categories.size(); ++c)
    for (int s = 1; s <= categories[c].rows.size(); ++s) {
      d.choose(c + 1, s);
      const QString name = categories[c].rows[s - 1].name, key = categories[c].caption + "/" + name;
      const QString text = d.text("Text200");
      EXPECT_TRUE(text.startsWith("1.[" + name + " の説明と主要ポイント]\r\n")) << key.toStdString();
      EXPECT_TRUE(text.endsWith(key == "DDE/LinkMode" ? QStringLiteral("\r\n　") : QStringLiteral("\r\n   ")))
          << key.toStdString();
      if (lineCounts.contains(key)) {
        EXPECT_EQ(lines(text).size(), lineCounts[key]) << key.toStdString();
      }
      ++texts;
    }
  EXPECT_EQ(texts, 66);
  d.click("Option26"); // a slot with no property leaves the panel empty
  EXPECT_EQ(d.text("Text200"), QString());
}

TEST(FormLesson, ScaleReadsBackAndKeepsItsUnitWhenTheWindowGrows) {
  LessonDriver d(K);
  d.click("Option2");
  const struct {
    int slot;
    const char* text;
  } cases[] = {{1, "ScaleHeight = 510"}, {2, "ScaleLeft = 0"}, {3, "ScaleMode = 0-ユーザー"},
               {4, "ScaleTop = 0"}, {5, "ScaleWidth = 655"}};
  for (const auto& c : cases) {
    d.click(QStringLiteral("Option%1").arg(10 + c.slot));
    EXPECT_EQ(d.text("Text1"), QString());
    d.click("Command102");
    EXPECT_EQ(d.text("Text1"), QString::fromUtf8(c.text));
    EXPECT_FLOAT_EQ(d.prop("Combo1", "Top").toFloat(), 700.0f);
  }
  const QRect setKey = d.widget("Command102")->geometry();
  QWidget* window = d.form().window();
  window->resize(window->width() * 2, window->height());
  EXPECT_EQ(d.widget("Command102")->geometry(), setKey); // the controls stay where they are
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("ScaleWidth = 1310"));
}

// The DDE category opens only after the Excel key; then the window is a source and the DDE key
// pokes Text50 into the sheet's cell while the window's LinkMode is 1.
TEST(FormLesson, DdeGateAndTheWindowAsSource) {
  LessonDriver d(K); // its own runtime folder, where the sheet below answers
  QProcess sheet;
  startSheet(sheet);
  if (HasFatalFailure()) return;
  d.click("Option1");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, QStringLiteral("DDEの項目\r\r[Excelの起動]キーを押してください。"));
  EXPECT_FALSE(d.prop("Option1", "Value").toBool());
  EXPECT_FLOAT_EQ(d.prop("Text50", "Top").toFloat(), 700.0f);

  linkAsTheExcelKeyDoes(d);
  d.click("Option1");
  EXPECT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("1-ソース"));
  EXPECT_EQ(d.text("Text50"), QStringLiteral("Text"));
  EXPECT_FLOAT_EQ(d.prop("Command31", "Left").toFloat(), 460.0f);
  EXPECT_FLOAT_EQ(d.prop("Command31", "Top").toFloat(), 270.0f);

  // What the sheet's cell holds, read by a link of another window.
  vb::Form reader(QStringLiteral("Reader"));
  auto* cell = new vb::TextBox(&reader, QStringLiteral("Text1"));
  cell->setLinkTopic(QStringLiteral("Excel|Sheet1"));
  cell->setLinkItem(QStringLiteral("R1C1"));
  cell->setLinkMode(2);
  auto cellText = [&] {
    cell->LinkRequest();
    return cell->Text();
  };
  d.type("Text50", "poked by the window");
  d.click("Command31");
  EXPECT_EQ(cellText(), QStringLiteral("poked by the window"));

  d.selectEntry("Combo1", "0-なし");
  d.click("Command102");
  EXPECT_EQ(d.form().LinkMode(), 0);
  d.click("Option12"); // LinkTopic shows the box and the key again
  d.type("Text50", "not sent");
  d.click("Command31");
  EXPECT_EQ(cellText(), QStringLiteral("poked by the window"));
  cell->setLinkMode(0);

  // A sheet that stops answering: one LinkTopic Set waits no longer than Text50's LinkTimeout,
  // shows one box and leaves the window and the box as they were.
  d.setProp("Text50", "LinkTimeout", 20);
  d.click("Option12");
  const QVariantList before = links(d);
  ::kill(pid_t(sheet.processId()), SIGSTOP);
  d.dialogs.boxes.clear();
  d.type("Text1", "Excel|Sheet2");
  QElapsedTimer clock;
  clock.start();
  d.click("Command102");
  EXPECT_LT(clock.elapsed(), 2000 + 5000);
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(links(d), before);
  ::kill(pid_t(sheet.processId()), SIGCONT);
  sheet.kill();
  sheet.waitForFinished();
  // The sheet gone: the same, one box at once.
  d.dialogs.boxes.clear();
  clock.restart();
  d.click("Command102");
  EXPECT_LT(clock.elapsed(), 2000 + 5000);
  EXPECT_EQ(d.dialogs.boxes.size(), 1u);
}

// A sheet that has closed: a LinkTopic Set shows one box, at once, and leaves the window and the
// box as they were, without trying the old link again.
TEST(FormLesson, ALinkTopicSetAfterTheSheetHasClosedShowsOneBox) {
  LessonDriver d(K);
  QProcess sheet;
  startSheet(sheet);
  if (HasFatalFailure()) return;
  linkAsTheExcelKeyDoes(d);
  d.click("Option1");
  d.click("Option12");
  const QVariantList before = links(d);
  sheet.kill();
  sheet.waitForFinished();
  d.dialogs.boxes.clear();
  d.type("Text1", "Excel|Sheet2");
  d.click("Command102");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, vb::runtimeErrorPrompt(282));
  EXPECT_EQ(links(d), before);
}

// After a refusal from another category the panel shows the DDE category's first text.
TEST(FormLesson, ARefusedDdeCategoryShowsItsOwnFirstText) {
  LessonDriver d(K);
  d.click("Option3");
  d.click("Option1");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[LinkMode の説明と主要ポイント]")));
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("その他の項目"));
  EXPECT_EQ(d.text("Option11"), QStringLiteral("LinkMode"));
}

// The two dots of the DrawMode demonstration: the upper in colour n, the lower through mode k
// over the back colour, compared with the raster operation worked out here bit by bit.
TEST(FormLesson, DrawModeDotsAreTheRasterOperations) {
  auto rop = [](int mode, quint32 pen, quint32 screen) -> quint32 {
    const quint32 p = pen & 0xFFFFFF, s = screen & 0xFFFFFF, all = 0xFFFFFF;
    switch (mode) {
    case 1: return 0;
    case 2: return ~(s | p) & all;
    case 3: return s & ~p & all;
    case 4: return ~p & all;
    case 5: return p & ~s & all;
    case 6: return ~s & all;
    case 7: return s ^ p;
    case 8: return ~(s & p) & all;
    case 9: return s & p;
    case 10: return ~(s ^ p) & all;
    case 11: return s;
    case 12: return (s | ~p) & all;
    case 13: return p;
    case 14: return (p | ~s) & all;
    case 15: return s | p;
    default: return all;
    }
  };
  LessonDriver d(K);
  d.click("Option6");
  d.click("Option13");
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("13-Copy Pen"));
  EXPECT_EQ(d.text("Text60"), QStringLiteral("ForeColor プロパティで指定した色で出力します。"));
  EXPECT_EQ(pixelAt(d, 500, 140), QColor(0, 0, 0));
  EXPECT_EQ(pixelAt(d, 500, 350), QColor(0, 0, 0));
  const quint32 back = quint32(vb::toQColor(0xC0FFC0).rgb());
  for (int n : {4, 9, 12}) {
    d.type("Text1", QString::number(n));
    for (int mode = 1; mode <= 16; ++mode) {
      const QString entry = d.frame().choiceBox()->List(mode - 1);
      d.selectEntry("Combo1", entry);
      d.click("Command102");
      const quint32 pen = quint32(vb::toQColor(vb::QBColor(n)).rgb());
      EXPECT_EQ(pixelAt(d, 500, 140), QColor(pen)) << n << " " << entry.toStdString();
      EXPECT_EQ(pixelAt(d, 500, 350).rgb() & 0xFFFFFF, rop(mode, pen, back)) << n << " " << entry.toStdString();
    }
  }
  // Outside 0 to 15 nothing changes: no box, no clearing.
  const QColor upper = pixelAt(d, 500, 140), lower = pixelAt(d, 500, 350);
  for (const char* refused : {"16", "-1"}) {
    d.type("Text1", refused);
    d.click("Command102");
    EXPECT_EQ(pixelAt(d, 500, 140), upper) << refused;
    EXPECT_EQ(pixelAt(d, 500, 350), lower) << refused;
  }
  EXPECT_TRUE(d.dialogs.boxes.empty());
}

TEST(FormLesson, AutoRedrawKeepsTheCircleThatClsWouldClear) {
  LessonDriver d(K);
  d.click("Option6");
  d.click("Option11");
  EXPECT_EQ(d.text("Command104"), QStringLiteral("Cls"));
  const QColor blue = vb::toQColor(vb::QBColor(9));
  // AutoRedraw False: the circle is on the screen only, and Cls clears it.
  clickWindow(d, 620, 150);
  EXPECT_EQ(pixelAt(d, 500, 250), blue);
  d.click("Command104");
  EXPECT_EQ(pixelAt(d, 500, 250), Back);
  // Drawn with True, then False again: Cls leaves it, and a repaint keeps it.
  d.selectEntry("Combo1", "True");
  d.click("Command102");
  clickWindow(d, 620, 150);
  d.selectEntry("Combo1", "False");
  d.click("Command102");
  d.click("Command104");
  d.form().Refresh();
  EXPECT_EQ(pixelAt(d, 500, 250), blue);
  QStringList column;
  for (double y = 165; y <= 200; y += 0.5) column << pixelAt(d, 500, y).name(); // round on the screen
  EXPECT_TRUE(column.contains("#000000")) << column.join(" ").toStdString(); // the black outline
  d.click("Option12"); // another option: the caption goes back
  EXPECT_EQ(d.text("Command104"), QStringLiteral("実施例"));
}

// ClipControls: a Set shrinks the window and moves the Set key, a click grows it back; no later
// option Click puts the Set key home. Every Paint gives the window a random colour, once.
TEST(FormLesson, ClipControlsMovesTheSetKeyAndNothingPutsItBack) {
  LessonDriver d(K);
  d.click("Option6");
  d.click("Option12");
  EXPECT_FLOAT_EQ(d.prop("Image1", "Top").toFloat(), 200.0f);
  const float height = d.form().Height();
  d.selectEntry("Combo1", "True");
  d.click("Command102");
  EXPECT_FLOAT_EQ(d.prop("Command102", "Left").toFloat(), 445.0f);
  EXPECT_FLOAT_EQ(d.prop("Command102", "Top").toFloat(), 431.0f);
  EXPECT_FLOAT_EQ(d.prop("Command102", "Width").toFloat(), 55.0f);
  EXPECT_FLOAT_EQ(d.prop("Command102", "Height").toFloat(), 29.0f);
  EXPECT_FLOAT_EQ(d.form().Height(), height - 40); // the window's size is kept in twips
  clickWindow(d, 620, 150);
  EXPECT_FLOAT_EQ(d.prop("Command102", "Top").toFloat(), 421.0f);
  int paints = 0;
  const auto paint = d.form().onPaint;
  d.form().onPaint = [&] {
    ++paints;
    paint();
  };
  d.form().Refresh();
  QCoreApplication::processEvents();
  EXPECT_EQ(paints, 1); // a colour written inside Paint asks for no further Paint
  // Nothing in the lesson puts the key back: the next property and the next category keep it there.
  for (const char* option : {"Option13", "Option2"}) {
    d.click(option);
    EXPECT_FLOAT_EQ(d.prop("Command102", "Left").toFloat(), 445.0f) << option;
    EXPECT_FLOAT_EQ(d.prop("Command102", "Top").toFloat(), 421.0f) << option;
    EXPECT_FLOAT_EQ(d.prop("Command102", "Width").toFloat(), 53.0f) << option;
    EXPECT_FLOAT_EQ(d.prop("Command102", "Height").toFloat(), 31.0f) << option;
  }
}

// DrawStyle and DrawWidth: each click on the window draws a line 10 units lower.
TEST(FormLesson, LinesFollowTheClicksTenUnitsApart) {
  LessonDriver d(K);
  d.click("Option6");
  d.click("Option15");
  d.type("Text1", "5");
  d.click("Command102");
  for (int y : {160, 170, 180}) {
    clickWindow(d, 620, 60);
    EXPECT_EQ(pixelAt(d, 490, y), QColor(0, 0, 0)) << y;
  }
  d.click("Option15"); // the count starts again, and the width is 1 again
  EXPECT_EQ(d.form().DrawWidth(), 1);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("1"));
}

// With KeyPreview True the window hears the key before the box gets it.
TEST(FormLesson, KeyPreviewReportsTheKeyBeforeTheBoxTakesIt) {
  LessonDriver d(K);
  form::timing(d.frame()).keyDownHold = std::chrono::milliseconds(0);
  d.click("Option3");
  d.click("Option14");
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("True"));
  QStringList seen;
  const auto keyDown = d.form().onKeyDown;
  d.form().onKeyDown = [&](int code, int shift) {
    seen << d.text("Text2");
    keyDown(code, shift);
  };
  QWidget* text2 = d.widget("Text2");
  text2->setFocus();
  QTest::keyClicks(text2, "ab");
  EXPECT_EQ(seen, QStringList({"", "a"}));
  EXPECT_EQ(d.text("Text2"), QStringLiteral("ab"));
  EXPECT_EQ(d.text("Text1"), QStringLiteral("フォームでKeyDownされました。 2"));
  d.selectEntry("Combo1", "False");
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QString());
  text2->setFocus();
  QTest::keyClicks(text2, "c");
  EXPECT_EQ(seen.size(), 2);
  EXPECT_EQ(d.text("Text1"), QString());
}

// Enabled and Visible False lock the user out for a while only: the timer gives the window back.
TEST(FormLesson, ALockedOutWindowIsGivenBack) {
  LessonDriver d(K);
  d.click("Option6");
  for (int slot : {6, 11}) {
    d.click(QStringLiteral("Option%1").arg(10 + slot));
    d.selectEntry("Combo1", "False");
    d.click("Command102");
    EXPECT_FALSE(d.form().Enabled() && d.form().Visible()) << slot;
    EXPECT_EQ(d.text("Text1"), QStringLiteral("5秒後に元に戻ります。"));
    auto* timer = d.form().find<vb::Timer>("Timer10");
    ASSERT_TRUE(timer->Enabled());
    timer->onTimer();
    EXPECT_TRUE(d.form().Enabled());
    EXPECT_TRUE(d.form().Visible());
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(d.text("Text1"), QString()); // the countdown line goes with the lock
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d.form().window()));
  }
}

// Each position row shows its own coordinate bare and names the other.
TEST(FormLesson, ThePositionRowsShowTheirOwnCoordinateBare) {
  const struct {
    const char* row;
    const char* text1;
    const char* text2;
  } cases[] = {{"CurrentX", "400", "CurrentY = 250"}, {"CurrentY", "CurrentX = 400", "250"}};
  LessonDriver d(K);
  for (const auto& c : cases) {
    chooseRow(d, c.row);
    EXPECT_EQ(d.text("Text1"), QString::fromLatin1(c.text1)) << c.row;
    EXPECT_EQ(d.text("Text2"), QString::fromLatin1(c.text2)) << c.row;
  }
}

// The run-time category prints and draws at CurrentX and copies the window's image.
TEST(FormLesson, CurrentXDrawsAtThePointAndImageCopiesTheWindow) {
  LessonDriver d(K);
  d.click("Option8");
  d.click("Option14");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("400"));
  EXPECT_EQ(d.text("Text2"), QStringLiteral("CurrentY = 250"));
  d.type("Text1", "450");
  d.click("Command102");
  EXPECT_EQ(d.form().printed().back().x, 450.0f);
  EXPECT_EQ(pixelAt(d, 370, 250), QColor(255, 0, 0));  // the circle of radius 80 around (450, 250)
  EXPECT_EQ(pixelAt(d, 510, 350), QColor(0, 0, 255));  // the box to (570, 350)
  d.click("Option13");
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("55"));
  d.click("Option24");
  d.click("Command102");
  const QImage copied = d.form().find<vb::PictureBox>("Picture20")->picture().image;
  const QPointF centre = d.form().unitsToPixels(QRectF(40, 50, 0, 0)).topLeft();
  EXPECT_EQ(copied.pixelColor(centre.toPoint()), QColor(255, 0, 0)); // drawn beneath the category list
}

// The window's drawing colours, the Example key's mask and validation, the panel's white: as designed.
TEST(FormLesson, DesignValues) {
  LessonDriver d(K);
  std::vector<DesignValue> table = frameDesignValues();
  table.insert(table.end(), {{"Form1", "ForeColor", design(0x80000006)}, {"Form1", "FillColor", design(0x80000001)},
                             {"Form1", "KeyPreview", true},              {"Form1", "LinkTopic", "Form1"},
                             {"Form1", "LinkMode", 1},                   {"Form1", "MinButton", true},
                             {"Text200", "BackColor", 0xFFFFFF},         {"Command104", "BackColor", 0xFFFFC0},
                             {"Command104", "MaskColor", 0xFFFFFF},      {"Command104", "CausesValidation", false},
                             {"Command104", "Style", 1},                 {"Command102", "BackColor", 0xC0E0FF},
                             {"Command103", "BackColor", 0x80FFFF},      {"Command5", "BackColor", 0x80FFFF},
                             {"Command6", "BackColor", 0xC0C0FF},        {"Command7", "BackColor", 0xFFC0C0},
                             {"Command8", "BackColor", 0xFFFF80},        {"Command31", "BackColor", 0x80FF80},
                             {"Command31", "Style", 1},                  {"Text60", "MultiLine", true},
                             {"Picture20", "BackColor", 0xFFFFC0}});
  expectDesignValues(d, table);
  EXPECT_FALSE(d.frame().get<vb::Image>(QStringLiteral("Image1"))->picture().isEmpty());
}

// Each colour property of 表示 shows the colour key at 50 with its caption; the title stays put.
TEST(FormLesson, ColourRowsShowTheColourKey) {
  LessonDriver d(K);
  const auto& rows = d.frame().content().categories[6].rows;
  for (const char* name : {"BackColor", "FillColor", "ForeColor"}) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.name == name; });
    ASSERT_NE(row, rows.end()) << name;
    d.choose(7, int(row - rows.begin()) + 1);
    EXPECT_FLOAT_EQ(d.prop("Command6", "Top").toFloat(), 50.0f) << name;
    EXPECT_EQ(d.text("Command6"), QStringLiteral("カラーパレット")) << name;
    EXPECT_EQ(d.prop("Command6", "BackColor").toInt(), 0xC0C0FF) << name;
    EXPECT_FLOAT_EQ(d.prop("Label100", "Top").toFloat(), 10.0f) << name;
  }
}

// The picture the Picture row proposes is on the drive: Set shows it on the window, no error box.
TEST(FormLesson, ProposedPictureIsOnTheDrive) {
  LessonDriver d(K);
  const auto& rows = d.frame().content().categories[6].rows;
  const auto row = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.name == "Picture"; });
  ASSERT_NE(row, rows.end());
  d.choose(7, int(row - rows.begin()) + 1);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("C:\\WINDOWS\\セットアップ.bmp"));
  d.click("Command102");
  EXPECT_TRUE(d.dialogs.boxes.empty());
  EXPECT_FALSE(d.form().picture().isEmpty());
}

// The font and icon rows every lesson shares act on the window here, as they act on a demo control.
TEST(FormLesson, TheSharedFontAndIconRowsActOnTheWindow) {
  LessonDriver d(K);
  chooseRow(d, "FontName");
  EXPECT_EQ(d.form().FontName(), vb::Screen::Fonts(13));
  EXPECT_EQ(d.text("Text3"), vb::Screen::Fonts(13));
  d.type("Text1", "2");
  d.click("Command102");
  EXPECT_EQ(d.form().FontName(), vb::Screen::Fonts(2));
  EXPECT_EQ(d.text("Text3"), vb::Screen::Fonts(2));
  ASSERT_FALSE(d.form().printed().isEmpty());
  EXPECT_EQ(d.form().printed().last().text, QStringLiteral("FontName プロパティの例です。"));
  EXPECT_EQ(d.form().printed().last().font.family(), vb::Screen::Fonts(2));

  chooseRow(d, "MouseIcon");
  d.dialogs.file = QStringLiteral("C:\\WINDOWS\\Cursors\\arrow_tessalin.cur");
  d.click("Command8");
  EXPECT_EQ(d.form().MouseIcon().hotSpot, QPoint(1, 1));
  EXPECT_EQ(d.text("Text1"), d.dialogs.file);
  chooseRow(d, "Icon");
  d.dialogs.file = QStringLiteral("C:\\WINDOWS\\Winupd.ico");
  d.click("Command8");
  EXPECT_EQ(d.form().Icon().type, vb::Picture::Icon);
  EXPECT_TRUE(d.dialogs.boxes.empty());
}

// The colour, Tag, Name and hWnd rows every lesson shares act on the window here: the colour key
// colours the window (ForeColor then prints its line), Tag proposes the icon a dragged control
// shows, Name and hWnd answer for the window, which stays where it is.
TEST(FormLesson, TheSharedColourTagNameAndHWndRowsActOnTheWindow) {
  LessonDriver d(K);
  chooseRow(d, "BackColor");
  d.dialogs.colour = vb::vbRed;
  d.click("Command6");
  EXPECT_EQ(d.form().BackColor(), vb::vbRed);
  EXPECT_EQ(d.text("Text1"), vb::CStr(int(vb::vbRed)));

  chooseRow(d, "ForeColor");
  const auto lines = d.form().printed().size();
  d.dialogs.colour = vb::vbBlue;
  d.click("Command6");
  EXPECT_EQ(d.form().ForeColor(), vb::vbBlue);
  EXPECT_EQ(d.text("Text1"), vb::CStr(int(vb::vbBlue)));
  ASSERT_EQ(d.form().printed().size(), lines + 1);
  EXPECT_EQ(d.form().printed().last().colour, vb::vbBlue);

  chooseRow(d, "Tag");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("C:\\WINDOWS\\Winupd.ico"));
  EXPECT_EQ(d.form().Tag(), d.text("Text1"));
  d.type("Text1", "C:\\WINDOWS\\Other.ico");
  d.click("Command102");
  EXPECT_EQ(d.form().Tag(), QStringLiteral("C:\\WINDOWS\\Other.ico"));

  chooseRow(d, "Name");
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Form1"));

  const auto top = d.form().Top();
  chooseRow(d, "hWnd");
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("hWnd = ") + vb::CStr(d.form().hWnd()));
  EXPECT_FLOAT_EQ(d.form().Top(), top);
  EXPECT_TRUE(d.dialogs.boxes.empty());
}

// A paste of a long line without a break into Text60 (shown under DrawMode): the box keeps what
// it can hold and answers at once. The bound is generous, for a slow machine under the sanitizers;
// a box that laid the line out by words took half a minute even on a fast one.
TEST(FormLesson, ALongLinePastedIntoText60AnswersAtOnce) {
  LessonDriver d(K);
  d.click("Option6");
  d.click("Option13");
  auto* box = d.form().find<vb::TextBox>("Text60");
  QWidget* area = qobject_cast<QPlainTextEdit*>(box->widget())->viewport();
  QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
  QTest::keyClick(box->widget(), Qt::Key_A, Qt::ControlModifier);
  QGuiApplication::clipboard()->setText(QString(500000, 'x'));
  QElapsedTimer clock;
  clock.start();
  QTest::keyClick(box->widget(), Qt::Key_V, Qt::ControlModifier);
  area->repaint();
  QTest::keyClicks(box->widget(), "z");
  area->repaint();
  EXPECT_LT(clock.elapsed(), 15000);
  EXPECT_EQ(box->Text(), QString(vb::TextBox::Capacity, 'x'));
  QGuiApplication::clipboard()->clear();
}
