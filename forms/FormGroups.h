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

    QList<QAbstractButton*> Buttons;    // check-box and radio groups only
    QString GroupName;
    int FullHeight = 0;                 // height when the group was closed
    bool InitiallyVisible = true;       // false after a hidden mark on its head
    bool IsRadio = false;
    int YShift = 0;                     // collected while arranging
    QWidget* Rows = nullptr;            // the layer that holds the box's rows
};

// What a check box or radio button controls: group names (upper-cased
// comparison) and whether each is shown (plain name) or hidden ("_" name)
// when the button is on.
struct TGroupNames {
    int GroupCount = 0;
    QStringList GroupNames;             // at most 20, each at most 60 characters
    QList<bool> ShowFlags;
};

class TGCheckBox : public QCheckBox, public TGroupNames {
    Q_OBJECT
public:
    explicit TGCheckBox(QWidget* parent);

    // Attaches the click handler; until then changing the state runs none.
    void Attach();
    void CheckBoxClicked();
};

class TGRadioButton : public QRadioButton, public TGroupNames {
    Q_OBJECT
public:
    explicit TGRadioButton(QWidget* parent);

    QList<QAbstractButton*>* Siblings = nullptr;   // the Buttons of its group
    bool Marked = false;                           // its line ended with //checked

    void Attach();
    // Selects or unselects the button; selecting runs the click handler
    // once attached, unselecting runs nothing.
    void SetChecked(bool on);
    void RadioButtonClicked();
};

}  // namespace kvl
