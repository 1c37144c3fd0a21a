#include "platform/combobox.h"
#include "platform/form.h"
#include "platform/colors.h"
#include <QComboBox>

namespace vb {

namespace {

QComboBox* makeCombo() {
  auto* box = new QComboBox;
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setCompleter(nullptr); // the text stays exactly what the user typed
  box->setMaxVisibleItems(12);
  return box;
}

} // namespace

ComboBox::ComboBox(Form* form, const String& name) : WindowedControl(form, name, makeCombo()) {
  QObject::connect(box(), &QComboBox::activated, this, [this] { raiseClick(); });
  // What the user types or picks, and what code writes, reach Text the same way.
  QObject::connect(box(), &QComboBox::currentTextChanged, this, [this](const QString& t) {
    m_text = t;
    emit textChanged();
  });
  setDefaultColours(vbWindowBackground, vbWindowText);
}

QComboBox* ComboBox::box() const { return static_cast<QComboBox*>(widget()); }

void ComboBox::setText(const String& text) {
  box()->setCurrentIndex(box()->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
  box()->setEditText(text);
}

void ComboBox::Clear() {
  box()->clear();
  box()->clearEditText();
}

void ComboBox::AddItem(const String& item) {
  const String text = m_text;
  const int index = box()->currentIndex();
  box()->addItem(item);
  // Adding to an empty list would select the first entry; the text stays as it was.
  box()->setCurrentIndex(index);
  box()->setEditText(text);
}

int ComboBox::ListCount() const { return box()->count(); }
String ComboBox::List(int index) const { return box()->itemText(index); }
int ComboBox::ListIndex() const {
  return box()->findText(Text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

QStringList ComboBox::items() const {
  QStringList l;
  for (int i = 0; i < ListCount(); ++i) l << List(i);
  return l;
}

Single ComboBox::Height() const {
  const double px = box()->sizeHint().height();
  return Single(containerArea()->pixelsToUnits(QPointF(0, px)).y() -
                containerArea()->pixelsToUnits(QPointF(0, 0)).y());
}

void ComboBox::relayout() {
  Control::relayout();
  QWidget* w = widget();
  w->resize(w->width(), box()->sizeHint().height());
}

void ComboBox::applyColours() {
  setRoles(widget(), QPalette::Base, backQColor(), QPalette::Text, foreQColor());
}

} // namespace vb
