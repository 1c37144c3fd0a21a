/*
 * Turns run-time error numbers into the texts users see. One table serves both the description
 * lookup and the list of known numbers, so a new entry there reaches both.
 */
#include "platform/errors.h"

namespace vb {

namespace {
// The run-time errors this platform raises, with the run time's own descriptions.
struct KnownError {
  int number;
  const char* description;
};
// Searched from the top and the first match wins, so each number belongs here once; the order is
// otherwise free. The texts are decoded as UTF-8 and must be stored so.
const KnownError errorTable[] = {
    {5, "プロシージャの呼び出し、または引数が不正です。"},
    {6, "オーバーフローしました。"},
    {7, "メモリが不足しています。"},
    {9, "インデックスが有効範囲にありません。"},
    {13, "型が一致しません。"},
    {52, "ファイル名または番号が不正です。"},
    {53, "ファイルが見つかりません。"},
    {55, "ファイルは既に開かれています。"},
    {61, "ディスクの空き容量が不足しています。"},
    {67, "ファイルが多すぎます。"},
    {75, "パス/ファイル アクセス エラーです。"},
    {76, "パスが見つかりません。"},
    {282, "DDE 通信の開始に応答する外部アプリケーションがありません。"},
    {285, "外部アプリケーションは DDE 方式の操作を実行しません。"},
    {286, "DDE 通信の応答待ちでタイムアウトが発生しました。"},
    {287, "DDE 通信の実行中に Esc キーが押されました。"},
    {291, "外部アプリケーションが終了しました。"},
    {293, "DDE 方式が呼び出されましたが、チャンネルが開いていません。"},
    {380, "プロパティの値が不正です。"},
    {381, "プロパティ配列のインデックスが不正です。"},
    {438, "オブジェクトは、このプロパティまたはメソッドをサポートしていません。"},
    {460, "クリップボードの形式が不正です。"},
    {481, "ピクチャが不正です。"},
    // The OLE container's.
    {31004, "オブジェクトがありません。"},
    {31018, "クラスが設定されていません。"},
    {31027, "オブジェクトを有効にできません。"},
    {31031, "リンク オブジェクトを作成できません。"},
    {31032, "埋め込みオブジェクトを作成できません。"},
    {31036, "ファイルへの保存中にエラーが発生しました。"},
    {31037, "ファイルからの読み込み中にエラーが発生しました。"},
    // The data engine's.
    {3022, "インデックスまたは主キーに重複する値があるため、変更できませんでした。"},
    {3027, "更新できません。データベースまたはオブジェクトが読み取り専用です。"},
    {3167, "レコードは削除されています。"},
    {3078, "入力テーブルまたはクエリが見つかりません。"},
    {3218, "更新できません。ロックされています。"},
    {3265, "このコレクションには項目がありません。"},
    {3343, "データベースの形式を認識できません。"},
    {3360, "クエリが複雑すぎます。"},
};
} // namespace

QString RuntimeError::description() const {
  for (const KnownError& e : errorTable)
    if (e.number == number) return QString::fromUtf8(e.description);
  // A number without an entry, such as 1000, gets this general text rather than an empty one.
  return QStringLiteral("アプリケーション定義またはオブジェクト定義のエラーです。");
}

QList<int> knownErrorNumbers() {
  QList<int> numbers;
  for (const KnownError& e : errorTable) numbers << e.number;
  return numbers;
}

QString runtimeErrorPrompt(int number) {
  // The number is filled in before the description is appended, so a percent sign in a description
  // would stay untouched. displayText() turns the two CR LF into the line's end and one blank
  // line.
  return QStringLiteral("実行時エラー '%1':\r\n\r\n").arg(number) + RuntimeError(number).description();
}

} // namespace vb
