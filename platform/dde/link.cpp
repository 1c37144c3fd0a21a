#include "platform/dde/link.h"
#include "platform/dde/protocol.h"
#include "platform/errors.h"
#include "platform/report.h"

namespace vb::dde {

namespace {
constexpr int LongestTimeout = 65535; // tenths of a second, for LinkTimeout -1

// "Excel|Sheet1" -> ("Excel", "Sheet1").
std::pair<String, String> splitTopic(const String& linkTopic) {
  const qsizetype bar = linkTopic.indexOf(QLatin1Char('|'));
  if (bar <= 0 || bar == linkTopic.size() - 1) throw RuntimeError(NoApplicationResponded);
  return {linkTopic.left(bar), linkTopic.mid(bar + 1)};
}
} // namespace

Link::Link(std::function<void(const String&)> show, std::function<String()> text, QObject* parent)
    : QObject(parent), m_show(std::move(show)), m_text(std::move(text)) {}

Link::~Link() = default; // nothing is sent: the peer sees the conversation end

int Link::timeoutMs() const {
  const int tenths = m_timeout < 0 ? LongestTimeout : m_timeout;
  return tenths * 100;
}

void Link::setTopic(const String& topic) {
  dropEnded();
  if (topic == m_topic) return;
  const String old = m_topic;
  m_topic = topic;
  if (m_mode == None) return;
  // The open link moves to the new topic; when nothing answers there it stays where it was.
  std::unique_ptr<Conversation> previous = std::move(m_conversation);
  try {
    open();
  } catch (const RuntimeError&) {
    m_topic = old;
    m_conversation = std::move(previous);
    throw;
  }
  if (previous) guard(onClose);
}

void Link::restore(const Settings& s) {
  // A conversation opened on the refused topic ends; the old topic's opens again when next used.
  if (s.topic != m_topic) m_conversation.reset();
  m_topic = s.topic;
  m_item = s.item;
  if (!ended()) m_mode = s.mode; // else the conversation's end says what the mode is
}

void Link::setItem(const String& item) {
  dropEnded();
  if (item == m_item) return;
  const String old = m_item;
  if (m_conversation && m_conversation->alive() && (m_mode == Automatic || m_mode == Notify) && !old.isEmpty())
    guard([&] { m_conversation->unadvise(old, timeoutMs()); });
  m_item = item;
  if (m_mode == Automatic || m_mode == Notify) watch();
}

void Link::setMode(int mode) {
  if (mode < None || mode > Notify) throw RuntimeError::invalidPropertyValue();
  dropEnded();
  if (mode == m_mode && (mode == None || m_conversation)) return;
  if (mode == None) {
    close();
    m_mode = None;
    return;
  }
  const int old = m_mode;
  if (!m_conversation) {
    m_mode = None;
    open(); // throws: the mode stays 0
  } else if ((old == Automatic || old == Notify) && !m_item.isEmpty() && m_conversation->alive()) {
    // No box of its own: a peer that does not answer here refuses the whole change.
    m_conversation->unadvise(m_item, timeoutMs());
  }
  m_mode = mode;
  if (mode == Automatic || mode == Notify) watch();
}

void Link::open() {
  const auto [application, topic] = splitTopic(m_topic);
  m_conversation = service().open(application, topic, timeoutMs());
  m_conversation->onChanged = [this](const String& item, const String& value) { changed(item, value); };
  // Told outside any wait: the conversation is let go at the next step, not under its own feet.
  m_conversation->onLost = [this] {
    if (ended()) closedByPeer();
  };
  guard(onOpen);
}

void Link::close() {
  if (!m_conversation) return;
  m_conversation.reset();
  guard(onClose);
}

void Link::closedByPeer() {
  if (m_mode == None) return;
  m_mode = None;
  guard(onClose);
  // A lesson may look at nothing but LinkMode before its next step: the learner is told at once
  // that the link has gone, through LinkError where the owner handles it. The links that end while
  // the box says so (the spreadsheet closed under several) need no box of their own.
  static bool telling = false;
  const RuntimeError quit(ApplicationQuit);
  if (onError) guard([&] { onError(quit.number); });
  else if (!telling) {
    telling = true;
    showRuntimeError(quit);
    telling = false;
  }
}

void Link::dropEnded() {
  if (!ended()) return;
  m_conversation.reset();
  closedByPeer();
}

Conversation& Link::conversation() {
  dropEnded();
  if (m_mode == None) throw RuntimeError(NoChannelOpen);
  if (!m_conversation) { // a topic refused after a step moved the link: the old one opens again
    open();
    if (m_mode == Automatic || m_mode == Notify) watch();
  }
  return *m_conversation;
}

void Link::watch() {
  if (m_item.isEmpty()) return;
  const String value = conversation().advise(m_item, m_mode == Notify, timeoutMs());
  if (m_mode == Automatic) m_show(value);
}

void Link::request() {
  const String value = conversation().request(m_item, timeoutMs());
  m_show(value);
}

void Link::poke() { conversation().poke(m_item, m_text(), timeoutMs()); }

void Link::execute(const String& command) { conversation().execute(command, timeoutMs()); }

void Link::changed(const String& item, const String& value) {
  if (item.compare(m_item, Qt::CaseInsensitive) != 0) return;
  // No code of the program runs here: a failure goes to LinkError when the owner handles it.
  try {
    if (m_mode == Automatic) m_show(value);
    else if (m_mode == Notify) raiseNotify();
  } catch (const RuntimeError& e) {
    if (onError) guard([&] { onError(e.number); });
    else showRuntimeError(e);
  }
}

void Link::raiseNotify() {
  // A notice that comes while the last one is being handled is kept as one more notice.
  if (m_notifying) {
    m_notifyPending = true;
    return;
  }
  m_notifying = true;
  do {
    m_notifyPending = false;
    guard(onNotify);
  } while (m_notifyPending && m_mode == Notify);
  m_notifying = false;
}

String selectCommand(const String& item) {
  if (!parseCell(item)) throw RuntimeError(WontPerform);
  return QStringLiteral("[SELECT(\"%1\")]").arg(item);
}

} // namespace vb::dde
