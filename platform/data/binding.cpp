/*
 * Tracks whether a bound control's value has changed and turns field values into display text. A
 * binding registers with its source and unregisters on rebinding or destruction. Reported changes
 * set flags that the next fill clears.
 */
#include "platform/data/binding.h"
#include "platform/convert.h"
#include "platform/data/database.h"
#include "platform/errors.h"

namespace vb::data {

DataBinding::DataBinding(Reader read, Writer write) : m_read(std::move(read)), m_write(std::move(write)) {}

DataBinding::~DataBinding() {
  if (BindingSource* source = DataSource()) source->unbind(this);
}

void DataBinding::setDataSource(BindingSource* source) {
  if (DataSource() == source) return;
  // DataSource() is null once the old source's object is destroyed, so unbind is not called on a
  // dead source.
  if (BindingSource* old = DataSource()) old->unbind(this);
  m_source = source;
  m_sourceObject = source ? source->sourceObject() : nullptr;
  if (source) source->bind(this);
}

void DataBinding::setDataField(const String& name) {
  // Without an open record source there is nothing to check against: the next opening checks.
  BindingSource* source = DataSource();
  if (!name.isEmpty() && source && source->isOpen() && source->fieldIndex(name) < 0)
    throw RuntimeError(ItemNotFound);
  m_field = name;
}

void DataBinding::setDataChanged(bool v) {
  m_changed = v;
  if (!v) m_userEdit = false;
}

void DataBinding::valueChanged(bool byUser) {
  // The writer may make the control report a change; during fill that is no edit.
  if (m_filling) return;
  m_changed = true;
  if (byUser) m_userEdit = true;
}

void DataBinding::fill(const QVariant& value) {
  m_filling = true;
  m_changed = false;
  m_userEdit = false;
  try {
    m_write(value);
  } catch (...) {
    // Left set, the flag would make valueChanged ignore later edits.
    m_filling = false;
    throw;
  }
  m_filling = false;
}

String fieldText(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  switch (value.typeId()) {
  case QMetaType::Bool: return CStr(Boolean(value.toBool()));
  case QMetaType::Double:
  case QMetaType::Float: return CStr(value.toDouble());
  case QMetaType::QByteArray: return String::fromUtf8(value.toByteArray());
  // Integers read as qlonglong come here, so 42 gives "42".
  default: return value.toString();
  }
}

} // namespace vb::data
