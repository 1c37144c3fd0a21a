/*
 * Shows three grids of text cells in tabs and lets other programs read, write and steer them over
 * DDE. Each sheet has its own model and view, kept at the same position in two lists, so one
 * zero-based sheet number selects the tab, the view and the model. Requests and pokes turn a topic
 * into that number and an item into a row and column counted from 1, which become model indexes
 * counted from 0. Changes in a model go back out through the server under the same names. The
 * constructor has to fill both lists before anything asks for the active cell.
 */
#include "tools/spreadsheet/sheetwindow.h"
#include "platform/dde/protocol.h"
#include "platform/keyboard.h"
#include "platform/ole/sheetgrid.h"
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace sheet {

// Draws the active cell with a thick frame, whether or not the grid has the focus.
class CursorDelegate : public QStyledItemDelegate {
public:
  explicit CursorDelegate(QTableView* view) : QStyledItemDelegate(view), m_view(view) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    if (index != m_view->currentIndex()) return;
    painter->save();
    painter->setPen(QPen(Qt::black, 3));
    // The pen is 3 wide and centred on the line, so the frame is drawn inward to stay within the
    // cell: with a left edge at 0 and a width of 80, the lines run at 1 and 78 and the ink covers
    // 0 to 79.
    painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
    painter->restore();
  }

private:
  QTableView* m_view;
};

namespace {
// Sheet 0 gives "Sheet1". The same text serves as tab label, object name and DDE topic, so
// changing it changes what other programs must ask for.
QString sheetName(int sheet) { return QStringLiteral("Sheet%1").arg(sheet + 1); }
QString cellName(int row, int column) { return QStringLiteral("R%1C%2").arg(row + 1).arg(column + 1); }
} // namespace

SheetWindow::SheetWindow() : m_tabs(new QTabWidget), m_address(new QLabel), m_server(this) {
  setWindowTitle(QStringLiteral("Tessalin Sheet"));
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  m_address->setObjectName(QStringLiteral("address"));
  layout->addWidget(m_address);
  layout->addWidget(m_tabs);
  setCentralWidget(central);
  for (int s = 0; s < SheetCount; ++s) {
    auto* model = new vb::ole::SheetGrid;
    auto* view = new QTableView;
    // A view does not own the model set on it; the parent makes the model go when its view does.
    model->setParent(view);
    view->setObjectName(sheetName(s));
    view->setModel(model);
    view->setItemDelegate(new CursorDelegate(view));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // As in a spreadsheet, typing into the active cell starts editing it.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    view->horizontalHeader()->setDefaultSectionSize(80);
    view->verticalHeader()->setDefaultSectionSize(22);
    // This comes before the cursor's signal is connected below: for the first sheet there is no
    // tab or list entry yet, and showActiveCell would look up a view at -1.
    view->setCurrentIndex(model->index(0, 0));
    connect(model, &QAbstractItemModel::dataChanged, this, [this, s](const QModelIndex& index) {
      m_server.changed(sheetName(s), cellName(index.row(), index.column()), index.data().toString());
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, view](auto now, auto old) {
      // The frame belongs to the current cell only, so the cell left behind must be repainted to
      // lose it and the new one to gain it.
      view->viewport()->update(view->visualRect(old));
      view->viewport()->update(view->visualRect(now));
      showActiveCell();
    });
    m_models << model;
    m_views << view;
    m_tabs->addTab(view, sheetName(s));
  }
  connect(m_tabs, &QTabWidget::currentChanged, this, &SheetWindow::showActiveCell);
  showActiveCell();
  resize(OwnSize);
  // Closed from the keyboard as a spreadsheet is, also where no window manager gives it a close key.
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_Q)})
    connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
  m_views[0]->setFocus(); // what is typed first goes into R1C1, not to the sheet tabs
}

const QString SheetWindow::ActivateCommand = QStringLiteral("[APP.ACTIVATE()]");

bool SheetWindow::serve() { return m_server.listen(QStringLiteral("Excel")); }

void SheetWindow::open(const std::optional<vb::Beside>& starter) {
  if (starter) place(*starter);
  bringForward();
}

void SheetWindow::place(const vb::Beside& starter) { placeBeside(this, OwnSize, starter); }

void SheetWindow::bringForward() {
  // Only the minimized flag is cleared, so a maximized window stays maximized.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  m_views[m_tabs->currentIndex()]->setFocus();
  vb::takeKeyboard(this);
}

// Gives null for a number outside the list.
QTableView* SheetWindow::view(int sheet) const { return m_views.value(sheet); }

int SheetWindow::sheetOf(const QString& topic) const {
  for (int s = 0; s < SheetCount; ++s)
    if (topic.compare(sheetName(s), Qt::CaseInsensitive) == 0) return s;
  return -1;
}

QString SheetWindow::cell(int sheet, int row, int column) const {
  return m_models[sheet]->index(row - 1, column - 1).data().toString();
}

QString SheetWindow::activeCell() const {
  const int s = m_tabs->currentIndex();
  const QModelIndex i = m_views[s]->currentIndex();
  return sheetName(s) + QLatin1Char(' ') + cellName(i.row(), i.column());
}

void SheetWindow::showActiveCell() { m_address->setText(activeCell()); }

bool SheetWindow::hasTopic(const QString& topic) const { return sheetOf(topic) >= 0; }

// An item that is no cell name gives no value, while an empty cell gives an empty text. The topic
// must be one hasTopic accepts, since sheetOf's -1 would be used as a list position.
std::optional<QString> SheetWindow::request(const QString& topic, const QString& item) {
  const auto at = vb::dde::parseCell(item);
  if (!at) return std::nullopt;
  return cell(sheetOf(topic), at->first, at->second);
}

bool SheetWindow::poke(const QString& topic, const QString& item, const QString& text) {
  const auto at = vb::dde::parseCell(item);
  if (!at) return false;
  const int s = sheetOf(topic);
  // Checked before the tab changes, so a refused poke leaves both the view and the cells as they
  // were.
  if (heldAfterPoke(s, at->first, at->second, text) > PokedMemoryBound) return false;
  m_tabs->setCurrentIndex(s); // the poked cell is shown
  const QModelIndex index = m_models[s]->index(at->first - 1, at->second - 1);
  // Scrolls without moving the cursor, so the active cell on that sheet stays where the user left
  // it.
  m_views[s]->scrollTo(index);
  return m_models[s]->setData(index, text, Qt::EditRole);
}

qsizetype SheetWindow::heldAfterPoke(int sheet, int row, int column, const QString& text) const {
  qsizetype held = 0;
  for (const vb::ole::SheetGrid* model : m_models) held += model->memoryHeld();
  using vb::ole::SheetGrid;
  // The old text is taken off because the poke replaces it: with 1000 held, 40 for the old text
  // and 100 for the new, the result is 1060.
  return held - SheetGrid::memoryOf(cell(sheet, row, column)) + SheetGrid::memoryOf(text);
}

bool SheetWindow::execute(const QString& topic, const QString& command) {
  if (command.compare(ActivateCommand, Qt::CaseInsensitive) == 0) {
    bringForward();
    return true;
  }
  if (const auto starter = vb::besideFromCommand(command)) {
    place(*starter);
    return true;
  }
  // The other command: [SELECT("R2C2")] moves the cursor on the topic's sheet.
  static const QRegularExpression select(QStringLiteral(R"re(^\[SELECT\("([^"]*)"\)\]$)re"),
                                         QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = select.match(command);
  // For [SELECT("R2C2")] the captured text is R2C2, parsed to 2 and 2 and looked up below as index
  // 1, 1. Anything else, including a cell name that does not parse, is refused before the tab or
  // cursor moves.
  const auto at = m.hasMatch() ? vb::dde::parseCell(m.captured(1)) : std::nullopt;
  if (!at) return false;
  const int s = sheetOf(topic);
  m_tabs->setCurrentIndex(s);
  const QModelIndex index = m_models[s]->index(at->first - 1, at->second - 1);
  m_views[s]->setCurrentIndex(index);
  m_views[s]->scrollTo(index);
  showActiveCell();
  return true;
}

} // namespace sheet
