/*
 * Runs a form as a top-level Qt window: its geometry in twips, its scale, its painting and the
 * input that arrives at the window itself. FormWindow passes paint, resize, move and state events
 * on to Form, while an event filter on the whole application shows Form keys, clicks, drops and
 * hovers before the widgets get them. A new size goes through resized, which refits a waiting
 * scale, lays out the controls and raises Paint last. The window is made first and deleted by
 * Form, and the scale and the surface work on it.
 */
#include "platform/form.h"
#include "platform/application.h"
#include "platform/dde/formsource.h"
#include "platform/errors.h"
#include "platform/placement.h"
#include "platform/report.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QIcon>
#include <QThread>
#include <QToolTip>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace vb {

// Keeps a plain pointer to the Form that owns and deletes it. The type is also the mark of a
// form's window: programWindow and besideProgramWindow recognise it by dynamic_cast.
class FormWindow : public QWidget {
public:
  explicit FormWindow(Form* form) : m_form(form) {
    // Qt then does not clear the background before a paint event, so Form::paint has to cover the
    // whole region asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  Form* form() const { return m_form; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    m_form->paint(p);
    reportFirstPaint();
  }
  void resizeEvent(QResizeEvent* e) override { m_form->resized(e->oldSize()); }
  void changeEvent(QEvent* e) override {
    // Only the way out of the minimised state counts; going from normal to maximised is a state
    // change too, but comes with a resize.
    if (e->type() == QEvent::WindowStateChange &&
        (static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized) && !isMinimized())
      m_form->restored();
    QWidget::changeEvent(e);
  }
  void moveEvent(QMoveEvent*) override { m_form->frameChanged(); } // the frame may come late

private:
  Form* m_form;
};

// The scale is built on the window, and the surface on both, so the order in which the class
// declares these members must stay.
Form::Form(const String& name)
    : m_window(new FormWindow(this)), m_scale(m_window), m_surface(m_window, m_scale),
      m_ddeSource(new dde::FormSource(this)) {
  setObjectName(name);
  m_window->setObjectName(name);
  m_window->setAccessibleName(name);
  m_window->resize(640, 480);
  m_window->setMouseTracking(true); // the pointer of a windowless control shows as it is passed over
  // Set on the application, not on the window, so that keys aimed at child widgets pass here too.
  // Events of other windows come along, hence the checks of watched in the handlers.
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* old, QWidget* now) { m_validation.focusChanged(old, now); });
}

int Form::LinkMode() const { return m_ddeSource->mode(); }
void Form::setLinkMode(int mode) { m_ddeSource->setMode(mode); }
String Form::LinkTopic() const { return m_ddeSource->topic(); }
void Form::setLinkTopic(const String& topic) { m_ddeSource->setTopic(topic); }

Form::~Form() {
  // Taken out first, so that events sent while the window is deleted do not reach a form being
  // torn down.
  qApp->removeEventFilter(this);
  delete m_window;
}

QWidget* Form::window() const { return m_window; }

void Form::keepInSight(const QList<Control*>& keys, const QList<Control*>& lists) {
  // Held as QPointers: a control deleted later reads as null and besideProgramWindow skips it. A
  // new call replaces both lists.
  m_keys = {keys.cbegin(), keys.cend()};
  m_lists = {lists.cbegin(), lists.cend()};
}

QWidget* programWindow() {
  // A window of its own (the help window) is placed beside, never placed beside.
  QWidget* active = QApplication::activeWindow();
  if (active && (dynamic_cast<FormWindow*>(active) || active->windowType() == Qt::Dialog)) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && dynamic_cast<FormWindow*>(w)) return w;
  return nullptr;
}

std::optional<Beside> besideProgramWindow(const QWidget* placed) {
  const QWidget* w = programWindow();
  if (!w) return std::nullopt;
  const QRect frame = w->frameGeometry(), inner = w->geometry();
  // QRect's right and bottom lie one pixel inside the edge, but on both rectangles, so the
  // differences are the true margins.
  Beside beside{frame, QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                                frame.bottom() - inner.bottom())};
  beside.otherWindows = otherWindowsShown(w, placed);
  const auto* form = dynamic_cast<const FormWindow*>(w);
  // A dialog gives a frame to stand beside but no controls to keep in sight.
  if (!form) return beside;
  // Only what shows: a control parked out of the window's area is not there to cover.
  const QRect area(w->mapToGlobal(QPoint(0, 0)), w->size());
  const auto shownParts = [&](const QList<QPointer<Control>>& controls, QList<QRect>& parts) {
    for (const Control* c : controls) {
      // A windowless control has no widget and is left out.
      const QWidget* shown = c ? c->widget() : nullptr;
      if (!shown || !shown->isVisibleTo(w)) continue;
      const QRect r = QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size()) & area;
      if (!r.isEmpty()) parts << r;
    }
  };
  shownParts(form->form()->m_keys, beside.keys);
  shownParts(form->form()->m_lists, beside.inSight);
  return beside;
}

QWidget* Form::area() const { return m_window; }

Control* Form::control(const String& name) const {
  return findChild<Control*>(name, Qt::FindDirectChildrenOnly);
}

QList<Control*> Form::controls() const { return findChildren<Control*>(Qt::FindDirectChildrenOnly); }

String Form::Caption() const { return m_window->windowTitle(); }
void Form::setCaption(const String& caption) { m_window->setWindowTitle(caption); }

namespace {
// Before the window shows, its frame is not known and counts as zero; frameChanged makes up for it
// once there is one.
QSize frameMargins(const QWidget* w) {
  return w->isVisible() ? w->frameGeometry().size() - w->size() : QSize(0, 0);
}
} // namespace

Single Form::Width() const {
  const int outer = m_window->width() + frameMargins(m_window).width();
  // If a pixel were 15 twips, a written 1010 would give 67 pixels, which alone would read back as
  // 1005.
  return outer == m_writtenWidth.pixels ? m_writtenWidth.twips : Single(outer * TwipsPerPixel);
}

Single Form::Height() const {
  const int outer = m_window->height() + frameMargins(m_window).height();
  return outer == m_writtenHeight.pixels ? m_writtenHeight.twips : Single(outer * TwipsPerPixel);
}

void Form::frameChanged() {
  // Width and Height are the outer size: a frame that appears or changes takes its room from
  // the inner area, so the outer size stays as written.
  const QSize now = frameMargins(m_window);
  // Moves call this as well; with the same frame as before nothing is resized.
  if (now == m_frameMargins) return;
  // A window 640 wide without a frame that gains one of 8 gets 640 + 0 - 8 = 632 inside. The outer
  // width is 640 again, so Width still finds its written value.
  const QSize inner = m_window->size() + m_frameMargins - now;
  m_frameMargins = now;
  const QSize fitted(std::max(1, inner.width()), std::max(1, inner.height()));
  // Only now is the inner size final: a user scale set before stretches over it, once the
  // window has taken that size (a shown window may take it later).
  m_refitTo = fitted;
  m_window->resize(fitted);
  // Qt sends no resize event if the window already had this size, so resized is called here. With
  // the current size given as the old one, ClipControls False finds nothing newly uncovered.
  if (m_window->size() == fitted) resized(m_window->size());
}

void Form::setWidth(Single twips) {
  // Put as a negated range so that NaN, which fails every comparison, is refused too; the upper
  // bound keeps the conversion to int in range.
  if (!(twips >= 0 && twips < 1e8)) throw RuntimeError::invalidPropertyValue();
  // Recorded so that the next frameChanged does not take the same frame off a second time.
  m_frameMargins = frameMargins(m_window);
  m_window->resize(std::max(1, int(twips / TwipsPerPixel) - frameMargins(m_window).width()),
                   m_window->height());
  // The pixels are read back from the window, not computed: a written 0 leaves an inner width of 1
  // pixel, yet Width returns 0 while that size stands.
  m_writtenWidth = {twips, m_window->width() + frameMargins(m_window).width()};
}

void Form::setHeight(Single twips) {
  if (!(twips >= 0 && twips < 1e8)) throw RuntimeError::invalidPropertyValue();
  m_frameMargins = frameMargins(m_window);
  m_window->resize(m_window->width(),
                   std::max(1, int(twips / TwipsPerPixel) - frameMargins(m_window).height()));
  m_writtenHeight = {twips, m_window->height() + frameMargins(m_window).height()};
}

Single Form::Left() const { return Single(m_window->frameGeometry().x() * TwipsPerPixel); }
Single Form::Top() const { return Single(m_window->frameGeometry().y() * TwipsPerPixel); }

namespace {
int screenPixels(Single twips) {
  if (!(std::fabs(twips) < 1e8)) throw RuntimeError::invalidPropertyValue();
  // Places are rounded to the nearest pixel, negative ones alike, whereas setWidth and setHeight
  // cut the fraction off.
  return int(std::lround(twips / TwipsPerPixel));
}
} // namespace

// move places the frame's corner, so the other coordinate comes from frameGeometry; the inner
// area's would shift the window by its frame.
void Form::setLeft(Single twips) { m_window->move(screenPixels(twips), m_window->frameGeometry().y()); }
void Form::setTop(Single twips) { m_window->move(m_window->frameGeometry().x(), screenPixels(twips)); }

int Form::WindowState() const {
  // Asked first, since a window minimised from maximised can carry both states in Qt.
  if (m_window->isMinimized()) return 1;
  return m_window->isMaximized() ? 2 : 0;
}

void Form::setWindowState(int state) {
  static const Qt::WindowState states[3] = {Qt::WindowNoState, Qt::WindowMinimized, Qt::WindowMaximized};
  if (state < 0 || state > 2) throw RuntimeError::invalidPropertyValue();
  m_window->setWindowState(states[state]);
}

void Form::setBorderStyle(int v) {
  if (v < 0 || v > 5) throw RuntimeError::invalidPropertyValue();
  m_borderStyle = v;
}

void Form::setAppearance(int v) {
  if (v != 0 && v != 1) throw RuntimeError::invalidPropertyValue();
  m_appearance = v;
}

void Form::setPaletteMode(int v) {
  if (v < 0 || v > 2) throw RuntimeError::invalidPropertyValue();
  m_paletteMode = v;
}

void Form::setIcon(const vb::Picture& p) {
  m_icon = p;
  m_window->setWindowIcon(p.isEmpty() ? QIcon() : QIcon(QPixmap::fromImage(p.image)));
}

void Form::setMousePointer(int v) {
  checkMousePointer(v);
  m_mousePointer = v;
  showMousePointer(m_window, m_mousePointer, m_mouseIcon);
}

void Form::setMouseIcon(const vb::Picture& p) {
  m_mouseIcon = p;
  showMousePointer(m_window, m_mousePointer, m_mouseIcon);
}

QList<Object*> Form::controlCollection() const { return findChildren<Object*>(Qt::FindDirectChildrenOnly); }

Object* Form::Controls(int index) const {
  const QList<Object*> all = controlCollection();
  if (index < 0 || index >= all.size()) throw RuntimeError::subscriptOutOfRange();
  return all[index];
}

bool Form::Enabled() const { return m_window->isEnabled(); }
void Form::setEnabled(bool v) { m_window->setEnabled(v); }
bool Form::Visible() const { return m_window->isVisible(); }
void Form::setVisible(bool v) { m_window->setVisible(v); }

void Form::setOLEDropMode(int v) {
  if (v != 0 && v != 1) throw RuntimeError::invalidPropertyValue();
  m_oleDropMode = v;
  m_window->setAcceptDrops(v == 1);
}

void Form::Scale(Single x1, Single y1, Single x2, Single y2) {
  m_scale.set(x1, y1, x2, y2);
  // Controls are placed in the form's units, so a change of scale is followed by a new layout,
  // here and in the setters below.
  relayoutAll();
}

void Form::Scale() {
  m_scale.reset();
  relayoutAll();
}

void Form::setScaleMode(int mode) {
  m_scale.setMode(mode);
  relayoutAll();
}

void Form::setScaleLeft(Single v) {
  m_scale.setLeft(v);
  relayoutAll();
}

void Form::setScaleTop(Single v) {
  m_scale.setTop(v);
  relayoutAll();
}

void Form::setScaleWidth(Single v) {
  m_scale.setWidth(v);
  relayoutAll();
}

void Form::setScaleHeight(Single v) {
  m_scale.setHeight(v);
  relayoutAll();
}

Single Form::ScaleX(Single width, std::optional<int> from, std::optional<int> to) const {
  return m_scale.convertX(width, from.value_or(8), to.value_or(m_scale.mode()));
}

Single Form::ScaleY(Single height, std::optional<int> from, std::optional<int> to) const {
  return m_scale.convertY(height, from.value_or(8), to.value_or(m_scale.mode()));
}

QRectF Form::unitsToPixels(const QRectF& u) const { return m_scale.toPixels(u); }
QPointF Form::pixelsToUnits(const QPointF& p) const { return m_scale.toUnits(p); }

void Form::setMaxButton(bool v) {
  m_maxButton = v;
  // Qt hides a shown window when one of its flags changes, so this belongs before Show.
  m_window->setWindowFlag(Qt::WindowMaximizeButtonHint, v);
}

void Form::setMinButton(bool v) {
  m_minButton = v;
  m_window->setWindowFlag(Qt::WindowMinimizeButtonHint, v);
}

void Form::raisePaint(const QRegion& region) {
  if (!m_surface.repainted(region)) return;
  // Drawing and a new BackColor inside Paint reach only the region being painted.
  m_surface.setPaintRegion(region);
  guard(onPaint);
  // Lifted again after the handler, or later drawing would stay limited to this region.
  m_surface.setPaintRegion({});
}

void Form::Refresh() { raisePaint(QRegion(m_window->rect())); }

void Form::hold(std::chrono::milliseconds time) {
  // repaint draws at once; update would only queue a paint event, which could not be handled while
  // the thread sleeps.
  m_window->repaint();
  QThread::msleep(static_cast<unsigned long>(time.count()));
}

void Form::resized(const QSize& old) {
  // The refit waits for exactly the size frameChanged asked for; a resize to another size in
  // between leaves it pending.
  if (m_refitTo && m_window->size() == *m_refitTo) {
    m_refitTo.reset();
    m_scale.refit();
  }
  // Done before Paint, so that the handler finds the controls laid out for the new size.
  relayoutAll();
  // ClipControls True repaints the whole window; False only what the new size uncovers.
  QRegion region(m_window->rect());
  // Growing from 100 to 150 pixels wide leaves the strip from 100 to 149; shrinking leaves an
  // empty region. The first resize has no valid old size and takes the whole window.
  if (!m_clipControls && old.isValid()) region -= QRegion(QRect(QPoint(0, 0), old));
  raisePaint(region);
}

void Form::restored() { Refresh(); }

void Form::paint(QPainter& p) {
  m_surface.paint(p);
  paintWindowless(this, this, p); // over the drawing, under the windowed controls
}

void Form::relayoutAll() {
  for (Control* c : findChildren<Control*>()) c->relayout();
}

// For a control with a widget of its own, as its place is read from that. The place is measured
// before setContainer, while the control still stands in its old frame.
void Form::takeOnto(Control* c) {
  QWidget* w = c->widget();
  const QRect px(w->mapTo(m_window, QPoint(0, 0)), w->size());
  const QPointF topLeft = pixelsToUnits(px.topLeft());
  // Left plus width, not QRect's bottomRight, which is a pixel short: from 10 with a width of 50
  // the edge is 60, not 59. Converting both corners keeps the size right on a scale with any
  // origin.
  const QPointF bottomRight = pixelsToUnits(px.topLeft() + QPointF(px.width(), px.height()));
  c->setContainer(this);
  c->Move(Single(topLeft.x()), Single(topLeft.y()), Single(bottomRight.x() - topLeft.x()),
          Single(bottomRight.y() - topLeft.y()));
}

void Form::Load() {
  guard(onLoad);
  emit loaded();
}

void Form::Show() {
  // Centred when it opens; Show on a shown window only brings it forward.
  if (m_window->isVisible()) {
    m_window->raise();
    m_window->activateWindow();
    return;
  }
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect screen = s->geometry();
    // At a first Show the frame still counts as zero, so width and height are the outer size and
    // the framed window ends up centred.
    m_window->move(screen.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
  }
  m_window->show();
  // show may have given the window its frame; its room is taken from the inner area now, without
  // waiting for a move event.
  frameChanged();
}

void Form::beginDrag(Control* source) { m_dragging.begin(source); }

// Qt's Shift, Control and Alt flags are bits 25, 26 and 27, so the shift by 25 gives 1, 2 and 4:
// Shift with Alt is 5. The mask drops the other modifiers.
bool Form::previewKey(QKeyEvent* key) {
  // The window sees the key first; the control gets it only when the handlers have returned.
  if (onKeyDown) guard([&] { onKeyDown(key->key(), int(key->modifiers() >> 25) & 7); });
  // Keys without text, such as the arrows, raise no KeyPress, nor do codes below 8: Ctrl+A gives 1
  // and is left out, Backspace gives 8 and passes.
  if (onKeyPress && !key->text().isEmpty() && key->text().at(0).unicode() >= 8)
    guard([&] { onKeyPress(key->text().at(0).unicode()); });
  return false;
}

// Returns false on every path, so Qt still delivers the press or release to the window.
bool Form::clickOnArea(QObject* watched, QEvent* event) {
  if (watched != m_window) return false;
  auto* me = static_cast<QMouseEvent*>(event);
  if (me->button() != Qt::LeftButton) return false;
  const QPoint at = me->position().toPoint();
  Control* under = controlAt(at);
  if (event->type() == QEvent::MouseButtonPress) {
    // Whether a control was hit is stored apart from the pointer: if the control is deleted before
    // the release, its QPointer is null but onControl stays true, and the release does not pass
    // for a click on the bare area.
    m_press = Press{under, under != nullptr};
    return false;
  }
  // Qt hands the window the release of a press on it wherever the pointer is now: a click needs
  // the release on what the press was on, else it clicks nothing.
  const std::optional<Press> press = std::exchange(m_press, std::nullopt);
  if (!press || !m_window->rect().contains(at)) return false;
  const bool same = press->onControl ? under && press->on == under : !under;
  if (!same) return false;
  // A windowless control takes the click on it; the window's own area, the window's. A windowed
  // control takes its clicks itself, none passed on to the window.
  if (!under) guard(onClick);
  else if (!under->widget()) under->raiseClick();
  return false;
}

bool Form::windowlessHover(QObject* watched, QEvent* event) {
  if (watched != m_window) return false;
  // Over the window's own area: a windowless control there, or none.
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const Control* over = controlAt(help->pos());
    if (!over || over->ToolTipText().isEmpty()) {
      // Clears a tip still standing from a control the pointer has left.
      QToolTip::hideText();
      return true;
    }
    QToolTip::showText(help->globalPos(), over->ToolTipText(), m_window);
    return true;
  }
  Control* over = controlAt(static_cast<QMouseEvent*>(event)->position().toPoint());
  // The cursor is set on passing from one control to another or to the bare area, not at every
  // move.
  if (over != m_pointerOver) {
    m_pointerOver = over;
    if (over)
      showMousePointer(m_window, over->MousePointer(), over->MouseIcon());
    else
      showMousePointer(m_window, m_mousePointer, m_mouseIcon);
  }
  return false;
}

bool Form::oleDrop(QObject* watched, QEvent* event) {
  if (watched != m_window) return false;
  // Qt's drag enter and drag move events derive from QDropEvent, so the cast holds for all three
  // kinds sent here.
  auto* de = static_cast<QDropEvent*>(event);
  if (m_oleDropMode != 1 || !de->mimeData()->hasText()) {
    de->ignore();
    return true;
  }
  de->acceptProposedAction();
  // Enter and move only answer whether a drop would be taken; the handler runs on the drop itself.
  if (event->type() == QEvent::Drop && onOLEDragDrop) {
    const QPointF units = pixelsToUnits(de->position());
    const String text = de->mimeData()->text();
    guard([&] { onOLEDragDrop(text, Single(units.x()), Single(units.y())); });
  }
  return true;
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
  // Help and dragging come first: an event either of them takes goes no further, so it is neither
  // a click nor a key here.
  if (m_help.filter(watched, event) || m_dragging.filter(event)) return true;
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease: return clickOnArea(watched, event);
  case QEvent::DragEnter:
  case QEvent::DragMove:
  case QEvent::Drop: return oleDrop(watched, event);
  case QEvent::MouseMove:
  case QEvent::ToolTip: return windowlessHover(watched, event);
  default: break;
  }
  // Qt also sends a key through the window's QWindow, which is not a widget; that pass is let by.
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(watched);
  if (w->window() != m_window) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // A key the focused widget ignores is offered to its parents in turn and passes here each time;
  // asking for the focus widget keeps KeyDown and KeyPress to one call per key.
  if (m_keyPreview && w == QApplication::focusWidget() && previewKey(key)) return true;
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  auto usable = [](WindowedControl* b) { return b && b->isButton() && b->Visible() && b->Enabled(); };
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    // Enter presses the focused button, else the default button, even from a multi-line box.
    auto* focused = qobject_cast<WindowedControl*>(controlOf(QApplication::focusWidget()));
    WindowedControl* target = focused && focused->isButton() ? focused : nullptr;
    if (!target)
      for (auto* b : findChildren<WindowedControl*>())
        if (b->isDefault()) target = b;
    // Without a usable button Enter goes on to the focused widget, which may put in a line break.
    if (usable(target)) {
      target->press();
      return true;
    }
  } else if (key->key() == Qt::Key_Escape) {
    // The first usable cancel button takes Escape; hidden or disabled ones are passed over.
    for (auto* b : findChildren<WindowedControl*>())
      if (b->isCancel() && usable(b)) {
        b->press();
        return true;
      }
  }
  return false;
}

} // namespace vb
