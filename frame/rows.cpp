/*
 * Builds, as plain data, the property rows, keys and categories that a lesson puts into its
 * content, together with the actions behind them. A builder returns its row at once, and the
 * lambdas inside run later with the LessonFrame they are given, so they capture names, tops and
 * setters by value. The dialog keys share one path: show the dialog, take the answer from the
 * frame's common dialog, write it to the demo and show the outcome in Text1. Demos are reached as
 * vb::Object or vb::Face where the demo may be the window itself, and through f.demo() where a
 * control is needed. A few helpers, such as showContainerBoxes and printOnDemoParent, act on the
 * window directly.
 */
#include "frame/rows.h"
#include "frame/lessonframe.h"
#include "platform/application.h"
#include "platform/colors.h"
#include "platform/combobox.h"
#include "platform/commondialog.h"
#include "platform/control.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/filelists.h"
#include "platform/form.h"
#include "platform/frame.h"
#include "platform/graphicalstyle.h"
#include "platform/label.h"
#include "platform/report.h"
#include "platform/textbox.h"

namespace lesson::rows {

using vb::String;

// Parking gives a key or box the Top ParkTop and leaves caption and colour out of the Place.
Place parked(Key key) { return {keyName(key), ParkTop}; }
Place at(Box box, vb::Single top) { return {boxName(box), top}; }
Place parked(Box box) { return at(box, ParkTop); }

// Places the same button as pictureKey, Key::Picture, under another caption, so a row can carry
// one of the two but not both.
Place iconKey() { return {keyName(Key::Picture), 50, QStringLiteral("アイコンの読み込み"), 0xFFFF80}; }
Place pictureKey() {
  return {keyName(Key::Picture), 50, QStringLiteral("(ビットマップ、アイコン、メタファイルの読み込み"), 0xFFFF80, 40};
}
Place colourKey() { return {keyName(Key::Colour), 50, QStringLiteral("カラーパレット"), 0xC0C0FF}; }
Place parentKey() { return {keyName(Key::Parent), 50, QStringLiteral("Parentの実行")}; }

PropertyRow boolean(const char* name, QList<Place> places) {
  return {.name = QString::fromLatin1(name), .kind = ValueKind::Boolean, .places = std::move(places)};
}

// The row keeps the address of choices, not a copy, so the list must outlive the row. A
// function-level static such as the one in imeModeList does; a temporary would leave a dangling
// pointer.
PropertyRow list(const char* name, const ChoiceList& choices) {
  return {.name = QString::fromLatin1(name), .kind = ValueKind::List, .list = &choices};
}

Place fontKey(vb::Single top) {
  return {keyName(Key::Font), top, QStringLiteral("フォントを開く"), 0x80FFFF};
}

namespace {
// The open dialog's file, loaded once and given to each; the name shows in Text1 under the key.
void loadChosenFile(LessonFrame& f, const std::function<void(const vb::Picture&)>& into) {
  // Text1 is touched after the load and after `into`, so an error thrown by either leaves the box
  // as it was.
  const String file = f.commonDialog()->FileName();
  into(vb::LoadPicture(file));
  f.text(1)->setTop(100);
  f.text(1)->setText(file);
}

// Access by property name lets one row builder serve any property, and a window as well as a
// control.
QVariant read(vb::Object* o, const String& property) { return o->readProperty(property); }
void write(vb::Object* o, const String& property, const QVariant& v) { o->writeProperty(property, v); }
} // namespace

Action fontKeyAction(bool alsoColour) {
  return [alsoColour](LessonFrame& f) {
    // The dialog must be shown first, because everything below reads its answer from the common
    // dialog.
    f.showFontDialog();
    const vb::CommonDialog* d = f.commonDialog();
    vb::Face* demo = f.demo<vb::Face>(); // a control, or the window itself
    // The dialog's whole answer is checked before any of it is written.
    if (alsoColour) vb::checkColour(d->Color());
    vb::Control::checkFontSize(d->FontSize());
    if (alsoColour) demo->setForeColor(d->Color());
    demo->setFontName(d->FontName());
    demo->setFontSize(d->FontSize());
    demo->setFontBold(d->FontBold());
    demo->setFontItalic(d->FontItalic());
    demo->setFontStrikethru(d->FontStrikethru());
    demo->setFontUnderline(d->FontUnderline());
    // The name is read back from the demo, not from the dialog, so Text1 shows the font the demo
    // really has.
    f.text(1)->setText(demo->FontName());
  };
}

Action iconKeyAction(std::function<void(LessonFrame&, const vb::Picture&)> into) {
  return [into = std::move(into)](LessonFrame& f) {
    f.showIconDialog();
    // Capturing by reference is fine here because loadChosenFile calls the lambda before it
    // returns.
    loadChosenFile(f, [&](const vb::Picture& p) { into(f, p); });
  };
}

// Gives both ways to pick a colour: the choice box and number box placed in the row, and the
// palette key with its own action. The keys for font, parent and picture are parked because this
// row has no use for them.
PropertyRow colourRow(const char* name, vb::Single textTop, vb::Single choiceTop, const String& second,
                      int dialogFlags) {
  const String property = QString::fromLatin1(name);
  PropertyRow row{.name = property, .kind = ValueKind::Colour,
                  .places = {colourKey(), at(Box::Choice, choiceTop), at(Box::Entry1, textTop), parked(Key::Font),
                             parked(Key::Parent), parked(Key::Picture)},
                  .key = Key::Colour};
  // Without a second name the row gets neither the extra place nor the extra write, and the key
  // below writes to the demo alone.
  if (!second.isEmpty()) {
    row.places.append({second, 300});
    row.alsoWrite = {second};
  }
  row.keyAction = [property, second, dialogFlags](LessonFrame& f) {
    f.showColourDialog(dialogFlags);
    const QVariant colour = f.commonDialog()->Color();
    vb::Object* shown = f.demo<vb::Object>(); // a control, or the window itself
    // The key writes the colour itself, to the second demo too. `shown` ends on the last object
    // written, so with a companion Text1 shows the companion's value, read back as a decimal
    // number: pure red, 0x0000FF, reads 255.
    write(shown, property, colour);
    if (!second.isEmpty()) write(shown = f.control(second), property, colour);
    f.text(1)->setText(vb::CStr(read(shown, property).toInt()));
  };
  return row;
}

// The setter is a member pointer, so one builder serves Picture, DownPicture and DisabledPicture.
// `second` is placed at 300 without a test for empty, unlike in colourRow, so a name is expected
// here.
PropertyRow pictureRow(const char* name, void (vb::GraphicalStyle::*setter)(const vb::Picture&),
                       const String& second, Action setup) {
  // The key stands where a choice box would: the box is parked so the two never overlap.
  return {.name = QString::fromLatin1(name), .places = {pictureKey(), parked(Box::Choice), {second, 300}},
          .setup = std::move(setup), .key = Key::Picture,
          .keyAction = [setter, second](LessonFrame& f) {
            f.showPictureDialog();
            // The file is loaded once and the same picture goes to both buttons. qobject_cast
            // gives null for a null control or one without GraphicalStyle, and that one is
            // skipped.
            loadChosenFile(f, [&](const vb::Picture& p) {
              for (vb::Control* c : {f.demo(), f.control(second)})
                if (auto* g = qobject_cast<vb::GraphicalStyle*>(c)) (g->*setter)(p);
            });
          }};
}

void showContainerBoxes(LessonFrame& f, std::optional<vb::Single> labelLeft) {
  static const ChoiceList frames{{{QStringLiteral("Frame1"), 1}, {QStringLiteral("Frame2"), 2}}};
  f.choiceBox()->setTop(50);
  f.fillChoiceBox(frames);
  static const char* captions[4] = {"Top", "Left", "Height", "Width"};
  for (int i = 1; i <= 4; ++i) {
    // Box i stands at 90 + 40 * (i - 1): the first at 90, the fourth at 210. Its caption is 12
    // higher, so the captions run from 78 to 198. The boxes count from 1 and the captions array
    // from 0, hence i - 1 there as well.
    const vb::Single top = 90 + 40 * (i - 1);
    f.text(i)->setTop(top);
    vb::Label* label = f.entryCaption(i);
    label->setTop(top - 12);
    // With no labelLeft the captions keep the Left they have.
    if (labelLeft) label->setLeft(*labelLeft);
    label->setCaption(QString::fromLatin1(captions[i - 1]));
  }
}

namespace {
void setUpContainer(LessonFrame& f, std::optional<vb::Single> labelLeft) {
  // Read before showContainerBoxes refills the box and put back afterwards, so choosing the row
  // again keeps Frame2. Any other text, such as one left by another row, becomes Frame1.
  const bool wasFrame2 = f.choiceBox()->Text() == QLatin1String("Frame2");
  showContainerBoxes(f, labelLeft);
  // 250 clears the last entry box, which stands at 210.
  f.demo()->setTop(250);
  f.choiceBox()->setText(wasFrame2 ? QStringLiteral("Frame2") : QStringLiteral("Frame1"));
  // A proposal in twips for the frame: the corner, and the demo's size times ten.
  f.text(1)->setText(QStringLiteral("0"));
  f.text(2)->setText(QStringLiteral("0"));
  // A demo 60 high and 200 wide proposes 600 here and 2000 in the next box.
  f.text(3)->setText(vb::CStr(f.demo()->Height() * 10));
  f.text(4)->setText(vb::CStr(f.demo()->Width() * 10));
}

void applyContainer(LessonFrame& f) {
  const String choice = f.choiceBox()->Text();
  // All four numbers are read before anything moves, so a bad entry changes nothing.
  const vb::Single top = vb::CSng(f.text(1)->Text());
  const vb::Single left = vb::CSng(f.text(2)->Text());
  const vb::Single height = vb::CSng(f.text(3)->Text());
  const vb::Single width = vb::CSng(f.text(4)->Text());
  // The present container is the default, so a choice that is neither frame still moves and sizes
  // the demo but leaves it where it belongs.
  QObject* container = f.demo()->Container();
  if (choice == QLatin1String("Frame1")) container = f.categoryFrame();
  if (choice == QLatin1String("Frame2")) container = f.propertyFrame();
  // The boxes run Top, Left, Height, Width, while this call takes left, top, width, height; keep
  // the two orders apart when changing either.
  f.demo()->MoveInto(container, left, top, width, height);
}

void setFontByNumber(LessonFrame& f, vb::Integer number) { f.demo<vb::Face>()->setFontName(vb::Screen::Fonts(number)); }
} // namespace

PropertyRow containerRow(std::optional<vb::Single> labelLeft) {
  // The row lists no places because setUpContainer moves the boxes itself.
  return {.name = QStringLiteral("Container"),
          .setup = [labelLeft](LessonFrame& f) { setUpContainer(f, labelLeft); },
          .apply = applyContainer};
}

PropertyRow fontNameRow(vb::Single nameTop) {
  return {.name = QStringLiteral("FontName"), .places = {at(Box::Entry1, 50), at(Box::Entry3, nameTop)},
          .setup = [](LessonFrame& f) {
            // With fewer screen fonts the font stays as it is.
            vb::guard([&] { setFontByNumber(f, 13); });
            // Written whether or not font 13 could be set. Text3 is read from the demo, so it
            // names the font in force even when the number had no effect.
            f.text(1)->setText(QStringLiteral("13"));
            f.text(3)->setText(f.demo<vb::Face>()->FontName());
          },
          .apply = [](LessonFrame& f) {
            // The entry is converted and the font set before Text3 changes, so an error in either
            // leaves the old name standing.
            setFontByNumber(f, vb::CInt(f.text(1)->Text()));
            f.text(3)->setText(f.demo<vb::Face>()->FontName());
          }};
}

PropertyRow helpNumberRow(const char* name) {
  return {.name = QString::fromLatin1(name), .kind = ValueKind::Long, .emptyWritesNothing = true};
}

PropertyRow indexRow() {
  return {.name = QStringLiteral("Index"), .places = {at(Box::Entry1, 50)}, .readOnly = true};
}

PropertyRow causesValidationRow(vb::Single textTop) {
  PropertyRow row = boolean("CausesValidation", {at(Box::Entry1, textTop)});
  // The row merely forwards the event; the counting is the frame's.
  row.on[RowEvent::Validate] = [](LessonFrame& f) { f.countValidate(); };
  return row;
}

PropertyRow tabIndexRow() {
  return {.name = QStringLiteral("TabIndex"), .kind = ValueKind::Integer, .emptyWritesNothing = true};
}

PropertyRow appearanceRow() { return list("Appearance", FlatThreeDList()); }

PropertyRow mouseIconRow() {
  return {.name = QStringLiteral("MouseIcon"), .places = {iconKey()}, .key = Key::Picture,
          .keyAction = iconKeyAction([](LessonFrame& f, const vb::Picture& p) { f.demo<vb::Face>()->setMouseIcon(p); })};
}

// Goes through f.demo(), where mouseIconRow uses vb::Face, so this row needs a demo that is a
// control and not the window.
PropertyRow dragIconRow() {
  return {.name = QStringLiteral("DragIcon"), .places = {iconKey()}, .key = Key::Picture,
          .keyAction = iconKeyAction([](LessonFrame& f, const vb::Picture& p) { f.demo()->setDragIcon(p); })};
}

PropertyRow tagRow() {
  return {.name = QStringLiteral("Tag"), .kind = ValueKind::Text,
          .afterApply = [](LessonFrame& f) { f.tagToToolTip(); }};
}

void showDrawModeInputs(LessonFrame& f, const ChoiceList& modes, int current, vb::Control* note) {
  f.text(1)->Move(430, 50, 140, 20);
  f.text(1)->setText(QStringLiteral("0"));
  f.choiceBox()->setTop(200);
  note->setTop(250);
  // The list is filled before the text is set, so the shown mode belongs to the new list. When
  // `current` has no entry, the text stays as fillChoiceBox left it.
  f.fillChoiceBox(modes);
  if (auto entry = modes.entryFor(current)) f.choiceBox()->setText(*entry);
}

// Captures the pointer itself and converts it on each run, so `property` must be a string literal
// or live as long as the action.
Action notAtRunTime(const char* property) {
  return [property](LessonFrame&) { vb::MsgBox(notAtRunTimeText(QString::fromLatin1(property)), vb::vbInformation); };
}

PropertyRow toolTipRow() { return {.name = QStringLiteral("ToolTipText"), .kind = ValueKind::Text}; }

PropertyRow visibilityParentRow(QPointF keyAt) {
  // Shared by Set and the key and evaluated at each press, so it reports the visibility of that
  // moment. For a visible demo named Command10 it gives "Command10 はVisibleです。".
  auto sentence = [](LessonFrame& f) {
    return f.demo()->Name() + (f.demo()->Visible() ? QStringLiteral(" はVisibleです。") : QStringLiteral(" はVisibleではありません。"));
  };
  return {.name = QStringLiteral("Parent"), .places = {parentKey()},
          .apply = [sentence](LessonFrame& f) { printOnDemoParent(f, 20, sentence(f)); },
          .key = Key::Parent,
          .keyAction = [sentence, keyAt](LessonFrame& f) { printOnDemoParent(f, 15, sentence(f), keyAt); }};
}

PropertyRow pathRow(ControlId<vb::TextBox> pathBox) {
  // Path is read and written by name, so this builder needs no particular list type; the demo must
  // have a property called Path.
  return {.name = QStringLiteral("Path"), .places = {at(pathBox, 50)},
          .setup = [pathBox](LessonFrame& f) { f.get<vb::TextBox>(pathBox)->setText(read(f.demo(), QStringLiteral("Path")).toString()); },
          .apply = [pathBox](LessonFrame& f) {
            write(f.demo(), QStringLiteral("Path"), f.get<vb::TextBox>(pathBox)->Text());
          }};
}

PropertyRow nameRow() {
  return {.name = QStringLiteral("Name"), .places = {at(Box::Entry1, 50)},
          .apply = [](LessonFrame& f) { f.text(1)->setText(f.demo<vb::Object>()->Name()); }};
}

const ChoiceList& imeModeList() {
  // Static because list() stores its address in the row.
  static const ChoiceList l = numberedList({"0-なし", "1-オン", "2-オフ", "3-オフ固定", "4-全角ひらがな",
                                            "5-全角カタカナ", "6-半角カタカナ", "7-全角英数", "8-半角英数",
                                            "9-全角ハングル", "10-半角ハングル"});
  return l;
}

PropertyRow hWndRow(vb::Single textTop) {
  return {.name = QStringLiteral("hWnd"), .places = {at(Box::Entry1, textTop)},
          .setup = [](LessonFrame& f) {
            // f.demo() is null when the demo is the window, so just a control is moved. The handle
            // is later asked of vb::Object, which covers both.
            if (auto* control = f.demo()) control->setTop(50); // the window stays where it is
          },
          .apply = [](LessonFrame& f) {
            f.text(1)->setText(QStringLiteral("hWnd = ") + vb::CStr(f.demo<vb::Object>()->readProperty(QStringLiteral("hWnd")).toInt()));
          }};
}

// Set-up and Set share one action, so choosing the row has the same effect as pressing Set on the
// proposal. The demo must be a vb::FileSystemList, since the cast result is used directly.
PropertyRow topIndexRow(const char* first, vb::Single sentenceTop, Action before) {
  auto applyTopIndex = [](LessonFrame& f) {
    auto* list = qobject_cast<vb::FileSystemList*>(f.demo());
    list->setTopIndex(vb::CInt(f.text(1)->Text()));
    // TopIndex is read back from the list, so the sentence gives the index the list holds, which
    // may differ from the typed one.
    f.text(2)->setText(QStringLiteral("現在のTopIndexは") + vb::CStr(list->TopIndex()) + QStringLiteral("です。"));
  };
  // Copied into a String so that the set-up lambda owns its text and does not depend on the
  // caller's pointer.
  const String proposal = QString::fromLatin1(first);
  return {.name = QStringLiteral("TopIndex"), .places = {at(Box::Entry1, 50), at(Box::Entry2, sentenceTop)},
          .setup = [=](LessonFrame& f) {
            f.text(1)->setText(proposal);
            // Runs after the proposal is in Text1 and before it is applied, so it can prepare the
            // list for that index. An empty action is skipped.
            if (before) before(f);
            applyTopIndex(f);
          },
          .apply = applyTopIndex};
}

Category fontCategory() {
  return {QStringLiteral("フォント"),
          {{.name = QStringLiteral("Font"), .places = {fontKey(50), at(Box::Entry1, 100)},
            .setup = [](LessonFrame& f) { f.text(1)->setText(f.demo<vb::Face>()->FontName()); },
            .key = Key::Font, .keyAction = fontKeyAction(true)}}};
}

Category positionCategory() {
  QList<PropertyRow> rows;
  for (const char* name : {"Height", "Left", "Top", "Width"})
    rows.append({.name = QString::fromLatin1(name), .kind = ValueKind::Single});
  return {QStringLiteral("位置"), rows};
}

Category listBehaviourCategory(vb::Single validateTextTop) {
  return {QStringLiteral("動作"),
          {
              causesValidationRow(validateTextTop),
              dragIconRow(),
              list("DragMode", ManualAutomaticList()),
              boolean("Enabled"),
              list("IMEMode", imeModeList()),
              list("OLEDragMode", ManualAutomaticList()),
              list("OLEDropMode", NoneManualList()),
              tabIndexRow(),
              boolean("TabStop"),
              boolean("Visible"),
          }};
}

Category colourCategory() {
  return {QStringLiteral("表示"),
          {appearanceRow(), colourRow("BackColor", 150, 100),
           colourRow("ForeColor", 150, 100)}};
}

void TagIcon::showOn(vb::Control* source, const String& tag) {
  // m_tag starts without a value, so even an empty first tag counts as a change. The tag is stored
  // and the icon cleared before the load, so a tag that fails is not tried or reported again: the
  // same bad name passed twice gives one message and an empty icon both times.
  if (tag != m_tag) {
    m_tag = tag;
    m_icon = {};
    if (!tag.isEmpty()) {
      try {
        m_icon = vb::LoadPicture(tag);
      } catch (const vb::RuntimeError& e) {
        vb::showRuntimeError(e);
      }
    }
  }
  // Done on every call, also for an unchanged tag, because the source may be another control.
  source->setDragIcon(m_icon);
}

void printOnDemoParent(LessonFrame& f, vb::Single size, const String& text, std::optional<QPointF> at) {
  vb::Form* parent = f.demo()->Parent();
  parent->Cls();
  // The size stays on the window after the call; later printing there uses it unless it is set
  // again.
  parent->setFontSize(size);
  // The position must be set after Cls, which moves it back to the top-left.
  if (at) {
    parent->setCurrentX(vb::Single(at->x()));
    parent->setCurrentY(vb::Single(at->y()));
  }
  parent->Print(text);
}

} // namespace lesson::rows
