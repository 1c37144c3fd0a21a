// The screen's font list and the font dialog's list when two foundries make a family of the same
// name: Qt tells them apart by a foundry tag ("DejaVu Sans [PfEd]"); a learner sees the name once.
// Its own program: the list is read once, and here it is read after the second foundry's font.
#include "platform/application.h"
#include "platform/fontdialog.h"
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QListWidget>
#include <QTimer>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

const char* const FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font file with another maker's vendor tag in its OS/2 table.
QByteArray fromAnotherFoundry(QByteArray font) {
  const int tables = qFromBigEndian<quint16>(font.constData() + 4);
  for (int i = 0; i < tables; ++i) {
    const char* record = font.constData() + 12 + 16 * i;
    if (QByteArray(record, 4) == "OS/2") {
      const quint32 offset = qFromBigEndian<quint32>(record + 8);
      font.replace(int(offset) + 58, 4, "TSLN");
      break;
    }
  }
  return font;
}

} // namespace

TEST(FontList, AFamilyOfTwoFoundriesIsOneNameWithoutATag) {
  QFile file(QString::fromLatin1(FontFile));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  ASSERT_GE(QFontDatabase::addApplicationFontFromData(fromAnotherFoundry(file.readAll())), 0);
  ASSERT_GT(QFontDatabase::families().filter(QStringLiteral("DejaVu Sans [")).size(), 1)
      << "the fixture does not make a second foundry";

  QStringList names;
  for (int i = 0; i < vb::Screen::FontCount(); ++i) names << vb::Screen::Fonts(i);
  EXPECT_EQ(names.count(QStringLiteral("DejaVu Sans")), 1);
  EXPECT_TRUE(names.filter(QStringLiteral("[")).isEmpty()) << names.join(", ").toStdString();

  // The font dialog lists the same names.
  QStringList listed;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (auto* list = dialog->findChild<QListWidget*>(QStringLiteral("FontList")))
      for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
    dialog->reject();
  });
  vb::FontChoice choice{QStringLiteral("DejaVu Sans"), 9};
  vb::fontDialog(choice, vb::cdlCFEffects | 1);
  EXPECT_EQ(listed, names);
}
