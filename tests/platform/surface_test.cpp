// Drawing on a window: AutoRedraw's persistent picture, the screen that a repaint wipes, Cls.
#include "platform/colors.h"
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
