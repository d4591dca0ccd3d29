#pragma once

// The controls an input form is built from. Each carries what the reader
// found in the markup for the writer and the window, and a few add their own
// behaviour: the value box checks its number when it loses the focus, the
// file box opens a file dialog when pressed, link buttons and link pictures
// start an application link.

#include "shell/logic/Lib1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace kvl {

struct TFormItem;
struct TLinkField;
class TFORMIKForm;
class TChildHost;

// Controls that the window's keys and help look at: value and text boxes,
// file boxes and drop-downs.
inline constexpr int ValueBoxTag = 21;
inline constexpr int ChoiceBoxTag = 22;

// The input form a control belongs to, or nullptr.
TFORMIKForm* OwningForm(QWidget* widget);

// The item whose value box, drop-down or file box the control is, or
// nullptr for any other control.
const TFormItem* ItemOfControl(const QWidget* control);

// Starts application link n (1 to 4) with argument, or the argument itself
// as a command when n is outside 1..4. A link whose program is missing
// offers to browse for it; the program chosen becomes the link's setting in
// memory. host runs the command.
void StartApplicationLink(TChildHost& host, int linkNumber, const QString& argument);

// Label of an item. Labels raise no click events; a right click asks the
// window to show the item's line in the Source view.
class TDescriptor : public QLabel {
    Q_OBJECT
public:
    TDescriptor(QWidget* parent, const QFont& font, const QColor& color);

    bool InLayout = true;   // the label is the row for placing the next item
    TFormItem* Item = nullptr;

    void WMRButtonDown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// Value box of a value item (numeric) or free-text box of a text item.
class TInput : public QLineEdit {
    Q_OBJECT
public:
    explicit TInput(QWidget* parent);

    int Tag = ValueBoxTag;
    TFormItem* Item = nullptr;  // the model of the box's value
    QString RefusalShown;       // the text whose refusal was shown last

    // The check of a box that loses the focus. True when its text was
    // accepted (or left as it was); otherwise the error box has been shown
    // and the box has the focus back.
    bool Exit();

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// File box of a file item: pressing it opens a file dialog.
class TOpenFile : public QLineEdit {
    Q_OBJECT
public:
    explicit TOpenFile(QWidget* parent);

    int Tag = ChoiceBoxTag;
    TFormItem* Item = nullptr;  // the model of the box's file name

    void ShowOpenFileDlg();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// Drop-down of a list item.
class TFileInput : public QComboBox {
    Q_OBJECT
public:
    explicit TFileInput(QWidget* parent);

    int Tag = ChoiceBoxTag;
    bool Shown = true;          // it has a row: a display column of 1 or more
    TFormItem* Item = nullptr;  // the model of the list's choice
};

// Link button of a value or list item.
class TAppButton : public QToolButton {
    Q_OBJECT
public:
    explicit TAppButton(QWidget* parent);

    const TLinkField* Link = nullptr;   // its item's link

    void AppButtonClicked();
};

// Picture or link picture.
class TmyImage : public QLabel {
    Q_OBJECT
public:
    explicit TmyImage(QWidget* parent);

    int Tag = 0;                // 0 plain picture, 1 to 4 link, 99 command
    const TFormItem* Item = nullptr;   // the picture's item

    void StartBrowser();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace kvl
