/*
 * Wraps a Qt list widget as a control, with the widget itself holding the entries and the
 * selection, so nothing is cached here. Text and ListIndex are two views of the widget's current
 * row, where -1 stands for no selection. The widget subclass adds a focus rectangle for when no
 * entry is current.
 */
#include "platform/listbox.h"
#include "platform/colors.h"
#include "platform/errors.h"
#include "platform/form.h"
#include <QListWidget>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace vb {

namespace {

class ListWidget : public QListWidget {
protected:
  void paintEvent(QPaintEvent* event) override {
    QListWidget::paintEvent(event);
    // The style draws the keyboard's place on the current entry only. With none (no entries, or
    // none chosen yet) the first line in sight shows it, as the style draws an entry's.
    if (!hasFocus() || currentItem()) return;
    QStyleOptionViewItem line;
    initViewItemOption(&line);
    line.features |= QStyleOptionViewItem::HasDisplay;
    if (count() > 0) {
      // The point just inside the corner finds the entry scrolled to the top; if it hits none, the
      // first entry is used.
      QModelIndex top = indexAt(QPoint(1, 1));
      if (!top.isValid()) top = model()->index(0, 0);
      line.rect = visualRect(top);
      line.text = top.data().toString();
    } else {
      // An entry of one blank would fill it.
      line.text = QStringLiteral(" ");
      const int height = style()->sizeFromContents(QStyle::CT_ItemViewItem, &line, QSize(), this).height();
      line.rect = QRect(0, 0, viewport()->width(), height);
    }
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(line);
    // Set after the copy above, which would otherwise overwrite it with the rectangle of the whole
    // line.
    focus.rect = style()->subElementRect(QStyle::SE_ItemViewItemFocusRect, &line, this);
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
    focus.backgroundColor = palette().color(QPalette::Base);
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
};

} // namespace

QListWidget* newListWidget() { return new ListWidget; }

ListBox::ListBox(Form* form, const String& name) : WindowedControl(form, name, newListWidget()) {
  // itemClicked comes from the mouse on an entry, so selecting through setListIndex() or setText()
  // does not raise a click here.
  QObject::connect(list(), &QListWidget::itemClicked, this, [this] { raiseClick(); });
  setDefaultColours(vbWindowBackground, vbWindowText);
}

QListWidget* ListBox::list() const { return static_cast<QListWidget*>(widget()); }

// With nothing selected ListIndex() is -1, for which List() finds no item and returns an empty
// text.
String ListBox::Text() const { return List(ListIndex()); }

void ListBox::setText(const String& text) {
  const QList<QListWidgetItem*> found = list()->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  // Among equal entries the first match wins: in a, b, b, writing b selects row 1, even if row 2
  // was current.
  list()->setCurrentRow(found.isEmpty() ? -1 : list()->row(found.first()));
}

void ListBox::Clear() { list()->clear(); }
void ListBox::AddItem(const String& item) { list()->addItem(item); }
int ListBox::ListCount() const { return list()->count(); }

String ListBox::List(int index) const {
  const QListWidgetItem* item = list()->item(index);
  return item ? item->text() : String();
}

int ListBox::ListIndex() const { return list()->currentRow(); }

void ListBox::setListIndex(int index) {
  // With three entries -1 to 2 are accepted and 3 is refused; in an empty list only -1 passes.
  if (index < -1 || index >= ListCount()) throw RuntimeError::invalidPropertyValue();
  list()->setCurrentRow(index);
}

QStringList ListBox::items() const {
  QStringList l;
  for (int i = 0; i < ListCount(); ++i) l << List(i);
  return l;
}

void ListBox::applyColours() {
  setRoles(widget(), QPalette::Base, backQColor(), QPalette::Text, foreQColor());
}

} // namespace vb
