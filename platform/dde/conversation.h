#pragma once
// The destination side of DDE: a conversation with one topic of one application, and the service
// that opens conversations. The real service talks over local sockets; tests may install another.
// Every operation waits for its answer within the timeout given, keeping the windows painting;
// failures are thrown as the platform's DDE run-time errors.
#include "platform/types.h"
#include <functional>
#include <memory>

class QObject;

namespace vb::dde {

enum ErrorNumber {
  NoApplicationResponded = 282,
  WontPerform = 285,
  TimedOut = 286,
  CancelledByEscape = 287,
  ApplicationQuit = 291,
  NoChannelOpen = 293,
};

class Conversation {
public:
  virtual ~Conversation() = default;
  virtual String request(const String& item, int timeoutMs) = 0;
  // Watches an item and returns its current value; changes come through onChanged
  // (with an empty value when notify is true).
  virtual String advise(const String& item, bool notify, int timeoutMs) = 0;
  virtual void unadvise(const String& item, int timeoutMs) = 0;
  virtual void poke(const String& item, const String& text, int timeoutMs) = 0;
  virtual void execute(const String& command, int timeoutMs) = 0;
  bool alive() const { return m_alive; }

  std::function<void(const String& item, const String& value)> onChanged;
  std::function<void()> onLost; // the application went away

protected:
  bool m_alive = true;
};

class Service {
public:
  virtual ~Service() = default;
  // Opens a conversation, or throws 282 when no application answers the topic.
  virtual std::unique_ptr<Conversation> open(const String& application, const String& topic, int timeoutMs) = 0;
};

Service& service();
// Installs a service (not owned); nullptr restores the real one.
void setService(Service* service);

// The program start tells us that an application is starting: opening a conversation with it
// then waits a few seconds for it to answer instead of failing at once.
void noteStarting(const String& application);

// Runs the step after the current handler, and never inside a wait for an answer (it runs once the
// wait is over); dropped when context goes first.
void deliverOutsideWaits(QObject* context, std::function<void()> step);

// The characters of what peers sent that conversations keep for later, over all of them: answers
// not yet taken by their calls and the last change of each watched item, not yet delivered.
qsizetype keptFromPeers();

} // namespace vb::dde
