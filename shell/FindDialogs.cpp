/*
 * Builds the non-modal find and replace dialogs. TReplaceDialog is TFindDialog built with
 * withReplace set, which adds the replace line, the Replace and Replace All buttons, and hides the
 * direction box. Options packs the check boxes and the direction into fr flags, and SetOptions
 * sets the controls from those flags. Find Next connects to FindNext. Cancel only hides the
 * dialog, so the same object and its settings last across every show.
 */
#include "shell/FindDialogs.h"

#include "shell/logic/SearchBuffer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kvl {

TFindDialog::TFindDialog(QWidget* parent)
    : TFindDialog(QStringLiteral("Find"), false, parent)
{
}

TFindDialog::TFindDialog(const QString& caption, bool withReplace, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    setModal(false);

    auto* boxes = new QGridLayout;
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindText"));
    auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
    findLabel->setBuddy(FindEdit);
    boxes->addWidget(findLabel, 0, 0);
    boxes->addWidget(FindEdit, 0, 1);
    if (withReplace) {
        ReplaceEdit = new QLineEdit(this);
        ReplaceEdit->setObjectName(QStringLiteral("ReplaceText"));
        auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
        replaceLabel->setBuddy(ReplaceEdit);
        boxes->addWidget(replaceLabel, 1, 0);
        boxes->addWidget(ReplaceEdit, 1, 1);
    }

    WholeWord = new QCheckBox(QStringLiteral("Whole word"), this);
    WholeWord->setObjectName(QStringLiteral("WholeWord"));
    MatchCase = new QCheckBox(QStringLiteral("Match case"), this);
    MatchCase->setObjectName(QStringLiteral("MatchCase"));
    auto* checks = new QVBoxLayout;
    checks->addWidget(WholeWord);
    checks->addWidget(MatchCase);

    Direction = new QGroupBox(QStringLiteral("Direction"), this);
    Up = new QRadioButton(QStringLiteral("&Up"), Direction);
    Up->setObjectName(QStringLiteral("Up"));
    Down = new QRadioButton(QStringLiteral("&Down"), Direction);
    Down->setObjectName(QStringLiteral("Down"));
    // A new dialog searches downwards until SetOptions says otherwise.
    Down->setChecked(true);
    auto* directionLayout = new QHBoxLayout(Direction);
    directionLayout->addWidget(Up);
    directionLayout->addWidget(Down);
    // The replace dialog always searches forwards: it offers no direction.
    Direction->setVisible(!withReplace);

    auto* options = new QHBoxLayout;
    options->addLayout(checks);
    options->addWidget(Direction);

    auto* left = new QVBoxLayout;
    left->addLayout(boxes);
    left->addLayout(options);
    left->addStretch();

    auto* buttons = new QVBoxLayout;
    FindNextButton = new QPushButton(QStringLiteral("&Find Next"), this);
    FindNextButton->setObjectName(QStringLiteral("FindNext"));
    // As the default button, Find Next is what Enter presses from the text box.
    FindNextButton->setDefault(true);
    buttons->addWidget(FindNextButton);
    if (withReplace) {
        ReplaceButton = new QPushButton(QStringLiteral("&Replace"), this);
        ReplaceButton->setObjectName(QStringLiteral("ReplaceButton"));
        ReplaceAllButton = new QPushButton(QStringLiteral("Replace &All"), this);
        ReplaceAllButton->setObjectName(QStringLiteral("ReplaceAll"));
        buttons->addWidget(ReplaceButton);
        buttons->addWidget(ReplaceAllButton);
    }
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("Cancel"));
    buttons->addWidget(CancelButton);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);
    // The dialog takes the size of its contents and keeps it: a window
    // manager then draws no resize border (openbox's grip strip under the
    // buttons), as the platform's own find and replace boxes have none.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(FindNextButton, &QPushButton::clicked, this, &TFindDialog::FindNext);
    // The dialog is hidden, not closed, so its text and options are still there the next time it
    // opens.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::hide);
}

void TFindDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each time the dialog is shown, the old search text is selected, so typing replaces it.
    FindEdit->selectAll();
    FindEdit->setFocus();
}

QString TFindDialog::FindText() const
{
    return FindEdit->text();
}

void TFindDialog::SetFindText(const QString& text)
{
    // When the text is already the same, setText is skipped so the line edit keeps its cursor,
    // selection and undo history.
    if (FindEdit->text() != text)
        FindEdit->setText(text);
}

int TFindDialog::Options() const
{
    int options = 0;
    // A non-null ReplaceEdit marks the replace dialog, which always reports frDown. Even after
    // SetOptions has checked its hidden Up button, it still gives frDown.
    if (ReplaceEdit || Down->isChecked())
        options |= frDown;
    if (MatchCase->isChecked())
        options |= frMatchCase;
    // A hidden Whole word box adds no flag, even while it is checked. SetWholeWordHidden(true)
    // therefore turns the option off and keeps the check for when the box is shown again.
    if (WholeWord->isChecked() && !WholeWord->isHidden())
        options |= frWholeWord;
    return options;
}

void TFindDialog::SetOptions(int options)
{
    Down->setChecked(options & frDown);
    // Up is set explicitly because Qt ignores unchecking a checked radio button in an exclusive
    // group. Without this line, frDown clear would leave Down checked.
    Up->setChecked(!(options & frDown));
    MatchCase->setChecked(options & frMatchCase);
    WholeWord->setChecked(options & frWholeWord);
}

void TFindDialog::SetWholeWordHidden(bool hidden)
{
    WholeWord->setHidden(hidden);
}

TReplaceDialog::TReplaceDialog(QWidget* parent)
    : TFindDialog(QStringLiteral("Replace"), true, parent)
{
    // These buttons exist only when withReplace is true, which this constructor always passes, so
    // they are non-null here.
    connect(ReplaceButton, &QPushButton::clicked, this, &TReplaceDialog::Replace);
    connect(ReplaceAllButton, &QPushButton::clicked, this, &TReplaceDialog::ReplaceAll);
}

QString TReplaceDialog::ReplaceText() const
{
    // ReplaceEdit is always created for the replace dialog, so this read needs no null check.
    return ReplaceEdit->text();
}

}  // namespace kvl
