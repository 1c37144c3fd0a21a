#include "platform/datacontrol.h"
#include "platform/caption.h"
#include "platform/colors.h"
#include "platform/data/binding.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/report.h"
#include "platform/form.h"
#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace vb {

namespace {

// One of the four buttons: a triangle pointing the way it moves, with a bar for first and last.
class NavButton : public QAbstractButton {
public:
  NavButton(int action, QWidget* parent) : QAbstractButton(parent), m_action(action) {
    setFocusPolicy(Qt::NoFocus); // the data control takes no focus: a bound box keeps it
    static const char* names[] = {"", "First", "Previous", "Next", "Last"};
    static const char* spoken[] = {"", "最初のレコード", "前のレコード", "次のレコード", "最後のレコード"};
    setObjectName(QLatin1String(names[action]));
    setAccessibleName(String::fromUtf8(spoken[action]));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    p.drawControl(QStyle::CE_PushButtonBevel, opt);
    const bool back = m_action == vbDataActionMoveFirst || m_action == vbDataActionMovePrevious;
    const bool bar = m_action == vbDataActionMoveFirst || m_action == vbDataActionMoveLast;
    const int s = qMax(4, qMin(width(), height()) / 3);
    const QPointF c = QRectF(rect()).center() + (isDown() ? QPointF(1, 1) : QPointF());
    const qreal dir = back ? -1 : 1;
    const QPolygonF triangle{{c.x() - dir * s / 2.0, c.y() - s / 2.0 - 1},
                             {c.x() + dir * s / 2.0, c.y()},
                             {c.x() - dir * s / 2.0, c.y() + s / 2.0 + 1}};
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Mid));
    p.drawPolygon(triangle);
    const qreal tip = c.x() + dir * s / 2.0;
    if (bar) p.drawRect(QRectF(back ? tip - 2 : tip, c.y() - s / 2.0 - 1, 2, s + 2));
  }

private:
  int m_action;
};

// The control's face: two buttons, the caption, two buttons.
class DataWidget : public QFrame {
public:
  QLabel* caption = new CaptionLabel(this);
  NavButton* buttons[5] = {};
  DataWidget() {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    for (int a = vbDataActionMoveFirst; a <= vbDataActionMoveLast; ++a) buttons[a] = new NavButton(a, this);
    caption->setAutoFillBackground(true);
    caption->setIndent(3);
    row->addWidget(buttons[vbDataActionMoveFirst]);
    row->addWidget(buttons[vbDataActionMovePrevious]);
    row->addWidget(caption, 1);
    row->addWidget(buttons[vbDataActionMoveNext]);
    row->addWidget(buttons[vbDataActionMoveLast]);
  }

protected:
  void resizeEvent(QResizeEvent* e) override {
    // Square-ish buttons, leaving the caption at least a fifth of the width.
    const int side = qMax(8, qMin(height() - 2, width() / 5));
    for (int a = vbDataActionMoveFirst; a <= vbDataActionMoveLast; ++a) buttons[a]->setFixedWidth(side);
    QFrame::resizeEvent(e);
  }
};

DataWidget* face(const Control* c) { return static_cast<DataWidget*>(c->widget()); }

} // namespace

Data::Data(Form* form, const String& name) : WindowedControl(form, name, new DataWidget) {
  setTabStop(false);
  for (int a = vbDataActionMoveFirst; a <= vbDataActionMoveLast; ++a)
    connect(face(this)->buttons[a], &QAbstractButton::clicked, this, [this, a] { move(a); });
  // As on the run time, the data control opens once the window's Load has ended.
  connect(form, &Form::loaded, this, &Data::Refresh);
  setDefaultColours(vbWindowBackground, vbWindowText);
  setCaption(name);
}

Data::~Data() = default; // bound controls hold it by a guarded pointer

void Data::setCaption(const String& caption) {
  m_caption = caption;
  face(this)->caption->setText(caption);
}

void Data::applyColours() {
  QPalette pal = face(this)->caption->palette();
  pal.setColor(QPalette::Window, backQColor());
  pal.setColor(QPalette::WindowText, foreQColor());
  face(this)->caption->setPalette(pal);
}

void Data::bind(data::DataBinding* binding) {
  if (!m_bindings.contains(binding)) m_bindings << binding;
}

void Data::unbind(data::DataBinding* binding) { m_bindings.removeAll(binding); }

void Data::close() {
  m_records.reset();
  m_position = -1;
}

void Data::Refresh() {
  close();
  if (m_databaseName.isEmpty()) return;
  try {
    m_records = data::engine().open(drives::toLocal(m_databaseName), m_recordSource, m_exclusive, m_readOnly);
  } catch (const RuntimeError& e) {
    report(e); // the bound controls keep what they show
    return;
  }
  // A bound field the table lacks is reported once; that control is left as it is.
  for (const data::DataBinding* b : std::as_const(m_bindings))
    if (!b->DataField().isEmpty() && fieldIndex(b->DataField()) < 0) {
      report(RuntimeError(data::ItemNotFound));
      break;
    }
  if (makeCurrent(m_records->count() > 0 ? 0 : -1)) guard(onReposition);
}

void Data::move(int action) {
  if (!m_records) return;
  Integer act = Integer(action);
  bool changed = false;
  for (const data::DataBinding* b : std::as_const(m_bindings)) changed |= b->DataChanged();
  Integer save = changed ? -1 : 0;
  guard([&] {
    if (onValidate) onValidate(act, save);
  });
  if (act == vbDataActionCancel) return;
  // A record that could not be written stays current with the user's texts, to be tried again
  // at the next move: they never reach another record.
  if (save && !m_readOnly && !writeBack()) return;
  const int last = m_records->count() - 1;
  int target = m_position;
  switch (act) {
  case vbDataActionMoveFirst: target = 0; break;
  case vbDataActionMovePrevious: target = qMax(0, m_position - 1); break;
  case vbDataActionMoveNext: target = qMin(last, m_position + 1); break;
  case vbDataActionMoveLast: target = last; break;
  default: break; // another action: the record stays, shown afresh
  }
  if (last < 0) target = -1;
  if (makeCurrent(target)) guard(onReposition);
}

bool Data::writeBack() {
  if (m_position < 0) return true;
  QList<data::FieldValue> values;
  for (const data::DataBinding* b : std::as_const(m_bindings)) {
    const int field = fieldIndex(b->DataField());
    if (b->hasUserEdit() && field >= 0) values.append({field, b->value()});
  }
  try {
    m_records->update(m_position, values);
  } catch (const RuntimeError& e) {
    report(e); // nothing of the record was written
    return false;
  }
  return true;
}

bool Data::makeCurrent(int position) {
  QVariantList row;
  try {
    if (position >= 0) row = m_records->row(position);
  } catch (const RuntimeError& e) {
    report(e);
    // A record deleted meanwhile has left the set: the current one moved up, or was that one and
    // nothing is current any more.
    if (e.number == data::RecordDeleted && position < m_position) --m_position;
    else if (e.number == data::RecordDeleted && position == m_position) makeCurrent(-1);
    return false;
  }
  m_position = position;
  for (data::DataBinding* b : std::as_const(m_bindings)) {
    const int field = fieldIndex(b->DataField());
    if (field >= 0) guard([&] { b->fill(row.value(field)); });
  }
  return true;
}

void Data::report(const RuntimeError& e) {
  Integer err = Integer(qMin(e.number, 32767));
  Integer response = vbDataErrDisplay;
  guard([&] {
    if (onError) onError(err, response);
  });
  if (response != vbDataErrContinue) showRuntimeError(e);
}

} // namespace vb
