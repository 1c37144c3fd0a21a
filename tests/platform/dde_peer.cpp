// The other process of the DDE tests.
//   dde_peer sheet   the spreadsheet window answering as "Excel"; lines on standard input:
//                    "edit SHEET CELL TEXT" types TEXT into the cell with a real click and keys,
//                    "cursor" prints the active cell, "cell SHEET CELL" prints the cell's text
//   dde_peer silent  opens any topic as "Excel", then never answers
//   dde_peer dying   opens any topic as "Excel", then ends at the first request
//   dde_peer notifying  opens any topic as "Excel" and watches any item; a request is answered
//                    "answered" 0.4 s after a change notice of its item
//   dde_peer flooding WHAT  opens any topic as "Excel"; a request or advise is answered "answered"
//                    after 20 messages of 500,000 characters: changes of its item ("same"),
//                    changes of other items ("items") or answers to no call ("answers")
//   dde_peer starter PROGRAM  a window that takes the keyboard and then starts PROGRAM, as the
//                    Excel key does; prints "gave" when the keyboard leaves it, else "kept"
// Prints "ready" once it answers.
#include "platform/dde/protocol.h"
#include "tools/spreadsheet/sheetwindow.h"
#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSocketNotifier>
#include <QTableView>
#include <QTimer>
#include <QTest>
#include <cstdio>
#include <unistd.h>

using namespace vb::dde;

namespace {

void say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

void edit(sheet::SheetWindow& window, const QString& sheetName, const QString& cellName, const QString& text) {
  const int s = window.sheetOf(sheetName);
  const auto at = parseCell(cellName);
  QTableView* view = window.view(s);
  const QModelIndex index = view->model()->index(at->first - 1, at->second - 1);
  view->scrollTo(index);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  for (QChar c : text) QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : view, QString(c));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

int runSheet() {
  sheet::SheetWindow window;
  if (!window.serve()) return 1;
  window.show();
  window.activateWindow();
  // The edits type with real keys, which reach the cell only in the active window.
  if (!QTest::qWaitForWindowActive(&window)) {
    std::fprintf(stderr, "dde_peer: the sheet window never became active\n");
    return 1;
  }
  auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
  QObject::connect(input, &QSocketNotifier::activated, [&window] {
    char buffer[4096];
    if (!std::fgets(buffer, sizeof buffer, stdin)) QApplication::exit(0);
    const QStringList words = QString::fromUtf8(buffer).trimmed().split(QLatin1Char(' '));
    if (words.value(0) == QLatin1String("edit")) {
      edit(window, words.value(1), words.value(2), words.mid(3).join(QLatin1Char(' ')));
      say(QStringLiteral("ok"));
    } else if (words.value(0) == QLatin1String("cursor")) {
      say(window.activeCell());
    } else if (words.value(0) == QLatin1String("cell")) {
      const auto at = parseCell(words.value(2));
      say(window.cell(window.sheetOf(words.value(1)), at->first, at->second));
    }
  });
  say(QStringLiteral("ready"));
  return QApplication::exec();
}

enum class Bad { Silent, Dying, Notifying, Flooding };

// The long messages a flooding server sends before its answer to m: the value of each begins
// with its number.
QByteArray flood(const QString& what, const Message& m) {
  QByteArray messages;
  for (int i = 1; i <= 20; ++i) {
    const QString value = QStringLiteral("notice %1 ").arg(i).leftJustified(500000, QLatin1Char('x'));
    if (what == QLatin1String("same")) messages += encode({Kind::Changed, 0, {m.field(0), value}});
    else if (what == QLatin1String("items")) messages += encode({Kind::Changed, 0, {QStringLiteral("R%1C9").arg(i), value}});
    else messages += encode({Kind::Data, m.id + quint32(i), {value}});
  }
  return messages;
}

int runBadServer(Bad how, const QString& what = {}) {
  QLocalServer server;
  QLocalServer::removeServer(socketPath(QStringLiteral("Excel")));
  if (!server.listen(socketPath(QStringLiteral("Excel")))) return 1;
  QObject::connect(&server, &QLocalServer::newConnection, [&server, how, what] {
    QLocalSocket* socket = server.nextPendingConnection();
    auto reader = std::make_shared<MessageReader>();
    QObject::connect(socket, &QLocalSocket::readyRead, [socket, reader, how, what] {
      reader->append(socket->readAll());
      while (std::optional<Message> m = reader->next()) {
        if (m->kind == Kind::Open) {
          socket->write(encode({Kind::Ack, m->id}));
        } else if (how == Bad::Dying) {
          ::_exit(3);
        } else if (how == Bad::Notifying) {
          if (m->kind == Kind::Request) {
            socket->write(encode({Kind::Changed, 0, {m->field(0), QString()}}));
            QTimer::singleShot(400, socket, [socket, id = m->id] {
              socket->write(encode({Kind::Data, id, {QStringLiteral("answered")}}));
            });
          } else {
            socket->write(encode({m->kind == Kind::Advise ? Kind::Data : Kind::Ack, m->id, {QString()}}));
          }
        } else if (how == Bad::Flooding) {
          const bool asks = m->kind == Kind::Request || m->kind == Kind::Advise;
          if (asks) socket->write(flood(what, *m));
          socket->write(encode({asks ? Kind::Data : Kind::Ack, m->id, {QStringLiteral("answered")}}));
        }
      }
    });
  });
  say(QStringLiteral("ready"));
  return QApplication::exec();
}

int runStarter(const QString& program) {
  QWidget window;
  window.setGeometry(0, 0, 200, 150);
  window.show();
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window, 20000)) return 3;
  QProcess::execute(program, {});
  say(QTest::qWaitFor([&] { return !window.isActiveWindow(); }, 20000) ? QStringLiteral("gave") : QStringLiteral("kept"));
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
  if (mode == QLatin1String("sheet")) return runSheet();
  if (mode == QLatin1String("silent")) return runBadServer(Bad::Silent);
  if (mode == QLatin1String("dying")) return runBadServer(Bad::Dying);
  if (mode == QLatin1String("notifying")) return runBadServer(Bad::Notifying);
  if (mode == QLatin1String("flooding") && argc > 2) return runBadServer(Bad::Flooding, QString::fromLatin1(argv[2]));
  if (mode == QLatin1String("starter") && argc > 2) return runStarter(QString::fromLocal8Bit(argv[2]));
  return 2;
}
