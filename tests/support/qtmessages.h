#pragma once
// The warnings Qt writes while an object of this lives, apart from the offscreen platform's notices
// (they all still reach the usual output).
//
//   QtWarnings warnings;
//   ...
//   EXPECT_TRUE(warnings.texts().isEmpty()) << warnings.texts().join("\n").toStdString();
#include <QStringList>
#include <QtGlobal>

// The offscreen platform cannot raise windows or grab the keyboard for a combo box's list; it says
// so on every drop-down.
bool isOffscreenNotice(const QString& message);

class QtWarnings {
public:
  QtWarnings();
  ~QtWarnings();
  QtWarnings(const QtWarnings&) = delete;
  QtWarnings& operator=(const QtWarnings&) = delete;
  const QStringList& texts() const { return m_texts; }

private:
  static void record(QtMsgType type, const QMessageLogContext& context, const QString& message);
  QStringList m_texts;
  QtMessageHandler m_previous;
  QtWarnings* m_outer;
};
