// Loads picture files through the decoder beside it, as a lesson does, and says on standard output
// what each load gave ("481", "7", or "<width>x<height> <first pixel>"), each picture painted whole
// first, then how long the slowest load took, the processor time it has taken (milliseconds) and
// how many descriptors it holds. Run by the decoder
// tests beside a decoder of their own.
// Given "hold" for its rounds, it loads each file once and then waits until its standard input
// ends, its decoder idle meanwhile, loading each again at every line it reads there. Given "--worked" first, it takes a second of processor time
// before its first load, as a lesson that has run a while has.
#include "platform/decoderprocess.h"
#include "platform/errors.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <ctime>

namespace {

// Loads each file once, saying what each gave; the time of the slowest load so far is kept.
void loadEach(const QStringList& names, qint64* slowest) {
  for (const QString& name : names) {
    QElapsedTimer load;
    load.start();
    QFile file(name);
    file.open(QIODevice::ReadOnly);
    QByteArray said;
    try {
      const QImage image = vb::decodeApart(file.readAll()).image;
      QImage canvas(image.size(), QImage::Format_ARGB32);
      QPainter(&canvas).drawImage(0, 0, image);
      said = QString("%1x%2 %3").arg(image.width()).arg(image.height()).arg(canvas.pixel(0, 0), 8, 16, QChar('0')).toUtf8();
    } catch (const vb::RuntimeError& error) {
      said = QByteArray::number(error.number);
    }
    *slowest = qMax(*slowest, load.elapsed());
    std::printf("%s\n", said.constData());
    std::fflush(stdout);
  }
}

} // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  QStringList arguments = application.arguments();
  if (arguments.value(1) == "--worked") {
    arguments.removeAt(1);
    while (std::clock() < CLOCKS_PER_SEC) {
    }
  }
  const bool hold = arguments.value(1) == "hold";
  const int rounds = hold ? 1 : arguments.value(1).toInt();
  qint64 slowest = 0;
  for (int round = 0; round < rounds; ++round) loadEach(arguments.mid(2), &slowest);
  std::printf("slowest %lld\n", qlonglong(slowest));
  std::printf("processor %lld\n", qlonglong(std::clock() / (CLOCKS_PER_SEC / 1000)));
  std::printf("descriptors %lld\n", qlonglong(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size()));
  std::fflush(stdout);
  for (int typed; hold && (typed = std::getchar()) != EOF;)
    if (typed == '\n') loadEach(arguments.mid(2), &slowest);
  return 0;
}
