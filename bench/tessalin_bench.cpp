// The benchmark: start-up, responsiveness and memory of every built lesson beside a bare window.
//
//   tessalin-bench [runs]      prints the table (runs per start-up median, default 9); under a
//                              display (DISPLAY set) start-up is also timed on X11. Each lesson
//                              is also started through ./run.sh, with nothing to build, when
//                              this benchmark lies in the build folder that run.sh uses
//   tessalin-bench --inside P  (used by the table) runs program P, or "bare", in this process
//                              and prints its click and Set times and its peak memory
//   tessalin-bench --costs     (used by the table) the costs that must not grow: the file list on
//                              big folders, a hostile pattern, the Timer lesson after many ticks
//   tessalin-bench --pictures F W S  (used by the table) the first and median load of a photo of
//                              S pixels ("1600x1200") in format F, W "file" through the decoder
//                              or "here" in this process
//   tessalin-bench --big-picture  (used by the table) clicks on a graphical button with a photo of
//                              48 megapixels beside clicks on one without a picture
//   tessalin-bench --budgets   (used by the table) the decoder's processor time for the largest
//                              photos beside the time it gives them
//   tessalin-bench --wait H    (used by the table) the wait for a picture from a decoder that gives
//                              no answer: H "stopped", "sleeping" or "spinning"
//   tessalin-bench --picture-table [--busy N]  prints only the picture rows of the table, beside N
//                              processes that keep a processor busy each
//   tessalin-bench --database-table  prints the database rows: the opening of schemas through the
//                              data control's engine beside SQLite alone or the same schema written
//                              plainly
#include "lessons/registry.h"
#include "platform/application.h"
#include "platform/program.h"
#include "platform/toolbox.h"
#include "platform/dialogs.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/decoderprocess.h"
#include "platform/picture.h"
#include "platform/picturewire.h"
#include "platform/data/database.h"
#include "platform/data/statementtime.h"
#include "platform/errors.h"
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio> // before libjpeg's headers
#include <cstdlib>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>
#include <jpeglib.h>
#include <sqlite3.h>
#include <dirent.h>
#include <sys/stat.h>
#include <ctime>

namespace {

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double peakResidentMiB() {
  QFile f(QStringLiteral("/proc/self/status"));
  f.open(QIODevice::ReadOnly);
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  return 0;
}

class AnswerOk : public vb::DialogService {
public:
  int messageBox(const QString&, int, const QString&) override { return vb::vbOK; }
  QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
  bool fontDialog(vb::FontChoice&, int) override { return false; }
  bool colourDialog(vb::Colour&, int) override { return false; }
  bool openDialog(vb::OpenChoice&, int) override { return false; }
  bool insertObjectDialog(vb::InsertObjectChoice&) override { return false; }
  bool pasteSpecialDialog(vb::PasteSpecialChoice&) override { return false; }
  void showHelp(const vb::HelpTopic&, bool) override {}
};

// The application of a process that measures, offscreen.
struct OffscreenApplication {
  bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[15] = "tessalin-bench";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
};

// Times every property Click (every category, every slot) and the Set key on each property.
int inside(const QString& program) {
  const OffscreenApplication app;
  if (program == QLatin1String("bare")) {
    QWidget window;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.resize(screen.width() * 19 / 20, screen.height() * 18 / 20);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 2;
    QCoreApplication::processEvents();
    std::printf("start-mib %.1f\nafter-mib %.1f\n", peakResidentMiB(), peakResidentMiB());
    return 0;
  }
  vb::initialiseApplication();
  AnswerOk dialogs;
  vb::setDialogService(&dialogs);
  vb::setEndHandler([] {});
  auto frame = lessons::make(program);
  if (!frame) return 2;
  frame->start();
  if (!QTest::qWaitForWindowExposed(frame->form().window())) return 2;
  QCoreApplication::processEvents();
  std::printf("start-mib %.1f\n", peakResidentMiB());

  auto timed = [](QWidget* w) {
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(std::min(8, w->width() / 2), w->height() / 2));
    QCoreApplication::processEvents(); // the repaint belongs to the click
    return t.nsecsElapsed() / 1e6;
  };
  std::vector<double> clicks, sets;
  double slowest = -1;
  QString slowestName;
  QWidget* setKey = frame->control(QStringLiteral("Command102"))->widget();
  const auto& categories = frame->content().categories;
  for (int c = 0; c < categories.size(); ++c) {
    clicks.push_back(timed(frame->categoryOption(c + 1)->widget()));
    for (int s = 1; s <= frame->geometry().slotCount; ++s) {
      const double click = timed(frame->propertyOption(s)->widget());
      const double set = timed(setKey);
      clicks.push_back(click);
      sets.push_back(set);
      const QString property = s <= categories[c].rows.size() ? categories[c].rows[s - 1].name
                                                              : QStringLiteral("(empty slot)");
      if (std::max(click, set) > slowest) {
        slowest = std::max(click, set);
        slowestName = categories[c].caption + QLatin1Char('/') + property;
      }
    }
  }
  std::printf("click-median %.2f\nclick-max %.2f\nset-median %.2f\nset-max %.2f\nslowest %s\n",
              median(clicks), *std::max_element(clicks.begin(), clicks.end()), median(sets),
              *std::max_element(sets.begin(), sets.end()), qPrintable(slowestName));
  std::printf("after-mib %.1f\n", peakResidentMiB());
  vb::setDialogService(nullptr);
  return 0;
}

// Milliseconds that a step takes, median of several runs.
template <class Step> double timedMedian(int runs, Step step, const std::function<void()>& before = {}) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    if (before) before();
    QElapsedTimer t;
    t.start();
    step();
    times.push_back(t.nsecsElapsed() / 1e6);
  }
  return median(times);
}

// The yardstick of a file list: one pass of readdir and stat over the folder, names kept.
int bareListing(const QByteArray& folder) {
  DIR* dir = opendir(folder.constData());
  if (!dir) return -1;
  QStringList names;
  while (const dirent* d = readdir(dir)) {
    struct stat st;
    if (fstatat(dirfd(dir), d->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) names << QFile::decodeName(d->d_name);
  }
  closedir(dir);
  return int(names.size());
}

void makeFiles(const QString& folder, int count, const QString& stem) {
  QDir().mkpath(folder);
  for (int i = 0; i < count; ++i) {
    QFile f(folder + QLatin1Char('/') + stem + QString::number(i));
    f.open(QIODevice::WriteOnly);
  }
}

// The costs that must stay flat, each beside its yardstick, measured in this one process.
int costs() {
  const OffscreenApplication app;
  vb::initialiseApplication();
  AnswerOk dialogs;
  vb::setDialogService(&dialogs);
  QTemporaryDir tmp;
  {
    vb::Form form;
    auto* list = new vb::FileListBox(&form, QStringLiteral("File1"));
    list->Move(0, 0, 3000, 3000);
    list->setArchive(true); // every generated file shows
    form.Show();
    if (!QTest::qWaitForWindowExposed(form.window())) return 2;
    const QString empty = tmp.path() + QStringLiteral("/empty");
    QDir().mkpath(empty);
    for (int n : {1000, 10000, 100000}) {
      const QString folder = tmp.path() + QStringLiteral("/n%1").arg(n);
      makeFiles(folder, n, QStringLiteral("file"));
      // The yardstick and the list take turns, so that both meet the machine in the same state.
      std::vector<double> bareTimes, ourTimes;
      int listed = 0;
      for (int i = 0; i < 5; ++i) {
        bareTimes.push_back(timedMedian(1, [&] { bareListing(QFile::encodeName(folder)); }));
        ourTimes.push_back(timedMedian(
            1,
            [&] {
              list->setPath(folder); // the step measured: a new Path, its list read and painted
              listed = list->ListCount();
              list->widget()->repaint();
            },
            [&] {
              list->setPath(empty);
              list->ListCount();
            }));
      }
      const double bare = median(bareTimes), ours = median(ourTimes);
      const bool ok = listed == std::min(n, 32767);
      std::printf("files-%d %.2f %.2f %s\n", n, ours, bare, ok ? "ok" : "failed");
    }
    const QString names = tmp.path() + QStringLiteral("/long");
    makeFiles(names, 2000, QString(236, QLatin1Char('b')));
    list->setPath(names);
    list->ListCount();
    const double hostile = timedMedian(3, [&] {
      list->setPattern(QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a"));
      list->ListCount();
      list->setPattern(QStringLiteral("*.*"));
      list->ListCount();
    });
    std::printf("hostile-pattern %.2f\n", hostile);
  }
  {
    // The Timer lesson with its disc ticking every millisecond.
    auto frame = lessons::make(QStringLiteral("moshendra"));
    frame->start();
    if (!QTest::qWaitForWindowExposed(frame->form().window())) return 2;
    QTest::mouseClick(frame->propertyOption(2)->widget(), Qt::LeftButton); // Interval: the disc shows
    auto* timer = frame->form().find<vb::Timer>(QStringLiteral("Timer10"));
    int ticks = 0;
    const auto tick = timer->onTimer;
    timer->onTimer = [&] { ++ticks; tick(); };
    timer->setInterval(1);
    QWidget* window = frame->form().window();
    auto repaint = [&] { return timedMedian(51, [&] { window->repaint(); }); };
    auto waitFor = [&](int n) { // false when the ticks stop coming
      QElapsedTimer t;
      t.start();
      while (ticks < n && t.elapsed() < 600000) QTest::qWait(20);
      return ticks >= n;
    };
    if (!waitFor(100)) return 1;
    const double first = repaint();
    const double memoryFirst = peakResidentMiB();
    if (!waitFor(10000)) return 1;
    const double last = repaint();
    std::printf("timer-ticks %d\ntimer-repaint %.3f %.3f\ntimer-mib %.1f %.1f\n", ticks, first, last,
                memoryFirst, peakResidentMiB());
  }
  vb::setDialogService(nullptr);
  return 0;
}

// A photo (smooth colours with some grain) of that size.
QImage photo(QSize size) {
  QImage img(size, QImage::Format_RGB32);
  quint32 grain = 1;
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      grain = grain * 1103515245 + 12345;
      const int g = int(grain >> 28);
      line[x] = qRgb(x * 255 / img.width() / 2 + g, y * 255 / img.height() / 2 + g, (x + y) % 128 + g);
    }
  }
  return img;
}

// Clicks on a graphical button with a photo of 48 megapixels as its picture, beside clicks on the
// same button without a picture, taking turns; each button in a window of its own, so that the
// keyboard leaving one button repaints nothing of the other. Each click is timed with its down and
// up faces painted. Prints "big-picture-click <median ms> <yardstick median ms>".
int bigPictureClicks() {
  const OffscreenApplication app;
  vb::initialiseApplication();
  vb::Form forms[2];
  const auto button = [&](vb::Form& form) {
    auto* b = new vb::CommandButton(&form, QStringLiteral("Command1"));
    b->Move(120, 120, 1200, 600);
    b->setStyle(1);
    b->setCaption(QStringLiteral("OK"));
    return b;
  };
  vb::CommandButton* pictured = button(forms[0]);
  vb::CommandButton* plain = button(forms[1]);
  vb::Picture p;
  p.type = vb::Picture::Bitmap;
  p.image = photo({8000, 6000});
  pictured->setPicture(p);
  pictured->setMaskColor(0xFFFFFF);
  pictured->setUseMaskColor(true);
  for (vb::Form& form : forms) {
    form.Show();
    if (!QTest::qWaitForWindowExposed(form.window())) return 2;
  }
  const auto click = [](QWidget* w) {
    const QPoint at = w->rect().center();
    QElapsedTimer t;
    t.start();
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
  };
  std::vector<double> ours, bare;
  for (int i = 0; i < 21; ++i) {
    ours.push_back(click(pictured->widget()));
    bare.push_back(click(plain->widget()));
  }
  std::printf("big-picture-click %.2f %.2f\n", median(ours), median(bare));
  return 0;
}

// The photo as a JPEG written by libjpeg: progressive of ten scans (libjpeg's script) or of 64 (as
// cjpeg writes one from a scan script: the DC coefficients of the three colours in one scan, then
// each colour's 63 AC coefficients in 21 bands of three), its colours sampled 4:2:0 or in full
// (4:4:4), at a quality.
QByteArray libjpegBytes(const QImage& image, int scans, bool fullColour, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = JDIMENSION(image.width());
  info.image_height = JDIMENSION(image.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  for (int colour = 0; fullColour && colour < 3; ++colour)
    info.comp_info[colour].h_samp_factor = info.comp_info[colour].v_samp_factor = 1;
  std::vector<jpeg_scan_info> script{{3, {0, 1, 2, 0}, 0, 0, 0, 0}};
  for (int colour = 0; colour < 3; ++colour)
    for (int band = 1; band < 64; band += 3) script.push_back({1, {colour, 0, 0, 0}, band, band + 2, 0, 0});
  if (scans == 64) {
    info.scan_info = script.data();
    info.num_scans = int(script.size());
  } else if (scans > 1) {
    jpeg_simple_progression(&info);
  }
  jpeg_start_compress(&info, TRUE);
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  while (info.next_scanline < info.image_height) {
    auto* row = const_cast<JSAMPLE*>(rgb.constScanLine(int(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
  std::free(out);
  jpeg_destroy_compress(&info);
  return bytes;
}

// The photo of that size in a file format; a JPEG baseline, progressive (libjpeg's ten scans)
// or of 64 scans; with its colours in full, as a camera's at quality 95.
QByteArray photoBytes(const char* format, QSize size = {1600, 1200}, int scans = 1, bool fullColour = false) {
  const QImage img = photo(size);
  if (fullColour) return libjpegBytes(img, scans, true, 95);
  if (scans == 64) return libjpegBytes(img, scans, false, 75);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setProgressiveScanWrite(scans > 1);
  writer.write(img);
  return bytes;
}

// The largest photos within the bounds of a picture, whose processor time the decoder must give.
struct Photo {
  const char* format;
  QSize size;
  int scans;
  bool fullColour = false;
};
std::vector<Photo> largestPhotos() {
  return {{"jpg", {4096, 4096}, 10}, {"png", {4096, 4096}, 1},        {"jpg", {8000, 6000}, 1},
          {"jpg", {8000, 6000}, 10}, {"jpg", {8000, 6000}, 10, true}, {"jpg", {8000, 6000}, 64},
          {"jpg", {8000, 6000}, 64, true}};
}

// How many loads after the first give a photo's median: few for the largest, many for a small
// one, whose load is mostly the trip to the decoder and moves with the machine's moment.
int loadRuns(int width) {
  return width > 2000 ? 5 : width > 100 ? 15 : 101;
}

// Loads of one photo in a fresh process: the first (for a picture from a file, with the decoder's
// start) and the median of the next ones, printed in milliseconds. "file" loads it as a lesson
// does, through the decoder; "here" reads the same file and decodes it in this process.
int pictureLoads(const QString& format, const QString& way, const QString& sizeText) {
  const OffscreenApplication app;
  const QSize size(sizeText.section(QLatin1Char('x'), 0, 0).toInt(), sizeText.section(QLatin1Char('x'), 1, 1).toInt());
  QTemporaryDir tmp;
  // "jpg64": a JPEG of 64 scans.
  const bool scans64 = format == QLatin1String("jpg64");
  const QString path = tmp.path() + QStringLiteral("/photo.") + format;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(photoBytes(scans64 ? "jpg" : qPrintable(format), size, scans64 ? 64 : 1)) <= 0)
    return 1;
  file.close();
  bool ok = true;
  const auto load = [&] {
    try {
      const vb::Picture pic = way == QLatin1String("file")
                                  ? vb::LoadPicture(path)
                                  : vb::decodeHere(vb::readRegularFile(path, vb::RuntimeError::invalidPicture()));
      ok = ok && pic.image.size() == size;
    } catch (const vb::RuntimeError&) {
      ok = false;
    }
  };
  const double first = timedMedian(1, load), next = timedMedian(loadRuns(size.width()), load);
  if (!ok) return 1;
  std::printf("%.2f %.2f\n", first, next);
  return 0;
}

// The decoder's processor time for each of the largest photos within the bounds, beside the time
// it gives each: "<seconds taken> <seconds given>" a line, -1 for a photo that did not load.
int budgets() {
  const OffscreenApplication app;
  vb::decodeImage(photoBytes("png", {16, 16})); // the decoder started
  const auto used = [] {
    clockid_t clock;
    timespec t{};
    if (::clock_getcpuclockid(pid_t(vb::decoderProcessId()), &clock) != 0 || ::clock_gettime(clock, &t) != 0) return -1.0;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  for (const auto& [format, size, scans, fullColour] : largestPhotos()) {
    const QByteArray bytes = photoBytes(format, size, scans, fullColour);
    const double before = used();
    const bool loaded = vb::decodeImage(bytes).size() == size;
    const double after = used();
    std::printf("%.2f %d\n", loaded && before >= 0 ? after - before : -1.0, vb::lastPictureProcessorSeconds());
  }
  return 0;
}

// The rows of the photo loads: each photo through the decoder beside the same bytes decoded in
// the program's own process, first load and median; then the largest photos' processor time.
void printPictureLoads() {
  const auto run = [](const char* format, const char* way, const char* size) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--pictures"), QLatin1String(format), QLatin1String(way), QLatin1String(size)});
    p.waitForFinished(600000);
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    return p.exitCode() == 0 && parts.size() == 2 ? std::make_pair(parts[0].toDouble(), parts[1].toDouble())
                                                  : std::make_pair(-1.0, -1.0);
  };
  // A small picture's load is mostly the trip to the decoder, its stop and its search: its goal
  // is a time, not a ratio.
  const char* const aboutOne = "about 1 (median)";
  const struct {
    const char* format;
    const char* size;
    const char* what;
    const char* goal;
  } photos[] = {{"png", "64x48", "64 x 48 as png", "median under 5 ms idle"},
                {"jpg", "1600x1200", "1600 x 1200 as jpg", aboutOne},
                {"png", "1600x1200", "1600 x 1200 as png", aboutOne},
                {"jpg", "6000x4000", "6000 x 4000 (24 megapixels) as jpg", aboutOne},
                {"jpg", "8000x6000", "8000 x 6000 (48 megapixels) as jpg", aboutOne},
                {"jpg64", "8000x6000", "8000 x 6000 (48 megapixels) as a progressive jpg of 64 scans", aboutOne}};
  for (const auto& photo : photos) {
    const auto [firstApart, apart] = run(photo.format, "file", photo.size);
    const auto [firstHere, here] = run(photo.format, "here", photo.size);
    const auto ratio = [](double a, double b) {
      return a < 0 || b <= 0 ? QStringLiteral("failed") : QString::number(a / b, 'f', 2);
    };
    std::printf("| photo of %s from a file, decoded apart: first / median of %d (ms) | %.2f / %.2f | "
                "%.2f / %.2f (decoded in process) | %s / %s | %s |\n",
                photo.what, loadRuns(std::atoi(photo.size)), firstApart, apart, firstHere, here,
                qPrintable(ratio(firstApart, firstHere)), qPrintable(ratio(apart, here)), photo.goal);
  }
  QProcess p;
  p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--budgets")});
  p.waitForFinished(600000);
  const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
  const auto photos2 = largestPhotos();
  for (size_t i = 0; i < photos2.size(); ++i) {
    const QList<QByteArray> parts = lines.value(qsizetype(i)).split(' ');
    const double taken = parts.value(0).toDouble(), given = parts.value(1).toDouble();
    const auto& [format, size, scans, fullColour] = photos2[i];
    const QByteArray kind = QByteArray(fullColour ? "4:4:4 " : "") +
                            (scans > 1 ? QByteArray::number(scans) + "-scan progressive " : QByteArray());
    std::printf("| decoder's processor time for a %d x %d %s%s (s) | %s | %.0f (given) | %s | at most 0.25 |\n",
                size.width(), size.height(), kind.constData(), format,
                taken < 0 || parts.size() != 2 ? "failed" : qPrintable(QString::number(taken, 'f', 2)), given,
                taken < 0 || given <= 0 ? "failed" : qPrintable(QString::number(taken / given, 'f', 2)));
  }
}

// The decoder this process started, once it is confined and has spent that much processor time
// on its picture beyond what it spent until then; 0 when none comes within a few seconds.
pid_t decoderAtWork(double seconds) {
  QElapsedTimer waited;
  waited.start();
  const auto used = [](pid_t pid) {
    clockid_t clock;
    timespec t{};
    return ::clock_getcpuclockid(pid, &clock) == 0 && ::clock_gettime(clock, &t) == 0
               ? double(t.tv_sec) + double(t.tv_nsec) / 1e9
               : -1.0;
  };
  for (pid_t decoder = 0; waited.elapsed() < 5000; QThread::msleep(5)) {
    // Started by the main thread (the one that loads), while it holds the decoder's lock.
    QFile children(QStringLiteral("/proc/self/task/%1/children").arg(::getpid()));
    if (decoder == 0 && children.open(QIODevice::ReadOnly)) decoder = children.readAll().trimmed().split(' ').first().toInt();
    if (decoder == 0) continue;
    QFile status(QStringLiteral("/proc/%1/status").arg(decoder));
    if (!status.open(QIODevice::ReadOnly) || !status.readAll().contains("Seccomp:\t2")) continue;
    for (const double start = used(decoder); used(decoder) < start + seconds && waited.elapsed() < 5000;)
      QThread::msleep(5);
    return decoder;
  }
  return 0;
}

// The wait for a picture from a decoder that gives no answer: "stopped" (the real decoder,
// stopped a fifth of a second into a photo of 48 megapixels in 64 scans), or "sleeping" and
// "spinning" (a decoder beside this copy of the benchmark that declares the most work a picture
// may declare and then waits for nothing or keeps the processor busy). Prints the milliseconds
// from the load to its answer, -1 when the picture loaded.
int waitForNoAnswer(const QString& how) {
  const OffscreenApplication app;
  QTemporaryDir tmp;
  const QString path = tmp.path() + QStringLiteral("/photo.jpg");
  QFile file(path);
  const QSize size = how == QLatin1String("stopped") ? QSize(8000, 6000) : QSize(16, 16);
  if (!file.open(QIODevice::WriteOnly) || file.write(photoBytes("jpg", size, 64)) <= 0) return 1;
  file.close();
  std::thread stopper;
  if (how == QLatin1String("stopped"))
    stopper = std::thread([] {
      if (const pid_t decoder = decoderAtWork(0.2)) ::kill(decoder, SIGSTOP);
    });
  QElapsedTimer t;
  t.start();
  bool loaded = true;
  try {
    vb::LoadPicture(path);
  } catch (const vb::RuntimeError&) {
    loaded = false;
  }
  const double ms = t.nsecsElapsed() / 1e6;
  if (stopper.joinable()) stopper.join();
  std::printf("%.0f\n", loaded ? -1.0 : ms);
  return 0;
}

// The rows of those waits, each beside the bound of a wait.
void printWaits() {
  const QString bin = QCoreApplication::applicationDirPath();
  for (const auto& [how, lie, what] :
       {std::tuple{"stopped", "", "the real decoder stopped in a photo of 48 megapixels in 64 scans"},
        std::tuple{"sleeping", "sleep", "a decoder that declared the most work and sleeps"},
        std::tuple{"spinning", "spin", "a decoder that declared the most work and spins"}}) {
    QTemporaryDir beside;
    QString program = QCoreApplication::applicationFilePath();
    if (*lie) {
      // A copy of this program beside the lying decoder, which it starts as its decoder.
      program = beside.filePath(QStringLiteral("tessalin-bench"));
      QFile lieFile(beside.filePath(QStringLiteral("lie")));
      if (!QFile::copy(QCoreApplication::applicationFilePath(), program) ||
          !QFile::copy(bin + QStringLiteral("/lying_decoder"), beside.filePath(QStringLiteral("tessalin-decoder"))) ||
          !lieFile.open(QIODevice::WriteOnly) || lieFile.write(lie) <= 0)
        program.clear();
    }
    QProcess p;
    if (!program.isEmpty()) p.start(program, {QStringLiteral("--wait"), QLatin1String(how)});
    p.waitForFinished(600000);
    const double ms = p.exitCode() == 0 ? p.readAllStandardOutput().trimmed().toDouble() : -1;
    const double bound = 15000; // on an idle machine; the wall's bound is the last resort
    std::printf("| wait for a picture from %s (ms) | %s | %.0f (idle goal) | %s | at most 1 idle |\n", what,
                ms < 0 ? "failed" : qPrintable(QString::number(ms, 'f', 0)), bound,
                ms < 0 ? "failed" : qPrintable(QString::number(ms / bound, 'f', 2)));
  }
}

// Milliseconds from starting the program to its first paint; -1 when it never paints, or says
// nothing for `patience` milliseconds.
double startOnce(const QString& executable, const QStringList& arguments, const QString& platform,
                 const QString& drive, int patience) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  env.insert(QStringLiteral("TESSALIN_BENCH_FIRST_PAINT"), QStringLiteral("1"));
  env.insert(QStringLiteral("TESSALIN_DRIVE_C"), drive);
  p.setProcessEnvironment(env);
  p.setReadChannel(QProcess::StandardError);
  QElapsedTimer t;
  t.start();
  p.start(executable, arguments);
  bool painted = false;
  while (!painted && (p.canReadLine() || p.waitForReadyRead(patience)))
    while (!painted && p.canReadLine()) painted = p.readLine().startsWith("first-paint");
  const double ms = t.nsecsElapsed() / 1e6;
  p.kill();
  p.waitForFinished();
  return painted ? ms : -1;
}

QMap<QString, QString> insideFigures(const QStringList& arguments) {
  QProcess p;
  p.start(QCoreApplication::applicationFilePath(), arguments);
  p.waitForFinished(600000);
  QMap<QString, QString> figures;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    const int space = line.indexOf(' ');
    if (space > 0) figures[QString::fromUtf8(line.left(space))] = QString::fromUtf8(line.mid(space + 1));
  }
  return figures;
}

// Processes that each keep a processor busy while they live, for the figures of a loaded machine.
struct BusyProcesses {
  std::vector<std::unique_ptr<QProcess>> processes;
  explicit BusyProcesses(int count) {
    for (int i = 0; i < count; ++i) {
      processes.push_back(std::make_unique<QProcess>());
      processes.back()->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--spin")});
    }
  }
  ~BusyProcesses() {
    for (const auto& p : processes) {
      p->kill();
      p->waitForFinished();
    }
  }
};

} // namespace

// The processor time of the calling thread a step takes (ms), and what it answered.
double processorMs(const std::function<void()>& step) {
  const auto start = vb::data::ThreadProcessorClock::now();
  step();
  return std::chrono::duration<double, std::milli>(vb::data::ThreadProcessorClock::now() - start).count();
}

// A database file made by SQLite from sql, its schema's rows then replaced by rows (name, text),
// as a file made elsewhere may hold them.
void makeDatabase(const QString& file, const QByteArray& sql, const QList<std::pair<QByteArray, QByteArray>>& rows = {}) {
  QFile::remove(file);
  sqlite3* db = nullptr;
  sqlite3_open(QFile::encodeName(file).constData(), &db);
  sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA writable_schema = ON; BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "UPDATE sqlite_schema SET sql = ?1 WHERE name = ?2", -1, &q, nullptr);
  for (const auto& [name, text] : rows) {
    sqlite3_bind_text(q, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(q, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_step(q);
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  sqlite3_exec(db, "COMMIT; PRAGMA schema_version = 1000", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The opening of file through the data control's engine, read only: processor ms and the error (0: opened).
std::pair<double, int> openedByTheEngine(const QString& file) {
  int error = 0;
  const double ms = processorMs([&] {
    try {
      vb::data::engine().open(file, QStringLiteral("table1"), false, true);
    } catch (const vb::RuntimeError& e) {
      error = e.number;
    }
  });
  return {ms, error};
}

// SQLite alone reading file's schema and checking it, as the engine's opening does: processor ms.
double readBySqliteAlone(const QString& file) {
  return processorMs([&] {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema; PRAGMA quick_check", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  });
}

// Names that fall in one of SQLite's hash buckets of tables.
QList<QByteArray> namesOfOneBucket(int count) {
  QList<QByteArray> names;
  for (quint64 n = 0; names.size() < count; ++n) {
    const QByteArray name = "p" + QByteArray::number(n, 26).rightJustified(19, '0');
    quint32 h = 0;
    for (const char c : name) h = (h + uchar(c)) * 0x9e3779b1u;
    if (h % 64 == 0) names << name;
  }
  return names;
}

// The database rows of the table: each opening the median of three, beside its yardstick.
int printDatabaseRows() {
  QTemporaryDir drive;
  qputenv("TESSALIN_DRIVE_C", QFile::encodeName(drive.path()));
  const QString file = drive.path() + QStringLiteral("/test.mdb");
  const QByteArray table1 = "CREATE TABLE table1 (ID INTEGER PRIMARY KEY, フィールド1 TEXT); INSERT INTO table1 VALUES (1, 'a');";
  const auto row = [&](const char* what, const char* yardstick, const std::function<double()>& theirs, const char* goal) {
    std::vector<double> ours, others;
    int error = 0;
    for (int i = 0; i < 3; ++i) {
      const auto [ms, e] = openedByTheEngine(file);
      ours.push_back(ms);
      error = e;
      others.push_back(theirs());
    }
    const double a = median(ours), b = median(others);
    std::printf("| %s (ms of processor, median of 3; answer %d) | %.0f | %.0f (%s) | %.2f | %s |\n", what, error, a, b,
                yardstick, a / b, goal);
  };
  std::printf("| cost | measured | yardstick | ratio | goal |\n|---|---|---|---|---|\n");
  {
    QByteArray sql = "BEGIN;" + table1;
    for (int i = 0; i < 15000; ++i)
      sql += "CREATE TABLE t" + QByteArray::number(i) + " (ID INTEGER PRIMARY KEY, f1 TEXT, f2 TEXT, f3 TEXT, f4 TEXT);"
             "INSERT INTO t" + QByteArray::number(i) + " (f1) VALUES (randomblob(3500));";
    makeDatabase(file, sql + "COMMIT");
    row("opening a database of 15,000 small tables, 64 MB", "SQLite alone reading its schema and checking it",
        [&] { return readBySqliteAlone(file); }, "opens, under 2 s");
  }
  {
    const QList<QByteArray> names = namesOfOneBucket(10000);
    QByteArray sql = "BEGIN;" + table1;
    for (const QByteArray& name : names) sql += "CREATE VIEW " + name + " AS SELECT 1;";
    makeDatabase(file, sql + "COMMIT");
    row("refusing 10,000 views whose names fall in one of SQLite's hash buckets", "SQLite alone reading its schema",
        [&] { return readBySqliteAlone(file); }, "3343, at once");
  }
  {
    // Foreign keys naming 42,000 tables of one bucket over 39 tables, each written
    // CREATE <byte-order mark>TABLE, beside the same written plainly.
    const QList<QByteArray> names = namesOfOneBucket(42000);
    QByteArray plain = "BEGIN;" + table1;
    QList<std::pair<QByteArray, QByteArray>> marked, written;
    for (int t = 0; t < 39; ++t) {
      QByteArrayList keyed;
      for (int i = t * 42000 / 39; i < (t + 1) * 42000 / 39; ++i) keyed << "f" + QByteArray::number(i) + " REFERENCES " + names[i];
      const QByteArray name = "k" + QByteArray::number(t), fields = " (" + keyed.join(',') + ")";
      plain += "CREATE TABLE " + name + " (x);";
      marked.append({name, "CREATE \xEF\xBB\xBFTABLE " + name + fields});
      written.append({name, "CREATE TABLE " + name + fields});
    }
    const QString plainFile = drive.path() + QStringLiteral("/plain.mdb");
    makeDatabase(plainFile, plain + "COMMIT", written);
    makeDatabase(file, plain + "COMMIT", marked);
    row("refusing foreign keys naming 42,000 tables of one bucket, CREATE <byte-order mark>TABLE",
        "the same written plainly", [&] { return openedByTheEngine(plainFile).first; }, "3360, about 1");
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && QByteArray(argv[1]) == "--inside") return inside(QString::fromLocal8Bit(argv[2]));
  if (argc == 2 && QByteArray(argv[1]) == "--costs") return costs();
  if (argc == 5 && QByteArray(argv[1]) == "--pictures")
    return pictureLoads(QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3]), QString::fromLatin1(argv[4]));
  if (argc == 2 && QByteArray(argv[1]) == "--budgets") return budgets();
  if (argc == 2 && QByteArray(argv[1]) == "--big-picture") return bigPictureClicks();
  if (argc == 3 && QByteArray(argv[1]) == "--wait") return waitForNoAnswer(QString::fromLatin1(argv[2]));
  if (argc == 2 && QByteArray(argv[1]) == "--spin")
    for (;;) asm volatile("" ::: "memory");
  if (argc == 2 && QByteArray(argv[1]) == "--database-table") {
    QCoreApplication app(argc, argv);
    return printDatabaseRows();
  }
  if ((argc == 2 || argc == 4) && QByteArray(argv[1]) == "--picture-table") {
    QCoreApplication app(argc, argv);
    const BusyProcesses busy(argc == 4 && QByteArray(argv[2]) == "--busy" ? QByteArray(argv[3]).toInt() : 0);
    std::printf("| cost | measured | yardstick | ratio | goal |\n|---|---|---|---|---|\n");
    printPictureLoads();
    printWaits();
    return 0;
  }
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 9;
  const QString bin = QCoreApplication::applicationDirPath();
  QTemporaryDir drive;
  QStringList platforms{QStringLiteral("offscreen")};
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) platforms << QStringLiteral("xcb");

  // Two yardsticks: a bare window, and one that draws a line of Japanese text and so loads the
  // font database, as every lesson must.
  const QString bareText = QStringLiteral("bare+text");
  QStringList programs{QStringLiteral("bare"), bareText};
  programs << lessons::builtPrograms();
  // Every lesson also as a user starts it, through ./run.sh, which starts build/bin's program: the
  // figure is what the script adds when there is nothing to build. Its first start in the warm-up
  // round may build (a configure and a build that finds nothing to do), and is given the time.
  const QString runScript = QStringLiteral(TESSALIN_SOURCE_DIR "/run.sh");
  const QString runPrefix = QStringLiteral("./run.sh ");
  const bool runScriptMeasured =
      QFileInfo(bin).canonicalFilePath() == QFileInfo(QStringLiteral(TESSALIN_SOURCE_DIR "/build/bin")).canonicalFilePath();
  QStringList starts = programs;
  if (runScriptMeasured)
    for (const QString& program : lessons::builtPrograms()) starts << runPrefix + program;
  // Round by round, every program once per round, so that a slow spell of the machine falls on
  // the yardsticks and the lessons alike; the first round fills drive C: and warms the caches.
  // A start whose first paint was missed (a busy machine) is tried again in the same round, up to
  // twice; only a program that misses all three fails, and the retried rounds are counted.
  QMap<QString, QMap<QString, double>> start;
  QMap<QString, int> retried;
  for (const QString& platform : platforms) {
    QMap<QString, std::vector<double>> times;
    QSet<QString> failed;
    for (int round = 0; round <= runs; ++round)
      for (const QString& program : starts) {
        const bool yardstick = program.startsWith(QLatin1String("bare"));
        const bool script = program.startsWith(runPrefix);
        const QString executable = script      ? runScript
                                   : yardstick ? bin + QStringLiteral("/bare-window")
                                               : bin + QLatin1Char('/') + program;
        QStringList arguments;
        if (program == bareText) arguments << QStringLiteral("--text");
        if (script) arguments << program.mid(runPrefix.size());
        double ms = -1;
        for (int attempt = 0; attempt < 3 && ms < 0; ++attempt) {
          if (attempt == 1) ++retried[platform];
          ms = startOnce(executable, arguments, platform, drive.path(), script && round == 0 ? 3600000 : 10000);
        }
        if (ms < 0) failed << program;
        else if (round > 0) times[program].push_back(ms);
      }
    for (const QString& program : starts)
      start[platform][program] = failed.contains(program) ? -1 : median(times[program]);
  }
  // A measurement that failed (no first paint) says so instead of giving a ratio.
  auto figure = [](double value, double yardstick, const char* format) {
    if (value < 0) return QStringLiteral("failed");
    QString text = QString::asprintf(format, value);
    return text + (yardstick > 0 ? QString::asprintf(" (%.2f)", value / yardstick) : QStringLiteral(" (failed)"));
  };

  std::printf("| program |");
  for (const QString& platform : platforms)
    std::printf(" start-up %s (ms, ratio to bare, to bare+text) |", qPrintable(platform));
  std::printf(" Click median / max (ms) | Set median / max (ms) | slowest | peak memory start / after (MiB, ratio) |\n");
  std::printf("|---|");
  for (int i = 0; i < platforms.size(); ++i) std::printf("---|");
  std::printf("---|---|---|---|\n");
  const QMap<QString, QString> bare = insideFigures({QStringLiteral("--inside"), QStringLiteral("bare")});
  for (const QString& program : programs) {
    const bool yardstick = program.startsWith(QLatin1String("bare"));
    const QMap<QString, QString> f = yardstick ? bare : insideFigures({QStringLiteral("--inside"), program});
    std::printf("| %s |", qPrintable(program));
    for (const QString& platform : platforms) {
      const double ms = start[platform][program];
      const QString toBare = figure(ms, start[platform]["bare"], "%.0f");
      const QString toText = figure(ms, start[platform][bareText], "%.0f");
      std::printf(" %s, %s |", qPrintable(toBare), qPrintable(toText.mid(toText.indexOf(QLatin1Char('(')))));
    }
    if (yardstick) {
      std::printf(" - | - | - |");
    } else {
      std::printf(" %s / %s | %s / %s | %s |", qPrintable(f["click-median"]), qPrintable(f["click-max"]),
                  qPrintable(f["set-median"]), qPrintable(f["set-max"]), qPrintable(f["slowest"]));
    }
    std::printf(" %s / %s (%.2f) |\n", qPrintable(f["start-mib"]), qPrintable(f["after-mib"]),
                f["after-mib"].toDouble() / bare["after-mib"].toDouble());
  }

  // What ./run.sh adds to each lesson's own start, both medians of the same rounds.
  std::printf("\n| program |");
  for (const QString& platform : platforms)
    std::printf(" started directly, %s (ms) | ./run.sh, %s (ms, more than directly) |", qPrintable(platform),
                qPrintable(platform));
  std::printf("\n|---|");
  for (int i = 0; i < platforms.size(); ++i) std::printf("---|---|");
  std::printf("\n");
  for (const QString& program : lessons::builtPrograms()) {
    std::printf("| %s |", qPrintable(program));
    for (const QString& platform : platforms) {
      const double direct = start[platform][program];
      const double script = runScriptMeasured ? start[platform][runPrefix + program] : -1;
      std::printf(" %s | %s |", direct < 0 ? "failed" : qPrintable(QString::number(direct, 'f', 0)),
                  !runScriptMeasured         ? "not measured (this benchmark is not in build/)"
                  : script < 0               ? "failed"
                  : direct < 0               ? qPrintable(QString::number(script, 'f', 0))
                                             : qPrintable(QString::asprintf("%.0f (%+.0f)", script, script - direct)));
    }
    std::printf("\n");
  }

  // The costs that must not grow, each a ratio to its yardstick of the same run.
  const QMap<QString, QString> c = insideFigures({QStringLiteral("--costs")});
  auto numbers = [&](const char* key) {
    const QStringList parts = c.value(QString::fromLatin1(key)).split(QLatin1Char(' '));
    return parts.size() >= 2 && parts.value(2) != QLatin1String("failed")
               ? std::make_pair(parts[0].toDouble(), parts[1].toDouble())
               : std::make_pair(-1.0, -1.0);
  };
  std::printf("\n| cost | measured | yardstick | ratio | goal |\n|---|---|---|---|---|\n");
  for (const char* n : {"1000", "10000", "100000"}) {
    const auto [ours, bareList] = numbers(qPrintable(QStringLiteral("files-%1").arg(QLatin1String(n))));
    std::printf("| file list Path, %s files (ms, median of 5) | %s | %.2f (readdir + stat) | %s | at most 1.5 |\n", n,
                ours < 0 ? "failed" : qPrintable(QString::number(ours, 'f', 2)), bareList,
                ours < 0 || bareList <= 0 ? "failed" : qPrintable(QString::number(ours / bareList, 'f', 2)));
  }
  const double hostile = c.contains(QStringLiteral("hostile-pattern")) ? c[QStringLiteral("hostile-pattern")].toDouble() : -1;
  std::printf("| hostile pattern over 2,000 names of 240 characters (ms, set and back) | %s | - | - | under 50 ms |\n",
              hostile < 0 ? "failed" : qPrintable(QString::number(hostile, 'f', 2)));
  const auto [repaintFirst, repaintLast] = numbers("timer-repaint");
  std::printf("| Timer at Interval 1: one repaint after %s ticks (ms) | %.3f | %.3f (after 100 ticks) | %s | at most 1.2 |\n",
              qPrintable(c.value(QStringLiteral("timer-ticks"), QStringLiteral("(failed)"))), repaintLast, repaintFirst,
              repaintFirst <= 0 || repaintLast < 0 ? "failed" : qPrintable(QString::number(repaintLast / repaintFirst, 'f', 2)));
  const auto [mibFirst, mibLast] = numbers("timer-mib");
  std::printf("| Timer at Interval 1: peak memory (MiB) | %.1f | %.1f (after 100 ticks) | %s | within 2 MiB |\n", mibLast,
              mibFirst, mibFirst <= 0 ? "failed" : qPrintable(QString::asprintf("%+.1f MiB", mibLast - mibFirst)));
  const QStringList clicks =
      insideFigures({QStringLiteral("--big-picture")}).value(QStringLiteral("big-picture-click")).split(QLatin1Char(' '));
  const double pictured = clicks.size() == 2 ? clicks[0].toDouble() : -1, plain = clicks.value(1).toDouble();
  std::printf("| click on a graphical button with a 48-megapixel picture, down and up painted (ms, median of 21) | %s | "
              "%.2f (the same button without a picture) | %s | median under 5 ms |\n",
              pictured < 0 ? "failed" : qPrintable(QString::number(pictured, 'f', 2)), plain,
              pictured < 0 || plain <= 0 ? "failed" : qPrintable(QString::number(pictured / plain, 'f', 2)));
  printPictureLoads();
  printWaits();
  std::printf("\nStarts tried again after a missed first paint:");
  for (const QString& platform : platforms) std::printf(" %s %d", qPrintable(platform), retried.value(platform));
  std::printf("\n");
  return 0;
}
