// "Excel.Sheet.8": a worksheet of the stand-in spreadsheet's cells. It shows its cells from R1C1 to
// the end of the used range with grid lines; its edit view is the spreadsheet's grid.
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/ole/objectclass.h"
#include "platform/ole/sheetgrid.h"
#include "platform/ole/storage.h"
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QRegularExpression>
#include <QTableView>

namespace vb::ole {

namespace {

// Pixels at natural size. naturalSize() multiplies by these and render() divides by them to get
// the cell counts back.
constexpr int CellWidth = 64, CellHeight = 18;

class SheetDocument : public Document {
public:
  explicit SheetDocument(const ObjectClass& cls) : Document(cls) {
    // Passes on single-cell edits. A paste or a clear resets the model without dataChanged, so
    // setText() emits changed() itself.
    connect(&m_grid, &QAbstractItemModel::dataChanged, this, &Document::changed);
  }
  SheetGrid& grid() { return m_grid; }
  // Counts from the first cell to the end of the used range, at least 3 columns by 4 rows and at
  // most 26 by 60. The extra pixel holds the closing grid line: an empty sheet is 3 * 64 + 1 = 193
  // by 4 * 18 + 1 = 73.
  QSize naturalSize() const override {
    const QRect used = m_grid.usedRange();
    const int columns = std::max(used.isEmpty() ? 0 : used.right() + 1, 3);
    const int rows = std::max(used.isEmpty() ? 0 : used.bottom() + 1, 4);
    return {std::min(columns, 26) * CellWidth + 1, std::min(rows, 60) * CellHeight + 1};
  }
  void render(QPainter& p, const QRectF& target) const override {
    const QSize size = naturalSize();
    p.save();
    p.setClipRect(target);
    p.translate(target.topLeft());
    // From here on drawing is in natural pixels, and the scale fits them to whatever target the
    // container chose.
    p.scale(target.width() / size.width(), target.height() / size.height());
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    // The integer division drops the extra pixel again: 193 / 64 is 3 columns, 73 / 18 is 4 rows.
    const int columns = size.width() / CellWidth, rows = size.height() / CellHeight;
    p.setPen(QColor(192, 192, 192));
    for (int c = 0; c <= columns; ++c) p.drawLine(c * CellWidth, 0, c * CellWidth, rows * CellHeight);
    for (int r = 0; r <= rows; ++r) p.drawLine(0, r * CellHeight, columns * CellWidth, r * CellHeight);
    p.setPen(Qt::black);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        const String text = m_grid.cell(r, c);
        if (text.isEmpty()) continue;
        bool numeric = false;
        text.toDouble(&numeric);
        p.drawText(QRect(c * CellWidth + 3, r * CellHeight, CellWidth - 6, CellHeight),
                   Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft), text);
      }
    p.restore();
  }
  QByteArray save() const override { return m_grid.save(); }
  // Uniting with the first cell makes the text start at row 0, column 0 even when the used range
  // starts further in, so pasting it back puts the cells in their old places. An empty sheet gives
  // one empty cell.
  String text() const override { return m_grid.text(m_grid.usedRange().united(QRect(0, 0, 1, 1))); }
  void setText(const String& text) override {
    // Without the clear, old cells outside the new text's rows and columns would remain.
    m_grid.clear();
    m_grid.paste(text);
    emit changed();
  }
  QWidget* makeEditor() override {
    auto* view = new QTableView;
    view->setObjectName(QStringLiteral("worksheet"));
    // The view does not own its model: the document has to outlive the editor it hands out.
    view->setModel(&m_grid);
    view->horizontalHeader()->setDefaultSectionSize(CellWidth + 16);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    view->setCurrentIndex(m_grid.index(0, 0));
    return view;
  }

private:
  SheetGrid m_grid;
};

// A line of a .csv file: commas between cells, quotes around a cell that holds one ("" inside).
QStringList csvCells(const String& line) {
  QStringList cells;
  String cell;
  bool quoted = false;
  for (int i = 0; i < line.size(); ++i) {
    const QChar ch = line[i];
    // A doubled quote inside quotes is tested before the single one, which would end the quoting.
    // The line a,"b,c","d""e" gives the cells a then b,c then d"e.
    if (quoted && ch == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
      cell += ch;
      ++i;
    } else if (ch == QLatin1Char('"')) {
      quoted = !quoted;
    } else if (ch == QLatin1Char(',') && !quoted) {
      cells << cell;
      cell.clear();
    } else {
      cell += ch;
    }
  }
  // The last cell has no comma after it and is added here; an empty line gives one empty cell.
  return cells << cell;
}

class SheetClass : public ObjectClass {
public:
  String name() const override { return QStringLiteral("Excel.Sheet.8"); }
  String displayName() const override { return QStringLiteral("ワークシート"); }
  QStringList getFormats() const override { return {CF_TEXT, CF_METAFILEPICT, CF_BITMAP}; }
  QStringList acceptFormats() const override { return {CF_TEXT}; }
  std::unique_ptr<Document> make() const override { return std::make_unique<SheetDocument>(*this); }
  std::unique_ptr<Document> load(const QByteArray& storage) const override {
    auto doc = std::make_unique<SheetDocument>(*this);
    ByteReader reader(storage);
    doc->grid().load(reader);
    // Bytes left after the counted cells mean the storage is not a sheet's own.
    if (!reader.atEnd()) throw RuntimeError(31037);
    return doc;
  }
  QStringList fileSuffixes() const override { return {QStringLiteral("csv"), QStringLiteral("tsv")}; }
  std::unique_ptr<Document> fromFile(const String& localPath) const override {
    const String text = QString::fromUtf8(readRegularFile(localPath, RuntimeError(31032), MaxObjectBytes));
    auto doc = std::make_unique<SheetDocument>(*this);
    // A .tsv file already has the form paste() reads; a .csv file is first rewritten with tabs.
    if (QFileInfo(localPath).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0) {
      doc->grid().paste(text);
      return doc;
    }
    String tsv;
    for (const String& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
      if (!tsv.isEmpty()) tsv += QLatin1Char('\n');
      tsv += csvCells(line).join(QLatin1Char('\t'));
    }
    doc->grid().paste(tsv);
    return doc;
  }

protected:
  QColor iconColour() const override { return QColor(0, 128, 0); }
};

} // namespace

const ObjectClass& sheetClass() {
  // One instance for the whole run: documents keep a reference to their class and the registry
  // keeps its address.
  static const SheetClass cls;
  return cls;
}

} // namespace vb::ole
