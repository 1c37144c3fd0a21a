/*
 * Hands text and pictures to the application's clipboard through Qt; an empty picture clears it,
 * so that no earlier content stays behind.
 */
#include "platform/clipboard.h"
#include <QClipboard>
#include <QGuiApplication>

namespace vb::Clipboard {

void Clear() { QGuiApplication::clipboard()->clear(); }

void SetData(const Picture& picture) {
  if (picture.isEmpty()) Clear();
  else QGuiApplication::clipboard()->setImage(picture.image);
}

void SetText(const String& text) { QGuiApplication::clipboard()->setText(text); }
String GetText() { return QGuiApplication::clipboard()->text(); }

} // namespace vb::Clipboard
