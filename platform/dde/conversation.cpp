#include "platform/dde/conversation.h"
#include "platform/dde/localsocket.h"
#include "platform/dde/protocol.h"
#include "platform/errors.h"
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <QWidget>

namespace vb::dde {

namespace {

constexpr int StartupGraceMs = 15000; // how long after a start an application counts as starting
constexpr int StartupWaitMs = 5000;   // the longest wait for a starting application to answer

QHash<String, QElapsedTimer>& startTimes() {
  static QHash<String, QElapsedTimer> times;
  return times;
}

bool starting(const String& application) {
  const auto it = startTimes().constFind(application.toLower());
  return it != startTimes().constEnd() && it->elapsed() < StartupGraceMs;
}

int waitsRunning = 0;

// What the peer told us while we waited for an answer, for after the wait: a handler it runs
// may show a box, which would take no keys or clicks inside the wait.
QList<QPair<QPointer<QObject>, std::function<void()>>>& held() {
  static QList<QPair<QPointer<QObject>, std::function<void()>>> steps;
  return steps;
}

void waitEnded() {
  if (--waitsRunning > 0) return;
  for (auto& [context, step] : std::exchange(held(), {}))
    if (context) deliverOutsideWaits(context, std::move(step));
}

// Runs the event loop until done() holds or the time is up: windows keep painting, the user's
// clicks and keys are held back, and Esc gives up the wait. A box that something else opens
// during the wait is the user's to answer.
class Wait : public QObject {
public:
  // Returns true when done() came true.
  static bool until(const std::function<bool()>& done, int timeoutMs, LocalSocket* socket = nullptr) {
    Wait wait;
    return wait.run(done, timeoutMs, socket);
  }

private:
  bool run(const std::function<bool()>& done, int timeoutMs, LocalSocket* socket) {
    if (done()) return true;
    QEventLoop loop;
    m_loop = &loop;
    QTimer tick; // the socket's signals wake the loop; the tick is for retries and the deadline
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (socket) {
      QObject::connect(socket, &LocalSocket::readyRead, &loop, &QEventLoop::quit);
      QObject::connect(socket, &LocalSocket::disconnected, &loop, &QEventLoop::quit);
    }
    tick.start();
    m_boxBefore = QApplication::activeModalWidget();
    qApp->installEventFilter(this);
    ++waitsRunning;
    const QDeadlineTimer deadline(timeoutMs);
    bool ok = false;
    while (!(ok = done()) && !deadline.hasExpired() && !m_escaped) loop.exec();
    qApp->removeEventFilter(this);
    waitEnded();
    if (m_escaped && !ok) throw RuntimeError(CancelledByEscape);
    return ok;
  }

  bool eventFilter(QObject*, QEvent* e) override {
    if (QApplication::activeModalWidget() != m_boxBefore) return false;
    switch (e->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        m_escaped = true;
        m_loop->quit();
      }
      return true;
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Shortcut:
      return true;
    default:
      return false;
    }
  }

  QEventLoop* m_loop = nullptr;
  QPointer<QWidget> m_boxBefore;
  bool m_escaped = false;
};

// What a peer sends is kept only as far as a call or a link needs it: the answer to a call that
// waits for it, and the last value of each watched item that changed (delivered once a wait is
// over); a peer that reports changes or answers without end makes us keep no more.
class SocketConversation : public Conversation {
public:
  SocketConversation() { conversations().insert(this); }
  ~SocketConversation() override { conversations().remove(this); }

  static QSet<const SocketConversation*>& conversations() {
    static QSet<const SocketConversation*> all;
    return all;
  }

  qsizetype kept() const {
    qsizetype characters = 0;
    for (const Message& m : m_replies)
      for (const String& f : m.fields) characters += f.size();
    for (const Change& c : m_changes) characters += c.item.size() + c.value.size();
    return characters;
  }

  bool connectTo(const String& path) {
    if (!m_socket.connectTo(path)) return false;
    QObject::connect(&m_socket, &LocalSocket::readyRead, [this] { read(); });
    QObject::connect(&m_socket, &LocalSocket::disconnected, [this] { lost(); });
    return true;
  }

  // Opening the topic: a refusal or a silent peer means no application answered.
  bool openTopic(const String& topic, int timeoutMs) {
    try {
      call({Kind::Open, 0, {topic}}, timeoutMs);
      return true;
    } catch (const RuntimeError&) {
      return false;
    }
  }

  String request(const String& item, int timeoutMs) override {
    return call({Kind::Request, 0, {item}}, timeoutMs).field(0);
  }
  String advise(const String& item, bool notify, int timeoutMs) override {
    m_watched.insert(item.toLower());
    return call({Kind::Advise, 0, {item, notify ? QStringLiteral("notify") : QStringLiteral("auto")}}, timeoutMs)
        .field(0);
  }
  void unadvise(const String& item, int timeoutMs) override {
    m_watched.remove(item.toLower());
    call({Kind::Unadvise, 0, {item}}, timeoutMs);
  }
  void poke(const String& item, const String& text, int timeoutMs) override {
    call({Kind::Poke, 0, {item, text}}, timeoutMs);
  }
  void execute(const String& command, int timeoutMs) override { call({Kind::Execute, 0, {command}}, timeoutMs); }

private:
  struct Change {
    String item, value;
  };

  Message call(Message m, int timeoutMs) {
    if (!m_alive) throw RuntimeError(ApplicationQuit);
    m.id = ++m_lastId;
    const quint32 id = m.id;
    m_waiting.insert(id);
    const auto answered = qScopeGuard([&] { m_waiting.remove(id); });
    m_socket.write(encode(m));
    Wait::until([&] { return m_replies.contains(id) || !m_alive; }, timeoutMs, &m_socket);
    if (!m_replies.contains(id)) throw RuntimeError(m_alive ? TimedOut : ApplicationQuit);
    const Message reply = m_replies.take(id);
    if (reply.kind == Kind::Refused) throw RuntimeError(WontPerform);
    return reply;
  }

  void read() {
    m_reader.append(m_socket.readAll());
    while (std::optional<Message> m = m_reader.next()) {
      if (m->kind == Kind::Changed) {
        changed(m->field(0), m->field(1));
      } else if ((m->kind == Kind::Ack || m->kind == Kind::Refused || m->kind == Kind::Data) &&
                 m_waiting.contains(m->id) && !m_replies.contains(m->id)) {
        m_replies.insert(m->id, *m);
      }
    }
    if (m_reader.spoiled()) m_socket.abort();
  }

  // A change of an item whose last change is not delivered yet takes its place.
  void changed(const String& item, const String& value) {
    const String key = item.toLower();
    if (!m_watched.contains(key)) return;
    const auto waiting = m_changes.find(key);
    if (waiting != m_changes.end()) {
      *waiting = {item, value};
      return;
    }
    m_changes.insert(key, {item, value});
    deliverOutsideWaits(&m_socket, [this, key] {
      const Change change = m_changes.take(key);
      if (onChanged) onChanged(change.item, change.value);
    });
  }

  void lost() {
    if (!m_alive) return;
    m_alive = false;
    deliverOutsideWaits(&m_socket, [this] {
      if (onLost) onLost();
    });
  }

  LocalSocket m_socket;
  MessageReader m_reader;
  quint32 m_lastId = 0;
  QSet<quint32> m_waiting;           // the calls waiting for their answer
  QHash<quint32, Message> m_replies; // their answers, until taken
  QSet<String> m_watched;            // items advised (lower case)
  QHash<String, Change> m_changes;   // the last change of each, not yet delivered
};

class SocketService : public Service {
public:
  std::unique_ptr<Conversation> open(const String& application, const String& topic, int timeoutMs) override {
    const String path = socketPath(application);
    if (path.isEmpty() || topic.isEmpty()) throw RuntimeError(NoApplicationResponded);
    // An application that was just started is given a few seconds to answer.
    const int patience = starting(application) ? qMin(timeoutMs, StartupWaitMs) : 0;
    const QDeadlineTimer deadline(patience);
    for (;;) {
      auto conversation = std::make_unique<SocketConversation>();
      if (conversation->connectTo(path)) {
        if (conversation->openTopic(topic, timeoutMs)) return conversation;
        break; // it answers, but not this topic
      }
      if (deadline.hasExpired()) break;
      Wait::until([] { return false; }, 100);
    }
    throw RuntimeError(NoApplicationResponded);
  }
};

Service* installed = nullptr;

} // namespace

Service& service() {
  static SocketService real;
  return installed ? *installed : real;
}

void setService(Service* s) { installed = s; }

void deliverOutsideWaits(QObject* context, std::function<void()> step) {
  QTimer::singleShot(0, context, [context, step = std::move(step)] {
    if (waitsRunning > 0) held().append({context, step});
    else step();
  });
}

void noteStarting(const String& application) { startTimes()[application.toLower()].start(); }

qsizetype keptFromPeers() {
  qsizetype characters = 0;
  for (const SocketConversation* c : SocketConversation::conversations()) characters += c->kept();
  return characters;
}

} // namespace vb::dde
