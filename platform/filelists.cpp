/*
 * Provides the folder, file and drive lists, which take and give Windows paths but keep local ones
 * inside. Changing the folder or the pattern only marks the rows stale through refill(); fill()
 * then reads the disk from a queued call, or sooner at the first list(). Code that needs the rows,
 * or the members fill() builds, must therefore go through list(), while rows() hands out the
 * widget as it stands. Changes made by the user run the form's handlers under guard(), while
 * errors in properties set from code are thrown to the caller.
 */
#include "platform/filelists.h"
#include "platform/form.h"
#include "platform/caption.h"
#include "platform/colors.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/report.h"
#include "platform/folders.h"
#include "platform/listbox.h"
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <algorithm>

namespace vb {

namespace {

// Draws each entry within the list's width, as a caption is fitted: condensed a little, beyond that
// shortened where it stays told apart from the list's other entries. The folder list's indent (the
// spaces an entry begins with) is kept whole. No entry is wider than the list: it never scrolls
// sideways.
class EntryDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  // Counts the leading spaces: 4 for "    B", and the full length for a text of nothing but
  // spaces.
  static qsizetype indentOf(const String& entry) {
    return std::find_if(entry.begin(), entry.end(), [](QChar c) { return c != QLatin1Char(' '); }) - entry.begin();
  }

  // Runs for each row as it is drawn or measured. It takes the indent off, fits the rest into the
  // room that remains and puts the indent back, so that only the painted text changes and the
  // model keeps the full name.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto* view = qobject_cast<const QAbstractItemView*>(option->widget);
    if (!view || option->text.isEmpty()) return;
    const String text = option->text;
    const String indent = text.left(indentOf(text));
    // The text's room: the row across the list's visible width, less the style's margins.
    QStyleOptionViewItem row = *option;
    // The row is measured across the viewport, not by the rectangle given, so that the fit follows
    // the list's visible width.
    row.rect = QRect(option->rect.left(), option->rect.top(), view->viewport()->width() - option->rect.left(),
                     std::max(option->rect.height(), 1));
    const QStyle* style = view->style();
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &row, view).width() - margins -
                     QFontMetrics(option->font).horizontalAdvance(indent);
    const QAbstractItemModel* model = index.model();
    // The other entries are passed as a function, so the walk over all rows takes place only when
    // fitEntry calls it. Their indents are removed too, so that like is compared with like.
    const FittedCaption fitted = fitEntry(option->font, room, text.mid(indent.size()), [model, &index] {
      QStringList entries;
      for (int r = 0; r < model->rowCount(index.parent()); ++r) {
        const String entry = model->index(r, 0, index.parent()).data().toString();
        entries << entry.mid(indentOf(entry));
      }
      return entries;
    });
    option->font = fitted.font;
    option->fontMetrics = QFontMetrics(fitted.font);
    option->text = indent + fitted.text;
    option->textElideMode = Qt::ElideNone; // fitted already
  }
};

} // namespace

FileSystemList::FileSystemList(Form* form, const String& name) : WindowedControl(form, name, newListWidget()) {
  rows()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rows()->setUniformItemSizes(true); // one font for every row: no measuring each of many rows
  rows()->setItemDelegate(new EntryDelegate(rows()));
  setDefaultColours(vbWindowBackground, vbWindowText);
}

// The cast relies on the constructor, which makes the widget with newListWidget(). Use this for
// settings and inside fill(); use list() wherever the contents matter.
QListWidget* FileSystemList::rows() const { return static_cast<QListWidget*>(widget()); }

QListWidget* FileSystemList::list() const {
  if (m_stale) {
    auto* self = const_cast<FileSystemList*>(this);
    // Cleared before fill(), so that a call to list() from within it returns at once instead of
    // filling again without end.
    self->m_stale = false;
    self->fill();
  }
  return rows();
}

void FileSystemList::refill() {
  // Several changes in one step, say a new path and a new pattern, lead to a single read. The
  // queued call is tied to this object and is dropped if the object is destroyed first.
  if (m_stale) return;
  m_stale = true;
  // Read once the step that changed it is over, or sooner when something asks for the rows.
  QMetaObject::invokeMethod(this, [this] { list(); }, Qt::QueuedConnection);
}

// Gives the cleaned local path of a folder that can be opened, or throws 76. The setters call it
// before they change anything, so a refused path leaves the old folder in place, and its uniform
// spelling lets them compare folders as plain text.
String FileSystemList::openableFolder(const String& path) {
  String p = path.trimmed();
  if (p.size() == 2 && p[1] == QLatin1Char(':')) p += QLatin1Char('\\'); // a drive alone: its root
  const String local = drives::toLocal(p);
  if (!QFileInfo(local).isDir() || !folders::canOpen(local)) throw RuntimeError::pathNotFound();
  return QDir::cleanPath(local);
}

int FileSystemList::TopIndex() const {
  // Looks up the row just inside the top left corner of the view; an empty list has none there and
  // gives 0.
  const QListWidgetItem* top = list()->itemAt(QPoint(2, 2));
  return top ? asInteger(list()->row(top)) : 0;
}

void FileSystemList::setTopIndex(int row) {
  if (row < 0) throw RuntimeError::invalidPropertyValue();
  if (list()->count() == 0) return;
  // A row past the end is brought back to the last one: with 5 rows, 9 scrolls to row 4. The list
  // may not be able to bring a late row right to the top.
  list()->scrollToItem(list()->item(std::min(row, list()->count() - 1)), QAbstractItemView::PositionAtTop);
}

void FileSystemList::setIMEMode(int v) {
  if (v < 0 || v > 10) throw RuntimeError::invalidPropertyValue();
  m_imeMode = v;
}

void FileSystemList::setOLEDragMode(int v) {
  if (v != 0 && v != 1) throw RuntimeError::invalidPropertyValue();
  m_oleDragMode = v;
  rows()->setDragEnabled(v == 1);
}

void FileSystemList::applyColours() {
  setRoles(widget(), QPalette::Base, backQColor(), QPalette::Text, foreQColor());
}

// ---- DirListBox -------------------------------------------------------------------------------

DirListBox::DirListBox(Form* form, const String& name) : FileSystemList(form, name) {
  QObject::connect(rows(), &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // The folder comes from the item's data, since its text is indented and mostly a bare name. It
    // is copied out before setPath(), because a refill deletes the item.
    const String folder = item->data(Qt::UserRole).toString();
    guard([&] { setPath(drives::toWindows(folder)); });
  });
  m_local = drives::toLocal(QStringLiteral("C:\\"));
  refill();
}

String DirListBox::Path() const { return drives::toWindows(m_local); }

void DirListBox::setPath(const String& path) {
  const String local = openableFolder(path);
  if (local == m_local) return; // the same folder: nothing to read
  m_local = local;
  refill();
  // Raised after m_local is set and the rows are marked stale, so a handler that asks for Path or
  // List already gets the new folder.
  emit pathChanged();
  guard(onChange);
}

// Builds the rows from the root down to the folder itself, then its subfolders one step deeper.
// For C:\A\B with subfolders X and Y the rows are C:\, A, B, X, Y, indented by 0, 2, 4, 6 and 6
// spaces; their ListIndex values are -3, -2, -1, 0 and 1.
void DirListBox::fill() {
  // The root of the drive the folder is on: drive C:'s folder, or "/" for Z:.
  const String c = QDir::cleanPath(drives::driveC());
  // The slash in the comparison keeps a neighbour such as "drive_c2" from passing for a folder
  // inside "drive_c".
  const String root = (m_local == c || m_local.startsWith(c + QLatin1Char('/'))) ? c : QStringLiteral("/");
  m_ancestors.clear();
  for (String at = m_local;; at = QFileInfo(at).path()) {
    m_ancestors.prepend(at);
    if (at == root || at == QLatin1String("/")) break;
  }
  QStringList names;
  // A folder that cannot be read gives no subfolders, and the rows leading to it are still shown.
  for (const folders::Entry& e : folders::read(m_local).value_or(QList<folders::Entry>()))
    if (e.folder) names << e.name;
  folders::sortNames(names);
  m_subfolders.clear();
  for (const String& n : names) m_subfolders << QDir(m_local).filePath(n);

  QListWidget* shown = rows();
  shown->clear();
  for (int depth = 0; depth < m_ancestors.size(); ++depth) {
    const String text = depth == 0 ? drives::toWindows(m_ancestors[0]) : QFileInfo(m_ancestors[depth]).fileName();
    auto* item = new QListWidgetItem(String(depth * 2, QLatin1Char(' ')) + text, shown);
    item->setData(Qt::UserRole, m_ancestors[depth]);
  }
  const String indent(m_ancestors.size() * 2, QLatin1Char(' '));
  for (qsizetype i = 0; i < names.size(); ++i) {
    auto* item = new QListWidgetItem(indent + names[i], shown);
    item->setData(Qt::UserRole, m_subfolders[i]);
  }
  shown->setCurrentRow(int(m_ancestors.size()) - 1); // the folder itself, ListIndex -1
}

int DirListBox::ListCount() const {
  // Called for its effect: m_subfolders is current only after a pending fill. The count leaves out
  // the rows for the folder and those above it.
  list();
  return asInteger(m_subfolders.size());
}

// Turns a ListIndex into a row, with the folder itself at -1. With 3 ancestors and 2 subfolders,
// -3 to 1 give rows 0 to 4 and anything else throws 380. Callers must have called list() first,
// since both sizes come from fill().
int DirListBox::rowOf(int index) const {
  const int row = index + int(m_ancestors.size());
  if (row < 0 || index >= m_subfolders.size()) throw RuntimeError::invalidPropertyValue();
  return row;
}

String DirListBox::List(int index) const {
  list();
  const int row = index + int(m_ancestors.size());
  if (row < 0 || index >= m_subfolders.size()) return {}; // the run time gives an empty text beyond the list
  return drives::toWindows(row < m_ancestors.size() ? m_ancestors[row] : m_subfolders[row - m_ancestors.size()]);
}

int DirListBox::ListIndex() const {
  return asInteger(list()->currentRow() - int(m_ancestors.size()));
}

void DirListBox::setListIndex(int index) {
  // This separate call makes the sizes current before rowOf() reads them, whatever the order of
  // evaluation in the next statement.
  list();
  list()->setCurrentRow(rowOf(index));
}

// ---- FileListBox ------------------------------------------------------------------------------

FileListBox::FileListBox(Form* form, const String& name, int multiSelect)
    : FileSystemList(form, name), m_multiSelect(multiSelect) {
  static const QAbstractItemView::SelectionMode modes[3] = {
      QAbstractItemView::SingleSelection, QAbstractItemView::MultiSelection,
      QAbstractItemView::ExtendedSelection};
  // A value outside 0 to 2 is brought to the nearer end, so the table is never read out of bounds.
  rows()->setSelectionMode(modes[qBound(0, multiSelect, 2)]);
  QObject::connect(rows(), &QListWidget::itemClicked, this, [this] { raiseClick(); });
  QObject::connect(rows(), &QListWidget::itemDoubleClicked, this, [this] { guard(onDblClick); });
  m_local = drives::toLocal(QStringLiteral("C:\\"));
  refill();
}

String FileListBox::Path() const { return drives::toWindows(m_local); }

void FileListBox::setPath(const String& path) {
  const String local = openableFolder(path);
  if (local == m_local) return; // the same folder: nothing to read
  m_local = local;
  refill();
}

void FileListBox::setPattern(const String& pattern) {
  if (pattern == m_pattern) return;
  m_pattern = pattern;
  refill();
}

// Lists the files that pass two attribute tests and match at least one pattern. The names are
// sorted before they become rows, so indexes follow the sorted order.
void FileListBox::fill() {
  // "*.*" is every name, with or without a dot; several patterns are separated by ";".
  QStringList patterns;
  for (String p : m_pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    p = p.trimmed();
    patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
  }
  QStringList names;
  for (const folders::Entry& e : folders::read(m_local).value_or(QList<folders::Entry>())) {
    if (e.folder) continue;
    const bool hidden = e.name.startsWith(QLatin1Char('.'));
    // Whatever is neither a folder nor a regular file counts as system, and every regular file
    // counts as archive.
    const bool system = !e.regular;
    const bool archive = e.regular;
    const bool normal = !hidden && !e.readOnly && !system;
    // First test: a hidden, system or read-only file needs each of those attributes to be switched
    // on. A read-only file is left out while m_readOnly is off, even with m_archive on.
    if ((hidden && !m_hidden) || (system && !m_system) || (e.readOnly && !m_readOnly)) continue;
    // Second test: at least one attribute switched on must fit the file. With only m_hidden on, an
    // ordinary "a.txt" passes the first test and fails here.
    if (!((m_archive && archive) || (m_normal && normal) || (m_hidden && hidden) ||
          (m_system && system) || (m_readOnly && e.readOnly)))
      continue;
    // With no pattern at all, as from an empty text or ";", this holds for every file and the list
    // stays empty.
    if (std::none_of(patterns.begin(), patterns.end(),
                     [&](const String& p) { return folders::matches(p, e.name); }))
      continue;
    names << e.name;
  }
  folders::sortNames(names);
  rows()->clear();
  rows()->addItems(names);
}

int FileListBox::ListCount() const { return asInteger(list()->count()); }

String FileListBox::List(int index) const {
  // An index outside the list gives an empty text, whereas Selected() throws 381 for it.
  return index >= 0 && index < list()->count() ? list()->item(index)->text() : String();
}

int FileListBox::ListIndex() const { return asInteger(list()->currentRow()); }

void FileListBox::setListIndex(int index) {
  // -1 is accepted and means no current row.
  if (index < -1 || index >= list()->count()) throw RuntimeError::invalidPropertyValue();
  list()->setCurrentRow(index);
}

bool FileListBox::Selected(int index) const {
  if (index < 0 || index >= list()->count()) throw RuntimeError::invalidPropertyArrayIndex();
  return list()->item(index)->isSelected();
}

void FileListBox::setSelected(int index, bool v) {
  if (index < 0 || index >= list()->count()) throw RuntimeError::invalidPropertyArrayIndex();
  // Moves the current row along with the selection, so that ListIndex names the selected file.
  // Clearing a selection does not move it.
  if (v && m_multiSelect == 0) list()->setCurrentRow(index); // one selection at a time
  list()->item(index)->setSelected(v);
}

// ---- DriveListBox -----------------------------------------------------------------------------

DriveListBox::DriveListBox(Form* form, const String& name)
    : WindowedControl(form, name, new QComboBox) {
  // Filled before the signal is connected, so building the control raises no change; m_drive is
  // therefore set by hand below.
  box()->addItems({QStringLiteral("c:"), QStringLiteral("z:")});
  m_drive = box()->currentText();
  QObject::connect(box(), &QComboBox::currentIndexChanged, this, [this] {
    m_drive = box()->currentText();
    emit driveChanged();
    guard(onChange);
  });
}

QComboBox* DriveListBox::box() const { return static_cast<QComboBox*>(widget()); }

void DriveListBox::setDrive(const String& drive) {
  // Only the first two characters count, in lower case as the entries are: "C:\DATA" finds "c:",
  // while "D:" finds nothing and throws 380. Choosing the current drive again raises no change,
  // because the index stays the same.
  const int i = box()->findText(drive.left(2).toLower());
  if (i < 0) throw RuntimeError::invalidPropertyValue();
  box()->setCurrentIndex(i);
}

} // namespace vb
