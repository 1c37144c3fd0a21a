/*
 * Builds a modal dialog from three edit-and-list columns, an effects box and a sample label, and
 * hands the result back through a FontChoice. The constructor fills the lists, lets showChoice
 * select the starting values and connects the change signals after that, so the sample is set once
 * at the end instead of at every step. The widgets hold the state: chosen reads them afresh for
 * the sample and for the result alike. What they cannot answer stays as it was in the FontChoice
 * passed in, and a cancelled dialog leaves the caller's choice untouched.
 */
#include "platform/fontdialog.h"
#include "platform/colors.h"
#include "platform/fonts.h"
#include "platform/qtdialogs.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace vb {

namespace {

// The order is a code that showChoice and chosen share: the row is 2 for bold plus 1 for italic,
// so row 3 is both. Another order would break both directions.
const char* const Styles[] = {"標準", "斜体", "太字", "太字 斜体"};
// Suggestions only: a size that is not here, such as 10.5, can be typed and is shown without a
// selected row.
const int Sizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

struct NamedColour {
  const char* name;
  // Red is the low byte and blue the high one: 0x0000FF is red, 0xFF0000 blue. Qt orders them the
  // other way, hence toQColor.
  Colour colour;
};
const NamedColour BasicColours[] = {
    {"黒", 0x000000},     {"栗色", 0x000080},   {"緑", 0x008000}, {"オリーブ", 0x008080},
    {"紺", 0x800000},     {"紫", 0x800080},     {"青緑", 0x808000}, {"灰色", 0x808080},
    {"銀色", 0xC0C0C0},   {"赤", 0x0000FF},     {"黄緑", 0x00FF00}, {"黄", 0x00FFFF},
    {"青", 0xFF0000},     {"赤紫", 0xFF00FF},   {"水色", 0xFFFF00}, {"白", 0xFFFFFF},
};

QListWidget* listBeside(QGridLayout* grid, int column, const char* caption, const char* name, QLineEdit* edit) {
  auto* list = new QListWidget;
  list->setObjectName(QString::fromLatin1(name));
  auto* label = new QLabel(QString::fromUtf8(caption));
  // Alt with the caption's marked letter moves the focus to the edit field, not to the list.
  label->setBuddy(edit);
  grid->addWidget(label, 0, column);
  grid->addWidget(edit, 1, column);
  grid->addWidget(list, 2, column);
  // The link runs one way: typing in the edit field does not move the list's row.
  QObject::connect(list, &QListWidget::currentTextChanged, edit, &QLineEdit::setText);
  return list;
}

class FontDialog : public QDialog {
public:
  FontDialog(const FontChoice& choice, bool effects) : QDialog(QApplication::activeWindow()) {
    setObjectName(QStringLiteral("FontDialog"));
    setWindowTitle(QStringLiteral("フォント"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    m_family = listBeside(grid, 0, "フォント名(&F):", "FontList", m_familyEdit);
    m_style = listBeside(grid, 1, "スタイル(&Y):", "StyleList", m_styleEdit);
    m_size = listBeside(grid, 2, "サイズ(&S):", "SizeList", m_sizeEdit);
    // Family and style are picked from the lists alone; the size field takes typing too, which is
    // why chosen reads that field and not the size list.
    m_familyEdit->setReadOnly(true);
    m_styleEdit->setReadOnly(true);
    m_family->addItems(fonts::screenFonts());
    for (const char* style : Styles) m_style->addItem(QString::fromUtf8(style));
    for (int size : Sizes) m_size->addItem(QString::number(size));

    auto* lower = new QHBoxLayout;
    layout->addLayout(lower);
    m_effects = new QGroupBox(QStringLiteral("文字飾り"));
    auto* effectsLayout = new QGridLayout(m_effects);
    effectsLayout->addWidget(m_strikethru, 0, 0, 1, 2, Qt::AlignLeft);
    effectsLayout->addWidget(m_underline, 1, 0, 1, 2, Qt::AlignLeft);
    auto* colourLabel = new QLabel(QStringLiteral("色(&C):"));
    colourLabel->setBuddy(m_colour);
    effectsLayout->addWidget(colourLabel, 2, 0);
    effectsLayout->addWidget(m_colour, 2, 1);
    m_strikethru->setObjectName(QStringLiteral("Strikethru"));
    m_underline->setObjectName(QStringLiteral("Underline"));
    m_colour->setObjectName(QStringLiteral("ColourList"));
    lower->addWidget(m_effects);
    m_effects->setVisible(effects); // in the dialog by now: shown before, it would open as a window of its own
    auto* sampleBox = new QGroupBox(QStringLiteral("サンプル"));
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    m_sample->setObjectName(QStringLiteral("Sample"));
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumSize(160, 48);
    sampleLayout->addWidget(m_sample);
    lower->addWidget(sampleBox, 1);

    layout->addWidget(okCancelKeys(*this));

    // The basic colours must be in before showChoice looks for the starting one, or it would be
    // added as a custom colour.
    for (const NamedColour& c : BasicColours) addColour(QString::fromUtf8(c.name), c.colour);
    showChoice(choice);
    connect(m_family, &QListWidget::currentRowChanged, this, &FontDialog::updateSample);
    connect(m_style, &QListWidget::currentRowChanged, this, &FontDialog::updateSample);
    // The edit field changes on typing and on a pick from the list, so this one signal covers
    // both.
    connect(m_sizeEdit, &QLineEdit::textChanged, this, &FontDialog::updateSample);
    connect(m_strikethru, &QCheckBox::toggled, this, &FontDialog::updateSample);
    connect(m_underline, &QCheckBox::toggled, this, &FontDialog::updateSample);
    connect(m_colour, &QComboBox::currentIndexChanged, this, &FontDialog::updateSample);
    updateSample();
  }

  // What the dialog holds; a size typed outside the run time's range keeps the one it started with.
  FontChoice chosen(FontChoice choice) const {
    // With no row selected, the name passed in is kept.
    if (m_family->currentItem()) choice.name = m_family->currentItem()->text();
    // Row 1 is italic, 2 bold, 3 both. A row of -1 would give neither, since -1 % 2 is -1 in C++.
    const int style = m_style->currentRow();
    choice.bold = style >= 2;
    choice.italic = style % 2 == 1;
    bool ok = false;
    const double size = m_sizeEdit->text().toDouble(&ok);
    // Empty or unreadable text leaves ok false; "nan" and "inf" do parse but fail the comparisons.
    if (ok && size >= 1 && size <= 2048) choice.size = Single(size);
    choice.strikethru = m_strikethru->isChecked();
    choice.underline = m_underline->isChecked();
    choice.colour = Colour(m_colour->currentData().toLongLong());
    return choice;
  }

private:
  void showChoice(const FontChoice& choice) {
    // The list holds installed names, so the alias is resolved first: "ＭＳ Ｐゴシック" selects
    // IPAPGothic, and OK then returns that name. Case does not count in this match.
    const auto families = m_family->findItems(fonts::installedFamily(choice.name), Qt::MatchFixedString);
    if (!families.isEmpty()) m_family->setCurrentItem(families.first());
    m_style->setCurrentRow((choice.bold ? 2 : 0) + (choice.italic ? 1 : 0));
    const String size = QString::number(double(choice.size));
    const auto sizes = m_size->findItems(size, Qt::MatchExactly);
    if (!sizes.isEmpty()) m_size->setCurrentItem(sizes.first());
    // Covers a size without a row of its own: 8.25 selects nothing but still shows in the field.
    m_sizeEdit->setText(size);
    m_strikethru->setChecked(choice.strikethru);
    m_underline->setChecked(choice.underline);
    int index = m_colour->findData(qlonglong(choice.colour));
    // A colour outside the basic ones gets an entry of its own, so OK can return it unchanged,
    // even while the effects box is hidden.
    if (index < 0) {
      addColour(QStringLiteral("カスタム"), choice.colour);
      index = m_colour->count() - 1;
    }
    m_colour->setCurrentIndex(index);
  }

  void addColour(const String& name, Colour colour) {
    QPixmap swatch(24, 12);
    swatch.fill(toQColor(colour));
    // The colour goes in as the item's data, the key showChoice searches by and chosen reads back;
    // the name is for show.
    m_colour->addItem(QIcon(swatch), name, qlonglong(colour));
  }

  void updateSample() {
    // Starts from a default FontChoice, not the caller's: while the typed size is unusable the
    // default's size is shown, or 9 if that is not above zero.
    const FontChoice c = chosen({});
    m_sample->setFont(fonts::toQFont(c.name, c.size > 0 ? c.size : 9, c.bold, c.italic, c.strikethru, c.underline));
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::WindowText, toQColor(c.colour));
    m_sample->setPalette(palette);
  }

  // The widgets with initialisers are made before the constructor's body runs, without a parent;
  // the dialog becomes their owner when a layout takes them in.
  QLineEdit* m_familyEdit = new QLineEdit;
  QLineEdit* m_styleEdit = new QLineEdit;
  QLineEdit* m_sizeEdit = new QLineEdit;
  QListWidget* m_family;
  QListWidget* m_style;
  QListWidget* m_size;
  QGroupBox* m_effects;
  QCheckBox* m_strikethru = new QCheckBox(QStringLiteral("取り消し線(&K)"));
  QCheckBox* m_underline = new QCheckBox(QStringLiteral("下線(&U)"));
  QComboBox* m_colour = new QComboBox;
  QLabel* m_sample = new QLabel(QStringLiteral("Aaあぁアァ亜宇"));
};

} // namespace

bool fontDialog(FontChoice& choice, int flags) {
  FontDialog d(choice, flags & cdlCFEffects);
  if (d.exec() != QDialog::Accepted) return false;
  // The old choice goes in as the base, so a field the dialog cannot read keeps its value.
  choice = d.chosen(choice);
  return true;
}

} // namespace vb
