#pragma once
// Data: the data control. It opens a table (RecordSource) of a database file (DatabaseName, a
// drive path) after the window's Load, makes the first record current and fills the controls
// bound to it. Its four buttons move to the first, previous, next and last record; leaving a
// record raises Validate, then writes the user's changes of the bound controls into that record,
// then moves, fills and raises Reposition. A failure raises Error, whose default shows the
// run-time error box; the control stays usable (or empty, when nothing could be opened). A record
// that could not be written, or read, is not left: the bound controls keep what they show.
#include "platform/control.h"
#include "platform/data/binding.h"
#include "platform/data/database.h"
#include <QList>
#include <QWidget>
#include <memory>

namespace vb {

struct RuntimeError;
namespace data {
class DataBinding;
}

enum DataAction : int {
  vbDataActionCancel = 0,
  vbDataActionMoveFirst = 1,
  vbDataActionMovePrevious = 2,
  vbDataActionMoveNext = 3,
  vbDataActionMoveLast = 4,
};
enum DataErrResponse : int { vbDataErrContinue = 0, vbDataErrDisplay = 1 };

class Data : public WindowedControl, public data::BindingSource {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  Q_PROPERTY(QString Connect READ Connect WRITE setConnect)
  Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE setDatabaseName)
  Q_PROPERTY(QString RecordSource READ RecordSource WRITE setRecordSource)
  Q_PROPERTY(bool Exclusive READ Exclusive WRITE setExclusive)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
public:
  Data(Form* form, const String& name);
  ~Data() override;

  String Caption() const { return m_caption; }
  void setCaption(const String& caption);
  String Connect() const { return m_connect; }
  void setConnect(const String& v) { m_connect = v; } // every database here is of one kind
  // These take effect at the next opening (Refresh), as on the run time.
  String DatabaseName() const { return m_databaseName; }
  void setDatabaseName(const String& v) { m_databaseName = v; }
  String RecordSource() const { return m_recordSource; }
  void setRecordSource(const String& v) { m_recordSource = v; }
  bool Exclusive() const { return m_exclusive; }
  void setExclusive(bool v) { m_exclusive = v; }
  bool ReadOnly() const { return m_readOnly; }
  void setReadOnly(bool v) { m_readOnly = v; }

  // Opens DatabaseName's RecordSource again and makes its first record current.
  void Refresh();
  // The record set's moves, as the buttons make them; they stop at the first and the last record.
  void MoveFirst() { move(vbDataActionMoveFirst); }
  void MovePrevious() { move(vbDataActionMovePrevious); }
  void MoveNext() { move(vbDataActionMoveNext); }
  void MoveLast() { move(vbDataActionMoveLast); }
  bool isOpen() const override { return m_records != nullptr; }
  int AbsolutePosition() const { return m_position; } // -1: no current record
  int RecordCount() const { return m_records ? m_records->count() : 0; }
  QStringList fields() const { return m_records ? m_records->fields() : QStringList(); }
  int fieldIndex(const String& name) const override { return m_records ? m_records->fieldIndex(name) : -1; }

  // Events. Validate's Action 0 (vbDataActionCancel) keeps the record, Save False writes nothing.
  // This Validate is the record's; the data control takes no focus, so it has no other.
  std::function<void(Integer& action, Integer& save)> onValidate;
  std::function<void()> onReposition;
  // Error's Response vbDataErrContinue keeps the run-time error box from showing.
  std::function<void(Integer& dataErr, Integer& response)> onError;

  // Bound controls register here (DataBinding::setDataSource).
  void bind(data::DataBinding* binding) override;
  void unbind(data::DataBinding* binding) override;
  QObject* sourceObject() override { return this; }

protected:
  void applyColours() override;

private:
  void move(int action);
  bool writeBack(); // false: reported, nothing written
  // Makes record position (-1: none) current and fills the bound controls; a record that cannot
  // be read is reported and the current one stays.
  bool makeCurrent(int position);
  void report(const RuntimeError& e);
  void close();

  String m_caption, m_connect = QStringLiteral("Access"), m_databaseName, m_recordSource;
  bool m_exclusive = false, m_readOnly = false;
  std::unique_ptr<data::RecordSet> m_records;
  int m_position = -1;
  QList<data::DataBinding*> m_bindings;
};

} // namespace vb
