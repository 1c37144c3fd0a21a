// Every Set is whole or nothing: for every lesson, every property whose set-up shows an entry box,
// and each hostile entry typed into each shown box (with another entry of a shown choice box each
// time), the Set key either writes without an error box,
// or shows the run-time error and leaves every property of every control on the window as it was.
// After each accepted Set the lesson is opened afresh, so no case inherits what an earlier one wrote.
#include "lessons/registry.h"
#include "platform/colors.h"
#include "platform/toolbox.h"
#include "platform/errors.h"
#include "tests/support/driver.h"
#include "tests/support/hostile.h"
#include <QMetaProperty>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QStringList entryBoxes = {"Text1", "Text2", "Text3", "Text4", "Text9"};

const QStringList hostileEntries() {
  return {"", "abc", "1e39", "-1", "-32769", "99999999999", "３２", "12abc", QString(10000, QLatin1Char('7')),
          "12\r\n34"};
}

// A property's value, or the run-time error its reading raises (an OLE container's Data and
// DataText without an object or a format), so that a change of either shows.
QVariant valueOrError(const QMetaProperty& p, const QObject* o) {
  try {
    return p.read(o);
  } catch (const vb::RuntimeError& e) {
    return QStringLiteral("error %1").arg(e.number);
  }
}

// Every readable property of the window and of each control on it, by "Control.Property".
QMap<QString, QVariant> everyProperty(LessonDriver& d) {
  QList<QObject*> objects{&d.form()};
  for (vb::Control* c : d.form().controls()) objects << c;
  QMap<QString, QVariant> all;
  for (QObject* o : objects) {
    const QMetaObject* m = o->metaObject();
    for (int i = 0; i < m->propertyCount(); ++i)
      if (m->property(i).isReadable())
        all.insert(o->objectName() + "." + m->property(i).name(), valueOrError(m->property(i), o));
  }
  return all;
}

QStringList differences(const QMap<QString, QVariant>& before, const QMap<QString, QVariant>& after) {
  QStringList changed;
  for (auto it = before.begin(); it != before.end(); ++it)
    if (after.value(it.key()) != it.value())
      changed << it.key() + ": " + it.value().toString().left(40) + " -> " + after.value(it.key()).toString().left(40);
  return changed;
}

bool isRuntimeError(const QString& prompt) { return prompt.startsWith(QStringLiteral("実行時エラー")); }

// The entry boxes the property's set-up shows.
QStringList shownEntryBoxes(LessonDriver& d) {
  QStringList shown;
  for (const QString& name : entryBoxes) {
    auto* box = qobject_cast<vb::TextBox*>(d.frame().control(name));
    if (box && box->Top() < lesson::ParkTop && box->Visible() && box->Enabled()) shown << name;
  }
  return shown;
}

// Chooses the property by its caption in the category; false when the lesson has none.
bool chooseProperty(LessonDriver& d, const QString& category, const QString& property) {
  const auto& categories = d.frame().content().categories;
  for (int c = 0; c < categories.size(); ++c)
    for (int s = 1; s <= categories[c].rows.size(); ++s)
      if (categories[c].caption == category && categories[c].rows[s - 1].name == property) {
        d.choose(c + 1, s);
        return true;
      }
  return false;
}

// Presses a key and expects the run-time error number, with no property changed.
void expectRefusedKey(LessonDriver& d, const QString& key, int error, const std::string& what) {
  const QMap<QString, QVariant> before = everyProperty(d);
  const size_t boxes = d.dialogs.boxes.size();
  d.click(key);
  ASSERT_EQ(d.dialogs.boxes.size(), boxes + 1) << what;
  EXPECT_EQ(d.dialogs.boxes.back().prompt, vb::runtimeErrorPrompt(error)) << what;
  EXPECT_EQ(differences(before, everyProperty(d)), QStringList()) << what;
}

} // namespace

// A font the dialog answers with a size the run time refuses writes neither its colour nor its name.
TEST(AllOrNothingKeys, TheFontKeyRefusesTheWholeFont) {
  for (const QString& program : lessons::builtPrograms()) {
    LessonDriver d(program);
    if (!chooseProperty(d, "フォント", "Font")) continue;
    d.dialogs.colour = vb::vbRed;
    d.dialogs.font = vb::FontChoice{"IPAMincho", 4000, true, true, false, false};
    expectRefusedKey(d, "Command5", 380, program.toStdString());
  }
}

// The icon and picture keys meet the hostile file system: each file is the run time's error, at
// once, and nothing changes.
TEST(AllOrNothingKeys, PictureKeysRefuseSpecialFiles) {
  HostileFiles h;
  const struct {
    QString file;
    int error;
  } files[] = {{h.folder, 52},      {h.fifo, 52},          {"Z:\\proc\\self\\pagemap", 52},
               {"Z:\\proc\\kmsg", 52}, {h.symlinkLoop, 52},   {h.danglingLink, 53},
               {h.plainFile + "/x.ico", 76}, {h.plainFile, 481}, {h.oddName, 481}, {h.beyondPathMax, 52}};
  const struct {
    const char* program;
    const char* category;
    const char* property;
  } keys[] = {{"hollimar", "その他", "MouseIcon"}, {"hollimar", "表示", "Picture"},
              {"wistrelle", "動作", "DragIcon"}, {"ardomel", "表示", "DownPicture"}};
  for (const auto& k : keys) {
    LessonDriver d(k.program);
    ASSERT_TRUE(chooseProperty(d, QString::fromUtf8(k.category), k.property)) << k.program << " " << k.property;
    for (const auto& f : files) {
      d.dialogs.file = f.file;
      expectRefusedKey(d, "Command8", f.error, std::string(k.program) + " " + k.property + " " + f.file.left(60).toStdString());
    }
  }
}

class AllOrNothing : public ::testing::TestWithParam<QString> {};

TEST_P(AllOrNothing, ARefusedEntryChangesNoProperty) {
  // Each case starts in a lesson that has taken no Set since it opened: an accepted Set may leave
  // behind the very value a faulty refused Set writes (a size, a scale), and then hide the write.
  // The lessons share one drive C:, filled once: a Set's result is compared in properties only.
  const QTemporaryDir drive;
  std::unique_ptr<LessonDriver> opened;
  auto reopen = [&] {
    opened.reset();
    opened = std::make_unique<LessonDriver>(GetParam(), nullptr, drive.path());
    opened->dialogs.font = std::nullopt; // keys are not pressed; Set alone
  };
  reopen();
  QList<QPair<QString, QStringList>> categories; // each category's caption and row names
  for (const auto& category : opened->frame().content().categories) {
    QStringList rows;
    for (const auto& row : category.rows) rows << row.name;
    categories.append({category.caption, rows});
  }
  for (int c = 0; c < categories.size(); ++c)
    for (int s = 1; s <= categories[c].second.size(); ++s) {
      const QString property = categories[c].first + "/" + categories[c].second[s - 1];
      opened->choose(c + 1, s);
      const QStringList entries = hostileEntries();
      for (const QString& box : shownEntryBoxes(*opened))
        for (int k = 0; k < entries.size(); ++k) {
          LessonDriver& d = *opened;
          const QString& entry = entries[k];
          d.click("Command101"); // Reset, then the property's own set-up again
          d.choose(c + 1, s);
          d.setProp(box, "Text", entry);
          // A shown choice box takes another of its entries each time, so that a value written from
          // it before the entry is refused shows too.
          auto* choice = d.form().find<vb::ComboBox>(QStringLiteral("Combo1"));
          if (choice->Top() < lesson::ParkTop && choice->ListCount() > 0)
            choice->setText(choice->List((k + 1) % choice->ListCount()));
          const QMap<QString, QVariant> before = everyProperty(d);
          const size_t boxes = d.dialogs.boxes.size();
          d.click("Command102");
          bool refused = false;
          for (size_t b = boxes; b < d.dialogs.boxes.size(); ++b) refused |= isRuntimeError(d.dialogs.boxes[b].prompt);
          if (!refused) {
            reopen();
            continue;
          }
          const QStringList changed = differences(before, everyProperty(d));
          EXPECT_TRUE(changed.isEmpty()) << GetParam().toStdString() << " " << property.toStdString() << ", \""
                                         << entry.left(12).toStdString() << "\" in " << box.toStdString()
                                         << ": refused, yet\n  " << changed.join("\n  ").toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lessons, AllOrNothing, ::testing::ValuesIn(lessons::builtPrograms()),
                         [](const auto& info) { return info.param.toStdString(); });
