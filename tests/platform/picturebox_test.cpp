// The picture box on a window of its own: its border and inner scale, AutoSize, docking, Paint,
// Image and PaintPicture, and the picture of a bound field.
#include "platform/colors.h"
#include "platform/datacontrol.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/toolbox.h"
#include "tests/support/driver.h"
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vb;

namespace {

struct Fixture {
  ScriptedDialogs dialogs;
  Form form;
  PictureBox* box = new PictureBox(&form, "Picture10");
  int paints = 0;
  Fixture() {
    setDialogService(&dialogs);
    form.window()->resize(655, 510);
    form.Scale(0, 0, 655, 510);
    box->Move(100, 100, 200, 100);
    box->setBackColor(vbWhite);
    box->onPaint = [this] { ++paints; };
    form.Show();
    (void)QTest::qWaitForWindowExposed(form.window());
    form.window()->resize(655, 510); // the inner area; the frame took its room on showing
    form.Scale(0, 0, 655, 510);      // one unit per pixel again
  }
  ~Fixture() { setDialogService(nullptr); }
};

Picture square(int side, QColor colour) {
  Picture p;
  p.image = QImage(side, side, QImage::Format_RGB32);
  p.image.fill(colour);
  p.type = Picture::Bitmap;
  return p;
}

} // namespace

TEST(PictureBoxControl, TheBorderTakesItsRoomAndAutoSizeFitsThePicture) {
  Fixture f;
  const QSize outer = f.box->widget()->size();
  struct Case {
    int border, appearance, room;
  };
  for (const Case c : {Case{1, 1, 2}, Case{1, 0, 1}, Case{0, 1, 0}}) {
    f.box->setBorderStyle(c.border);
    f.box->setAppearance(c.appearance);
    EXPECT_EQ(f.box->area()->size(), outer - QSize(2 * c.room, 2 * c.room)) << c.border << c.appearance;
    // ScaleWidth in twips is the inner width.
    EXPECT_FLOAT_EQ(f.box->ScaleWidth(), f.box->area()->width() * 15.0f);
  }
  f.box->setBorderStyle(1);
  f.box->setPicture(square(40, Qt::red));
  EXPECT_EQ(f.box->widget()->size(), outer); // AutoSize False: the box keeps its size
  f.box->setAutoSize(true);
  EXPECT_EQ(f.box->area()->size(), QSize(40, 40));
  f.box->setPicture(square(60, Qt::blue)); // and follows a new picture
  EXPECT_EQ(f.box->area()->size(), QSize(60, 60));
  EXPECT_EQ(f.box->Point(0, 0), vb::RGB(0, 0, 255));
}

TEST(PictureBoxControl, DockingFollowsTheWindowAndKeepsItsThickness) {
  Fixture f;
  f.box->setAlign(2); // bottom
  EXPECT_FLOAT_EQ(f.box->Left(), 0.0f);
  EXPECT_FLOAT_EQ(f.box->Width(), 655.0f);
  EXPECT_FLOAT_EQ(f.box->Top(), 410.0f);
  f.box->Move(5, 5, 10, 50); // what docking governs is overruled, the height is kept
  EXPECT_FLOAT_EQ(f.box->Top(), 460.0f);
  EXPECT_FLOAT_EQ(f.box->Height(), 50.0f);
  f.box->setAlign(0);
  f.box->Move(100, 100, 10, 100);
  f.box->setAlign(4); // right: the window's height, its own width
  EXPECT_FLOAT_EQ(f.box->Height(), 510.0f);
  EXPECT_FLOAT_EQ(f.box->Left(), 645.0f);
  EXPECT_THROW(f.box->setAlign(5), RuntimeError);
  f.box->setAlign(0);
  f.box->Move(100, 100, 200, 100);
  EXPECT_FLOAT_EQ(f.box->Left(), 100.0f);
}

TEST(PictureBoxControl, PaintComesOnGrowthAndRefreshOnlyAndItsHandlerCannotLoop) {
  Fixture f;
  f.paints = 0;
  f.box->onPaint = [&f] {
    ++f.paints;
    f.box->setBackColor(f.paints % 2 ? vbRed : vbBlue); // a new colour repaints, and raises nothing
    f.box->Refresh();                                    // nor does a Refresh inside
  };
  f.box->Move(100, 100, 220, 120);
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(f.paints, 1);
  f.box->Move(100, 100, 200, 100); // shrinking shows nothing new
  f.box->Refresh();
  EXPECT_EQ(f.paints, 2);
  f.box->setAutoRedraw(true); // with AutoRedraw the picture keeps itself
  f.box->Refresh();
  EXPECT_EQ(f.paints, 2);
}

TEST(PictureBoxControl, ImageKeepsThePictureAndTheDrawingAndPaintPictureStretches) {
  Fixture f;
  f.box->setScaleMode(3);
  f.box->setPicture(square(10, Qt::red));
  f.box->setAutoRedraw(true);
  f.box->PSet(20, 20, vbBlue);
  f.box->PaintPicture(square(4, Qt::green), 30, 5, 20, 10);
  const QImage image = f.box->Image().image;
  EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(49, 14), QColor(Qt::green));
  EXPECT_EQ(image.pixelColor(51, 14), QColor(Qt::white));
  // Cls keeps the picture; a new BackColor erases the drawing and keeps the picture too.
  f.box->Cls();
  EXPECT_EQ(f.box->Point(20, 20), vbWhite);
  f.box->PSet(20, 20, vbBlue);
  f.box->setBackColor(vbYellow);
  EXPECT_EQ(f.box->Point(20, 20), vbYellow);
  EXPECT_EQ(f.box->Point(2, 2), vb::RGB(255, 0, 0));
  EXPECT_THROW(f.box->PaintPicture(Picture{}, 0, 0), RuntimeError);
  EXPECT_NE(f.box->hDC(), f.box->hWnd());
}

TEST(PictureBoxControl, ABoundPictureShowsTheFieldAndOnlyChangesMarkIt) {
  QTemporaryDir drive;
  qputenv("TESSALIN_DRIVE_C", drive.path().toLocal8Bit());
  drives::installSampleDrive();
  Fixture f;
  auto* data = new Data(&f.form, "Data1");
  f.box->binding().setDataSource(data);
  f.box->setDataField(QStringLiteral("f1"));
  data->setDatabaseName(QStringLiteral("C:\\Quibbet_file12\\DB-Picture10o.mdb"));
  data->setRecordSource(QStringLiteral("table1"));
  f.form.Load();
  EXPECT_FALSE(f.box->picture().isEmpty());
  EXPECT_FALSE(f.box->DataChanged());
  f.box->setPicture(square(5, Qt::red));
  EXPECT_TRUE(f.box->DataChanged());
  EXPECT_TRUE(f.dialogs.boxes.empty());
  qunsetenv("TESSALIN_DRIVE_C");
}

TEST(PictureBoxControl, ControlsInTheBoxStandOnItsScaleAndStayWhereTheyAreWhenItChanges) {
  Fixture f;
  auto* key = new CommandButton(&f.form, "Command1");
  key->setContainer(f.box);
  key->Move(150, 300, 600, 300); // twips: 10, 20 pixels from the inner corner, 40 by 20
  EXPECT_EQ(key->widget()->geometry(), QRect(10, 20, 40, 20));
  EXPECT_EQ(key->widget()->parentWidget(), f.box->area());
  f.box->setScaleMode(3);
  EXPECT_EQ(key->widget()->geometry(), QRect(10, 20, 40, 20));
  EXPECT_FLOAT_EQ(key->Left(), 10.0f);
  EXPECT_FLOAT_EQ(key->Width(), 40.0f);
  f.box->Scale(0, 0, 2, 2); // a user scale over the inner area
  EXPECT_EQ(key->widget()->geometry(), QRect(10, 20, 40, 20));
  key->Move(1, 1, 0.5f, 0.5f);
  EXPECT_EQ(key->widget()->geometry().topLeft(), QPoint(f.box->area()->width() / 2, f.box->area()->height() / 2));
}

TEST(PictureBoxControl, WithoutClipControlsPaintColoursOnlyWhatCameIntoView) {
  for (const bool clip : {true, false}) {
    Fixture f;
    f.box->setScaleMode(3);
    f.box->setClipControls(clip);
    f.box->onPaint = [&f] { f.box->setBackColor(vbRed); };
    const int width = f.box->area()->width();
    f.box->Move(100, 100, 220, 100); // wider only: a strip on the right comes into view
    EXPECT_EQ(f.box->Point(Single(width + 2), 5), vbRed) << clip;
    EXPECT_EQ(f.box->Point(5, 5), clip ? vbRed : vbWhite) << clip;
    EXPECT_EQ(f.box->BackColor(), vbRed) << clip;
  }
}
