#pragma once
// The cells of one worksheet, shared by the stand-in spreadsheet's window and the worksheet
// object: plain-text cells (nothing in a cell is evaluated), only the filled ones kept.
#include "platform/types.h"
#include <QAbstractTableModel>
#include <QHash>
#include <QRect>

namespace vb::ole {

class ByteReader;

class SheetGrid : public QAbstractTableModel {
  Q_OBJECT
public:
  static constexpr int Rows = 65536, Columns = 256;
  static constexpr int MaxCellLength = 32767; // characters; the rest of a longer text is cut
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Rows; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Columns; }
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Rows and columns from 0.
  String cell(int row, int column) const { return m_cells.value(key(row, column)); }
  void setCell(int row, int column, const String& text);
  // The smallest range holding every filled cell; empty when none is.
  QRect usedRange() const;
  // About the memory the cells take: each filled cell CellCost bytes (its entry and the block of
  // its text) beside two bytes a character.
  static constexpr qsizetype CellCost = 64;
  qsizetype memoryHeld() const { return qsizetype(m_cells.size()) * CellCost + m_textLength * 2; }
  // What a cell holding the text would take of that, the text cut as a cell keeps it.
  static qsizetype memoryOf(const String& text);
  // A range as text: cells by TAB, rows by LF.
  String text(const QRect& range) const;
  // Text pasted at a cell (CR LF, CR or LF between rows); refused (380) beyond the sheet.
  void paste(const String& text, int row = 0, int column = 0);
  void clear();

  // Storage: u32 count, then per cell, by row and then column, u32 row, u32 column, u32 length + UTF-8.
  QByteArray save() const;
  void load(ByteReader& reader); // 31037 for anything malformed; the grid unchanged then

private:
  static quint32 key(int row, int column) { return quint32(row) << 8 | quint32(column); }
  void store(quint32 key, const String& text); // without telling the views
  QHash<quint32, String> m_cells;
  qsizetype m_textLength = 0;
};

} // namespace vb::ole
