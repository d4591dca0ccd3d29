#pragma once

// Group boxes of an input form and the check boxes and radio buttons that
// show and hide them by name.

#include "forms/logic/FormItem.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QList>
#include <QRadioButton>
#include <QStringList>

namespace kvl {

// A group, check-box group or radio group.
class Tmygroupbox : public QGroupBox {
    Q_OBJECT
public:
    explicit Tmygroupbox(QWidget* parent);

    // The group's item in the form's document: its name, caption and
    // whether it starts hidden.
    const TFormItem* Item = nullptr;
    QList<QAbstractButton*> Buttons;    // check-box and radio groups only
    int FullHeight = 0;                 // height when the group was closed
    int YShift = 0;                     // collected while arranging
    QWidget* Rows = nullptr;            // the layer that holds the box's rows
};

// A check box or radio button is bound to its line in the form's
// document: the groups it names (upper-cased comparison) and whether each
// is shown (plain name) or hidden ("_" name) when the button is on.
class TGCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TGCheckBox(QWidget* parent);

    const TGroupButton* Line = nullptr;

    // Attaches the click handler; until then changing the state runs none.
    void Attach();
    void CheckBoxClicked();
};

class TGRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TGRadioButton(QWidget* parent);

    const TGroupButton* Line = nullptr;            // its line ended with //checked: Marked
    QList<QAbstractButton*>* Siblings = nullptr;   // the Buttons of its group

    void Attach();
    // Selects or unselects the button; selecting runs the click handler
    // once attached, unselecting runs nothing.
    void SetChecked(bool on);
    void RadioButtonClicked();
};

}  // namespace kvl
