#pragma once
#include "platform/control.h"
#include <QStringList>

class QComboBox;

namespace vb {

// ComboBox, drop-down combo style: a free text and a list; Click comes with each entry picked.
class ComboBox : public WindowedControl {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(int ListCount READ ListCount)
  Q_PROPERTY(int ListIndex READ ListIndex)
public:
  ComboBox(Form* form, const String& name);
  String Text() const { return m_text; }
  void setText(const String& text);
  void Clear();
  void AddItem(const String& item);
  int ListCount() const;
  String List(int index) const;
  int ListIndex() const;
  QStringList items() const;
  Single Height() const override; // follows the font
  void relayout() override;
  QComboBox* box() const; // the open dialog shows its file types in one

signals:
  void textChanged();

protected:
  void applyColours() override;

private:
  String m_text;
};

} // namespace vb
