// Lesson content as data: the check that runs when a lesson is built, the start without a
// category and the key-row table, on small lessons built here.
#include "frame/contentcheck.h"
#include "frame/dde.h"
#include "frame/lessonframe.h"
#include "frame/rows.h"
#include "lessons/registry.h"
#include "platform/toolbox.h"
#include "tests/support/driver.h"
#include <QTest>
#include <gtest/gtest.h>

using namespace lesson;

namespace {

// A lesson with one demo button Command10 and the categories given.
LessonContent smallLesson(QList<Category> categories) {
  // The base content passes the build check with any sound list of categories, so a fault a test
  // sees comes from what that test put in. Tests then overwrite the fields they are about before
  // the frame takes the content.
  LessonContent content;
  content.controlName = QStringLiteral("CommandButton");
  content.categories = std::move(categories);
  content.demo = {QStringLiteral("Command10"), 400, 200, 200, 60};
  // The name has to match the one in demo above: rows are checked against this control, which is
  // why the faults below read "on Command10".
  content.createDemos = [](LessonFrame& f) { new vb::CommandButton(&f.form(), QStringLiteral("Command10")); };
  return content;
}

// The message of the content check, or empty when the lesson builds.
QString buildFault(LessonContent content) {
  try {
    // Construction alone is under test: start() is not called, so a fault reported here was found
    // before the lesson showed its first screen.
    LessonFrame frame(FrameGeometry{}, std::move(content));
  } catch (const ContentError& e) {
    // Other exception types are let through, so they fail the test instead of passing for a
    // content fault.
    return QString::fromStdString(e.what());
  }
  return {};
}

// Any box a small lesson shows is answered, never left waiting.
class Content : public ::testing::Test {
protected:
  // The service is set through a plain pointer to this fixture's member, so TearDown takes it back
  // before the member is destroyed.
  void SetUp() override { vb::setDialogService(&dialogs); }
  void TearDown() override { vb::setDialogService(nullptr); }
  ScriptedDialogs dialogs;
};

} // namespace

TEST(ContentCheck, EveryRegisteredLessonBuildsThroughIt) {
  for (const QString& program : lessons::builtPrograms()) {
    // Declared outside the macro so that the driver assigned inside it is still there for the
    // checks that follow.
    std::unique_ptr<LessonDriver> d; // the driver builds the lesson, which runs the check
    EXPECT_NO_THROW(d = std::make_unique<LessonDriver>(program)) << program.toStdString();
    // A constructor that threw leaves d null; stopping here keeps the next lines from
    // dereferencing it.
    ASSERT_TRUE(d) << program.toStdString();
    // The check must also pass on the finished window, after the driver has started the lesson,
    // and not just at its place in the build.
    EXPECT_NO_THROW(checkContent(d->frame())) << program.toStdString();
    EXPECT_TRUE(d->dialogs.boxes.empty()) << program.toStdString();
  }
}

TEST_F(Content, AFaultStopsTheBuildNamingTheRow) {
  // A message is "row 'category/row': reason". A row with .property is looked up by that, so
  // FontSize fails on 'FontSise'; a row without one is looked up by its own name, so 'Heigth'
  // itself is reported.
  const struct {
    const char* what;
    Category category;
    const char* message;
  } cases[] = {
      {"misspelt property",
       {QStringLiteral("フォント"), {{.name = QStringLiteral("FontSize"), .kind = ValueKind::Single,
                                      .property = QStringLiteral("FontSise")}}},
       "row 'フォント/FontSize': no property 'FontSise' on Command10"},
      {"property by its slot name",
       {QStringLiteral("位置"), {{.name = QStringLiteral("Heigth"), .kind = ValueKind::Single}}},
       "row '位置/Heigth': no property 'Heigth' on Command10"},
      {"companion without the property",
       {QStringLiteral("表示"), {{.name = QStringLiteral("Caption"), .kind = ValueKind::Text,
                                  .alsoWrite = {QStringLiteral("Text1")}}}},
       "row '表示/Caption': no property 'Caption' on Text1"},
      {"place on no control",
       {QStringLiteral("その他"), {{.name = QStringLiteral("Tag"), .kind = ValueKind::Text,
                                    .places = {rows::at(ControlId<vb::TextBox>("Text7"), 50)}}}},
       "row 'その他/Tag': no control 'Text7' on the window"},
      {"key on no control",
       {QStringLiteral("その他"), {{.name = QStringLiteral("MouseIcon"), .key = Key::InsertObject,
                                    .keyAction = [](LessonFrame&) {}}}},
       "row 'その他/MouseIcon': no control 'Command9' on the window"},
      {"key without its action",
       {QStringLiteral("その他"), {{.name = QStringLiteral("MouseIcon"), .key = Key::Picture}}},
       "row 'その他/MouseIcon': key 'Command8' without its action"},
      {"list row without its list",
       {QStringLiteral("動作"), {{.name = QStringLiteral("MousePointer"), .kind = ValueKind::List}}},
       "row '動作/MousePointer': a list row without its list"},
      {"row hook of an event its category answers",
       [] {
         // A lambda builds this case because the category's own hook is added after its rows. Row
         // and category both answer DemoClick, and that pair is the fault.
         Category c{QStringLiteral("動作"), {{.name = QStringLiteral("Tag"), .kind = ValueKind::Text,
                                               .on = {{RowEvent::DemoClick, [](LessonFrame&) {}}}}}};
         c.on[RowEvent::DemoClick] = [](LessonFrame&) {};
         return c;
       }(),
       "row '動作/Tag': an event the category answers itself"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(buildFault(smallLesson({c.category})), QString::fromUtf8(c.message)) << c.what;
  // The same rows spelt right build.
  EXPECT_EQ(buildFault(smallLesson({{QStringLiteral("フォント"),
                                     {{.name = QStringLiteral("FontSize"), .kind = ValueKind::Single}}}})),
            QString());
}

// The controls a lesson's code uses are found once, when the lesson is built: a misspelt name, or a
// control of another kind, stops the build as a misspelt property does.
TEST_F(Content, AControlTheLessonsCodeNamesIsCheckedWhenItIsBuilt) {
  // Asks for a single control from bind(), which runs while the frame is being built; that is how
  // a failed need() reaches buildFault as a ContentError.
  struct Finds : LessonState {
    const char* name;
    // The control's type is a template argument, fixed at compile time, so a flag picks between
    // the two kinds the table uses.
    bool button;
    Finds(const char* n, bool b) : name(n), button(b) {}
    void bind(const LessonFrame& f) override {
      if (button) f.need(ControlId<vb::CommandButton>(name));
      else f.need(ControlId<vb::TextBox>(name));
    }
  };
  // "Command1O" ends in the letter O, not a zero, and "text1" shows that case counts. Command10
  // exists but is a button, so asking for it as a text box gives the same message as a name that
  // is missing.
  const struct {
    const char* name;
    bool button;
    const char* message;
  } cases[] = {
      {"Command1O", true, "lesson code: no vb::CommandButton 'Command1O' on the window"},
      {"Text7", false, "lesson code: no vb::TextBox 'Text7' on the window"},
      {"text1", false, "lesson code: no vb::TextBox 'text1' on the window"},
      {"Command10", false, "lesson code: no vb::TextBox 'Command10' on the window"},
      {"Combo1", true, "lesson code: no vb::CommandButton 'Combo1' on the window"},
      {"Command10", true, ""},
      {"Text1", false, ""},
  };
  for (const auto& c : cases) {
    LessonContent content = smallLesson({rows::positionCategory()});
    // Name and flag are copied into the factory, so it does not depend on the loop's variable when
    // the frame calls it.
    content.makeState = [name = c.name, button = c.button] {
      return std::make_unique<Finds>(name, button);
    };
    // The two good rows expect "", which compares equal to the null QString that buildFault
    // returns for a lesson that builds.
    EXPECT_EQ(buildFault(std::move(content)), QString::fromUtf8(c.message)) << c.name;
  }
}

TEST_F(Content, AStartWithoutACategoryLeavesEveryOptionOffOnTheNotesPage) {
  LessonContent content = smallLesson({{QStringLiteral("DDE"), {{.name = QStringLiteral("Tag"), .kind = ValueKind::Text}}},
                                       rows::positionCategory()});
  // With no start category, start() still lists the first category's rows in the property frame
  // but turns no option on, hence the caption and the two -1 values below.
  content.startCategory.reset();
  int clicks = 0;
  content.startDemos = [&clicks](LessonFrame& f) {
    // This replaces whatever handler the option had, so it calls selectProperty itself after
    // counting.
    f.propertyOption(1)->onClick = [&clicks, &f] {
      ++clicks;
      f.selectProperty(1);
    };
  };
  LessonFrame frame(FrameGeometry{}, std::move(content));
  frame.start();
  EXPECT_EQ(frame.propertyFrame()->Caption(), QStringLiteral("DDEの項目"));
  EXPECT_EQ(frame.categoryOptionOn(), -1);
  EXPECT_EQ(frame.propertyOptionOn(), -1);
  EXPECT_EQ(frame.propertyOption(1)->Caption(), QStringLiteral("Tag"));
  EXPECT_EQ(frame.panel()->Text(), frame.notesPage());
  EXPECT_EQ(clicks, 1); // the frame's own Click before the pictures; none for the first screen
}

TEST_F(Content, ALessonNamesACategoryByTheHandleItsAddingGave) {
  LessonContent content = smallLesson({});
  // The handle is kept instead of an index. It stays good after the content has moved into the
  // frame, as the last line of this test shows by reading the category back through it.
  const CategoryId dde = content.addCategory({QStringLiteral("DDE"), {{.name = QStringLiteral("Tag"), .kind = ValueKind::Text}}});
  const CategoryId position = content.addCategory(rows::positionCategory());
  content.startCategory.reset();
  LessonFrame frame(FrameGeometry{}, std::move(content));
  frame.start();
  frame.listCategory(position);
  frame.chooseCategory(position);
  EXPECT_EQ(frame.propertyFrame()->Caption(), QStringLiteral("位置の項目"));
  // The position category was added second and reads back as 1.
  EXPECT_EQ(frame.categoryOptionOn(), 1);
  EXPECT_TRUE(frame.listedCategory() == position);
  EXPECT_TRUE(frame.chosenCategory() == position);
  // Listing alone, with no choice made, is enough to change the caption of the property frame.
  frame.listCategory(dde);
  EXPECT_EQ(frame.propertyFrame()->Caption(), QStringLiteral("DDEの項目"));
  EXPECT_EQ(frame.content().category(dde).caption, QStringLiteral("DDE"));
}

TEST_F(Content, TheKeyRowIsATableALessonEdits) {
  LessonContent content = smallLesson({rows::positionCategory()});
  // The two keys add different amounts, 1 and 10, so a total of 11 shows that each ran exactly
  // once.
  int excel = 0;
  // A reference into the list itself, so the edits land in the table. It must not be used after
  // the append below, which may move the list's elements.
  KeyRow& notes = keyRow(content.keyRows, QStringLiteral("Command103"));
  notes.caption = QStringLiteral("Excelの起動");
  notes.width = 80;
  notes.click = [&excel](LessonFrame&) { ++excel; };
  content.keyRows.append({QStringLiteral("Command106"), QStringLiteral("リセット2"), 0x00C0C0FF, 460, 400, 70, 30,
                          [&excel](LessonFrame&) { excel += 10; }});
  LessonFrame frame(FrameGeometry{}, std::move(content));
  frame.start();
  for (const char* name : {"Command103", "Command106"}) {
    vb::Control* key = frame.control(QString::fromLatin1(name));
    ASSERT_TRUE(key) << name;
    QTest::mouseClick(key->widget(), Qt::LeftButton, {}, key->widget()->rect().center());
  }
  EXPECT_EQ(excel, 11);
  EXPECT_EQ(frame.get<vb::CommandButton>(QStringLiteral("Command103"))->Caption(), QStringLiteral("Excelの起動"));
  EXPECT_FLOAT_EQ(frame.control(QStringLiteral("Command103"))->Width(), 80.0f);
  EXPECT_FLOAT_EQ(frame.control(QStringLiteral("Command106"))->Top(), 400.0f);
  EXPECT_EQ(frame.control(QStringLiteral("Command106"))->BackColor(), 0x00C0C0FF);
}

// A row's hook reads what its event brings: the key of a KeyDown, and a Validate's cancel flag,
// which it may set to keep the focus.
TEST_F(Content, AHookSeesTheArgumentsOfItsEvent) {
  // The hook copies its arguments here because the test reads them after the event is over.
  EventArgs seen;
  PropertyRow row{.name = QStringLiteral("Tag"), .kind = ValueKind::Text};
  row.on[RowEvent::KeyDown] = [&seen](LessonFrame&, EventArgs& args) { seen = args; };
  // The flag is reached through a pointer, so writing to it changes the caller's own variable; the
  // test sees its local cancel turn true.
  row.on[RowEvent::Validate] = [](LessonFrame&, EventArgs& args) { *args.cancel = true; };
  LessonContent content = smallLesson({{QStringLiteral("その他"), {row}}});
  // This takes the place of smallLesson's callback, so it has to create Command10 again as well as
  // wire the two events to the frame's hooks.
  content.createDemos = [](LessonFrame& f) {
    auto* demo = new vb::CommandButton(&f.form(), QStringLiteral("Command10"));
    demo->onValidate = f.hook(RowEvent::Validate);
    f.form().onKeyDown = f.hook(RowEvent::KeyDown);
  };
  LessonFrame frame(FrameGeometry{}, std::move(content));
  // Row hooks run for the property that is on, so the lesson has to start, and choose its first
  // row, before the events are fired.
  frame.start();
  frame.form().onKeyDown(Qt::Key_A, 1);
  EXPECT_EQ(seen.keyCode, Qt::Key_A);
  EXPECT_EQ(seen.shift, 1);
  bool cancel = false;
  frame.demo()->onValidate(cancel);
  EXPECT_TRUE(cancel);
}

// Every slot of every category, an empty one too, after a refusal and after Reset: the hooks that
// run are those of the category Frame2 names and of the property option that is on, as the window
// shows them.
TEST_F(Content, EverySlotOfEveryCategoryRunsTheHooksOfWhatTheWindowShowsChosen) {
  // Hooks write their names here in the order they run. It is declared before the frame because
  // the hooks hold a reference to it.
  QStringList ran;
  auto record = [&ran](const QString& what) { return [&ran, what](LessonFrame&) { ran << what; }; };
  auto withRowHooks = [&](Category c) {
    // Rows log WindowClick and the category below logs DemoClick. Keeping the events apart avoids
    // the build fault for a row that hooks an event its category answers.
    for (PropertyRow& row : c.rows) row.on[RowEvent::WindowClick] = record(c.caption + "/" + row.name);
    return c;
  };
  Category other = withRowHooks({QStringLiteral("その他"),
                                 {{.name = QStringLiteral("Tag"), .kind = ValueKind::Text},
                                  {.name = QStringLiteral("ToolTipText"), .kind = ValueKind::Text}}});
  other.on[RowEvent::DemoClick] = record(QStringLiteral("その他"));
  // The DDE category refuses while the spreadsheet has not been started.
  LessonContent content = smallLesson({withRowHooks(lesson::dde::category({{.name = QStringLiteral("LinkTopic")}}, {})),
                                       other, withRowHooks(rows::positionCategory())});
  content.explanation = [](const QString&, const QString&) { return QString(); };
  LessonFrame frame(FrameGeometry{}, std::move(content));
  frame.start();
  const QList<Category>& categories = frame.content().categories;
  auto click = [](vb::Control* c) { QTest::mouseClick(c->widget(), Qt::LeftButton, {}, c->widget()->rect().center()); };
  // Works out the expected hooks from the caption and the option that is on, not from the click
  // just made, so one check serves after refusals and Reset too.
  auto expectHooksOfTheWindowsChoice = [&](const QString& when) {
    int listed = -1;
    for (int i = 0; i < categories.size(); ++i)
      if (categories[i].frame2Literal() == frame.propertyFrame()->Caption()) listed = i;
    // A failed ASSERT leaves this lambda, not the test, and keeps -1 from being used as an index.
    ASSERT_GE(listed, 0) << when.toStdString();
    const Category& c = categories[listed];
    const int slot = frame.propertyOptionOn();
    QStringList expected;
    // Slots count from 1 and rows from 0; none on (-1) or an empty slot adds nothing. In その他, with
    // two rows, slot 2 expects "その他/ToolTipText" then "その他", while slot 3 expects just "その他".
    if (slot >= 1 && slot <= c.rows.size()) expected << c.caption + "/" + c.rows[slot - 1].name;
    if (c.on.contains(RowEvent::DemoClick)) expected << c.caption;
    // Clears anything logged by the clicks that led here, so the list holds what the two raises
    // below produce, in that order.
    ran.clear();
    frame.raise(RowEvent::WindowClick);
    frame.raise(RowEvent::DemoClick);
    EXPECT_EQ(ran, expected) << when.toStdString();
  };
  // The loops run to the window's full number of options, not to the number of categories or rows
  // given, so options with nothing behind them are clicked as well.
  for (int k = 1; k <= FrameGeometry{}.categoryCount; ++k) {
    click(frame.categoryOption(k));
    expectHooksOfTheWindowsChoice(QStringLiteral("category %1").arg(k));
    if (k == 1) {
      EXPECT_EQ(frame.categoryOptionOn(), -1); // refused: no option on
      EXPECT_EQ(frame.propertyOptionOn(), -1);
    }
    for (int slot = 1; slot <= FrameGeometry{}.slotCount; ++slot) {
      click(frame.propertyOption(slot));
      expectHooksOfTheWindowsChoice(QStringLiteral("category %1, slot %2").arg(k).arg(slot));
    }
  }
  // Moves to a category and a slot that can be chosen, so that Reset has a choice to undo.
  click(frame.categoryOption(2));
  click(frame.propertyOption(2));
  click(frame.key(Key::Reset));
  EXPECT_EQ(frame.categoryOptionOn(), -1); // Reset chooses the DDE category, which refuses
  expectHooksOfTheWindowsChoice(QStringLiteral("after Reset"));
  // After the refusal a slot can still be chosen with no category option on; its row is then
  // looked up in the category the caption names.
  click(frame.propertyOption(1));
  expectHooksOfTheWindowsChoice(QStringLiteral("a slot after Reset"));
}
