// Drawing on a window: AutoRedraw's persistent picture, the screen that a repaint wipes, Cls.
#include "tests/support/errorof.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/form.h"
#include <QTest>
#include <gtest/gtest.h>

using namespace vb;

TEST(Drawing, RepaintLosesScreenDrawingAndAutoRedrawKeepsItsPicture) {
  Form form;
  form.window()->resize(655, 510);
  form.Scale(0, 0, 655, 510); // one unit per pixel
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.window()));
  int paints = 0;
  form.onPaint = [&] { ++paints; };
  auto pixel = [&](int x, int y) { return form.window()->grab().toImage().pixelColor(x, y); };
  auto disc = [&](int x, Colour c) {
    form.setFillStyle(0);
    form.setFillColor(c);
    form.Circle(x, 100, 20, c);
  };
  const QColor back = pixel(100, 100), red(255, 0, 0), blue(0, 0, 255);

  disc(100, RGB(255, 0, 0)); // AutoRedraw False: on the screen only
  EXPECT_EQ(pixel(100, 100), red);
  form.Refresh();
  EXPECT_EQ(pixel(100, 100), back);
  EXPECT_EQ(paints, 1);

  form.setAutoRedraw(true); // into the persistent picture: a repaint keeps it, raises no Paint
  disc(200, RGB(0, 0, 255));
  form.Refresh();
  EXPECT_EQ(pixel(200, 100), blue);
  EXPECT_EQ(paints, 1);

  form.setAutoRedraw(false); // Cls now clears the screen, not what was drawn with AutoRedraw True
  disc(300, RGB(255, 0, 0));
  form.Cls();
  EXPECT_EQ(pixel(300, 100), back);
  EXPECT_EQ(pixel(200, 100), blue);
  form.setAutoRedraw(true);
  form.Cls();
  EXPECT_EQ(pixel(200, 100), back);

  // Many drawings leave nothing behind that grows: the surface keeps pictures, not a list.
  for (int i = 0; i < 2000; ++i) form.Print(QString::number(i));
  EXPECT_EQ(form.printed().size(), DrawingSurface::MaxPrinted);
  EXPECT_EQ(form.printed().back().text, QStringLiteral("1999"));
}

namespace {
constexpr double Pi = 3.14159265358979;
const Colour White = 0xFFFFFF, Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

// A shown window of 600 x 450 pixels on white, one user unit per pixel.
struct Canvas : ::testing::Test {
  Form form;
  void SetUp() override {
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.window()));
    form.window()->resize(600, 450);
    form.setBackColor(White);
    form.Scale(0, 0, 600, 450);
    ASSERT_EQ(form.window()->size(), QSize(600, 450));
  }
  Colour shown(int x, int y) { return fromQColor(form.window()->grab().toImage().pixelColor(x, y)); }
};
} // namespace

TEST_F(Canvas, MethodsDrawThePixelsTheRunTimeDraws) {
  struct Case {
    const char* what;
    std::function<void(Form&)> draw;
    QList<std::pair<QPoint, Colour>> pixels; // where and what the window shows after it
  };
  const QList<Case> cases = {
      {"PSet one pixel", [](Form& f) { f.PSet(10, 10, Red); }, {{{10, 10}, Red}, {{11, 10}, White}}},
      {"PSet DrawWidth 5 is a dot", [](Form& f) { f.setDrawWidth(5); f.PSet(10, 10, Red); },
       {{{11, 11}, Red}, {{10, 15}, White}}},
      {"Line in ForeColor", [](Form& f) { f.setForeColor(Blue); f.Line(20, 20, 60, 20); },
       {{{40, 20}, Blue}, {{40, 21}, White}}},
      {"Line DrawWidth 5", [](Form& f) { f.setDrawWidth(5); f.Line(20, 20, 60, 20, Blue); },
       {{{40, 22}, Blue}, {{40, 26}, White}}},
      {"Line dotted", [](Form& f) { f.setDrawStyle(2); f.Line(20, 20, 60, 20, Blue); },
       {{{20, 20}, Blue}, {{22, 20}, Blue}, {{23, 20}, White}, {{26, 20}, Blue}}},
      {"Line transparent style draws nothing", [](Form& f) { f.setDrawStyle(5); f.Line(20, 20, 60, 20, Blue); },
       {{{40, 20}, White}}},
      {"Box B hollow with FillStyle 1", [](Form& f) { f.Line(100, 100, 140, 140, Green, true); },
       {{{100, 120}, Green}, {{140, 120}, Green}, {{120, 120}, White}}},
      {"Box B filled in FillColor", [](Form& f) { f.setFillStyle(0); f.setFillColor(Blue); f.Line(100, 100, 140, 140, Green, true); },
       {{{100, 120}, Green}, {{120, 120}, Blue}}},
      {"Box BF in the line's colour", [](Form& f) { f.setFillColor(Blue); f.Line(100, 100, 140, 140, Red, true, true); },
       {{{120, 120}, Red}, {{141, 120}, White}}},
      {"Box inside solid keeps the pen within", [](Form& f) { f.setDrawWidth(6); f.setDrawStyle(6); f.Line(100, 100, 140, 140, Red, true); },
       {{{101, 120}, Red}, {{98, 120}, White}}},
      {"Circle", [](Form& f) { f.Circle(300, 300, 40, Red); }, {{{300, 260}, Red}, {{340, 300}, Red}, {{300, 300}, White}}},
      {"Circle aspect 2 is tall", [](Form& f) { f.Circle(300, 300, 40, Red, {}, {}, 2); },
       {{{300, 260}, Red}, {{320, 300}, Red}, {{340, 300}, White}}},
      {"Arc from 0 to pi", [](Form& f) { f.Circle(300, 300, 40, Red, 0, Single(Pi)); },
       {{{300, 260}, Red}, {{300, 340}, White}, {{300, 280}, White}}},
      {"Pie from -pi/2 to -pi with its radii, filled", [](Form& f) {
         f.setFillStyle(0); f.setFillColor(Blue); f.Circle(300, 300, 40, Red, Single(-Pi / 2), Single(-Pi)); },
       {{{300, 280}, Red}, {{280, 300}, Red}, {{285, 285}, Blue}, {{315, 315}, White}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.setDrawWidth(1);
    form.setDrawStyle(0);
    form.setFillStyle(1);
    form.setForeColor(0);
    c.draw(form);
    for (const auto& [at, colour] : c.pixels) {
      EXPECT_EQ(shown(at.x(), at.y()), colour) << at.x() << "," << at.y();
      EXPECT_EQ(form.Point(at.x(), at.y()), colour) << at.x() << "," << at.y();
    }
    form.Cls();
  }
}

TEST_F(Canvas, DrawModesCombineThePenWithThePixelsBeneath) {
  // Each bit of the result from the pen's and the pixel's bits: bit (2P + D) of DrawMode - 1.
  auto oracle = [](int mode, Colour pen, Colour beneath) {
    Colour out = 0;
    for (int bit = 0; bit < 24; ++bit) {
      const int p = (pen >> bit) & 1, d = (beneath >> bit) & 1;
      out |= Colour(((mode - 1) >> (2 * p + d)) & 1) << bit;
    }
    return out;
  };
  const Colour pen = RGB(0x35, 0xC6, 0x5A), under = RGB(0x9C, 0x2B, 0xE7);
  for (bool autoRedraw : {false, true}) {
    SCOPED_TRACE(autoRedraw ? "AutoRedraw" : "screen");
    form.setAutoRedraw(autoRedraw);
    form.setDrawMode(13);
    form.Cls();
    form.Line(0, 200, 599, 260, under, true, true); // the second background: a drawn box
    for (int mode = 1; mode <= 16; ++mode) {
      SCOPED_TRACE(mode);
      form.setDrawMode(mode);
      const int x = mode * 30;
      for (auto [y, beneath] : {std::pair{100, White}, std::pair{230, under}}) {
        form.Line(x, y, x + 10, y, pen);
        EXPECT_EQ(shown(x + 5, y), oracle(mode, pen, beneath)) << "on " << std::hex << beneath;
        EXPECT_EQ(shown(x + 5, y + 1), beneath); // nothing beside the line
      }
    }
  }
}

// The same drawing at two places looks the same at both: no seam where the layers are cut up,
// whether the pen is put straight or combined with the pixels beneath, hatched, dashed or wide.
TEST_F(Canvas, ADrawingLooksTheSameWhereverItLies) {
  auto drawAt = [&](int x, int y) {
    form.setDrawWidth(1);
    form.setDrawStyle(2);
    form.Line(x, y, x + 150, y + 110, Blue);
    form.setDrawStyle(0);
    form.setDrawWidth(5);
    form.Line(x + 150, y, x, y + 110, Red);
    form.setDrawWidth(1);
    form.Line(x, y + 60, x + 150, y + 70, Red);
    form.setFillStyle(6);
    form.setFillColor(Green);
    form.Circle(x + 75, y + 55, 50, Blue);
    form.setFillStyle(0);
    form.Line(x + 20, y + 80, x + 130, y + 100, Green, true);
    form.setCurrentX(x + 10);
    form.setCurrentY(y + 5);
    form.Print(QStringLiteral("Wg 描画"));
  };
  for (bool autoRedraw : {true, false})
    for (int mode : {13, 7}) {
      SCOPED_TRACE(testing::Message() << (autoRedraw ? "AutoRedraw" : "screen") << ", DrawMode " << mode);
      form.setAutoRedraw(autoRedraw);
      form.Cls();
      form.setDrawMode(13);
      form.Line(0, 0, 599, 449, RGB(0x9C, 0x2B, 0xE7), true, true); // something beneath to combine with
      form.setDrawMode(mode);
      drawAt(30, 20);
      drawAt(30 + 200, 20 + 240); // moved by multiples of the hatching's period
      const QImage shown = form.window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
      EXPECT_EQ(shown.copy(20, 10, 180, 140), shown.copy(220, 250, 180, 140));
    }
}

// A repaint of part of the window wipes the screen drawing there and keeps it elsewhere.
TEST_F(Canvas, APartRepaintWipesOnlyThatPartOfTheScreenDrawing) {
  form.setClipControls(false);
  form.setDrawWidth(3);
  form.Line(200, 40, 590, 40, Blue);
  form.window()->resize(300, 450); // smaller: nothing is uncovered
  QCoreApplication::processEvents();
  form.window()->resize(600, 450); // x 300 and beyond is uncovered and repainted
  QCoreApplication::processEvents();
  for (auto [x, colour] : {std::pair{210, Blue}, {299, Blue}, {300, White}, {330, White}, {450, White}, {589, White}})
    EXPECT_EQ(shown(x, 40), colour) << x;
}

TEST_F(Canvas, LayersGrowWithTheAreaAndKeepWhatTheyHold) {
  form.setAutoRedraw(true);
  form.Line(10, 10, 30, 30, Red, true, true);
  form.window()->resize(700, 520);
  ASSERT_EQ(form.window()->size(), QSize(700, 520));
  form.Scale(0, 0, 700, 520);
  form.Line(650, 480, 670, 500, Red, true, true); // beyond the old size: the picture grows
  form.setAutoRedraw(false);
  form.Line(600, 10, 620, 30, Blue, true, true);
  form.setCurrentX(0);
  form.setCurrentY(0);
  form.Print(QStringLiteral("Wg"));
  const QImage printed = form.window()->grab(QRect(0, 0, 60, 40)).toImage();
  EXPECT_NE(printed.pixelColor(printed.rect().center()), printed.pixelColor(59, 39)); // ink shows
  form.Line(680, 500, 690, 510, Blue, true, true);
  // A whole repaint shows every layer where it was drawn, and the printed text whole.
  for (auto [x, y, colour] : {std::tuple{20, 20, Red}, {660, 490, Red}, {610, 20, Blue}, {685, 505, Blue},
                              {400, 300, White}})
    EXPECT_EQ(shown(x, y), colour) << x << "," << y;
  EXPECT_EQ(form.window()->grab(QRect(0, 0, 60, 40)).toImage(), printed);
  form.Refresh();
  for (auto [x, y, colour] : {std::tuple{20, 20, Red}, {660, 490, Red}, {610, 20, White}, {685, 505, White}})
    EXPECT_EQ(shown(x, y), colour) << x << "," << y;
}

TEST_F(Canvas, ImageHoldsWhatAutoRedrawShowsInFewColoursOrMany) {
  form.setAutoRedraw(true);
  form.Line(10, 10, 200, 120, Red, true, true);
  form.Circle(300, 200, 60, Blue);
  form.Print(QStringLiteral("Image"));
  for (int colours : {0, 300}) { // then more colours than a colour table holds
    for (int i = 0; i < colours; ++i) form.PSet(20 + i % 500, 300 + i / 500, RGB(i % 256, i / 256, 7));
    form.Refresh();
    const QImage shown = form.window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage image = form.image().image.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), shown.size());
    EXPECT_EQ(image, shown) << colours;
  }
}

TEST_F(Canvas, PointAndCurrentPositionAfterEachMethod) {
  form.PSet(5, 6, Red);
  EXPECT_EQ(form.Point(5, 6), Red);
  EXPECT_EQ(std::pair(form.CurrentX(), form.CurrentY()), std::pair(5.f, 6.f));
  form.Line(10, 20, 30, 40);
  EXPECT_EQ(std::pair(form.CurrentX(), form.CurrentY()), std::pair(30.f, 40.f));
  form.Circle(100, 110, 20);
  EXPECT_EQ(std::pair(form.CurrentX(), form.CurrentY()), std::pair(100.f, 110.f));
  for (auto [x, y] : {std::pair{-1.f, 5.f}, {5.f, -1.f}, {600.f, 5.f}, {5.f, 450.f}}) EXPECT_EQ(form.Point(x, y), -1);
  EXPECT_EQ(form.Point(599, 449), White);
}

TEST_F(Canvas, BadValuesAreRefusedAndChangeNothing) {
  form.setDrawMode(7);
  form.setDrawStyle(2);
  form.setDrawWidth(3);
  const struct {
    std::function<void()> step;
    int error;
  } cases[] = {
      {[&] { form.setDrawMode(0); }, 380},  {[&] { form.setDrawMode(17); }, 380},
      {[&] { form.setDrawStyle(7); }, 380}, {[&] { form.setDrawWidth(0); }, 380},
      {[&] { form.setScaleMode(8); }, 380}, {[&] { form.setScaleWidth(0); }, 380},
      {[&] { form.Scale(1, 1, 1, 5); }, 5}, {[&] { form.ScaleX(1, 9, 1); }, 5},
      {[&] { form.Circle(300, 300, 40, Red, 7.f); }, 5}, {[&] { form.Line(0, 0, 1e30f, 0, Red); }, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(c.step), c.error);
    EXPECT_EQ(form.DrawMode(), 7);
    EXPECT_EQ(form.DrawStyle(), 2);
    EXPECT_EQ(form.DrawWidth(), 3);
    EXPECT_EQ(form.ScaleMode(), 0);
    EXPECT_EQ(form.ScaleWidth(), 600.f);
    EXPECT_EQ(std::pair(form.CurrentX(), form.CurrentY()), std::pair(0.f, 0.f));
  }
  EXPECT_EQ(form.Point(300, 260), White);
}

TEST_F(Canvas, ScaleModesMeasureTheInnerArea) {
  // 600 x 450 pixels are 9000 x 6750 twips.
  const struct {
    int mode;
    Single width, height;
  } modes[] = {{1, 9000, 6750}, {2, 450, 337.5},   {3, 600, 450},          {4, 75, 28.125},
               {5, 6.25, 4.6875}, {6, 158.75, 119.0625}, {7, 15.875, 11.90625}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    form.setScaleMode(m.mode);
    EXPECT_EQ(form.ScaleMode(), m.mode);
    EXPECT_EQ(std::pair(form.ScaleLeft(), form.ScaleTop()), std::pair(0.f, 0.f));
    EXPECT_FLOAT_EQ(form.ScaleWidth(), m.width);
    EXPECT_FLOAT_EQ(form.ScaleHeight(), m.height);
    form.PSet(m.width / 2, m.height / 2, Red); // the middle of the area in any unit
    EXPECT_EQ(shown(300, 225), Red);
    form.Cls();
  }
  const struct {
    Single value;
    int from, to;
    Single x, y;
  } conversions[] = {{1, 5, 1, 1440, 1440}, {1440, 1, 3, 96, 96}, {1, 4, 1, 120, 240},
                     {2540, 8, 6, 25.4f, 25.4f}, {1, 7, 6, 10, 10}, {20, 1, 2, 1, 1}};
  for (const auto& c : conversions) {
    EXPECT_FLOAT_EQ(form.ScaleX(c.value, c.from, c.to), c.x);
    EXPECT_FLOAT_EQ(form.ScaleY(c.value, c.from, c.to), c.y);
  }
  form.setScaleMode(3);
  EXPECT_FLOAT_EQ(form.ScaleX(2540), 96); // from himetric to the form's own mode
  form.Scale(0, 0, 100, 50);
  EXPECT_EQ(form.ScaleMode(), 0);
  EXPECT_FLOAT_EQ(form.ScaleX(1, 0, 3), 6);
  EXPECT_FLOAT_EQ(form.ScaleY(1, 0, 3), 9);
  form.setScaleMode(3);
  form.setScaleLeft(-100); // writing a Scale property makes a user scale of what stands
  EXPECT_EQ(form.ScaleMode(), 0);
  EXPECT_FLOAT_EQ(form.ScaleWidth(), 600);
  form.PSet(-100, 0, Red);
  EXPECT_EQ(shown(0, 0), Red);
  form.Scale();
  EXPECT_EQ(form.ScaleMode(), 1);
  EXPECT_FLOAT_EQ(form.ScaleLeft(), 0);
  EXPECT_FLOAT_EQ(form.ScaleWidth(), 9000);
}

// A new BackColor erases both layers; the same colour written again erases nothing. Written inside
// Paint over a grown window with ClipControls False, it fills only the uncovered part and raises no
// further Paint.
TEST(Drawing, BackColorErasesAndInsidePaintFillsOnlyThePaintRegion) {
  Form form;
  form.window()->resize(300, 200);
  form.Scale(0, 0, 300, 200);
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.window()));
  form.window()->resize(300, 200);
  form.Scale(0, 0, 300, 200);
  auto pixel = [&](int x, int y) { return form.window()->grab().toImage().pixelColor(x, y); };
  form.setBackColor(0xFFFFFF);
  form.setAutoRedraw(true);
  form.PSet(50, 50, 0x0000FF);
  form.setAutoRedraw(false);
  form.PSet(60, 50, 0x0000FF);
  form.setBackColor(0xFFFFFF);
  EXPECT_EQ(pixel(50, 50), QColor(255, 0, 0));
  EXPECT_EQ(pixel(60, 50), QColor(255, 0, 0));
  form.setBackColor(0x00FF00);
  EXPECT_EQ(pixel(50, 50), QColor(0, 255, 0));
  EXPECT_EQ(pixel(60, 50), QColor(0, 255, 0));

  int paints = 0;
  form.onPaint = [&] {
    ++paints;
    form.setBackColor(0xFF0000);
  };
  form.setClipControls(false);
  form.window()->resize(400, 200);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(pixel(100, 100), QColor(0, 255, 0)); // the old part keeps its colour
  EXPECT_EQ(pixel(350, 100), QColor(0, 0, 255)); // the uncovered part takes the new one
  EXPECT_FLOAT_EQ(form.ScaleWidth(), 400.0f);   // the unit stayed
  form.window()->resize(300, 200); // smaller: nothing uncovered, no Paint
  QCoreApplication::processEvents();
  EXPECT_EQ(paints, 1);
  form.setClipControls(true); // the whole window is painted, and takes the colour whole
  form.window()->resize(320, 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(paints, 2);
  EXPECT_EQ(pixel(100, 100), QColor(0, 0, 255));
}
