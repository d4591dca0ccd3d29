#include "forms/FormGroups.h"

#include "forms/FormControls.h"
#include "forms/Formik.h"

#include <algorithm>

namespace kvl {

Tmygroupbox::Tmygroupbox(QWidget* parent) : QGroupBox(parent) {}

TGCheckBox::TGCheckBox(QWidget* parent) : QCheckBox(parent) {}

void TGCheckBox::Attach()
{
    // Any change of the state runs the handler, whether the user or the
    // arranging of the form made it.
    connect(this, &QCheckBox::toggled, this, &TGCheckBox::CheckBoxClicked);
}

void TGCheckBox::CheckBoxClicked()
{
    TFORMIKForm* form = OwningForm(this);
    if (!form)
        return;
    const bool on = isChecked();
    const qsizetype count = Line ? std::min(Line->GroupNames.size(), Line->ShowFlags.size()) : 0;
    for (qsizetype i = 0; i < count; ++i)
        form->ShowGroup(Line->GroupNames.at(i), on == Line->ShowFlags.at(i));
    form->Document.ChoiceChanged = true;
    update();
}

TGRadioButton::TGRadioButton(QWidget* parent) : QRadioButton(parent) {}

void TGRadioButton::Attach()
{
    // A button that loses its selection changes nothing.
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButtonClicked();
    });
}

void TGRadioButton::SetChecked(bool on)
{
    if (!on && isChecked()) {
        // The selected button of an exclusive set cannot be unselected
        // directly; for that moment it leaves the set.
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
        return;
    }
    setChecked(on);
}

void TGRadioButton::RadioButtonClicked()
{
    TFORMIKForm* form = OwningForm(this);
    if (!form)
        return;
    const qsizetype count = Line ? std::min(Line->GroupNames.size(), Line->ShowFlags.size()) : 0;
    for (qsizetype i = 0; i < count; ++i)
        form->ShowGroup(Line->GroupNames.at(i), Line->ShowFlags.at(i));
    form->Document.ChoiceChanged = true;
    update();
}

}  // namespace kvl
