#pragma once
// Help: our own help file format in place of Windows help. The file (by default
// "C:\WINDOWS\HELP\Windows.hlp" on drive C:) is UTF-8 text:
//
//   TESSALIN HELP 1
//   @@ 1024 タイトル
//   本文の行 ...
//
// F1 shows the topic of the focused control's HelpContextID (its containers are searched when it
// is 0; with none, F1 is ignored); Shift+F1 enters What's-This mode, where a click on a control
// shows its WhatsThisHelpID topic.
#include "platform/types.h"

namespace vb {

struct HelpTopic {
  int context = 0;
  String title;
  String body;
};

// The topic of a context number in a help file (drive-mapped). A missing or foreign file is
// "ファイルが見つかりません。" / "ファイル名または番号が不正です。"; a missing topic gives a topic
// saying so.
HelpTopic readHelpTopic(const String& windowsPath, int context);

} // namespace vb
