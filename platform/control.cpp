/*
 * Holds what the controls share: geometry, colours, font, pointer, tab order, container and drag
 * and drop. A setter checks its value where it has a range, stores it and then brings the widget
 * into line; a windowless control has no widget and is painted by its container. Positions are
 * kept in the container's unit and turned into pixels by relayout. The widget carries a link back
 * to its control, which controlOf follows for mouse and focus, while eventFilter sees the widget's
 * events first.
 */
#include "platform/control.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/report.h"
#include "platform/fonts.h"
#include <QBitmap>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QAbstractScrollArea>
#include <algorithm>
#include <cmath>

namespace vb {

Control::Control(ControlHost* host, const String& name, QWidget* widget)
    : Object(host->containerObject()), m_host(host), m_widget(widget), m_container(host),
      m_fontName(fonts::defaultFontName()) {
  setObjectName(name);
  m_tabIndex = int(host->controls().size()) - 1; // this control is already a child of the form
  if (m_widget) {
    m_widget->setObjectName(name);
    m_widget->setAccessibleName(name);
    // controlOf finds the control again through this property.
    m_widget->setProperty("vbControl", QVariant::fromValue<QObject*>(this));
    m_widget->setParent(host->area());
    m_widget->installEventFilter(this);
    // Lists and multi-line boxes take the mouse in their viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(m_widget.data())) area->viewport()->installEventFilter(this);
    m_widget->show();
    applyFont();
  }
}

Control::~Control() = default;

void Control::checkGeometry(const ContainerArea& in, Single l, Single t, Single w, Single h) {
  // NaN compares false with everything and would pass the range tests below, so it is turned away
  // first.
  if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(w) || !std::isfinite(h))
    throw RuntimeError::overflow();
  if (w < 0 || h < 0) throw RuntimeError::invalidPropertyValue();
  const QRectF px = in.unitsToPixels(QRectF(l, t, w, h));
  // Places far beyond any screen are refused, as the run time refuses them.
  constexpr double limit = 1e7;
  // The limit counts in pixels, whatever the container's unit, and keeps the values well inside
  // the range of int that relayout rounds them to.
  if (std::fabs(px.x()) > limit || std::fabs(px.y()) > limit || px.width() > limit ||
      px.height() > limit)
    throw RuntimeError::overflow();
}

void Control::applyGeometry(Single l, Single t, Single w, Single h) {
  // Checked before anything is stored, so a refused geometry leaves the old one whole.
  checkGeometry(*m_container, l, t, w, h);
  m_left = l;
  m_top = t;
  m_width = w;
  m_height = h;
  relayout();
}

void Control::relayout() {
  // The pixels are worked out anew from the stored numbers each time, so rounding does not add up
  // over repeated moves.
  if (m_widget && m_container)
    m_widget->setGeometry(m_container->unitsToPixels(QRectF(m_left, m_top, m_width, m_height)).toRect());
}

void Control::setLeft(Single v) { applyGeometry(v, m_top, m_width, m_height); }
void Control::setTop(Single v) { applyGeometry(m_left, v, m_width, m_height); }
void Control::setWidth(Single v) { applyGeometry(m_left, m_top, v, m_height); }
void Control::setHeight(Single v) { applyGeometry(m_left, m_top, m_width, v); }
void Control::Move(Single left, Single top) { applyGeometry(left, top, m_width, m_height); }
void Control::Move(Single left, Single top, Single width, Single height) {
  applyGeometry(left, top, width, height);
}

void Control::setVisible(bool v) {
  m_visible = v;
  if (m_widget) m_widget->setVisible(v);
}

WindowedControl::WindowedControl(ControlHost* host, const String& name, QWidget* widget)
    : VisualControl(host, name, widget), m_hWnd(host->nextHandle()) {}

void WindowedControl::SetFocus() {
  // Refused before the focus moves, so the control that had it keeps it.
  if (!Visible() || !Enabled()) throw RuntimeError::invalidCall();
  widget()->setFocus(Qt::OtherFocusReason);
}

void Control::setEnabled(bool v) {
  m_enabled = v;
  if (m_widget) m_widget->setEnabled(v);
}

void Control::setToolTipText(const String& v) {
  m_toolTip = v;
  if (m_widget) m_widget->setToolTip(v);
}

void Control::setTabIndex(int v) {
  if (v < 0 || v > 32767) throw RuntimeError::invalidPropertyValue();
  // The others keep their order around it and are numbered again from 0.
  QList<Control*> order = m_host->controls();
  order.removeOne(this);
  std::stable_sort(order.begin(), order.end(),
                   [](Control* a, Control* b) { return a->m_tabIndex < b->m_tabIndex; });
  // With A, B, C, D at 0 to 3, setting D to 1 leaves A, B, C and inserts D at place 1: A, D, B, C,
  // numbered 0 to 3. A value past the end, such as 10, puts the control last, and it then reads 3.
  order.insert(std::clamp<qsizetype>(v, 0, order.size()), this);
  QWidget* previous = nullptr;
  for (int i = 0; i < order.size(); ++i) {
    order[i]->m_tabIndex = i;
    QWidget* w = order[i]->widget();
    // Windowless controls and those that take no focus keep a number but are left out of Qt's tab
    // chain.
    if (!w || w->focusPolicy() == Qt::NoFocus) continue;
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

void WindowedControl::setTabStop(bool v) {
  m_tabStop = v;
  // StrongFocus takes the focus by Tab and by click, ClickFocus by click alone. A widget that
  // takes no focus at all stays that way.
  if (widget() && widget()->focusPolicy() != Qt::NoFocus)
    widget()->setFocusPolicy(v ? Qt::StrongFocus : Qt::ClickFocus);
}

void checkMousePointer(int v) {
  if (!((v >= 0 && v <= 15) || v == vbCustom)) throw RuntimeError::invalidPropertyValue();
}

void Control::setMousePointer(int v) {
  checkMousePointer(v);
  m_mousePointer = v;
  applyCursor();
}

void Control::setMouseIcon(const Picture& p) {
  m_mouseIcon = p;
  applyCursor();
}

namespace {
QCursor iconCursor() {
  // Pointer 4 ("アイコン"): a small square inside a square, as the run time draws it.
  QPixmap pm(16, 16);
  // A new pixmap holds undefined pixels until it is filled.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  // A one-pixel outline adds a pixel to the size given: 15 covers pixels 0 to 15, the whole 16.
  p.drawRect(0, 0, 15, 15);
  p.drawRect(4, 4, 7, 7);
  return QCursor(pm, 8, 8);
}
} // namespace

void Control::applyCursor() {
  if (m_widget) showMousePointer(m_widget, m_mousePointer, m_mouseIcon);
}

void showMousePointer(QWidget* widget, int pointer, const Picture& icon) {
  // Indexed by the pointer number, so callers pass it through checkMousePointer first. Number 4 is
  // drawn by iconCursor; its entry only keeps the later ones in their places.
  static const Qt::CursorShape shapes[16] = {
      Qt::ArrowCursor,    Qt::ArrowCursor,      Qt::CrossCursor,    Qt::IBeamCursor,
      Qt::ArrowCursor,    Qt::SizeAllCursor,    Qt::SizeBDiagCursor, Qt::SizeVerCursor,
      Qt::SizeFDiagCursor, Qt::SizeHorCursor,   Qt::UpArrowCursor,  Qt::WaitCursor,
      Qt::ForbiddenCursor, Qt::BusyCursor,      Qt::WhatsThisCursor, Qt::SizeAllCursor};
  if (pointer == vbDefault) {
    // Without a cursor of its own, a widget shows its parent's.
    widget->unsetCursor();
  } else if (pointer == vbCustom) {
    if (icon.isEmpty())
      widget->unsetCursor();
    else
      widget->setCursor(QCursor(QPixmap::fromImage(icon.image), icon.hotSpot.x(),
                                  icon.hotSpot.y()));
  } else if (pointer == 4) {
    widget->setCursor(iconCursor());
  } else {
    widget->setCursor(shapes[pointer]);
  }
}

void Control::setDragMode(int v) {
  if (v != 0 && v != 1) throw RuntimeError::invalidPropertyValue();
  m_dragMode = v;
}

void Control::setOLEDropMode(int v) {
  if (v < 0 || v > maxOLEDropMode()) throw RuntimeError::invalidPropertyValue();
  m_oleDropMode = v;
  // Mode 0 stops Qt from offering drops to the widget at all.
  if (m_widget) m_widget->setAcceptDrops(v != 0);
}

void Control::setAppearance(int v) {
  if (v != 0 && v != 1) throw RuntimeError::invalidPropertyValue();
  m_appearance = v;
  applyAppearance();
}

void Control::setBackColor(Colour c) {
  checkColour(c);
  m_backColor = c;
  applyColours();
}

void Control::setForeColor(Colour c) {
  checkColour(c);
  m_foreColor = c;
  applyColours();
}

// Called from the constructors of derived classes, where applyColours already reaches their
// override; from Control's own constructor it would not.
void Control::setDefaultColours(Colour back, Colour fore) {
  m_backColor = back;
  m_foreColor = fore;
  applyColours();
}

QColor Control::backQColor() const { return toQColor(m_backColor); }
QColor Control::foreQColor() const { return toQColor(m_foreColor); }

void Control::applyColours() {}

void Control::setRoles(QWidget* w, QPalette::ColorRole back, const QColor& b, QPalette::ColorRole fore,
                       const QColor& f) {
  QPalette p = w->palette();
  for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(g, back, b);
  // The disabled group is left out, so disabled text keeps the palette's colour for it.
  for (auto g : {QPalette::Active, QPalette::Inactive}) p.setColor(g, fore, f);
  w->setPalette(p);
}

void Control::applyFont() {
  if (m_widget)
    m_widget->setFont(fonts::toQFont(m_fontName, m_fontSize, m_fontBold, m_fontItalic,
                                     m_fontStrikethru, m_fontUnderline));
}

void Control::setFontName(const String& v) {
  m_fontName = v;
  applyFont();
}

void Control::checkFontSize(Single v) {
  // Written as a negated test so that NaN is refused too.
  if (!(v > 0 && v <= 2048)) throw RuntimeError::invalidPropertyValue();
}

void Control::setFontSize(Single v) {
  checkFontSize(v);
  m_fontSize = v;
  applyFont();
}

void Control::setFontBold(bool v) { m_fontBold = v; applyFont(); }
void Control::setFontItalic(bool v) { m_fontItalic = v; applyFont(); }
void Control::setFontStrikethru(bool v) { m_fontStrikethru = v; applyFont(); }
void Control::setFontUnderline(bool v) { m_fontUnderline = v; applyFont(); }

QObject* Control::Container() const { return m_container ? m_container->containerObject() : nullptr; }

ContainerArea* Control::containerAreaOf(QObject* container) const {
  // Casts across from QObject to the container side of the same object. Null, or an object that
  // holds no controls, gives null and is refused, and so is the control itself.
  auto* area = dynamic_cast<ContainerArea*>(container);
  if (!area || container == this) throw RuntimeError::invalidPropertyValue();
  return area;
}

void Control::MoveInto(QObject* container, Single left, Single top, Single width, Single height) {
  // Checked in the new container's unit before the control leaves the old one, so a refused move
  // changes nothing.
  checkGeometry(*containerAreaOf(container), left, top, width, height);
  setContainer(container);
  applyGeometry(left, top, width, height);
}

void Control::setContainer(QObject* container) {
  ContainerArea* area = containerAreaOf(container);
  if (area == m_container) return;
  // The numbers stay as written; they now count in the new container's unit. A windowless
  // control is drawn by its container, so the one it leaves draws itself again without it.
  if (!m_widget && m_container && m_container->area()) m_container->area()->update();
  m_container = area;
  if (m_widget) {
    m_widget->setParent(area->area());
    // Qt hides a widget when its parent changes, so its visibility is set again.
    m_widget->setVisible(m_visible);
    m_widget->raise();
  }
  relayout();
}

void Control::raiseClick() {
  guard(onClick);
}

Control* ControlHost::controlOf(QWidget* w) const {
  // Climbs from an inner widget, such as a list's viewport, to the nearest one that belongs to a
  // control. If that control has another host the answer is null, and the climb does not go on
  // past it.
  for (; w; w = w->parentWidget()) {
    if (auto* c = qobject_cast<Control*>(w->property("vbControl").value<QObject*>()))
      return c->host() == this ? c : nullptr;
  }
  return nullptr;
}

Control* ControlHost::controlAt(const QPoint& pixel) const {
  // Widgets lie above whatever their parent paints, so they are asked before the windowless
  // controls.
  if (Control* c = controlOf(area()->childAt(pixel))) return c;
  const QList<Control*> all = controls();
  // Searched from the end, so that where windowless controls overlap the later one in the list is
  // found.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    const Control* c = *it;
    // Only controls placed directly on this area count, since the numbers of the others are in
    // their own container's unit.
    if (!c->widget() && c->Visible() && c->containerArea() == this &&
        unitsToPixels(QRectF(c->Left(), c->Top(), c->Width(), c->Height())).contains(pixel))
      return *it;
  }
  return nullptr;
}

void paintWindowless(const QObject* form, const ContainerArea* container, QPainter& painter) {
  // A control stays a child of its host's object when setContainer moves it, so its place is told
  // by containerArea and not by its parent.
  for (const Control* c : form->findChildren<Control*>(Qt::FindDirectChildrenOnly))
    if (!c->widget() && c->containerArea() == container) c->draw(painter);
}

void drawFocusRectangle(QPainter& painter, const QRect& rect) {
  // Every other pixel of the edge turned to its opposite, so that the dots show on any face or
  // picture.
  QPolygon dots;
  const auto dot = [&](int x, int y) {
    // Counted from the rectangle's own corner, so the pattern does not depend on its place: with
    // the corner at (10, 20), the dots on the top edge are at x = 10, 12, 14.
    if ((x - rect.left() + y - rect.top()) % 2 == 0) dots << QPoint(x, y);
  };
  for (int x = rect.left(); x <= rect.right(); ++x) {
    dot(x, rect.top());
    // A pixel turned twice would be back at its old colour, so each point is listed once: a
    // rectangle one pixel high has no separate bottom edge, and the sides below leave out the
    // corners.
    if (rect.bottom() > rect.top()) dot(x, rect.bottom());
  }
  for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
    dot(rect.left(), y);
    if (rect.right() > rect.left()) dot(rect.right(), y);
  }
  painter.save();
  // The rectangle counts in device pixels; a scaled or shifted painter would put the dots
  // elsewhere.
  painter.resetTransform();
  painter.setRenderHint(QPainter::Antialiasing, false);
  // This mode ignores the pen's colour and inverts what is there, so drawing the same rectangle
  // again removes it.
  painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  painter.setPen(QPen(Qt::black, 0));
  painter.drawPoints(dots);
  painter.restore();
}

bool Control::eventFilter(QObject* watched, QEvent* event) {
  // Watches the widget and its direct children, which is how a scroll area's viewport gets
  // through.
  if (!m_widget || (watched != m_widget && watched->parent() != m_widget)) return false;
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick: {
    auto* me = static_cast<QMouseEvent*>(event);
    if (m_dragMode == 1 && m_enabled && me->button() == Qt::LeftButton) {
      // Automatic drag: the press starts a drag instead of a click.
      if (event->type() == QEvent::MouseButtonPress) m_host->beginDrag(this);
      // The second press of a double click is taken too, but starts no further drag.
      return true;
    }
    return false;
  }
  case QEvent::DragEnter:
  case QEvent::DragMove:
  case QEvent::Drop: {
    if (m_oleDropMode == 2) return false; // the widget's own automatic drop
    // Qt's drag-enter and drag-move events derive from the drop event, so one cast serves all
    // three.
    auto* de = static_cast<QDropEvent*>(event);
    if (m_oleDropMode == 1 && de->mimeData()->hasText()) {
      de->acceptProposedAction(); // a manual drop target: the drop is taken and nothing changes
    } else {
      de->ignore();
    }
    // Taken even when ignored, so the widget's own drop handling does not insert the text.
    return true;
  }
  default:
    return false;
  }
}

} // namespace vb
