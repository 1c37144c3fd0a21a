#pragma once
// The stand-in spreadsheet: a grid window of three sheets of plain-text cells (the worksheet
// object's grid) addressed R1C1,
// with a visible active-cell cursor. It answers DDE conversations as the application "Excel":
// the sheets are the topics, the cells the items.
#include "platform/dde/server.h"
#include "platform/ole/sheetgrid.h"
#include "platform/placement.h"
#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <optional>

class QLabel;
class QTabWidget;
class QTableView;

namespace sheet {

class SheetWindow : public QMainWindow, public vb::dde::Source {
  Q_OBJECT
public:
  static constexpr int Rows = vb::ole::SheetGrid::Rows, Columns = vb::ole::SheetGrid::Columns, SheetCount = 3;
  // What a second start of the spreadsheet asks of the copy that runs: come forward.
  static const QString ActivateCommand;
  // A poke that would leave the cells of all sheets taking more memory than this is refused
  // (cells counted as the grid counts them); what the user types is not limited.
  static constexpr qsizetype PokedMemoryBound = 16 << 20;
  // Its size when it opens, and again each time it is placed.
  static constexpr QSize OwnSize{720, 480};

  SheetWindow();
  // Starts answering as "Excel"; false when another copy answers already.
  bool serve();
  // Shows the window with the keyboard on the grid, placed beside the window that started it.
  void open(const std::optional<vb::Beside>& starter);
  // At its own size beside the window that started it, placed as for what that window shows now;
  // the starter sends it again once its view has changed (vb::placeCommand).
  void place(const vb::Beside& starter);
  void bringForward();

  QTableView* view(int sheet) const;
  int sheetOf(const QString& topic) const; // -1 for no sheet of that name
  QString cell(int sheet, int row, int column) const;
  QString activeCell() const;              // "Sheet1 R1C1"

  bool hasTopic(const QString& topic) const override;
  std::optional<QString> request(const QString& topic, const QString& item) override;
  bool poke(const QString& topic, const QString& item, const QString& text) override;
  bool execute(const QString& topic, const QString& command) override;

private:
  void showActiveCell();
  // The memory the cells take together once the text is poked into the cell (rows and columns from 1).
  qsizetype heldAfterPoke(int sheet, int row, int column, const QString& text) const;

  QTabWidget* m_tabs;
  QLabel* m_address;
  QList<vb::ole::SheetGrid*> m_models;
  QList<QTableView*> m_views;
  vb::dde::Server m_server;
};

} // namespace sheet
