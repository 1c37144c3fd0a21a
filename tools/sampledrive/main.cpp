// Writes the sample drive: drive C: as the lesson programs first see it (the sample folder
// "Quibbet_file12" with its bitmaps and databases, the files under "WINDOWS"), and the design
// pictures the programs are built with. Every picture and every record is made here; none comes
// from elsewhere.
//
//   sampledrive OUTPUT_DIR      writes OUTPUT_DIR/drive_c/... and OUTPUT_DIR/design/...
#include "platform/ole/objectclass.h"
#include "platform/ole/storage.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>

namespace {

// A 32-bit icon or cursor file of one image (type 1: icon, 2: cursor with its hot spot).
QByteArray iconFile(const QImage& source, int type, QPoint hotSpot = {}) {
  const QImage img = source.convertToFormat(QImage::Format_ARGB32);
  const int w = img.width(), h = img.height();
  const int maskRow = ((w + 31) / 32) * 4;
  const quint32 imageSize = 40 + w * h * 4 + maskRow * h;
  QByteArray out;
  auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); out.append(b, 2); };
  auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); out.append(b, 4); };
  u16(0); u16(quint16(type)); u16(1);
  out.append(char(w)); out.append(char(h)); out.append(char(0)); out.append(char(0));
  u16(type == 2 ? quint16(hotSpot.x()) : 1);
  u16(type == 2 ? quint16(hotSpot.y()) : 32);
  u32(imageSize); u32(22);
  u32(40); u32(quint32(w)); u32(quint32(h * 2)); u16(1); u16(32); u32(0);
  u32(quint32(w * h * 4 + maskRow * h)); u32(0); u32(0); u32(0); u32(0);
  for (int y = h - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) u32(line[x]); // BGRA in little endian
  }
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < maskRow; ++i) out.append(char(0)); // transparency comes from alpha
  return out;
}

bool write(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

bool writeImage(const QString& path, const QImage& img) {
  QDir().mkpath(QFileInfo(path).path());
  return img.save(path, "BMP");
}

// A button picture: flat colours on a background of the mask colour, so that the mask lets the
// button's face show through. variant 0: normal, 1: pressed, 2: disabled.
QImage buttonPicture(QColor mask, int variant) {
  QImage img(96, 36, QImage::Format_RGB32);
  img.fill(mask);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor sun = variant == 2 ? QColor(160, 160, 160) : QColor(255, 255, 0);
  const QColor sea = variant == 2 ? QColor(96, 96, 96) : variant == 1 ? QColor(0, 0, 128) : QColor(0, 0, 255);
  const int shift = variant == 1 ? 4 : 0;
  p.setPen(Qt::NoPen);
  p.setBrush(sea);
  p.drawRect(6 + shift, 20, 84 - shift, 12);
  p.setBrush(sun);
  p.drawEllipse(QPoint(30 + shift, 16), 12, 12);
  p.setBrush(QColor(255, 255, 255));
  p.drawRect(56 + shift, 6, 24, 10);
  p.setBrush(QColor(0, 128, 0));
  p.drawRect(60 + shift, 16, 4, 4);
  return img;
}

// A pointing-hand-like cursor: an arrow with a round end, hot spot at the tip.
QImage cursorPicture() {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  QPainterPath arrow;
  arrow.moveTo(1, 1);
  arrow.lineTo(1, 22);
  arrow.lineTo(7, 16);
  arrow.lineTo(12, 27);
  arrow.lineTo(16, 25);
  arrow.lineTo(11, 15);
  arrow.lineTo(19, 15);
  arrow.closeSubpath();
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(255, 128, 0));
  p.drawPath(arrow);
  p.setBrush(QColor(0, 0, 255));
  p.drawEllipse(QPoint(24, 24), 6, 6);
  return img;
}

QImage iconPicture(QColor colour) {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(colour);
  p.drawRoundedRect(3, 3, 26, 26, 5, 5);
  p.setBrush(Qt::white);
  p.drawEllipse(QPoint(16, 16), 7, 7);
  return img;
}

// Our help file: topics by context number, in the format the programs' help window reads.
QByteArray helpFile() {
  struct Topic { int context; const char* title; const char* body; };
  static const Topic topics[] = {
      {1010, "レッスン画面の見方", "左の「プロパティの項目」で項目を選び、右隣の一覧でプロパティを選びます。\n下の説明欄に、そのプロパティの説明と操作手順が表示されます。"},
      {1012, "値の入力", "表示欄に値を入力するか、一覧から値を選んで[セット]キーを押します。\n数値の欄に文字を入力すると、実行時エラーのメッセージが表示されます。"},
      {1019, "セットキー", "[セット]キーは、入力した値を例のコントロールのプロパティに書き込みます。"},
      {1022, "リセットキー", "[リセット]キーは、最初の項目の最初のプロパティに戻ります。\nすべてのプロパティを初期設定するものではありません。"},
      {1023, "説明キー", "[説明]キーは、この製品についての説明を説明欄に表示します。"},
      {1024, "ヘルプの使い方", "このヘルプは、F1 キーを押したときに、フォーカスのあるコントロールの\nHelpContextID の番号のトピックを表示します。\nShift+F1 キーのあとでコントロールをクリックすると、WhatsThisHelpID の\n番号のトピックを表示します。"},
      {1028, "ドライブ C:", "C:\\ で始まるパスは、利用者のデータフォルダの中の drive_c を指します。"},
      {1032, "例のコントロール", "例のコントロールは、プロパティを変更すると、その結果をすぐに表示します。"},
      {1036, "終了キー", "[終了]キーは、何も保存せずにプログラムを終了します。"},
      {1038, "ヘルプ ファイル", "このヘルプ ファイルは C:\\WINDOWS\\HELP\\Windows.hlp です。"},
  };
  QByteArray out = "TESSALIN HELP 1\n";
  for (const Topic& t : topics)
    out += "@@ " + QByteArray::number(t.context) + ' ' + t.title + '\n' + t.body + "\n\n";
  return out;
}

// A small picture for a picture field: a coloured sky with a sun and hills, as BMP bytes.
QByteArray fieldPicture(QColor sky, QColor hill, int sun) {
  QImage img(64, 48, QImage::Format_RGB32);
  img.fill(sky);
  QPainter p(&img);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 220, 0));
  p.drawEllipse(QPoint(sun, 12), 7, 7);
  p.setBrush(hill);
  p.drawEllipse(QPoint(16, 52), 30, 18);
  p.drawEllipse(QPoint(50, 56), 26, 20);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "BMP");
  return bytes;
}

// A worksheet object holding text's cells (TAB between cells, LF between rows).
QByteArray worksheetObject(const QString& text) {
  auto sheet = vb::ole::sheetClass().make();
  sheet->setText(text);
  vb::ole::StoredObject object;
  object.cls = &vb::ole::sheetClass();
  object.data = sheet->save();
  return vb::ole::encode(object);
}

// The OLE lesson's pictures: a landscape larger than its containers (OLEF10) and a small flower
// smaller than them (OLEF20).
QImage landscapePicture() {
  QImage img(320, 200, QImage::Format_RGB32);
  img.fill(QColor(135, 206, 250));
  QPainter p(&img);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 215, 0));
  p.drawEllipse(QPoint(260, 50), 26, 26);
  p.setBrush(QColor(34, 139, 34));
  p.drawEllipse(QPoint(80, 230), 150, 90);
  p.setBrush(QColor(0, 100, 0));
  p.drawEllipse(QPoint(250, 240), 130, 80);
  p.setBrush(QColor(139, 69, 19));
  p.drawRect(150, 120, 40, 40);
  p.setBrush(QColor(178, 34, 34));
  p.drawPolygon(QPolygon({QPoint(140, 120), QPoint(170, 95), QPoint(200, 120)}));
  return img;
}

QImage flowerPicture() {
  QImage img(96, 64, QImage::Format_RGB32);
  img.fill(QColor(255, 250, 240));
  QPainter p(&img);
  p.setPen(QPen(QColor(0, 128, 0), 3));
  p.drawLine(48, 34, 48, 62);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 105, 180));
  for (int i = 0; i < 6; ++i) {
    const double a = i * 3.14159265 / 3;
    p.drawEllipse(QPointF(48 + 11 * std::cos(a), 24 + 11 * std::sin(a)), 8, 8);
  }
  p.setBrush(QColor(255, 215, 0));
  p.drawEllipse(QPoint(48, 24), 7, 7);
  return img;
}

// The Form lesson's proposed window picture "セットアップ.bmp": a box with a disc and an arrow into it.
QImage setupPicture() {
  QImage img(160, 120, QImage::Format_RGB32);
  img.fill(QColor(0, 128, 128));
  QPainter p(&img);
  p.setPen(QPen(Qt::black, 2));
  p.setBrush(QColor(192, 192, 192));
  p.drawRect(40, 50, 80, 56);
  p.setBrush(QColor(0, 0, 160));
  p.drawEllipse(QPoint(80, 78), 18, 18);
  p.setBrush(QColor(255, 255, 0));
  p.drawPolygon(QPolygon({QPoint(70, 8), QPoint(90, 8), QPoint(90, 28), QPoint(102, 28), QPoint(80, 46),
                          QPoint(58, 28), QPoint(70, 28)}));
  return img;
}

// Image1's design picture in the Form lesson: coloured bands for the window's drawing to cross.
QImage bandsPicture() {
  QImage img(150, 100, QImage::Format_RGB32);
  QPainter p(&img);
  const QColor bands[] = {QColor(255, 0, 0), QColor(255, 160, 0), QColor(255, 255, 0), QColor(0, 176, 0),
                          QColor(0, 96, 255)};
  for (int i = 0; i < 5; ++i) p.fillRect(0, i * 20, 150, 20, bands[i]);
  p.setPen(QPen(Qt::white, 3));
  p.drawEllipse(QPoint(75, 50), 36, 36);
  return img;
}

// Binds a sample value: an integer, bytes, or else text.
int bind(sqlite3_stmt* q, int i, const QVariant& v) {
  if (v.typeId() == QMetaType::Int) return sqlite3_bind_int64(q, i, v.toInt());
  const bool bytes = v.typeId() == QMetaType::QByteArray;
  const QByteArray data = bytes ? v.toByteArray() : v.toString().toUtf8();
  return bytes ? sqlite3_bind_blob(q, i, data.constData(), int(data.size()), SQLITE_TRANSIENT)
               : sqlite3_bind_text(q, i, data.constData(), int(data.size()), SQLITE_TRANSIENT);
}

// An SQLite database (under the file name the lessons use) with one table and its rows.
bool writeDatabase(const QString& path, const QString& createTable, const QString& insert,
                   const QList<QVariantList>& rows) {
  QDir().mkpath(QFileInfo(path).path());
  QFile::remove(path);
  sqlite3* db = nullptr;
  sqlite3_stmt* q = nullptr;
  bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
            sqlite3_exec(db, createTable.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, insert.toUtf8().constData(), -1, &q, nullptr) == SQLITE_OK;
  for (const QVariantList& row : rows) {
    for (int i = 0; ok && i < row.size(); ++i) ok = bind(q, i + 1, row[i]) == SQLITE_OK;
    ok = ok && sqlite3_step(q) == SQLITE_DONE && sqlite3_reset(q) == SQLITE_OK;
  }
  sqlite3_finalize(q);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  return sqlite3_close(db) == SQLITE_OK && ok;
}

bool writeDatabases(const QString& samples) {
  bool ok = writeDatabase(
      samples + QStringLiteral("DB-Text10o.mdb"),
      QStringLiteral("CREATE TABLE table1 (ID INTEGER PRIMARY KEY, フィールド1 TEXT, フィールド2 TEXT, "
                     "フィールド3 TEXT, フィールド4 TEXT, フィールド5 TEXT)"),
      QStringLiteral("INSERT INTO table1 VALUES (?, ?, ?, ?, ?, ?)"),
      {{1, "りんご", "赤", "青森", "120円", "秋から冬"},
       {2, "みかん", "だいだい", "愛媛", "80円", "冬"},
       {3, "ぶどう", "むらさき", "山梨", "300円", "夏から秋"},
       {4, "もも", "もも色", "岡山", "250円", "夏"},
       {5, "なし", "黄緑", "鳥取", "150円", "秋"}});
  ok &= writeDatabase(samples + QStringLiteral("DB-Picture10o.mdb"),
                      QStringLiteral("CREATE TABLE table1 (ID INTEGER PRIMARY KEY, f1 BLOB)"),
                      QStringLiteral("INSERT INTO table1 VALUES (?, ?)"),
                      {{1, fieldPicture(QColor(128, 200, 255), QColor(0, 160, 0), 48)},
                       {2, fieldPicture(QColor(255, 160, 96), QColor(96, 128, 0), 20)},
                       {3, fieldPicture(QColor(32, 32, 96), QColor(0, 64, 64), 34)}});
  // Each object field holds a small worksheet object in the containers' object format.
  ok &= writeDatabase(samples + QStringLiteral("DB-OLE10o.mdb"),
                      QStringLiteral("CREATE TABLE oletable300 (ID INTEGER PRIMARY KEY, f1 BLOB)"),
                      QStringLiteral("INSERT INTO oletable300 VALUES (?, ?)"),
                      {{1, worksheetObject(QStringLiteral("品名\t数量\nりんご\t12\nみかん\t30"))},
                       {2, worksheetObject(QStringLiteral("月\t売上\n4月\t120\n5月\t150\n6月\t135"))},
                       {3, worksheetObject(QStringLiteral("都市\t気温\n札幌\t8\n東京\t16\n那覇\t23"))}});
  return ok;
}

// What the lessons' texts ask the learner to try: folders enough for the folder list to scroll,
// "Program Files" with a few folders, and files of the types the Pattern examples name (*.DLL,
// *.COM, *.EXE, *.BAT, *.html) at the root, enough for the file list to scroll. Each file holds a
// line of text of ours; none is a program.
bool writeTeachingSamples(const QString& c) {
  bool ok = true;
  auto sample = [&](const QString& path) {
    QFile::remove(c + QLatin1Char('/') + path);
    ok &= write(c + QLatin1Char('/') + path,
                "Tessalin sample file " + path.toUtf8() + ", not a program\r\n");
  };
  for (const char* folder : {"Data", "Games", "Music", "My Documents", "Pictures", "Projects", "TEMP",
                             "Tools", "Work"})
    sample(QLatin1String(folder) + QStringLiteral("/readme.txt"));
  for (const char* path : {"Program Files/Accessories/PAINTER.EXE", "Program Files/Accessories/NOTES.EXE",
                           "Program Files/Common Files/SHARED32.DLL", "Program Files/Tessalin/TESSA.EXE",
                           "Program Files/Tessalin/TESSA32.DLL", "Program Files/Tessalin/readme.txt",
                           "WINDOWS/SYSTEM/TESSAUI.DLL", "WINDOWS/SYSTEM/TESSAIO.DLL", "WINDOWS/TESSAWIN.EXE"})
    sample(QLatin1String(path));
  for (const char* name : {"SAMPLE16.DLL", "SAMPLE32.DLL", "TESSAKIT.DLL", "HELLO.COM", "TESSA.COM",
                           "HELLO.EXE", "SETUP.EXE", "START.BAT", "index.html", "links.html"})
    sample(QLatin1String(name));
  for (int i = 1; i <= 12; ++i) sample(QStringLiteral("memo%1.txt").arg(i, 2, 10, QLatin1Char('0')));
  // The file lesson lists read-only files only until the user turns Archive or Normal on, so one
  // file of each type the Pattern examples name is read-only.
  for (const char* name : {"SAMPLE32.DLL", "TESSA.COM", "SETUP.EXE", "START.BAT", "index.html"})
    QFile::setPermissions(c + QLatin1Char('/') + QLatin1String(name), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  return ok;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sampledrive OUTPUT_DIR\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString c = out + QStringLiteral("/drive_c");
  const QString samples = c + QStringLiteral("/Quibbet_file12/");
  bool ok = true;
  // The CommandButton lesson's pictures are masked in pure red, the OptionButton lesson's in black.
  const char* red[3] = {"OLEFL10.bmp", "OLEFL20.bmp", "OLEFL30.bmp"};
  for (int v = 0; v < 3; ++v) ok &= writeImage(samples + QLatin1String(red[v]), buttonPicture(QColor(255, 0, 0), v));
  const char* black[3] = {"OLEFi30.bmp", "OLEFi20.bmp", "OLEFi10.bmp"};
  for (int v = 0; v < 3; ++v) ok &= writeImage(samples + QLatin1String(black[v]), buttonPicture(QColor(0, 0, 0), v));
  ok &= writeImage(samples + QStringLiteral("OLEF10.bmp"), landscapePicture());
  ok &= writeImage(samples + QStringLiteral("OLEF20.bmp"), flowerPicture());
  ok &= writeDatabases(samples);
  ok &= write(c + QStringLiteral("/WINDOWS/HELP/Windows.hlp"), helpFile());
  // A few files at the root for the file list to show: plain ones, read-only ones and a hidden one.
  for (const char* name : {"AUTOEXEC.BAT", "CONFIG.SYS", "readme.txt"})
    ok &= write(c + QLatin1Char('/') + QLatin1String(name), QByteArray("REM Tessalin sample file\r\n"));
  for (const char* name : {"BOOTLOG.TXT", "IO.SYS", "MSDOS.SYS"}) {
    const QString path = c + QLatin1Char('/') + QLatin1String(name);
    QFile::remove(path);
    ok &= write(path, QByteArray("Tessalin sample file, read-only\r\n"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  }
  ok &= write(c + QStringLiteral("/.tessalin_hidden"), QByteArray("a hidden sample file\n"));
  ok &= writeTeachingSamples(c);
  ok &= write(c + QStringLiteral("/WINDOWS/Winupd.ico"), iconFile(iconPicture(QColor(0, 128, 255)), 1));
  ok &= writeImage(c + QStringLiteral("/WINDOWS/セットアップ.bmp"), setupPicture());
  ok &= write(c + QStringLiteral("/WINDOWS/Cursors/arrow_tessalin.cur"), iconFile(cursorPicture(), 2, {1, 1}));
  // The spreadsheet's entry: starting it starts our stand-in spreadsheet.
  ok &= write(c + QStringLiteral("/Program Files/Microsoft Office/Office/EXCEL.EXE"),
              QByteArray("Tessalin: this entry starts the stand-in spreadsheet tessalin-sheet.\r\n"));
  ok &= write(out + QStringLiteral("/design/Command10.cur"), iconFile(cursorPicture(), 2, {1, 1}));
  ok &= writeImage(out + QStringLiteral("/design/Image1.bmp"), bandsPicture());
  ok &= write(out + QStringLiteral("/design/Check10.ico"), iconFile(iconPicture(QColor(0, 192, 0)), 1));
  if (!ok) {
    std::fprintf(stderr, "sampledrive: could not write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
