// The TextBox lesson through its real window: the first screen and the Excel gate, the Excel key
// with the stand-in spreadsheet started for real and the DDE category's modes, the data category
// on the sample database, the Validate count, PasswordChar and MaxLength, the selection search and
// the explanation texts.
#include "frame/lessonframe.h"
#include "platform/datacontrol.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/qtdialogs.h"
#include "platform/toolbox.h"
#include "platform/shell.h"
#include "tests/support/driver.h"
#include "tests/support/otherprogram.h"
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

const QString Z = QStringLiteral("zenthric");
const QString LinkNotifyText = QStringLiteral("LinkMode = 3 :Text10 に[LinkNotifyイベント]が発生しました。\r\r"
                                              "[DDE]スイッチを押すと LinkRequest メソッド が実行されます。");

bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }

int errorNumber(const ScriptedDialogs::Box& box) {
  if (!box.prompt.startsWith(QStringLiteral("実行時エラー"))) return 0;
  return box.prompt.section(QLatin1Char('\''), 1, 1).toInt();
}

// A second destination in the test itself, standing for the user who types into the spreadsheet.
struct SheetCell {
  vb::Form form;
  vb::TextBox* box = new vb::TextBox(&form, QStringLiteral("Cell"));
  SheetCell(const QString& topic, const QString& item) {
    box->setLinkTopic(topic);
    box->setLinkItem(item);
    box->setLinkMode(2);
  }
  void type(const QString& text) {
    box->setText(text);
    box->LinkPoke();
  }
};

// Picks a choice-box entry and presses Set.
void setChoice(LessonDriver& d, const QString& entry) {
  d.selectEntry("Combo1", entry);
  d.click("Command102");
}

void setEntry(LessonDriver& d, const QString& text) {
  d.type("Text1", text);
  d.click("Command102");
}

void clickDataButton(LessonDriver& d, const char* which) {
  auto* button = d.widget("Data1")->findChild<QAbstractButton*>(QString::fromLatin1(which));
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

float top(LessonDriver& d, const QString& name) { return d.prop(name, "Top").toFloat(); }

QString lessonDatabase() { return vb::drives::toLocal(QStringLiteral("C:\\Quibbet_file12\\DB-Text10o.mdb")); }

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A second program that swaps the file at path for a link to target and back, again and again,
// until it is stopped.
class Swapper {
public:
  Swapper(const QString& path, const QString& target) {
    const QByteArray file = QFile::encodeName(path), aside = file + ".aside", link = file + ".link",
                     to = QFile::encodeName(target);
    if (::pipe2(m_stop, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_pid = ::fork();
    if (m_pid != 0) return;
    ::close(m_stop[1]); // the test's end of the pipe only: its closing stops the loop
    char c;
    // Each for a while of its own, so that some check falls wholly within the file's time and
    // the open right after it within the link's.
    for (unsigned i = 0; ::read(m_stop[0], &c, 1) < 0 && errno == EAGAIN; ++i) {
      ::symlink(to.constData(), link.constData());
      ::rename(file.constData(), aside.constData()); // the file aside
      ::rename(link.constData(), file.constData());  // the link in its place
      ::usleep(i % 7 * 3);
      ::rename(aside.constData(), file.constData()); // the file back
      ::usleep(i % 13 * 20);
    }
    ::_exit(0);
  }
  ~Swapper() {
    ::close(m_stop[1]);
    ::close(m_stop[0]);
    int status = 0;
    if (m_pid > 0) ::waitpid(m_pid, &status, 0);
  }
  bool running() const { return m_pid > 0; }

private:
  pid_t m_pid = -1;
  int m_stop[2] = {-1, -1};
};

} // namespace

TEST(TextBoxLesson, OpensOnTheNotesPageWithTheDdeCaptionsAndTheFirstRecord) {
  LessonDriver d(Z);
  EXPECT_TRUE(d.dialogs.boxes.empty());
  EXPECT_EQ(d.form().Caption(), QStringLiteral("TextBoxTessalin"));
  EXPECT_EQ(d.text("Label100"), QStringLiteral("TextBox Tessalin"));
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("DDEの項目"));
  EXPECT_EQ(d.frame().categoryOptionOn(), -1);
  EXPECT_EQ(d.frame().propertyOptionOn(), -1);
  const QStringList categories = {"DDE", "その他", "データ", "フォント", "位置", "動作", "表示", "実行時"};
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(d.text(QString("Option%1").arg(k)), categories[k - 1]);
  const QStringList ddeSlots = {"LinkItem", "LinkMode", "LinkTimeout", "LinkTopic", ""};
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(d.text(QString("Option%1").arg(10 + s)), ddeSlots[s - 1]);
  const QString notes = d.text("Text200");
  EXPECT_TRUE(notes.startsWith(QStringLiteral("[TextBoxTessalin]について\r\n")));
  EXPECT_TRUE(notes.contains(QStringLiteral("\r\n   - 「TextBox Marovin」「TextBox Quelbrin」\r\n")));
  EXPECT_EQ(notes.count(QStringLiteral("\r\n")), 22);
  EXPECT_FALSE(d.prop("Text200", "Locked").toBool());
  for (const char* key : {"Command102", "Command103", "Command101"}) EXPECT_FLOAT_EQ(d.prop(key, "Width").toFloat(), 80.0f);
  EXPECT_EQ(d.text("Command103"), QStringLiteral("Excelの起動"));
  EXPECT_EQ(d.prop("Command103", "Tag").toString(), QStringLiteral("0"));
  EXPECT_FLOAT_EQ(top(d, "Text10"), 250.0f);
  EXPECT_EQ(d.text("Text10"), QStringLiteral("りんご")); // フィールド1 of the first record
  for (const char* parked : {"Text1", "Combo1", "Text5", "Text20", "Data1", "Command31"})
    EXPECT_FLOAT_EQ(top(d, parked), 700.0f) << parked;
  EXPECT_FLOAT_EQ(d.prop("Frame1", "Height").toFloat(), 250.0f);
  EXPECT_EQ(d.prop("Text10", "HelpContextID").toInt(), 1024);
  EXPECT_EQ(d.prop("Text10", "ToolTipText").toString(), QStringLiteral("Text10"));

  // A slot before any category: the DDE text, nothing set up.
  d.click("Option13");
  EXPECT_TRUE(d.text("Text200").startsWith(QStringLiteral("1.[LinkTimeout の説明と主要ポイント]\r\n")));
  EXPECT_FLOAT_EQ(top(d, "Text1"), 700.0f);
  EXPECT_EQ(d.text("Text10"), QString()); // every property Click empties the demo
}

TEST(TextBoxLesson, TheDdeCategoryWaitsForTheExcelKey) {
  LessonDriver d(Z);
  const QString gate = QStringLiteral("DDEの項目\r\r[Excelの起動]キーを押してください。");
  d.click("Option1");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, gate);
  EXPECT_EQ(d.dialogs.boxes[0].style, vb::vbInformation);
  EXPECT_EQ(d.frame().categoryOptionOn(), -1);
  EXPECT_EQ(d.frame().propertyOptionOn(), -1);
  EXPECT_EQ(d.text("Option11"), QStringLiteral("LinkItem"));
  EXPECT_FLOAT_EQ(top(d, "Text1"), 50.0f);
  EXPECT_TRUE(d.prop("Text200", "Locked").toBool());
  EXPECT_FLOAT_EQ(top(d, "Command31"), 700.0f);

  // Under another category the refused Click leaves that category's caption; Reset shows the box twice.
  d.click("Option2");
  d.click("Option1");
  EXPECT_EQ(d.text("Frame2"), QStringLiteral("その他の項目"));
  d.dialogs.boxes.clear();
  d.click("Command101");
  ASSERT_EQ(d.dialogs.boxes.size(), 2u);
  EXPECT_EQ(d.dialogs.boxes[1].prompt, gate);
  EXPECT_EQ(d.frame().categoryOptionOn(), -1);
  EXPECT_EQ(d.frame().propertyOptionOn(), -1);
  EXPECT_EQ(d.text("Text200"), QString());
  EXPECT_EQ(d.text("Option11"), QStringLiteral("Alignment"));
}

TEST(TextBoxLesson, TheExcelKeyStartsTheSpreadsheetAndTheDdeModesWork) {
  LessonDriver d(Z);
  d.click("Command103");
  EXPECT_TRUE(d.dialogs.boxes.empty());
  EXPECT_EQ(d.prop("Command103", "Tag").toString(), QStringLiteral("1"));
  EXPECT_EQ(d.prop("Text10", "LinkTopic").toString(), QStringLiteral("Excel|Sheet1"));
  EXPECT_EQ(d.prop("Text10", "LinkItem").toString(), QStringLiteral("R1C1"));
  EXPECT_EQ(d.prop("Text10", "LinkMode").toInt(), 2);
  EXPECT_EQ(d.prop("Text20", "LinkMode").toInt(), 3);
  EXPECT_EQ(d.text("Text10"), QStringLiteral("Text10"));

  d.click("Option1");
  EXPECT_TRUE(d.dialogs.boxes.empty());
  EXPECT_EQ(d.frame().propertyOptionOn(), 1);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("R1C1"));
  EXPECT_FLOAT_EQ(top(d, "Command31"), 380.0f);
  EXPECT_EQ(d.text("Command31"), QStringLiteral("DDE"));
  EXPECT_TRUE(d.prop("Text200", "Locked").toBool());

  SheetCell r1c1("Excel|Sheet1", "R1C1");
  // 2 manual: the cell's value comes only with the DDE key.
  r1c1.type("manual");
  d.click("Option11");
  EXPECT_EQ(d.text("Text10"), QString());
  d.click("Command31");
  EXPECT_EQ(d.text("Text10"), QStringLiteral("manual"));

  // 1 automatic: every change of the cell arrives by itself.
  d.click("Option12");
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("2-手動"));
  setChoice(d, "1-自動");
  EXPECT_EQ(d.prop("Text10", "LinkMode").toInt(), 1);
  r1c1.type("automatic");
  EXPECT_TRUE(waitFor([&] { return d.text("Text10") == QStringLiteral("automatic"); }));

  // 3 notify: a box per change, the value only with the DDE key.
  d.click("Option12");
  setChoice(d, "3-通知");
  d.click("Option12"); // the demo empty again
  r1c1.type("notified");
  ASSERT_TRUE(waitFor([&] { return !d.dialogs.boxes.empty(); }));
  EXPECT_EQ(d.dialogs.boxes.back().prompt, LinkNotifyText);
  EXPECT_EQ(d.text("Text10"), QString());
  d.click("Command31");
  EXPECT_EQ(d.text("Text10"), QStringLiteral("notified"));

  // 0 none: the DDE key does nothing; LinkItem brings back mode 2 and moves the link.
  setChoice(d, "0-なし");
  EXPECT_EQ(d.prop("Text10", "LinkMode").toInt(), 0);
  d.click("Option11");
  d.click("Command31");
  EXPECT_EQ(d.text("Text10"), QString());
  SheetCell r2c2("Excel|Sheet1", "R2C2");
  r2c2.type("second cell");
  const size_t boxes = d.dialogs.boxes.size();
  setEntry(d, "R2C2");
  EXPECT_EQ(d.dialogs.boxes.size(), boxes);
  EXPECT_EQ(d.prop("Text10", "LinkMode").toInt(), 2);
  EXPECT_EQ(d.prop("Text10", "LinkItem").toString(), QStringLiteral("R2C2"));
  d.click("Command31");
  EXPECT_EQ(d.text("Text10"), QStringLiteral("second cell"));

  // LinkTopic moves the link to another sheet.
  SheetCell sheet2("Excel|Sheet2", "R2C2");
  sheet2.type("on sheet 2");
  d.click("Option14");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Excel|Sheet1"));
  setEntry(d, "Excel|Sheet2");
  EXPECT_EQ(d.dialogs.boxes.size(), boxes);
  d.click("Command31");
  EXPECT_EQ(d.text("Text10"), QStringLiteral("on sheet 2"));

  // LinkTimeout shows the current value, and takes an Integer.
  d.click("Option13");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("50"));
  setEntry(d, "-1");
  EXPECT_EQ(d.prop("Text10", "LinkTimeout").toInt(), -1);
}

// Bad input is the run-time error box, and nothing of the link is written.
TEST(TextBoxLesson, BadDdeEntriesWriteNothing) {
  LessonDriver d(Z);
  d.click("Command103");
  d.click("Option1");
  const struct {
    int slot;
    QString entry;
    int error;
  } cases[] = {
      {1, "R1C1\")][EXEC(\"xterm\")][SELECT(\"R1C1", 285},
      {1, "Sheet1", 285},
      {1, "", 285},
      {3, "32768", 6},
      {3, "abc", 13},
      {4, "Word|Document1", 282},
      {4, "no bar", 282},
  };
  for (const auto& c : cases) {
    d.click(QString("Option%1").arg(10 + c.slot));
    const QVariantList before = {d.prop("Text10", "LinkTopic"), d.prop("Text10", "LinkItem"),
                                 d.prop("Text10", "LinkMode"), d.prop("Text10", "LinkTimeout")};
    d.dialogs.boxes.clear();
    setEntry(d, c.entry);
    ASSERT_EQ(d.dialogs.boxes.size(), 1u) << c.entry.toStdString();
    EXPECT_EQ(errorNumber(d.dialogs.boxes[0]), c.error) << c.entry.toStdString();
    const QVariantList after = {d.prop("Text10", "LinkTopic"), d.prop("Text10", "LinkItem"),
                                d.prop("Text10", "LinkMode"), d.prop("Text10", "LinkTimeout")};
    EXPECT_EQ(after, before) << c.entry.toStdString();
  }
  // The link still works after the refusals.
  SheetCell("Excel|Sheet1", "R1C1").type("still linked");
  d.click("Command31");
  EXPECT_EQ(d.text("Text10"), QStringLiteral("still linked"));
}

// A spreadsheet that stops answering: one Set waits no longer than LinkTimeout, shows one box and
// leaves the link as it was.
TEST(TextBoxLesson, AStoppedSpreadsheetRefusesOneSetWithinItsTimeout) {
  LessonDriver d(Z);
  d.click("Command103");
  d.click("Option1");
  d.click("Option13");
  setEntry(d, "20"); // two seconds
  ASSERT_TRUE(d.dialogs.boxes.empty());
  const qint64 sheet = vb::startedPrograms().last();
  ::kill(pid_t(sheet), SIGSTOP);
  const struct {
    int slot;
    const char* entry;
  } cases[] = {{4, "Excel|Sheet2"}, {1, "R2C2"}};
  for (const auto& c : cases) {
    d.click(QString("Option%1").arg(10 + c.slot));
    const QVariantList before = {d.prop("Text10", "LinkTopic"), d.prop("Text10", "LinkItem"), d.prop("Text10", "LinkMode")};
    d.dialogs.boxes.clear();
    QElapsedTimer clock;
    clock.start();
    setEntry(d, QString::fromLatin1(c.entry));
    EXPECT_LT(clock.elapsed(), 2000 + 5000) << c.entry;
    EXPECT_EQ(d.dialogs.boxes.size(), 1u) << c.entry;
    const QVariantList after = {d.prop("Text10", "LinkTopic"), d.prop("Text10", "LinkItem"), d.prop("Text10", "LinkMode")};
    EXPECT_EQ(after, before) << c.entry;
  }
  ::kill(pid_t(sheet), SIGCONT);
}

namespace {
// Boxes that stay open while the test makes the spreadsheet change again.
class OpenBoxes : public ScriptedDialogs {
public:
  int open = 0, most = 0;
  std::function<void()> whileOpen;
  int messageBox(const QString& prompt, int style, const QString& title) override {
    most = std::max(most, ++open);
    if (auto during = std::exchange(whileOpen, {})) during();
    --open;
    return ScriptedDialogs::messageBox(prompt, style, title);
  }
};
} // namespace

TEST(TextBoxLesson, OneLinkNotifyBoxAtATime) {
  LessonDriver d(Z);
  OpenBoxes boxes;
  vb::setDialogService(&boxes);
  d.click("Command103");
  d.click("Option1");
  d.click("Option12");
  setChoice(d, "3-通知");
  SheetCell cell("Excel|Sheet1", "R1C1");
  boxes.whileOpen = [&] {
    cell.type("second");
    cell.type("third");
    QTest::qWait(300);
  };
  cell.type("first");
  ASSERT_TRUE(waitFor([&] { return boxes.boxes.size() >= 2; }));
  QTest::qWait(300);
  EXPECT_EQ(boxes.most, 1);
  EXPECT_EQ(boxes.boxes.size(), 2u); // the notices during the box make one more
  for (const auto& b : boxes.boxes) EXPECT_EQ(b.prompt, LinkNotifyText);
  vb::setDialogService(&d.dialogs);
}

// A spreadsheet that sends a change notice of the cell and answers the DDE key 0.4 s later: the
// real LinkNotify box takes a key or a click and the answer still arrives.
TEST(TextBoxLesson, ALinkNotifyBoxRaisedWhileTheDdeKeyWaitsTakesKeysAndClicks) {
  LessonDriver d(Z);
  QProcess peer;
  peer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/dde_peer"), {QStringLiteral("notifying")});
  ASSERT_TRUE(peer.waitForReadyRead(20000));
  ASSERT_EQ(peer.readLine().trimmed(), "ready");
  d.click("Command103"); // the spreadsheet started finds "Excel" answered already
  d.click("Option1");
  d.click("Option12");
  setChoice(d, "3-通知");
  ASSERT_EQ(d.prop("Text10", "LinkMode").toInt(), 3);
  vb::setDialogService(&vb::qtDialogService());
  const struct {
    const char* how;
    std::function<void(QMessageBox*)> close;
  } cases[] = {
      {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }},
      {"a click on OK",
       [](QMessageBox* box) {
         QAbstractButton* ok = box->button(QMessageBox::Ok);
         QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
       }},
  };
  for (const auto& c : cases) {
    d.click("Option12"); // the demo empty again
    QStringList shown;
    bool forced = false;
    QElapsedTimer since;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      if (!since.isValid()) {
        since.start();
        shown << box->text();
      }
      c.close(box);
      if (QApplication::activeModalWidget() == box && since.elapsed() > 3000) { // deaf to the user
        forced = true;
        box->done(0);
      }
    });
    closer.start(100);
    d.click("Command31");
    EXPECT_TRUE(waitFor([&] { return since.isValid() && !QApplication::activeModalWidget(); })) << c.how;
    EXPECT_FALSE(forced) << c.how;
    ASSERT_EQ(shown.size(), 1) << c.how;
    EXPECT_TRUE(shown[0].contains(QStringLiteral("LinkNotify"))) << c.how;
    EXPECT_EQ(d.text("Text10"), QStringLiteral("answered")) << c.how;
  }
  vb::setDialogService(&d.dialogs);
  peer.kill();
  peer.waitForFinished();
}

TEST(TextBoxLesson, AFailedStartIsReportedAndLaterDdeFailuresAreErrorBoxes) {
  LessonDriver d(Z);
  QFile::remove(vb::drives::toLocal(QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\EXCEL.EXE")));
  d.click("Command103");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(errorNumber(d.dialogs.boxes[0]), 53);
  EXPECT_EQ(d.prop("Command103", "Tag").toString(), QStringLiteral("1")); // the flag comes first
  EXPECT_EQ(d.prop("Text10", "LinkMode").toInt(), 0);

  d.click("Option1"); // the category opens all the same
  EXPECT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.frame().categoryOptionOn(), 0);
  d.click("Command31"); // mode 0: nothing
  EXPECT_EQ(d.dialogs.boxes.size(), 1u);
  setEntry(d, "R2C2");
  ASSERT_EQ(d.dialogs.boxes.size(), 2u);
  EXPECT_EQ(errorNumber(d.dialogs.boxes[1]), 282);
  EXPECT_EQ(d.prop("Text10", "LinkItem").toString(), QString());
}

TEST(TextBoxLesson, TheDataCategoryMovesAndReportsDataChanged) {
  LessonDriver d(Z);
  d.click("Option3");
  EXPECT_EQ(d.frame().propertyOptionOn(), 1);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("フィールド1"));
  EXPECT_EQ(d.text("Text10"), QStringLiteral("a1"));
  EXPECT_EQ(d.text("Text5"), QStringLiteral("1"));
  EXPECT_FLOAT_EQ(top(d, "Text5"), 200.0f);
  EXPECT_FLOAT_EQ(top(d, "Data1"), 360.0f);
  EXPECT_FLOAT_EQ(top(d, "Text2"), 400.0f);
  EXPECT_EQ(d.text("Text2"), QStringLiteral("DataChanged = True"));
  EXPECT_EQ(d.text("Command101"), QStringLiteral("ﾌﾗｸﾞ ｸﾘｱｰ"));

  // Leaving the record: Validate reports the record left, the filling the new one.
  QStringList lines;
  auto* data = d.form().find<vb::Data>("Data1");
  data->onValidate = [&, lesson = data->onValidate](vb::Integer& action, vb::Integer& save) {
    lesson(action, save);
    lines << d.text("Text2");
  };
  d.setProp("Text2", "Text", QString());
  clickDataButton(d, "Next");
  lines << d.text("Text2");
  EXPECT_EQ(lines, QStringList({"DataChanged = True", "DataChanged = False"}));
  EXPECT_EQ(d.text("Text10"), QStringLiteral("みかん"));
  EXPECT_EQ(d.text("Text5"), QStringLiteral("2"));
  // The lesson's own "a1" and the emptied demo were not written into the first record.
  clickDataButton(d, "First");
  EXPECT_EQ(d.text("Text10"), QStringLiteral("りんご"));

  // Another field from the next filling on.
  setEntry(d, "フィールド3");
  EXPECT_EQ(d.prop("Text10", "DataField").toString(), QStringLiteral("フィールド3"));
  clickDataButton(d, "Next");
  EXPECT_EQ(d.text("Text10"), QStringLiteral("愛媛"));

  // A field the table lacks is refused; the binding stays.
  d.dialogs.boxes.clear();
  setEntry(d, "フィールド9");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(errorNumber(d.dialogs.boxes[0]), 3265);
  EXPECT_EQ(d.prop("Text10", "DataField").toString(), QStringLiteral("フィールド3"));

  // What the user types is saved as the data control saves it.
  d.type("Text10", "typed");
  clickDataButton(d, "Last");
  clickDataButton(d, "Previous");
  clickDataButton(d, "Previous");
  clickDataButton(d, "Previous");
  EXPECT_EQ(d.text("Text5"), QStringLiteral("2"));
  EXPECT_EQ(d.text("Text10"), QStringLiteral("typed"));

  // A slot Click gives the Reset key its caption back; the other slots.
  d.dialogs.boxes.clear();
  d.click("Option12");
  EXPECT_EQ(d.text("Command101"), QStringLiteral("リセット"));
  d.click("Option13");
  d.click("Option14");
  ASSERT_EQ(d.dialogs.boxes.size(), 2u);
  EXPECT_EQ(d.dialogs.boxes[0].prompt, QStringLiteral("DataFormatの値は\r\rこの例では設定されません。 "));
  EXPECT_EQ(d.dialogs.boxes[1].prompt, QStringLiteral("DataMemberの値は\r\rこの例では設定されません。 "));
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Data1"));
  d.click("Command102");
  EXPECT_EQ(d.dialogs.boxes.back().prompt,
            QStringLiteral("DataSourceプロパティ\r\r動作中の読み取りおよび\r\r書き込みはできません。"));

  // The 実行時 DataChanged slot: typing shows True, Set clears it.
  d.choose(8, 2);
  EXPECT_EQ(d.text("Command101"), QStringLiteral("ﾌﾗｸﾞ ｸﾘｱｰ"));
  EXPECT_FLOAT_EQ(top(d, "Text2"), 50.0f);
  d.type("Text10", "x");
  EXPECT_EQ(d.text("Text2"), QStringLiteral("DataChanged = True"));
  d.click("Command102");
  EXPECT_EQ(d.text("Text2"), QStringLiteral("DataChanged = False"));
}

// An edit the database refuses while another program locks it stays in the boxes, on its record,
// and goes into that record once the lock has ended.
TEST(TextBoxLesson, AnEditALockedDatabaseRefusesStaysOnItsRecord) {
  LessonDriver d(Z);
  d.click("Option3");
  d.type("Text10", "edited");
  OtherProgram other(vb::drives::toLocal(QStringLiteral("C:\\Quibbet_file12\\DB-Text10o.mdb")));
  ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
  d.dialogs.boxes.clear();
  clickDataButton(d, "Next");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(errorNumber(d.dialogs.boxes[0]), 3218);
  EXPECT_EQ(d.text("Text10"), QStringLiteral("edited"));
  EXPECT_EQ(d.text("Text5"), QStringLiteral("1"));
  EXPECT_EQ(d.text("Text2"), QStringLiteral("DataChanged = True"));
  EXPECT_EQ(d.form().find<vb::Data>("Data1")->AbsolutePosition(), 0);
  ASSERT_TRUE(other.exec("ROLLBACK"));
  clickDataButton(d, "Next");
  EXPECT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(d.text("Text10"), QStringLiteral("みかん"));
  EXPECT_EQ(d.text("Text5"), QStringLiteral("2"));
  clickDataButton(d, "First");
  EXPECT_EQ(d.text("Text10"), QStringLiteral("edited"));
}

// A database that is a second name of a file outside drive C: is read, never written: the edit is
// refused as on a read-only database, stays in the box, and the file outside stays as it was.
TEST(TextBoxLesson, ADatabaseWithASecondNameOutsideTheDriveIsNeverWritten) {
  QTemporaryDir outside;
  const QString outsideFile = outside.path() + "/DB-Text10o.mdb";
  QByteArray before;
  LessonDriver d(Z, [&] {
    ASSERT_TRUE(QFile::rename(lessonDatabase(), outsideFile));
    ASSERT_EQ(::link(QFile::encodeName(outsideFile).constData(), QFile::encodeName(lessonDatabase()).constData()), 0);
    before = contents(outsideFile);
  });
  d.click("Option3");
  d.type("Text10", "edited");
  d.dialogs.boxes.clear();
  clickDataButton(d, "Next");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(errorNumber(d.dialogs.boxes[0]), 3027);
  EXPECT_EQ(d.text("Text10"), QStringLiteral("edited"));
  EXPECT_EQ(d.text("Text5"), QStringLiteral("1"));
  EXPECT_EQ(contents(outsideFile), before);
}

// Another program swaps the database for a link to a file outside drive C: and back, over and
// over, while the lesson opens it and the user edits and moves on: whichever the lesson finds, the
// file outside is never written.
TEST(TextBoxLesson, ADatabaseSwappedForALinkWhileOpeningNeverLeadsAWriteOutside) {
  QTemporaryDir drive, outside;
  const QString outsideFile = outside.path() + "/outside.mdb";
  QByteArray before;
  std::unique_ptr<Swapper> swapper;
  for (int run = 0; run < 60; ++run) {
    LessonDriver d(
        Z,
        [&] {
          if (swapper) return;
          ASSERT_TRUE(QFile::copy(lessonDatabase(), outsideFile));
          before = contents(outsideFile);
          swapper = std::make_unique<Swapper>(lessonDatabase(), outsideFile);
          ASSERT_TRUE(swapper->running());
        },
        drive.path());
    d.click("Option3");
    d.type("Text10", QStringLiteral("edited %1").arg(run));
    clickDataButton(d, "Next");
    ASSERT_EQ(contents(outsideFile), before) << "run " << run;
  }
  swapper.reset();
  EXPECT_EQ(contents(outsideFile), before);
}

// Another program may put a trigger into the database while the lesson has it open, one that
// would never end, build a huge text or make one long function call: the edit and the next arrow
// answer with the run time's error for a damaged database before anything of it runs, and the
// record stays, with the typed text.
TEST(TextBoxLesson, ATriggerPastItsBoundsIsAnErrorBoxAndTheRecordStays) {
  const struct {
    const char* what;
    const char* body;
  } cases[] = {
      {"never ends", "SELECT (WITH RECURSIVE c(x) AS (VALUES(1) UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c)"},
      {"a huge text",
       "SELECT (WITH RECURSIVE c(s, n) AS (VALUES('x', 0) UNION ALL SELECT s || s, n + 1 FROM c WHERE n < 29) "
       "SELECT max(length(s)) FROM c)"},
      {"one long call", "SELECT length(printf('%.*c', 2000000000, 'x'))"},
  };
  for (const auto& c : cases) {
    LessonDriver d(Z);
    d.click("Option3");
    d.type("Text10", "edited");
    {
      OtherProgram other(lessonDatabase());
      const QString sql = QStringLiteral("CREATE TRIGGER t AFTER UPDATE ON table1 BEGIN %1; END");
      ASSERT_TRUE(other.exec(sql.arg(QLatin1String(c.body))));
    }
    d.dialogs.boxes.clear();
    QElapsedTimer clock;
    clock.start();
    clickDataButton(d, "Next");
    EXPECT_LT(clock.elapsed(), 60000) << c.what; // only that it answers: the refusal takes milliseconds
    ASSERT_EQ(d.dialogs.boxes.size(), 1u) << c.what;
    EXPECT_EQ(errorNumber(d.dialogs.boxes[0]), 3343) << c.what;
    EXPECT_EQ(d.text("Text10"), QStringLiteral("edited")) << c.what;
    EXPECT_EQ(d.text("Text5"), QStringLiteral("1")) << c.what;
    EXPECT_EQ(d.text("Text2"), QStringLiteral("DataChanged = True")) << c.what;
    EXPECT_EQ(d.form().find<vb::Data>("Data1")->AbsolutePosition(), 0) << c.what;
  }
}

// Another program may make table1 again while the lesson shows it, its last field now a generated
// column calling one long function: the next arrow, pressed without typing, answers at once with
// the run time's error for a damaged database, and the record stays.
TEST(TextBoxLesson, ATableMadeAgainWithLongWorkIsRefusedAtTheNextArrow) {
  LessonDriver d(Z);
  d.click("Option3");
  const QString shown = d.text("Text10");
  {
    OtherProgram other(lessonDatabase());
    // The last field added once the rows are in: nothing computes it yet.
    ASSERT_TRUE(other.exec("ALTER TABLE table1 RENAME TO old; CREATE TABLE table1 (ID INTEGER PRIMARY KEY, "
                           "フィールド1 TEXT, フィールド2 TEXT, フィールド3 TEXT, フィールド4 TEXT); INSERT INTO table1 "
                           "SELECT ID, フィールド1, フィールド2, フィールド3, フィールド4 FROM old; ALTER TABLE table1 ADD "
                           "COLUMN フィールド5 TEXT AS (length(printf('%.*c', 2000000000, 'x')))"));
  }
  d.dialogs.boxes.clear();
  QElapsedTimer clock;
  clock.start();
  clickDataButton(d, "Next");
  EXPECT_LT(clock.elapsed(), 20000); // only that it answers: the refusal takes milliseconds
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(errorNumber(d.dialogs.boxes[0]), 3343);
  EXPECT_EQ(d.text("Text10"), shown);
  EXPECT_EQ(d.text("Text5"), QStringLiteral("1"));
  EXPECT_EQ(d.form().find<vb::Data>("Data1")->AbsolutePosition(), 0);
}

// A database whose table carries a CHECK constraint of long function calls (checked with the rest
// of the file when the data control opens it) is the run time's error for a damaged database at
// once: the lesson's start does not wait on it.
TEST(TextBoxLesson, ADatabaseCarryingLongWorkIsRefusedWithoutFreezingTheStart) {
  QStringList calls;
  for (int i = 0; i < 10; ++i) calls << QStringLiteral("length(printf('%.*c', 2000000000, 'x'))");
  QElapsedTimer clock;
  LessonDriver d(Z, [&] {
    OtherProgram other(lessonDatabase());
    ASSERT_TRUE(other.exec("CREATE TABLE other (x); INSERT INTO other VALUES (1); PRAGMA writable_schema = ON"));
    const QString check = QStringLiteral("CREATE TABLE other (x CHECK (%1 > 0))").arg(calls.join(" + "));
    ASSERT_TRUE(other.exec(QStringLiteral("UPDATE sqlite_schema SET sql = '%1' WHERE name = 'other'")
                               .arg(QString(check).replace("'", "''"))));
    clock.start();
  });
  d.click("Option3");
  EXPECT_LT(clock.elapsed(), 60000); // only that it answers: the refusal takes milliseconds
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(errorNumber(d.dialogs.boxes[0]), 3343);
  EXPECT_FALSE(d.form().find<vb::Data>("Data1")->isOpen());
}

// What the lesson writes into the bound boxes itself (the Excel key's texts, DDE fills) shows as
// changed but is never saved into the record.
TEST(TextBoxLesson, TheExcelKeysTextsAndDdeFillsAreNotSaved) {
  LessonDriver d(Z);
  d.click("Option3");
  d.click("Command103");
  EXPECT_EQ(d.text("Text10"), QStringLiteral("Text10"));
  EXPECT_EQ(d.text("Text20"), QStringLiteral("Text20"));
  EXPECT_EQ(d.text("Text2"), QStringLiteral("DataChanged = True"));
  clickDataButton(d, "Next");
  clickDataButton(d, "First");
  EXPECT_EQ(d.text("Text10"), QStringLiteral("りんご"));
  EXPECT_EQ(d.text("Text20"), QStringLiteral("赤"));

  // An automatic link fills the demo while the data control shows.
  d.click("Option1");
  d.click("Option12");
  setChoice(d, "1-自動");
  d.click("Option3");
  SheetCell("Excel|Sheet1", "R1C1").type("from the sheet");
  ASSERT_TRUE(waitFor([&] { return d.text("Text10") == QStringLiteral("from the sheet"); }));
  clickDataButton(d, "Next");
  EXPECT_EQ(d.text("Text10"), QStringLiteral("みかん"));
  clickDataButton(d, "First");
  EXPECT_EQ(d.text("Text10"), QStringLiteral("りんご"));
}

TEST(TextBoxLesson, ValidateCountsOnItsOwn) {
  LessonDriver d(Z);
  QWidget* window = d.form().window();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  d.choose(8, 5); // FontName takes number 13; the count does not
  d.choose(6, 1);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("True"));
  EXPECT_FLOAT_EQ(top(d, "Text1"), 100.0f);
  d.widget("Text10")->setFocus();
  d.widget("Text200")->setFocus();
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Validateイベントが発生しました。N=1"));
  d.widget("Text10")->setFocus();
  d.widget("Command102")->setFocus();
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Validateイベントが発生しました。N=2"));
  d.click("Option13"); // another slot: no count
  d.widget("Text10")->setFocus();
  d.widget("Text200")->setFocus();
  d.click("Option11");
  d.widget("Text10")->setFocus();
  d.widget("Text200")->setFocus();
  EXPECT_EQ(d.text("Text1"), QStringLiteral("Validateイベントが発生しました。N=3"));
}

TEST(TextBoxLesson, PasswordCharAndMaxLength) {
  LessonDriver d(Z);
  d.choose(2, 6);
  EXPECT_EQ(d.prop("Text1", "MaxLength").toInt(), 1);
  d.type("Text1", "*#");
  EXPECT_EQ(d.text("Text1"), QStringLiteral("*"));
  d.click("Command102");
  EXPECT_EQ(d.prop("Text10", "PasswordChar").toString(), QStringLiteral("*"));
  EXPECT_EQ(d.prop("Text1", "MaxLength").toInt(), 0);
  d.type("Text10", "abc");
  EXPECT_EQ(qobject_cast<QLineEdit*>(d.widget("Text10"))->displayText(), QStringLiteral("***"));
  d.choose(2, 6);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("*"));
  d.type("Text1", "");
  d.click("Command102"); // an empty entry turns the placeholder off
  EXPECT_EQ(d.prop("Text10", "PasswordChar").toString(), QString());

  // Leaving the slot without Set: the next entry takes any length.
  d.choose(2, 6);
  d.click("Option12");
  EXPECT_EQ(d.prop("Text1", "MaxLength").toInt(), 0);
  setEntry(d, "1028");
  EXPECT_EQ(d.prop("Text10", "HelpContextID").toInt(), 1028);

  // MaxLength: the click empties the demo; an empty entry writes nothing; 5 limits typing.
  d.choose(6, 7);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("0"));
  setEntry(d, "");
  EXPECT_EQ(d.prop("Text10", "MaxLength").toInt(), 0);
  setEntry(d, "5");
  d.type("Text10", "abcdefg");
  EXPECT_EQ(d.text("Text10"), QStringLiteral("abcde"));
  d.dialogs.boxes.clear();
  setEntry(d, "-1");
  ASSERT_EQ(d.dialogs.boxes.size(), 1u);
  EXPECT_EQ(errorNumber(d.dialogs.boxes[0]), 380);
  EXPECT_EQ(d.prop("Text10", "MaxLength").toInt(), 5);
}

// Alignment on the one-line demo: the text stands at the right edge, and the panel is locked.
TEST(TextBoxLesson, AlignmentMovesTheTextOfTheOneLineDemo) {
  LessonDriver d(Z);
  d.click("Option2");
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("0-左揃え"));
  EXPECT_TRUE(d.prop("Text200", "Locked").toBool());
  auto inkAt = [&](bool rightHalf) {
    const QImage image = d.widget("Text10")->grab().toImage();
    int ink = 0;
    for (int y = 2; y < image.height() - 2; ++y)
      for (int x = rightHalf ? image.width() / 2 : 4; x < (rightHalf ? image.width() - 4 : image.width() / 2); ++x)
        ink += qGray(image.pixel(x, y)) < 100;
    return ink;
  };
  d.type("Text10", "WWW");
  EXPECT_GT(inkAt(false), 0);
  EXPECT_EQ(inkAt(true), 0);
  d.type("Combo1", "1");
  d.click("Command102"); // no entry: nothing changes
  EXPECT_EQ(d.prop("Text10", "Alignment").toInt(), 0);
  setChoice(d, "1-右揃え");
  EXPECT_EQ(d.prop("Text10", "Alignment").toInt(), 1);
  d.click("Option12");
  EXPECT_FALSE(d.prop("Text200", "Locked").toBool());
  d.type("Text10", "WWW");
  EXPECT_EQ(inkAt(false), 0);
  EXPECT_GT(inkAt(true), 0);
}

TEST(TextBoxLesson, BehaviourSlotsReadTheDesignValues) {
  LessonDriver d(Z);
  d.choose(6, 5);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("3-オフ固定"));
  d.choose(6, 12);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("3-両方"));
  d.click("Command102");
  EXPECT_EQ(d.dialogs.boxes.back().prompt,
            QStringLiteral("ScrollBarsプロパティ\r\r動作中の書き込みはできません。\r\r実行時には値の取得のみ可能です。"));
  d.choose(6, 13);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("4"));
  d.choose(6, 8);
  EXPECT_FLOAT_EQ(top(d, "Text10"), 150.0f);
  EXPECT_FLOAT_EQ(top(d, "Text30"), 250.0f);

  // OLE modes: each box on its own; the drop slot makes both boxes drag sources.
  d.choose(6, 9);
  EXPECT_FLOAT_EQ(top(d, "Text20"), 330.0f);
  EXPECT_EQ(d.text("Combo2"), QStringLiteral("0-手動"));
  d.type("Combo1", "x");
  d.selectEntry("Combo2", "1-自動");
  d.click("Command102");
  EXPECT_EQ(d.prop("Text10", "OLEDragMode").toInt(), 0);
  EXPECT_EQ(d.prop("Text20", "OLEDragMode").toInt(), 1);
  d.choose(6, 10);
  EXPECT_EQ(d.prop("Text10", "OLEDragMode").toInt(), 1);
  d.choose(6, 9);
  EXPECT_EQ(d.text("Combo1"), QStringLiteral("1-自動"));
  EXPECT_EQ(d.text("Combo2"), QStringLiteral("1-自動"));

  // The multi-line Text20 drags its selection only in mode 1: in mode 0 a press in the
  // selection places the caret.
  auto* edit = qobject_cast<QPlainTextEdit*>(d.widget("Text20"));
  ASSERT_NE(edit, nullptr);
  for (int mode : {1, 0}) {
    d.setProp("Text20", "OLEDragMode", mode);
    d.setProp("Text20", "Text", QStringLiteral("drag me"));
    edit->selectAll();
    const QPoint inside = edit->cursorRect(edit->document()->find(QStringLiteral("me"))).center();
    QTest::mousePress(edit->viewport(), Qt::LeftButton, {}, inside);
    EXPECT_EQ(edit->textCursor().hasSelection(), mode == 1) << mode;
    QTest::mouseRelease(edit->viewport(), Qt::LeftButton, {}, inside);
  }
}

TEST(TextBoxLesson, TheSelectionSearch) {
  LessonDriver d(Z);
  const struct {
    int slot;
    QString result;
  } cases[] = {{11, "検索文字の長さは2です。"}, {12, "検索文字の先頭は1番地です。"}, {13, "検索文字はbcです。"}};
  for (const auto& c : cases) {
    d.choose(8, c.slot);
    EXPECT_FLOAT_EQ(top(d, "Command7"), 50.0f);
    d.type("Text10", "abcabc");
    d.type("Text1", "bc");
    d.click("Command7");
    EXPECT_EQ(d.text("Text2"), c.result);
    EXPECT_EQ(d.prop("Text10", "SelStart").toInt(), 1);
    EXPECT_EQ(d.prop("Text10", "SelLength").toInt(), 2);
  }
  // The Set key asks by input box; case counts; an empty demo finds nothing.
  d.dialogs.inputs.push_back("ABC");
  d.click("Command102");
  EXPECT_EQ(d.dialogs.inputBoxes.back()[0], QStringLiteral("検索文字列を入力してください。"));
  EXPECT_EQ(d.text("Text1"), QStringLiteral("ABC"));
  EXPECT_EQ(d.dialogs.boxes.back().prompt, QStringLiteral("検索文字列は見つかりませんでした。"));
  EXPECT_EQ(d.dialogs.boxes.back().style, vb::vbOKOnly);
  d.choose(8, 1);
  d.choose(8, 3);
  d.click("Command102"); // Cancel: the empty text, in an empty demo
  EXPECT_EQ(d.dialogs.boxes.back().prompt, QStringLiteral("検索文字列は見つかりませんでした。"));
  // A hidden demo is searched and selected without the focus.
  d.choose(8, 12);
  d.setProp("Text10", "Visible", false);
  d.setProp("Text10", "Text", QStringLiteral("xyz"));
  d.type("Text1", "z");
  const size_t boxes = d.dialogs.boxes.size();
  d.click("Command7");
  EXPECT_EQ(d.dialogs.boxes.size(), boxes);
  EXPECT_EQ(d.text("Text2"), QStringLiteral("検索文字の先頭は2番地です。"));
  d.setProp("Text10", "Visible", true);
  // hWnd: the number alone.
  d.choose(8, 9);
  EXPECT_FLOAT_EQ(top(d, "Text10"), 50.0f);
  d.click("Command102");
  EXPECT_EQ(d.text("Text1"), QString::number(d.prop("Text10", "hWnd").toInt()));
}

// Every explanation: its heading, its number of lines and its closing blanks.
TEST(TextBoxLesson, EveryTextHasItsHeadingLinesAndEnding) {
  const struct {
    int category;
    const char* property;
    int lines;
    const char* ending = "   ";
  } texts[] = {
      {1, "LinkItem", 7},        {1, "LinkMode", 13, " "},   {1, "LinkTimeout", 8, " "}, {1, "LinkTopic", 8},
      {2, "Alignment", 8},       {2, "HelpContextID", 10},   {2, "Index", 6},            {2, "MouseIcon", 7},
      {2, "MousePointer", 6},    {2, "PasswordChar", 10},    {2, "Tag", 9},              {2, "Text", 8},
      {2, "ToolTipText", 7},     {2, "WhatsThisHelpID", 15, "  "},                       {2, "Name", 9},
      {3, "DataField", 9},       {3, "DataFormat", 4},       {3, "DataMember", 4},       {3, "DataSource", 4},
      {4, "Font", 9},            {5, "Height", 8},           {5, "Left", 9},             {5, "Top", 9},
      {5, "Width", 8},           {6, "CausesValidation", 10}, {6, "DragIcon", 9},        {6, "DragMode", 8},
      {6, "Enabled", 8},         {6, "IMEMode", 7},          {6, "Locked", 10},          {6, "MaxLength", 7},
      {6, "MultiLine", 8},       {6, "OLEDragMode", 10},     {6, "OLEDropMode", 10},     {6, "RightToLeft", 5},
      {6, "ScrollBars", 8},      {6, "TabIndex", 9},         {6, "TabStop", 9},          {6, "Visible", 8},
      {7, "Appearance", 9},      {7, "BackColor", 10},       {7, "BorderStyle", 6},      {7, "ForeColor", 10},
      {7, "HideSelection", 9},   {8, "Container", 7},        {8, "DataChanged", 12},     {8, "FontBold", 7},
      {8, "FontItalic", 7},      {8, "FontName", 6},         {8, "FontSize", 6},         {8, "FontStrikethru", 7},
      {8, "FontUnderline", 7},   {8, "hWnd", 9},             {8, "Parent", 8},           {8, "SelLength", 9},
      {8, "SelStart", 8},        {8, "SelText", 8},
  };
  LessonDriver d(Z);
  qsizetype properties = 0;
  for (const auto& c : d.frame().content().categories) properties += c.rows.size();
  EXPECT_EQ(properties, qsizetype(std::size(texts))); // the table names every property
  for (const auto& t : texts) {
    const auto& rows = d.frame().content().categories[t.category - 1].rows;
    int slot = 0;
    for (int s = 0; s < rows.size(); ++s)
      if (rows[s].name == QLatin1String(t.property)) slot = s + 1;
    ASSERT_GT(slot, 0) << t.property;
    // DDE's texts follow Frame2's caption, which names DDE on the first screen.
    if (t.category == 1)
      d.click(QString("Option%1").arg(10 + slot));
    else
      d.choose(t.category, slot);
    const QStringList lines = d.text("Text200").split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), t.lines + 1) << t.property;
    EXPECT_EQ(lines.first(), QStringLiteral("1.[%1 の説明と主要ポイント]").arg(t.property));
    EXPECT_EQ(lines.last(), QString::fromLatin1(t.ending)) << t.property;
  }
}

// The window has neither a maximise nor a minimise button; keys and boxes as designed.
TEST(TextBoxLesson, DesignValues) {
  LessonDriver d(Z);
  std::vector<DesignValue> table = frameDesignValues();
  table.insert(table.end(), {{"Form1", "MaxButton", false},       {"Form1", "MinButton", false},
                             {"Command102", "BackColor", 0xC0E0FF}, {"Command103", "BackColor", 0x80FFFF},
                             {"Command103", "Style", 1},            {"Command31", "BackColor", 0x80FF80},
                             {"Command31", "Style", 1},             {"Command5", "BackColor", 0x80FFFF},
                             {"Command6", "BackColor", 0xC0C0FF},   {"Command7", "BackColor", 0x80FF80},
                             {"Command8", "BackColor", 0xFFFF80},   {"Text10", "ScrollBars", 3},
                             {"Text20", "MultiLine", true},         {"Text30", "MultiLine", true},
                             {"Text30", "Text", "Text30"},          {"Text40", "Text", "Text40"},
                             {"Text40", "HideSelection", false},    {"Label8", "Caption", "Text10"},
                             {"Label9", "Caption", "Text20"},       {"Label8", "BackColor", 0xC0FFC0},
                             {"Label9", "BackColor", 0xC0FFC0},     {"Label8", "ForeColor", 0xFF0000},
                             {"Label9", "ForeColor", 0xFF0000}});
  expectDesignValues(d, table);
}
