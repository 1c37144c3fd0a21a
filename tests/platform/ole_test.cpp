/*
 * Drives an OLE container control through its public methods and compares the result with pixels,
 * error numbers and recorded events. Most tests make an object in one container, carry it to a
 * second one through a storage file, the clipboard or a data handle, and look at what arrived. The
 * fixture gives each run its own drive C:, scripted dialogs and a shown form, and clears the
 * process-wide state when it ends. Refusals are checked in pairs: the error number, then that the
 * container still holds what it held before.
 */
#include "platform/clipboard.h"
#include "platform/colors.h"
#include "platform/drives.h"
#include "platform/filenumbers.h"
#include "platform/ole/storage.h"
#include "platform/toolbox.h"
#include "platform/datacontrol.h"
#include "tests/support/driver.h"
#include "tests/support/errorof.h"
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vb;

namespace {

const QString Landscape = QStringLiteral("C:\\Quibbet_file12\\OLEF10.bmp"); // 320 x 200, larger than a container
const QString Flower = QStringLiteral("C:\\Quibbet_file12\\OLEF20.bmp");    // 96 x 64, smaller
const QString ObjectFile = QStringLiteral("C:\\Quibbet_file12\\OLEF10.ole");
// Cells are parted by tabs and rows by line feeds, with an empty corner cell and no line feed at
// the end. DataText is compared with it character by character, so the layout must stay exactly as
// the control writes it.
const QString Grid = QStringLiteral("\tA10\tB10\tC10\nA10\t1\t2\t3\nB10\t4\t5\t6\nC10\t7\t8\t9");
// Red and blue are equal, so the value reads the same whichever of the two comes first.
constexpr Colour Magenta = 0x00FF00FF;

// A window of 655 x 510 pixels on the scale (0,0)-(655,510): one unit is one pixel. Two
// containers of 240 x 100 without a border, on a magenta background, and a fresh drive C:.
struct Fixture {
  // Members are destroyed in reverse order, so the directory outlives the form and the dialogs
  // declared after it.
  QTemporaryDir drive;
  ScriptedDialogs dialogs;
  Form form;
  OLE* ole = new OLE(&form, "OLE10");
  OLE* other = new OLE(&form, "OLE20");
  // Codes of the Updated event in the order they came, from the first container alone. Tests clear
  // it just before the step they measure.
  QList<int> updated;

  Fixture() {
    // The variable has to point at this fixture's directory before the sample drive is installed,
    // or the sample files would not land there.
    qputenv("TESSALIN_DRIVE_C", drive.path().toLocal8Bit());
    drives::installSampleDrive();
    setDialogService(&dialogs);
    form.window()->resize(655, 510);
    form.Scale(0, 0, 655, 510);
    for (OLE* o : {ole, other}) {
      o->setBorderStyle(0);
      o->setBackColor(Magenta);
    }
    ole->Move(380, 200, 240, 100);
    other->Move(380, 320, 240, 100);
    ole->onUpdated = [this](Integer code) { updated << code; };
    form.Show();
    (void)QTest::qWaitForWindowExposed(form.window());
    form.window()->resize(655, 510); // the inner area; the frame took its room on showing
    form.Scale(0, 0, 655, 510);      // one unit per pixel again
  }
  ~Fixture() {
    // File numbers and the dialog service live outside the fixture. A number left open would make
    // the next test's open fail with error 55, and the service would still point at a destroyed
    // member. The destructor body runs before the members go, so both are let go in time.
    CloseAllFiles();
    setDialogService(nullptr);
  }
  // Qt reads and writes local paths while the control takes Windows paths; every direct look at a
  // file goes through here.
  QString local(const QString& windowsPath) const { return drives::toLocal(windowsPath); }
  // Renders the widget with its children afresh on each call, so a canvas open in place is part of
  // the picture too.
  QImage shown(OLE* o) const { return o->widget()->grab().toImage(); }
  QColor at(OLE* o, int x, int y) const { return shown(o).pixelColor(x, y); }
  // Uses file number 1 for the length of the call, so a caller must not hold that number open.
  void save(OLE* o, const QString& path = ObjectFile) {
    OpenForBinary(path, 1);
    o->SaveToFile(1);
    CloseFile(1);
  }
  void read(OLE* o, const QString& path = ObjectFile) {
    OpenForBinary(path, 2);
    // Closes number 2 however ReadFromFile leaves. The refusal test reads one bad file after
    // another, and a number still open would turn the next expected load error into error 55.
    struct Closer { ~Closer() { CloseFile(2); } } closer;
    o->ReadFromFile(2);
  }
};

// Decodes the file on each call, so it sees what is on disk now and not what a container still
// shows.
QColor pixel(const QString& localPath, int x, int y) { return QImage(localPath).pixelColor(x, y); }

// Writes a picture over a file as another program would: a new file renamed over the old.
void replaceFile(const QString& localPath, QColor fill) {
  QImage img(50, 40, QImage::Format_RGB32);
  img.fill(fill);
  // QSaveFile writes beside the target and renames on commit; until then the old picture stays
  // readable under its name.
  QSaveFile f(localPath);
  // An ASSERT in a helper returns from the helper alone: the test is marked as failed but runs on
  // after the call.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_TRUE(img.save(&f, "BMP"));
  ASSERT_TRUE(f.commit());
}

// Draws one stroke across the middle of the paint view in the object's window.
void drawStroke(QWidget* window) {
  // The paint view is found by its object name, so renaming that widget breaks these tests. The
  // stroke runs from (2,2) to (30,20); at x = 10 it is at y = 2 + 8 * 18 / 28, about 7, which is
  // why the link test looks at pixel (10,7).
  QWidget* canvas = window->findChild<QWidget*>(QStringLiteral("canvas"));
  ASSERT_NE(canvas, nullptr);
  QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseMove(canvas, QPoint(30, 20));
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(30, 20));
}

} // namespace

TEST(OleObjectFile, RoundTripsEveryClassAndLinks) {
  Fixture f;
  struct Case {
    const char* what;
    std::function<void(OLE*)> make;
    QString cls;
    int oleType;
  };
  // Charts are made under the short name MSGRAPH and come back under the full class name, so the
  // expected class differs from the name given.
  const Case cases[] = {
      {"chart", [](OLE* o) { o->CreateEmbed({}, "MSGRAPH"); o->setFormat("CF_TEXT"); o->setDataText(Grid); },
       "MSGraph.Chart.8", vbOLEEmbedded},
      {"worksheet", [](OLE* o) { o->CreateEmbed({}, "Excel.Sheet.8"); o->setFormat("CF_TEXT"); o->setDataText("a\tb\n1\t2"); },
       "Excel.Sheet.8", vbOLEEmbedded},
      {"picture", [](OLE* o) { o->CreateEmbed(Flower, "Paint.Picture"); }, "Paint.Picture", vbOLEEmbedded},
      {"linked picture", [](OLE* o) { o->CreateLink(Landscape); }, "Paint.Picture", vbOLELinked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(f.ole);
    f.save(f.ole);
    // Without this, a read that did nothing could pass on the object left by the case before.
    f.other->Delete();
    f.read(f.other);
    EXPECT_EQ(f.other->Class(), c.cls);
    EXPECT_EQ(f.other->OLEType(), c.oleType);
    EXPECT_TRUE(f.other->AppIsRunning());
    EXPECT_EQ(f.other->Picture().image, f.ole->Picture().image);
    // A picture has no text format and DataText would raise an error, so text is compared for the
    // other classes alone.
    if (c.cls != "Paint.Picture") {
      EXPECT_EQ(f.other->DataText(), f.ole->DataText());
    }
  }
}

TEST(OleObjectFile, IsWrittenWholeOverALongerOlderFile) {
  Fixture f;
  QFile old(f.local(ObjectFile));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // Far longer than any chart file. If the save wrote over the start and kept the tail, the size
  // check below would fail, and so would decoding, which refuses bytes after the object.
  old.write(QByteArray(200000, 'x'));
  old.close();
  f.ole->CreateEmbed({}, "MSGRAPH");
  f.save(f.ole);
  const QByteArray bytes = [&] { QFile in(f.local(ObjectFile)); in.open(QIODevice::ReadOnly); return in.readAll(); }();
  EXPECT_LT(bytes.size(), 2000);
  EXPECT_EQ(ole::decode(bytes).cls->name(), "MSGraph.Chart.8");
  f.read(f.other);
  EXPECT_EQ(f.other->Class(), "MSGraph.Chart.8");
}

TEST(OleObjectFile, RefusesTruncatedCorruptAndForeignFilesLeavingTheContainerAsItWas) {
  Fixture f;
  f.ole->CreateEmbed({}, "MSGRAPH");
  f.ole->setFormat("CF_TEXT");
  f.ole->setDataText(Grid);
  f.save(f.ole);
  QFile file(f.local(ObjectFile));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray good = file.readAll();
  file.close();
  // Builds a well-formed file around a chosen class name: eight bytes of magic, the version, the
  // type byte, the name, two empty texts and the payload. The class name and the payload are then
  // the only things left to refuse.
  auto withClass = [&](const QByteArray& name) {
    ole::ByteWriter w;
    w.u16(ole::StorageVersion);
    w.u8(1);
    w.text16(name);
    w.text16({});
    w.text16({});
    w.text32(QByteArray("data"));
    return QByteArray("TSLNOLE1") + w.bytes();
  };
  // Bytes 0 to 7 are the magic and 8 to 9 the version, hence left(8) and mid(10) in the version
  // case. Its length is given as 2 because the second byte is zero and would otherwise end the
  // string.
  const std::pair<const char*, QByteArray> bad[] = {
      {"empty", {}},
      {"truncated to half", good.left(good.size() / 2)},
      {"one byte short", good.chopped(1)},
      {"a stale byte after the object", good + 'x'},
      {"another magic", QByteArray("XXXXXXXX") + good.mid(8)},
      {"another version", good.left(8) + QByteArray("\x02\x00", 2) + good.mid(10)},
      {"a class of no one", withClass("Shell.Application")},
      {"a class name beyond its bound", withClass(QByteArray(200, 'A'))},
      {"a payload length beyond the file", good.left(good.size() - 10)},
      {"a bitmap that is no picture", withClass("Paint.Picture")},
      {"a bitmap file", QByteArray("BM") + QByteArray(100, '\0')},
  };
  // A picture, while the good file holds a chart: a read that took over even part of the file
  // would show in the class or the image.
  f.other->CreateEmbed(Flower, "Paint.Picture");
  const QImage before = f.other->Picture().image;
  for (const auto& [what, bytes] : bad) {
    SCOPED_TRACE(what);
    // Replaces the file whole, so no bytes of a longer earlier case remain behind a shorter one.
    QSaveFile out(f.local(ObjectFile));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(errorOf([&] { f.read(f.other); }), OLELoadError);
    EXPECT_EQ(f.other->Class(), "Paint.Picture");
    EXPECT_EQ(f.other->OLEType(), vbOLEEmbedded);
    EXPECT_EQ(f.other->Picture().image, before);
  }
}

// The file is opened first, so the missing object is the one thing wrong in the first check. After
// that 52 stands for a number that is not open and 55 for one that already is.
TEST(OleObjectFile, NeedsAnObjectAndAnOpenFileNumber) {
  Fixture f;
  OpenForBinary(ObjectFile, 1);
  EXPECT_EQ(errorOf([&] { f.ole->SaveToFile(1); }), OLENoObject);
  f.ole->CreateEmbed({}, "MSGRAPH");
  EXPECT_EQ(errorOf([&] { f.ole->SaveToFile(7); }), 52);
  EXPECT_EQ(errorOf([&] { OpenForBinary(ObjectFile, 1); }), 55);
  f.ole->setFileNumber(1);
  f.ole->setAction(vbOLESaveToFile);
  // Measured while number 1 is still open: the save must have reached the disk without waiting for
  // CloseFile.
  EXPECT_GT(QFileInfo(f.local(ObjectFile)).size(), 0);
  EXPECT_EQ(errorOf([&] { f.ole->setFileNumber(0); }), 380);
}

TEST(OleLinks, UpdateOptionsDecideWhenTheContainerFollowsTheFile) {
  // automatic: file changes and live edits; frozen: file changes and saves; manual: Update only.
  for (int option : {vbOLEAutomatic, vbOLEFrozen, vbOLEManual}) {
    SCOPED_TRACE(option);
    // A fixture for each option, because the loop body overwrites the picture file and the next
    // option needs the original again.
    Fixture f;
    const QString file = f.local(Landscape);
    f.ole->setUpdateOptions(option);
    f.ole->CreateLink(Landscape);
    EXPECT_EQ(f.ole->OLEType(), vbOLELinked);
    EXPECT_EQ(f.at(f.ole, 5, 5), pixel(file, 5, 5));
    // Another program rewrites the file; a second, automatic container shows when it has been seen.
    f.other->CreateLink(Landscape);
    replaceFile(file, Qt::red);
    // The wait proves that the change has been noticed at all. Otherwise a manual container that
    // stayed as it was could merely be one that had not been told yet.
    QTRY_COMPARE_WITH_TIMEOUT(f.at(f.other, 5, 5), QColor(Qt::red), 10000);
    // The two containers may be told one after the other; this delivers what is still queued for
    // the first.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.at(f.ole, 5, 5) == QColor(Qt::red), option != vbOLEManual);
    f.ole->Update();
    // An explicit Update brings in the file under all three options and puts them on the same red
    // ground for the stroke.
    EXPECT_EQ(f.at(f.ole, 5, 5), QColor(Qt::red));
    // A stroke in the object's own window.
    f.updated.clear();
    f.ole->DoVerb(vbOLEOpen);
    ASSERT_NE(f.ole->objectWindow(), nullptr);
    drawStroke(f.ole->objectWindow());
    const bool followed = f.at(f.ole, 10, 7) != QColor(Qt::red);
    EXPECT_EQ(followed, option == vbOLEAutomatic);
    // One stroke gives one event, even though it is made of a press, a move and a release.
    EXPECT_EQ(f.updated.count(vbOLEChanged), option == vbOLEAutomatic ? 1 : 0);
    // Both counts agree only if no other code came, so opening the window must raise nothing of
    // its own.
    EXPECT_EQ(f.updated.size(), f.updated.count(vbOLEChanged));
    // Saved into the file: the file has the stroke; frozen follows now, manual still waits.
    QTest::mouseClick(f.ole->objectWindow()->findChild<QPushButton*>("save"), Qt::LeftButton);
    EXPECT_NE(pixel(file, 10, 7), QColor(Qt::red));
    EXPECT_EQ(f.at(f.ole, 10, 7) != QColor(Qt::red), option != vbOLEManual);
    // The event comes under manual too, although the picture there still waits for Update.
    EXPECT_EQ(f.updated.value(f.updated.size() - 1), vbOLESaved);
    f.ole->Update();
    EXPECT_NE(f.at(f.ole, 10, 7), QColor(Qt::red));
  }
}

TEST(OleLinks, RefuseFilesNoClassServesAndMissingFiles) {
  Fixture f;
  f.ole->CreateLink(Landscape);
  // Error 53 is for a missing file whose kind a class does serve. A directory, an empty path and
  // kinds without a class give OLECannotLink.
  const std::pair<QString, int> cases[] = {
      {"C:\\HELLO.EXE", OLECannotLink},
      {"C:\\readme.txt", OLECannotLink},
      {"C:\\Quibbet_file12\\nothing.bmp", 53},
      {"C:\\WINDOWS", OLECannotLink},
      {"", OLECannotLink},
  };
  for (const auto& [path, error] : cases) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(errorOf([&] { f.ole->CreateLink(path); }), error);
    EXPECT_EQ(f.ole->OLEType(), vbOLELinked);
    EXPECT_EQ(f.ole->SourceItem(), "");
  }
}

TEST(OleClasses, UnknownClassesAreRefusedAndTheContainerKeepsItsObject) {
  Fixture f;
  f.ole->CreateEmbed(Flower, "Paint.Picture");
  // With no class given, the document has to supply one, so the last two fail on their file type.
  // OLEClassNotSet is kept for the case where both are empty, and naming a valid class does not
  // make an .exe acceptable.
  const std::tuple<QString, QString, int> cases[] = {
      {"", "Shell.Application", OLECannotEmbed},
      {"", "", OLEClassNotSet},
      {"C:\\HELLO.EXE", "Paint.Picture", OLECannotEmbed},
      {"C:\\START.BAT", "", OLECannotEmbed},
      {"C:\\Quibbet_file12\\DB-OLE10o.mdb", "", OLECannotEmbed},
  };
  for (const auto& [doc, cls, error] : cases) {
    SCOPED_TRACE((doc + " " + cls).toStdString());
    EXPECT_EQ(errorOf([&] { f.ole->CreateEmbed(doc, cls); }), error);
    EXPECT_EQ(f.ole->Class(), "Paint.Picture");
  }
  // The names the programs write, in any case.
  for (const char* name : {"Paint.Picture", "MSGRAPH", "msgraph", "Excel.Sheet.8"}) {
    f.ole->CreateEmbed({}, name);
    EXPECT_EQ(f.ole->OLEType(), vbOLEEmbedded) << name;
  }
  EXPECT_EQ(f.ole->Class(), "Excel.Sheet.8");
  EXPECT_EQ(errorOf([&] { f.ole->setAction(3); }), 380);
  EXPECT_EQ(errorOf([&] { f.ole->setAction(19); }), 380);
}

// Valid verb indexes here are 0 to 2. Index 0 is the primary verb and repeats the text of index 1,
// so the list shows the same word twice.
TEST(OleVerbs, ListFlagsAndWhereEachVerbEdits) {
  Fixture f;
  EXPECT_EQ(errorOf([&] { f.ole->DoVerb(); }), OLENoObject);
  EXPECT_EQ(errorOf([&] { (void)f.ole->ObjectVerbsCount(); }), OLENoObject);
  f.ole->CreateEmbed(Flower, "Paint.Picture");
  ASSERT_EQ(f.ole->ObjectVerbsCount(), 3);
  EXPECT_EQ(QStringList({f.ole->ObjectVerbs(0), f.ole->ObjectVerbs(1), f.ole->ObjectVerbs(2)}),
            QStringList({"編集", "編集", "開く"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.ole->ObjectVerbFlags(i), vbOLEFlagEnabled);
  // One past the last index: 381, the error for a bad property array index.
  EXPECT_EQ(errorOf([&] { (void)f.ole->ObjectVerbs(3); }), 381);

  f.ole->DoVerb(vbOLEPrimary); // 編集: in place
  EXPECT_TRUE(f.ole->inPlaceActive());
  EXPECT_EQ(f.ole->objectWindow(), nullptr);
  // Set before the window opens, since the title is expected to carry it from the start.
  f.ole->setHostName("Tessalin Host");
  f.ole->DoVerb(2); // 開く: a window of its own, titled with HostName, the container hatched
  ASSERT_NE(f.ole->objectWindow(), nullptr);
  EXPECT_FALSE(f.ole->inPlaceActive());
  EXPECT_TRUE(f.ole->objectWindow()->windowTitle().contains("Tessalin Host"));
  // Hiding takes the window away but leaves the object running, unlike the close further down,
  // which ends the session.
  f.ole->DoVerb(vbOLEHide);
  EXPECT_EQ(f.ole->objectWindow(), nullptr);
  EXPECT_TRUE(f.ole->AppIsRunning());
  f.ole->setMiscFlags(vbOLEMiscFlagDisableInPlace);
  // The same verb edited in place before; with the flag set it has to fall back to a window.
  f.ole->DoVerb(1);
  EXPECT_NE(f.ole->objectWindow(), nullptr);
  EXPECT_EQ(errorOf([&] { f.ole->DoVerb(3); }), OLECannotActivate);
  EXPECT_EQ(errorOf([&] { f.ole->DoVerb(-7); }), OLECannotActivate);
  // The user closes the window: the session ends, the object stays.
  f.updated.clear();
  f.ole->objectWindow()->close();
  EXPECT_FALSE(f.ole->AppIsRunning());
  EXPECT_EQ(f.ole->OLEType(), vbOLEEmbedded);
  // Closing an untouched object gives this one code: no Changed and no Saved before it.
  EXPECT_EQ(f.updated, QList<int>{vbOLEClosed});
  f.ole->DoVerb(-2);
  f.ole->Close();
  EXPECT_FALSE(f.ole->AppIsRunning());
  EXPECT_EQ(f.ole->objectWindow(), nullptr);
  // Close ends the session but keeps the object and its handle; the handle becomes 0 on Delete.
  EXPECT_NE(f.ole->lpOLEObject(), 0);
  f.ole->Delete();
  EXPECT_EQ(f.ole->OLEType(), vbOLENone);
  EXPECT_EQ(f.ole->lpOLEObject(), 0);
  f.ole->Close(); // nothing to close: no error
}

TEST(OleVerbs, DoubleClickActivatesPerAutoActivateAndTheRightButtonShowsTheVerbs) {
  Fixture f;
  f.ole->CreateEmbed(Flower, "Paint.Picture");
  // The manual setting is tried first, so that the activation after the second double click can be
  // put down to the property.
  f.ole->setAutoActivate(vbOLEActivateManual);
  QTest::mouseDClick(f.ole->widget(), Qt::LeftButton, {}, QPoint(120, 50));
  EXPECT_FALSE(f.ole->inPlaceActive());
  f.ole->setAutoActivate(vbOLEActivateDoubleclick);
  QTest::mouseDClick(f.ole->widget(), Qt::LeftButton, {}, QPoint(120, 50));
  EXPECT_TRUE(f.ole->inPlaceActive());
  // Drawing in place changes the object: Updated 0, DataChanged True.
  f.updated.clear();
  // Embedding may have left the flag set; clearing it ties the True below to the drawing.
  f.ole->setDataChanged(false);
  QWidget* canvas = f.ole->widget()->findChild<QWidget*>("canvas");
  ASSERT_NE(canvas, nullptr);
  QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(3, 3));
  // A press and release on one spot, with no move between them, already counts as one change.
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(f.updated, QList<int>{vbOLEChanged});
  EXPECT_TRUE(f.ole->DataChanged());
  f.ole->Close();

  QStringList offered;
  // Armed before the press because the menu runs its own event loop: mousePress returns once the
  // menu is closed, and this timer fires inside that loop to read the entries, choose the last one
  // and close it.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions()) offered << a->text();
    menu->actions().last()->trigger();
    menu->close();
  });
  QTest::mousePress(f.ole->widget(), Qt::RightButton, {}, QPoint(120, 50));
  // Two entries for three verbs: the primary verb would repeat the first entry and is left out.
  EXPECT_EQ(offered, QStringList({"編集", "開く"}));
  EXPECT_NE(f.ole->objectWindow(), nullptr);
  f.ole->Close();
  f.ole->setAutoVerbMenu(false);
  offered.clear();
  QTest::mousePress(f.ole->widget(), Qt::RightButton, {}, QPoint(120, 50));
  EXPECT_EQ(f.ole->objectWindow(), nullptr);
}

TEST(OleSizeMode, PicturesLargerAndSmallerThanTheContainer) {
  Fixture f;
  const QString big = f.local(Landscape), small = f.local(Flower);
  const QColor back = toQColor(Magenta);
  // 320 x 200 into 240 x 100: clipped at the container's edge, stretched, zoomed into the middle.
  f.ole->CreateEmbed(Landscape, "Paint.Picture");
  f.ole->setSizeMode(vbOLESizeClip);
  EXPECT_EQ(f.at(f.ole, 238, 98), pixel(big, 238, 98));
  f.ole->setSizeMode(vbOLESizeStretch);
  // The point is scaled back to the picture: 238 * 320 / 240 is about 317, and 98 * 200 / 100 is
  // 196.
  EXPECT_EQ(f.at(f.ole, 238, 98), pixel(big, 317, 196));
  f.ole->setSizeMode(vbOLESizeZoom); // 160 x 100 in the middle
  // The zoom factor is the smaller of 240 / 320 and 100 / 200, so 0.5. That leaves margins of (240
  // - 160) / 2 = 40 pixels, and x = 20 and x = 220 fall one into each.
  EXPECT_EQ(f.at(f.ole, 20, 50), back);
  EXPECT_EQ(f.at(f.ole, 60, 30), pixel(big, 32, 60));
  EXPECT_EQ(f.at(f.ole, 220, 50), back);
  // 96 x 64: the rest of the container shows its back colour unless stretched.
  f.ole->CreateEmbed(Flower, "Paint.Picture");
  f.ole->setSizeMode(vbOLESizeClip);
  EXPECT_EQ(f.at(f.ole, 5, 5), pixel(small, 5, 5));
  EXPECT_EQ(f.at(f.ole, 150, 80), back);
  f.ole->setSizeMode(vbOLESizeStretch);
  // 235 * 96 / 240 is 94, and 95 * 64 / 100 is 60.8, which rounds to 61.
  EXPECT_EQ(f.at(f.ole, 235, 95), pixel(small, 94, 61));
  // Autosize: the container takes the object's size and raises Resize with it.
  QList<std::pair<Single, Single>> resized;
  // Height comes before width in this event, so the pairs below read {64, 96} for a picture of 96
  // x 64.
  f.ole->onResize = [&](Single h, Single w) { resized.push_back({h, w}); };
  f.ole->setSizeMode(vbOLESizeAutoSize);
  EXPECT_FLOAT_EQ(f.ole->Width(), 96);
  EXPECT_FLOAT_EQ(f.ole->Height(), 64);
  f.ole->CreateEmbed(Landscape, "Paint.Picture");
  EXPECT_FLOAT_EQ(f.ole->Width(), 320);
  // One event for switching the mode with an object present and one for the larger object that
  // followed.
  EXPECT_EQ(resized, (QList<std::pair<Single, Single>>{{64, 96}, {200, 320}}));
  EXPECT_EQ(errorOf([&] { f.ole->setSizeMode(4); }), 380);
}

TEST(OleFormats, EachClassGivesAndTakesItsFormats) {
  Fixture f;
  struct Case {
    const char* cls;
    QStringList get, accept;
  };
  // The lists are compared in order, so the position of a format counts as well as its presence.
  const Case cases[] = {
      {"Paint.Picture", {"CF_METAFILEPICT", "CF_DIB", "CF_BITMAP"}, {"CF_DIB", "CF_BITMAP"}},
      {"MSGRAPH", {"CF_TEXT", "CF_METAFILEPICT", "CF_BITMAP"}, {"CF_TEXT"}},
      {"Excel.Sheet.8", {"CF_TEXT", "CF_METAFILEPICT", "CF_BITMAP"}, {"CF_TEXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    f.ole->CreateEmbed({}, c.cls);
    QStringList get, accept;
    for (int i = 0; i < f.ole->ObjectGetFormatsCount(); ++i) get << f.ole->ObjectGetFormats(i);
    for (int i = 0; i < f.ole->ObjectAcceptFormatsCount(); ++i) accept << f.ole->ObjectAcceptFormats(i);
    EXPECT_EQ(get, c.get);
    EXPECT_EQ(accept, c.accept);
    f.ole->setFormat("CF_METAFILEPICT");
    EXPECT_NE(f.ole->Data(), 0);
  }
  // The worksheet from the last pass is still there and does not offer CF_DIB. The check covers
  // both calls, so it holds whichever of them raises the error.
  EXPECT_EQ(errorOf([&] { f.ole->setFormat("CF_DIB"); (void)f.ole->Data(); }), OLEInvalidFormat);
}

TEST(OleFormats, DataTextReplacesTheChartsSheetAndIsRefusedWithoutATextFormat) {
  Fixture f;
  f.ole->setFormat("CF_TEXT");
  // The format is already valid, so the error can come only from the missing object.
  EXPECT_EQ(errorOf([&] { (void)f.ole->DataText(); }), OLENoObject);
  f.ole->CreateEmbed({}, "MSGRAPH");
  f.ole->setDataChanged(false);
  f.updated.clear();
  f.ole->setDataText(Grid);
  EXPECT_EQ(f.ole->DataText(), Grid);
  EXPECT_EQ(f.updated, QList<int>{vbOLEChanged});
  EXPECT_TRUE(f.ole->DataChanged());
  f.ole->setDataText("\r\nデータ\t20"); // CR LF taken as LF
  // The new text replaces the old sheet whole; no cell of the grid remains.
  EXPECT_EQ(f.ole->DataText(), "\nデータ\t20");
  // A picture has no text: refused, unchanged.
  f.ole->CreateEmbed(Flower, "Paint.Picture");
  const QImage before = f.ole->Picture().image;
  // CF_TEXT is still the format last set, so it is the picture class that refuses the text.
  EXPECT_EQ(errorOf([&] { f.ole->setDataText("a\tb"); }), OLEInvalidFormat);
  EXPECT_EQ(errorOf([&] { (void)f.ole->DataText(); }), OLEInvalidFormat);
  EXPECT_EQ(f.ole->Picture().image, before);
  // Data moves a picture from one container to another by its handle.
  f.other->CreateEmbed(Landscape, "Paint.Picture");
  f.other->setFormat("CF_METAFILEPICT");
  f.ole->setFormat("CF_METAFILEPICT");
  EXPECT_EQ(errorOf([&] { f.ole->setData(f.other->Data()); }), OLEInvalidFormat); // a picture takes no metafile
  f.other->setFormat("CF_DIB");
  f.ole->setFormat("CF_DIB");
  // With a format that one side gives and the other accepts, the whole picture moves: 320 x 200
  // takes the place of 96 x 64.
  f.ole->setData(f.other->Data());
  EXPECT_EQ(f.ole->Picture().image.size(), QSize(320, 200));
}

TEST(OleClipboard, CopyOffersOurObjectAPictureAndATableAndPasteTakesThem) {
  Fixture f;
  // The clipboard is shared by the whole process and may still hold something from an earlier
  // test.
  QGuiApplication::clipboard()->clear();
  EXPECT_FALSE(f.ole->PasteOK());
  EXPECT_EQ(errorOf([&] { f.ole->Paste(); }), OLEInvalidFormat);
  EXPECT_EQ(errorOf([&] { f.other->Copy(); }), OLENoObject);
  f.other->CreateEmbed({}, "MSGRAPH");
  f.other->setFormat("CF_TEXT");
  f.other->setDataText(Grid);
  f.other->Copy();
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  EXPECT_TRUE(mime->hasFormat(ole::ObjectMimeType));
  EXPECT_TRUE(mime->hasImage());
  EXPECT_EQ(QString::fromUtf8(mime->data("text/tab-separated-values")), Grid);
  // Linked only: an embedded chart cannot be pasted as a link.
  f.ole->setOLETypeAllowed(vbOLELinked);
  // The chart was made without a document, so there is no file that a link could point to.
  EXPECT_FALSE(f.ole->PasteOK());
  f.ole->setOLETypeAllowed(vbOLEEither);
  ASSERT_TRUE(f.ole->PasteOK());
  f.ole->Paste();
  EXPECT_EQ(f.ole->Class(), "MSGraph.Chart.8");
  f.ole->setFormat("CF_TEXT");
  EXPECT_EQ(f.ole->DataText(), Grid);
  // A picture embedded from a file keeps its file: linkable.
  f.other->CreateEmbed(Flower, "Paint.Picture");
  f.other->Copy();
  f.ole->setOLETypeAllowed(vbOLELinked);
  ASSERT_TRUE(f.ole->PasteOK());
  f.ole->Paste();
  EXPECT_EQ(f.ole->OLEType(), vbOLELinked);
  // A plain picture, as a program's Clipboard.SetData or another program puts it.
  Picture red;
  red.image = QImage(20, 10, QImage::Format_RGB32);
  red.image.fill(Qt::red);
  Clipboard::SetData(red);
  // Bare pixels have no file behind them either, so with links alone allowed there is nothing to
  // paste.
  EXPECT_FALSE(f.ole->PasteOK());
  f.ole->setOLETypeAllowed(vbOLEEmbedded);
  f.ole->Paste();
  EXPECT_EQ(f.ole->Class(), "Paint.Picture");
  EXPECT_EQ(f.ole->Picture().image.size(), QSize(20, 10));
}

TEST(OleDialogs, InsertObjectAndPasteSpecialFollowOLETypeAllowed) {
  Fixture f;
  // No answer has been scripted yet, which the scripted dialogs treat as Cancel. The list of
  // classes is recorded all the same.
  f.ole->InsertObjDlg(); // cancelled: nothing
  EXPECT_EQ(f.ole->OLEType(), vbOLENone);
  EXPECT_EQ(f.dialogs.lastInsert.classes, QStringList({"ビットマップ イメージ", "グラフ", "ワークシート"}));
  f.dialogs.insertObject = InsertObjectChoice{};
  // Counts from 0 in the class list checked above, so 1 is the chart.
  f.dialogs.insertObject->classIndex = 1;
  f.dialogs.insertObject->asIcon = true;
  f.ole->setAction(vbOLEInsertObjDlg);
  EXPECT_EQ(f.ole->Class(), "MSGraph.Chart.8");
  EXPECT_TRUE(f.ole->AppIsRunning());
  f.dialogs.insertObject = InsertObjectChoice{{}, 0, true, Landscape, true};
  f.ole->setOLETypeAllowed(vbOLELinked);
  f.ole->InsertObjDlg();
  EXPECT_FALSE(f.dialogs.lastInsert.embedAllowed);
  EXPECT_EQ(f.ole->OLEType(), vbOLELinked);
  // The scripted answer stays in place after use, so changing its file name is enough for the next
  // run.
  f.dialogs.insertObject->fileName = "C:\\HELLO.EXE";
  EXPECT_EQ(errorOf([&] { f.ole->InsertObjDlg(); }), OLECannotLink);
  EXPECT_EQ(f.ole->OLEType(), vbOLELinked);

  f.other->CreateEmbed(Flower, "Paint.Picture");
  f.other->Copy();
  f.ole->setOLETypeAllowed(vbOLEEither);
  f.dialogs.pasteSpecial = PasteSpecialChoice{};
  f.dialogs.pasteSpecial->formatIndex = 1; // the picture alone
  f.ole->PasteSpecialDlg();
  EXPECT_EQ(f.dialogs.lastPaste.formats.value(1), "ビットマップ");
  EXPECT_TRUE(f.dialogs.lastPaste.linkAllowed);
  // Links are allowed here, but the entry chosen is the plain picture, and that comes in as an
  // embedded object.
  EXPECT_EQ(f.ole->OLEType(), vbOLEEmbedded);
  EXPECT_EQ(f.ole->Picture().image.size(), QSize(96, 64));
}

TEST(OleBinding, AWorksheetPerRecordOfTheObjectField) {
  Fixture f;
  Data* data = new Data(&f.form, "Data1");
  data->Move(400, 450, 200, 30);
  f.ole->binding().setDataSource(data);
  f.ole->setDataField("f1");
  data->setDatabaseName("C:\\Quibbet_file12\\DB-OLE10o.mdb");
  data->setRecordSource("oletable300");
  // Source, field, database and record source are all set by now; the checks below expect the
  // first record's worksheet as soon as the form has loaded.
  f.form.Load();
  f.ole->setFormat("CF_TEXT");
  EXPECT_EQ(f.ole->Class(), "Excel.Sheet.8");
  EXPECT_TRUE(f.ole->DataText().startsWith("品名\t数量"));
  data->MoveNext();
  EXPECT_TRUE(f.ole->DataText().startsWith("月\t売上"));
  // Filling the container from a record does not count as an edit by the user.
  EXPECT_FALSE(f.ole->DataChanged());
  // 3265 is the data access error for an item not found in a collection, here an unknown field
  // name.
  EXPECT_EQ(errorOf([&] { f.ole->setDataField("nothing"); }), 3265);
  // A field that holds no object of ours: the error (the data control shows its box), no object.
  EXPECT_EQ(errorOf([&] { f.ole->binding().fill(QByteArray("not an object")); }), OLELoadError);
  // Unlike a failed ReadFromFile, a failed fill empties the container, so it does not go on
  // showing the object of another record.
  EXPECT_EQ(f.ole->OLEType(), vbOLENone);
}


TEST(OleContainer, ActionNumbersRunTheirMethods) {
  Fixture f;
  f.ole->setSourceDoc(Flower);
  f.ole->setClass("Paint.Picture");
  f.ole->setFileNumber(1);
  OpenForBinary(ObjectFile, 1);
  // The order matters, as each step works on what the ones before left. The save stores the linked
  // object that the read later brings back; the copy, made while it is a link, feeds the paste,
  // which embeds it. Both dialogs are cancelled, so the pasted object is still there for the last
  // save.
  const std::pair<int, std::function<bool()>> steps[] = {
      {vbOLECreateEmbed, [&] { return f.ole->OLEType() == vbOLEEmbedded; }},
      {vbOLECreateLink, [&] { return f.ole->OLEType() == vbOLELinked; }},
      {vbOLEClose, [&] { return !f.ole->AppIsRunning() && f.ole->OLEType() == vbOLELinked; }},
      {vbOLEActivate, [&] { return f.ole->AppIsRunning(); }},
      {vbOLEUpdate, [&] { return f.ole->OLEType() == vbOLELinked; }},
      {vbOLEFetchVerbs, [&] { return f.ole->ObjectVerbsCount() == 3; }},
      {vbOLECopy, [&] { return f.other->PasteOK(); }},
      {vbOLESaveToFile, [&] { return QFileInfo(f.local(ObjectFile)).size() > 0; }},
      {vbOLEDelete, [&] { return f.ole->OLEType() == vbOLENone; }},
      {vbOLEReadFromFile, [&] { return f.ole->OLEType() == vbOLELinked && f.ole->AppIsRunning(); }},
      {vbOLEDelete, [&] { return f.ole->OLEType() == vbOLENone; }},
      {vbOLEPaste, [&] { return f.ole->OLEType() == vbOLEEmbedded; }},
      {vbOLEInsertObjDlg, [&] { return f.dialogs.shown.endsWith("insert object"); }},
      {vbOLEPasteSpecialDlg, [&] { return f.dialogs.shown.endsWith("paste special"); }},
      {vbOLESaveToOle1File, [&] { return ole::decode([&] { QFile in(f.local(ObjectFile)); in.open(QIODevice::ReadOnly); return in.readAll(); }()).cls; }},
  };
  // The file stays open on number 1 for the whole run, so saving, reading and saving again must
  // each start at the beginning of the file by themselves.
  for (const auto& [action, done] : steps) {
    SCOPED_TRACE(action);
    f.ole->setAction(action);
    EXPECT_TRUE(done());
    EXPECT_EQ(f.ole->Action(), action);
  }
}

TEST(OleContainer, DisplayTypeAppliesToTheNextObject) {
  Fixture f;
  f.ole->CreateEmbed(Flower, "Paint.Picture");
  // Taken while the object shows its content, to compare before and after the next embedding.
  const QImage content = f.shown(f.ole);
  f.ole->setDisplayType(vbOLEDisplayIcon);
  EXPECT_EQ(f.shown(f.ole), content);
  f.ole->CreateEmbed(Flower, "Paint.Picture");
  EXPECT_NE(f.shown(f.ole), content);
  EXPECT_EQ(f.at(f.ole, 5, 5), toQColor(Magenta)); // the icon stands in the middle
  EXPECT_EQ(errorOf([&] { f.ole->setDisplayType(2); }), 380);
}

TEST(OleContainer, FocusActivatesUnderAutoActivateOneAndEnterUnderTwo) {
  Fixture f;
  int gotFocus = 0;
  f.ole->onGotFocus = [&] { ++gotFocus; };
  f.ole->CreateEmbed(Flower, "Paint.Picture");
  // Embedding leaves the object running; closing it makes sure that the activation below comes
  // from the focus.
  f.ole->Close();
  f.ole->setAutoActivate(vbOLEActivateGetFocus);
  f.form.window()->activateWindow();
  // The focus is parked on the other container first, because setFocus on a widget that already
  // has it raises no event and gotFocus would stay 0.
  f.other->widget()->setFocus();
  f.ole->widget()->setFocus();
  EXPECT_EQ(gotFocus, 1);
  EXPECT_TRUE(f.ole->inPlaceActive());
  f.other->widget()->setFocus(); // the focus leaves: the object goes back into its container
  EXPECT_FALSE(f.ole->inPlaceActive());
  f.ole->setAutoActivate(vbOLEActivateDoubleclick);
  f.ole->widget()->setFocus();
  // Under the double click setting the focus alone does nothing; it takes the Return key below.
  EXPECT_FALSE(f.ole->inPlaceActive());
  QTest::keyClick(f.ole->widget(), Qt::Key_Return);
  EXPECT_TRUE(f.ole->inPlaceActive());
}

TEST(OleContainer, DroppedFilesBecomeObjectsOnlyWhenDropsAreAllowed) {
  Fixture f;
  // Sends the drop even after a refused enter, so the container has to turn down the drop by
  // itself as well. The result tells whether the enter was accepted.
  auto drop = [&](const QString& windowsPath) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(f.local(windowsPath))});
    const QPoint at(120, 50);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(f.ole->widget(), &enter);
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(f.ole->widget(), &dropped);
    return enter.isAccepted();
  };
  EXPECT_FALSE(drop(Flower));
  EXPECT_EQ(f.ole->OLEType(), vbOLENone);
  f.ole->setOLEDropAllowed(true);
  // Drops are allowed now, but the file still has to belong to a class.
  EXPECT_FALSE(drop("C:\\HELLO.EXE"));
  EXPECT_EQ(f.ole->OLEType(), vbOLENone);
  EXPECT_TRUE(drop(Flower));
  EXPECT_EQ(f.ole->OLEType(), vbOLEEmbedded);
  f.ole->setOLETypeAllowed(vbOLELinked);
  // The allowed type decides what a dropped file becomes: with links alone allowed, it replaces
  // the embedded picture with a link.
  EXPECT_TRUE(drop(Landscape));
  EXPECT_EQ(f.ole->OLEType(), vbOLELinked);
  EXPECT_EQ(f.ole->Picture().image.size(), QSize(320, 200));
}
