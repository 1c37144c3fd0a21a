/*
 * Collects warning and critical messages by installing record as Qt's message handler for an
 * object's lifetime. Qt takes a plain function there, so record finds the object to fill through
 * current.
 */
#include "tests/support/qtmessages.h"

namespace {
QtWarnings* current = nullptr;
}

bool isOffscreenNotice(const QString& message) {
  return message.startsWith(QLatin1String("This plugin does not support"));
}

QtWarnings::QtWarnings() : m_outer(current) {
  current = this;
  m_previous = qInstallMessageHandler(&QtWarnings::record);
}

QtWarnings::~QtWarnings() {
  qInstallMessageHandler(m_previous);
  current = m_outer;
}

void QtWarnings::record(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if ((type == QtWarningMsg || type == QtCriticalMsg) && !isOffscreenNotice(message)) current->m_texts << message;
  if (current->m_previous) current->m_previous(type, context, message);
}
