/*
 * Keeps a worksheet's filled cells in a hash under one number made of row and column, and presents
 * them to Qt views as a full-size table. Edits and pastes write through store(), which keeps the
 * running text length in step with the cells; load() replaces the hash and the length together. A
 * single edit is announced with dataChanged, a bulk change with a model reset.
 */
#include "platform/ole/sheetgrid.h"
#include "platform/errors.h"
#include "platform/ole/storage.h"
#include <algorithm>

namespace vb::ole {

namespace {
// CR LF is replaced first, or it would become two row ends. One closing row end is dropped:
// "a\nb\n" gives two rows. Empty text gives one row with one empty cell.
QStringList rowsOf(const String& text) {
  String t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
  return t.split(QLatin1Char('\n'));
}
} // namespace

QVariant SheetGrid::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  return cell(index.row(), index.column());
}

bool SheetGrid::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  setCell(index.row(), index.column(), value.toString());
  return true;
}

Qt::ItemFlags SheetGrid::flags(const QModelIndex& index) const {
  return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

void SheetGrid::setCell(int row, int column, const String& text) {
  if (row < 0 || row >= Rows || column < 0 || column >= Columns) throw RuntimeError::invalidPropertyValue();
  store(key(row, column), text);
  const QModelIndex i = index(row, column);
  emit dataChanged(i, i);
}

QRect SheetGrid::usedRange() const {
  QRect r;
  // A key holds the row above its low eight bits: 0x0203 is row 2, column 3. Uniting the null
  // rectangle with the first cell gives that cell.
  for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
    r |= QRect(int(it.key() & 0xff), int(it.key() >> 8), 1, 1);
  return r;
}

String SheetGrid::text(const QRect& range) const {
  QStringList rows;
  for (int r = range.top(); r <= range.bottom(); ++r) {
    QStringList cells;
    for (int c = range.left(); c <= range.right(); ++c) cells << cell(r, c);
    rows << cells.join(QLatin1Char('\t'));
  }
  return rows.join(QLatin1Char('\n'));
}

void SheetGrid::paste(const String& text, int row, int column) {
  const QStringList rows = rowsOf(text);
  QList<QStringList> cells;
  for (const String& r : rows) {
    cells << r.split(QLatin1Char('\t'));
    if (row + cells.size() > Rows || column + cells.last().size() > Columns)
      throw RuntimeError::invalidPropertyValue();
  }
  // The whole text has been split and measured by now, so a paste that does not fit throws before
  // a cell has changed.
  beginResetModel();
  for (int r = 0; r < cells.size(); ++r)
    for (int c = 0; c < cells[r].size(); ++c) store(key(row + r, column + c), cells[r][c]);
  endResetModel();
}

void SheetGrid::store(quint32 key, const String& text) {
  // An absent cell counts as length 0 here. Emptied cells leave the hash, which lets usedRange()
  // shrink.
  m_textLength -= m_cells.value(key).size();
  if (text.isEmpty()) {
    m_cells.remove(key);
    return;
  }
  const String kept = leftWhole(text, MaxCellLength);
  m_cells.insert(key, kept);
  m_textLength += kept.size();
}

qsizetype SheetGrid::memoryOf(const String& text) {
  const qsizetype length = leftWhole(text, MaxCellLength).size();
  return length == 0 ? 0 : CellCost + length * 2;
}

void SheetGrid::clear() {
  beginResetModel();
  m_cells.clear();
  m_textLength = 0;
  endResetModel();
}

QByteArray SheetGrid::save() const {
  // Row by row, each row's cells by column: the same cells give the same bytes in every run,
  // whatever order the hash keeps them in.
  QList<quint32> keys = m_cells.keys();
  std::sort(keys.begin(), keys.end());
  ByteWriter w;
  w.u32(quint32(keys.size()));
  for (const quint32 k : keys) {
    w.u32(k >> 8);
    w.u32(k & 0xff);
    w.text32(m_cells.value(k).toUtf8());
  }
  return w.bytes();
}

void SheetGrid::load(ByteReader& reader) {
  // Read into a local hash first: an error in the middle leaves the grid as it was.
  QHash<quint32, String> cells;
  const quint32 count = reader.u32();
  for (quint32 i = 0; i < count; ++i) {
    const quint32 row = reader.u32(), column = reader.u32();
    // Compared unsigned, before the conversion to int could make a huge value negative.
    if (row >= quint32(Rows) || column >= quint32(Columns)) throw RuntimeError(31037);
    const String text = QString::fromUtf8(reader.bytes(reader.u32(), MaxCellLength * 4));
    cells.insert(key(int(row), int(column)), text);
  }
  // Counted after the loop, because a cell stored twice keeps its last text and must not count
  // twice.
  qsizetype textLength = 0;
  for (const String& text : cells) textLength += text.size();
  beginResetModel();
  m_cells = cells;
  m_textLength = textLength;
  endResetModel();
}

} // namespace vb::ole
