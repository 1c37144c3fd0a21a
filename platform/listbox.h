#pragma once
#include "platform/control.h"
#include <QStringList>

class QListWidget;

namespace vb {

// A list widget that shows the keyboard also while it has no entries: the focus rectangle around
// its empty first line, as it is drawn around the current entry otherwise.
QListWidget* newListWidget();

// ListBox: a list of texts, one selected at most. Text is the selected entry's text; writing a
// text selects the entry that reads so, and any other text selects none (the list stays).
class ListBox : public WindowedControl {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE setText)
  Q_PROPERTY(int ListCount READ ListCount)
  Q_PROPERTY(int ListIndex READ ListIndex WRITE setListIndex)
public:
  ListBox(Form* form, const String& name);
  String Text() const;
  void setText(const String& text);
  void Clear();
  void AddItem(const String& item);
  int ListCount() const;
  String List(int index) const; // "" beyond the list
  int ListIndex() const;
  void setListIndex(int index); // -1 selects none; other numbers outside the list: error 380
  QStringList items() const;

protected:
  void applyColours() override;

private:
  QListWidget* list() const;
};

} // namespace vb
