#include "frame/choicelists.h"
#include "platform/colors.h"
#include "platform/convert.h"

namespace lesson {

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
    l.entries.append({text, text.section(QLatin1Char('-'), 0, 0).toInt()});
  }
  return l;
}

const ChoiceList& MousePointerList() {
  static const ChoiceList list = numberedList(
      {"0-規定値", "1-矢印", "2-クロス", "3-Iビーム", "4-アイコン", "5-サイズ(上下左右)",
       "6-サイズ(右上-左下)", "7-サイズ(上下)", "8-サイズ(左上-右下)", "9-サイズ(左右)",
       "10-上矢印", "11-砂時計", "12-禁止", "13-矢印と砂時計", "14-矢印と疑問符",
       "15-サイズ(全方向)", "99-ユーザー定義"});
  return list;
}

const ChoiceList& TrueFalseList() {
  static const ChoiceList list{{{vb::CStr(true), -1}, {vb::CStr(false), 0}}};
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
  return QString::fromUtf8(notes[mode - 1]);
}

} // namespace lesson
