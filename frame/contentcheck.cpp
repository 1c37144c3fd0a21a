/*
 * Walks a lesson's content once, in a fixed order, and throws ContentError at the first entry that
 * the built window cannot serve. checkContent goes through the demos, start pictures, tab order,
 * keys and category counts, then hands each property row to checkRow. A Checker made for the entry
 * at hand looks names up through the frame and puts that entry's label in front of the fault.
 * Nothing is changed or collected, so a return without an exception is the sole sign of success.
 */
#include "frame/contentcheck.h"
#include "frame/lessonframe.h"
#include "platform/control.h"
#include "platform/form.h"

namespace lesson {

namespace {

// Checks one part of the content, named as the fault message names it.
class Checker {
public:
  Checker(const LessonFrame& frame, vb::String where) : m_frame(frame), m_where(std::move(where)) {}

  const vb::Control* control(const vb::String& name) const {
    const vb::Control* c = m_frame.control(name);
    if (!c) fail(QStringLiteral("no control '%1' on the window").arg(name));
    return c;
  }
  // A control, or the window itself when no control is named.
  const vb::Object* object(const vb::String& name) const {
    if (name.isEmpty()) return &m_frame.form();
    return control(name);
  }
  void property(const vb::String& controlName, const vb::String& name) const {
    // object throws for an unknown name, so its result needs no null test here.
    if (!object(controlName)->hasProperty(name))
      fail(QStringLiteral("no property '%1' on %2").arg(name, controlName.isEmpty() ? m_frame.form().objectName() : controlName));
  }
  void places(const QList<Place>& places) const {
    for (const Place& p : places) control(p.control);
  }
  [[noreturn]] void fail(const vb::String& what) const { throw ContentError(m_where + QStringLiteral(": ") + what); }

private:
  const LessonFrame& m_frame;
  vb::String m_where;
};

void checkRow(const LessonFrame& frame, const Category& category, const PropertyRow& row) {
  const Checker check(frame, QStringLiteral("row '%1/%2'").arg(category.caption, row.name));
  const vb::String demo = frame.content().demo.control;
  check.places(row.places);
  // A row whose value crosses the input area reads and writes the demo's property by name.
  if (row.kind != ValueKind::None) {
    check.property(demo, row.propertyName());
    for (const vb::String& other : row.alsoWrite) check.property(other, row.propertyName());
  }
  // setUpProperty and applyRow use row.list without a test of their own and rely on this one.
  if (row.kind == ValueKind::List && !row.list) check.fail(QStringLiteral("a list row without its list"));
  // LessonFrame::raise tries the category's hooks first and stops once one has run, so a row's
  // hook for the same event would never be reached.
  for (const auto& [event, action] : row.on)
    if (category.on.contains(event)) check.fail(QStringLiteral("an event the category answers itself"));
  if (row.key) {
    check.control(keyName(*row.key));
    // auxKeyClick does nothing for a key without an action, so the fault would go unnoticed in
    // use.
    if (!row.keyAction) check.fail(QStringLiteral("key '%1' without its action").arg(keyName(*row.key)));
  }
}

} // namespace

void checkContent(const LessonFrame& frame) {
  const LessonContent& content = frame.content();
  const FrameGeometry& geometry = frame.geometry();
  Checker(frame, QStringLiteral("demo")).object(content.demo.control);
  for (const Home& h : content.secondDemos) Checker(frame, QStringLiteral("second demo")).control(h.control);
  for (const StartPicture& sp : content.startPictures) Checker(frame, QStringLiteral("start picture")).control(sp.control);
  for (const vb::String& name : content.tabOrder) Checker(frame, QStringLiteral("tab order")).control(name);
  for (const KeyRow& key : content.keyRows) {
    const Checker check(frame, QStringLiteral("key row '%1'").arg(key.caption));
    check.control(key.control);
    if (!key.click) check.fail(QStringLiteral("no action for %1").arg(key.control));
  }
  if (content.categories.size() > geometry.categoryCount)
    Checker(frame, QStringLiteral("categories")).fail(QStringLiteral("more categories than options"));
  // Indexes count from 0: with three categories, 0 to 2 pass and 3 fails.
  if (content.startCategory && (*content.startCategory < 0 || *content.startCategory >= content.categories.size()))
    Checker(frame, QStringLiteral("start category")).fail(QStringLiteral("no category %1").arg(*content.startCategory));
  for (const Category& category : content.categories) {
    const Checker check(frame, QStringLiteral("category '%1'").arg(category.caption));
    // Rows are shown one to a slot, so a row past slotCount would have no option to choose it by.
    if (category.rows.size() > geometry.slotCount) check.fail(QStringLiteral("more properties than slots"));
    check.places(category.prepare.places);
    for (const PropertyRow& row : category.rows) checkRow(frame, category, row);
  }
}

} // namespace lesson
