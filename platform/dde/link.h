#pragma once
// A control's DDE link as a destination, as the run time keeps it: LinkTopic "application|topic",
// LinkItem, LinkMode (0 none, 1 automatic, 2 manual, 3 notify), LinkTimeout in tenths of a second.
// Writing a mode of 1 to 3 opens the conversation, 0 closes it; a new topic or item on an open
// link moves the link there. A conversation that the other side ends takes the link with it, as
// there: LinkMode reads 0, LinkClose is raised, the learner is shown error 291 (or LinkError gets
// it), and LinkRequest, LinkPoke and LinkExecute are error 293 until a mode is written again. The
// control that owns the link gives it its text to show and to poke.
#include "platform/dde/conversation.h"
#include <QObject>

namespace vb::dde {

class Link : public QObject {
  Q_OBJECT
public:
  enum Mode { None = 0, Automatic = 1, Manual = 2, Notify = 3 };
  static constexpr int DefaultTimeout = 50;

  // show: puts a value into the owner; text: the owner's value for a poke.
  Link(std::function<void(const String&)> show, std::function<String()> text, QObject* parent = nullptr);
  ~Link() override;

  String topic() const { return m_topic; }
  void setTopic(const String& topic);
  String item() const { return m_item; }
  void setItem(const String& item);
  int mode() const { return ended() ? None : m_mode; }
  void setMode(int mode);
  int timeout() const { return m_timeout; }
  void setTimeout(int tenths) { m_timeout = tenths; }

  // Topic, item and mode, taken before a step that may be refused and put back after it without a
  // word to the peer: the conversation that was open carries on.
  struct Settings {
    String topic, item;
    int mode;
  };
  Settings settings() const { return {m_topic, m_item, mode()}; }
  void restore(const Settings& s);

  void request();               // LinkRequest
  void poke();                  // LinkPoke
  void execute(const String& command); // LinkExecute

  // Events of the owner, raised with the platform's error handling.
  std::function<void()> onNotify;
  std::function<void()> onOpen;
  std::function<void()> onClose;
  std::function<void(int error)> onError;

private:
  int timeoutMs() const;
  Conversation& conversation(); // the open conversation; 293 when there is none
  void open();
  void close();
  bool ended() const { return m_conversation && !m_conversation->alive(); }
  void closedByPeer(); // the link is gone: the mode is 0 and LinkClose raised, once
  void dropEnded();    // and the ended conversation let go, before a step that may open another
  void watch();
  void changed(const String& item, const String& value);
  void raiseNotify();

  std::function<void(const String&)> m_show;
  std::function<String()> m_text;
  String m_topic, m_item;
  int m_mode = None;
  int m_timeout = DefaultTimeout;
  std::unique_ptr<Conversation> m_conversation;
  bool m_notifying = false, m_notifyPending = false;
};

// The Link properties and methods of a control that is a DDE destination, given through to its
// link; the events LinkNotify, LinkOpen, LinkClose and LinkError are link()'s.
class Destination {
public:
  Link& link() { return *m_link; }
  String LinkTopic() const { return m_link->topic(); }
  void setLinkTopic(const String& v) { m_link->setTopic(v); }
  String LinkItem() const { return m_link->item(); }
  void setLinkItem(const String& v) { m_link->setItem(v); }
  int LinkMode() const { return m_link->mode(); }
  void setLinkMode(int v) { m_link->setMode(v); }
  int LinkTimeout() const { return m_link->timeout(); }
  void setLinkTimeout(int v) { m_link->setTimeout(v); }
  void LinkRequest() { m_link->request(); }
  void LinkPoke() { m_link->poke(); }
  void LinkExecute(const String& command) { m_link->execute(command); }
  // Runs a step of link settings whole: when it is refused, topic, item and mode are as before.
  void changeLink(const std::function<void()>& step) {
    const Link::Settings before = m_link->settings();
    try {
      step();
    } catch (...) {
      m_link->restore(before);
      throw;
    }
  }

protected:
  // The link is a child of owner, which puts the link's data into itself and gives its text.
  Destination(QObject* owner, std::function<void(const String&)> show, std::function<String()> text)
      : m_link(new Link(std::move(show), std::move(text), owner)) {}
  ~Destination() = default;

private:
  Link* m_link;
};

// The command that selects a cell: [SELECT("R2C2")]. Only a cell reference is put into it;
// any other item is refused (285) so that typed text cannot add commands.
String selectCommand(const String& item);

} // namespace vb::dde
