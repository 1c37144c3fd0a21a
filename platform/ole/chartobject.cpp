// "MSGraph.Chart.8" ("MSGRAPH"): a chart of clustered bars drawn from its data sheet. The first row
// names the categories (its first cell unused), the first column the series; other cells are the
// values, and a cell that is not a number plots as empty. CF_TEXT replaces the whole sheet.
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/ole/objectclass.h"
#include <QHeaderView>
#include <QPainter>
#include <QSplitter>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

namespace vb::ole {

namespace {

constexpr int MaxSheetRows = 256, MaxSheetColumns = 256;
using Sheet = QList<QStringList>;

// Splits text into rows at line breaks and into cells at tabs. Rows keep their own lengths: a,
// tab, b, line break, c gives one row of two cells and one of a single cell. Empty parts are kept,
// so empty text yields one row with one empty cell, and a final line break adds such a row at the
// end.
Sheet parseSheet(const String& text) {
  String t = text;
  // The pair must be replaced first; otherwise its carriage return would become a second line
  // break and every other row would be empty.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  Sheet sheet;
  for (const String& row : t.split(QLatin1Char('\n'))) sheet << row.split(QLatin1Char('\t'));
  // 256 rows or columns are accepted, 257 are refused.
  if (sheet.size() > MaxSheetRows) throw RuntimeError::invalidPropertyValue();
  for (const QStringList& row : sheet)
    if (row.size() > MaxSheetColumns) throw RuntimeError::invalidPropertyValue();
  return sheet;
}

String sheetText(const Sheet& sheet) {
  QStringList rows;
  for (const QStringList& row : sheet) rows << row.join(QLatin1Char('\t'));
  return rows.join(QLatin1Char('\n'));
}

std::optional<double> number(const String& cell) {
  bool ok = false;
  const double v = cell.trimmed().toDouble(&ok);
  return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

const QColor SeriesColours[] = {QColor(153, 153, 255), QColor(153, 51, 102), QColor(255, 255, 204),
                                QColor(204, 255, 255), QColor(102, 0, 102), QColor(255, 128, 128)};

// The sheet is the only state: text, storage and drawing are all derived from it. Both ways of
// changing it emit changed(), which repaints an open chart view.
class ChartDocument : public Document {
public:
  ChartDocument(const ObjectClass& cls, Sheet sheet) : Document(cls), m_sheet(std::move(sheet)) {}
  QSize naturalSize() const override { return {240, 150}; }
  void render(QPainter& p, const QRectF& target) const override;
  QByteArray save() const override { return sheetText(m_sheet).toUtf8(); }
  String text() const override { return sheetText(m_sheet); }
  void setText(const String& text) override {
    // If parsing throws, the assignment never happens: the old sheet stays and no change is
    // announced.
    m_sheet = parseSheet(text);
    emit changed();
  }
  QWidget* makeEditor() override;
  const Sheet& sheet() const { return m_sheet; }
  // Pads the sheet just enough to reach the cell. In a sheet of two rows, setting row 3, column 2
  // appends two rows; row 2 stays without cells and row 3 gets three.
  void setCell(int row, int column, const String& text) {
    while (m_sheet.size() <= row) m_sheet << QStringList();
    while (m_sheet[row].size() <= column) m_sheet[row] << String();
    m_sheet[row][column] = text;
    emit changed();
  }

private:
  Sheet m_sheet;
};

// Makes one pass to find the number of groups and the largest value, then draws axes, bars and
// legend scaled to the target. The painter's state is saved and restored, and clipping cuts off
// legend entries that run past the bottom.
void ChartDocument::render(QPainter& p, const QRectF& target) const {
  p.save();
  p.setClipRect(target);
  p.fillRect(target, Qt::white);
  // value(0) gives an empty row for an empty sheet, so no test for that is needed here.
  const QStringList categories = m_sheet.value(0).mid(1);
  const Sheet series = m_sheet.mid(1);
  int columns = int(categories.size());
  double top = 0;
  for (const QStringList& row : series) {
    // A row may be longer than the list of names; its extra values still get a group, with an
    // empty label. The 1 taken off is the series name.
    columns = std::max(columns, int(row.size()) - 1);
    for (int c = 1; c < row.size(); ++c)
      if (auto v = number(row[c])) top = std::max(top, *v);
  }
  // With no positive value there is nothing to scale by; 1 avoids a division by zero.
  if (top <= 0) top = 1;
  const QFontMetricsF fm(p.font());
  const double legendWidth = target.width() * 0.25;
  const QRectF plot(target.left() + 24, target.top() + 6, target.width() - legendWidth - 30,
                    target.height() - fm.height() - 12);
  p.setPen(Qt::black);
  p.drawLine(plot.bottomLeft(), plot.bottomRight());
  p.drawLine(plot.bottomLeft(), plot.topLeft());
  p.drawText(QRectF(target.left(), plot.top() - fm.height() / 2, 22, fm.height()), Qt::AlignRight,
             CStr(top));
  const int groups = std::max(columns, 1), bars = std::max(int(series.size()), 1);
  // For a target 240 wide the legend takes 60 and the plot 150. Four groups are then 37.5 wide
  // each, and three series share 70 percent of that, 8.75 a bar; the remaining 30 percent is split
  // evenly on both sides of the group.
  const double groupWidth = plot.width() / groups, barWidth = groupWidth * 0.7 / bars;
  for (int g = 0; g < groups; ++g) {
    const double x0 = plot.left() + g * groupWidth + groupWidth * 0.15;
    for (int s = 0; s < series.size(); ++s) {
      // g + 1 skips the series name. Beyond the end of a short row value() returns an empty text,
      // which counts as no number, so the place of the bar stays blank.
      const auto v = number(series[s].value(g + 1));
      if (!v || *v <= 0) continue;
      // In the sheet from make() the top is 90, so 45.9 gets 0.51 of the plot height.
      const double h = plot.height() * std::min(*v / top, 1.0);
      // Colours repeat from the seventh series on; the legend below uses the same index, so the
      // two agree.
      p.setBrush(SeriesColours[s % 6]);
      p.drawRect(QRectF(x0 + s * barWidth, plot.bottom() - h, barWidth, h));
    }
    p.drawText(QRectF(plot.left() + g * groupWidth, plot.bottom() + 2, groupWidth, fm.height()), Qt::AlignHCenter,
               categories.value(g));
  }
  for (int s = 0; s < series.size(); ++s) {
    const double y = target.top() + 10 + s * (fm.height() + 2);
    const double x = target.right() - legendWidth + 4;
    p.setBrush(SeriesColours[s % 6]);
    p.drawRect(QRectF(x, y + 3, 8, 8));
    p.drawText(QPointF(x + 12, y + fm.ascent()), series[s].value(0));
  }
  p.restore();
}

// The chart below its data sheet, as a chart is opened for editing.
class ChartView : public QWidget {
public:
  explicit ChartView(ChartDocument* doc) : m_doc(doc) {
    setMinimumSize(doc->naturalSize());
    connect(doc, &Document::changed, this, qOverload<>(&QWidget::update));
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Drawn to the widget's whole rectangle, so the chart stretches as the splitter is moved.
    m_doc->render(p, rect());
  }

private:
  ChartDocument* m_doc;
};

// The data sheet shows every row and column of the sheet whole, with one empty row and column
// to extend it; the edit view asks for room for the whole sheet and the chart at its natural size.
QWidget* ChartDocument::makeEditor() {
  auto* split = new QSplitter(Qt::Vertical);
  int columns = 0;
  for (const QStringList& row : m_sheet) columns = std::max(columns, int(row.size()));
  auto* table = new QTableWidget(int(m_sheet.size()) + 1, columns + 1);
  table->setObjectName(QStringLiteral("datasheet"));
  for (int r = 0; r < m_sheet.size(); ++r)
    for (int c = 0; c < m_sheet[r].size(); ++c) table->setItem(r, c, new QTableWidgetItem(m_sheet[r][c]));
  table->horizontalHeader()->setMinimumSectionSize(40);
  table->resizeColumnsToContents();
  table->resizeRowsToContents();
  const int frame = 2 * table->frameWidth();
  table->setMinimumSize(table->verticalHeader()->sizeHint().width() + table->horizontalHeader()->length() + frame,
                        table->horizontalHeader()->sizeHint().height() + table->verticalHeader()->length() + frame);
  // Connected only after the cells are filled, since filling them would otherwise call setCell()
  // for each one. An edit in the spare row or column arrives with an index just past the sheet,
  // and setCell() extends it.
  QObject::connect(table, &QTableWidget::itemChanged, this,
                   [this](QTableWidgetItem* item) { setCell(item->row(), item->column(), item->text()); });
  split->addWidget(table);
  split->addWidget(new ChartView(this));
  split->setChildrenCollapsible(false);
  // The hint is taken once both panes are in, so that it counts the minimum size of each.
  split->setMinimumSize(split->minimumSizeHint());
  return split;
}

class ChartClass : public ObjectClass {
public:
  String name() const override { return QStringLiteral("MSGraph.Chart.8"); }
  QStringList aliases() const override { return {QStringLiteral("MSGRAPH")}; }
  String displayName() const override { return QStringLiteral("グラフ"); }
  QStringList getFormats() const override { return {CF_TEXT, CF_METAFILEPICT, CF_BITMAP}; }
  QStringList acceptFormats() const override { return {CF_TEXT}; }
  std::unique_ptr<Document> make() const override {
    return std::make_unique<ChartDocument>(
        *this, parseSheet(QStringLiteral("\t第1四半期\t第2四半期\t第3四半期\t第4四半期\n東部\t20.4\t27.4\t90\t20.4\n"
                                         "西部\t30.6\t38.6\t34.6\t31.6\n北部\t45.9\t46.9\t45\t43.9")));
  }
  std::unique_ptr<Document> load(const QByteArray& storage) const override {
    try {
      return std::make_unique<ChartDocument>(*this, parseSheet(QString::fromUtf8(storage)));
    } catch (const RuntimeError&) {
      // A sheet over the size limits is reported as a storage that cannot be loaded, not as a
      // wrong property value.
      throw RuntimeError(31037);
    }
  }

protected:
  QColor iconColour() const override { return QColor(153, 51, 102); }
};

} // namespace

const ObjectClass& chartClass() {
  // One instance, created on the first call, serves all charts, which are constructed with a
  // reference to it.
  static const ChartClass cls;
  return cls;
}

} // namespace vb::ole
