#pragma once
// A control's binding to a field of a data control: DataSource, DataField, DataMember and
// DataChanged. The bound control owns one and tells it of every change of its value; the data
// control fills it from the current record and, on leaving the record, writes back what the user
// changed. Changes the program makes mark the control changed but are never written back, so a
// program's own texts cannot overwrite the records.
#include "platform/types.h"
#include <QPointer>
#include <QVariant>
#include <functional>

namespace vb::data {

class DataBinding;

// What a binding asks of the data control it is bound to.
class BindingSource {
public:
  virtual QObject* sourceObject() = 0; // watched: a binding forgets a source that is gone
  virtual void bind(DataBinding* binding) = 0;
  virtual void unbind(DataBinding* binding) = 0;
  virtual bool isOpen() const = 0;
  virtual int fieldIndex(const String& name) const = 0;

protected:
  ~BindingSource() = default;
};

class DataBinding {
public:
  using Reader = std::function<QVariant()>;
  using Writer = std::function<void(const QVariant&)>;
  // read: the control's value as a field takes it; write: shows a field's value in the control.
  DataBinding(Reader read, Writer write);
  ~DataBinding();
  DataBinding(const DataBinding&) = delete;
  DataBinding& operator=(const DataBinding&) = delete;

  BindingSource* DataSource() const { return m_sourceObject ? m_source : nullptr; }
  void setDataSource(BindingSource* source); // set as the window is designed
  String DataField() const { return m_field; }
  // A name the open record source lacks is refused ("項目がありません"), the binding unchanged.
  void setDataField(const String& name);
  String DataMember() const { return m_member; }
  void setDataMember(const String& member) { m_member = member; } // one member only here
  bool DataChanged() const { return m_changed; }
  void setDataChanged(bool v); // False also drops the user's edit: nothing is written

  // The control's value changed; byUser: typed, pasted or dropped by the user.
  void valueChanged(bool byUser);

  // For the data control.
  void fill(const QVariant& value); // shows a record's value; DataChanged becomes False
  bool hasUserEdit() const { return m_changed && m_userEdit; }
  QVariant value() const { return m_read(); }

private:
  Reader m_read;
  Writer m_write;
  BindingSource* m_source = nullptr;
  QPointer<QObject> m_sourceObject;
  String m_field, m_member;
  bool m_changed = false, m_userEdit = false, m_filling = false;
};

// The Data properties of a bound control, given through to the binding it owns (DataSource is
// set through binding() as the window is designed).
class BoundControl {
public:
  DataBinding& binding() { return m_binding; }
  String DataField() const { return m_binding.DataField(); }
  void setDataField(const String& v) { m_binding.setDataField(v); }
  String DataMember() const { return m_binding.DataMember(); }
  void setDataMember(const String& v) { m_binding.setDataMember(v); }
  bool DataChanged() const { return m_binding.DataChanged(); }
  void setDataChanged(bool v) { m_binding.setDataChanged(v); }

protected:
  BoundControl(DataBinding::Reader read, DataBinding::Writer write) : m_binding(std::move(read), std::move(write)) {}
  ~BoundControl() = default;

private:
  DataBinding m_binding;
};

// A field's value as a text box shows it: Null as "", numbers and Booleans as the run time
// writes them.
String fieldText(const QVariant& value);

} // namespace vb::data
