#pragma once
// What a lesson hands to the lesson frame: its numbers (FrameGeometry) and its content
// (LessonContent): categories with their property rows, demo controls, texts and its own code.
#include "frame/choicelists.h"
#include "platform/picture.h"
#include "platform/types.h"
#include <QList>
#include <functional>
#include <optional>

namespace lesson {

class LessonFrame;
using Action = std::function<void(LessonFrame&)>;

// A control given a Top by a set-up (a visible Top shows it; 700 parks it), with the caption,
// colour and height that an auxiliary key takes along.
struct Place {
  vb::String control;
  vb::Single top;
  vb::String caption = {};
  std::optional<vb::Colour> backColor = {};
  std::optional<vb::Single> height = {};
};

constexpr vb::Single ParkTop = 700;

// How a property's value crosses the input area.
enum class ValueKind {
  None,    // nothing read back, nothing written (a key does the work, or nothing does)
  Single,  // Text1 <-> number
  Integer, //
  Long,    //
  Text,    // Text1 <-> text, unchanged
  Boolean, // Combo1 with True/False
  List,    // Combo1 with a numbered list; no matching entry writes nothing
  Colour,  // Combo1 with the system colours, Text1 with the colour's number
};

// One property of a category: what its option's Click shows and what the Set key does.
struct PropertyRow {
  vb::String name;                  // the slot's caption
  ValueKind kind = ValueKind::None;
  QList<Place> places = {};         // shown or moved by the set-up, in this order
  const ChoiceList* list = nullptr; // the list of a List row
  vb::String property = {};         // the demo's property (default: name)
  QStringList alsoWrite = {};       // companions that take the written value too
  bool readBack = true;             // show the current value in the box
  bool readOnly = false;            // Set answers with the read-only message
  bool emptyWritesNothing = false;  // an empty entry leaves the property as it is
  Action beforeSetup = {};          // runs before the standard set-up (a message first)
  Action setup = {};                // more set-up, after the standard one
  Action apply = {};                // a Set action of its own, in place of the standard one
  Action afterApply = {};           // runs after the standard Set
  vb::String key = {};              // the auxiliary key that acts for this property
  Action keyAction = {};            // what that key does
  vb::String propertyName() const { return property.isEmpty() ? name : property; }
};

// What a category's list fill also prepares for every property of it.
struct Preparation {
  QList<Place> places = {};
  const ChoiceList* list = nullptr; // filled into Combo1 (text emptied)
  Action extra = {};
};

struct Category {
  vb::String caption;
  QList<PropertyRow> rows;
  Preparation prepare = {};
  // Choosing the category writes slot 1's explanation instead of running slot 1's Click (whose
  // set-up then runs only when slot 1 was off).
  bool explainInsteadOfClick = false;
  vb::String frame2Literal() const { return caption + QStringLiteral("の項目"); }
};

struct Home {
  vb::String control;
  vb::Single left, top, width, height;
};

struct StartPicture {
  vb::String control;
  enum Which { Picture, DownPicture, DisabledPicture } which;
  vb::String path;
};

struct FrameGeometry {
  vb::Single titleLeft = 190;
  vb::Single categoryFrameLeft = 50;
  vb::Single categoryFrameHeight = 200;
  std::optional<vb::Single> categoryFrameHeightAfterRebuild; // when the rebuild sets another
  vb::Single propertyFrameLeft = 180;
  vb::Single propertyFrameWidth = 140;
  vb::Single propertyFrameHeight = 215;
  std::optional<vb::Single> propertyFrameHeightAfterRebuild; // when the rebuild sets another
  int categoryCount = 6;
  vb::Single categoryOptionWidth = 1000;
  QList<vb::Single> categoryOptionHeights = {}; // twips, from Option1 on; the rest are 180
  int slotCount = 11;
  vb::Single slotStep = 250;
  vb::Single slotWidth = 1700;
  vb::Single entryCaptionLeft = 380;
  vb::Single keyRowTop = 440;
  vb::Single setKeyLeft = 370, notesKeyLeft = 460, resetKeyLeft = 550;
  vb::Single keyWidth = 70;
  vb::Colour setKeyColour = 0x0080C0FF;
  bool maxButton = true;
};

struct LessonContent {
  vb::String controlName;            // "CommandButton"
  std::optional<vb::String> titleText; // the title label, when it is not "<control> Tessalin"
  QList<Category> categories;
  Home demo;                         // the control the Set key writes to, and its home
  bool demoPlaced = true;            // false: the demo has no place on the window (a timer)
  QList<Home> secondDemos;           // companions, parked by every park
  vb::String demoTagFlag, demoToolTip;
  QList<StartPicture> startPictures;
  vb::String companionLine;          // line 19 of the notes page

  // Switches of the frame.
  bool explainBeforeInput = false;
  bool recaptionCategories = false;
  bool helpSettings = true;
  bool windowDropMove = true;
  bool panelOleDrag = true;
  bool readOnlyInEntryBox = false;
  bool clsOnRebuild = false;         // every rebuild of the lists erases the window's drawing
  bool clickBeforePictures = true;   // Load runs Option11's Click before the start pictures

  QStringList tabOrder; // the window's tab order from TabIndex 0, when the lesson gives one
  Action createDemos;  // builds the demo controls with their design settings and events
  Action startDemos;   // Load steps of the demos after their homes (mask colours, tag, tooltip)
  Action resetDemo;    // the Reset key's own first steps
  Action parkDemos;    // puts demos home that have no Left/Top home (lines), in place of the usual
  // The explanation of a property (empty: none yet).
  std::function<vb::String(const vb::String& category, const vb::String& property)> explanation;
};

} // namespace lesson
