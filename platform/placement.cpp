#include "platform/placement.h"
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace vb {

QPoint placeBeside(const QRect& avoid, const QSize& size, const QRect& screen) {
  const auto onScreen = [&](int x, int y) {
    return QPoint(std::max(screen.left(), std::min(x, screen.right() + 1 - size.width())),
                  std::max(screen.top(), std::min(y, screen.bottom() + 1 - size.height())));
  };
  const QPoint candidates[] = {onScreen(avoid.right() + 1, avoid.top()), onScreen(avoid.left() - size.width(), avoid.top()),
                               onScreen(avoid.left(), avoid.bottom() + 1), onScreen(avoid.left(), avoid.top() - size.height())};
  const auto covered = [&](const QPoint& at) {
    const QRect both = QRect(at, size) & avoid;
    return qint64(both.width()) * both.height();
  };
  return *std::min_element(std::begin(candidates), std::end(candidates),
                           [&](const QPoint& a, const QPoint& b) { return covered(a) < covered(b); });
}

QPoint placeBeside(const QRect& avoid, const QSize& size) {
  const QScreen* screen = QGuiApplication::screenAt(avoid.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return avoid.topLeft();
  return placeBeside(avoid, size, screen->availableGeometry());
}

} // namespace vb
