/*
 * Maps DDE items onto a form's controls. A request or poke passes the mode and topic check, finds
 * a control by name and reads or writes the one property that its class exposes as text. In the
 * other direction, that property's notify signal reaches a shared slot, which hands the new text
 * to the server.
 */
#include "platform/dde/formsource.h"
#include "platform/errors.h"
#include "platform/report.h"
#include "platform/control.h"
#include <QCoreApplication>
#include <QMetaProperty>

namespace vb::dde {

FormSource::FormSource(ControlHost* form) : QObject(form->containerObject()), m_form(form), m_server(this) {}

String FormSource::application() const { return QCoreApplication::applicationName(); }

void FormSource::setMode(int mode) {
  if (mode != 0 && mode != 1) throw RuntimeError::invalidPropertyValue();
  m_mode = mode;
  if (mode == 0) {
    m_server.close();
    return;
  }
  // Controls made since the last time are heard too.
  for (Control* c : m_form->controls()) {
    const char* name = textProperty(c);
    if (!name) continue;
    const QMetaProperty p = c->metaObject()->property(c->metaObject()->indexOfProperty(name));
    // Mode 1 may be set repeatedly, so the connection must be unique or one change would be
    // reported several times.
    if (p.hasNotifySignal())
      connect(c, p.notifySignal(), this, metaObject()->method(metaObject()->indexOfSlot("textOfControlChanged()")),
              Qt::UniqueConnection);
  }
  if (!m_server.listening()) m_server.listen(application()); // another copy may answer already
}

void FormSource::textOfControlChanged() {
  // sender() is only valid while a signal is being delivered to this slot.
  if (auto* c = qobject_cast<Control*>(sender())) controlChanged(c);
}

bool FormSource::hasTopic(const String& topic) const {
  // Mode 0 matches no topic, which refuses requests and pokes alike.
  return m_mode == 1 && topic.compare(m_topic, Qt::CaseInsensitive) == 0;
}

const char* FormSource::textProperty(const QObject* control) {
  // The exact class name decides: a subclass with its own Q_OBJECT gets nullptr.
  const QString cls = QLatin1String(control->metaObject()->className());
  if (cls == QLatin1String("vb::TextBox")) return "Text";
  if (cls == QLatin1String("vb::Label")) return "Caption";
  if (cls == QLatin1String("vb::PictureBox")) return "Text";
  return nullptr;
}

QObject* FormSource::linkable(const String& name) const {
  for (Control* c : m_form->controls())
    if (c->Name().compare(name, Qt::CaseInsensitive) == 0 && textProperty(c)) return c;
  return nullptr;
}

std::optional<String> FormSource::request(const String& topic, const String& item) {
  QObject* c = hasTopic(topic) ? linkable(item) : nullptr;
  if (!c) return std::nullopt;
  return c->property(textProperty(c)).toString();
}

bool FormSource::poke(const String& topic, const String& item, const String& text) {
  QObject* c = hasTopic(topic) ? linkable(item) : nullptr;
  return c && guard([&] { c->setProperty(textProperty(c), text); });
}

void FormSource::controlChanged(Control* control) {
  // Mode 0 leaves the signals connected, so late changes are dropped here.
  if (m_mode != 1 || !textProperty(control)) return;
  m_server.changed(m_topic, control->Name(), control->property(textProperty(control)).toString());
}

} // namespace vb::dde
