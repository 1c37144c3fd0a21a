#pragma once
// A form as a DDE source: while its LinkMode is 1, peers of the same user may open a conversation
// on (the program's name, the form's LinkTopic) and request, watch and poke the texts of its
// labels, text boxes and pictures by control name. Commands are refused.
#include "platform/dde/server.h"

namespace vb {
class Control;
class ControlHost;
}

namespace vb::dde {

class FormSource : public QObject, public Source {
  Q_OBJECT
public:
  explicit FormSource(ControlHost* form);
  String topic() const { return m_topic; }
  void setTopic(const String& topic) { m_topic = topic; }
  int mode() const { return m_mode; }
  void setMode(int mode); // 0 or 1
  String application() const; // the program's name

  bool hasTopic(const String& topic) const override;
  std::optional<String> request(const String& topic, const String& item) override;
  bool poke(const String& topic, const String& item, const String& text) override;
  bool execute(const String&, const String&) override { return false; }

  // A control's text changed: peers watching it hear of it.
  void controlChanged(Control* control);

private slots:
  void textOfControlChanged();

private:
  QObject* linkable(const String& name) const;
  static const char* textProperty(const QObject* control);

  ControlHost* m_form;
  Server m_server;
  String m_topic;
  int m_mode = 0;
};

} // namespace vb::dde
