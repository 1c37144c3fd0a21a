// The yardsticks of the benchmark: a bare Qt Widgets window of a lesson window's size, started the
// way the lesson programs start (no platform theme), reporting its first paint the same way; with
// "--text" it draws one line of Japanese text, which loads the font database as every lesson must.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cstdio>

namespace {
class BareWindow : public QWidget {
public:
  bool drawsText = false;

protected:
  void paintEvent(QPaintEvent*) override {
    if (drawsText) QPainter(this).drawText(20, 40, QStringLiteral("ボタンの説明と主要ポイント"));
    static bool reported = false;
    if (reported || !qEnvironmentVariableIsSet("TESSALIN_BENCH_FIRST_PAINT")) return;
    reported = true;
    std::fputs("first-paint\n", stderr);
    std::fflush(stderr);
  }
};
} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORMTHEME", "");
  QApplication app(argc, argv);
  BareWindow window;
  window.drawsText = app.arguments().contains(QStringLiteral("--text"));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  window.resize(screen.width() * 19 / 20, screen.height() * 18 / 20);
  window.show();
  return app.exec();
}
