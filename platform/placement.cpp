#include "platform/placement.h"
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>
#include <tuple>

namespace vb {

QPoint placeBeside(const Beside& beside, const QSize& size, const QRect& screen) {
  const QRect& avoid = beside.window;
  const auto onScreen = [&](int x, int y) {
    return QPoint(std::max(screen.left(), std::min(x, screen.right() + 1 - size.width())),
                  std::max(screen.top(), std::min(y, screen.bottom() + 1 - size.height())));
  };
  const QPoint candidates[] = {onScreen(avoid.right() + 1, avoid.top()), onScreen(avoid.left() - size.width(), avoid.top()),
                               onScreen(avoid.left(), avoid.bottom() + 1), onScreen(avoid.left(), avoid.top() - size.height()),
                               onScreen(screen.right() + 1, screen.top()), onScreen(screen.left(), screen.top()),
                               onScreen(screen.right() + 1, screen.bottom() + 1), onScreen(screen.left(), screen.bottom() + 1)};
  constexpr int BesideCount = 4; // the rest are the screen's corners
  const auto area = [&](const QPoint& at, const QRect& r) {
    const QRect both = QRect(at, size) & r;
    return qint64(both.width()) * both.height();
  };
  // A part covered at all is hidden from the user: the fewest parts, then the least of them.
  const auto cost = [&](int i) {
    int parts = 0;
    qint64 inSight = 0;
    for (const QRect& r : beside.inSight) {
      const qint64 covered = area(candidates[i], r);
      parts += covered > 0;
      inSight += covered;
    }
    return std::tuple(parts, inSight, i >= BesideCount, area(candidates[i], avoid));
  };
  int best = 0;
  for (int i = 1; i < int(std::size(candidates)); ++i)
    if (cost(i) < cost(best)) best = i;
  return candidates[best];
}

void placeBeside(QWidget* window, const Beside& beside) {
  const QScreen* screen = QGuiApplication::screenAt(beside.window.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  window->move(placeBeside(beside, window->size().grownBy(beside.frame), screen->availableGeometry()));
}

namespace {
const QLatin1String WindowOption("--beside="), FrameOption("--frame="), InSightOption("--in-sight=");

QString numbers(const QLatin1String& option, std::initializer_list<int> values) {
  QStringList texts;
  for (int v : values) texts << QString::number(v);
  return option + texts.join(QLatin1Char(','));
}

// The four numbers after the option, if the argument is the option with four numbers.
std::optional<std::array<int, 4>> numbersOf(const QLatin1String& option, const QString& argument) {
  if (!argument.startsWith(option)) return std::nullopt;
  const QStringList parts = argument.mid(option.size()).split(QLatin1Char(','));
  if (parts.size() != 4) return std::nullopt;
  std::array<int, 4> values{};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] = parts[i].toInt(&ok);
    if (!ok) return std::nullopt;
  }
  return values;
}

std::optional<QRect> rectOf(const QLatin1String& option, const QString& argument) {
  const auto v = numbersOf(option, argument);
  if (!v || (*v)[2] <= 0 || (*v)[3] <= 0) return std::nullopt;
  return QRect((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
}
} // namespace

QStringList besideArguments(const Beside& beside) {
  const auto rect = [](const QLatin1String& option, const QRect& r) {
    return numbers(option, {r.x(), r.y(), r.width(), r.height()});
  };
  const QMargins& m = beside.frame;
  QStringList arguments{rect(WindowOption, beside.window), numbers(FrameOption, {m.left(), m.top(), m.right(), m.bottom()})};
  for (const QRect& r : beside.inSight) arguments << rect(InSightOption, r);
  return arguments;
}

std::optional<Beside> besideFrom(const QStringList& arguments) {
  std::optional<Beside> beside;
  for (const QString& argument : arguments)
    if (const auto r = rectOf(WindowOption, argument)) beside = Beside{*r};
  if (!beside) return std::nullopt;
  for (const QString& argument : arguments) {
    if (const auto m = numbersOf(FrameOption, argument)) beside->frame = QMargins((*m)[0], (*m)[1], (*m)[2], (*m)[3]);
    if (const auto r = rectOf(InSightOption, argument)) beside->inSight << *r;
  }
  return beside;
}

} // namespace vb
