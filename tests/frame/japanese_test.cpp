// What a learner reads in the dialogs and menus the lessons open is Japanese: Qt's own texts
// through Qt's Japanese translations, the font dialog our own with its effects; the programs carry
// their lesson's name and an icon of their own.
#include "platform/colors.h"
#include "platform/dialogs.h"
#include "platform/toolbox.h"
#include "tests/support/driver.h"
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The Latin words of a text, its keyboard mnemonics ("(&B)", "&") and a menu entry's shortcut
// ("\tCtrl+Z") left out, but for the few that a Japanese dialog shows as they are.
std::string englishWords(QString text) {
  text = text.section(QLatin1Char('\t'), 0, 0);
  text.remove(QRegularExpression(QStringLiteral("\\(&.\\)"))).remove(QLatin1Char('&'));
  QStringList words;
  auto it = QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).globalMatch(text);
  while (it.hasNext()) {
    const QString word = it.next().captured();
    if (word != QLatin1String("OK") && word != QLatin1String("HTML")) words << word;
  }
  return words.join(QLatin1Char(' ')).toStdString();
}

// Every text a shown dialog shows: its title, its labels, keys, check boxes and group titles (not
// the font sample, which shows letters of both kinds).
std::string englishIn(QWidget* dialog) {
  QStringList texts{dialog->windowTitle()};
  for (auto* label : dialog->findChildren<QLabel*>())
    if (label->isVisibleTo(dialog) && label->objectName() != QLatin1String("Sample")) texts << label->text();
  for (auto* button : dialog->findChildren<QAbstractButton*>())
    if (button->isVisibleTo(dialog)) texts << button->text();
  for (auto* group : dialog->findChildren<QGroupBox*>())
    if (group->isVisibleTo(dialog)) texts << group->title();
  std::string english;
  for (const QString& text : texts) english += englishWords(text);
  return english;
}

QDialog* shownDialog() { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }

// Runs what opens a modal dialog with the real dialogs, and look at the dialog once it shows.
void withRealDialogs(const std::function<void()>& open, const std::function<void(QDialog*)>& look) {
  vb::setDialogService(nullptr); // the standard one: the dialogs the programs show
  bool seen = false;
  QTimer::singleShot(0, [&] {
    QDialog* dialog = shownDialog();
    if (!dialog) return;
    seen = true;
    look(dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  open();
  EXPECT_TRUE(seen) << "no dialog was shown";
}

void clickMiddle(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

void clickRow(QListWidget* list, const QString& text) {
  const auto items = list->findItems(text, Qt::MatchExactly);
  ASSERT_FALSE(items.isEmpty()) << text.toStdString();
  list->scrollToItem(items.first());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
}

QPushButton* key(QDialog* dialog, const QString& text) {
  for (auto* button : dialog->findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

} // namespace

TEST(Japanese, TheColourDialogSpeaksJapanese) {
  LessonDriver d(QStringLiteral("hollimar"));
  d.choose(5, 2); // BackColor: the colour key
  withRealDialogs([&] { d.click("Command6"); }, [](QDialog* dialog) {
    EXPECT_NE(qobject_cast<QColorDialog*>(dialog), nullptr);
    EXPECT_EQ(englishIn(dialog), "");
  });
  vb::setDialogService(&d.dialogs);
}

TEST(Japanese, TheStockKeysOfTheBoxesAreJapanese) {
  const struct {
    int style;
    QStringList keys;
  } cases[] = {{vb::vbOKOnly, {"OK"}}, {vb::vbOKCancel, {"OK", "キャンセル"}}, {vb::vbYesNo, {"はい(&Y)", "いいえ(&N)"}}};
  for (const auto& c : cases) {
    QStringList shown;
    withRealDialogs([&] { vb::MsgBox(QStringLiteral("確認"), c.style | vb::vbQuestion, QStringLiteral("題")); },
                    [&](QDialog* dialog) {
                      for (auto* button : dialog->findChildren<QAbstractButton*>()) shown << button->text();
                      EXPECT_EQ(englishIn(dialog), "");
                    });
    shown.sort();
    QStringList keys = c.keys;
    keys.sort();
    EXPECT_EQ(shown.join(' ').toStdString(), keys.join(' ').toStdString()) << c.style;
  }
  // The input box (the TextBox lesson's search) has the same keys.
  withRealDialogs([] { vb::InputBox(QStringLiteral("検索文字列を入力してください。"), QStringLiteral("題")); },
                  [](QDialog* dialog) { EXPECT_EQ(englishIn(dialog), ""); });
  vb::setDialogService(nullptr);
}

TEST(Japanese, TheTextBoxesMenuSpeaksJapanese) {
  LessonDriver d(QStringLiteral("zenthric"));
  for (const char* box : {"Text10", "Text200"}) {
    // A right click in the middle of the box's text area: the button, then the menu's request
    // as the window system sends it.
    QWidget* w = d.widget(box);
    auto* scrolled = qobject_cast<QAbstractScrollArea*>(w);
    QWidget* area = scrolled ? scrolled->viewport() : w;
    const QPoint middle = area->rect().center();
    QTest::mouseClick(area, Qt::RightButton, {}, middle);
    QContextMenuEvent request(QContextMenuEvent::Mouse, middle, area->mapToGlobal(middle));
    QApplication::sendEvent(area, &request);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << box;
    QStringList offered;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) offered << a->text();
    menu->close();
    ASSERT_FALSE(offered.isEmpty()) << box;
    for (const QString& text : offered) EXPECT_EQ(englishWords(text), "") << box;
  }
}

// Records every window that shows, as the window system would see it open.
class ShownWindows : public QObject {
public:
  ShownWindows() { qApp->installEventFilter(this); }
  ~ShownWindows() override { qApp->removeEventFilter(this); }
  QStringList shown;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && w && w->isWindow())
      shown << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return false;
  }
};

TEST(Japanese, TheFontDialogOpensAsOneWindowWithItsEffectsInside) {
  LessonDriver d(QStringLiteral("belvastro"));
  d.choose(5, 1); // フォント: the font key opens the dialog with its effects
  for (int time = 1; time <= 2; ++time) {
    ShownWindows windows;
    withRealDialogs([&] { d.click("Command5"); }, [&](QDialog* dialog) {
      auto* effects = dialog->findChild<QCheckBox*>(QStringLiteral("Underline"));
      ASSERT_NE(effects, nullptr) << "not the font dialog";
      EXPECT_TRUE(effects->isVisibleTo(dialog));
      EXPECT_EQ(effects->window(), dialog);
      EXPECT_EQ(windows.shown, QStringList{QStringLiteral("FontDialog")}) << "opening " << time;
    });
  }
  vb::setDialogService(&d.dialogs);
}

TEST(Japanese, TheFontDialogOffersItsEffectsInJapanese) {
  LessonDriver d(QStringLiteral("belvastro"));
  d.choose(5, 1); // フォント: the font key opens the dialog with Flags 257
  withRealDialogs([&] { d.click("Command5"); }, [](QDialog* dialog) {
    EXPECT_EQ(englishIn(dialog), "");
    auto* fonts = dialog->findChild<QListWidget*>(QStringLiteral("FontList"));
    auto* styles = dialog->findChild<QListWidget*>(QStringLiteral("StyleList"));
    auto* sizes = dialog->findChild<QListWidget*>(QStringLiteral("SizeList"));
    auto* strikethru = dialog->findChild<QCheckBox*>(QStringLiteral("Strikethru"));
    auto* underline = dialog->findChild<QCheckBox*>(QStringLiteral("Underline"));
    auto* colour = dialog->findChild<QComboBox*>(QStringLiteral("ColourList"));
    ASSERT_TRUE(fonts && styles && sizes && strikethru && underline && colour) << "not the font dialog";
    EXPECT_TRUE(strikethru->isVisibleTo(dialog) && underline->isVisibleTo(dialog) && colour->isVisibleTo(dialog));
    // It starts at the font the key set, "ＭＳ Ｐゴシック", by the family that draws it.
    ASSERT_NE(fonts->currentItem(), nullptr);
    EXPECT_EQ(fonts->currentItem()->text(), QStringLiteral("IPAPGothic"));
    clickRow(fonts, QStringLiteral("IPAMincho"));
    clickRow(styles, QStringLiteral("太字"));
    clickRow(sizes, QStringLiteral("14"));
    clickMiddle(underline);
    clickMiddle(strikethru);
    EXPECT_TRUE(underline->isChecked() && strikethru->isChecked());
    colour->setCurrentIndex(colour->findText(QStringLiteral("赤")));
    clickMiddle(key(dialog, QStringLiteral("OK")));
  });
  EXPECT_EQ(d.prop("Picture10", "FontName").toString(), QStringLiteral("IPAMincho"));
  EXPECT_FLOAT_EQ(d.prop("Picture10", "FontSize").toFloat(), 14.0f);
  EXPECT_TRUE(d.prop("Picture10", "FontBold").toBool());
  EXPECT_FALSE(d.prop("Picture10", "FontItalic").toBool());
  EXPECT_TRUE(d.prop("Picture10", "FontUnderline").toBool());
  EXPECT_TRUE(d.prop("Picture10", "FontStrikethru").toBool());
  EXPECT_EQ(d.prop("Picture10", "ForeColor").toInt(), vb::vbRed);
  EXPECT_EQ(d.text("Text1"), QStringLiteral("IPAMincho"));

  // キャンセル: the key copies what the dialog held when it opened (the name the key set).
  withRealDialogs([&] { d.click("Command5"); }, [](QDialog* dialog) { clickMiddle(key(dialog, QStringLiteral("キャンセル"))); });
  EXPECT_EQ(d.text("Text1"), QStringLiteral("ＭＳ Ｐゴシック"));
  vb::setDialogService(&d.dialogs);
}

TEST(Japanese, EachProgramIsNamedAfterItsLessonWithAnIconOfItsOwn) {
  const struct {
    const char* program;
    const char* name;
  } cases[] = {{"hollimar", "CommandButton Tessalin"}, {"kestrune", "Form Tessalin"},
               {"belvastro", "Picture Tessalin"}, {"quorvane", "OLE Tessalin"}};
  for (const auto& c : cases) {
    LessonDriver d(QString::fromLatin1(c.program));
    EXPECT_EQ(QCoreApplication::applicationName(), QString::fromUtf8(c.name));
    EXPECT_FALSE(d.form().window()->windowIcon().isNull()) << c.program;
  }
}
