#pragma once

// The layout of an input form: every item gets its controls, placed row by
// row in a row band of the scroll box or in its group's box, as the window
// reads the form. The window arranges the whole afterwards.

#include "forms/logic/FormItem.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <QPoint>

#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

class QLineEdit;
class QWidget;

namespace kvl {

class TAppButton;
class TDescriptor;
class TFORMIKForm;
class Tmygroupbox;
struct TFormEntry;

// The placing of rows while the items are made. The window is hidden while
// its controls are made, and a control is not shown by itself: it shows
// with the page that holds it, and is polished in the style only then. A
// page of the content far from the screen is shown only when the form is
// scrolled near it, so that opening a form of many thousand rows shows,
// polishes and draws only the rows about the screen.
class TFormLayout {
public:
    explicit TFormLayout(TFORMIKForm& form);

    // Makes the controls of item index and places them below the rows made
    // so far; a group still open is closed first when the item lies
    // outside it.
    void Place(int index);
    // Closes the group open at the end of the form.
    void CloseGroup();

private:
    TFORMIKForm& Form;
    const int D;
    const int LH;
    int NextTop = 10;
    int OpenGroup = -1;   // item index of the open group

    // Measuring is the costly part of a large form: every slot font is
    // measured once per reading.
    struct Metrics {
        QFont font;
        QColor color;
        int h = 0;   // GetHeight
        int a = 0;   // aveCharWidth
    };
    // A form has a few fonts: a short list, searched without building a
    // key for each of the many look-ups. A deque keeps what it returned.
    std::deque<std::pair<TFontSlot, Metrics>> Measured;
    std::vector<int> LabelHeights;   // GetHeight of each item's label font
    // The labels made for the item being placed, with the heights of their
    // fonts: a few, where a table of every label of a large form would be
    // looked up far from where it was written.
    std::vector<std::pair<const QWidget*, int>> MadeLabels;


    const Metrics& Measure(const TFormSlots& formSlots, int slot);

    // The link buttons keep the application's font.
    int ButtonCharWidth();
    int ButtonA = -1;

    TFormEntry& At(int index);

    TDescriptor* MakeLabel(QWidget* parent, const TFormSlots& formSlots, int slot,
                           const QString& text);

    // Rows outside groups go into row bands of a few dozen rows each, a
    // new band after every box: no control has thousands of siblings to be
    // compared with when it is made, drawn or moved. While the form is
    // made a band covers the whole content, so that its rows stand in the
    // content's coordinates; MakeBands fits each band to its rows at the end.
    static constexpr int RowsPerBand = 40;
    QWidget* Band = nullptr;
    int BandRows = 0;

    // The bands, boxes and markers of the content, and the controls of a
    // box's rows, stand on pages of at most PageSize each, for the same
    // reason one level up: a control that is drawn is compared with every
    // sibling of each of its parents, and every control of a page is drawn
    // once when the page is shown. A page, too, covers its whole layer
    // while the form is made and is fitted to what it holds at the end.
    static constexpr int PageSize = 64;
    static constexpr int RowsPerWeight = 3;
    struct PageFill {
        QWidget* Page = nullptr;
        int Count = 0;
    };
    std::unordered_map<const QWidget*, PageFill> Pages;

    // weight: the controls that will stand on the page for this call.
    QWidget* PageOn(QWidget* layer, int weight = 1);

    QWidget* CurrentBand();

    // The controls of one row (a label, a box, its units and a link button
    // at most) stand on one page: asked again for the same item, the same
    // page is given.
    QWidget* ParentOf(const TFormItem& item);
    const TFormItem* PagedItem = nullptr;
    QWidget* ItemPage = nullptr;

    // The rows of a box stand on a plain layer of the box that has the
    // labels' font and colour (the box's own are those of its caption): a
    // control that takes them over needs no font of its own, and a
    // drop-down given a font or a palette builds its popup list at once.
    QWidget* RowsOf(Tmygroupbox* box, const TFormSlots& formSlots);

    // The row rule: where the next item's label goes, from the item above.
    void AdvanceFor(int index);

    // The box of the open group an item grows, or nullptr.
    Tmygroupbox* GrowingBox(const TFormItem& item);

    // The row's top in its parent: the open group's bottom, which grows by
    // the row, or NextTop outside groups.
    int RowTop(Tmygroupbox* box, int rowHeight);

    void Widen(Tmygroupbox* box, const QWidget* control, int room);



    TAppButton* MakeLinkButton(QWidget* parent, const TLinkField& link);

    void PlaceText(TFormEntry& entry);

    // Wide enough for the longest text its format gives within its bounds,
    // in either unit system (every digit as wide as the widest), and for
    // its text as read, inside the frame of the box.
    int ValueBoxWidth(const TFormItem& item, const Metrics& m, const QLineEdit* box);
    // Widths of the texts measured for value boxes, by font: the many
    // boxes of a large form share a few formats and bounds.
    std::unordered_map<const Metrics*, QHash<QString, int>> TextWidths;

    // Where a row's box starts: at its column, but never over its label's
    // text; a long label pushes the box to its right.
    static int RightOfLabel(const QWidget* label, int column, int charWidth);

    // A value or file row: its top, below what the row's box already holds,
    // and its label at the first tab. Returns the top.
    int StartLabelledRow(TFormEntry& entry, Tmygroupbox* box, const Metrics& m);

    // The end of a value or list row: its link button at linkAt, and the
    // row's group box widened to hold the label, control and link button.
    void FinishRow(TFormEntry& entry, Tmygroupbox* box, const QWidget* control, QPoint linkAt);

    void PlaceValue(TFormEntry& entry);

    void PlaceList(TFormEntry& entry);

    void PlaceFile(TFormEntry& entry);

    void PlacePicture(TFormEntry& entry);

    Tmygroupbox* MakeBox(const TFormItem& item);

    void PlaceGroup(TFormEntry& entry, int index);

    void PlaceButtonGroup(TFormEntry& entry);
};

}  // namespace kvl
