/*
 * Pairs property values with the texts that stand for them and finds either one from the other by
 * scanning a list. The numbered lists come from numberedList, which reads the value out of the
 * text itself, so the two cannot drift apart; the colour and True/False lists get their values
 * separately. Each shared list is a function-local static, built on the first call and handed out
 * by const reference, so a pointer to it stays good for later calls.
 */
#include "frame/choicelists.h"
#include "platform/colors.h"
#include "platform/convert.h"

namespace lesson {

// Gives nullopt when no entry has the value: 2 looked up in NoneManualList, whose values are 0 and
// 1, finds nothing.
std::optional<vb::String> ChoiceList::entryFor(vb::Long value) const {
  for (const ChoiceEntry& e : entries)
    if (e.value == value) return e.text;
  return std::nullopt;
}

std::optional<vb::Long> ChoiceList::valueFor(const vb::String& text) const {
  for (const ChoiceEntry& e : entries)
    if (e.text == text) return e.value;
  return std::nullopt;
}

const ChoiceList& SystemColorList() {
  static const ChoiceList list = [] {
    // A name's position is the index given to vb::systemColour below, so moving a name would
    // attach it to another colour. One name too few would leave a null pointer in the last place.
    static const char* names[vb::SystemColourCount] = {
        "スクロールバー", "デスクトップ", "アクティブタイトルバー", "非アクティブタイトルバー",
        "メニューバー", "ウィンドウの背景", "ウィンドウ枠", "メニューの文字", "ウィンドウの文字",
        "アクティブタイトルバーの文字", "アクティブ ウィンドウの境界",
        "非アクティブ ウィンドウの境界", "アプリケーションの作業域", "強調表示",
        "強調表示された文字列", "ボタンの表面", "ボタンの影", "淡色表示された文字列",
        "ボタンの文字", "非アクティブタイトルバーの文字", "ボタンの強調表示", "ボタンの影(濃)",
        "ボタンの影(淡)", "ツールヒントの文字", "ツールヒント"};
    ChoiceList l;
    for (int i = 0; i < vb::SystemColourCount; ++i)
      l.entries.append({vb::String::fromUtf8(names[i]), vb::systemColour(i)});
    return l;
  }();
  return list;
}

ChoiceList numberedList(std::initializer_list<const char*> entries) {
  ChoiceList l;
  for (const char* e : entries) {
    const vb::String text = vb::String::fromUtf8(e);
    // Only the part before the first hyphen is read, so "6-サイズ(右上-左下)" gives 6 despite its second
    // hyphen. The entry keeps the whole text, number included. A text that does not begin with a
    // number gets 0, because toInt returns 0 when it fails.
    l.entries.append({text, text.section(QLatin1Char('-'), 0, 0).toInt()});
  }
  return l;
}

const ChoiceList& MousePointerList() {
  // The values are not positions: 15 is followed by 99.
  static const ChoiceList list = numberedList(
      {"0-規定値", "1-矢印", "2-クロス", "3-Iビーム", "4-アイコン", "5-サイズ(上下左右)",
       "6-サイズ(右上-左下)", "7-サイズ(上下)", "8-サイズ(左上-右下)", "9-サイズ(左右)",
       "10-上矢印", "11-砂時計", "12-禁止", "13-矢印と砂時計", "14-矢印と疑問符",
       "15-サイズ(全方向)", "99-ユーザー定義"});
  return list;
}

const ChoiceList& TrueFalseList() {
  // These texts carry no number, so numberedList would give both of them 0.
  static const ChoiceList list{{{vb::CStr(true), -1}, {vb::CStr(false), 0}}};
  return list;
}

const ChoiceList& ScaleModeList() {
  static const ChoiceList list = numberedList({"0-ユーザー", "1-twip", "2-ポイント", "3-ピクセル", "4-キャラクタ",
                                               "5-インチ", "6-ミリメートル", "7-センチメートル"});
  return list;
}

const ChoiceList& FillStyleList() {
  static const ChoiceList list = numberedList({"0-塗りつぶし", "1-透明", "2-横線", "3-縦線", "4-斜線 (左上 - 右下)",
                                               "5-斜線 (左下 - 右上)", "6-クロス", "7-網かけ"});
  return list;
}

const ChoiceList& DrawModeList() {
  // The values start at 1, so the entry at position 0 has value 1.
  static const ChoiceList list = numberedList(
      {"1-黒", "2-Not Merge Pen", "3-Mask Not Pen", "4-Not Copy Pen", "5-Mask Pen Not", "6-Invert", "7-Xor Pen",
       "8-Not Mask Pen", "9-Mask Pen", "10-Not Xor Pen", "11-Nop", "12-Merge Not Pen", "13-Copy Pen",
       "14-Merge Pen Not", "15-Merge Pen", "16-白"});
  return list;
}

const ChoiceList& OleDropModeList() {
  static const ChoiceList list = numberedList({"0-なし", "1-手動", "2-自動"});
  return list;
}

const ChoiceList& ManualAutomaticList() {
  static const ChoiceList list = numberedList({"0-手動", "1-自動"});
  return list;
}

const ChoiceList& NoneManualList() {
  static const ChoiceList list = numberedList({"0-なし", "1-手動"});
  return list;
}

const ChoiceList& FlatThreeDList() {
  static const ChoiceList list = numberedList({"0-フラット", "1-3D"});
  return list;
}

const ChoiceList& NoneSolidList() {
  static const ChoiceList list = numberedList({"0-なし", "1-実線"});
  return list;
}

const ChoiceList& StandardGraphicalList() {
  static const ChoiceList list = numberedList({"0-標準", "1-グラフィック"});
  return list;
}

const ChoiceList& LineStyleList() {
  static const ChoiceList list = numberedList(
      {"0-透明", "1-実線(中心線)", "2-鎖線", "3-点線", "4-一点鎖線", "5-二点鎖線", "6-実線(ふちどり)"});
  return list;
}

vb::String drawModeNote(int mode) {
  static const char* const notes[16] = {
    "黒いペンで出力します。",
    "15 (Merge Pen) を反転した設定になります。",
    "ペンの反転色と背景色に共通する色を組み合わせて出力します。",
    "13 (Copy Pen) を反転した設定になります。",
    "ペンと表示色の反転色に共通する色を組み合わせて出力します。",
    "表示色を反転して出力します。",
    "ペンと表示色に使われている色で、どちらか一方に含まれている色を組み合せて出力します。",
    "9 (Mask Pen) を反転した設定になります。",
    "ペンと表示色に共通する色を組み合わせて出力します。",
    "7 (Xor Pen) を反転した設定になります。",
    "色を加工せずにそのまま出力します。この設定にすると画面に描画されません。",
    "表示色とペンの反転色を組み合わせて出力します。",
    "ForeColor プロパティで指定した色で出力します。",
    "ペンの色と、表示色の反転色を組み合わせて出力します。",
    "ペンの色と表示色を組み合わせて出力します。",
    "白。"};
  // The index is not checked, so mode must be 1 to 16; mode 7 reads notes[6], the Xor text.
  return QString::fromUtf8(notes[mode - 1]);
}

} // namespace lesson
