#include "platform/form.h"
#include "platform/application.h"
#include "platform/dde/formsource.h"
#include "platform/errors.h"
#include "platform/report.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace vb {

class FormWindow : public QWidget {
public:
  explicit FormWindow(Form* form) : m_form(form) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    m_form->paint(p);
    reportFirstPaint();
  }
  void resizeEvent(QResizeEvent*) override { m_form->resized(); }
  void moveEvent(QMoveEvent*) override { m_form->frameChanged(); } // the frame may come late
  // A click on the window's own area (its controls take their own clicks).
  void mousePressEvent(QMouseEvent* e) override { m_pressed = e->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) guard(m_form->onClick);
    m_pressed = false;
  }

private:
  Form* m_form;
  bool m_pressed = false;
};

Form::Form(const String& name)
    : m_window(new FormWindow(this)), m_scale(m_window), m_surface(m_window, m_scale),
      m_ddeSource(new dde::FormSource(this)) {
  setObjectName(name);
  m_window->setObjectName(name);
  m_window->setAccessibleName(name);
  m_window->resize(640, 480);
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* old, QWidget* now) { m_validation.focusChanged(old, now); });
}

int Form::LinkMode() const { return m_ddeSource->mode(); }
void Form::setLinkMode(int mode) { m_ddeSource->setMode(mode); }
String Form::LinkTopic() const { return m_ddeSource->topic(); }
void Form::setLinkTopic(const String& topic) { m_ddeSource->setTopic(topic); }

Form::~Form() {
  qApp->removeEventFilter(this);
  delete m_window;
}

QWidget* Form::window() const { return m_window; }
QWidget* Form::area() const { return m_window; }

Control* Form::control(const String& name) const {
  return findChild<Control*>(name, Qt::FindDirectChildrenOnly);
}

QList<Control*> Form::controls() const { return findChildren<Control*>(Qt::FindDirectChildrenOnly); }

String Form::Caption() const { return m_window->windowTitle(); }
void Form::setCaption(const String& caption) { m_window->setWindowTitle(caption); }

namespace {
QSize frameMargins(const QWidget* w) {
  return w->isVisible() ? w->frameGeometry().size() - w->size() : QSize(0, 0);
}
} // namespace

Single Form::Width() const {
  return Single((m_window->width() + frameMargins(m_window).width()) * TwipsPerPixel);
}

Single Form::Height() const {
  return Single((m_window->height() + frameMargins(m_window).height()) * TwipsPerPixel);
}

void Form::frameChanged() {
  // Width and Height are the outer size: a frame that appears or changes takes its room from
  // the inner area, so the outer size stays as written.
  const QSize now = frameMargins(m_window);
  if (now == m_frameMargins) return;
  const QSize inner = m_window->size() + m_frameMargins - now;
  m_frameMargins = now;
  m_window->resize(std::max(1, inner.width()), std::max(1, inner.height()));
}

void Form::setWidth(Single twips) {
  if (!(twips >= 0 && twips < 1e8)) throw RuntimeError::invalidPropertyValue();
  m_frameMargins = frameMargins(m_window);
  m_window->resize(std::max(1, int(twips / TwipsPerPixel) - frameMargins(m_window).width()),
                   m_window->height());
}

void Form::setHeight(Single twips) {
  if (!(twips >= 0 && twips < 1e8)) throw RuntimeError::invalidPropertyValue();
  m_frameMargins = frameMargins(m_window);
  m_window->resize(m_window->width(),
                   std::max(1, int(twips / TwipsPerPixel) - frameMargins(m_window).height()));
}

void Form::Scale(Single x1, Single y1, Single x2, Single y2) {
  m_scale.set(x1, y1, x2, y2);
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
  m_window->setWindowFlag(Qt::WindowMaximizeButtonHint, v);
}

void Form::Refresh() {
  if (m_surface.repainted()) guard(onPaint);
}

void Form::resized() {
  relayoutAll();
  Refresh();
}

void Form::paint(QPainter& p) {
  m_surface.paint(p);
  paintWindowless(this, this, p); // over the drawing, under the windowed controls
}

void Form::relayoutAll() {
  for (Control* c : findChildren<Control*>()) c->relayout();
}

void Form::takeOnto(Control* c) {
  QWidget* w = c->widget();
  const QRect px(w->mapTo(m_window, QPoint(0, 0)), w->size());
  const QPointF topLeft = pixelsToUnits(px.topLeft());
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
    m_window->move(screen.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
  }
  m_window->show();
  frameChanged();
}

void Form::beginDrag(Control* source) { m_dragging.begin(source); }

bool Form::eventFilter(QObject* watched, QEvent* event) {
  if (m_help.filter(watched, event) || m_dragging.filter(event)) return true;
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(watched);
  if (w->window() != m_window) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  auto usable = [](WindowedControl* b) { return b && b->isButton() && b->Visible() && b->Enabled(); };
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    // Enter presses the focused button, else the default button, even from a multi-line box.
    auto* focused = qobject_cast<WindowedControl*>(controlOf(QApplication::focusWidget()));
    WindowedControl* target = focused && focused->isButton() ? focused : nullptr;
    if (!target)
      for (auto* b : findChildren<WindowedControl*>())
        if (b->isDefault()) target = b;
    if (usable(target)) {
      target->press();
      return true;
    }
  } else if (key->key() == Qt::Key_Escape) {
    for (auto* b : findChildren<WindowedControl*>())
      if (b->isCancel() && usable(b)) {
        b->press();
        return true;
      }
  }
  return false;
}

} // namespace vb
