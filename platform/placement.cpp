#include "platform/placement.h"
#include "platform/x11.h"
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <xcb/xcb.h>

namespace vb {

namespace {
// What covering a part costs: the fewest parts covered, then the least of them.
struct Covered {
  int parts = 0;
  qint64 area = 0;
  auto operator<=>(const Covered&) const = default;
};

qint64 areaOf(const QRect& r) { return r.isEmpty() ? 0 : qint64(r.width()) * r.height(); }

Covered covered(const QRect& window, const QList<QRect>& parts) {
  Covered c;
  for (const QRect& part : parts) {
    const qint64 a = areaOf(window & part);
    c.parts += a > 0;
    c.area += a;
  }
  return c;
}
} // namespace

QPoint placeBeside(const Beside& beside, const QSize& size, const QRect& screen) {
  const QRect& avoid = beside.window;
  const auto onScreen = [&](int x, int y) {
    return QPoint(std::max(screen.left(), std::min(x, screen.right() + 1 - size.width())),
                  std::max(screen.top(), std::min(y, screen.bottom() + 1 - size.height())));
  };
  QList<QPoint> candidates{onScreen(avoid.right() + 1, avoid.top()), onScreen(avoid.left() - size.width(), avoid.top()),
                           onScreen(avoid.left(), avoid.bottom() + 1), onScreen(avoid.left(), avoid.top() - size.height()),
                           onScreen(screen.right() + 1, screen.top()), onScreen(screen.left(), screen.top()),
                           onScreen(screen.right() + 1, screen.bottom() + 1), onScreen(screen.left(), screen.bottom() + 1)};
  constexpr int BesideCount = 4; // the rest are the screen's corners, then the places among the parts
  // Then places among the parts (a lesson's window leaves no room beside it). A place that keeps a
  // few pixels off every part, where there is one, slides left and up until its left side and its
  // top are that far from a part's edge or at the screen's: those places are tried, and the same to
  // the right and down. The pixels between let the parts' edges show.
  constexpr int Gap = 4;
  const QList<QRect> parts = beside.keys + beside.otherWindows + beside.inSight;
  QList<int> lefts{screen.left(), screen.right() + 1 - size.width()}, tops{screen.top(), screen.bottom() + 1 - size.height()};
  for (const QRect& part : parts) {
    lefts << part.right() + 1 + Gap << part.left() - Gap - size.width();
    tops << part.bottom() + 1 + Gap << part.top() - Gap - size.height();
  }
  for (const int top : std::as_const(tops))
    for (const int left : std::as_const(lefts)) candidates << onScreen(left, top);
  // A part covered at all is hidden from the user: keys before all, then other windows (which a
  // window over them may hide whole), then lists.
  const auto cost = [&](int i) {
    const QRect placed(candidates[i], size);
    return std::tuple(covered(placed, beside.keys), covered(placed, beside.otherWindows), covered(placed, beside.inSight),
                      i >= BesideCount, areaOf(placed & avoid));
  };
  int best = 0;
  auto bestCost = cost(0);
  for (int i = 1; i < candidates.size(); ++i)
    if (const auto c = cost(i); c < bestCost) {
      best = i;
      bestCost = c;
    }
  return candidates[best];
}

QRect placeBeside(const Beside& beside, const QSize& size, const QSize& least, const QRect& screen) {
  // Smaller by steps of a twentieth of the difference: the first size that covers no key and no
  // other window.
  constexpr int Steps = 20;
  for (int step = 0; step <= Steps; ++step) {
    const QSize tried(size.width() - (size.width() - least.width()) * step / Steps,
                      size.height() - (size.height() - least.height()) * step / Steps);
    const QRect placed(placeBeside(beside, tried, screen), tried);
    if (covered(placed, beside.keys).parts == 0 && covered(placed, beside.otherWindows).parts == 0) return placed;
    if (tried == least) break;
  }
  return QRect(placeBeside(beside, size, screen), size);
}

void placeBeside(QWidget* window, const QSize& size, const Beside& beside) {
  const QScreen* screen = QGuiApplication::screenAt(beside.window.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QSize least = (size * 2 / 3).expandedTo(window->minimumSizeHint());
  const QRect placed =
      placeBeside(beside, size.grownBy(beside.frame), least.grownBy(beside.frame), screen->availableGeometry());
  window->resize(placed.size().shrunkBy(beside.frame));
  window->move(placed.topLeft());
}

namespace {
// A property of an X window, read whole (up to a bound far past what is read here).
QByteArray property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 4096), nullptr);
  if (!reply) return {};
  const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
  free(reply);
  return value;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr);
  const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
  free(reply);
  return a;
}

// The frames of the spreadsheet's shown windows on the X server: among the window manager's list
// of windows, or without one the screen's top windows, those of its program (by the class X
// names them by), with the frame the window manager put around them.
QList<QRect> spreadsheetFrames() {
  xcb_connection_t* c = x11::connection();
  if (!c) return {};
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  QList<xcb_window_t> windows;
  if (const xcb_atom_t list = atom(c, "_NET_CLIENT_LIST")) {
    const QByteArray ids = property(c, root, list, XCB_ATOM_WINDOW);
    for (qsizetype i = 0; i + qsizetype(sizeof(xcb_window_t)) <= ids.size(); i += sizeof(xcb_window_t))
      windows << *reinterpret_cast<const xcb_window_t*>(ids.constData() + i);
  }
  if (windows.isEmpty()) {
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
      const xcb_window_t* children = xcb_query_tree_children(tree);
      windows = QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree));
      free(tree);
    }
  }
  const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
  QList<QRect> frames;
  for (const xcb_window_t w : std::as_const(windows)) {
    const QList<QByteArray> names = property(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    if (!names.contains("tessalin-sheet")) continue;
    const bool shown = x11::viewable(c, w);
    xcb_get_geometry_reply_t* geometry = shown ? xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr) : nullptr;
    xcb_translate_coordinates_reply_t* at =
        geometry ? xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr) : nullptr;
    if (at) {
      QMargins frame;
      const QByteArray e = extents ? property(c, w, extents, XCB_ATOM_CARDINAL) : QByteArray();
      if (e.size() == 4 * sizeof(uint32_t)) {
        const auto* m = reinterpret_cast<const uint32_t*>(e.constData());
        frame = QMargins(int(m[0]), int(m[2]), int(m[1]), int(m[3])); // left, right, top, bottom
      }
      frames << QRect(at->dst_x, at->dst_y, geometry->width, geometry->height).marginsAdded(frame);
    }
    free(at);
    free(geometry);
  }
  return frames;
}

const QLatin1String WindowOption("--beside="), FrameOption("--frame="), InSightOption("--in-sight="), KeyOption("--key="),
                  OtherWindowOption("--other-window=");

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

QList<QRect> otherWindowsShown(const QWidget* besides, const QWidget* placed) {
  QList<QRect> frames;
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w != besides && w != placed && w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
      frames << w->frameGeometry();
  return placed ? frames + spreadsheetFrames() : frames;
}

QStringList besideArguments(const Beside& beside) {
  const auto rect = [](const QLatin1String& option, const QRect& r) {
    return numbers(option, {r.x(), r.y(), r.width(), r.height()});
  };
  const QMargins& m = beside.frame;
  QStringList arguments{rect(WindowOption, beside.window), numbers(FrameOption, {m.left(), m.top(), m.right(), m.bottom()})};
  for (const QRect& r : beside.inSight) arguments << rect(InSightOption, r);
  for (const QRect& r : beside.keys) arguments << rect(KeyOption, r);
  for (const QRect& r : beside.otherWindows) arguments << rect(OtherWindowOption, r);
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
    if (const auto r = rectOf(KeyOption, argument)) beside->keys << *r;
    if (const auto r = rectOf(OtherWindowOption, argument)) beside->otherWindows << *r;
  }
  // Placing weighs every part against places among all of them: far more parts than any window
  // of a lesson shows would be work without end.
  constexpr qsizetype MostParts = 128;
  if (beside->inSight.size() + beside->keys.size() + beside->otherWindows.size() > MostParts) return std::nullopt;
  return beside;
}

namespace {
const QLatin1String PlaceOpening("[PLACE("), PlaceClosing(")]");
} // namespace

QString placeCommand(const Beside& beside) {
  return PlaceOpening + besideArguments(beside).join(QLatin1Char(' ')) + PlaceClosing;
}

std::optional<Beside> besideFromCommand(const QString& command) {
  if (!command.startsWith(PlaceOpening, Qt::CaseInsensitive) || !command.endsWith(PlaceClosing)) return std::nullopt;
  const qsizetype length = command.size() - PlaceOpening.size() - PlaceClosing.size();
  return besideFrom(command.mid(PlaceOpening.size(), length).split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

} // namespace vb
