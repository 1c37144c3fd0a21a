#include "platform/toolbox.h"
#include "platform/convert.h"
#include "platform/datacontrol.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/data/parsework.h"
#include "platform/data/sqlitefiles.h"
#include "platform/data/statementtime.h"
#include "platform/report.h"
#include "tests/support/driver.h"
#include "tests/support/errorof.h"
#include "tests/support/fifowatchdog.h"
#include "tests/support/otherprogram.h"
#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtEndian>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <spawn.h>
#include <thread>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vb;

namespace {

// A statement run on a database file through a connection of the test's own.
class Connection {
public:
  explicit Connection(const QString& path) {
    sqlite3_open(QFile::encodeName(path).constData(), &m_db);
    sqlite3_busy_timeout(m_db, 5000);
  }
  ~Connection() { sqlite3_close(m_db); }
  // Closed as a writer that ends without folding its WAL into the database.
  void leaveWalOnClose() { sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }
  bool exec(const QString& sql) {
    return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  QString value(const QString& sql) {
    sqlite3_stmt* q = nullptr;
    QString value = QStringLiteral("<none>");
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
      value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    sqlite3_finalize(q);
    return value;
  }

private:
  sqlite3* m_db = nullptr;
};

// The bytes of a literal, NULs inside it included.
template <size_t N>
QByteArray bytes(const char (&text)[N]) {
  return QByteArray(text, qsizetype(N - 1));
}

// Puts each text in the schema as the definition of the table or index its name gives (or as
// another column of its row), bytes as they are (a NUL included), without SQLite parsing them; the
// schema's version moves on.
void rewriteSchema(const QString& file, const QList<std::pair<QByteArray, QByteArray>>& rows,
                   const QByteArray& column = "sql") {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &q, nullptr), SQLITE_OK);
  sqlite3_step(q);
  const QByteArray version = QByteArray::number(sqlite3_column_int(q, 0) + 1);
  sqlite3_finalize(q);
  // Nothing here outlives the machine: no wait for the disk.
  sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA writable_schema = ON; BEGIN", nullptr, nullptr, nullptr);
  const QByteArray update = "UPDATE sqlite_schema SET " + column + " = ?1 WHERE name = ?2";
  ASSERT_EQ(sqlite3_prepare_v2(db, update.constData(), -1, &q, nullptr), SQLITE_OK);
  for (const auto& [name, sql] : rows) {
    sqlite3_bind_text(q, 1, sql.constData(), int(sql.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(q, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(q), SQLITE_DONE) << name.constData();
    EXPECT_EQ(sqlite3_changes(db), 1) << name.constData();
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  EXPECT_EQ(sqlite3_exec(db, ("PRAGMA schema_version = " + version + "; COMMIT").constData(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// Puts crafted in the schema as the definition of name (made from plain first, unless plain is
// empty) without SQLite running it, as a file made elsewhere may hold it.
void putInSchema(const QString& file, const QString& plain, const QString& name, const QString& crafted) {
  if (!plain.isEmpty()) {
    ASSERT_TRUE(Connection(file).exec(plain)) << plain.toStdString();
  }
  rewriteSchema(file, {{name.toUtf8(), crafted.toUtf8()}});
}

QByteArray bytesOf(const QString& path, qint64 most = -1) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return most < 0 ? f.readAll() : f.read(most);
}

void putBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// What a writer leaves when it ends in the middle of its transaction after SQLite has moved some
// changed pages into the database: the database half written, its hot journal beside it.
void leaveHotJournal(const QString& file) {
  QByteArray torn, journal;
  {
    Connection c(file);
    ASSERT_TRUE(c.exec("PRAGMA cache_size = 10; BEGIN; UPDATE table1 SET フィールド1 = 'torn'; "
                       "CREATE TABLE big (x); INSERT INTO big VALUES (randomblob(400000))"));
    torn = bytesOf(file);
    journal = bytesOf(file + "-journal");
  } // rolled back
  ASSERT_NE(torn, bytesOf(file));
  ASSERT_FALSE(journal.isEmpty());
  putBytes(file, torn);
  putBytes(file + "-journal", journal);
}

// The pages of a database in WAL mode as its WAL holds them last, in the order a checkpoint
// writes them into the database.
std::map<quint32, QByteArray> walPages(const QString& wal) {
  const QByteArray w = bytesOf(wal);
  std::map<quint32, QByteArray> pages;
  if (w.size() < 32) return pages;
  const qsizetype pageSize = qFromBigEndian<quint32>(w.constData() + 8);
  for (qsizetype at = 32; at + 24 + pageSize <= w.size(); at += 24 + pageSize)
    pages[qFromBigEndian<quint32>(w.constData() + at)] = w.mid(at + 24, pageSize);
  return pages;
}

// A disk whose writes fail while it is set to fail (ENOSPC: full, EIO: broken): the database's
// writes fail as they fail on such a disk.
struct FailingDisk {
  static void fail(int error) { failWritesAt(error ? WriteStep::Write : WriteStep::None, error); }
  ~FailingDisk() { fail(0); }
};

// A window with a data control on a temporary database of three records, and three bound boxes.
struct Fixture {
  QTemporaryDir drive;
  QString file = drive.path() + QStringLiteral("/db/test.mdb");
  ScriptedDialogs dialogs;
  Form form;
  Data* data = new Data(&form, "Data1");
  TextBox* id = new TextBox(&form, "Text5");
  TextBox* demo = new TextBox(&form, "Text10");
  TextBox* second = new TextBox(&form, "Text20");
  QStringList events;

  explicit Fixture(bool withDatabase = true) {
    qputenv("TESSALIN_DRIVE_C", drive.path().toLocal8Bit());
    setDialogService(&dialogs);
    QDir().mkpath(drive.path() + QStringLiteral("/db"));
    if (withDatabase) createDatabase();
    form.window()->resize(655, 510);
    form.Scale(0, 0, 655, 510);
    data->Move(400, 360, 200, 30);
    id->Move(400, 200, 200, 20);
    demo->Move(400, 250, 200, 50);
    second->Move(400, 700, 200, 20);
    const std::pair<TextBox*, const char*> bound[] = {{id, "ID"}, {demo, "フィールド1"}, {second, "フィールド2"}};
    for (auto [box, field] : bound) {
      box->setText(box->Name());
      box->binding().setDataSource(data);
      box->setDataField(QString::fromUtf8(field));
    }
    data->setDatabaseName(QStringLiteral("C:\\DB\\TEST.mdb")); // a drive path, any case
    data->setRecordSource("table1");
    data->onValidate = [this](Integer& action, Integer& save) {
      events << QStringLiteral("Validate %1 %2").arg(action).arg(save);
    };
    data->onReposition = [this] { events << QStringLiteral("Reposition %1").arg(data->AbsolutePosition()); };
    demo->onChange = [this] { events << QStringLiteral("Change %1").arg(CStr(demo->DataChanged())); };
  }
  ~Fixture() { setDialogService(nullptr); }

  void createDatabase(int pageSize = 4096) {
    Connection c(file);
    c.exec(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
    c.exec("CREATE TABLE table1 (ID INTEGER PRIMARY KEY, フィールド1 TEXT, フィールド2 TEXT, フィールド3 TEXT)");
    c.exec("INSERT INTO table1 VALUES (1, 'a-1', 'b-1', 'c-1'), (2, 'a-2', 'b-2', 'c-2'), (3, 'a-3', 'b-3', 'c-3')");
  }

  void load() {
    form.Load();
    form.Show();
    (void)QTest::qWaitForWindowExposed(form.window());
  }
  void press(const char* button) { // the middle of one of the four buttons
    auto* b = data->widget()->findChild<QAbstractButton*>(button);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
  }
  void typeInto(TextBox* box, const QString& text) {
    box->widget()->setFocus();
    QTest::keyClick(box->widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box->widget(), text);
  }
  QString stored(const QString& sql) { return Connection(file).value(sql); }
  QStringList boxNumbers() const {
    QStringList n;
    for (const auto& b : dialogs.boxes) n << b.prompt.section(QLatin1Char('\''), 1, 1);
    return n;
  }
};

} // namespace

TEST(DataControl, OpensAfterLoadAndFillsTheBoundBoxes) {
  Fixture f;
  EXPECT_EQ(f.demo->Text(), "Text10"); // nothing is open before the Load has ended
  f.load();
  EXPECT_TRUE(f.data->isOpen());
  EXPECT_EQ(f.data->RecordCount(), 3);
  EXPECT_EQ(f.id->Text(), "1");
  EXPECT_EQ(f.demo->Text(), "a-1");
  EXPECT_EQ(f.second->Text(), "b-1");
  EXPECT_FALSE(f.demo->DataChanged());
  EXPECT_EQ(f.events, (QStringList{"Change False", "Reposition 0"}));
  EXPECT_TRUE(f.dialogs.boxes.empty());
  EXPECT_EQ(f.data->Caption(), "Data1");
}

TEST(DataControl, ButtonsMoveAndStopAtBothEnds) {
  Fixture f;
  f.load();
  f.events.clear();
  f.press("Previous"); // at the first record: stays there
  EXPECT_EQ(f.data->AbsolutePosition(), 0);
  f.press("Next");
  EXPECT_EQ(f.demo->Text(), "a-2");
  f.press("Last");
  EXPECT_EQ(f.id->Text(), "3");
  f.press("Next"); // at the last record: stays there
  EXPECT_EQ(f.data->AbsolutePosition(), 2);
  EXPECT_EQ(f.demo->Text(), "a-3");
  f.press("First");
  EXPECT_EQ(f.demo->Text(), "a-1");
  EXPECT_EQ(f.events, (QStringList{"Validate 2 0", "Reposition 0", "Validate 3 0", "Change False", "Reposition 1",
                                   "Validate 4 0", "Change False", "Reposition 2", "Validate 3 0", "Reposition 2",
                                   "Validate 1 0", "Change False", "Reposition 0"}));
  // Parked, the control is out of sight and still keeps its record.
  f.data->setTop(700);
  EXPECT_EQ(f.data->AbsolutePosition(), 0);
}

TEST(DataControl, UserEditIsWrittenBackBeforeTheMove) {
  Fixture f;
  f.load();
  f.events.clear();
  f.typeInto(f.demo, "xyz");
  EXPECT_TRUE(f.demo->DataChanged());
  EXPECT_EQ(f.events.last(), "Change True");
  f.events.clear();
  f.press("Next");
  // Validate sees the record being left as changed; the filling then clears the flag.
  EXPECT_EQ(f.events, (QStringList{"Validate 3 -1", "Change False", "Reposition 1"}));
  EXPECT_EQ(f.stored("SELECT フィールド1 FROM table1 WHERE ID = 1"), "xyz");
  EXPECT_EQ(f.stored("SELECT フィールド2 FROM table1 WHERE ID = 1"), "b-1"); // unchanged fields stay
  EXPECT_FALSE(f.demo->DataChanged());
  f.press("Previous");
  EXPECT_EQ(f.demo->Text(), "xyz");
  EXPECT_TRUE(f.dialogs.boxes.empty());
}

TEST(DataControl, TextsSetByTheProgramMarkChangedButAreNotWritten) {
  for (const QString& text : {QString(), QStringLiteral("a1")}) { // a parked box, a preset text
    Fixture f;
    f.load();
    f.demo->setText(text);
    EXPECT_TRUE(f.demo->DataChanged()) << text.toStdString();
    f.press("Next");
    EXPECT_EQ(f.stored("SELECT フィールド1 FROM table1 WHERE ID = 1"), "a-1") << text.toStdString();
  }
}

TEST(DataControl, DataChangedFalseOrSaveFalseWritesNothing) {
  Fixture f;
  f.load();
  f.typeInto(f.demo, "kept back");
  f.demo->setDataChanged(false);
  f.press("Next");
  EXPECT_EQ(f.stored("SELECT フィールド1 FROM table1 WHERE ID = 1"), "a-1");
  f.data->onValidate = [](Integer&, Integer& save) { save = 0; };
  f.typeInto(f.demo, "not saved");
  f.press("Next");
  EXPECT_EQ(f.stored("SELECT フィールド1 FROM table1 WHERE ID = 2"), "a-2");
  f.data->onValidate = [](Integer& action, Integer&) { action = vbDataActionCancel; };
  f.press("First");
  EXPECT_EQ(f.data->AbsolutePosition(), 2);
}

TEST(DataControl, DataFieldIsCheckedAgainstTheTable) {
  Fixture f;
  f.load();
  // A name the table lacks, or one that would be SQL, is refused and the binding stays.
  for (const char* bad : {"フィールド9", "フィールド1\" FROM table1; DROP TABLE table1; --", "ID,フィールド2"}) {
    EXPECT_FALSE(guard([&] { f.demo->setDataField(QString::fromUtf8(bad)); })) << bad;
    EXPECT_EQ(f.demo->DataField(), "フィールド1");
  }
  EXPECT_EQ(f.boxNumbers(), (QStringList{"3265", "3265", "3265"}));
  EXPECT_EQ(f.stored("SELECT count(*) FROM table1"), "3");
  // A field of the table binds from the next filling on.
  f.demo->setDataField("フィールド3");
  EXPECT_EQ(f.demo->Text(), "a-1");
  f.press("Next");
  EXPECT_EQ(f.demo->Text(), "c-2");
  f.demo->setDataField("id"); // names match as the run time matches them, ignoring case
  f.press("Next");
  EXPECT_EQ(f.demo->Text(), "3");
}

TEST(DataControl, DatabasesThatCannotBeOpenedLeaveTheControlEmpty) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> prepare;
    const char* error;
  };
  const Case cases[] = {
      {"missing file", [](Fixture& f) { QFile::remove(f.file); }, "53"},
      {"folder", [](Fixture& f) { QFile::remove(f.file); QDir().mkpath(f.file); }, "75"},
      {"FIFO", [](Fixture& f) { QFile::remove(f.file); ::mkfifo(QFile::encodeName(f.file).constData(), 0600); }, "75"},
      {"a kernel view", [](Fixture& f) { QFile::remove(f.file); QFile::link("/proc/self/status", f.file); }, "75"},
      {"not a database",
       [](Fixture& f) {
         QFile::remove(f.file);
         QFile t(f.file);
         (void)t.open(QIODevice::WriteOnly);
         t.write("ID,フィールド1\r\n1,a\r\n");
       },
       "3343"},
      {"no such table", [](Fixture& f) { f.data->setRecordSource("table2"); }, "3078"},
      // What SQLite would open beside the database on its own.
      {"a FIFO as its journal",
       [](Fixture& f) { ::mkfifo(QFile::encodeName(f.file + "-journal").constData(), 0600); }, "75"},
      {"a folder as its WAL", [](Fixture& f) { QDir().mkpath(f.file + "-wal"); }, "75"},
      {"a damaged page",
       [](Fixture& f) {
         int page = 0;
         {
           Connection c(f.file);
           c.exec("CREATE TABLE other (x); INSERT INTO other VALUES (randomblob(3000))");
           page = c.value("SELECT rootpage FROM sqlite_schema WHERE name = 'other'").toInt();
         }
         QFile file(f.file);
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         file.seek((page - 1) * 4096); // its page header
         file.write(QByteArray(8, '\xff'));
       },
       "3343"},
  };
  for (const Case& c : cases) {
    Fixture f;
    c.prepare(f);
    f.load();
    EXPECT_FALSE(f.data->isOpen()) << c.what;
    EXPECT_EQ(f.boxNumbers(), QStringList{c.error}) << c.what;
    EXPECT_EQ(f.demo->Text(), "Text10") << c.what; // the boxes keep their texts
    f.press("Next");
    EXPECT_EQ(f.dialogs.boxes.size(), 1u) << c.what; // reported once; the buttons do nothing
  }
}

TEST(DataControl, LockedFileIsReportedAtOpening) {
  Fixture f;
  OtherProgram other(f.file);
  ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
  f.load();
  EXPECT_FALSE(f.data->isOpen());
  EXPECT_EQ(f.boxNumbers(), QStringList{"3218"});
  other.exec("ROLLBACK");
}

// A record that cannot be written is not left: the boxes keep the user's texts, changed, and the
// next move writes that same record once nothing stands in the way any more.
TEST(DataControl, AFailedWriteBackKeepsTheRecordAndTheUsersTexts) {
  FailingDisk disk;
  const auto mended = [](Fixture&) { FailingDisk::fail(0); };
  std::unique_ptr<OtherProgram> other;
  // What the database file is before the window opens.
  enum class Setup { AsMade, ReadOnlyFile, ReadOnlyFolder, LinkOutOfDrive, HardLinkOutOfDrive };
  struct Case {
    const char* what;
    const char* error;
    std::function<void(Fixture&)> refuse; // after the database has been opened and the user typed
    std::function<void(Fixture&)> allow;  // none where the record cannot be written this session
    const char* typedKey = "1";
    Setup setup = Setup::AsMade;
  };
  // A trigger the next write-back runs; dropped again to let the write through.
  const auto trigger = [](const char* body) {
    return [body](Fixture& f) {
      ASSERT_TRUE(Connection(f.file).exec(QStringLiteral("CREATE TRIGGER t AFTER UPDATE ON table1 BEGIN %1; END")
                                               .arg(QLatin1String(body))));
    };
  };
  const auto dropTrigger = [](Fixture& f) { ASSERT_TRUE(Connection(f.file).exec("DROP TRIGGER t")); };
  QTemporaryDir outside;
  const QString outsideFile = outside.path() + "/linked.mdb";
  const Case cases[] = {
      {"locked by another program", "3218",
       [&](Fixture& f) {
         other = std::make_unique<OtherProgram>(f.file);
         ASSERT_TRUE(other->exec("BEGIN EXCLUSIVE"));
       },
       [&](Fixture&) { other.reset(); }},
      {"letters in the number key", "13", [](Fixture&) {}, [](Fixture& f) { f.typeInto(f.id, "1"); }, "abc"},
      {"a key another record has", "3022", [](Fixture&) {}, [](Fixture& f) { f.typeInto(f.id, "1"); }, "2"},
      {"a full disk", "61", [](Fixture&) { FailingDisk::fail(ENOSPC); }, mended},
      {"a failing disk", "75", [](Fixture&) { FailingDisk::fail(EIO); }, mended},
      {"a file without a write bit, for every user", "3027", [](Fixture&) {}, nullptr, "1", Setup::ReadOnlyFile},
      {"a folder without a write bit, for every user", "3027", [](Fixture&) {}, nullptr, "1",
       Setup::ReadOnlyFolder},
      {"a link out of drive C:", "3027", [](Fixture&) {}, nullptr, "1", Setup::LinkOutOfDrive},
      {"a second name of a file outside drive C:", "3027", [](Fixture&) {}, nullptr, "1",
       Setup::HardLinkOutOfDrive},
      // A database is a file from anywhere: what it runs is bounded in time and in size.
      // A trigger is refused as it is prepared, before it runs: the database is taken for damaged.
      {"a trigger that never ends", "3343",
       trigger("SELECT (WITH RECURSIVE c(x) AS (VALUES(1) UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c)"),
       dropTrigger},
      {"a trigger building a huge text", "3343",
       trigger("SELECT (WITH RECURSIVE c(s, n) AS (VALUES('x', 0) UNION ALL SELECT s || s, n + 1 FROM c "
               "WHERE n < 29) SELECT max(length(s)) FROM c)"),
       dropTrigger},
      {"a trigger calling one long function", "3343", trigger("SELECT length(printf('%.*c', 2000000000, 'x'))"),
       dropTrigger},
      {"a trigger naming a table the database lacks (no lock stands in the way)", "3343",
       trigger("INSERT INTO missing VALUES (1)"), dropTrigger},
      {"a CHECK constraint another program puts in", "3343",
       [](Fixture& f) {
         putInSchema(f.file, "CREATE TABLE other (x); INSERT INTO other VALUES (1)", "other",
                     "CREATE TABLE other (x CHECK (length(printf('%.*c', 2000000000, 'x')) > 0))");
       },
       [](Fixture& f) { putInSchema(f.file, "", "other", "CREATE TABLE other (x)"); }},
      {"deleted by another program", "3167",
       [&](Fixture& f) {
         other = std::make_unique<OtherProgram>(f.file);
         ASSERT_TRUE(other->exec("DELETE FROM table1 WHERE ID = 1"));
       },
       nullptr},
  };
  for (const Case& c : cases) {
    Fixture f;
    const QByteArray folder = QFile::encodeName(f.drive.path() + "/db");
    QFile::remove(outsideFile);
    if (c.setup == Setup::ReadOnlyFile) ::chmod(QFile::encodeName(f.file).constData(), 0444);
    if (c.setup == Setup::ReadOnlyFolder) ::chmod(folder.constData(), 0555);
    if (c.setup == Setup::LinkOutOfDrive || c.setup == Setup::HardLinkOutOfDrive) {
      ASSERT_TRUE(QFile::rename(f.file, outsideFile));
      if (c.setup == Setup::LinkOutOfDrive) ASSERT_TRUE(QFile::link(outsideFile, f.file));
      else ASSERT_EQ(::link(QFile::encodeName(outsideFile).constData(), QFile::encodeName(f.file).constData()), 0);
    }
    const struct RestoreFolder {
      QByteArray folder;
      ~RestoreFolder() { ::chmod(folder.constData(), 0755); }
    } restore{folder};
    f.load();
    f.typeInto(f.id, c.typedKey);
    f.typeInto(f.demo, "kept");
    c.refuse(f);
    f.events.clear();
    f.press("Next");
    EXPECT_EQ(f.boxNumbers(), QStringList{c.error}) << c.what;
    EXPECT_EQ(f.events, QStringList{"Validate 3 -1"}) << c.what; // no filling, no Reposition
    EXPECT_EQ(f.data->AbsolutePosition(), 0) << c.what;
    EXPECT_EQ(f.demo->Text(), "kept") << c.what;
    EXPECT_EQ(f.id->Text(), c.typedKey) << c.what;
    EXPECT_TRUE(f.demo->DataChanged()) << c.what;
    if (c.allow) c.allow(f);
    EXPECT_NE(f.stored("SELECT フィールド1 FROM table1 WHERE ID = 1"), "kept") << c.what;
    f.dialogs.boxes.clear();
    f.press("Next");
    if (!c.allow) { // tried again, refused again
      EXPECT_EQ(f.boxNumbers(), QStringList{c.error}) << c.what;
      EXPECT_EQ(f.data->AbsolutePosition(), 0) << c.what;
      EXPECT_EQ(f.demo->Text(), "kept") << c.what;
      continue;
    }
    EXPECT_TRUE(f.dialogs.boxes.empty()) << c.what;
    EXPECT_EQ(f.stored("SELECT フィールド1 FROM table1 WHERE ID = 1"), "kept") << c.what;
    EXPECT_EQ(f.stored("SELECT フィールド1 FROM table1 WHERE ID = 2"), "a-2") << c.what;
    EXPECT_EQ(f.data->AbsolutePosition(), 1) << c.what;
    EXPECT_EQ(f.demo->Text(), "a-2") << c.what;
  }
}

// The same on a real file system that has no room left.
TEST(DataControl, AFullDiskKeepsTheRecordUntilThereIsRoom) {
  Fixture f(false);
  const QByteArray folder = QFile::encodeName(f.drive.path() + QStringLiteral("/db"));
  if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "no file system of 1 MiB can be mounted here";
  struct Unmount {
    QByteArray at;
    ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
  } unmount{folder};
  f.createDatabase();
  const QByteArray filler = folder + "/filler";
  const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT, 0600);
  const QByteArray block(4096, 'x');
  while (::write(fd, block.constData(), block.size()) > 0) {
  }
  ::close(fd);
  f.load();
  f.typeInto(f.demo, "kept");
  f.press("Next");
  EXPECT_EQ(f.boxNumbers(), QStringList{"61"});
  EXPECT_EQ(f.data->AbsolutePosition(), 0);
  EXPECT_EQ(f.demo->Text(), "kept");
  EXPECT_EQ(f.stored("SELECT フィールド1 FROM table1 WHERE ID = 1"), "a-1");
  ::unlink(filler.constData());
  f.press("Next");
  EXPECT_EQ(f.boxNumbers(), QStringList{"61"});
  EXPECT_EQ(f.data->AbsolutePosition(), 1);
  EXPECT_EQ(f.stored("SELECT フィールド1 FROM table1 WHERE ID = 1"), "kept");
}

// Another program's changes: a record it deleted is reported and skipped from then on, never shown
// empty.
TEST(DataControl, ARecordAnotherProgramDeletedIsReportedNotShownEmpty) {
  Fixture f;
  f.load();
  OtherProgram other(f.file);
  ASSERT_TRUE(other.exec("DELETE FROM table1 WHERE ID = 2"));
  f.press("Next");
  EXPECT_EQ(f.boxNumbers(), QStringList{"3167"});
  EXPECT_EQ(f.data->AbsolutePosition(), 0);
  EXPECT_EQ(f.demo->Text(), "a-1");
  f.press("Next");
  EXPECT_EQ(f.demo->Text(), "a-3");
  EXPECT_EQ(f.data->RecordCount(), 2);
  ASSERT_TRUE(other.exec("DELETE FROM table1 WHERE ID = 1"));
  f.press("First"); // behind the current record: the current one moves up
  EXPECT_EQ(f.boxNumbers(), (QStringList{"3167", "3167"}));
  EXPECT_EQ(f.data->AbsolutePosition(), 0);
  EXPECT_EQ(f.id->Text(), "3");
  f.typeInto(f.demo, "still here");
  f.press("Previous");
  EXPECT_EQ(f.stored("SELECT フィールド1 FROM table1 WHERE ID = 3"), "still here");
}

// What SQLite opens beside a database (its journal, its WAL, its shared memory) is taken only when
// it is a regular file with no other name, opened without waiting: a second name of a file outside
// drive C: is never written, and a FIFO never holds the lesson up.
TEST(DataControl, FilesBesideTheDatabaseAreUsedOnlyWhenTheyAreItsOwn) {
  QTemporaryDir outside;
  const QString outsideFile = outside.path() + "/elsewhere";
  const QByteArray outsideBytes = QByteArray(1, '\0') + QByteArray(99, 'o'); // no journal to play back
  struct Case {
    const char* what;
    const char* companion;
    bool wal;          // the database in WAL mode
    bool readOnlyFile; // without a write bit
    bool afterOpening; // put there once the database is open, else before
    bool fifo;         // a FIFO, else a second name of the outside file
    const char* error; // of the save, or of the opening when it does not open
    bool opens = true;
  };
  const Case cases[] = {
      {"a journal, a second name of an outside file", "-journal", false, false, true, false, "75"},
      {"a WAL, a second name of an outside file", "-wal", true, false, false, false, "75", false},
      {"shared memory, a second name of an outside file", "-shm", true, false, false, false, "3027"},
      {"the same, the database without a write bit", "-shm", true, true, false, false, "3027"},
      {"a journal that turns into a FIFO", "-journal", false, false, true, true, "75"},
  };
  for (const Case& c : cases) {
    Fixture f;
    const QByteArray companion = QFile::encodeName(f.file + c.companion);
    const QByteArray elsewhere = QFile::encodeName(outsideFile);
    QFile::remove(outsideFile);
    {
      QFile file(outsideFile);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(outsideBytes);
    }
    ::chmod(elsewhere.constData(), 0600);
    if (c.wal) {
      ASSERT_TRUE(Connection(f.file).exec("PRAGMA journal_mode = WAL")) << c.what;
    }
    if (c.readOnlyFile) ::chmod(QFile::encodeName(f.file).constData(), 0444);
    const auto place = [&] {
      ASSERT_EQ(c.fifo ? ::mkfifo(companion.constData(), 0600) : ::link(elsewhere.constData(), companion.constData()),
                0)
          << c.what;
    };
    if (!c.afterOpening) place();
    f.load();
    EXPECT_EQ(f.data->isOpen(), c.opens) << c.what;
    EXPECT_EQ(f.boxNumbers(), c.opens ? QStringList{} : QStringList{c.error}) << c.what;
    if (c.afterOpening) place();
    f.typeInto(f.demo, "kept");
    FifoWatchdog watchdog(companion);
    f.press("Next");
    EXPECT_FALSE(watchdog.finished()) << c.what; // answered without waiting
    EXPECT_EQ(f.boxNumbers(), QStringList{c.error}) << c.what;
    EXPECT_EQ(f.data->AbsolutePosition(), c.opens ? 0 : -1) << c.what;
    EXPECT_EQ(f.demo->Text(), "kept") << c.what;
    QFile file(outsideFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), outsideBytes) << c.what;
    struct stat info {};
    ::stat(elsewhere.constData(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << c.what;
    ::unlink(companion.constData()); // before the test's own connection reads the database
    EXPECT_EQ(f.stored("SELECT フィールド1 FROM table1 WHERE ID = 1"), "a-1") << c.what;
  }
}

// A database outside drive C: is read as it stands: nothing is made or written beside it, whether
// the lesson only reads it or tries to save.
TEST(DataControl, ADatabaseOutsideDriveCGetsNoFileBesideIt) {
  for (const bool wal : {false, true})
    for (const bool readOnly : {false, true}) {
      const std::string what = std::string(wal ? "WAL mode" : "a journal") + (readOnly ? ", read only" : "");
      QTemporaryDir outside;
      Fixture f(false);
      const QString folder = f.drive.path() + "/db";
      ASSERT_TRUE(QDir(folder).removeRecursively());
      ASSERT_TRUE(QFile::link(outside.path(), folder)); // the drive's folder, a link out of it
      f.createDatabase();
      if (wal) {
        ASSERT_TRUE(Connection(f.file).exec("PRAGMA journal_mode = WAL")) << what;
      }
      f.data->setReadOnly(readOnly);
      f.load();
      EXPECT_TRUE(f.data->isOpen()) << what;
      f.typeInto(f.demo, "kept");
      f.press("Next");
      EXPECT_EQ(f.boxNumbers(), readOnly ? QStringList{} : QStringList{"3027"}) << what;
      const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
      EXPECT_EQ(QDir(outside.path()).entryList(all), QStringList{"test.mdb"}) << what;
    }
}

// What a database carries runs nothing that its time bound cannot stop (one long function call
// is never stopped from outside): a database holding more than plain tables and plain indexes is
// taken for damaged at once, however long what it holds would run.
TEST(DataControl, WhatADatabaseCarriesRunsNothingTheBoundCannotStop) {
  QStringList tenCalls;
  for (int i = 0; i < 10; ++i) tenCalls << QStringLiteral("length(printf('%.*c', 2000000000, 'x'))");
  const QString calls[] = {
      QStringLiteral("length(printf('%.*c', 2000000000, 'x'))"),
      QStringLiteral("instr(printf('%.*c', 2400000, 'x'), printf('%.*c', 2400000, 'y'))"),
      tenCalls.join(QStringLiteral(" + ")),
      QStringLiteral("(1 + 2) * 3"), // nor is what calls no function at all
  };
  struct Place {
    const char* what;
    const char* plain; // made first, then its text replaced by crafted
    const char* name;
    const char* crafted;
  };
  const Place places[] = {
      {"a trigger", "CREATE TRIGGER t AFTER UPDATE ON table1 BEGIN SELECT 1; END", "t",
       "CREATE TRIGGER t AFTER UPDATE ON table1 BEGIN SELECT %1; END"},
      {"a CHECK constraint, checked at the start", "CREATE TABLE other (x); INSERT INTO other VALUES (1)", "other",
       "CREATE TABLE other (x CHECK (%1 > 0))"},
      {"a view", "CREATE VIEW v AS SELECT 1 AS c", "v", "CREATE VIEW v AS SELECT %1 AS c"},
      {"a generated column", "CREATE TABLE other (x, g); INSERT INTO other VALUES (1, 1)", "other",
       "CREATE TABLE other (x, g AS (%1))"},
      {"a default", "CREATE TABLE other (x, d)", "other", "CREATE TABLE other (x, d DEFAULT (%1))"},
      {"an index on an expression", "CREATE INDEX i ON table1 (フィールド1)", "i", "CREATE INDEX i ON table1 ((%1))"},
      {"a partial index", "CREATE INDEX i ON table1 (フィールド1)", "i",
       "CREATE INDEX i ON table1 (フィールド1) WHERE %1 > 0"},
  };
  for (const Place& p : places)
    for (const QString& call : calls) {
      const std::string what = std::string(p.what) + ": " + call.left(60).toStdString();
      Fixture f;
      putInSchema(f.file, QString::fromUtf8(p.plain), p.name, QString::fromUtf8(p.crafted).arg(call));
      QElapsedTimer clock;
      clock.start();
      f.load();
      f.typeInto(f.demo, "kept");
      f.press("Next");
      EXPECT_LT(clock.elapsed(), 20000) << what; // far from the moment it takes
      EXPECT_FALSE(f.data->isOpen()) << what;
      EXPECT_EQ(f.boxNumbers(), QStringList{"3343"}) << what;
    }
  // What SQLite itself keeps beside plain tables and indexes is no reason to refuse a database, nor
  // is a default read from SQLite's own clock, which runs nothing of the file's.
  Fixture f;
  ASSERT_TRUE(Connection(f.file).exec("CREATE TABLE other (k INTEGER PRIMARY KEY AUTOINCREMENT, x DEFAULT 'd' "
                                      "NOT NULL UNIQUE, y DEFAULT -1, t DEFAULT CURRENT_TIMESTAMP, "
                                      "d DEFAULT current_date, c DEFAULT Current_Time); INSERT INTO other (x) VALUES (1); "
                                      "CREATE INDEX i ON table1 (フィールド1 DESC, フィールド2); ANALYZE"));
  f.load();
  f.typeInto(f.demo, "kept");
  f.press("Next");
  EXPECT_EQ(f.boxNumbers(), QStringList{});
  EXPECT_EQ(f.stored("SELECT フィールド1 FROM table1 WHERE ID = 1"), "kept");
}

// Another program may change the schema while the record set is open, in a way SQLite reads only
// with the schema: a field turned into a generated column calling one long function, by rewriting
// the schema or by renaming the table and making it again. A plain move (nothing typed) answers
// at once with the run time's error for a damaged database, and the record stays; a plain change
// of the schema is checked and let through.
TEST(DataControl, ASchemaChangedWhileOpenIsCheckedBeforeTheNextRead) {
  const QString generated = QStringLiteral("CREATE TABLE table1 (ID INTEGER PRIMARY KEY, フィールド1 TEXT, "
                                           "フィールド2 TEXT, フィールド3 TEXT AS (length(printf('%.*c', 2000000000, 'x'))))");
  struct Case {
    const char* what;
    std::function<void(Fixture&)> change;
    bool refused;
  };
  const Case cases[] = {
      {"a generated column written into the schema",
       [&](Fixture& f) { putInSchema(f.file, "", "table1", generated); }, true},
      {"the table renamed and made again with a generated column",
       [](Fixture& f) { // the column added once the rows are in: nothing computes it yet
         ASSERT_TRUE(Connection(f.file).exec(
             "ALTER TABLE table1 RENAME TO old; CREATE TABLE table1 (ID INTEGER PRIMARY KEY, フィールド1 TEXT, "
             "フィールド2 TEXT); INSERT INTO table1 SELECT ID, フィールド1, フィールド2 FROM old; ALTER TABLE table1 "
             "ADD COLUMN フィールド3 TEXT AS (length(printf('%.*c', 2000000000, 'x')))"));
       },
       true},
      {"a plain index made",
       [](Fixture& f) { ASSERT_TRUE(Connection(f.file).exec("CREATE INDEX i ON table1 (フィールド2)")); }, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.load();
    c.change(f);
    f.events.clear();
    QElapsedTimer clock;
    clock.start();
    f.press("Next");
    EXPECT_LT(clock.elapsed(), 20000) << c.what; // far from the moment the call takes
    EXPECT_EQ(f.boxNumbers(), c.refused ? QStringList{"3343"} : QStringList{}) << c.what;
    EXPECT_EQ(f.data->AbsolutePosition(), c.refused ? 0 : 1) << c.what;
    EXPECT_EQ(f.demo->Text(), c.refused ? "a-1" : "a-2") << c.what;
    f.press("Next"); // and again, while the schema stays as it is
    EXPECT_EQ(f.boxNumbers(), (c.refused ? QStringList{"3343", "3343"} : QStringList{})) << c.what;
  }
}

// A hot journal left by a writer that ended in the middle of its transaction is played back at
// the start. One larger than a database may be is not: the database is not opened, and nothing
// is played back or written.
TEST(DataControl, AHotJournalIsPlayedBackOnlyWithinTheBound) {
  for (const qint64 stretched : {qint64(0), qint64(1536) << 20}) { // as left, or sparse to 1.5 GB
    Fixture f;
    leaveHotJournal(f.file);
    const QString journal = f.file + "-journal";
    if (stretched) {
      ASSERT_TRUE(QFile::resize(journal, stretched));
    }
    const QByteArray torn = bytesOf(f.file), head = bytesOf(journal, 65536);
    QElapsedTimer clock;
    clock.start();
    f.load();
    EXPECT_LT(clock.elapsed(), 20000) << stretched;
    if (!stretched) {
      EXPECT_TRUE(f.data->isOpen());
      EXPECT_TRUE(f.dialogs.boxes.empty());
      EXPECT_EQ(f.demo->Text(), "a-1");
      EXPECT_FALSE(QFile::exists(journal));
      continue;
    }
    EXPECT_FALSE(f.data->isOpen());
    EXPECT_EQ(f.boxNumbers(), QStringList{"75"});
    EXPECT_EQ(f.demo->Text(), "Text10");
    EXPECT_EQ(bytesOf(f.file), torn);
    EXPECT_EQ(QFileInfo(journal).size(), stretched);
    EXPECT_EQ(bytesOf(journal, 65536), head);
  }
}

// What the lesson's own save leaves when it is killed after part of it reached the database (the
// file may grow no further, so the first page added ends it).
void killOwnSave(const QString& file) {
  ASSERT_TRUE(Connection(file).exec("CREATE TABLE pad (x); INSERT INTO pad VALUES (zeroblob(65536))"));
  const QByteArray before = bytesOf(file);
  const pid_t pid = ::fork();
  if (pid == 0) {
    auto records = data::engine().open(file, "table1", false, false);
    const rlimit size{rlim_t(before.size()), rlim_t(before.size())}, noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setrlimit(RLIMIT_FSIZE, &size);
    records->update(0, {{1, QString(30000, QLatin1Char('n'))}});
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  ASSERT_NE(bytesOf(file), before);
  ASSERT_TRUE(QFileInfo::exists(file + "-journal"));
}

// A folder given its write bit back however the test ends.
struct RestoreFolder {
  QByteArray folder;
  ~RestoreFolder() { ::chmod(folder.constData(), 0755); }
};

// A database the lesson does not write, with the journal of a transaction cut off beside it, shows
// what was last committed, never the cut-off state, and the files stay as they are.
TEST(DataControl, ACutOffTransactionIsNotShownWhereItCannotBePlayedBack) {
  enum class NotWritten { File, Folder, ReadOnly };
  for (const bool own : {false, true})
    for (const NotWritten how : {NotWritten::File, NotWritten::Folder, NotWritten::ReadOnly}) {
      const std::string what = std::string(own ? "the lesson's own save" : "another program") + " " +
                               std::to_string(int(how));
      Fixture f;
      const QString journal = f.file + "-journal";
      const QByteArray folder = QFile::encodeName(f.drive.path() + "/db");
      if (own) killOwnSave(f.file);
      else leaveHotJournal(f.file);
      const QByteArray cut = bytesOf(f.file), held = bytesOf(journal);
      if (how == NotWritten::File) ::chmod(QFile::encodeName(f.file).constData(), 0444);
      if (how == NotWritten::Folder) ::chmod(folder.constData(), 0555);
      f.data->setReadOnly(how == NotWritten::ReadOnly);
      const RestoreFolder restore{folder};
      f.load();
      EXPECT_TRUE(f.data->isOpen()) << what;
      EXPECT_EQ(f.boxNumbers(), QStringList{}) << what;
      EXPECT_EQ(f.data->RecordCount(), 3) << what;
      for (const char* expected : {"a-1", "a-2", "a-3"}) {
        EXPECT_EQ(f.demo->Text(), expected) << what;
        f.press("Next");
      }
      f.typeInto(f.demo, "kept");
      f.press("First");
      EXPECT_EQ(f.boxNumbers(), how == NotWritten::ReadOnly ? QStringList{} : QStringList{"3027"}) << what;
      f.data->setDatabaseName(QString());
      f.data->Refresh(); // closed
      EXPECT_EQ(bytesOf(f.file), cut) << what;
      EXPECT_EQ(bytesOf(journal), held) << what;
    }
}

// A writer of the test's own, killed as it is about to remove the first file whose name ends as
// removing does (SQLite's own file layer otherwise): what a program ended at that moment leaves.
namespace killed {
sqlite3_vfs* s_unix = nullptr;
bool (*s_at)(const char* name) = nullptr;
int remove(sqlite3_vfs*, const char* name, int syncFolder) {
  if (s_at(name)) ::raise(SIGKILL);
  return s_unix->xDelete(s_unix, name, syncFolder);
}
} // namespace killed

void killWriterAt(const QString& file, const QString& sql, bool (*at)(const char* name)) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    killed::s_unix = sqlite3_vfs_find(nullptr);
    killed::s_at = at;
    static sqlite3_vfs killing = *killed::s_unix;
    killing.zName = "killed-writer";
    killing.xDelete = &killed::remove;
    sqlite3_vfs_register(&killing, 0);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, killing.zName);
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    ::_exit(0); // not killed: the moment never came
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

bool endsWith(const char* name, const char* end) {
  const size_t n = std::strlen(name), m = std::strlen(end);
  return n >= m && std::strcmp(name + n - m, end) == 0;
}
// A super-journal, as SQLite names it: "-mj" and nine more characters.
bool superJournal(const char* name) {
  const size_t n = std::strlen(name);
  return n >= 12 && std::strncmp(name + n - 12, "-mj", 3) == 0;
}
bool journal(const char* name) { return endsWith(name, "-journal"); }

// Every file of a folder with its bytes and its time of change.
std::map<QString, std::pair<QByteArray, qint64>> filesIn(const QString& folder) {
  std::map<QString, std::pair<QByteArray, qint64>> files;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    struct stat info {};
    ::stat(QFile::encodeName(folder + "/" + name).constData(), &info);
    files[name] = {bytesOf(folder + "/" + name), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
  }
  return files;
}

// The values of a column as SQLite shows them on a copy of the folder's files (the copy's journal
// rolled back as SQLite rolls it back), or on the files themselves.
QStringList column(const QString& file, const QString& sql) {
  sqlite3* db = nullptr;
  QStringList values;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &q, nullptr) == SQLITE_OK)
    while (sqlite3_step(q) == SQLITE_ROW) values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
  sqlite3_finalize(q);
  sqlite3_close(db);
  return values;
}
QStringList asSqliteShowsACopy(const QString& folder, const QString& name, const QString& sql) {
  QTemporaryDir copy;
  for (const QString& file : QDir(folder).entryList(QDir::Files | QDir::Hidden))
    QFile::copy(folder + "/" + file, copy.path() + "/" + file);
  return column(copy.path() + "/" + name, sql);
}

// A transaction that writes value into the lesson's database and into the other one (%1).
QString overTwoDatabases(const char* value) {
  return QStringLiteral("ATTACH '%1' AS other; BEGIN; UPDATE table1 SET フィールド1 = '%2' WHERE ID = 1; "
                        "UPDATE other.t SET v = '%2' WHERE ID = 1; COMMIT")
      .arg("%1", QLatin1String(value));
}

// A transaction over the lesson's database and another one, and a switch back from WAL, each
// killed at a moment of its end. The lesson shows what SQLite shows on a copy of the files, whether
// it writes the database or not, and afterwards neither database holds what was not committed.
// The files of a database the lesson does not write stay as they are.
TEST(DataControl, ATransactionCutOffIsShownAsSQLiteShowsIt) {
  struct Case {
    const char* what;
    bool wal;                // the database in WAL mode before
    QString sql;             // what the writer runs; %1 the other database
    bool (*at)(const char*); // killed as it is about to remove this file
    const char* shown;       // the first record's field, as SQLite shows it
    const char* other;       // the other database's value afterwards
  };
  const Case cases[] = {
      {"committed: killed after removing the super-journal", false, overTwoDatabases("committed-1"), &journal,
       "committed-1", "committed-1"},
      {"not committed: killed before removing the super-journal", false, overTwoDatabases("uncommitted-1"),
       &superJournal, "a-1", "o-1"},
      {"a switch back from WAL", true,
       "UPDATE table1 SET フィールド1 = 'wal-1' WHERE ID = 1; PRAGMA journal_mode = DELETE", &journal, "wal-1", "o-1"},
  };
  enum class Access { Writable, FileReadOnly, FolderReadOnly };
  for (const Case& c : cases)
    for (const Access access : {Access::Writable, Access::FileReadOnly, Access::FolderReadOnly}) {
      const std::string what = std::string(c.what) + " " + std::to_string(int(access));
      Fixture f;
      const QString folder = f.drive.path() + "/db", other = folder + "/other.mdb";
      ASSERT_TRUE(Connection(other).exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, 'o-1')"));
      if (c.wal) {
        ASSERT_TRUE(Connection(f.file).exec("PRAGMA journal_mode = WAL")) << what;
      }
      killWriterAt(f.file, QString(c.sql).replace("%1", other), c.at);
      ASSERT_TRUE(QFileInfo::exists(f.file + "-journal")) << what;
      const QString rows = QStringLiteral("SELECT フィールド1 FROM table1 ORDER BY ID");
      const QStringList expected = asSqliteShowsACopy(folder, "test.mdb", rows);
      ASSERT_EQ(expected.value(0), c.shown) << what;
      const auto before = filesIn(folder);
      const QByteArray folderName = QFile::encodeName(folder);
      if (access == Access::FileReadOnly) ::chmod(QFile::encodeName(f.file).constData(), 0444);
      if (access == Access::FolderReadOnly) ::chmod(folderName.constData(), 0555);
      const RestoreFolder restore{folderName};
      f.load();
      EXPECT_TRUE(f.data->isOpen()) << what;
      EXPECT_EQ(f.boxNumbers(), QStringList{}) << what;
      QStringList shown;
      for (int i = 0; i < f.data->RecordCount(); ++i, f.press("Next")) shown << f.demo->Text();
      EXPECT_EQ(shown, expected) << what;
      f.data->setDatabaseName(QString());
      f.data->Refresh(); // closed
      if (access != Access::Writable) {
        EXPECT_TRUE(filesIn(folder) == before) << what;
      }
      ::chmod(folderName.constData(), 0755);
      ::chmod(QFile::encodeName(f.file).constData(), 0644);
      EXPECT_EQ(column(f.file, rows), expected) << what;
      EXPECT_EQ(column(other, "SELECT v FROM t"), QStringList{c.other}) << what;
    }
}

// A transaction whose super-journal lies outside drive C: is not looked for: the database is not
// opened, the box says so, and nothing is written.
TEST(DataControl, ASuperJournalOutsideDriveCIsNotLookedFor) {
  for (const bool readOnly : {false, true}) {
    QTemporaryDir outside;
    Fixture f;
    const QString folder = f.drive.path() + "/db", main = outside.path() + "/main.db";
    ASSERT_TRUE(Connection(main).exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, 'o-1')"));
    killWriterAt(main,
                 QStringLiteral("ATTACH '%1' AS lesson; BEGIN; UPDATE lesson.table1 SET フィールド1 = 'uncommitted-1' "
                                "WHERE ID = 1; UPDATE t SET v = 'uncommitted-1'; COMMIT")
                     .arg(f.file),
                 &superJournal);
    ASSERT_TRUE(QFileInfo::exists(f.file + "-journal"));
    const auto before = filesIn(folder), outsideBefore = filesIn(outside.path());
    f.data->setReadOnly(readOnly);
    f.load();
    EXPECT_FALSE(f.data->isOpen()) << readOnly;
    EXPECT_EQ(f.boxNumbers(), QStringList{"75"}) << readOnly;
    EXPECT_TRUE(filesIn(folder) == before) << readOnly;
    EXPECT_TRUE(filesIn(outside.path()) == outsideBefore) << readOnly;
  }
}

// Gives the journal of a transaction over several databases another name for its super-journal
// (empty: none). Its last bytes: the name, its length, its checksum, the magic.
void nameInJournal(const QString& path, const QByteArray& name) {
  const QByteArray journal = bytesOf(path), magic = journal.right(8);
  const quint32 length = qFromBigEndian<quint32>(journal.constData() + journal.size() - 16);
  quint32 sum = 0;
  for (const char c : name) sum += quint32(qint32(c));
  QByteArray tail(8, '\0');
  qToBigEndian<quint32>(quint32(name.size()), tail.data());
  qToBigEndian<quint32>(sum, tail.data() + 4);
  putBytes(path, journal.left(journal.size() - 16 - length) + name + tail + magic);
}

// A journal comes from anywhere too: a file it names as its super-journal that is none (a picture
// on drive C:) is neither read nor removed, whether the lesson writes the database or not; the
// database is not opened.
TEST(DataControl, OnlyASuperJournalIsTakenForOne) {
  for (const bool readOnly : {false, true}) {
    Fixture f;
    const QString folder = f.drive.path() + "/db", other = folder + "/other.mdb", picture = folder + "/picture.bmp";
    ASSERT_TRUE(Connection(other).exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, 'o-1')"));
    killWriterAt(f.file, overTwoDatabases("uncommitted-1").replace("%1", other), &superJournal);
    putBytes(picture, "BM a picture");
    nameInJournal(f.file + "-journal", QFile::encodeName(picture));
    const auto before = filesIn(folder);
    f.data->setReadOnly(readOnly);
    f.load();
    EXPECT_FALSE(f.data->isOpen()) << readOnly;
    EXPECT_EQ(f.boxNumbers(), QStringList{"75"}) << readOnly;
    EXPECT_TRUE(filesIn(folder) == before) << readOnly;
  }
}

// The records a database shows through the engine, or the error it gives.
struct Shown {
  int error = 0;
  QStringList rows; // the first field of each record
};
Shown openedThroughTheEngine(const QString& file, bool readOnly) {
  Shown shown;
  shown.error = errorOf([&] {
    const auto records = data::engine().open(file, "table1", false, readOnly);
    for (int i = 0; i < records->count(); ++i) shown.rows << records->row(i).value(1).toString();
  });
  return shown;
}
const QString FirstFields = QStringLiteral("SELECT フィールド1 FROM table1 ORDER BY ID");

// The lesson's database (of the page size given) and another one, and a transaction over both cut
// off before its end: beside the lesson's database its journal and the super-journal.
void cutOffOverTwoDatabases(Fixture& f, int pageSize) {
  f.createDatabase(pageSize);
  const QString other = f.drive.path() + "/db/other.mdb";
  ASSERT_TRUE(Connection(other).exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, 'o-1')"));
  killWriterAt(f.file, overTwoDatabases("uncommitted-1").replace("%1", other), &superJournal);
  ASSERT_TRUE(QFileInfo::exists(f.file + "-journal"));
}

// The super-journal a transaction cut off left in folder (empty when there is none).
QString superJournalIn(const QString& folder) {
  const QStringList found = QDir(folder).entryList({QStringLiteral("*-mj*")}, QDir::Files);
  return found.isEmpty() ? QString() : folder + '/' + found.first();
}

// What a super-journal holds: the names of the journals of its transaction, each ended by a NUL.
QByteArray listing(const QStringList& names) {
  QByteArray list;
  for (const QString& name : names) list += QFile::encodeName(name) + '\0';
  return list;
}

// A super-journal's name of length bytes in folder or below it, where there is none (empty for 0).
QByteArray missingSuperJournal(const QString& folder, int length) {
  if (length == 0) return {};
  const QByteArray end = "-mj0123459AB";
  QByteArray name = QFile::encodeName(folder) + '/';
  for (int i = 0; name.size() + end.size() < length; ++i) name += i % 100 == 99 ? '/' : 'x';
  return name + end;
}

// The name of a super-journal a journal gives is read as SQLite's own file layer reads it: one
// longer than its longest path (512 bytes) is none, and the journal is played back; one that fits
// is looked for, and where there is none the transaction was committed. Whatever the page size,
// the lesson shows what SQLite shows of a copy of the files, and the files of a database it does
// not write stay as they are.
TEST(DataEngine, ASuperJournalsNameIsReadAsSQLiteReadsIt) {
  for (const int pageSize : {512, 1024, 2048, 4096, 8192, 16384, 32768, 65536}) {
    Fixture cutOff(false);
    cutOffOverTwoDatabases(cutOff, pageSize);
    for (const int length : {0, 100, 512, 513, 1000, 4000, 4100})
      for (const bool readOnly : {false, true}) {
        const std::string what = "page size " + std::to_string(pageSize) + ", a name of " + std::to_string(length) +
                                 (readOnly ? ", read only" : "");
        Fixture f(false);
        const QString folder = QFileInfo(f.file).path();
        for (const QString end : {"", "-journal"}) {
          ASSERT_TRUE(QFile::copy(cutOff.file + end, f.file + end)) << what;
        }
        nameInJournal(f.file + "-journal", missingSuperJournal(folder, length));
        const QStringList expected = asSqliteShowsACopy(folder, "test.mdb", FirstFields);
        ASSERT_EQ(expected.value(0), length == 0 || length > 512 ? "a-1" : "uncommitted-1") << what;
        const auto before = filesIn(folder);
        const Shown shown = openedThroughTheEngine(f.file, readOnly);
        EXPECT_EQ(shown.error, 0) << what;
        EXPECT_EQ(shown.rows, expected) << what;
        if (readOnly) {
          EXPECT_TRUE(filesIn(folder) == before) << what;
        }
      }
  }
}

// A journal is judged only where SQLite plays it back, and what it leads to is looked for as SQLite
// looks for it: one that is not hot (its header zeroed, as SQLite leaves one it has finished with)
// is not looked into, whatever its end names; a super-journal that is not there (an empty file
// included), whatever its name and folder, and a file it lists that is not there, count as none;
// a page size of 0 in a journal's header is the database's. Whether the lesson writes the database
// or not, it shows what SQLite shows of a copy of the files, and the files of a database it does
// not write stay as they are.
TEST(DataEngine, AJournalIsJudgedOnlyWhereSQLitePlaysItBack) {
  const QTemporaryDir outside;
  const QString elsewhere = outside.path() + "/main.db-mj0123459AB";
  const auto cold = [](Fixture& f) {
    QByteArray journal = bytesOf(f.file + "-journal");
    journal.replace(0, 28, QByteArray(28, '\0'));
    putBytes(f.file + "-journal", journal);
  };
  struct Case {
    const char* what;
    int pageSize;
    std::function<void(Fixture&, const QString& folder)> make;
    const char* shown; // the first record's field, as SQLite shows it
  };
  const Case cases[] = {
      {"not hot, naming a super-journal outside drive C:", 4096,
       [&](Fixture& f, const QString&) {
         putBytes(elsewhere, listing({f.file + "-journal"}));
         nameInJournal(f.file + "-journal", QFile::encodeName(elsewhere));
         cold(f);
       },
       "uncommitted-1"},
      {"not hot, naming a super-journal of another name", 4096,
       [&](Fixture& f, const QString& folder) {
         putBytes(folder + "/notes.txt", listing({f.file + "-journal"}));
         nameInJournal(f.file + "-journal", QFile::encodeName(folder + "/notes.txt"));
         cold(f);
       },
       "uncommitted-1"},
      {"not hot, its super-journal listing a file outside drive C:", 4096,
       [&](Fixture& f, const QString& folder) {
         putBytes(outside.path() + "/other.db-journal", "a journal");
         putBytes(superJournalIn(folder), listing({f.file + "-journal", outside.path() + "/other.db-journal"}));
         cold(f);
       },
       "uncommitted-1"},
      {"a super-journal of another name that is not there", 4096,
       [](Fixture& f, const QString& folder) {
         nameInJournal(f.file + "-journal", QFile::encodeName(folder + "/notes.txt"));
       },
       "uncommitted-1"},
      {"a super-journal outside drive C: that is not there", 4096,
       [&](Fixture& f, const QString&) { nameInJournal(f.file + "-journal", QFile::encodeName(elsewhere)); },
       "uncommitted-1"},
      {"an empty WAL named as the super-journal", 4096,
       [](Fixture& f, const QString&) {
         putBytes(f.file + "-wal", {});
         nameInJournal(f.file + "-journal", QFile::encodeName(f.file + "-wal"));
       },
       "uncommitted-1"},
      {"a super-journal listing a WAL that is not there", 4096,
       [](Fixture& f, const QString& folder) {
         putBytes(superJournalIn(folder), listing({f.file + "-journal", f.file + "-wal"}));
       },
       "a-1"},
      {"a page size of 0, the database of 2,000 pages of 512 bytes before", 512,
       [](Fixture& f, const QString&) {
         QByteArray journal = bytesOf(f.file + "-journal");
         qToBigEndian<quint32>(2000, journal.data() + 16);
         qToBigEndian<quint32>(0, journal.data() + 24);
         putBytes(f.file + "-journal", journal);
       },
       "a-1"},
  };
  for (const Case& c : cases)
    for (const bool readOnly : {false, true}) {
      const std::string what = std::string(c.what) + (readOnly ? ", read only" : "");
      QFile::remove(elsewhere);
      Fixture f(false);
      const QString folder = QFileInfo(f.file).path();
      cutOffOverTwoDatabases(f, c.pageSize);
      ASSERT_FALSE(superJournalIn(folder).isEmpty()) << what;
      c.make(f, folder);
      const QStringList expected = asSqliteShowsACopy(folder, "test.mdb", FirstFields);
      ASSERT_EQ(expected.value(0), c.shown) << what;
      const auto before = filesIn(folder), outsideBefore = filesIn(outside.path());
      const Shown shown = openedThroughTheEngine(f.file, readOnly);
      EXPECT_EQ(shown.error, 0) << what;
      EXPECT_EQ(shown.rows, expected) << what;
      if (readOnly) {
        EXPECT_TRUE(filesIn(folder) == before) << what;
      }
      EXPECT_TRUE(filesIn(outside.path()) == outsideBefore) << what;
    }
}

// The names a super-journal lists are the opening's work as every other part of it, whether the
// file layer walks them before SQLite plays the journal back or SQLite asks about each of them
// after: a list of any size up to what a database may be is decided within the bound, as SQLite
// decides it on a copy or with 「クエリが複雑すぎます。」, and a database not written stays as it is.
TEST(DataEngine, TheNamesASuperJournalListsAreWorkWithinTheBound) {
  const struct {
    const char* what;
    qint64 bytes;
    bool journals; // another database's journal over and over, else the journal and then empty names
    bool readOnly;
  } cases[] = {
      {"1 MB of empty names", 1 << 20, false, true},     {"1 MB of empty names, written", 1 << 20, false, false},
      {"16 MB of empty names", 16 << 20, false, true},   {"63 MB of empty names", 63 << 20, false, true},
      {"1 MB of another journal", 1 << 20, true, true},  {"4 MB of another journal", 4 << 20, true, true},
  };
  std::map<bool, QStringList> expected; // as SQLite shows each kind of list on a copy, where it answers
  for (const auto& c : cases) {
    Fixture f(false);
    const QString folder = QFileInfo(f.file).path();
    cutOffOverTwoDatabases(f, 4096);
    const QString another = folder + "/third.mdb-journal";
    putBytes(another, "the journal of a database outside the transaction");
    QByteArray list = listing({f.file + "-journal"});
    const QByteArray name = c.journals ? listing({another}) : QByteArray(1, '\0');
    list.reserve(c.bytes);
    while (list.size() + name.size() <= c.bytes) list += name;
    putBytes(superJournalIn(folder), list);
    if (!expected.count(c.journals)) expected[c.journals] = asSqliteShowsACopy(folder, "test.mdb", FirstFields);
    ASSERT_EQ(expected[c.journals].value(0), "a-1") << c.what;
    const auto before = filesIn(folder);
    const auto start = data::ThreadProcessorClock::now();
    const Shown shown = openedThroughTheEngine(f.file, c.readOnly);
    const auto spent = data::ThreadProcessorClock::now() - start;
    if (shown.error == 0) {
      EXPECT_EQ(shown.rows, expected[c.journals]) << c.what;
    } else {
      EXPECT_EQ(shown.error, data::QueryTooComplex) << c.what;
    }
    EXPECT_LT(spent, data::SharedTimeLastResort) << c.what;
    if (c.readOnly) {
      EXPECT_TRUE(filesIn(folder) == before) << c.what;
    }
  }
}

// SQLite's first reading of a schema parses each of its statements, which counts no step of its
// own: a schema slow to parse with little else to count (an index naming one field a thousand
// times among a thousand names that fall in one of SQLite's hash buckets and share a long
// beginning, six hundred times) is stopped within the bound, with 「クエリが複雑すぎます。」.
TEST(DataEngine, ASchemaSlowToParseIsStoppedWithinTheBound) {
  Fixture f;
  QStringList names;
  const QString prefix(85, QLatin1Char('c'));
  for (char a = 'a'; a <= 'z' && names.size() < 1000; ++a) // four letters of one sum after the prefix
    for (char b = 'a'; b <= 'z' && names.size() < 1000; ++b)
      for (char c = 'a'; c <= 'z' && names.size() < 1000; ++c)
        if (const int d = 4 * 'm' - a - b - c; d >= 'a' && d <= 'z')
          names << prefix + QLatin1Char(a) + QLatin1Char(b) + QLatin1Char(c) + QLatin1Char(char(d));
  const QString fields = QStringList(1000, names.last()).join(',');
  {
    Connection c(f.file);
    ASSERT_TRUE(c.exec(QStringLiteral("CREATE TABLE slow (%1); CREATE INDEX i0 ON slow (%2)").arg(names.join(','), fields)));
    const QString root = c.value("SELECT rootpage FROM sqlite_schema WHERE name = 'i0'");
    const int version = c.value("PRAGMA schema_version").toInt();
    ASSERT_TRUE(c.exec("PRAGMA writable_schema = ON; BEGIN"));
    for (int i = 1; i < 600; ++i)
      ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO sqlite_schema VALUES ('index', 'i%1', 'slow', %2, "
                                        "'CREATE INDEX i%1 ON slow (%3)')").arg(i).arg(root, fields)));
    ASSERT_TRUE(c.exec(QStringLiteral("COMMIT; PRAGMA schema_version = %1").arg(version + 1)));
  }
  ASSERT_GT(QFileInfo(f.file).size(), 50 << 20);
  const auto start = data::ThreadProcessorClock::now();
  EXPECT_EQ(errorOf([&] { data::engine().open(f.file, "table1", false, true); }), data::QueryTooComplex);
  EXPECT_LT(data::ThreadProcessorClock::now() - start, data::SharedTimeLastResort);
}

// SQLite reads a row of the schema up to the end of its first statement and never reads the rest:
// neither does the check at the opening, which makes only that statement again. A table followed
// by an INSERT and a hundred thousand UPDATEs over megabytes is decided at once, as is one
// followed by what would not parse or would be refused; each database gets SQLite's answer on a
// copy, and nothing after the first statement runs.
TEST(DataEngine, ASchemaRowIsReadToTheEndOfItsFirstStatement) {
  QString updates = QStringLiteral("INSERT INTO other VALUES (printf('%.*c', 48000, 'x'));");
  for (int i = 0; i < 8; ++i) updates += QStringLiteral("UPDATE other SET x = x || x;");
  for (int i = 0; i < 100000; ++i) updates += QStringLiteral("UPDATE other SET x = x;");
  const struct {
    const char* what;
    const char* plain;
    const char* name;
    QString crafted;
  } cases[] = {
      {"updates after a table", "CREATE TABLE other (x)", "other", "CREATE TABLE other (x);" + updates},
      {"updates after an index", "CREATE INDEX i ON table1 (フィールド1)", "i",
       "CREATE INDEX i ON table1 (フィールド1) ; DROP TABLE table1;" + updates},
      {"an unfinished string after a table", "CREATE TABLE other (x)", "other",
       "CREATE TABLE other (x); garbage ' unfinished"},
      {"a CHECK after a table", "CREATE TABLE other (x)", "other", "CREATE TABLE other (x);CHECK (x > 0)"},
      {"a trigger after a table", "CREATE TABLE other (x)", "other",
       "CREATE TABLE other ('a;b' /* ; */ -- ;\n);CREATE TRIGGER t AFTER UPDATE ON table1 BEGIN SELECT 1; END"},
      {"no end between a table and an update", "CREATE TABLE other (x)", "other",
       "CREATE TABLE other (x) UPDATE other SET x = x"},
  };
  for (const auto& c : cases) {
    Fixture f;
    putInSchema(f.file, QString::fromUtf8(c.plain), c.name, c.crafted);
    const QString folder = QFileInfo(f.file).path();
    const QStringList expected = asSqliteShowsACopy(folder, "test.mdb", FirstFields);
    const auto before = filesIn(folder);
    const auto start = data::ThreadProcessorClock::now();
    const Shown shown = openedThroughTheEngine(f.file, true);
    EXPECT_LT(data::ThreadProcessorClock::now() - start, data::StatementTime) << c.what;
    if (expected.isEmpty()) {
      EXPECT_EQ(shown.error, data::UnrecognizedDatabase) << c.what;
    } else {
      EXPECT_EQ(shown.error, 0) << c.what;
      EXPECT_EQ(shown.rows, expected) << c.what;
    }
    EXPECT_TRUE(filesIn(folder) == before) << c.what;
  }
}

// What SQLite makes of row, read as it reads a row of the schema (as a C string, its first
// statement only), in a database of its own that holds what before makes; kind Other where it
// makes nothing.
data::SchemaStatement asSqliteMakes(const QByteArray& before, const QByteArray& row) {
  data::SchemaStatement made;
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, before.constData(), nullptr, nullptr, nullptr);
  const auto values = [db](const char* sql, const QByteArray& name) {
    QList<QByteArray> out;
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &q, nullptr);
    sqlite3_bind_text(q, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(q) == SQLITE_ROW) out << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))).toLower();
    sqlite3_finalize(q);
    return out;
  };
  sqlite3_stmt* q = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, row.constData(), -1, &q, &tail) == SQLITE_OK && q && sqlite3_step(q) == SQLITE_DONE) {
    made.read = tail - row.constData();
    made.name = values("SELECT name FROM sqlite_schema WHERE sql IS NOT NULL ORDER BY rowid DESC LIMIT 1", {}).value(0);
    made.kind = values("SELECT type FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE", made.name).value(0) == "table"
                    ? data::SchemaStatement::Kind::Table
                    : data::SchemaStatement::Kind::Index;
    if (made.kind == data::SchemaStatement::Kind::Index) {
      made.table = values("SELECT tbl_name FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE", made.name).value(0);
    } else {
      made.fields = values("SELECT name FROM pragma_table_info(?1)", made.name);
      // Each UNIQUE and PRIMARY KEY: an index of SQLite's, or the table's rowid under a name
      made.keys = values("SELECT count(*) FROM pragma_index_list(?1) WHERE origin <> 'c'", made.name).value(0).toInt() +
                  values("SELECT 1 FROM pragma_table_info(?1) WHERE pk > 0 AND NOT EXISTS "
                         "(SELECT 1 FROM pragma_index_list(?1) WHERE origin = 'pk') LIMIT 1", made.name).size();
      made.parents = values("SELECT \"table\" FROM pragma_foreign_key_list(?1) GROUP BY id", made.name);
    }
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  return made;
}

// Every byte value, the UTF-8 byte-order mark (whole, cut short, twice) and the beginnings of
// other sequences of two to four bytes (spaces of Unicode's among them): what may change the
// reading of a row where it stands.
QList<QByteArray> everyByteAndMore() {
  QList<QByteArray> all;
  for (int b = 0; b < 256; ++b) all << QByteArray(1, char(b));
  return all << "\xEF\xBB\xBF" << "\xEF\xBB" << "\xEF\xBB\xBF\xEF\xBB\xBF" << "\xC2\xA0" << "\xE2\x80\x8B"
             << "\xE3\x80\x80" << "\xEF\xBF\xBD" << "\xF0\x9F\x98\x80";
}

// A row of the schema with the bytes put between head and tail, the database holding before first.
struct RowPlace {
  const char* what;
  QByteArray head, tail, before;
  QByteArray with(const QByteArray& bytes) const { return head + bytes + tail; }
  std::string name(const QByteArray& bytes) const { return what + (": " + bytes.toHex(' ')).toStdString(); }
};

// The pricer reads a row of the schema byte by byte as SQLite's tokenizer does (whitespace of
// every kind, comments between keywords, quoted keywords, keywords for names, bytes above 0x7F,
// a NUL, the end of the first statement) and takes each for the table or index SQLite makes of
// it, with the same fields, keys and foreign keys, having read as much of it. Beside the rows
// written out, every byte and more is put in each place where a byte may change the reading; where
// SQLite makes something of such a row, the pricer reads the same.
TEST(DataEngine, ARowIsReadAsSQLiteReadsIt) {
  struct Case {
    std::string what;
    QByteArray before; // what the database holds first
    QByteArray row;
    bool made = true;  // SQLite makes a table or an index of it
  };
  std::vector<Case> cases = {
      {"byte-order marks as whitespace", {}, "CREATE \xEF\xBB\xBFTABLE \xEF\xBB\xBFt(\xEF\xBB\xBF a UNIQUE,\xEF\xBB\xBF"
                                               "b \xEF\xBB\xBFREFERENCES p)\xEF\xBB\xBF;"},
      {"a byte-order mark inside names", {}, "CREATE TABLE t\xEF\xBB\xBFu(a\xEF\xBB\xBF, \"b\"\xEF\xBB\xBF)"},
      {"a space and vertical tabs", {}, "CREATE \v\vTABLE t(a UNIQUE, b)"},
      {"a form feed, a vertical tab, a line's end", {}, "CREATE\f\v TABLE\r\n\tt (a,\r\n\vb)"},
      {"comments between keywords", {}, "CREATE/* one */TABLE/**/t(a/*,*/, b--,\n UNIQUE)"},
      {"a line's comment naming another table", {}, "CREATE -- TABLE x (y)\nTABLE t(a)"},
      {"keywords in any case", {}, "cReAtE tAbLe T(a UnIqUe, b pRiMaRy KeY, c rEfErEnCeS Parent)"},
      {"quoted keywords as fields", {},
       "CREATE TABLE t(\"unique\" TEXT, [primary], `check`, 'foreign' UNIQUE, \"references\" REFERENCES \"Table\")"},
      {"a table named trigger, then more", {}, "CREATE TABLE \"trigger\"(a); CREATE TABLE x(b CHECK (b > 0))"},
      {"keywords that SQLite takes for names", {}, "CREATE TABLE trigger(key, temp, action, \"if\")"},
      {"if not exists, a database's name, a doubled quote", {},
       "CREATE TABLE IF NOT EXISTS main.\"a \"\"b\"(x, y, UNIQUE (x, y), PRIMARY KEY (y))"},
      {"bytes above 0x7F", {}, "CREATE TABLE テーブル(フィールド1 UNIQUE, é, _x$y)"},
      {"a NUL before a CHECK", {}, bytes("CREATE TABLE t(a, b)\0CHECK (a > 0)")},
      {"numbers and bytes", {}, "CREATE TABLE t(a DEFAULT 1e+5, b DEFAULT .5e-3, c DEFAULT 0x1F, d DEFAULT x'00ff', e)"},
      {"a key without a rowid", {}, "CREATE TABLE t(a, b, PRIMARY KEY (a, b)) WITHOUT ROWID"},
      {"the rowid's own key", {}, "CREATE TABLE t(a INTEGER PRIMARY KEY, b)"},
      {"foreign keys of every form", {},
       "CREATE TABLE c(a REFERENCES \"Parent One\"(x), b, FOREIGN KEY (b) REFERENCES [p2], "
       "CONSTRAINT f FOREIGN KEY (a, b) REFERENCES 'p3')"},
      {"a comment never closed", {}, "CREATE TABLE t(a) /* never closed"},
      {"texts for names", {}, "CREATE TABLE 't'('a' UNIQUE, 'b')"},
      {"spaces around the end", {}, "CREATE TABLE t(a)  ;  CREATE TABLE u(b)"},
      {"line ends around the end", {}, "CREATE TABLE t(\r\n a,\r\n b\r\n)\r\n;\r\n"},
      {"a unique index named as keywords", "CREATE TABLE \"table\"(\"select\")",
       "CREATE \vUNIQUE\t\vINDEX [index] ON \"table\"(\"select\")"},
      {"an index named on", "CREATE TABLE t(a)", "CREATE INDEX \"on\" ON t(a)"},
      {"an index with if not exists and a collation", "CREATE TABLE t(a)",
       "CREATE INDEX IF NOT EXISTS main.i ON \"T\" (a COLLATE nocase DESC)"},
  };
  const RowPlace places[] = {
      {"before the first keyword", "", "CREATE TABLE t(a, b)", {}},
      {"between keywords", "CREATE", "TABLE t(a, b)", {}},
      {"between keywords, after a space", "CREATE ", "TABLE t(a, b)", {}},
      {"between keywords, before a space", "CREATE TABLE IF", " NOT EXISTS t(a)", {}},
      {"before the table's name", "CREATE TABLE", "t(a, b)", {}},
      {"before the table's name, after a space", "CREATE TABLE ", "t(a, b)", {}},
      {"before the first field", "CREATE TABLE t(", "a, b)", {}},
      {"before a field", "CREATE TABLE t(a,", "b)", {}},
      {"before CHECK", "CREATE TABLE t(a, ", "CHECK (a > 0))", {}},
      {"before UNIQUE", "CREATE TABLE t(a, b, ", "UNIQUE (a))", {}},
      {"before a named UNIQUE", "CREATE TABLE t(a, CONSTRAINT c ", "UNIQUE (a))", {}},
      {"before PRIMARY KEY", "CREATE TABLE t(a ", "PRIMARY KEY, b)", {}},
      {"before REFERENCES", "CREATE TABLE t(a ", "REFERENCES p, b)", {}},
      {"before a foreign key's REFERENCES", "CREATE TABLE t(a, b, FOREIGN KEY (b) ", "REFERENCES q)", {}},
      {"inside a name", "CREATE TABLE t(ab", "c, d)", {}},
      {"inside a quoted name", "CREATE TABLE \"t", "u\"(a)", {}},
      {"before the end", "CREATE TABLE t(a, b)", "; CREATE TABLE u(c)", {}},
      {"before an index's kind", "CREATE ", "UNIQUE INDEX i ON t(a)", "CREATE TABLE t(a)"},
      {"before ON", "CREATE INDEX i ", "ON t(a)", "CREATE TABLE t(a)"},
      {"before an index's table", "CREATE INDEX i ON ", "t(a)", "CREATE TABLE t(a)"},
  };
  for (const RowPlace& p : places)
    for (const QByteArray& bytes : everyByteAndMore()) cases.push_back({p.name(bytes), p.before, p.with(bytes), false});
  for (const Case& c : cases) {
    const data::SchemaStatement made = asSqliteMakes(c.before, c.row), read = data::readSchemaStatement(c.row);
    if (c.made) {
      ASSERT_NE(made.kind, data::SchemaStatement::Kind::Other) << c.what;
    } else if (made.kind == data::SchemaStatement::Kind::Other) {
      continue; // the price is no more than a bound of the work of a row SQLite refuses
    }
    EXPECT_EQ(read.kind, made.kind) << c.what;
    EXPECT_EQ(read.name, made.name) << c.what;
    EXPECT_EQ(read.table, made.table) << c.what;
    EXPECT_EQ(read.fields, made.fields) << c.what;
    EXPECT_EQ(read.keys, made.keys) << c.what;
    QList<QByteArray> parents = read.parents, madeParents = made.parents;
    std::sort(parents.begin(), parents.end());
    std::sort(madeParents.begin(), madeParents.end());
    EXPECT_EQ(parents, madeParents) << c.what;
    EXPECT_EQ(read.read, made.read) << c.what;
  }
}

// What sqlite3 makes of a database's bytes, on a copy in memory: the first field of each record
// of table1 (none where it cannot read them or its quick check finds a fault), whether it enforces
// a CHECK (x > 0) of the table other or one that refuses every row (CHECK (0)) of SQLite's own
// tables, and SQLite's own tables as it holds them: each field with its type, constraints, default
// and collation, and the table's indexes and foreign keys.
struct AsSqliteOpensIt {
  QStringList rows;
  bool checks = false;
  QByteArrayList ownTables;
  // Whether the lesson is to open it: read, with no CHECK, and SQLite's own tables as in made, a
  // database where SQLite made them itself.
  bool opensAs(const AsSqliteOpensIt& made) const { return !rows.isEmpty() && !checks && ownTables == made.ownTables; }
};
AsSqliteOpensIt asSqliteOpensIt(const QByteArray& database) {
  AsSqliteOpensIt made;
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(database.size())));
  std::memcpy(bytes, database.constData(), size_t(database.size()));
  sqlite3_deserialize(db, "main", bytes, database.size(), database.size(),
                      SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
  const auto each = [db](const char* sql, auto&& row) {
    sqlite3_stmt* q = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &q, nullptr);
    if (rc == SQLITE_OK)
      while ((rc = sqlite3_step(q)) == SQLITE_ROW) row(q);
    sqlite3_finalize(q);
    return rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
  };
  const auto text = [](sqlite3_stmt* q) { return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(q, 0))); };
  QByteArrayList checked;
  if (each("SELECT フィールド1 FROM table1 ORDER BY ID", [&](sqlite3_stmt* q) { made.rows << QString::fromUtf8(text(q)); }) == SQLITE_OK &&
      each("PRAGMA quick_check", [&](sqlite3_stmt* q) { checked << text(q); }) == SQLITE_OK &&
      checked == QByteArrayList{"ok"}) {
    made.checks = each("INSERT INTO other (x) VALUES (0)", [](sqlite3_stmt*) {}) == SQLITE_CONSTRAINT_CHECK;
    QByteArrayList own;
    each("SELECT lower(t.name) || '(' || lower(x.name) || ' ' || x.type || ' ' || x.\"notnull\" || ' ' || "
         "ifnull(x.dflt_value, '-') || ' ' || x.pk || ' ' || x.hidden || ') ' || "
         "(SELECT count(*) FROM pragma_index_list(t.name)) || ' ' || "
         "(SELECT count(*) FROM pragma_foreign_key_list(t.name)), t.name, x.name "
         "FROM pragma_table_list AS t, pragma_table_xinfo(t.name) AS x "
         "WHERE t.schema = 'main' AND t.name LIKE 'sqlite\\_%' ESCAPE '\\' AND t.name <> 'sqlite_schema' "
         "ORDER BY lower(t.name), x.cid",
         [&](sqlite3_stmt* q) {
           const QByteArray table(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
           const char* collation = "";
           sqlite3_table_column_metadata(db, "main", table.constData(),
                                         reinterpret_cast<const char*>(sqlite3_column_text(q, 2)), nullptr,
                                         &collation, nullptr, nullptr, nullptr);
           made.ownTables << text(q) + ' ' + QByteArray(collation).toUpper();
           if (!own.contains(table)) own << table;
         });
    for (QByteArray table : std::as_const(own))
      made.checks = made.checks || each(("INSERT INTO \"" + table.replace('"', "\"\"") + "\" DEFAULT VALUES").constData(),
                                        [](sqlite3_stmt*) {}) == SQLITE_CONSTRAINT_CHECK;
  } else {
    made.rows.clear();
  }
  sqlite3_close(db);
  return made;
}

// The database opens through the engine where sqlite3 opens it as it opened reference, showing
// what sqlite3 shows; anything else is a damaged database. Whether it opens.
bool expectOpenedAsSqliteOpensIt(const QString& file, const AsSqliteOpensIt& reference, const std::string& what) {
  const AsSqliteOpensIt made = asSqliteOpensIt(bytesOf(file));
  const bool opens = made.opensAs(reference);
  const Shown shown = openedThroughTheEngine(file, true);
  EXPECT_EQ(shown.error, opens ? 0 : data::UnrecognizedDatabase) << what;
  if (opens) {
    EXPECT_EQ(shown.rows, made.rows) << what;
  }
  return opens;
}

// What the check refuses is decided by what SQLite made, never by the pricer's reading: every byte
// and more put before a CHECK, before the name of SQLite's own sqlite_stat1 and before one of its
// fields, each row in place in a database. The lesson opens it where sqlite3 opens it, makes no
// CHECK of it and finds sqlite_stat1 with the fields SQLite gives it, showing what sqlite3 shows;
// anything else is a damaged database.
TEST(DataControl, WhatTheCheckRefusesIsWhatSQLiteMade) {
  const struct {
    RowPlace place;
    const char* name; // the table the row stands for
  } places[] = {
      {{"before CHECK", "CREATE TABLE other (x, ", "CHECK (x > 0))", {}}, "other"},
      {{"before SQLite's own table's name", "CREATE TABLE ", "sqlite_stat1(tbl,idx,stat)", {}}, "sqlite_stat1"},
      {{"before a field of SQLite's own table", "CREATE TABLE sqlite_stat1(tbl,idx,", "stat)", {}}, "sqlite_stat1"},
  };
  Fixture f;
  ASSERT_TRUE(Connection(f.file).exec("CREATE TABLE other (x); CREATE INDEX i ON table1 (フィールド1); ANALYZE"));
  const QByteArray database = bytesOf(f.file);
  const AsSqliteOpensIt reference = asSqliteOpensIt(database);
  ASSERT_EQ(reference.ownTables.size(), 3);
  for (const auto& [place, name] : places)
    for (const QByteArray& bytes : everyByteAndMore()) {
      const std::string what = place.name(bytes);
      putBytes(f.file, database);
      rewriteSchema(f.file, {{name, place.with(bytes)}});
      const bool opens = expectOpenedAsSqliteOpensIt(f.file, reference, what);
      if (bytes == " " || bytes == "\xEF\xBB\xBF") { // whitespace to SQLite
        EXPECT_EQ(opens, qstrcmp(name, "other") != 0) << what;
      }
    }
}

// A database holding each of SQLite's own tables as SQLite makes them (sqlite_stat2 to sqlite_stat4
// as the versions of SQLite that keep them make them), a table named beyond ASCII, and more tables
// than one scratch of the check holds whose names sort between table1's in upper and in lower
// case; each table with an index. SQLite's own tables' rows in the schema, as SQLite makes them.
const QList<std::pair<QByteArray, QByteArray>> SqlitesOwnTables = {
    {"sqlite_sequence", "CREATE TABLE sqlite_sequence(name,seq)"},
    {"sqlite_stat1", "CREATE TABLE sqlite_stat1(tbl,idx,stat)"},
    {"sqlite_stat2", "CREATE TABLE sqlite_stat2(tbl,idx,sampleno,sample)"},
    {"sqlite_stat3", "CREATE TABLE sqlite_stat3(tbl,idx,neq,nlt,ndlt,sample)"},
    {"sqlite_stat4", "CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample)"},
};
QByteArray withSqlitesOwnTables(Fixture& f) {
  QString sql = QStringLiteral("CREATE TABLE other (x); CREATE INDEX i ON table1 (フィールド1); "
                               "CREATE TABLE k (n INTEGER PRIMARY KEY AUTOINCREMENT); INSERT INTO k VALUES (NULL); "
                               "CREATE TABLE \"ét\" (e UNIQUE); CREATE INDEX \"ié\" ON \"ét\" (e);");
  for (int i = 0; i < 10; ++i) sql += QStringLiteral("CREATE TABLE t%1 (a); CREATE INDEX i%1 ON t%1 (a);").arg(i);
  sql += QStringLiteral("ANALYZE; PRAGMA writable_schema = ON;");
  for (const auto& [name, made] : SqlitesOwnTables)
    if (name.startsWith("sqlite_stat") && name != "sqlite_stat1") sql += QString::fromUtf8(made) + ';';
  EXPECT_TRUE(Connection(f.file).exec(sql));
  return bytesOf(f.file);
}

// SQLite compares names ignoring ASCII case, and so does the check: each row's tbl_name in the
// database above changed in case, a letter at a time and all at once, is the same table to SQLite,
// and changed beyond ASCII a damaged database (but in the row of a key's index, which SQLite makes
// of the table and never compares). The lesson opens each where sqlite3 opens it, showing what
// sqlite3 shows.
TEST(DataControl, ARowsTableNameIsComparedAsSQLiteComparesIt) {
  Fixture f;
  const QByteArray database = withSqlitesOwnTables(f);
  const AsSqliteOpensIt reference = asSqliteOpensIt(database);
  ASSERT_FALSE(reference.rows.isEmpty());
  const QStringList rows = column(f.file, "SELECT name FROM sqlite_schema ORDER BY rowid"),
                    tables = column(f.file, "SELECT tbl_name FROM sqlite_schema ORDER BY rowid"),
                    compared = column(f.file, "SELECT sql IS NOT NULL FROM sqlite_schema ORDER BY rowid");
  ASSERT_GT(rows.size(), 30);
  for (qsizetype r = 0; r < rows.size(); ++r) {
    const QString& table = tables[r];
    QString ascii = table; // every ASCII letter in upper case
    QList<std::pair<QString, bool>> names; // and whether SQLite takes it for the same table
    for (qsizetype i = 0; i < table.size(); ++i) {
      if (table[i] < QLatin1Char('a') || table[i] > QLatin1Char('z')) continue;
      ascii[i] = table[i].toUpper();
      QString one = table;
      one[i] = ascii[i];
      names.push_back({one, true});
    }
    if (ascii != names.value(0).first) names.push_back({ascii, true});
    if (table.toUpper() != ascii) names.push_back({table.toUpper(), false});
    for (const auto& [name, same] : names) {
      const std::string what = (rows[r] + ": " + name).toStdString();
      putBytes(f.file, database);
      rewriteSchema(f.file, {{rows[r].toUtf8(), name.toUtf8()}}, "tbl_name");
      const bool opens = expectOpenedAsSqliteOpensIt(f.file, reference, what);
      if (compared[r] == "1") {
        EXPECT_EQ(opens, same) << what;
      }
    }
  }
}

// SQLite's own tables are SQLite's only with exactly the fields SQLite gives them. Each, in the
// database above, with a field more in each place (of no type or of any, with any constraint or
// default, or a hundred fields more), and with each of its fields so declared, put in its row of
// the schema as a file made elsewhere holds it, and made so by SQLite (the tables it lets go of):
// the lesson opens it where sqlite3 opens it with the fields SQLite gives it, showing what sqlite3
// shows.
TEST(DataControl, SQLitesOwnTablesHaveTheFieldsSQLiteGivesThem) {
  QString hundred = QStringLiteral("INT");
  for (int i = 1; i < 100; ++i) hundred += QStringLiteral(", x%1 INT").arg(i);
  const QString declarations[] = {
      {}, "INTEGER", "INT", "BLOB", "TEXT", "NOT NULL", "DEFAULT 'z'", "DEFAULT 1", "DEFAULT CURRENT_TIME",
      "PRIMARY KEY", "INTEGER PRIMARY KEY", "UNIQUE", "COLLATE NOCASE", "COLLATE binary", "REFERENCES table1",
      "CHECK (0)", "AS (1)", hundred,
  };
  Fixture f;
  const QByteArray database = withSqlitesOwnTables(f);
  const AsSqliteOpensIt reference = asSqliteOpensIt(database);
  ASSERT_EQ(reference.ownTables.size(), 2 + 3 + 4 + 6 + 6);
  for (const auto& [name, made] : SqlitesOwnTables) {
    const QByteArray head = made.left(made.indexOf('(') + 1);
    const QByteArrayList fields = made.mid(head.size()).chopped(1).split(',');
    for (const QString& declaration : declarations)
      for (qsizetype at = 0; at <= fields.size(); ++at) {
        const QByteArray declared = (" " + declaration).toUtf8();
        QByteArrayList more = fields;
        more.insert(at, "x" + declared);
        QList<std::pair<QByteArray, bool>> rows = {{head + more.join(',') + ')', true}};
        if (at < fields.size()) {
          QByteArrayList changed = fields;
          changed[at] += declared;
          rows.push_back({head + changed.join(',') + ')', false});
        }
        for (const auto& [row, fieldMore] : rows)
          for (const bool bySqlite : {false, true}) {
            const std::string what = row.left(200).toStdString() + (bySqlite ? " (made by SQLite)" : "");
            putBytes(f.file, database);
            if (!bySqlite) {
              rewriteSchema(f.file, {{name, row}});
            } else if (!name.startsWith("sqlite_stat") ||
                       !Connection(f.file).exec("PRAGMA writable_schema = ON; BEGIN; DROP TABLE " + name + "; " +
                                                row + "; COMMIT")) {
              continue; // which SQLite keeps, or would not make so
            }
            const bool opens = expectOpenedAsSqliteOpensIt(f.file, reference, what);
            if (fieldMore) {
              EXPECT_FALSE(opens) << what;
            }
          }
      }
  }
}

// Files sqlite3 opens open as sqlite3 shows them: a row read no further than a NUL before a CHECK,
// a table named trigger whose row carries a CHECK after its first statement, SQLite's own tables
// as SQLite makes them (one row ending in ';'), fields of table1 named in bytes that are no UTF-8;
// a table under one of SQLite's names that SQLite would not make is still a damaged database, as
// is a CHECK before the NUL.
TEST(DataControl, TheTablesSQLiteMakesAndWhatItNeverReadsLetADatabaseOpen) {
  const struct {
    const char* what;
    const char* made; // by SQLite (own tables with the schema writable)
    QList<std::pair<QByteArray, QByteArray>> rows;
    bool opens;
  } cases[] = {
      {"a NUL before a CHECK", "CREATE TABLE other (x)", {{"other", bytes("CREATE TABLE other (x)\0 CHECK (x > 0)")}},
       true},
      {"a table named trigger, a CHECK after it", "CREATE TABLE \"trigger\" (x)",
       {{"trigger", "CREATE TABLE \"trigger\" (x); CREATE TABLE y (z CHECK (z > 0))"}}, true},
      {"SQLite's own tables", "CREATE TABLE k (n INTEGER PRIMARY KEY AUTOINCREMENT); CREATE INDEX i ON table1 (フィールド1); "
       "ANALYZE; PRAGMA writable_schema = ON; CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample); "
       "CREATE TABLE sqlite_stat3(tbl,idx,neq,nlt,ndlt,sample); CREATE TABLE sqlite_stat2(tbl,idx,sampleno,sample)",
       {{"sqlite_stat1", "CREATE TABLE sqlite_stat1(tbl,idx,stat);"},
        {"sqlite_sequence", "CREATE TABLE \"sqlite_sequence\" ( name , seq ) -- as made"}}, true},
      {"fields named in bytes that are no UTF-8", "",
       {{"table1", "CREATE TABLE table1 (ID INTEGER PRIMARY KEY, フィールド1 TEXT, \"\xFF\xFE\" TEXT, \xE3\x83 TEXT)"}}, true},
      {"a CHECK before the NUL", "CREATE TABLE other (x)", {{"other", bytes("CREATE TABLE other (x CHECK (x > 0))\0")}},
       false},
      {"SQLite's name on another table", "ANALYZE; PRAGMA writable_schema = ON; "
       "CREATE TABLE sqlite_stat4(tbl,idx,neq,nlt,ndlt,sample CHECK (1))", {}, false},
  };
  for (const auto& c : cases) {
    Fixture f;
    ASSERT_TRUE(Connection(f.file).exec(QString::fromUtf8(c.made))) << c.what;
    rewriteSchema(f.file, c.rows);
    const QString folder = QFileInfo(f.file).path();
    const QStringList expected = asSqliteShowsACopy(folder, "test.mdb", FirstFields);
    ASSERT_EQ(expected, QStringList({"a-1", "a-2", "a-3"})) << c.what;
    const auto before = filesIn(folder);
    const Shown shown = openedThroughTheEngine(f.file, true);
    EXPECT_EQ(shown.error, c.opens ? 0 : data::UnrecognizedDatabase) << c.what;
    if (c.opens) {
      EXPECT_EQ(shown.rows, expected) << c.what;
    }
    EXPECT_TRUE(filesIn(folder) == before) << c.what;
  }
}

// Work that nothing counts (a slow step at each read of a file and at each look at a name a
// super-journal lists, standing for a system slow to answer) ends at the last resort, lowered here
// so that the test costs little: SQLite stops at the watch's interrupt, the file layer's walk at
// its mark, with 「クエリが複雑すぎます。」 and every file as it was.
TEST(DataEngine, WorkNothingCountsEndsAtTheLastResort) {
  static constexpr auto LastResort = std::chrono::milliseconds(800), Step = std::chrono::milliseconds(100);
  struct SlowSteps {
    SlowSteps() {
      data::setWorkStoppedAtForTests(LastResort);
      data::setSlowStepForTests([] {
        for (const auto start = data::ThreadProcessorClock::now(); data::ThreadProcessorClock::now() - start < Step;) {
        }
      });
    }
    ~SlowSteps() {
      data::setSlowStepForTests(nullptr);
      data::setWorkStoppedAtForTests({});
    }
  };
  for (const bool walk : {false, true}) {
    Fixture f(!walk);
    const QString folder = QFileInfo(f.file).path();
    if (walk) {
      cutOffOverTwoDatabases(f, 4096);
      QStringList gone;
      for (int i = 0; i < 40; ++i) gone << QStringLiteral("%1/gone%2.mdb-journal").arg(folder).arg(i);
      putBytes(superJournalIn(folder), listing(QStringList{f.file + "-journal"} + gone));
    } else { // a schema of many pages
      QString sql = QStringLiteral("BEGIN;");
      for (int i = 0; i < 40; ++i)
        sql += QStringLiteral("CREATE TABLE t%1 (%2 TEXT);").arg(i).arg(QString(1000, QLatin1Char('f')));
      ASSERT_TRUE(Connection(f.file).exec(sql + "COMMIT"));
    }
    const auto before = filesIn(folder);
    const auto start = data::ThreadProcessorClock::now();
    Shown shown;
    {
      const SlowSteps slow;
      shown = openedThroughTheEngine(f.file, true);
    }
    const auto spent = data::ThreadProcessorClock::now() - start;
    EXPECT_EQ(shown.error, data::QueryTooComplex) << walk;
    EXPECT_GE(spent, LastResort) << walk;
    EXPECT_LT(spent, LastResort + 5 * Step) << walk;
    EXPECT_TRUE(filesIn(folder) == before) << walk;
  }
}

// The peak of the memory the process has held since peakReset(), in bytes.
void peakReset() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  ASSERT_TRUE(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1);
}
qint64 statusBytes(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong() * 1024;
  return -1;
}

// A schema row of 30 MB (parentheses, commas or words) is priced as SQLite reads it, in memory that
// does not grow with it: the opening holds the row as SQLite reads it and little more, and it is
// refused as SQLite on our connection refuses a statement that long.
TEST(DataEngine, ALongSchemaRowIsPricedInLittleMemory) {
  constexpr qsizetype Length = 30 << 20;
  const struct {
    const char* what;
    QByteArray repeated;
  } cases[] = {{"parentheses", "("}, {"commas", ","}, {"words", " word"}};
  for (const auto& c : cases) {
    Fixture f;
    {
      QByteArray row = "CREATE TABLE other (x";
      row.reserve(Length + 1);
      while (row.size() + c.repeated.size() < Length) row += c.repeated;
      Connection db(f.file);
      ASSERT_TRUE(db.exec("CREATE TABLE other (x)")) << c.what;
      const int version = db.value("PRAGMA schema_version").toInt();
      ASSERT_TRUE(db.exec("PRAGMA writable_schema = ON")) << c.what;
      ASSERT_TRUE(db.exec(QStringLiteral("UPDATE sqlite_schema SET sql = '%1' WHERE name = 'other'")
                              .arg(QString::fromLatin1(row + ")")))) << c.what;
      ASSERT_TRUE(db.exec(QStringLiteral("PRAGMA schema_version = %1").arg(version + 1))) << c.what;
    }
    ASSERT_GT(QFileInfo(f.file).size(), Length) << c.what;
    peakReset();
    const qint64 before = statusBytes("VmRSS:");
    const auto start = data::ThreadProcessorClock::now();
    EXPECT_EQ(openedThroughTheEngine(f.file, true).error, data::UnrecognizedDatabase) << c.what;
    EXPECT_LT(data::ThreadProcessorClock::now() - start, data::StatementTime) << c.what;
    const qint64 grown = statusBytes("VmHWM:") - before;
    RecordProperty(std::string("peak growth, ") + c.what, std::to_string(grown));
    EXPECT_LT(grown, 2 * Length) << c.what;
  }
}

// A database opens when its path is as long as SQLite's own file layer takes (its journal's name
// 512 bytes), the 516 bytes of its super-journal's name read as SQLite reads them; a path one
// byte longer is not opened and nothing is written.
TEST(DataEngine, ADatabasesPathIsAsLongAsSQLiteTakes) {
  for (const int length : {504, 505})
    for (const bool readOnly : {false, true}) {
      const std::string what = std::to_string(length) + (readOnly ? ", read only" : "");
      Fixture f(false);
      QString folder = QFileInfo(QFileInfo(f.file).path()).canonicalFilePath();
      const QString name = QStringLiteral("/test.mdb");
      for (qsizetype rest; (rest = length - folder.size() - name.size()) > 0;)
        folder += QLatin1Char('/') + QString(rest > 150 ? 100 : rest - 1, QLatin1Char('d'));
      ASSERT_TRUE(QDir().mkpath(folder)) << what;
      const QString file = folder + name;
      ASSERT_EQ(QFile::encodeName(file).size(), length) << what;
      if (length == 504) {
        f.file = file;
        cutOffOverTwoDatabases(f, 512);
      } else { // SQLite's own layer does not open it either
        f.createDatabase();
        ASSERT_TRUE(QFile::rename(f.file, file)) << what;
      }
      const QStringList expected = length == 504 ? asSqliteShowsACopy(folder, "test.mdb", FirstFields) : QStringList();
      ASSERT_EQ(expected.value(0), length == 504 ? "a-1" : "") << what;
      const auto before = filesIn(folder);
      const Shown shown = openedThroughTheEngine(file, readOnly);
      EXPECT_EQ(shown.error, length == 504 ? 0 : 75) << what;
      EXPECT_EQ(shown.rows, expected) << what;
      if (readOnly || length > 504) {
        EXPECT_TRUE(filesIn(folder) == before) << what;
      }
    }
}

// What a hot journal leads SQLite to is checked before anything is played back: a super-journal
// that is the database itself or its journal, one that lists a file that is no journal or the
// database itself, a database before the transaction larger than a database may be. The lesson
// gives 75, and every file is as it was, whether it writes the database or not.
TEST(DataEngine, WhatAJournalLeadsToIsCheckedBeforeAnythingIsPlayedBack) {
  struct Case {
    const char* what;
    std::function<void(Fixture&, const QString& folder)> make;
  };
  const Case cases[] = {
      {"a super-journal that is the database",
       [](Fixture& f, const QString&) { nameInJournal(f.file + "-journal", QFile::encodeName(f.file)); }},
      {"a super-journal that is the database's journal",
       [](Fixture& f, const QString&) { nameInJournal(f.file + "-journal", QFile::encodeName(f.file + "-journal")); }},
      {"a super-journal that lists a picture",
       [&](Fixture& f, const QString& folder) {
         putBytes(folder + "/picture.bmp", "BM a picture");
         putBytes(superJournalIn(folder), listing({f.file + "-journal", folder + "/picture.bmp"}));
       }},
      {"a super-journal that lists the database",
       [&](Fixture& f, const QString& folder) { putBytes(superJournalIn(folder), listing({f.file})); }},
      {"a database before the transaction of 64 MB and a page",
       [](Fixture& f, const QString&) {
         QByteArray journal = bytesOf(f.file + "-journal");
         const quint32 pageSize = qFromBigEndian<quint32>(journal.constData() + 24);
         qToBigEndian<quint32>(quint32(64 * 1024 * 1024 / pageSize + 1), journal.data() + 16);
         putBytes(f.file + "-journal", journal);
       }},
  };
  for (const Case& c : cases)
    for (const bool readOnly : {false, true}) {
      const std::string what = std::string(c.what) + (readOnly ? ", read only" : "");
      Fixture f(false);
      const QString folder = QFileInfo(f.file).path();
      cutOffOverTwoDatabases(f, 4096);
      ASSERT_FALSE(superJournalIn(folder).isEmpty()) << what;
      c.make(f, folder);
      const auto before = filesIn(folder);
      const Shown shown = openedThroughTheEngine(f.file, readOnly);
      EXPECT_EQ(shown.error, 75) << what;
      EXPECT_TRUE(filesIn(folder) == before) << what;
    }
}

// A database in WAL mode shows what was committed: its last commits still in its WAL (the writer
// ended without folding them into the database), or the folding cut off after some of its
// pages. Read so, the database is held by the lesson alone while it is open, and its WAL is left
// as it was. Where it cannot be held (a file without a write bit), it is not opened.
TEST(DataControl, ADatabaseInWalModeShowsWhatWasCommitted) {
  const auto commitIntoWal = [](Fixture& f) {
    Connection c(f.file);
    c.leaveWalOnClose();
    ASSERT_TRUE(c.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0"));
    ASSERT_TRUE(c.exec("UPDATE table1 SET フィールド1 = 'new' WHERE ID = 1"));
    ASSERT_TRUE(c.exec("WITH RECURSIVE n(i) AS (VALUES(4) UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                       "INSERT INTO table1 SELECT i, printf('%0200d', i), 'b', 'c' FROM n"));
  };
  size_t pages = 0;
  {
    Fixture f;
    commitIntoWal(f);
    pages = walPages(f.file + "-wal").size();
    ASSERT_GT(pages, 4u);
  }
  for (size_t cut = 0; cut <= pages; ++cut) { // pages written into the database; the last: none may
    const bool readOnlyFile = cut == pages;
    const std::string what = readOnlyFile ? "without a write bit" : "cut after " + std::to_string(cut);
    Fixture f;
    commitIntoWal(f);
    const QString wal = f.file + "-wal";
    const QByteArray walBefore = bytesOf(wal);
    {
      QFile database(f.file);
      ASSERT_TRUE(database.open(QIODevice::ReadWrite));
      size_t written = 0;
      for (const auto& [number, page] : walPages(wal)) {
        if (written++ == cut) break;
        database.seek(qint64(number - 1) * page.size());
        database.write(page);
      }
    }
    if (readOnlyFile) ::chmod(QFile::encodeName(f.file).constData(), 0444);
    f.load();
    if (readOnlyFile) {
      EXPECT_FALSE(f.data->isOpen()) << what;
      EXPECT_EQ(f.boxNumbers(), QStringList{"75"}) << what;
      continue;
    }
    EXPECT_TRUE(f.dialogs.boxes.empty()) << what;
    EXPECT_EQ(f.demo->Text(), "new") << what;
    EXPECT_EQ(f.data->RecordCount(), 300) << what;
    f.press("Last");
    EXPECT_EQ(f.id->Text(), "300") << what;
    if (cut == 0) {
      EXPECT_EQ(f.stored("SELECT count(*) FROM table1"), "<none>") << what; // held by the lesson alone
    }
    f.typeInto(f.demo, "kept");
    f.press("First");
    EXPECT_EQ(f.boxNumbers(), QStringList{"3027"}) << what; // and only read
    f.data->setDatabaseName(QString());
    f.data->Refresh(); // closed
    EXPECT_EQ(bytesOf(wal), walBefore) << what;
    EXPECT_EQ(f.stored("SELECT count(*) FROM table1"), "300") << what;
  }
}

// What SQLite makes beside a database (its journal) is readable by no one the database is not
// readable by, whatever the umask, as SQLite's own file layer makes it; so is a journal an earlier
// save left (ended before it could remove it) with wider bits, once it is written again.
TEST(DataControl, TheJournalHasTheDatabasesPermissions) {
  const mode_t umask = ::umask(022);
  for (const bool leftBehind : {false, true})
    for (const mode_t mode : {0600, 0640, 0664}) {
      Fixture f;
      const QByteArray journal = QFile::encodeName(f.file + "-journal");
      if (leftBehind) { // as a save leaves it that is cut off before it begins: nothing to play back
        putBytes(f.file + "-journal", QByteArray(8192, '\0'));
        ASSERT_EQ(::chmod(journal.constData(), 0666), 0);
      }
      ASSERT_EQ(::chmod(QFile::encodeName(f.file).constData(), mode), 0);
      f.data->setExclusive(true); // the journal is kept while the database is held
      f.load();
      f.typeInto(f.demo, "kept");
      f.press("Next");
      EXPECT_TRUE(f.dialogs.boxes.empty()) << mode;
      struct stat info {};
      ASSERT_EQ(::stat(journal.constData(), &info), 0) << mode;
      EXPECT_EQ(info.st_mode & 0777, mode) << std::oct << mode << " " << leftBehind;
    }
  ::umask(umask);
}

// The file layer makes no WAL, whatever SQLite asks: one found beside the database and gone (folded
// into it by its writer) before SQLite opens it is not made again, empty, and left behind.
TEST(DataEngine, TheFileLayerMakesNoWal) {
  QTemporaryDir dir;
  qputenv("TESSALIN_DRIVE_C", dir.path().toLocal8Bit());
  const QString file = dir.path() + "/w.mdb";
  ASSERT_TRUE(Connection(file).exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, v)"));
  OpenedFile database(file, data::MaxDatabaseBytes);
  ASSERT_TRUE(database.reopenForWriting());
  data::SqliteFiles layer(database, true, false);
  sqlite3_vfs* vfs = sqlite3_vfs_find(layer.vfs());
  ASSERT_NE(vfs, nullptr);
  std::vector<char> opened(size_t(vfs->szOsFile));
  auto* wal = reinterpret_cast<sqlite3_file*>(opened.data());
  const QByteArray name = QByteArray(layer.path()) + "-wal";
  const int rc = vfs->xOpen(vfs, name.constData(), wal, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_WAL,
                            nullptr);
  if (rc == SQLITE_OK) wal->pMethods->xClose(wal);
  EXPECT_EQ(rc, SQLITE_CANTOPEN);
  EXPECT_FALSE(QFileInfo::exists(file + "-wal"));
}

TEST(DataControl, SampleDatabasesHoldTheirTables) {
  QTemporaryDir drive;
  qputenv("TESSALIN_DRIVE_C", drive.path().toLocal8Bit());
  drives::installSampleDrive();
  struct Sample {
    const char* file;
    const char* table;
    QStringList fields;
  };
  const Sample samples[] = {
      {"DB-Text10o.mdb", "table1", {"ID", "フィールド1", "フィールド2", "フィールド3", "フィールド4", "フィールド5"}},
      {"DB-Picture10o.mdb", "table1", {"ID", "f1"}},
      {"DB-OLE10o.mdb", "oletable300", {"ID", "f1"}},
  };
  for (const Sample& s : samples) {
    auto records = data::engine().open(drives::toLocal(QStringLiteral("C:\\Quibbet_file12\\") + s.file), s.table,
                                       false, true);
    EXPECT_EQ(records->fields(), s.fields) << s.file;
    EXPECT_GE(records->count(), 3) << s.file;
    for (int i = 0; i < records->count(); ++i) EXPECT_FALSE(records->row(i).last().isNull()) << s.file;
  }
  auto pictures = data::engine().open(drives::toLocal("C:\\Quibbet_file12\\DB-Picture10o.mdb"), "table1", false, true);
  EXPECT_FALSE(QImage::fromData(pictures->row(0).at(1).toByteArray()).isNull());
}

TEST(DataEngine, ValuesKeepTheirKindsWrittenAndReadBack) {
  QTemporaryDir dir;
  qputenv("TESSALIN_DRIVE_C", dir.path().toLocal8Bit()); // databases are written on drive C: only
  const QString file = dir.path() + QStringLiteral("/kinds.db");
  Connection(file).exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, v)"); // no declared type: values stay as given
  Connection(file).exec("INSERT INTO t VALUES (1, NULL)");
  auto records = data::engine().open(file, "T", false, false);
  struct Case {
    const char* what;
    QVariant written;
    const char* stored; // typeof and quote as SQLite keeps it
    QVariant read;
  };
  const QByteArray bytes("\0\x01\xff", 3);
  const Case cases[] = {
      {"integer", qlonglong(1) << 40, "integer 1099511627776", qlonglong(1) << 40},
      {"real", 2.5, "real 2.5", 2.5},
      {"Japanese text", QStringLiteral("日本語のテキスト"), "text '日本語のテキスト'", QStringLiteral("日本語のテキスト")},
      {"empty text", QStringLiteral(""), "text ''", QStringLiteral("")},
      {"null text", QString(), "null NULL", QVariant()},
      {"bytes", bytes, "blob X'0001FF'", bytes},
      {"no bytes", QByteArray(""), "blob X''", QByteArray()},
      {"null bytes", QByteArray(), "null NULL", QVariant()},
      {"nothing", QVariant(), "null NULL", QVariant()},
  };
  for (const Case& c : cases) {
    records->update(0, {{1, c.written}});
    EXPECT_EQ(Connection(file).value("SELECT typeof(v) || ' ' || quote(v) FROM t"), QString::fromUtf8(c.stored)) << c.what;
    const QVariant read = records->row(0).at(1);
    EXPECT_EQ(read.typeId(), c.read.typeId()) << c.what;
    EXPECT_EQ(read, c.read) << c.what;
  }
}

// However the table names its fields (in bytes that are no UTF-8 too), a row is found by a key the
// engine keeps for it, and one edit changes one row.
TEST(DataEngine, RowsAreKnownByAKeyTheEngineKeeps) {
  struct Case {
    const char* what;
    const char* table;
    const char* rows;
    bool writable;
    QByteArray named; // the table's row in the schema afterwards, bytes as they are; empty: as made
  };
  const char* plain = "INSERT INTO t (v) VALUES ('a'), ('b'), ('c'); UPDATE t SET rowid = 1";
  const Case cases[] = {
      {"a field named rowid", "CREATE TABLE t (rowid, v)", plain, true, {}},
      {"fields named ROWID and Oid", "CREATE TABLE t (ROWID TEXT, Oid TEXT, v TEXT)",
       "INSERT INTO t (v) VALUES ('a'), ('b'), ('c'); UPDATE t SET ROWID = 1, Oid = 1", true, {}},
      {"every name of the rowid and an INTEGER PRIMARY KEY",
       "CREATE TABLE t (ID INTEGER PRIMARY KEY, rowid, oid, _rowid_, v)",
       "INSERT INTO t (v) VALUES ('a'), ('b'), ('c'); UPDATE t SET rowid = 1, oid = 1, _rowid_ = 1", true, {}},
      {"a descending INTEGER PRIMARY KEY, which is no rowid",
       "CREATE TABLE t (ID INTEGER PRIMARY KEY DESC, rowid, v)",
       "INSERT INTO t (ID, v) VALUES (3, 'a'), (2, 'b'), (1, 'c'); UPDATE t SET rowid = 1", true, {}},
      {"every name of the rowid taken", "CREATE TABLE t (rowid, oid, _rowid_, v)",
       "INSERT INTO t (v) VALUES ('a'), ('b'), ('c'); UPDATE t SET rowid = 1, oid = 1, _rowid_ = 1", false, {}},
      {"no rowid at all", "CREATE TABLE t (k INTEGER PRIMARY KEY, v) WITHOUT ROWID",
       "INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c')", false, {}},
      {"a key and a field named in bytes that are no UTF-8", "CREATE TABLE t (ID INTEGER PRIMARY KEY, f, v)",
       "INSERT INTO t (v) VALUES ('a'), ('b'), ('c')", true, "CREATE TABLE t (\"I\xFF\" INTEGER PRIMARY KEY, \xFE, v)"},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    qputenv("TESSALIN_DRIVE_C", dir.path().toLocal8Bit()); // databases are written on drive C: only
    const QString file = dir.path() + QStringLiteral("/rows.db");
    {
      Connection db(file);
      ASSERT_TRUE(db.exec(c.table)) << c.what;
      ASSERT_TRUE(db.exec(c.rows)) << c.what;
    }
    if (!c.named.isEmpty()) rewriteSchema(file, {{"t", c.named}});
    std::unique_ptr<data::RecordSet> records;
    ASSERT_EQ(errorOf([&] { records = data::engine().open(file, "t", false, false); }), 0) << c.what;
    ASSERT_EQ(records->count(), 3) << c.what;
    const int v = records->fieldIndex("v");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(records->row(i).at(v).toString(), QString(QChar(u'a' + i))) << c.what;
    EXPECT_EQ(errorOf([&] { records->update(1, {{v, QStringLiteral("B")}}); }), c.writable ? 0 : 3027) << c.what;
    const QString stored = Connection(file).value("SELECT group_concat(v, '') FROM (SELECT v FROM t ORDER BY v)");
    EXPECT_EQ(stored, c.writable ? "Bac" : "abc") << c.what;
    EXPECT_EQ(records->row(1).at(v).toString(), c.writable ? "B" : "b") << c.what;
  }
}

// Two record sets, each on a database of its own in one folder, are open and written together.
TEST(DataEngine, TwoDatabasesInOneFolderAreOpenTogether) {
  QTemporaryDir dir;
  qputenv("TESSALIN_DRIVE_C", dir.path().toLocal8Bit());
  std::unique_ptr<data::RecordSet> sets[2];
  const QString files[2] = {dir.path() + "/a.mdb", dir.path() + "/b.mdb"};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Connection(files[i]).exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, v); INSERT INTO t VALUES (1, 'x')"));
    ASSERT_EQ(errorOf([&] { sets[i] = data::engine().open(files[i], "t", false, false); }), 0) << i;
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(errorOf([&] { sets[i]->update(0, {{1, QString::number(i)}}); }), 0) << i;
    EXPECT_EQ(sets[i]->row(0).at(1).toString(), QString::number(i)) << i;
    EXPECT_EQ(Connection(files[i]).value("SELECT v FROM t"), QString::number(i)) << i;
  }
}

// An exclusive record set keeps everyone else out of its database, other programs and another
// record set of this one alike, until it is closed.
// The record source names the table SQLite's SQL names: its case ignored in ASCII letters only, so
// that tables whose names differ beyond ASCII are two, as they are to SQLite.
TEST(DataEngine, TheRecordSourceNamesTheTableSQLiteNames) {
  QTemporaryDir dir;
  qputenv("TESSALIN_DRIVE_C", dir.path().toLocal8Bit());
  const QString file = dir.path() + "/a.mdb";
  Connection c(file);
  ASSERT_TRUE(c.exec("CREATE TABLE \"ét\" (ID INTEGER PRIMARY KEY, v); INSERT INTO \"ét\" VALUES (1, 'ét'); "
                     "CREATE TABLE \"ÉT\" (ID INTEGER PRIMARY KEY, v); INSERT INTO \"ÉT\" VALUES (1, 'ÉT'); "
                     "CREATE TABLE Mixed (ID INTEGER PRIMARY KEY, v); INSERT INTO Mixed VALUES (1, 'Mixed')"));
  for (const QString name : {"ét", "éT", "ÉT", "Ét", "Mixed", "MIXED", "mixed", "Mixe"}) {
    const QString expected = c.value("SELECT v FROM \"" + name + "\""); // <none> where SQLite finds none
    QString shown = QStringLiteral("<none>");
    const int error = errorOf([&] { shown = data::engine().open(file, name, false, true)->row(0).at(1).toString(); });
    EXPECT_EQ(error, expected == "<none>" ? data::TableNotFound : 0) << name.toStdString();
    EXPECT_EQ(shown, expected) << name.toStdString();
  }
}

TEST(DataEngine, AnExclusiveSetKeepsOthersOutUntilItCloses) {
  QTemporaryDir dir;
  qputenv("TESSALIN_DRIVE_C", dir.path().toLocal8Bit());
  const QString file = dir.path() + "/x.mdb";
  ASSERT_TRUE(Connection(file).exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, v); INSERT INTO t VALUES (1, 'x')"));
  auto exclusive = data::engine().open(file, "t", true, false);
  EXPECT_EQ(errorOf([&] { data::engine().open(file, "t", false, false); }), 3218);
  OtherProgram other(file);
  EXPECT_FALSE(other.exec("UPDATE t SET v = 'other'"));
  ASSERT_EQ(errorOf([&] { exclusive->update(0, {{1, QStringLiteral("mine")}}); }), 0);
  exclusive.reset();
  EXPECT_TRUE(other.exec("UPDATE t SET v = v || ', other'"));
  EXPECT_EQ(Connection(file).value("SELECT v FROM t"), "mine, other");
}

// Changing the INTEGER PRIMARY KEY moves the row, and the record set follows it there.
TEST(DataEngine, AChangedKeyIsFollowed) {
  QTemporaryDir dir;
  qputenv("TESSALIN_DRIVE_C", dir.path().toLocal8Bit()); // databases are written on drive C: only
  const QString file = dir.path() + QStringLiteral("/keys.db");
  Connection(file).exec("CREATE TABLE t (ID INTEGER PRIMARY KEY DESC, v); INSERT INTO t VALUES (1, 'a'), (2, 'b');"
                        "CREATE TABLE u (ID INTEGER PRIMARY KEY, v); INSERT INTO u VALUES (1, 'a'), (2, 'b')");
  for (const char* table : {"t", "u"}) {
    auto records = data::engine().open(file, table, false, false);
    records->update(0, {{0, QStringLiteral("7")}, {1, QStringLiteral("moved")}});
    EXPECT_EQ(records->row(0), (QVariantList{qlonglong(7), QStringLiteral("moved")})) << table;
    records->update(0, {{1, QStringLiteral("again")}});
    const QString moved = Connection(file).value(QStringLiteral("SELECT v FROM %1 WHERE ID = 7").arg(table));
    EXPECT_EQ(moved, "again") << table;
  }
}

TEST(DataControl, ShowsItsButtonsAndCaption) {
  Fixture f;
  f.data->setCaption("Data1");
  f.load();
  const QImage face = f.data->widget()->grab().toImage();
  const int h = face.height(), w = face.width();
  auto dark = [&](int x0, int x1) {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = x0; x < x1; ++x) n += qGray(face.pixel(x, y)) < 64;
    return n;
  };
  // Black arrows at both ends, the caption's letters in the middle.
  EXPECT_GT(dark(0, h * 2), 10);
  EXPECT_GT(dark(w - h * 2, w), 10);
  EXPECT_GT(dark(h * 2, w - h * 2), 10);
  EXPECT_EQ(dark(w / 2 + 20, w - h * 2), 0); // beyond the caption's text
}

// Busy processes, four for each processor of the machine, each for at most a minute of
// processor time, killed with the scope. Each is a program of its own: a fork of this process
// would share its memory, and every page this process then writes would be copied first.
class BusyMachine {
public:
  BusyMachine() {
    char sh[] = "/bin/sh", c[] = "-c", loop[] = "ulimit -t 60; while :; do :; done";
    char* argv[] = {sh, c, loop, nullptr};
    for (unsigned i = 0; i < 4 * std::max(1u, std::thread::hardware_concurrency()); ++i)
      if (pid_t pid = 0; ::posix_spawn(&pid, sh, nullptr, nullptr, argv, environ) == 0) m_pids.push_back(pid);
  }
  ~BusyMachine() {
    for (const pid_t pid : m_pids) ::kill(pid, SIGKILL);
    for (const pid_t pid : m_pids) ::waitpid(pid, nullptr, 0);
  }
  BusyMachine(const BusyMachine&) = delete;
  BusyMachine& operator=(const BusyMachine&) = delete;

private:
  std::vector<pid_t> m_pids;
};

// The check at the opening is bounded by what the database's size allows, not by a figure that
// only a database of few tables meets: one of many small tables opens, within its time, also
// while the machine has more work than processors.
TEST(DataControl, ADatabaseOfManySmallTablesOpens) {
  Fixture f;
  {
    Connection c(f.file);
    QString sql = QStringLiteral("BEGIN;");
    for (int i = 0; i < 2000; ++i)
      sql += QStringLiteral("CREATE TABLE t%1 (ID INTEGER PRIMARY KEY, フィールド1 TEXT, フィールド2 TEXT, "
                            "フィールド3 TEXT, フィールド4 TEXT, フィールド5 TEXT); INSERT INTO t%1 (ID) VALUES (1);")
                 .arg(i);
    ASSERT_TRUE(c.exec(sql + "COMMIT"));
  }
  {
    const BusyMachine busy;
    f.load();
  }
  EXPECT_TRUE(f.data->isOpen());
  EXPECT_EQ(f.boxNumbers(), QStringList{});
  EXPECT_EQ(f.demo->Text(), "a-1");
}

// The check at the opening follows what the schema declares and is bounded as a whole by the work
// it counts: a database of many wide plain tables opens as SQLite reads it, or, where the whole
// check would do more work than the bound allows, is refused with 「クエリが複雑すぎます。」, never taken
// for one that does not fit in memory. The same file gets the same answer on an idle machine and
// on one with more work than processors, and the processor's time is never what decides.
TEST(DataControl, TheCheckAtTheOpeningFollowsTheSchemaWithinOneBound) {
  // The sanitizers' run time copies a block at every realloc, and SQLite's check of a wide schema
  // grows one of its lists a few entries at a time: there the wide cases would take minutes of
  // processor time, and the answer is the work's, the same in either build.
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool wideCases = false;
#else
  constexpr bool wideCases = true;
#endif
  const struct {
    int tables, fields;
    bool opens;
  } cases[] = {{60, 200, true}, {250, 990, true}, {500, 990, true}, {1000, 990, false}};
  for (const auto& c : cases)
    for (const bool busy : {false, true}) {
      if ((c.fields > 200 && !wideCases) || (c.tables == 500 && busy)) continue;
      const std::string what = std::to_string(c.tables) + " tables of " + std::to_string(c.fields) + " fields" +
                               (busy ? ", busy" : "");
      Fixture f;
      {
        QStringList fields;
        for (int i = 0; i < c.fields; ++i) fields << QStringLiteral("フィールド%1 TEXT").arg(i);
        QString sql = QStringLiteral("BEGIN;");
        for (int i = 0; i < c.tables; ++i) sql += QStringLiteral("CREATE TABLE t%1 (%2);").arg(i).arg(fields.join(','));
        ASSERT_TRUE(Connection(f.file).exec(sql + "COMMIT")) << what;
      }
      const QStringList expected = asSqliteShowsACopy(QFileInfo(f.file).path(), "test.mdb", FirstFields);
      ASSERT_EQ(expected, QStringList({"a-1", "a-2", "a-3"})) << what;
      const auto start = data::ThreadProcessorClock::now();
      {
        const std::optional<BusyMachine> machine = busy ? std::optional<BusyMachine>(std::in_place) : std::nullopt;
        f.load();
      }
      const auto spent = data::ThreadProcessorClock::now() - start;
      if (c.opens) {
        EXPECT_EQ(f.boxNumbers(), QStringList{}) << what;
        QStringList shown;
        for (int i = 0; i < f.data->RecordCount(); ++i, f.press("Next")) shown << f.demo->Text();
        EXPECT_EQ(shown, expected) << what;
      } else {
        EXPECT_EQ(f.boxNumbers(), QStringList{"3360"}) << what;
      }
      EXPECT_LT(spent, data::SharedTimeLastResort) << what;
    }
}

// Each UNIQUE constraint makes an index that SQLite compares with each index of its table before
// it, and files under a name that holds its table's: tables of thousands of such constraints and
// long names get one answer, idle and beside busy processes (which slow the processor too), within
// the last resort; one that opens shows what SQLite shows of a copy.
TEST(DataControl, ThousandsOfUniqueConstraintsGetOneAnswer) {
  constexpr int Fields = 200, Constraints = 3000;
  QStringList items;
  for (int i = 0; i < Fields; ++i) items << QStringLiteral("f%1").arg(i);
  for (int i = 0; i < Constraints; ++i) // pairs of fields, no two alike
    items << QStringLiteral("UNIQUE (f%1, f%2)").arg(i % Fields).arg((i % Fields + 1 + i / Fields) % Fields);
  for (const int tables : {2, 8}) {
    Fixture f(false);
    f.createDatabase(512);
    QString sql = QStringLiteral("BEGIN;");
    for (int i = 0; i < tables; ++i)
      sql += QStringLiteral("CREATE TABLE %1%2 (%3);").arg(QString(246, QLatin1Char('t'))).arg(i, 4, 10, QLatin1Char('0')).arg(items.join(','));
    ASSERT_TRUE(Connection(f.file).exec(sql + "COMMIT")) << tables;
    const QStringList expected = asSqliteShowsACopy(QFileInfo(f.file).path(), "test.mdb", FirstFields);
    ASSERT_EQ(expected, QStringList({"a-1", "a-2", "a-3"})) << tables;
    std::optional<int> answer;
    for (const bool busy : {false, true}) {
      const std::string what = std::to_string(tables) + " tables" + (busy ? ", busy" : "");
      const auto start = data::ThreadProcessorClock::now();
      Shown shown;
      {
        const std::optional<BusyMachine> machine = busy ? std::optional<BusyMachine>(std::in_place) : std::nullopt;
        shown = openedThroughTheEngine(f.file, true);
      }
      const auto spent = data::ThreadProcessorClock::now() - start;
      RecordProperty(what, std::to_string(shown.error) + " after " +
                               std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()) + " ms");
      if (!answer) answer = shown.error;
      EXPECT_EQ(shown.error, *answer) << what;
      if (shown.error == 0) {
        EXPECT_EQ(shown.rows, expected) << what;
      } else {
        EXPECT_EQ(shown.error, data::QueryTooComplex) << what;
      }
      EXPECT_LT(spent, data::SharedTimeLastResort) << what;
    }
  }
}

// Names of 20 bytes for the tables foreign keys name, each new; in one of SQLite's hash buckets
// (where each is compared with all before it as SQLite files them, and again as it lets them go)
// or spread over all of them.
QList<QByteArray> parentNames(int count, bool oneBucket) {
  QList<QByteArray> names;
  for (quint64 n = 0; names.size() < count; ++n) {
    QByteArray name = "p" + QByteArray::number(n, 26).rightJustified(19, '0');
    quint32 h = 0;
    for (const char c : name) h = (h + uchar(c)) * 0x9e3779b1u;
    if (!oneBucket || h % 64 == 0) names << name;
  }
  return names;
}

// Tables whose fields name 20,000 other tables (none of them there): with the names spread over
// SQLite's hash buckets the database opens as sqlite3 shows it; with all in one bucket, which SQLite
// takes about as long to let go of as to make, it is refused by the work, long before the last
// resort, idle and beside busy processes, and nothing is written.
TEST(DataControl, TheTablesForeignKeysNameAreWorkWithinTheBound) {
  constexpr int Tables = 200, Fields = 100;
  for (const bool oneBucket : {false, true}) {
    Fixture f;
    const QList<QByteArray> names = parentNames(Tables * Fields, oneBucket);
    QList<std::pair<QByteArray, QByteArray>> rows;
    {
      QString plain = QStringLiteral("BEGIN;");
      for (int t = 0; t < Tables; ++t) {
        QStringList fields;
        QByteArrayList keyed;
        for (int i = 0; i < Fields; ++i) {
          fields << QStringLiteral("f%1").arg(i);
          keyed << QByteArray("f") + QByteArray::number(i) + " REFERENCES \"" + names[t * Fields + i] + "\"";
        }
        plain += QStringLiteral("CREATE TABLE k%1 (%2);").arg(t).arg(fields.join(','));
        rows.append({"k" + QByteArray::number(t), "CREATE TABLE k" + QByteArray::number(t) + " (" + keyed.join(',') + ")"});
      }
      ASSERT_TRUE(Connection(f.file).exec(plain + "COMMIT")) << oneBucket;
    }
    rewriteSchema(f.file, rows);
    const QString folder = QFileInfo(f.file).path();
    const auto before = filesIn(folder);
    if (!oneBucket) {
      const QStringList expected = asSqliteShowsACopy(folder, "test.mdb", FirstFields);
      ASSERT_EQ(expected, QStringList({"a-1", "a-2", "a-3"}));
      const Shown shown = openedThroughTheEngine(f.file, true);
      EXPECT_EQ(shown.error, 0);
      EXPECT_EQ(shown.rows, expected);
      continue;
    }
    for (const bool busy : {false, true}) {
      const auto start = data::ThreadProcessorClock::now();
      Shown shown;
      {
        const std::optional<BusyMachine> machine = busy ? std::optional<BusyMachine>(std::in_place) : std::nullopt;
        shown = openedThroughTheEngine(f.file, false);
      }
      const auto spent = data::ThreadProcessorClock::now() - start;
      RecordProperty(busy ? "one bucket, busy" : "one bucket",
                     std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()) + " ms");
      EXPECT_EQ(shown.error, data::QueryTooComplex) << busy;
      EXPECT_LT(spent, data::WorkStoppedAt) << busy;
      EXPECT_TRUE(filesIn(folder) == before) << busy;
    }
  }
}

// Views, triggers and virtual tables, which a database may not carry, are refused before SQLite
// parses them: 10,000 of them whose names fall in one of SQLite's hash buckets make a damaged
// database at once, idle and beside busy processes, and nothing is written.
TEST(DataControl, ViewsTriggersAndVirtualTablesAreRefusedBeforeSQLiteParsesThem) {
  const QList<QByteArray> names = parentNames(10000, true);
  const struct {
    const char* type;
    const char* sql; // %1 its name
  } kinds[] = {
      {"view", "CREATE VIEW \"%1\" AS SELECT 1"},
      {"trigger", "CREATE TRIGGER \"%1\" AFTER UPDATE ON table1 BEGIN SELECT 1; END"},
      {"table", "CREATE VIRTUAL TABLE \"%1\" USING fts5(x)"},
  };
  for (const auto& k : kinds) {
    Fixture f;
    {
      Connection c(f.file);
      const int version = c.value("PRAGMA schema_version").toInt();
      ASSERT_TRUE(c.exec("PRAGMA writable_schema = ON; BEGIN")) << k.type;
      for (const QByteArray& name : names) {
        const QString row = QStringLiteral("INSERT INTO sqlite_schema VALUES ('%1', '%2', '%3', 0, '%4')");
        const QString table = qstrcmp(k.type, "trigger") == 0 ? QStringLiteral("table1") : QString::fromLatin1(name);
        ASSERT_TRUE(c.exec(row.arg(QLatin1String(k.type), QLatin1String(name), table,
                                   QString::fromLatin1(k.sql).arg(QLatin1String(name)))));
      }
      ASSERT_TRUE(c.exec(QStringLiteral("COMMIT; PRAGMA schema_version = %1").arg(version + 1))) << k.type;
    }
    const QString folder = QFileInfo(f.file).path();
    const auto before = filesIn(folder);
    for (const bool busy : {false, true}) {
      const auto start = data::ThreadProcessorClock::now();
      Shown shown;
      {
        const std::optional<BusyMachine> machine = busy ? std::optional<BusyMachine>(std::in_place) : std::nullopt;
        shown = openedThroughTheEngine(f.file, false);
      }
      EXPECT_EQ(shown.error, data::UnrecognizedDatabase) << k.type << busy;
      EXPECT_LT(data::ThreadProcessorClock::now() - start, data::StatementTime) << k.type << busy;
      EXPECT_TRUE(filesIn(folder) == before) << k.type << busy;
    }
  }
}

// A statement's time is the processor time its thread spends on it: time the thread spends
// waiting does not count, a statement that keeps the processor is stopped at the bound.
TEST(StatementTime, CountsTheProcessorNotTheClock) {
  const struct {
    const char* what;
    std::chrono::milliseconds waitedFirst;
    const char* sql;
    int result;
  } cases[] = {
      {"a short statement after a wait longer than the bound", data::StatementTime + std::chrono::milliseconds(500),
       "WITH RECURSIVE c(x) AS (VALUES(1) UNION ALL SELECT x + 1 FROM c WHERE x < 100000) SELECT count(*) FROM c",
       SQLITE_OK},
      {"a statement that never ends", {},
       "WITH RECURSIVE c(x) AS (VALUES(1) UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c", SQLITE_INTERRUPT},
  };
  for (const auto& c : cases) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    data::boundStatementTime(db);
    data::startStatement();
    const auto start = data::ThreadProcessorClock::now();
    std::this_thread::sleep_for(c.waitedFirst);
    EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), c.result) << c.what;
    if (c.result == SQLITE_INTERRUPT) {
      EXPECT_GE(data::ThreadProcessorClock::now() - start, data::StatementTime) << c.what;
    }
    sqlite3_close(db);
  }
}

// A check made of many statements shares one bound, which the work it does decides: processor
// time counted while it does next to nothing (a host that takes the processor, on a machine that
// counts that time as ours) stops nothing, and work past the bound stops it, well before the last
// resort of processor time.
TEST(StatementTime, ASharedBoundStopsWorkNotTimeAlone) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  data::boundStatementTime(db);
  {
    const data::OneStatementTime check;
    const auto start = data::ThreadProcessorClock::now();
    while (data::ThreadProcessorClock::now() - start < data::StatementTime + std::chrono::milliseconds(200)) {
    }
    EXPECT_FALSE(data::pastStatementTime());
    data::startStatement();
    EXPECT_EQ(sqlite3_exec(db, "WITH RECURSIVE c(x) AS (VALUES(1) UNION ALL SELECT x + 1 FROM c WHERE x < 1000) "
                               "SELECT count(*) FROM c", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "WITH RECURSIVE c(x) AS (VALUES(1) UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c",
                           nullptr, nullptr, nullptr),
              SQLITE_INTERRUPT);
    EXPECT_GE(data::sharedWorkDone(), data::SharedWork);
    EXPECT_LT(data::ThreadProcessorClock::now() - start, data::WorkStoppedAt);
  }
  sqlite3_close(db);
}

// The watch outside the work stops what nothing counts and nothing looks at: at the last resort
// (lowered here) it marks the thread stopped, which a loop of ours sees, and interrupts SQLite
// running on the thread's connection, however long its statement would run.
TEST(StatementTime, AWatchOutsideTheWorkStopsItAtTheLastResort) {
  constexpr auto LastResort = std::chrono::milliseconds(500);
  data::setWorkStoppedAtForTests(LastResort);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK); // no progress handler: SQLite counts nothing
  {
    const data::OneStatementTime opening;
    const data::StatementRun running(db);
    const auto start = data::ThreadProcessorClock::now();
    while (!data::stoppedAtBound() && data::ThreadProcessorClock::now() - start < 4 * LastResort) {
    }
    const auto spent = data::ThreadProcessorClock::now() - start;
    EXPECT_TRUE(data::stoppedAtBound());
    EXPECT_GE(spent, LastResort);
    EXPECT_LT(spent, LastResort + std::chrono::milliseconds(300));
    EXPECT_EQ(sqlite3_exec(db, "WITH RECURSIVE c(x) AS (VALUES(1) UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c",
                           nullptr, nullptr, nullptr),
              SQLITE_INTERRUPT);
    EXPECT_LT(data::ThreadProcessorClock::now() - start, LastResort + std::chrono::milliseconds(600));
  }
  EXPECT_FALSE(data::stoppedAtBound()); // over with the opening
  data::setWorkStoppedAtForTests({});
  sqlite3_close(db);
}

// A field another program drops or renames while the record set is open is not there any more:
// the next move says so and stays on the record, with what the user typed, and never shows the
// field's name as its value.
TEST(DataControl, AFieldThatIsGoneIsReportedNotShownAsItsName) {
  const char* changes[] = {"ALTER TABLE table1 DROP COLUMN フィールド2",
                           "ALTER TABLE table1 RENAME COLUMN フィールド1 TO other"};
  for (const char* change : changes)
    for (const bool typed : {false, true}) {
      const std::string what = std::string(change) + (typed ? ", typed" : "");
      Fixture f;
      f.load();
      f.press("Next");
      if (typed) f.typeInto(f.demo, "kept");
      ASSERT_TRUE(Connection(f.file).exec(QString::fromUtf8(change))) << what;
      f.press("Next");
      EXPECT_EQ(f.boxNumbers(), QStringList{"3265"}) << what;
      EXPECT_EQ(f.data->AbsolutePosition(), 1) << what;
      EXPECT_EQ(f.demo->Text(), typed ? "kept" : "a-2") << what;
      EXPECT_EQ(f.second->Text(), "b-2") << what;
      EXPECT_EQ(f.demo->DataChanged(), typed) << what;
    }
}
