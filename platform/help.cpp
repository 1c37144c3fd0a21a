/*
 * Scans a help file line by line for the heading with the wanted number and gathers the lines up
 * to the next heading as the topic's body.
 */
#include "platform/help.h"
#include "platform/drives.h"
#include "platform/errors.h"
#include <QFile>

namespace vb {

HelpTopic readHelpTopic(const String& windowsPath, int context) {
  QFile file(drives::toLocal(windowsPath));
  if (windowsPath.isEmpty() || !file.open(QIODevice::ReadOnly)) throw RuntimeError::fileNotFound();
  const QList<QByteArray> lines = file.readAll().split('\n');
  if (lines.isEmpty() || !lines.first().startsWith("TESSALIN HELP 1")) throw RuntimeError::badFileName();
  HelpTopic topic{context, {}, {}};
  bool inTopic = false;
  QStringList body;
  for (const QByteArray& raw : lines.mid(1)) {
    const String line = String::fromUtf8(raw).remove(QLatin1Char('\r'));
    if (line.startsWith(QLatin1String("@@ "))) {
      // The next heading ends the wanted topic. Leaving here keeps inTopic true for the check
      // after the loop, and the first of duplicate numbers wins.
      if (inTopic) break;
      const String number = line.mid(3).section(QLatin1Char(' '), 0, 0);
      inTopic = number.toInt() == context && !number.isEmpty();
      // Taking every section from 1 on keeps the title's inner spaces: "@@ 7 Open a file" gives
      // "Open a file".
      if (inTopic) topic.title = line.mid(3).section(QLatin1Char(' '), 1).trimmed();
      continue;
    }
    if (inTopic) body << line;
  }
  if (!inTopic) {
    topic.title = QStringLiteral("トピックが見つかりません");
    topic.body = QStringLiteral("ヘルプ ファイルにコンテキスト番号 %1 のトピックはありません。").arg(context);
    return topic;
  }
  while (!body.isEmpty() && body.last().trimmed().isEmpty()) body.removeLast();
  topic.body = body.join(QLatin1Char('\n'));
  return topic;
}

} // namespace vb
