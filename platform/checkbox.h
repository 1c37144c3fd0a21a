#pragma once
#include "platform/control.h"

class QCheckBox;

namespace vb {

// CheckBox: Value 0 (unchecked), 1 (checked) or 2 (grayed). A user click turns it to 1 from 0 or
// 2 and to 0 from 1; setting Value from code raises Click when the value changes.
class CheckBox : public WindowedControl {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  Q_PROPERTY(int Value READ Value WRITE setValue)
public:
  CheckBox(Form* form, const String& name);
  String Caption() const { return m_caption; }
  void setCaption(const String& caption);
  int Value() const { return m_value; }
  void setValue(int v);

protected:
  void userClick() override;
  void applyColours() override;

private:
  QCheckBox* box() const;
  String m_caption;
  int m_value = 0;
};

} // namespace vb
