#include "platform/opendialog.h"
#include "platform/combobox.h"
#include "platform/commandbutton.h"
#include "platform/filelists.h"
#include "platform/label.h"
#include "platform/textbox.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/report.h"
#include "platform/waitingwindows.h"
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <algorithm>

namespace vb {

namespace {
constexpr int MaxPathLength = 259; // without the terminating null of the platform's 260
// The folder column (its caption, list and drive) stands left of the keys, clear of them.
constexpr int FolderLeft = 210, FolderWidth = 130, KeysLeft = 352;

template <class T> T* add(Form& f, const char* name, int left, int top, int width, int height) {
  auto* c = new T(&f, QString::fromLatin1(name));
  c->Move(left * TwipsPerPixel, top * TwipsPerPixel, width * TwipsPerPixel, height * TwipsPerPixel);
  return c;
}

Label* caption(Form& f, const char* name, int left, int top, const char* text) {
  auto* l = add<Label>(f, name, left, top, 190, 18);
  l->setCaption(QString::fromUtf8(text));
  return l;
}
} // namespace

OpenDialog::OpenDialog(const OpenChoice& choice) : m_form(std::make_unique<Form>(QStringLiteral("OpenDialog"))) {
  build(choice);
}

OpenDialog::~OpenDialog() = default;

void OpenDialog::build(const OpenChoice& choice) {
  Form& f = *m_form;
  f.setCaption(choice.title.isEmpty() ? QStringLiteral("ファイルを開く") : choice.title);
  f.setWidth(440 * TwipsPerPixel);
  f.setHeight(270 * TwipsPerPixel);
  caption(f, "Label1", 8, 6, "ファイル名(N):");
  auto* name = add<TextBox>(f, "Text1", 8, 24, 190, 22);
  // A name as long as the platform's paths (its dialogs return no longer one): the line edit lays
  // its whole text out again at every key, so a key costs no more than at this length.
  name->setMaxLength(MaxPathLength);
  auto* files = add<FileListBox>(f, "File1", 8, 50, 190, 150);
  caption(f, "Label2", 8, 206, "ファイルの種類(T):");
  auto* types = add<ComboBox>(f, "Combo1", 8, 224, 190, 22);
  caption(f, "Label3", FolderLeft, 6, "フォルダ(D):");
  // The folder's path has the room beside the keys: a long one is shortened, never drawn under OK.
  auto* folderName = add<Label>(f, "Label4", FolderLeft, 26, FolderWidth, 18);
  auto* folders = add<DirListBox>(f, "Dir1", FolderLeft, 50, FolderWidth, 150);
  caption(f, "Label5", FolderLeft, 206, "ドライブ(V):");
  auto* drive = add<DriveListBox>(f, "Drive1", FolderLeft, 224, FolderWidth, 22);
  auto* ok = add<CommandButton>(f, "Command1", KeysLeft, 24, 80, 26);
  ok->setCaption(QStringLiteral("OK"));
  ok->setDefault(true);
  auto* cancel = add<CommandButton>(f, "Command2", KeysLeft, 56, 80, 26);
  cancel->setCaption(QStringLiteral("キャンセル"));
  cancel->setCancel(true);

  // The file types: "description|patterns|description|patterns..."; a description alone shows all.
  types->box()->setEditable(false);
  const QStringList parts = choice.filter.split(QLatin1Char('|'));
  for (int i = 0; i < parts.size(); i += 2) {
    const String patterns = i + 1 < parts.size() ? parts[i + 1].trimmed() : String();
    if (parts[i].isEmpty() && patterns.isEmpty()) continue;
    types->AddItem(parts[i]);
    m_patterns << (patterns.isEmpty() ? QStringLiteral("*.*") : patterns);
  }
  auto showType = [types, files, this](int index) {
    if (index < 0 || index >= m_patterns.size()) return;
    types->box()->setCurrentIndex(index);
    files->setPattern(m_patterns[index]);
  };

  folders->onChange = [=, this] {
    files->setPath(folders->Path());
    folderName->setCaptionShortened(folders->Path());
    offerOnlyWhatIsThere();
  };
  drive->onChange = [=] { // a drive other than the folder's opens at its root
    if (folders->Path().left(2).compare(drive->Drive(), Qt::CaseInsensitive) != 0) folders->setPath(drive->Drive());
  };
  types->onClick = [=] { showType(types->box()->currentIndex()); };
  files->onClick = [=] { name->setText(files->List(files->ListIndex())); };
  files->onDblClick = [this, name, files] {
    name->setText(files->List(files->ListIndex()));
    confirm();
  };
  // As in the system's dialog, a file chosen by the keyboard (the arrows, Home, End, a letter) is
  // named too: Enter, which presses OK, opens it. A list emptied or only entered by Tab names none.
  m_fileRows = static_cast<QListWidget*>(files->widget());
  QObject::connect(m_fileRows, &QListWidget::itemSelectionChanged, this, [this, name] {
    if (const QList<QListWidgetItem*> chosen = m_fileRows->selectedItems(); !chosen.isEmpty())
      name->setText(chosen.first()->text());
  });
  m_fileRows->installEventFilter(this);
  // Enter in the folder list opens the folder it highlights (the arrows only move the highlight,
  // as there); elsewhere OK takes what the name box holds.
  ok->onClick = [this, folders, files] {
    if (QApplication::focusWidget() != folders->widget()) return confirm();
    guard([folders] { folders->setPath(folders->List(folders->ListIndex())); });
    // Both lists read now: the keys typed after Enter (Shift+Tab, Home) act on what they show.
    folders->ListCount();
    files->ListCount();
  };
  cancel->onClick = [this] { finish(false); };
  // Tab as in the system's dialog: the two columns row by row, then the keys.
  int stop = 0;
  for (Control* c : std::initializer_list<Control*>{name, files, folders, types, drive, ok, cancel})
    c->setTabIndex(stop++);

  // Start in InitDir (a folder that is not there leaves drive C:'s root), on the type chosen.
  try {
    if (!choice.initDir.isEmpty()) folders->setPath(choice.initDir);
  } catch (const RuntimeError&) {
  }
  drive->setDrive(folders->Path().left(2));
  files->setPath(folders->Path());
  folderName->setCaptionShortened(folders->Path());
  showType(std::clamp(choice.filterIndex, 1, int(std::max<qsizetype>(1, m_patterns.size()))) - 1);
  // The previous name, selected where the folder shown holds it: what the user types replaces it.
  name->setText(choice.fileName.section(QLatin1Char('\\'), -1));
  offerOnlyWhatIsThere();
  name->setSelStart(0);
  name->setSelLength(int(name->Text().size()));
  f.window()->installEventFilter(this);
}

String OpenDialog::pathOf(const String& typed) const {
  const bool absolute = (typed.size() >= 2 && typed[1] == QLatin1Char(':')) || typed.startsWith(QLatin1Char('\\')) ||
                        typed.startsWith(QLatin1Char('/'));
  if (absolute) return typed;
  const String folder = m_form->find<DirListBox>(QStringLiteral("Dir1"))->Path();
  return folder + (folder.endsWith(QLatin1Char('\\')) ? QString() : QStringLiteral("\\")) + typed;
}

bool OpenDialog::isPattern(const String& typed) {
  return typed.contains(QLatin1Char('*')) || typed.contains(QLatin1Char('?'));
}

void OpenDialog::offerOnlyWhatIsThere() {
  // A name that Enter would not find in the folder shown is not offered, at the opening nor when
  // another drive or folder is chosen: OK with it would only choose a file that is not there.
  auto* name = m_form->find<TextBox>(QStringLiteral("Text1"));
  const String typed = name->Text().trimmed();
  if (typed.isEmpty() || isPattern(typed) || QFileInfo::exists(drives::toLocal(pathOf(typed)))) return;
  name->setText({});
}

void OpenDialog::confirm() {
  auto* name = m_form->find<TextBox>(QStringLiteral("Text1"));
  auto* folders = m_form->find<DirListBox>(QStringLiteral("Dir1"));
  const String typed = name->Text().trimmed();
  if (typed.isEmpty()) return;
  // A pattern lists what matches it; a folder opens; anything else is the file chosen.
  if (isPattern(typed)) {
    m_form->find<FileListBox>(QStringLiteral("File1"))->setPattern(typed);
    return;
  }
  const String path = pathOf(typed);
  const String local = drives::toLocal(path);
  if (QFileInfo(local).isDir()) {
    folders->setPath(path);
    name->setText({});
    return;
  }
  m_fileName = drives::toWindows(local);
  finish(true);
}

void OpenDialog::finish(bool confirmed) {
  m_confirmed = confirmed;
  if (confirmed) m_shownAs = WaitingWindows::shownAs(m_form->window());
  // Closed, not only hidden: when the program's window was closed behind it, this was the last
  // window, and the program ends.
  m_form->window()->close();
  if (m_loop) m_loop->quit();
}

bool OpenDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_form->window() && event->type() == QEvent::Close && m_loop) m_loop->quit();
  // In the file list with none chosen, a key that moves chooses first the file the keyboard is on
  // (entered by Tab, it is on the first) and moves from there: Home or Up chooses that one, a
  // single file can be chosen.
  if (watched == m_fileRows && event->type() == QEvent::KeyPress && m_fileRows->currentItem() &&
      m_fileRows->selectedItems().isEmpty()) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: m_fileRows->currentItem()->setSelected(true); break;
    default: break;
    }
  }
  return false;
}

bool OpenDialog::exec(OpenChoice& choice) {
  QEventLoop loop;
  m_loop = &loop;
  m_confirmed = false;
  m_form->window()->setWindowModality(Qt::ApplicationModal);
  m_form->Show();
  loop.exec();
  m_loop = nullptr;
  if (m_confirmed) choice.fileName = m_fileName;
  // The file chosen is what the program reads next, on this thread: the wait shows from now.
  if (m_confirmed) WaitingWindows::beginAsDialogCloses(m_shownAs);
  return m_confirmed;
}

} // namespace vb
