// Folders as the file-system lists read them: the wildcard match and folders the user may not open.
#include "platform/toolbox.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace vb;

TEST(Folders, WildcardMatchesAsThePlatformDoes) {
  const QString longName = QString(238, 'a') + "b"; // 239 characters, no match for the hostile pattern
  const QString hostile = "*a*a*a*a*a*a*a*a*a*a*a*a";
  const struct {
    QString pattern, name;
    bool matches;
  } cases[] = {
      {"*", "", true},
      {"*", "readme.txt", true},
      {"*.txt", "readme.TXT", true},
      {"*.TXT", "readme.txt", true},
      {"*.txt", "readme.txt.bak", false},
      {"read?e.*", "readme.txt", true},
      {"read?e.*", "reade.txt", false},
      {"?", "", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYYcZ", false},
      {"a*b*c", "abcbc", true},
      {"**x", "yx", true},
      {"[ab].txt", "[ab].txt", true}, // brackets are plain characters
      {"[ab].txt", "a.txt", false},
      {"ＡＢ*", "ａｂｃ", true},
      {hostile, longName, false},
      {hostile, QString(12, 'a'), true},
      {hostile + "b", longName, true},
  };
  for (const auto& c : cases) EXPECT_EQ(folders::matches(c.pattern, c.name), c.matches) << qPrintable(c.pattern) << " / " << qPrintable(c.name.left(20));
}

TEST(Folders, TheFileListShowsNamesAsTheSystemSpellsThemInOrderWithoutRegardToCase) {
  QTemporaryDir tmp;
  const QStringList created = {"b.txt", "日本.txt", "A.txt", "é.txt", "C.TXT", "a.txt"};
  for (const QString& name : created) {
    QFile f(tmp.path() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(name);
  }
  Form form;
  auto* files = new FileListBox(&form, "File1");
  files->setPath(tmp.path());
  QStringList shown;
  for (int i = 0; i < files->ListCount(); ++i) shown << files->List(i);
  EXPECT_EQ(shown, QStringList({"A.txt", "a.txt", "b.txt", "C.TXT", "é.txt", "日本.txt"}));
}

namespace {
// A process running as root opens every folder; this thread gives up that right while it lives,
// so that a folder without permissions is refused as it is to a normal user.
class WithoutOverridingPermissions {
public:
  WithoutOverridingPermissions() {
    if (syscall(SYS_capget, &m_header, m_saved) != 0) return;
    __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
  }
  ~WithoutOverridingPermissions() {
    if (m_lowered) syscall(SYS_capset, &m_header, m_saved);
  }

private:
  __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct m_saved[2] = {};
  bool m_lowered = false;
};
} // namespace

TEST(Folders, AFolderThatCannotBeOpenedIsNotTakenAsPath) {
  QTemporaryDir tmp;
  const QString open = tmp.path() + "/open", locked = tmp.path() + "/locked";
  QDir().mkpath(open);
  QDir().mkpath(locked + "/inside");
  QFile::setPermissions(locked, {});
  Form form;
  auto* files = new FileListBox(&form, "File1");
  auto* dirs = new DirListBox(&form, "Dir1");
  int changes = 0;
  dirs->onChange = [&] { ++changes; };
  files->setPath(open);
  dirs->setPath(open);
  const QString before = files->Path();
  {
    WithoutOverridingPermissions guard;
    if (folders::canOpen(locked)) GTEST_SKIP() << "this process opens every folder";
    for (FileSystemList* list : std::initializer_list<FileSystemList*>{files, dirs}) {
      try {
        list->setProperty("Path", locked); // as the lessons write it, through the property
        ADD_FAILURE() << qPrintable(list->Name()) << " took the folder";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, 76) << qPrintable(list->Name());
      }
      EXPECT_EQ(list->property("Path").toString(), before) << qPrintable(list->Name());
    }
  }
  EXPECT_EQ(changes, 1); // only the first, readable Path
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
