#pragma once

// Finding and typing into the controls of an input-form window, as the
// window tests of the forms do.

#include "forms/FormGroups.h"
#include "forms/Formik.h"

#include <QLineEdit>
#include <QString>
#include <QtTest>

namespace kvltest {

// The group box of the group, check-box group or radio group of that name.
inline kvl::Tmygroupbox* Box(kvl::TFORMIKForm* form, const QString& name)
{
    for (const auto& entry : form->Items) {
        if (entry->GroupBox && entry->Item.Kind >= kvl::fkGroup
            && entry->Item.Kind <= kvl::fkRadioGroup
            && entry->Item.GroupName.compare(name, Qt::CaseInsensitive) == 0)
            return entry->GroupBox;
    }
    return nullptr;
}

// The button of type T whose caption is that text.
template <typename T>
T* ButtonOf(kvl::TFORMIKForm* form, const QString& caption)
{
    for (T* button : form->ScrollContent->findChildren<T*>()) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

// A control's top in the form's content, or in its group box for a row of
// a group: rows outside groups stand in row bands, and bands, boxes and the
// rows of a box on pages, whose own tops are added.
inline int FormY(const QWidget* w)
{
    int y = w->y();
    for (const QWidget* parent = w->parentWidget();
         parent && (parent->objectName() == QLatin1String("RowBand")
                    || parent->objectName() == QLatin1String("FormPage"));
         parent = parent->parentWidget())
        y += parent->y();
    return y;
}

// Types text over the box's whole contents, as a user selecting it does.
inline void Retype(QLineEdit* box, const char* text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

}  // namespace kvltest
