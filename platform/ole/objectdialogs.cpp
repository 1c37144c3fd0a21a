/*
 * Shows the two modal dialogs that choose how an object enters a container, both built on one
 * shared layout. The caller fills the choice structure with the starting values and with what is
 * allowed; the controls are set from it, and the answers are written back when OK is pressed.
 * Creating the object, and checking the answer, is left to the caller.
 */
#include "platform/ole/objectdialogs.h"
#include "platform/drives.h"
#include "platform/opendialog.h"
#include "platform/qtdialogs.h"
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vb::ole {

namespace {

// Two choices on the left ("新規作成" / "ファイルから" or "貼り付け" / "リンク貼り付け"), the list or
// file on the right, "アイコンで表示" below, OK and キャンセル.
struct ChoiceDialog : QDialog {
  QRadioButton* first;
  QRadioButton* second;
  QListWidget* list = new QListWidget;
  QCheckBox* asIcon = new QCheckBox(QStringLiteral("アイコンで表示"));
  QGridLayout* grid = new QGridLayout;

  ChoiceDialog(const String& title, const String& firstText, const String& secondText)
      : QDialog(QApplication::activeWindow()), first(new QRadioButton(firstText)),
        second(new QRadioButton(secondText)) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    grid->addWidget(first, 0, 0);
    grid->addWidget(second, 1, 0);
    // Spans rows 0 to 2 of the right column, so the insert dialog can put its file row and link
    // box in rows 3 and 4.
    grid->addWidget(list, 0, 1, 3, 1);
    layout->addLayout(grid);
    layout->addWidget(asIcon);
    layout->addWidget(okCancelKeys(*this));
  }
};

} // namespace

bool insertObjectDialog(InsertObjectChoice& choice) {
  ChoiceDialog d(QStringLiteral("オブジェクトの挿入"), QStringLiteral("新規作成"), QStringLiteral("ファイルから"));
  d.list->addItems(choice.classes);
  d.list->setCurrentRow(choice.classIndex);
  auto* file = new QLineEdit(choice.fileName);
  auto* browse = new QPushButton(QStringLiteral("参照..."));
  auto* link = new QCheckBox(QStringLiteral("リンク"));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(file);
  fileRow->addWidget(browse);
  d.grid->addLayout(fileRow, 3, 1);
  d.grid->addWidget(link, 4, 1);
  d.first->setEnabled(choice.embedAllowed);
  link->setEnabled(choice.linkAllowed && choice.embedAllowed);
  // Where embedding is not allowed the box is ticked and, by the line above, locked, so a file can
  // then be chosen as a link alone.
  link->setChecked(choice.link || !choice.embedAllowed);
  (choice.fromFile || !choice.embedAllowed ? d.second : d.first)->setChecked(true);
  d.asIcon->setChecked(choice.asIcon);
  auto showMode = [&] {
    d.list->setEnabled(d.first->isChecked());
    file->setEnabled(d.second->isChecked());
    browse->setEnabled(d.second->isChecked());
  };
  // One connection is enough: the two radio buttons exclude each other, so choosing the second one
  // also toggles the first.
  QObject::connect(d.first, &QRadioButton::toggled, &d, showMode);
  // The starting button was checked before the connection existed, so the enabled states are set
  // once by hand.
  showMode();
  QObject::connect(browse, &QPushButton::clicked, &d, [&] {
    OpenChoice open{QStringLiteral("参照"), QStringLiteral("C:\\Quibbet_file12"),
                    QStringLiteral("すべてのファイル(*.*)|*.*"), 1, file->text()};
    if (OpenDialog(open).exec(open)) file->setText(open.fileName);
  });
  // Cancel returns before the first write to choice, so the caller's values stay as they were.
  if (d.exec() != QDialog::Accepted) return false;
  choice.fromFile = d.second->isChecked();
  choice.classIndex = d.list->currentRow();
  choice.fileName = file->text();
  choice.link = link->isChecked();
  choice.asIcon = d.asIcon->isChecked();
  return true;
}

bool pasteSpecialDialog(PasteSpecialChoice& choice) {
  ChoiceDialog d(QStringLiteral("形式を選択して貼り付け"), QStringLiteral("貼り付け"),
                 QStringLiteral("リンク貼り付け"));
  d.list->addItems(choice.formats);
  d.list->setCurrentRow(choice.formatIndex);
  d.first->setEnabled(choice.embedAllowed);
  d.second->setEnabled(choice.linkAllowed);
  (choice.link || !choice.embedAllowed ? d.second : d.first)->setChecked(true);
  d.asIcon->setChecked(choice.asIcon);
  if (d.exec() != QDialog::Accepted) return false;
  choice.link = d.second->isChecked();
  // An index into choice.formats, or -1 when no row is current.
  choice.formatIndex = d.list->currentRow();
  choice.asIcon = d.asIcon->isChecked();
  return true;
}

} // namespace vb::ole
