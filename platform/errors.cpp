#include "platform/errors.h"
#include "platform/application.h"
#include "platform/dialogs.h"

namespace vb {

QString RuntimeError::description() const {
  switch (number) {
  case 5: return QStringLiteral("プロシージャの呼び出し、または引数が不正です。");
  case 6: return QStringLiteral("オーバーフローしました。");
  case 9: return QStringLiteral("インデックスが有効範囲にありません。");
  case 13: return QStringLiteral("型が一致しません。");
  case 52: return QStringLiteral("ファイル名または番号が不正です。");
  case 53: return QStringLiteral("ファイルが見つかりません。");
  case 75: return QStringLiteral("パス名が無効です。");
  case 76: return QStringLiteral("パスが見つかりません。");
  case 282: return QStringLiteral("DDE 通信の開始に応答する外部アプリケーションがありません。");
  case 285: return QStringLiteral("外部アプリケーションは DDE 方式の操作を実行しません。");
  case 286: return QStringLiteral("DDE 通信の応答待ちでタイムアウトが発生しました。");
  case 287: return QStringLiteral("DDE 通信の実行中に Esc キーが押されました。");
  case 291: return QStringLiteral("外部アプリケーションが終了しました。");
  case 293: return QStringLiteral("DDE 方式が呼び出されましたが、チャンネルが開いていません。");
  case 380: return QStringLiteral("プロパティの値が不正です。");
  case 381: return QStringLiteral("プロパティ配列のインデックスが不正です。");
  case 481: return QStringLiteral("ピクチャが不正です。");
  // The data engine's.
  case 3022: return QStringLiteral("インデックスまたは主キーに重複する値があるため、変更できませんでした。");
  case 3027: return QStringLiteral("更新できません。データベースまたはオブジェクトが読み取り専用です。");
  case 3078: return QStringLiteral("入力テーブルまたはクエリが見つかりません。");
  case 3218: return QStringLiteral("更新できません。ロックされています。");
  case 3265: return QStringLiteral("このコレクションには項目がありません。");
  case 3343: return QStringLiteral("データベースの形式を認識できません。");
  default: return QStringLiteral("アプリケーション定義またはオブジェクト定義のエラーです。");
  }
}

QString runtimeErrorPrompt(int number) {
  return QStringLiteral("実行時エラー '%1':\r\n\r\n").arg(number) + RuntimeError(number).description();
}

void showRuntimeError(const RuntimeError& e) {
  MsgBox(runtimeErrorPrompt(e.number), vbCritical);
}

bool guard(const std::function<void()>& handler) {
  if (!handler) return true;
  try {
    handler();
    return true;
  } catch (const RuntimeError& e) {
    showRuntimeError(e);
    return false;
  }
}

} // namespace vb
