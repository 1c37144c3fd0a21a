// DDE links between this process and a second one (tests/platform/dde_peer.cpp, the real
// spreadsheet window or a misbehaving server) over local sockets in a private folder.
#include "platform/toolbox.h"
#include "platform/dde/link.h"
#include "platform/dde/localsocket.h"
#include "platform/dde/protocol.h"
#include "platform/dde/server.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include "platform/qtdialogs.h"
#include "platform/report.h"
#include "platform/shell.h"
#include "tools/spreadsheet/sheetwindow.h"
#include "tests/support/driver.h"
#include "tests/support/errorof.h"
#include "tests/support/xserver.h"
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vb;

namespace {

// Every test gets its own runtime folder, shared with the processes it starts.
struct Runtime {
  QTemporaryDir dir;
  Runtime() { qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit()); }
};

// The other process, answering as "Excel".
struct Peer {
  QProcess process;
  explicit Peer(const char* mode, const char* argument = nullptr) {
    QStringList arguments{QString::fromLatin1(mode)};
    if (argument) arguments << QString::fromLatin1(argument);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/dde_peer"), arguments);
    EXPECT_EQ(line(), QStringLiteral("ready"));
  }
  ~Peer() {
    process.kill();
    process.waitForFinished();
  }
  QString line() {
    while (!process.canReadLine() && process.waitForReadyRead(20000)) {}
    return QString::fromUtf8(process.readLine()).trimmed();
  }
  QString ask(const QString& command) {
    process.write((command + QLatin1Char('\n')).toUtf8());
    return line();
  }
};

// A window with a text box that the tests link, and the boxes that errors show.
struct Destination {
  ScriptedDialogs dialogs;
  Form form;
  TextBox* box = new TextBox(&form, QStringLiteral("Text10"));
  Destination() { setDialogService(&dialogs); }
  ~Destination() { setDialogService(nullptr); }
  void link(const QString& topic, const QString& item, int mode) {
    box->setLinkTopic(topic);
    box->setLinkItem(item);
    box->setLinkMode(mode);
  }
  // Runs one step as an event handler does; the number of the error box it showed, or 0.
  int errorOf(const std::function<void()>& step) {
    dialogs.boxes.clear();
    guard(step);
    if (dialogs.boxes.empty()) return 0;
    const QString& prompt = dialogs.boxes.back().prompt;
    return prompt.section(QLatin1Char('\''), 1, 1).toInt();
  }
};

bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }

// Cells of one sheet that keep what is poked into them.
struct Cells : dde::Source {
  QHash<QString, QString> values;
  bool hasTopic(const QString& topic) const override { return topic == QLatin1String("Sheet1"); }
  std::optional<QString> request(const QString&, const QString& item) override { return values.value(item); }
  bool poke(const QString&, const QString& item, const QString& text) override {
    values[item] = text;
    return true;
  }
  bool execute(const QString&, const QString&) override { return false; }
};

std::unique_ptr<dde::Conversation> openSheet1() {
  return dde::service().open(QStringLiteral("Excel"), QStringLiteral("Sheet1"), 20000);
}

// Far more than the kernel takes in one write, yet under the longest message; no two parts alike.
QString longText() {
  QString text;
  for (int i = 0; text.size() < 300000; ++i) text += QString::number(i) + QLatin1Char(' ');
  return text;
}

// The real spreadsheet program; descriptors: its limit of open files (0: as ours).
// A peer of our own making on the spreadsheet's socket, or -1 when it takes no connection now.
int rawPeer() {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, QFile::encodeName(dde::socketPath(QStringLiteral("Excel"))).constData());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  ::close(fd);
  return -1;
}

struct Spreadsheet {
  QProcess process;
  explicit Spreadsheet(rlim_t descriptors = 0) {
    if (descriptors)
      process.setChildProcessModifier([descriptors] {
        const rlimit limit{descriptors, descriptors};
        ::setrlimit(RLIMIT_NOFILE, &limit);
      });
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer keeps freed blocks aside for a while; what is measured is what the sheet holds.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       options + (options.isEmpty() ? "" : ":") + QStringLiteral("quarantine_size_mb=1"));
    process.setProcessEnvironment(environment);
#endif
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessalin-sheet"), {});
    // Answering, not merely there: a sheet killed by the test before leaves its socket file behind.
    EXPECT_TRUE(waitFor([] {
      const int fd = rawPeer();
      if (fd >= 0) ::close(fd);
      return fd >= 0;
    }));
  }
  ~Spreadsheet() {
    process.kill();
    process.waitForFinished();
  }
  QString proc(const char* file) const {
    QFile f(QStringLiteral("/proc/%1/%2").arg(process.processId()).arg(QLatin1String(file)));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
  }
  qint64 memoryMiB() const {
    const QString status = proc("status");
    const qsizetype at = status.indexOf(QLatin1String("VmRSS:"));
    return status.mid(at + 6).section(QLatin1Char('k'), 0, 0).trimmed().toLongLong() / 1024;
  }
  double cpuSeconds() const {
    const QStringList fields = proc("stat").section(QLatin1Char(')'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
  }
};


// Sends the bytes, waiting while the peer takes them; false when it goes away or stops taking.
bool sendAll(int fd, const QByteArray& bytes) {
  for (qsizetype sent = 0; sent < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
      continue;
    }
    if (errno != EAGAIN) return false;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 5000) <= 0 || (p.revents & (POLLERR | POLLHUP))) return false;
  }
  return true;
}

// Whether the spreadsheet ended the connection (after what it had sent).
bool droppedBy(int fd) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return false;
    }
  }
}

QByteArray openFrame() { return dde::encode({dde::Kind::Open, 1, {QStringLiteral("Sheet1")}}); }

QByteArray pokeFrame(quint32 id, const QString& item, const QString& text) {
  return dde::encode({dde::Kind::Poke, id, {item, text}});
}

// Peers that each open Sheet1 and send the length of the longest message and the first bytes of
// its body, never the rest; fewer when the sheet takes no more connections.
QList<int> startingLongestMessages(int count, qsizetype bytes) {
  QByteArray started(4 + bytes, 'x');
  qToBigEndian(quint32(dde::MessageReader::MaxBody), started.data());
  QList<int> peers;
  for (int i = 0; i < count; ++i) {
    const int fd = rawPeer();
    if (fd < 0) break;
    sendAll(fd, openFrame() + started); // fails once the sheet drops us
    peers << fd;
  }
  return peers;
}

// The kinds of the next count answers of the spreadsheet; fewer when it drops us first.
QList<dde::Kind> answers(int fd, int count) {
  dde::MessageReader reader;
  QList<dde::Kind> kinds;
  while (kinds.size() < count) {
    if (std::optional<dde::Message> m = reader.next()) {
      kinds << m->kind;
      continue;
    }
    char buffer[65536];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      reader.append(QByteArray(buffer, n));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      break;
    } else if (errno == EAGAIN) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20000) <= 0) break;
    }
  }
  return kinds;
}

// A peer of our own making that opened Sheet1 and, given an item, watches it; -1 when the sheet
// took no connection or did not answer.
int openedPeer(const QString& watched = {}) {
  const int fd = rawPeer();
  if (fd < 0) return -1;
  QByteArray frames = openFrame();
  QList<dde::Kind> expected{dde::Kind::Ack};
  if (!watched.isEmpty()) {
    frames += dde::encode({dde::Kind::Advise, 2, {watched, QStringLiteral("auto")}});
    expected << dde::Kind::Data;
  }
  if (!sendAll(fd, frames) || answers(fd, int(expected.size())) != expected) {
    ::close(fd);
    return -1;
  }
  return fd;
}

} // namespace

TEST(DdeWire, MessagesSurviveSplittingAndBadFramesSpoilTheReader) {
  const QByteArray a = dde::encode({dde::Kind::Poke, 7, {QStringLiteral("R1C1"), QStringLiteral("日本語")}});
  const QByteArray b = dde::encode({dde::Kind::Execute, 8, {QStringLiteral("[SELECT(\"R2C2\")]")}});
  dde::MessageReader reader;
  const QByteArray both = a + b;
  for (char c : both) reader.append(QByteArray(1, c)); // byte by byte
  const auto first = reader.next(), second = reader.next();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->id, 7u);
  EXPECT_EQ(first->field(1), QStringLiteral("日本語"));
  EXPECT_EQ(second->kind, dde::Kind::Execute);
  EXPECT_FALSE(reader.next());

  for (const QByteArray& bad : {QByteArray::fromHex("7fffffff00"), QByteArray::fromHex("00000002ff00"),
                                QByteArray::fromHex("00000009630000000100000000"),
                                QByteArray::fromHex("0000000a01000000010000000000")}) {
    dde::MessageReader r;
    r.append(bad);
    EXPECT_FALSE(r.next());
    EXPECT_TRUE(r.spoiled()) << bad.toHex().constData();
  }
}

TEST(DdeWire, ApplicationNamesBecomeSocketNamesOnlyFromSafeCharacters) {
  Runtime runtime;
  EXPECT_EQ(dde::socketPath(QStringLiteral("Excel")), runtime.dir.path() + QStringLiteral("/tessalin-dde/excel"));
  for (const char* unsafe : {"", "../Excel", "Ex cel", "a/b", "Excel|Sheet1", ".", "エクセル"})
    EXPECT_TRUE(dde::socketPath(QString::fromUtf8(unsafe)).isEmpty()) << unsafe;
  // A socket folder that others may open is not used.
  ::chmod(QFile::encodeName(runtime.dir.path() + QStringLiteral("/tessalin-dde")).constData(), 0755);
  EXPECT_TRUE(dde::socketPath(QStringLiteral("Excel")).isEmpty());
}

TEST(DdeWire, WithoutARuntimeDirectoryTheSocketsAreInAPrivateFolderOfTheUsersOwn) {
  QTemporaryDir home;
  const QByteArray oldHome = qgetenv("HOME"), oldCache = qgetenv("XDG_CACHE_HOME");
  qunsetenv("XDG_RUNTIME_DIR");
  qunsetenv("XDG_CACHE_HOME");
  qputenv("HOME", QFile::encodeName(home.path()));
  const QString folder = home.path() + QStringLiteral("/.cache/tessalin-dde");
  EXPECT_EQ(dde::socketPath(QStringLiteral("Excel")), folder + QStringLiteral("/excel"));
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  {
    Cells cells;
    cells.values[QStringLiteral("R1C1")] = QStringLiteral("at home");
    dde::Server server(&cells);
    ASSERT_TRUE(server.listen(QStringLiteral("Excel")));
    EXPECT_EQ(openSheet1()->request(QStringLiteral("R1C1"), 20000), QStringLiteral("at home"));
  }
  // The same folder open to others, or another user's, is not used.
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  EXPECT_TRUE(dde::socketPath(QStringLiteral("Excel")).isEmpty());
  ::chmod(QFile::encodeName(folder).constData(), 0700);
  if (::geteuid() == 0 && ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0) {
    EXPECT_TRUE(dde::socketPath(QStringLiteral("Excel")).isEmpty());
  }
  qputenv("HOME", oldHome);
  if (!oldCache.isEmpty()) qputenv("XDG_CACHE_HOME", oldCache);
}

TEST(DdeWire, CellReferences) {
  struct Case { const char* item; bool ok; };
  for (const Case& c : {Case{"R1C1", true}, {"r2c5", true}, {"R65536C256", true}, {"R0C1", false},
                        {"R65537C1", false}, {"R1C257", false}, {"R1C1\")][EXEC(\"x\")][SELECT(\"R1C1", false},
                        {"A1", false}, {"", false}, {"R01C1", false}, {"RC1", false}, {"R1C", false},
                        {"R123456C1", false}, {"R1C1000", false}, {"R1C1\n", false}})
    EXPECT_EQ(bool(dde::parseCell(QString::fromUtf8(c.item))), c.ok) << c.item;
}

TEST(DdeWire, AMessageTooLongForOneWriteArrivesWhole) {
  Runtime runtime;
  Cells cells;
  dde::Server server(&cells);
  ASSERT_TRUE(server.listen(QStringLiteral("Excel")));
  const QString text = longText();
  ASSERT_LT(dde::encode({dde::Kind::Data, 1, {text}}).size(), dde::MessageReader::MaxBody);
  const std::unique_ptr<dde::Conversation> conversation = openSheet1();
  conversation->poke(QStringLiteral("R1C1"), text, 20000);
  EXPECT_TRUE(cells.values.value(QStringLiteral("R1C1")) == text);
  EXPECT_TRUE(conversation->request(QStringLiteral("R1C1"), 20000) == text);
}

TEST(DdePeers, OnlyTheSameUserIsAnswered) {
  static uid_t fakeUid;
  auto fake = [](qintptr) -> std::optional<uid_t> { return fakeUid; };
  fakeUid = ::geteuid();
  EXPECT_TRUE(dde::peerAllowed(0, fake));
  fakeUid = ::geteuid() + 1;
  EXPECT_FALSE(dde::peerAllowed(0, fake));
  EXPECT_FALSE(dde::peerAllowed(0, [](qintptr) -> std::optional<uid_t> { return std::nullopt; }));

  // A server whose check refuses the peer answers nothing: no application responded.
  Runtime runtime;
  struct Sheet : dde::Source {
    bool hasTopic(const QString&) const override { return true; }
    std::optional<QString> request(const QString&, const QString&) override { return QStringLiteral("x"); }
    bool poke(const QString&, const QString&, const QString&) override { return true; }
    bool execute(const QString&, const QString&) override { return true; }
  } source;
  dde::Server server(&source);
  ASSERT_TRUE(server.listen(QStringLiteral("Excel")));
  server.setPeerCheck([](qintptr) { return false; });
  Destination d;
  EXPECT_EQ(d.errorOf([&] { d.link("Excel|Sheet1", "R1C1", 2); }), 282);
  EXPECT_EQ(d.box->LinkMode(), 0);
  server.setPeerCheck([](qintptr fd) { return dde::peerAllowed(fd); });
  EXPECT_EQ(d.errorOf([&] { d.box->setLinkMode(2); }), 0);
  d.box->LinkRequest();
  EXPECT_EQ(d.box->Text(), QStringLiteral("x"));
}

TEST(DdePeers, AStaleSocketFileIsTakenOverALiveOneIsNot) {
  Runtime runtime;
  const QByteArray path = QFile::encodeName(dde::socketPath(QStringLiteral("Excel")));
  { // the socket file of a program that ended without removing it
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  Cells first, second;
  first.values[QStringLiteral("R1C1")] = QStringLiteral("first");
  dde::Server firstServer(&first), secondServer(&second);
  EXPECT_TRUE(firstServer.listen(QStringLiteral("Excel")));
  EXPECT_FALSE(secondServer.listen(QStringLiteral("Excel")));
  EXPECT_EQ(openSheet1()->request(QStringLiteral("R1C1"), 20000), QStringLiteral("first"));
  firstServer.close(); // its socket file goes with it
  EXPECT_FALSE(QFile::exists(QFile::decodeName(path)));
  EXPECT_TRUE(secondServer.listen(QStringLiteral("Excel")));
  EXPECT_EQ(openSheet1()->request(QStringLiteral("R1C1"), 20000), QString());

  // A socket folder so deep that its sockets' paths do not fit an address: nobody listens there.
  QTemporaryDir deep;
  const QString runtimeFolder = deep.path() + QLatin1Char('/') + QString(110, QLatin1Char('d'));
  ASSERT_TRUE(QDir().mkpath(runtimeFolder));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder));
  dde::Server deepServer(&first);
  EXPECT_FALSE(deepServer.listen(QStringLiteral("Excel")));
  EXPECT_EQ(errorOf([] { openSheet1(); }), dde::NoApplicationResponded);
}

TEST(DdePeers, APeerThatGoesAwayMidMessageEndsTheConversationNotTheProgram) {
  Runtime runtime;
  const QString path = dde::socketPath(QStringLiteral("Excel"));
  { // writing to a peer that has gone: the connection drops, once, and no signal ends us
    dde::LocalServer server;
    ASSERT_TRUE(server.listen(path));
    dde::LocalSocket client;
    ASSERT_TRUE(client.connectTo(path));
    dde::LocalSocket* accepted = nullptr;
    ASSERT_TRUE(waitFor([&] { return (accepted = server.nextPendingConnection()) != nullptr; }));
    accepted->abort();
    int drops = 0;
    QObject::connect(&client, &dde::LocalSocket::disconnected, [&] { ++drops; });
    client.write(QByteArray(1000, 'x'));
    EXPECT_TRUE(waitFor([&] { return drops > 0; }));
    client.write("more");
    QCoreApplication::processEvents();
    EXPECT_EQ(drops, 1);
    EXPECT_FALSE(client.connected());
  }

  // A server that opens the topic, then at the first bytes of the next message writes `last`
  // and, unless it stays, goes away.
  struct Case {
    const char* what;
    QByteArray last;
    bool stays;
    std::function<void(dde::Conversation&)> step;
  };
  const QByteArray answer = dde::encode({dde::Kind::Data, 2, {longText()}});
  const auto request = [](dde::Conversation& c) { c.request(QStringLiteral("R1C1"), 20000); };
  for (const Case& c : {Case{"an answer cut short", answer.left(answer.size() / 2), false, request},
                        Case{"an answer that does not parse", QByteArray::fromHex("00000002ff00"), true, request},
                        Case{"gone while a long poke is written", {}, false, [](dde::Conversation& c) {
                               c.poke(QStringLiteral("R1C1"), longText(), 20000);
                             }}}) {
    dde::LocalServer server;
    ASSERT_TRUE(server.listen(path));
    QObject::connect(&server, &dde::LocalServer::newConnection, [&server, &c] {
      dde::LocalSocket* socket = server.nextPendingConnection();
      auto serve = [socket, &c, reader = dde::MessageReader(), opened = false]() mutable {
        if (opened) {
          socket->write(c.last);
          if (!c.stays) socket->abort();
          return;
        }
        reader.append(socket->readAll());
        if (const std::optional<dde::Message> m = reader.next()) {
          opened = true;
          socket->write(dde::encode({dde::Kind::Ack, m->id}));
        }
      };
      QObject::connect(socket, &dde::LocalSocket::readyRead, serve);
    });
    const std::unique_ptr<dde::Conversation> conversation = openSheet1();
    EXPECT_EQ(errorOf([&] { c.step(*conversation); }), dde::ApplicationQuit) << c.what;
    EXPECT_FALSE(conversation->alive()) << c.what;
  }
}

// Hostile peers of the spreadsheet: each is dropped past what it may keep with the program, and
// the conversations of the others go on.
TEST(DdeSpreadsheetPeers, APeerThatNeverReadsIsDropped) {
  Runtime runtime;
  Spreadsheet sheet;
  const std::unique_ptr<dde::Conversation> other = openSheet1();
  const QString longest = longText().left(32767); // the most a cell holds: 64 KB an answer
  other->poke(QStringLiteral("R1C1"), longest, 20000);
  const qint64 before = sheet.memoryMiB();
  const int greedy = rawPeer();
  ASSERT_GE(greedy, 0);
  QByteArray requests = openFrame();
  for (quint32 id = 2; id < 1500; ++id) requests += dde::encode({dde::Kind::Request, id, {QStringLiteral("R1C1")}});
  ASSERT_TRUE(sendAll(greedy, requests));
  QTest::qWait(1000);
  EXPECT_TRUE(other->request(QStringLiteral("R1C1"), 20000) == longest);
  EXPECT_LT(sheet.memoryMiB() - before, 30);
  EXPECT_TRUE(droppedBy(greedy));
  ::close(greedy);
}

TEST(DdeSpreadsheetPeers, HalfSentLongMessagesAreBounded) {
  Runtime runtime;
  Spreadsheet sheet;
  const std::unique_ptr<dde::Conversation> other = openSheet1();
  const qint64 before = sheet.memoryMiB();
  const QList<int> peers = startingLongestMessages(150, dde::MessageReader::MaxBody - 1); // all but its last byte
  ASSERT_EQ(peers.size(), 150);
  QTest::qWait(500);
  other->poke(QStringLiteral("R2C2"), QStringLiteral("still here"), 20000);
  EXPECT_EQ(other->request(QStringLiteral("R2C2"), 20000), QStringLiteral("still here"));
  EXPECT_LT(sheet.memoryMiB() - before, 80);
  for (int fd : peers) ::close(fd);
}

// Each peer sends a poke as long as a message may be, refused (no such cell), and then the first
// byte of another message: what it leaves behind is one byte, and the sheet keeps no more for it.
TEST(DdeSpreadsheetPeers, RefusedLongPokesLeaveNothingBehind) {
  Runtime runtime;
  Spreadsheet sheet;
  const std::unique_ptr<dde::Conversation> other = openSheet1();
  other->poke(QStringLiteral("R1C1"), QStringLiteral("first"), 20000);
  const qint64 before = sheet.memoryMiB();
  const QByteArray refusedPoke = pokeFrame(2, QStringLiteral("nocell"), QString(500000, QLatin1Char('x')));
  ASSERT_LE(refusedPoke.size(), 4 + qsizetype(dde::MessageReader::MaxBody));
  QList<int> peers;
  for (int i = 0; i < 250; ++i) {
    const int fd = rawPeer();
    ASSERT_GE(fd, 0);
    sendAll(fd, openFrame() + refusedPoke + QByteArray(1, '\0'));
    answers(fd, 2); // the poke is taken and refused (or we are dropped)
    peers << fd;
  }
  EXPECT_EQ(other->request(QStringLiteral("R1C1"), 20000), QStringLiteral("first"));
  EXPECT_LT(sheet.memoryMiB() - before, 60);
  // Nobody was dropped for the long message it sent: the rest of the next one is answered.
  const QByteArray request = dde::encode({dde::Kind::Request, 3, {QStringLiteral("R1C1")}});
  ASSERT_EQ(request[0], '\0');
  for (int fd : {peers.first(), peers.last()}) {
    ASSERT_TRUE(sendAll(fd, request.mid(1)));
    EXPECT_EQ(answers(fd, 1), QList{dde::Kind::Data});
  }
  for (int fd : peers) ::close(fd);
  other->poke(QStringLiteral("R1C1"), QStringLiteral("after"), 20000); // the sheet has seen them go
  EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.memoryMiB() - before < 25; }, 5000))
      << sheet.memoryMiB() - before << " MiB kept";
}

// A spreadsheet of the test's own, its memory before, and one peer that has opened Sheet1.
class DdeSheetPeer : public ::testing::Test {
protected:
  void SetUp() override {
    fd = openedPeer();
    ASSERT_GE(fd, 0);
  }
  void TearDown() override {
    if (fd >= 0) ::close(fd);
  }
  Runtime runtime;
  Spreadsheet sheet;
  const qint64 before = sheet.memoryMiB();
  int fd = -1;
};

// Pokes of the longest cell text into one cell after another: past what the cells may hold
// together, a poke is refused, the conversation goes on, and a shorter text still replaces one.
TEST_F(DdeSheetPeer, WhatPeersPokeIntoCellsIsBoundedInTotal) {
  const QString longest = longText().left(32767);
  constexpr int Pokes = 400;
  QList<dde::Kind> kinds;
  for (int row = 1; row <= Pokes; ++row) {
    ASSERT_TRUE(sendAll(fd, pokeFrame(quint32(row + 1), QStringLiteral("R%1C1").arg(row), longest)));
    kinds += answers(fd, 1);
  }
  ASSERT_EQ(kinds.size(), Pokes);
  const qsizetype firstRefused = kinds.indexOf(dde::Kind::Refused);
  EXPECT_GT(firstRefused, 0);
  EXPECT_LT(firstRefused, 300);
  EXPECT_EQ(kinds.count(dde::Kind::Ack), firstRefused); // none taken after the first refused
  EXPECT_LT(sheet.memoryMiB() - before, 60);
  ASSERT_TRUE(sendAll(fd, pokeFrame(1000, QStringLiteral("R1C1"), QStringLiteral("short"))));
  EXPECT_EQ(answers(fd, 1), QList{dde::Kind::Ack});
  ASSERT_TRUE(sendAll(fd, pokeFrame(1001, QStringLiteral("R%1C1").arg(Pokes), QStringLiteral("short"))));
  EXPECT_EQ(answers(fd, 1), QList{dde::Kind::Ack});
}

// Every place taken by a peer that opened a topic and then says nothing: a newcomer takes the place
// of the one silent longest, and the others stay.
TEST(DdeSpreadsheetPeers, IdlePeersGiveWayToANewcomer) {
  Runtime runtime;
  Spreadsheet sheet(128); // room for 64 peers
  QList<int> idle;
  for (int i = 0; i < 64; ++i) {
    const int fd = rawPeer();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendAll(fd, openFrame()));
    ASSERT_EQ(answers(fd, 1), QList{dde::Kind::Ack});
    idle << fd;
  }
  // The first one is heard from again: the second is now the one silent longest.
  ASSERT_TRUE(sendAll(idle[0], dde::encode({dde::Kind::Request, 2, {QStringLiteral("R1C1")}})));
  ASSERT_EQ(answers(idle[0], 1), QList{dde::Kind::Data});
  EXPECT_EQ(errorOf([] {
              const auto newcomer = openSheet1();
              newcomer->poke(QStringLiteral("R1C1"), QStringLiteral("newcomer"), 5000);
              EXPECT_EQ(newcomer->request(QStringLiteral("R1C1"), 5000), QStringLiteral("newcomer"));
            }),
            0);
  EXPECT_TRUE(droppedBy(idle[1]));
  for (int fd : {idle[0], idle[2], idle[63]}) {
    ASSERT_TRUE(sendAll(fd, dde::encode({dde::Kind::Request, 3, {QStringLiteral("R1C1")}})));
    EXPECT_EQ(answers(fd, 1), QList{dde::Kind::Data});
  }
  for (int fd : idle) ::close(fd);
}

// The lesson's automatic link on R1C1, then a crowd of peers that each open Sheet1, more than the
// sheet has places for: the link keeps its place and follows the next edit.
TEST(DdeSpreadsheetPeers, ALiveLinkIsNeverPushedOutByACrowd) {
  Runtime runtime;
  Spreadsheet sheet;
  Destination d;
  d.link("Excel|Sheet1", "R1C1", 1);
  QList<int> crowd;
  for (int i = 0; i < 300; ++i) {
    const int fd = rawPeer();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendAll(fd, openFrame()));
    answers(fd, 1); // opened, or pushed out already by the next ones
    crowd << fd;
  }
  EXPECT_EQ(errorOf([] { openSheet1()->poke(QStringLiteral("R1C1"), QStringLiteral("after the crowd"), 20000); }), 0);
  EXPECT_TRUE(waitFor([&] { return d.box->Text() == QLatin1String("after the crowd"); })) << d.box->Text().toStdString();
  EXPECT_EQ(d.box->LinkMode(), 1);
  EXPECT_TRUE(d.dialogs.boxes.empty());
  for (int fd : crowd) ::close(fd);
}

// A crowd of peers, each sending the start of a long message and never the rest, holds the sheet's
// budget: the peers that hold the most make room, a lesson's automatic link (which reads all it is
// sent) keeps its place and follows every edit, and each newcomer is answered and stays.
TEST(DdeSpreadsheetPeers, ACrowdHoldingTheBudgetGivesWayNotThePeersThatRead) {
  Runtime runtime;
  Spreadsheet sheet;
  Destination d;
  d.link("Excel|Sheet1", "R1C1", 1);
  const QList<int> crowd = startingLongestMessages(60, 800 * 1024);
  ASSERT_EQ(crowd.size(), 60);
  for (int round = 1; round <= 4; ++round) {
    const QString text = QStringLiteral("edit %1").arg(round);
    EXPECT_EQ(errorOf([&] {
                const auto newcomer = openSheet1();
                newcomer->poke(QStringLiteral("R1C1"), text, 20000);
                EXPECT_EQ(newcomer->request(QStringLiteral("R1C1"), 20000), text);
                QTest::qWait(200); // the newcomer is still there after its answers
                EXPECT_EQ(newcomer->request(QStringLiteral("R1C1"), 20000), text);
              }),
              0)
        << round;
    EXPECT_TRUE(waitFor([&] { return d.box->Text() == text; })) << d.box->Text().toStdString();
    QTest::qWait(200); // the link is still there after the change reached it
    EXPECT_EQ(d.box->LinkMode(), 1) << round;
    EXPECT_TRUE(d.dialogs.boxes.empty()) << round;
  }
  for (int fd : crowd) ::close(fd);
}

// Every place held by a peer with a live link: a newcomer is refused as when nobody answers, and
// the links stay. A place whose link ends can be taken again.
TEST(DdeSpreadsheetPeers, WhenEveryPlaceHoldsALinkANewcomerIsRefused) {
  Runtime runtime;
  Spreadsheet sheet(128); // room for 64 peers
  QList<int> linked;
  for (int i = 0; i < 64; ++i) {
    const int fd = openedPeer(QStringLiteral("R%1C1").arg(i + 1));
    ASSERT_GE(fd, 0) << i;
    linked << fd;
  }
  EXPECT_EQ(errorOf([] { openSheet1(); }), dde::NoApplicationResponded);
  for (int fd : linked) {
    ASSERT_TRUE(sendAll(fd, dde::encode({dde::Kind::Request, 3, {QStringLiteral("R1C1")}})));
    ASSERT_EQ(answers(fd, 1), QList{dde::Kind::Data});
  }
  ASSERT_TRUE(sendAll(linked[5], dde::encode({dde::Kind::Unadvise, 4, {QStringLiteral("R6C1")}})));
  ASSERT_EQ(answers(linked[5], 1), QList{dde::Kind::Ack});
  EXPECT_EQ(errorOf([] { openSheet1()->poke(QStringLiteral("R1C1"), QStringLiteral("newcomer"), 5000); }), 0);
  EXPECT_TRUE(droppedBy(linked[5]));
  for (int fd : linked) ::close(fd);
}

// However the conversation of a link ends, the link knows it: LinkMode reads 0, LinkClose is raised
// once, and the next LinkPoke, LinkRequest or LinkExecute is the run time's error, not a new
// conversation that is taken without a word.
TEST(DdeLinks, ALinkWhoseConversationEndsIsGoneAndSaysSo) {
  const struct {
    const char* what;
    int mode;
    bool crowd; // pushed out by peers of the sheet; else the sheet ends
  } cases[] = {
      {"automatic, the sheet ends", 1, false},
      {"notify, the sheet ends", 3, false},
      {"manual, the sheet ends", 2, false},
      {"manual, pushed out by a crowd", 2, true},
  };
  for (const auto& c : cases) {
    Runtime runtime;
    Spreadsheet sheet(128); // room for 64 peers
    Destination d;
    int closes = 0;
    d.box->link().onClose = [&] { ++closes; };
    d.link("Excel|Sheet1", "R1C1", c.mode);
    d.box->setText(QStringLiteral("kept"));
    QList<int> crowd;
    if (c.crowd) {
      for (int i = 0; i < 64; ++i) {
        const int fd = openedPeer();
        ASSERT_GE(fd, 0) << c.what;
        crowd << fd;
      }
    } else {
      sheet.process.kill();
      sheet.process.waitForFinished();
    }
    EXPECT_TRUE(waitFor([&] { return d.box->LinkMode() == 0; })) << c.what;
    EXPECT_TRUE(waitFor([&] { return closes == 1; })) << c.what;
    // The learner is told once, when the link goes.
    ASSERT_EQ(d.dialogs.boxes.size(), 1u) << c.what;
    EXPECT_EQ(d.dialogs.boxes[0].prompt.section(QLatin1Char('\''), 1, 1).toInt(), dde::ApplicationQuit) << c.what;
    EXPECT_EQ(d.errorOf([&] { d.box->LinkPoke(); }), dde::NoChannelOpen) << c.what;
    EXPECT_EQ(d.errorOf([&] { d.box->LinkRequest(); }), dde::NoChannelOpen) << c.what;
    EXPECT_EQ(d.errorOf([&] { d.box->LinkExecute(dde::selectCommand(QStringLiteral("R2C2"))); }), dde::NoChannelOpen)
        << c.what;
    EXPECT_EQ(d.box->Text(), QStringLiteral("kept")) << c.what;
    EXPECT_EQ(closes, 1) << c.what;
    if (c.crowd) { // set again, the link opens again in a place that a silent peer gives up
      EXPECT_EQ(d.errorOf([&] { d.box->setLinkMode(c.mode); }), 0) << c.what;
      EXPECT_EQ(d.box->LinkMode(), c.mode) << c.what;
    }
    for (int fd : crowd) ::close(fd);
  }
}

// Peers poke one character into one cell after another: the cells they make the sheet hold are
// bounded by what they take in memory, not only by their characters.
TEST_F(DdeSheetPeer, ManySmallPokedCellsAreBoundedInMemory) {
  // More cells than the bound lets through, in batches so that the sheet is never waiting; five
  // to a row, so that the sheet, showing each poked cell, scrolls little.
  constexpr int Batch = 4096, Cells = 300 * 1024;
  qsizetype taken = 0, firstRefused = -1;
  for (int cell = 0; cell < Cells; cell += Batch) {
    QByteArray pokes;
    for (int i = cell; i < cell + Batch; ++i)
      pokes += pokeFrame(quint32(i + 2), QStringLiteral("R%1C%2").arg(i / 5 + 1).arg(i % 5 + 1), QStringLiteral("x"));
    ASSERT_TRUE(sendAll(fd, pokes));
    const QList<dde::Kind> kinds = answers(fd, Batch);
    ASSERT_EQ(kinds.size(), Batch);
    if (firstRefused < 0 && kinds.contains(dde::Kind::Refused)) firstRefused = taken + kinds.indexOf(dde::Kind::Refused);
    taken += kinds.count(dde::Kind::Ack);
  }
  EXPECT_GT(firstRefused, 0);
  EXPECT_EQ(taken, firstRefused); // none taken after the first refused
  // As many cells as the memory bound lets in, each counted as the grid counts it.
  EXPECT_LE(taken, sheet::SheetWindow::PokedMemoryBound / (ole::SheetGrid::CellCost + 2));
  EXPECT_GT(taken, sheet::SheetWindow::PokedMemoryBound / (ole::SheetGrid::CellCost + 2) - 10);
  // A liveness margin: the sanitizers' blocks take about twice as much.
  EXPECT_LT(sheet.memoryMiB() - before, 120) << sheet.memoryMiB() - before << " MiB";
  // A poke into a cell that holds text already still replaces it.
  ASSERT_TRUE(sendAll(fd, pokeFrame(1, QStringLiteral("R1C1"), QStringLiteral("y"))));
  EXPECT_EQ(answers(fd, 1), QList{dde::Kind::Ack});
}

// One peer watches one cell after another: past its bound an advise is refused like a poke into
// no cell, the conversation goes on, and a cell given up makes room for another.
TEST_F(DdeSheetPeer, ThePeersAdviseLoopsAreBounded) {
  constexpr int Advises = 4096;
  QByteArray advises;
  for (int i = 0; i < Advises; ++i)
    advises += dde::encode({dde::Kind::Advise, quint32(i + 2), {QStringLiteral("R%1C1").arg(i + 1), QStringLiteral("auto")}});
  ASSERT_TRUE(sendAll(fd, advises));
  const QList<dde::Kind> kinds = answers(fd, Advises);
  ASSERT_EQ(kinds.size(), Advises);
  const qsizetype watched = kinds.indexOf(dde::Kind::Refused);
  EXPECT_GT(watched, 0);
  EXPECT_LT(watched, 1024);
  EXPECT_EQ(kinds.count(dde::Kind::Data), watched);
  // A cell watched already may be advised again; a new one only once another is given up.
  ASSERT_TRUE(sendAll(fd, dde::encode({dde::Kind::Advise, 9000, {QStringLiteral("R1C1"), QStringLiteral("auto")}}) +
                              dde::encode({dde::Kind::Unadvise, 9001, {QStringLiteral("R2C1")}}) +
                              dde::encode({dde::Kind::Advise, 9002, {QStringLiteral("R9000C1"), QStringLiteral("auto")}}) +
                              dde::encode({dde::Kind::Advise, 9003, {QStringLiteral("R9001C1"), QStringLiteral("auto")}})));
  EXPECT_EQ(answers(fd, 4), (QList{dde::Kind::Data, dde::Kind::Ack, dde::Kind::Data, dde::Kind::Refused}));
}

TEST(DdeSpreadsheetPeers, AThousandConnectionsNeitherSpinItNorShutOthersOut) {
  rlimit ours{};
  ::getrlimit(RLIMIT_NOFILE, &ours);
  if (ours.rlim_max < 1300) GTEST_SKIP() << "this process may not open enough sockets";
  const rlimit raised{std::max<rlim_t>(ours.rlim_cur, 1300), ours.rlim_max};
  ::setrlimit(RLIMIT_NOFILE, &raised);
  Runtime runtime;
  Spreadsheet sheet(1024);
  const std::unique_ptr<dde::Conversation> first = openSheet1();
  first->poke(QStringLiteral("R1C1"), QStringLiteral("first"), 20000);
  QList<int> crowd;
  for (int i = 0; i < 1100; ++i) {
    int fd = rawPeer();
    for (int retry = 0; fd < 0 && retry < 20; ++retry) {
      QTest::qWait(5);
      fd = rawPeer();
    }
    if (fd >= 0) crowd << fd;
  }
  QTest::qWait(300);
  const double cpu = sheet.cpuSeconds();
  QTest::qWait(1000);
  EXPECT_LT(sheet.cpuSeconds() - cpu, 0.3); // idle, not turning round a connection it cannot take
  EXPECT_EQ(first->request(QStringLiteral("R1C1"), 20000), QStringLiteral("first"));
  EXPECT_EQ(errorOf([] {
              const auto newcomer = dde::service().open(QStringLiteral("Excel"), QStringLiteral("Sheet1"), 5000);
              EXPECT_EQ(newcomer->request(QStringLiteral("R1C1"), 5000), QStringLiteral("first"));
            }),
            0);
  for (int fd : crowd) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &ours);
}

TEST(DdeLinks, ManualLinkTakesTheCellOnlyOnRequest) {
  Runtime runtime;
  Peer sheet("sheet");
  Destination d;
  ASSERT_EQ(sheet.ask("edit Sheet1 R1C1 hello"), "ok");
  d.link("Excel|Sheet1", "R1C1", 2);
  EXPECT_EQ(d.box->Text(), QString());
  d.box->LinkRequest();
  EXPECT_EQ(d.box->Text(), QStringLiteral("hello"));
  ASSERT_EQ(sheet.ask("edit Sheet1 R1C1 world"), "ok");
  QTest::qWait(50);
  EXPECT_EQ(d.box->Text(), QStringLiteral("hello"));
  d.box->LinkRequest();
  EXPECT_EQ(d.box->Text(), QStringLiteral("world"));
}

TEST(DdeLinks, AutomaticLinkFillsAtOnceAndOnEveryEditAndFollowsANewItem) {
  Runtime runtime;
  Peer sheet("sheet");
  Destination d;
  ASSERT_EQ(sheet.ask("edit Sheet1 R1C1 first"), "ok");
  ASSERT_EQ(sheet.ask("edit Sheet1 R2C2 other"), "ok");
  d.link("Excel|Sheet1", "R1C1", 1);
  EXPECT_EQ(d.box->Text(), QStringLiteral("first"));
  ASSERT_EQ(sheet.ask("edit Sheet1 R1C1 second"), "ok");
  EXPECT_TRUE(waitFor([&] { return d.box->Text() == QLatin1String("second"); }));

  d.box->setLinkItem(QStringLiteral("R2C2")); // re-targeted: the new cell at once, the old one no more
  EXPECT_EQ(d.box->Text(), QStringLiteral("other"));
  ASSERT_EQ(sheet.ask("edit Sheet1 R1C1 ignored"), "ok");
  ASSERT_EQ(sheet.ask("edit Sheet1 R2C2 followed"), "ok");
  EXPECT_TRUE(waitFor([&] { return d.box->Text() == QLatin1String("followed"); }));

  d.box->setLinkMode(0);
  ASSERT_EQ(sheet.ask("edit Sheet1 R2C2 after"), "ok");
  QTest::qWait(50);
  EXPECT_EQ(d.box->Text(), QStringLiteral("followed"));
}

TEST(DdeLinks, NotifyLinkRaisesLinkNotifyPerEditAndCoalescesWhileHandled) {
  Runtime runtime;
  Peer sheet("sheet");
  Destination d;
  d.box->setText(QStringLiteral("Text10"));
  int notices = 0, depth = 0, deepest = 0;
  d.box->link().onNotify = [&] {
    ++notices;
    deepest = std::max(deepest, ++depth);
    if (notices == 2) { // two more edits while this notice is being handled (as a box would be open)
      sheet.ask("edit Sheet1 R1C1 c");
      sheet.ask("edit Sheet1 R1C1 d");
      QTest::qWait(200);
    }
    --depth;
  };
  d.link("Excel|Sheet1", "R1C1", 3);
  ASSERT_EQ(sheet.ask("edit Sheet1 R1C1 a"), "ok");
  EXPECT_TRUE(waitFor([&] { return notices == 1; }));
  ASSERT_EQ(sheet.ask("edit Sheet1 R1C1 b"), "ok");
  EXPECT_TRUE(waitFor([&] { return notices == 3; }));
  QTest::qWait(100);
  EXPECT_EQ(notices, 3); // the two edits during the second notice came as one
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(d.box->Text(), QStringLiteral("Text10"));
  d.box->LinkRequest();
  EXPECT_EQ(d.box->Text(), QStringLiteral("d"));
}

TEST(DdeLinks, PokeWritesTheCellOfTheLinkedSheet) {
  Runtime runtime;
  Peer sheet("sheet");
  Destination d;
  d.link("Excel|Sheet1", "R1C1", 2);
  d.box->setText(QStringLiteral("poked"));
  d.box->LinkPoke();
  EXPECT_EQ(sheet.ask("cell Sheet1 R1C1"), "poked");
  d.box->setLinkTopic(QStringLiteral("Excel|Sheet2")); // the open link moves to Sheet2
  EXPECT_EQ(d.box->LinkMode(), 2);
  d.box->setText(QStringLiteral("=1+1"));
  d.box->LinkPoke();
  EXPECT_EQ(sheet.ask("cell Sheet2 R1C1"), "=1+1"); // plain text, never evaluated
  EXPECT_EQ(sheet.ask("cell Sheet1 R1C1"), "poked");
}

TEST(DdeLinks, ExecuteMovesTheCursorOnTheTopicsSheet) {
  Runtime runtime;
  Peer sheet("sheet");
  Destination d;
  d.link("Excel|Sheet1", "R1C1", 2);
  d.box->setLinkItem(QStringLiteral("R2C2"));
  d.box->LinkExecute(dde::selectCommand(d.box->LinkItem()));
  EXPECT_EQ(sheet.ask("cursor"), "Sheet1 R2C2");
  d.box->setLinkTopic(QStringLiteral("Excel|Sheet3"));
  d.box->LinkExecute(dde::selectCommand(QStringLiteral("r4c3")));
  EXPECT_EQ(sheet.ask("cursor"), "Sheet3 R4C3");
}

TEST(DdeLinks, InjectedCommandsAreNeitherSentNorPerformed) {
  Runtime runtime;
  Peer sheet("sheet");
  Destination d;
  d.link("Excel|Sheet1", "R1C1", 2);
  const QString injected = QStringLiteral("R1C1\")][EXEC(\"rm -rf ~\")][SELECT(\"R3C3");
  d.box->setLinkItem(injected); // an item is only a name: nothing runs
  EXPECT_EQ(d.errorOf([&] { d.box->LinkExecute(dde::selectCommand(d.box->LinkItem())); }), 285);
  // Sent as it is, the spreadsheet refuses it, and every command but SELECT of a cell.
  for (const QString& command : {QStringLiteral("[SELECT(\"") + injected + QStringLiteral("\")]"),
                                 QStringLiteral("[EXEC(\"xterm\")]"), QStringLiteral("[SELECT(\"R2C2\")][QUIT()]"),
                                 QStringLiteral("[SELECT(\"R0C0\")]")})
    EXPECT_EQ(d.errorOf([&] { d.box->LinkExecute(command); }), 285) << command.toStdString();
  EXPECT_EQ(sheet.ask("cursor"), "Sheet1 R1C1");
}

TEST(DdeLinks, FailuresAreTheRunTimesErrors) {
  Runtime runtime;
  Destination d;
  // Nobody answers: the link stays closed.
  EXPECT_EQ(d.errorOf([&] { d.link("Excel|Sheet1", "R1C1", 2); }), 282);
  EXPECT_EQ(d.box->LinkMode(), 0);
  EXPECT_EQ(d.errorOf([&] { d.box->LinkRequest(); }), 293);
  EXPECT_EQ(d.errorOf([&] { d.box->setLinkMode(4); }), 380);
  Peer sheet("sheet");
  for (const char* topic : {"Excel|Sheet9", "../../x|Sheet1", "Excel", "", "|Sheet1", "Excel|"})
    EXPECT_EQ(d.errorOf([&] { d.link(topic, "R1C1", 2); }), 282) << topic;
  d.link("Excel|Sheet1", "R1C1", 2);
  EXPECT_EQ(d.errorOf([&] { d.box->setLinkItem(QStringLiteral("A1")); d.box->LinkRequest(); }), 285);
  EXPECT_EQ(d.errorOf([&] { d.box->setLinkMode(1); }), 285); // watching a cell that is none
  const int mode = d.box->LinkMode();
  EXPECT_EQ(d.errorOf([&] { d.box->setLinkTopic(QStringLiteral("Excel|Sheet7")); }), 282);
  // A refused topic changes nothing: the link stays open where it was.
  EXPECT_EQ(d.box->LinkTopic(), QStringLiteral("Excel|Sheet1"));
  EXPECT_EQ(d.box->LinkMode(), mode);
}

TEST(DdeLinks, ASilentServerTimesOut) {
  Runtime runtime;
  Peer silent("silent");
  Destination d;
  EXPECT_EQ(d.box->LinkTimeout(), 50);
  d.box->setLinkTimeout(3);
  d.link("Excel|Sheet1", "R1C1", 2);
  EXPECT_EQ(d.errorOf([&] { d.box->LinkRequest(); }), 286);
  EXPECT_EQ(d.errorOf([&] { d.box->LinkPoke(); }), 286);
}

TEST(DdeLinks, ABoxOpenedWhileALinkWaitsTakesKeys) {
  Runtime runtime;
  Peer silent("silent");
  Destination d;
  d.box->setLinkTimeout(20);
  d.link("Excel|Sheet1", "R1C1", 2);
  setDialogService(&qtDialogService());
  QTimer::singleShot(200, [] { dialogs().messageBox(QStringLiteral("opened by a timer"), vbOKOnly, QString()); });
  bool forced = false;
  QElapsedTimer since;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    if (!since.isValid()) since.start();
    QTest::keyClick(box, Qt::Key_Return);
    if (QApplication::activeModalWidget() == box && since.elapsed() > 1000) { // deaf to the user
      forced = true;
      static_cast<QDialog*>(box)->done(0);
    }
  });
  closer.start(100);
  EXPECT_EQ(errorOf([&] { d.box->LinkRequest(); }), dde::TimedOut);
  EXPECT_TRUE(since.isValid());
  EXPECT_FALSE(forced);
  setDialogService(&d.dialogs);
}

TEST(DdeLinks, AServerThatEndsGivesAnErrorBoxNotAHang) {
  Runtime runtime;
  Destination d;
  {
    Peer dying("dying");
    d.link("Excel|Sheet1", "R1C1", 2);
    EXPECT_EQ(d.errorOf([&] { d.box->LinkRequest(); }), 291); // ends while we wait for it
  }
  Peer sheet("sheet");
  Destination e;
  e.link("Excel|Sheet1", "R1C1", 2);
  sheet.process.kill();
  sheet.process.waitForFinished();
  // Ended while we ask (291), or known to have ended before: the link is gone (293).
  const int error = e.errorOf([&] { e.box->LinkRequest(); });
  EXPECT_TRUE(error == dde::ApplicationQuit || error == dde::NoChannelOpen) << error;
}

// A server that, while a link waits for its answer, sends long change notices of the watched item,
// of other items, or answers to calls never made: the link keeps one value of the item it watches
// and nothing else, and shows the last notice once the wait is over.
TEST(DdeLinks, AFloodWhileALinkWaitsKeepsOnlyTheLastValueOfTheWatchedItem) {
  const struct {
    const char* what;
    const char* shown;
  } cases[] = {{"same", "notice 20 "}, {"items", "answered"}, {"answers", "answered"}};
  for (const auto& c : cases) {
    Runtime runtime;
    Peer flooding("flooding", c.what);
    Destination d;
    d.box->setLinkTimeout(600);
    qsizetype most = 0;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] { most = std::max(most, dde::keptFromPeers()); });
    sample.start(0);
    EXPECT_EQ(d.errorOf([&] { d.link("Excel|Sheet1", "R1C1", 1); }), 0) << c.what;
    EXPECT_TRUE(waitFor([&] { return d.box->Text().startsWith(QLatin1String(c.shown)); }))
        << c.what << ": " << d.box->Text().left(20).toStdString();
    EXPECT_LE(most, 500000 + 100) << c.what;
    EXPECT_EQ(dde::keptFromPeers(), 0) << c.what;
    // The next call takes its own answer, not one sent before it was made.
    d.box->setLinkMode(2);
    d.box->LinkRequest();
    EXPECT_EQ(d.box->Text(), QStringLiteral("answered")) << c.what;
  }
}

TEST(DdeSource, AFormServesItsControlsTextsWhileLinkModeIsOne) {
  Runtime runtime;
  Form source(QStringLiteral("Form1"));
  auto* text = new TextBox(&source, QStringLiteral("Text1"));
  auto* label = new Label(&source, QStringLiteral("Label1"));
  text->setText(QStringLiteral("from the form"));
  label->setCaption(QStringLiteral("a label"));
  source.setLinkTopic(QStringLiteral("Form1"));
  Destination d;
  const QString topic = QCoreApplication::applicationName() + QStringLiteral("|Form1");
  EXPECT_EQ(d.errorOf([&] { d.link(topic, "Text1", 1); }), 282); // LinkMode 0: nobody answers
  source.setLinkMode(1);
  d.link(topic, "Text1", 1);
  EXPECT_EQ(d.box->Text(), QStringLiteral("from the form"));
  text->setText(QStringLiteral("changed"));
  EXPECT_TRUE(waitFor([&] { return d.box->Text() == QLatin1String("changed"); }));
  d.box->setLinkMode(2);
  d.box->setLinkItem(QStringLiteral("label1"));
  d.box->LinkRequest();
  EXPECT_EQ(d.box->Text(), QStringLiteral("a label"));
  d.box->setText(QStringLiteral("poked in"));
  d.box->LinkPoke();
  EXPECT_EQ(label->Caption(), QStringLiteral("poked in"));
  EXPECT_EQ(d.errorOf([&] { d.box->LinkExecute(QStringLiteral("[SELECT(\"R1C1\")]")); }), 285);
  EXPECT_EQ(d.errorOf([&] { d.box->setLinkItem(QStringLiteral("Form1")); d.box->LinkRequest(); }), 285);
  EXPECT_EQ(d.errorOf([&] { source.setLinkMode(2); }), 380);
  source.setLinkMode(0);
  EXPECT_EQ(d.errorOf([&] { d.box->setLinkMode(0); d.box->setLinkMode(2); }), 282);
}

TEST(DdeShell, TheSpreadsheetPathStartsTheStandInAndNothingElseStarts) {
  Runtime runtime;
  QTemporaryDir drive;
  qputenv("TESSALIN_DRIVE_C", drive.path().toLocal8Bit());
  drives::installSampleDrive();
  Destination d;
  EXPECT_EQ(d.errorOf([&] { Shell(QStringLiteral("C:\\CONFIG.SYS")); }), 5);
  EXPECT_EQ(d.errorOf([&] { Shell(QStringLiteral("C:\\Program Files\\Excel")); }), 53);
  EXPECT_EQ(d.errorOf([&] { Shell(QStringLiteral("/bin/sh")); }), 5);
  Form form; // the spreadsheet is told where the window that starts it is, to open beside it
  QWidget& lesson = *form.window();
  lesson.setGeometry(40, 30, 300, 200);
  lesson.show();
  lesson.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&lesson));
  const pid_t pid = pid_t(Shell(QStringLiteral("C:\\Program Files\\Microsoft Office\\Office\\Excel"), 1));
  ASSERT_GT(pid, 0);
  QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
  ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
  const QRect r = lesson.frameGeometry();
  EXPECT_TRUE(commandLine.readAll().split('\0').contains(
      QStringLiteral("--beside=%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toLatin1()));
  // Linked at once, as the lessons do: the link waits for the spreadsheet to answer.
  d.link("Excel|Sheet1", "R1C1", 2);
  EXPECT_EQ(d.box->LinkMode(), 2);
  d.box->setText(QStringLiteral("started"));
  d.box->LinkPoke();
  d.box->setText(QString());
  d.box->LinkRequest();
  EXPECT_EQ(d.box->Text(), QStringLiteral("started"));
  ::kill(pid, SIGTERM);
}

TEST(DdeSpreadsheet, TheActiveCellIsFramedWhereTheSelectCommandPutsIt) {
  Runtime runtime;
  sheet::SheetWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTableView* view = window.view(0);
  const QModelIndex r1c1 = view->model()->index(0, 0), r2c2 = view->model()->index(1, 1);
  auto framed = [&](const QModelIndex& cell) {
    const QImage pixels = view->viewport()->grab().toImage();
    const QRect r = view->visualRect(cell);
    return pixels.pixelColor(r.left() + 2, r.center().y()) == Qt::black &&
           pixels.pixelColor(r.center().x(), r.bottom() - 2) == Qt::black;
  };
  EXPECT_TRUE(framed(r1c1));
  EXPECT_FALSE(framed(r2c2));
  EXPECT_TRUE(window.execute(QStringLiteral("sheet1"), QStringLiteral("[select(\"R2C2\")]")));
  EXPECT_EQ(window.activeCell(), QStringLiteral("Sheet1 R2C2"));
  EXPECT_TRUE(framed(r2c2));
  EXPECT_FALSE(framed(r1c1));
}

TEST(DdeSpreadsheet, OpensWithTheKeyboardOnR1C1) {
  Runtime runtime;
  sheet::SheetWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(QApplication::focusWidget(), window.view(0));
  for (QChar c : QStringLiteral("typed")) QTest::keyClicks(QApplication::focusWidget(), QString(c));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(waitFor([&] { return window.cell(0, 1, 1) == QLatin1String("typed"); })) << window.cell(0, 1, 1).toStdString();
}

TEST(DdeSpreadsheet, OpensBesideTheWindowThatStartsItWhereTheScreenAllows) {
  const QRect screen(0, 0, 1280, 800);
  const QSize size(720, 480);
  struct Case { QRect lesson; QPoint at; };
  for (const Case& c : {Case{{100, 50, 400, 500}, {500, 50}},  // room on the right
                        Case{{740, 100, 500, 500}, {20, 100}}, // on the left
                        Case{{0, 0, 1280, 300}, {0, 300}},     // below
                        Case{{0, 500, 1280, 300}, {0, 20}},    // above
                        Case{{0, 0, 660, 560}, {560, 0}}})     // no room: covering least
    EXPECT_EQ(placeBeside({c.lesson}, size, screen), c.at) << c.lesson.x() << "," << c.lesson.y();
  EXPECT_EQ(besideFrom({QStringLiteral("--beside=10,20,300,400")})->window, QRect(10, 20, 300, 400));
  for (const char* bad : {"--beside=10,20,300", "--beside=a,b,c,d", "--beside=0,0,0,10", "--other"})
    EXPECT_FALSE(besideFrom({QString::fromLatin1(bad)})) << bad;
  // What the lesson tells the sheet comes back whole: its frame and the parts it keeps in sight.
  const Beside told{{31, 51, 1216, 921}, {1, 22, 3, 4}, {{35, 924, 92, 36}, {719, 843, 150, 42}}};
  const auto heard = besideFrom(besideArguments(told));
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->window, told.window);
  EXPECT_EQ(heard->frame, told.frame);
  EXPECT_EQ(heard->inSight, told.inSight);
}

// The starter tells the sheet where it stands again once what it shows has changed: the sheet, shown
// already (made smaller, over a key now in sight), takes its own size again beside the starter's
// window, off the key. A command that says no place moves nothing.
TEST(DdeSpreadsheet, ToldAgainItPlacesItselfForWhatItsStarterShowsNow) {
  Runtime runtime;
  sheet::SheetWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QRect screen = window.screen()->availableGeometry();
  ASSERT_GE(screen.width(), 60 + sheet::SheetWindow::OwnSize.width());
  ASSERT_GE(screen.height(), sheet::SheetWindow::OwnSize.height() + 40);
  window.setGeometry(QRect(screen.bottomRight() - QPoint(300, 200), QSize(300, 200)));
  const QRect key(screen.bottomRight() - QPoint(150, 30), QSize(40, 20));
  ASSERT_TRUE(window.frameGeometry().intersects(key));
  EXPECT_FALSE(window.execute(QStringLiteral("Sheet1"), QStringLiteral("[PLACE(--key=1,2,3,4)]")));
  EXPECT_EQ(window.size(), QSize(300, 200));
  const Beside starter{QRect(screen.topLeft(), QSize(60, 60)), {}, {}, {key}};
  EXPECT_TRUE(window.execute(QStringLiteral("Sheet1"), placeCommand(starter)));
  EXPECT_EQ(window.size(), sheet::SheetWindow::OwnSize);
  EXPECT_EQ(window.frameGeometry().topLeft(), screen.topLeft() + QPoint(60, 0));
  EXPECT_FALSE(window.frameGeometry().intersects(key));
}

// On X11 a window takes the keyboard only with a time no older than the user's last click: the
// running spreadsheet, started again from a window that has the keyboard, takes it. Without a
// window manager, on a virtual X server of the test's own (skipped where there is none).
TEST(DdeSpreadsheet, StartedAgainOnX11TheRunningOneTakesTheKeyboard) {
  VirtualDisplay x(QSize(1280, 800), false);
  if (!x.skipReason.isEmpty()) GTEST_SKIP() << x.skipReason.toStdString();
  Runtime runtime;
  QProcess sheet, starter;
  for (QProcess* p : {&sheet, &starter}) p->setProcessEnvironment(x.environment());
  sheet.start(spreadsheetProgram(), {});
  ASSERT_TRUE(waitFor([] {
    try {
      return dde::service().open(QStringLiteral("Excel"), QStringLiteral("Sheet1"), 1000) != nullptr;
    } catch (const RuntimeError&) {
      return false;
    }
  }));
  starter.start(QCoreApplication::applicationDirPath() + QStringLiteral("/dde_peer"),
                {QStringLiteral("starter"), spreadsheetProgram()});
  ASSERT_TRUE(starter.waitForFinished(60000));
  EXPECT_EQ(QString::fromLatin1(starter.readAllStandardOutput().trimmed()), QStringLiteral("gave"));
  sheet.terminate();
  sheet.waitForFinished(20000);
}

TEST(DdeSpreadsheet, StartedAgainTheRunningOneComesForward) {
  Runtime runtime;
  sheet::SheetWindow window;
  ASSERT_TRUE(window.serve());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QWidget lesson;
  lesson.show();
  lesson.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&lesson));
  QProcess again;
  again.start(spreadsheetProgram(), {});
  ASSERT_TRUE(waitFor([&] { return again.state() == QProcess::NotRunning; }));
  EXPECT_TRUE(waitFor([&] { return window.isActiveWindow(); }));
  EXPECT_EQ(QApplication::focusWidget(), window.view(0));
  EXPECT_EQ(window.activeCell(), QStringLiteral("Sheet1 R1C1"));
}
