/*
 * The value lives in m_value and the Qt widget only shows it. A user click and a write from code
 * both end in setValue, which checks the range, stores the value, updates the widget and then
 * raises Click.
 */
#include "platform/checkbox.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/form.h"
#include <QCheckBox>

namespace vb {

namespace {

class CheckWidget : public QCheckBox {
public:
  CheckWidget() {
    setTristate(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
  }

protected:
  void nextCheckState() override {} // the platform decides the value
  // Qt would take clicks on the indicator and the text; here the whole area of the control counts.
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

Qt::CheckState stateOf(int value) {
  return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

} // namespace

CheckBox::CheckBox(Form* form, const String& name) : WindowedControl(form, name, new CheckWidget) {
  // Qt emits clicked for clicks and not for setCheckState, so setValue does not call itself
  // through this connection.
  QObject::connect(box(), &QCheckBox::clicked, this, [this] { userClick(); });
  setDefaultColours(vbButtonFace, vbButtonText);
  setCaption(name);
}

QCheckBox* CheckBox::box() const { return static_cast<QCheckBox*>(widget()); }

void CheckBox::setCaption(const String& c) {
  m_caption = c;
  box()->setText(c);
}

void CheckBox::setValue(int v) {
  if (v < 0 || v > 2) throw RuntimeError::invalidPropertyValue();
  if (v == m_value) return;
  // Stored before Click is raised, so a handler reads the new value.
  m_value = v;
  box()->setCheckState(stateOf(v));
  raiseClick();
}

void CheckBox::userClick() { setValue(m_value == 1 ? 0 : 1); }

void CheckBox::applyColours() {
  setRoles(widget(), QPalette::Window, backQColor(), QPalette::WindowText, foreQColor());
  widget()->update();
}

} // namespace vb
