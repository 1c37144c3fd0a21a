#pragma once
// Property rows and key actions that several lessons share, written once: the keys with their
// captions and colours, colour and picture rows with their keys, Container, FontName, Name, and
// printing on the demo's window for the Parent actions.
#include "frame/content.h"
#include "platform/picture.h"
#include <QPointF>

namespace vb {
class Control;
class GraphicalStyle;
class TextBox;
} // namespace vb

namespace lesson::rows {

// A control of the lesson's at a Top, or parked.
template <class T> Place at(ControlId<T> control, vb::Single top) { return {control.name(), top}; }
template <class T> Place parked(ControlId<T> control) { return at(control, ParkTop); }
Place at(Box box, vb::Single top);
Place parked(Box box);
Place parked(Key key);
// The keys as functions, so that a row list anywhere may be built from them at any time.
Place iconKey();    // Command8 "アイコンの読み込み"
Place pictureKey(); // Command8 "(ビットマップ、アイコン、メタファイルの読み込み", 40 high
Place colourKey();  // Command6 "カラーパレット"
Place parentKey();  // Command7 "Parentの実行"
// Command5 "フォントを開く" at a Top.
Place fontKey(vb::Single top);

// A Boolean row (True/False in Combo1 at 50, more places when given) and a list row.
PropertyRow boolean(const char* name, QList<Place> places = {});
PropertyRow list(const char* name, const ChoiceList& choices);

// The font key: the font dialog, its font into the demo (its colour too, when asked), the font's
// name into Text1.
Action fontKeyAction(bool alsoColour);
// The icon key: the icon dialog, the chosen file loaded and given to `into`, its name in Text1.
Action iconKeyAction(std::function<void(LessonFrame&, const vb::Picture&)> into);
// A colour row (BackColor, ForeColor, MaskColor): the colour key, the system colours, the number;
// a second demo (when named) is shown and takes the colour too. dialogFlags: the colour dialog's Flags.
PropertyRow colourRow(const char* name, vb::Single textTop, vb::Single choiceTop, const vb::String& second = {},
                      int dialogFlags = 2);
// A picture row (Picture, DownPicture, DisabledPicture) of graphical demos: the picture key loads
// the chosen file into the demo and the second demo.
PropertyRow pictureRow(const char* name, void (vb::GraphicalStyle::*setter)(const vb::Picture&),
                       const vb::String& second, Action setup = {});
// Container: Frame1 or Frame2, with Top, Left, Height, Width proposed in twips.
PropertyRow containerRow(std::optional<vb::Single> labelLeft = {});
// The Container set-up's boxes: Text1..Text4 at Top 90, 130, 170, 210 under the captions "Top",
// "Left", "Height", "Width" (moved to labelLeft when given); Combo1 at 50 with "Frame1", "Frame2".
void showContainerBoxes(LessonFrame& f, std::optional<vb::Single> labelLeft);
// FontName: the screen font number 13 at once; Set takes the typed number; the name in Text3.
PropertyRow fontNameRow(vb::Single nameTop = 80);
// The general rows of その他: the help numbers (an empty entry writes nothing), Index (read-only),
// MouseIcon (the icon key), Tag (then the tooltip rule) and ToolTipText.
PropertyRow helpNumberRow(const char* name);
PropertyRow indexRow();
// CausesValidation: True/False in Combo1; while it is chosen the demo's Validate events are counted
// in Text1 at textTop.
PropertyRow causesValidationRow(vb::Single textTop = 100);
// TabIndex, an Integer; an empty entry writes nothing.
PropertyRow tabIndexRow();
// Appearance: "0-フラット" or "1-3D".
PropertyRow appearanceRow();
PropertyRow mouseIconRow();
// DragIcon: the icon key; the chosen file becomes the demo's drag icon.
PropertyRow dragIconRow();
PropertyRow tagRow();
PropertyRow toolTipRow();
// The DrawMode set-up of the drawing lessons: colour number "0" in a narrowed Text1, the modes in
// Combo1 at 200 showing the current one, and the box that describes a mode at 250.
void showDrawModeInputs(LessonFrame& f, const ChoiceList& modes, int current, vb::Control* note);
// A step that says the property can be neither read nor written while the program runs.
Action notAtRunTime(const char* property);
// Parent: Set prints whether the demo is visible in size 20 at the top-left; the Parent key the
// same in size 15 at keyAt.
PropertyRow visibilityParentRow(QPointF keyAt = {400, 150});
// Path of a file-system list, shown and typed in the lesson's path box.
PropertyRow pathRow(ControlId<vb::TextBox> pathBox);
// Name: Set shows the demo's name.
PropertyRow nameRow();
// hWnd: Set shows "hWnd = " and the handle; the demo moves up to Top 50.
PropertyRow hWndRow(vb::Single textTop = 200);
// IMEMode's eleven entries, "0-なし" to "10-半角ハングル".
const ChoiceList& imeModeList();

// TopIndex of a file-system list: Text1 proposes `first` and the click applies it at once (after
// `before`); Text2 at sentenceTop reads "現在のTopIndexは<n>です。".
PropertyRow topIndexRow(const char* first, vb::Single sentenceTop, Action before = {});

// Categories that several lessons share whole.
Category fontCategory();     // Font: the font key at 50 (font and colour), the font's name at 100
Category positionCategory(); // Height, Left, Top, Width as Singles in Text1
// The behaviour category of the file-system lists; the Validate count shows at validateTextTop.
Category listBehaviourCategory(vb::Single validateTextTop);
Category colourCategory();   // Appearance, BackColor, ForeColor of a demo without companions

// The drag icon a Tag names, shown on a dragged control. The picture is loaded once per Tag; a Tag
// that names no picture is reported once (the run time's error) and the plain outline shows.
class TagIcon {
public:
  void showOn(vb::Control* source, const vb::String& tag);

private:
  std::optional<vb::String> m_tag;
  vb::Picture m_icon;
};

// Erases the demo's window and prints one line there, at (x, y) or where Cls left the position.
void printOnDemoParent(LessonFrame& f, vb::Single size, const vb::String& text,
                       std::optional<QPointF> at = {});

} // namespace lesson::rows
