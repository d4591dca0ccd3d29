// The layout of an input form: every item gets its controls, placed row by
// row in a row band of the scroll box or in its group's box, and the whole
// is then arranged: widths, the link column, the starting states of the
// buttons, the shifts of the groups they hide, the right-aligned value
// column, the bands fitted to their rows.

#include "forms/FormControls.h"
#include "forms/FormGroups.h"
#include "forms/FormLayout.h"
#include "forms/Formik.h"
#include "forms/logic/FormModel.h"
#include "forms/logic/FormReader.h"
#include "shell/Compilin.h"
#include "shell/ChildHost.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include "platform/PathResolver.h"
#include "platform/Picture.h"
#include "shell/Lib1Widgets.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMdiArea>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <unordered_map>
#include <utility>

namespace kvl {

namespace {

constexpr int Margin = 2;            // digit widths left of every label
constexpr int GroupHeadHeight = 24;  // a group box before its first row
constexpr int ButtonPitch = 20;      // rows of check boxes and radio buttons
constexpr int TextColumns = 80;      // digit widths of a form's text line

bool IsRowKind(int kind)
{
    return kind <= fkPicture || kind == fkLinkPicture;
}

bool IsBoxKind(int kind)
{
    return kind == fkGroup || kind == fkCheckGroup || kind == fkRadioGroup;
}

int Right(const QWidget* w)
{
    return w->x() + w->width();
}

// A band or page made to cover its whole layer is fitted to what it holds,
// hidden controls included; the controls keep their places on the form.
void FitToChildren(QWidget* holder)
{
    const QList<QWidget*> held = holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    int top = 0;
    int bottom = 0;
    int right = 0;
    bool first = true;
    for (const QWidget* w : held) {
        top = first ? w->y() : std::min(top, w->y());
        bottom = first ? w->y() + w->height() : std::max(bottom, w->y() + w->height());
        right = std::max(right, Right(w));
        first = false;
    }
    for (QWidget* w : held)
        w->move(w->x(), w->y() - top);
    holder->setGeometry(0, holder->y() + top, right, std::max(bottom - top, 1));
}

// The page a band, box or control of the content stands on, or nullptr.
QWidget* PageHolding(const QWidget* w)
{
    QWidget* parent = w->parentWidget();
    return parent && IsFormPage(parent) ? parent : nullptr;
}

// Setting a font or a palette costs a change event (a drop-down even
// builds its list for it): only what differs from the inherited is set.
void ApplyFont(QWidget* w, const QFont& font)
{
    const QFont& now = w->font();
    // Compared by what shows: a drop-down given a font makes its whole
    // popup list at once, which a large form must not pay for each list.
    if (now.family() != font.family() || now.pointSizeF() != font.pointSizeF()
        || now.bold() != font.bold() || now.italic() != font.italic()
        || now.underline() != font.underline())
        w->setFont(font);
}

void SetTextColor(QWidget* w, const QColor& color)
{
    if (w->palette().color(QPalette::WindowText) == color
        && w->palette().color(QPalette::Text) == color
        && w->palette().color(QPalette::ButtonText) == color)
        return;
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    w->setPalette(palette);
}

// A quoted picture text drawn as a picture: as wide as the text and two
// blanks and as high as the text + 5, the text in blue italics at (5, 5).
QPixmap DrawTextPicture(const QString& text)
{
    const QFont plain = QApplication::font();
    const QFontMetrics metrics(plain);
    const int width = std::max(1, metrics.horizontalAdvance(text + QStringLiteral("  ")));
    const int height = metrics.height() + 5;
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    QFont italic = plain;
    italic.setItalic(true);
    painter.setFont(italic);
    painter.setPen(Qt::blue);
    painter.drawText(5, 5 + QFontMetrics(italic).ascent(), text);
    return pixmap;
}

// The picture of a link button: the Setup dialog's button of its link, or
// its own bitmap, or the default picture.
QIcon LinkButtonIcon(const TLinkField& link, const TChildHost& host)
{
    const auto glyph = [&host](int index) { return host.LinkGlyph(index); };
    if (link.LinkNumber >= 1 && link.LinkNumber <= 4)
        return glyph(link.LinkNumber);
    if (!link.BitmapFile.isEmpty()) {
        const QString path = resolvePath(link.BitmapFile);
        const QImage picture = LoadPictureOrTell(path, 96, link.BitmapFile);
        if (!picture.isNull())
            return QIcon(QPixmap::fromImage(picture));
    }
    return glyph(0);
}

// The box edits the model of its item: every text the user gives it.
void AttachModel(TInput* input, TFormItem& item, TFORMIKForm& form)
{
    input->Item = &item;
    TFormItem* model = &item;
    TFORMIKForm* owner = &form;
    QObject::connect(input, &QLineEdit::textEdited, input, [model, owner](const QString& text) {
        owner->BoxTextChanged(*model, text);
    });
}

}  // namespace

bool IsFormPage(const QObject* object)
{
    return object->isWidgetType() && object->objectName() == QLatin1String("FormPage");
}

TFormEntry& TFormLayout::At(int index)
{
    return *Form.Items[size_t(index)];
}

TFormLayout::TFormLayout(TFORMIKForm& form)
    : Form(form), D(form.DigitWidth), LH(form.LineHeight), LabelHeights(form.Items.size())
{
}

const TFormLayout::Metrics& TFormLayout::Measure(const TFormSlots& formSlots, int slot)
{
    const TFontSlot& s = formSlots.Font(slot);
    // The alignment does not change the font.
    for (const auto& [measured, metrics] : Measured) {
        if (measured.Size == s.Size && measured.Style == s.Style
            && measured.Color == s.Color && measured.Name == s.Name)
            return metrics;
    }
    Metrics m;
    m.font = TFORMIKForm::SlotFont(formSlots, slot);
    m.color = ColorToQColor(s.Color);
    m.h = TFORMIKForm::GetHeight(m.font);
    m.a = TFORMIKForm::aveCharWidth(m.font);
    return Measured.emplace_back(s, m).second;
}

// The link buttons keep the application's font.
int TFormLayout::ButtonCharWidth()
{
    if (ButtonA < 0)
        ButtonA = TFORMIKForm::aveCharWidth(QApplication::font());
    return ButtonA;
}

TDescriptor* TFormLayout::MakeLabel(QWidget* parent, const TFormSlots& formSlots, int slot,
                                    const QString& text)
{
    const Metrics& m = Measure(formSlots, slot);
    auto* label = new TDescriptor(parent, m.font, m.color);
    MadeLabels.emplace_back(label, m.h);
    label->setText(text);
    return label;
}

// weight: the controls that will stand on the page for this call.
QWidget* TFormLayout::PageOn(QWidget* layer, int weight)
{
    PageFill& fill = Pages[layer];
    if (!fill.Page || fill.Count + weight > PageSize) {
        fill.Page = new QWidget(layer);
        fill.Page->setObjectName(QStringLiteral("FormPage"));
        fill.Page->setGeometry(0, 0, QWIDGETSIZE_MAX / 2, QWIDGETSIZE_MAX / 2);
        // A page of the content is shown when the form is scrolled near
        // it: made hidden, it is passed over when the form is shown.
        fill.Page->setVisible(layer != Form.ScrollContent);
        fill.Count = 0;
    }
    fill.Count += weight;
    return fill.Page;
}

QWidget* TFormLayout::CurrentBand()
{
    if (!Band || BandRows == RowsPerBand) {
        Band = new QWidget(PageOn(Form.ScrollContent));
        Band->setObjectName(QStringLiteral("RowBand"));
        Band->setGeometry(0, 0, QWIDGETSIZE_MAX / 2, QWIDGETSIZE_MAX / 2);
        Band->show();
        BandRows = 0;
    }
    return Band;
}

// The controls of one row (a label, a box, its units and a link button
// at most) stand on one page: asked again for the same item, the same
// page is given.
QWidget* TFormLayout::ParentOf(const TFormItem& item)
{
    if (item.ParentIndex < 0 && Band)
        return Band;
    if (&item != PagedItem) {
        PagedItem = &item;
        Tmygroupbox* box = item.ParentIndex >= 0 ? At(item.ParentIndex).GroupBox : nullptr;
        ItemPage = PageOn(box ? RowsOf(box, item.Slots) : Form.ScrollContent, 4);
    }
    return ItemPage;
}

// The rows of a box stand on a plain layer of the box that has the
// labels' font and colour (the box's own are those of its caption): a
// control that takes them over needs no font of its own, and a
// drop-down given a font or a palette builds its popup list at once.
QWidget* TFormLayout::RowsOf(Tmygroupbox* box, const TFormSlots& formSlots)
{
    if (!box->Rows) {
        const Metrics& m = Measure(formSlots, 2);
        box->Rows = new QWidget(box);
        box->Rows->setObjectName(QStringLiteral("GroupRows"));
        box->Rows->setFont(m.font);
        QPalette palette = box->Rows->palette();
        palette.setColor(QPalette::WindowText, m.color);
        palette.setColor(QPalette::Text, m.color);
        palette.setColor(QPalette::ButtonText, m.color);
        box->Rows->setPalette(palette);
        box->Rows->setGeometry(0, 0, QWIDGETSIZE_MAX / 2, QWIDGETSIZE_MAX / 2);
        box->Rows->show();
    }
    return box->Rows;
}

// The row rule: where the next item's label goes, from the item above.
void TFormLayout::AdvanceFor(int index)
{
    if (index == 0) {
        NextTop = 10;
        return;
    }
    const TFormEntry& tail = At(index - 1);
    if (!tail.LabelCtl || !tail.LabelCtl->InLayout)
        return;
    const int kind = At(index).Item.Kind;
    const int top = tail.LabelCtl->y();
    const int height = LabelHeights[size_t(index - 1)];
    const bool inGroup = tail.Item.InGroup && tail.Item.Kind != fkGroup && tail.GroupBox;
    const int boxTop = inGroup ? tail.GroupBox->y() : 0;
    switch (kind) {
    case fkText:
        NextTop = top + height * 5 / 4 + (inGroup ? boxTop + LH / 2 : 0);
        break;
    case fkValue:
    case fkList:
    case fkFile:
        NextTop = top + height * 5 / 4 + (inGroup ? boxTop + LH : 0);
        break;
    case fkPicture:
    case fkLinkPicture:
        NextTop = inGroup ? NextTop + LH + LH / 2 : top + LH + LH / 2;
        break;
    default:
        if (tail.Item.Kind != fkGroup)
            NextTop = top + LH + LH / 2 + (inGroup ? boxTop + LH / 2 : 0);
        break;
    }
}

// The box of the open group an item grows, or nullptr.
Tmygroupbox* TFormLayout::GrowingBox(const TFormItem& item)
{
    if (!item.InGroup || !IsRowKind(item.Kind) || item.GroupIndex < 0)
        return nullptr;
    return At(item.GroupIndex).GroupBox;
}

// The row's top in its parent: the open group's bottom, which grows by
// the row, or NextTop outside groups.
int TFormLayout::RowTop(Tmygroupbox* box, int rowHeight)
{
    if (!box)
        return NextTop;
    const int top = box->height();
    box->resize(box->width(), top + rowHeight);
    return top;
}

void TFormLayout::Widen(Tmygroupbox* box, const QWidget* control, int room)
{
    if (box && control && !control->isHidden())
        box->resize(std::max(box->width(), Right(control) + room), box->height());
}

void TFormLayout::CloseGroup()
{
    if (OpenGroup < 0)
        return;
    TFormEntry& group = At(OpenGroup);
    OpenGroup = -1;
    Tmygroupbox* box = group.GroupBox;
    if (box->height() == GroupHeadHeight) {
        box->hide();
        box->resize(box->width(), 0);
    } else {
        box->resize(box->width(), box->height() + 5);
    }
    box->FullHeight = box->height();
    Form.ContentWidth = std::max(Form.ContentWidth, box->width());
    group.LabelCtl->move(-10, box->y() + box->height() - LH);
}

void TFormLayout::Place(int index)
{
    TFormEntry& entry = At(index);
    const TFormItem& item = entry.Item;
    MadeLabels.clear();
    if (OpenGroup >= 0
        && (item.Kind == fkGroup
            || (IsRowKind(item.Kind) && !(item.InGroup && item.GroupIndex == OpenGroup))))
        CloseGroup();
    AdvanceFor(index);
    if (IsBoxKind(item.Kind)) {
        Band = nullptr;
    } else if (item.ParentIndex < 0) {
        entry.Band = CurrentBand();
        ++BandRows;
        // A page is shown as a whole when the form is scrolled near it:
        // every few rows of a band weigh one more on its page, so that a
        // page of rows alone stays a few screens high.
        PageFill& fill = Pages[Form.ScrollContent];
        if (BandRows % RowsPerWeight == 0 && fill.Page == Band->parentWidget())
            ++fill.Count;
    }
    switch (item.Kind) {
    case fkText: PlaceText(entry); break;
    case fkValue: PlaceValue(entry); break;
    case fkList: PlaceList(entry); break;
    case fkFile: PlaceFile(entry); break;
    case fkPicture:
    case fkLinkPicture: PlacePicture(entry); break;
    case fkGroup: PlaceGroup(entry, index); break;
    case fkCheckGroup:
    case fkRadioGroup: PlaceButtonGroup(entry); break;
    default: break;
    }
    if (entry.LabelCtl) {
        entry.LabelCtl->Item = &entry.Item;
        for (const auto& [label, height] : MadeLabels) {
            if (label == entry.LabelCtl)
                LabelHeights[size_t(index)] = height;
        }
    }
    if (entry.UnitsCtl)
        entry.UnitsCtl->Item = &entry.Item;
}

TAppButton* TFormLayout::MakeLinkButton(QWidget* parent, const TLinkField& link)
{
    auto* button = new TAppButton(parent);
    button->Link = &link;
    button->setToolTip(link.Argument);
    button->setIcon(LinkButtonIcon(link, Form.Host()));
    button->setIconSize(QSize(16, 16));
    button->resize(Form.myAppButton1->width(), LH + 2);
    return button;
}

void TFormLayout::PlaceText(TFormEntry& entry)
{
    const TFormItem& item = entry.Item;
    QWidget* parent = ParentOf(item);
    Tmygroupbox* box = GrowingBox(item);
    entry.GroupBox = box;
    const Metrics& m = Measure(item.Slots, 1);
    const QFont& font = m.font;
    const int h = m.h;
    const int align = item.Slots.Font(1).Align;
    const int tab0 = item.Tabs[0];
    auto* label = MakeLabel(parent, item.Slots, 1, item.Label);
    entry.LabelCtl = label;
    label->setAlignment((align == saRight    ? Qt::AlignRight
                         : align == saCenter ? Qt::AlignHCenter
                                             : Qt::AlignLeft)
                        | Qt::AlignVCenter);
    int left = align == saLeft ? Margin * D + tab0 : Margin * D;
    int width = TextColumns * D - left;
    if (!item.HasValue && align == saCenter) {
        left = Margin * D;
        width = Form.ScrollBox->viewport()->width() - 1 - left;
    }
    const int top = RowTop(box, h);
    label->setGeometry(left, top, std::max(width, 0), h);
    entry.ItemHeight = LH + 4;
    if (item.HasValue) {
        auto* input = new TInput(parent);
        entry.ValueBox = input;
        ApplyFont(input, font);
        SetTextColor(input, m.color);
        // A text without characters limits nothing.
        if (!item.TextValue.isEmpty())
            input->setMaxLength(2 * int(item.TextValue.size()));
        input->setText(item.TextValue);
        input->setModified(false);
        AttachModel(input, entry.Item, Form);
        const int boxWidth = TFORMIKForm::GetWidth(font, item.TextValue);
        int boxLeft = 0;
        if (item.Tabs[1] >= 0 || align == saLeft) {
            boxLeft = item.Tabs[1] >= 0 ? item.Tabs[1]
                                        : (int(item.Label.size()) + 1) * m.a + Margin * D + tab0;
            // The label's control runs on to the form's width; its text
            // is what the box must not cover.
            if (align == saLeft)
                boxLeft = std::max(boxLeft, left + QFontMetrics(font).horizontalAdvance(
                                                       item.Label) + m.a / 2);
        } else {
            const int labelWidth = TFORMIKForm::GetWidth(font, item.Label);
            int labelLeft = TextColumns * D - labelWidth - boxWidth;
            if (align == saCenter)
                labelLeft /= 2;
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            label->setGeometry(labelLeft, top, labelWidth, h);
            boxLeft = Margin * D + labelLeft + labelWidth;
        }
        // Two pixels more than the text, as the value boxes have, so
        // that the box's frame does not cut the text.
        input->setGeometry(boxLeft, top, boxWidth, h + 2);
        input->setCursorPosition(0);
    }
    if (box && !item.Label.isEmpty())
        Widen(box, label, 20);
}

// Wide enough for the longest text its format gives within its bounds,
// in either unit system (every digit as wide as the widest), and for
// its text as read, inside the frame of the box.
int TFormLayout::ValueBoxWidth(const TFormItem& item, const Metrics& m, const QLineEdit* box)
{
    QStringList texts{item.ValueText};
    for (int system : {1, 2}) {
        for (long double bound : {item.MinValue, item.MaxValue}) {
            texts << FormatReal(item.Format,
                                ToShownUnits(bound, item.Offset, item.Factor, system));
        }
    }
    QHash<QString, int>& measured = TextWidths[&m];
    int widest = 0;
    for (QString text : texts) {
        for (QChar& c : text) {
            if (c.isDigit())
                c = QLatin1Char('8');
        }
        auto found = measured.constFind(text);
        if (found == measured.constEnd())
            found = measured.insert(text, QFontMetrics(m.font).horizontalAdvance(text));
        widest = std::max(widest, *found);
    }
    // The frame and the margins of the text inside it, and the caret.
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    return widest + 2 * frame + 2 * 2 + 2;
}

// Where a row's box starts: at its column, but never over its label's
// text; a long label pushes the box to its right.
int TFormLayout::RightOfLabel(const QWidget* label, int column, int charWidth)
{
    return label ? std::max(column, Right(label) + charWidth / 2) : column;
}

// A value or file row: its top, below what the row's box already holds,
// and its label at the first tab. Returns the top.
int TFormLayout::StartLabelledRow(TFormEntry& entry, Tmygroupbox* box, const Metrics& m)
{
    const TFormItem& item = entry.Item;
    const int top = RowTop(box, (m.h + 2) * 5 / 4);
    auto* label = MakeLabel(ParentOf(item), item.Slots, 2, item.Label);
    entry.LabelCtl = label;
    label->setGeometry(Margin * D + item.Tabs[0], top,
                       QFontMetrics(m.font).horizontalAdvance(item.Label), m.h + 2);
    entry.ItemHeight = LH;
    return top;
}

// The end of a value or list row: its link button at linkAt, and the
// row's group box widened to hold the label, control and link button.
void TFormLayout::FinishRow(TFormEntry& entry, Tmygroupbox* box, const QWidget* control,
                            QPoint linkAt)
{
    const TFormItem& item = entry.Item;
    if (item.Link.Present) {
        entry.LinkButton = MakeLinkButton(ParentOf(item), item.Link);
        entry.LinkButton->move(linkAt);
    }
    if (box) {
        if (!item.Label.isEmpty())
            Widen(box, entry.LabelCtl, 20);
        Widen(box, control, 20);
        Widen(box, entry.LinkButton, 20);
    }
}

void TFormLayout::PlaceValue(TFormEntry& entry)
{
    const TFormItem& item = entry.Item;
    QWidget* parent = ParentOf(item);
    Tmygroupbox* box = GrowingBox(item);
    entry.GroupBox = box;
    const Metrics& m = Measure(item.Slots, 2);
    const QFont& font = m.font;
    const int h = m.h;
    const int a = m.a;
    const int top = StartLabelledRow(entry, box, m);

    auto* input = new TInput(parent);
    entry.ValueBox = input;
    ApplyFont(input, font);
    SetTextColor(input, m.color);
    // A value kept as written (no number) may be longer than a number.
    input->setMaxLength(std::max(25, int(item.ValueText.size())));
    input->setText(item.BoxText);
    input->setModified(false);
    AttachModel(input, entry.Item, Form);
    const int boxLeft = RightOfLabel(
        entry.LabelCtl, item.Tabs[2] >= 0 ? item.Tabs[2] : (int(item.Label.size()) + 1) * a, a);
    input->setGeometry(boxLeft, top, std::max(10 * a, ValueBoxWidth(item, m, input)),
                       h + 2);
    // A long number shows its start, as it is read.
    input->setCursorPosition(0);

    const Metrics& u = Measure(item.Slots, 3);
    const QString units = ShownUnits(item, Form.Document.UnitSystem);
    auto* unitsLabel = MakeLabel(parent, item.Slots, 3, units);
    entry.UnitsCtl = unitsLabel;
    // Wide enough for the units of either system: a switch never cuts
    // them.
    entry.UnitsWidth = std::max(QFontMetrics(u.font).horizontalAdvance(item.Units1),
                                QFontMetrics(u.font).horizontalAdvance(item.Units2));
    unitsLabel->setGeometry(Right(input) + u.a, top, entry.UnitsWidth, u.h + 2);
    FinishRow(entry, box, unitsLabel,
              QPoint(Right(input) + ButtonCharWidth() + entry.UnitsWidth + 10, top - 1));
}

void TFormLayout::PlaceList(TFormEntry& entry)
{
    const TFormItem& item = entry.Item;
    QWidget* parent = ParentOf(item);
    Tmygroupbox* box = GrowingBox(item);
    entry.GroupBox = box;
    const Metrics& m = Measure(item.Slots, 2);
    const QFont& font = m.font;
    const int h = m.h;
    const bool shown = item.DisplayColumn >= 1;
    const int top = RowTop(box, shown ? (h + 4) * 4 / 3 : 0);
    auto* label = MakeLabel(parent, item.Slots, 2, shown ? item.Label : QString());
    entry.LabelCtl = label;
    entry.ItemHeight = LH;
    auto* combo = new TFileInput(parent);
    entry.ListCombo = combo;
    combo->Shown = shown;
    combo->Item = &entry.Item;
    ApplyFont(combo, font);
    SetTextColor(combo, m.color);
    if (!shown) {
        // The value follows another list on the same file: no row.
        label->InLayout = false;
        label->setGeometry(Margin * D + item.Tabs[0], top, 0, 0);
        combo->hide();
        return;
    }
    label->setGeometry(Margin * D + item.Tabs[0], top,
                       QFontMetrics(font).horizontalAdvance(item.Label), h + 4);
    int widest = 0;
    for (const QString& text : item.Entries)
        widest = std::max(widest, TFORMIKForm::GetWidth(font, text));
    combo->addItems(item.Entries);
    if (item.FoundIndex >= 0 && item.FoundIndex < combo->count())
        combo->setCurrentIndex(item.FoundIndex);
    entry.Item.SelectedIndex = combo->currentIndex();
    TFormItem* model = &entry.Item;
    TFormDocument* document = &Form.Document;
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                     [model, document](int index) { document->SetChoice(*model, index); });
    const int left = RightOfLabel(
        label, item.Tabs[2] >= 0 ? item.Tabs[2] : (int(item.Label.size()) + 2) * m.a, m.a);
    // A pixel above its label, not more: the row above keeps its frame.
    combo->setGeometry(left, top - 1, widest + 20, h + 4);
    FinishRow(entry, box, combo, QPoint(Right(combo) + 10, combo->y()));
}

void TFormLayout::PlaceFile(TFormEntry& entry)
{
    const TFormItem& item = entry.Item;
    QWidget* parent = ParentOf(item);
    Tmygroupbox* box = GrowingBox(item);
    entry.GroupBox = box;
    const Metrics& m = Measure(item.Slots, 2);
    const QFont& font = m.font;
    const int h = m.h;
    const int top = StartLabelledRow(entry, box, m);
    auto* fileBox = new TOpenFile(parent);
    entry.FileBox = fileBox;
    fileBox->Item = &entry.Item;
    ApplyFont(fileBox, font);
    SetTextColor(fileBox, m.color);
    fileBox->setText(item.FileName);
    fileBox->setCursorPosition(0);   // a long name shows its start
    fileBox->setModified(false);
    const int left = RightOfLabel(
        entry.LabelCtl, item.Tabs[2] >= 0 ? item.Tabs[2] : (int(item.Label.size()) + 2) * D,
        m.a);
    // Wide enough for the whole name, capitals included, and its frame.
    fileBox->setGeometry(left, top,
                         std::max((int(item.FileName.size()) + 1) * m.a,
                                  TFORMIKForm::GetWidth(font, item.FileName) + 6),
                         h + 2);
    if (box && !item.Label.isEmpty())
        Widen(box, entry.LabelCtl, 20);
}

void TFormLayout::PlacePicture(TFormEntry& entry)
{
    const TFormItem& item = entry.Item;
    QWidget* parent = ParentOf(item);
    Tmygroupbox* box = GrowingBox(item);
    entry.GroupBox = box;
    QPixmap pixmap;
    if (item.IsText) {
        pixmap = DrawTextPicture(item.PictureText);
    } else {
        PictureFile file;
        const PictureResult loaded =
            LoadPictureFile(item.PicturePath, parent->logicalDpiX(), file);
        if (loaded == PictureResult::TooLarge)
            ShowKindMessage(PictureMessage(loaded, item.FileOrText), mkError, true);
        else if (loaded != PictureResult::Ok)
            ShowKindMessage(QStringLiteral("Figure file ") + item.FileOrText
                                + QStringLiteral(" could not be read"),
                            mkError, true);
        else
            pixmap = QPixmap::fromImage(file.Image);
    }
    auto* picture = new TmyImage(parent);
    entry.PictureCtl = picture;
    picture->Item = &item;
    picture->Tag = item.Kind == fkLinkPicture ? item.LinkNumber : 0;
    picture->setPixmap(pixmap);
    const int w = pixmap.width();
    const int h = pixmap.height();
    entry.ItemHeight = h;
    int left = 5;
    if (item.PictureAlign == 1)
        left = (TextColumns * D - w) / 2 + Margin * D;
    else if (item.PictureAlign == 2)
        left = TextColumns * D - w - 5;
    const int top = RowTop(box, h + LH / 2);
    picture->setGeometry(std::max(left, 0), top, w, h);
    Form.ContentWidth = std::max(Form.ContentWidth, w);
    if (item.Kind == fkLinkPicture) {
        picture->setToolTip(item.Argument);
        picture->setCursor(Qt::PointingHandCursor);
    }
    auto* marker = MakeLabel(parent, item.Slots, 2, QString());
    entry.LabelCtl = marker;
    marker->setGeometry(-10, top + h - LH, 1, LH);
    if (box && Right(picture) + 20 > box->width())
        box->resize(std::max(box->width(), Right(picture) + 5), box->height());
}

Tmygroupbox* TFormLayout::MakeBox(const TFormItem& item)
{
    auto* box = new Tmygroupbox(PageOn(Form.ScrollContent));
    box->Item = &item;
    box->setTitle(item.Caption);
    const Metrics& m = Measure(item.Slots, 1);
    ApplyFont(box, m.font);
    SetTextColor(box, m.color);
    const int width = Form.ContentWidth > 0 ? Form.ContentWidth : TextColumns * D;
    box->setGeometry(Margin * D, NextTop, width, GroupHeadHeight);
    box->show();
    return box;
}

void TFormLayout::PlaceGroup(TFormEntry& entry, int index)
{
    const TFormItem& item = entry.Item;
    Tmygroupbox* box = MakeBox(item);
    entry.GroupBox = box;
    if (item.HasBoxColor) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, ColorToQColor(item.BoxColor));
        box->setPalette(palette);
        box->setAutoFillBackground(true);
    }
    auto* marker = MakeLabel(PageOn(Form.ScrollContent), item.Slots, 1, QStringLiteral("x"));
    entry.LabelCtl = marker;
    marker->setGeometry(-10, box->y() + box->height() - LH, 1, LH);
    OpenGroup = index;
}

void TFormLayout::PlaceButtonGroup(TFormEntry& entry)
{
    const TFormItem& item = entry.Item;
    Tmygroupbox* box = MakeBox(item);
    entry.GroupBox = box;
    const int h0 = std::abs(QFontInfo(box->font()).pixelSize()) - LH;
    const Metrics& m = Measure(item.Slots, 2);
    const QFont& buttonFont = m.font;
    const QColor& buttonColor = m.color;
    const int a = m.a;
    for (const TGroupButton& line : item.Buttons) {
        QAbstractButton* button = nullptr;
        if (item.Kind == fkRadioGroup) {
            auto* radio = new TGRadioButton(box);
            radio->Siblings = &box->Buttons;
            radio->Line = &line;
            button = radio;
        } else {
            auto* check = new TGCheckBox(box);
            check->Line = &line;
            button = check;
        }
        button->setText(line.Caption);
        ApplyFont(button, buttonFont);
        SetTextColor(button, buttonColor);
        box->Buttons.append(button);
        const int width = (int(line.Caption.size()) + 5) * a;
        button->setGeometry(10, int(box->Buttons.size()) * ButtonPitch + h0, width,
                            ButtonPitch);
        if (width > box->width())
            box->resize(width + 20, box->height());
        // Checked before the handler is attached: this runs no handler.
        button->setChecked(true);
        // The model follows every change of the button's state.
        TFormItem* model = &entry.Item;
        const qsizetype index = box->Buttons.size() - 1;
        model->Buttons[index].On = true;
        QObject::connect(button, &QAbstractButton::toggled, button,
                         [model, index](bool on) { model->Buttons[index].On = on; });
        if (auto* radio = qobject_cast<TGRadioButton*>(button))
            radio->Attach();
        else
            static_cast<TGCheckBox*>(button)->Attach();
    }
    box->resize(box->width(),
                int(box->Buttons.size()) * ButtonPitch + GroupHeadHeight + h0);
    box->FullHeight = box->height();
    auto* marker = MakeLabel(PageOn(Form.ScrollContent), item.Slots, 2, QStringLiteral("x"));
    entry.LabelCtl = marker;
    marker->setGeometry(-10, box->y() + box->height() - LH, 1, LH);
}

// ---------------------------------------------------------------- placing

void TFORMIKForm::PlaceItems()
{
    TFormLayout layout(*this);
    for (int i = 0; i < int(Items.size()); ++i) {
        layout.Place(i);
        // Qt notes each new control for a later layout pass and looks
        // through all notes so far for one to merge with: handed over now
        // and then, the notes stay few and the making stays linear. All of
        // them are handed over at once: a pass for some kinds only leaves
        // the handled notes in Qt's queue, for every later pass to step over
        // again. These are the controls' own notes; no user event is
        // handled here.
        // A new control also asks to be polished in the style, which would
        // polish every control of a large form now; one that is never
        // shown is left as it is, and one that is shown is polished then.
        if (i % 256 == 255) {
            QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
            QCoreApplication::sendPostedEvents();
        }
    }
    layout.CloseGroup();
    EntryOfItem.clear();
    EntryOfItem.reserve(qsizetype(Items.size()));
    for (const auto& entry : Items)
        EntryOfItem.insert(&entry->Item, entry.get());
}

// ---------------------------------------------------------------- arranging

void TFORMIKForm::ArrangeForm(int stopItem, int stopButton)
{
    const int buttonWidth = myAppButton1->width();
    bool anyLink = false;
    for (const auto& entry : Items)
        anyLink = anyLink || entry->LinkButton;
    if (anyLink) {
        ContentWidth += buttonWidth + 10;
        for (const auto& entry : Items) {
            if (entry->LinkButton)
                entry->LinkButton->move(ContentWidth - buttonWidth - 5,
                                        entry->LinkButton->y());
        }
    }
    for (const auto& entry : Items) {
        if (entry->ListCombo && entry->ListCombo->Shown)
            ContentWidth = std::max(ContentWidth, Right(entry->ListCombo));
        if (entry->FileBox)
            ContentWidth = std::max(ContentWidth, Right(entry->LabelCtl)
                                                      + Margin * DigitWidth
                                                      + entry->FileBox->width());
    }
    // Boxes take the content's width; a form without any width of its own
    // keeps the widths the boxes were made with.
    if (ContentWidth > 0) {
        for (const auto& entry : Items) {
            if (IsBoxKind(entry->Item.Kind))
                entry->GroupBox->resize(ContentWidth, entry->GroupBox->height());
        }
    }

    // Starting states of the buttons from the groups they name.
    for (int i = 0; i < int(Items.size()); ++i) {
        TFormEntry& entry = *Items[size_t(i)];
        const int kind = entry.Item.Kind;
        if (kind != fkCheckGroup && kind != fkRadioGroup)
            continue;
        const QList<QAbstractButton*> buttons = entry.GroupBox->Buttons;
        for (int b = 0; b < int(buttons.size()) && b < int(entry.Item.Buttons.size()); ++b) {
            const TGroupButton& line = entry.Item.Buttons.at(b);
            for (int n = 0; n < int(line.GroupNames.size()); ++n) {
                const int target = n < int(line.Targets.size()) ? line.Targets.at(n) : -1;
                if (target < 0 || target >= int(Items.size()))
                    continue;
                // Only the button's first name decides its starting state.
                if (UpperCaseStr(line.GroupNames.at(n)) != UpperCaseStr(line.GroupNames.at(0)))
                    continue;
                FindControlledGroup(*Items[size_t(target)], buttons.at(b),
                                    kind == fkCheckGroup);
            }
            if (i == stopItem && b == stopButton)
                return;
        }
    }
    for (const auto& entry : Items) {
        if (entry->Item.Kind != fkRadioGroup)
            continue;
        for (QAbstractButton* button : entry->GroupBox->Buttons) {
            auto* radio = static_cast<TGRadioButton*>(button);
            if (!radio->Line || !radio->Line->Marked)
                continue;
            radio->SetChecked(false);
            radio->SetChecked(true);
        }
    }
}

void TFORMIKForm::FindControlledGroup(TFormEntry& target, QAbstractButton* button,
                                      bool checkBox)
{
    Tmygroupbox* box = target.GroupBox;
    if (!box)
        return;
    if (checkBox) {
        auto* check = static_cast<TGCheckBox*>(button);
        const bool plain = check->Line ? check->Line->ShowFlags.value(0, true) : true;
        // Ticked when its first group shows as the file has it: a plain
        // name shown, or a "_" name hidden. A button group saved hidden
        // comes back hidden through the button that names it.
        const bool on = target.Item.InitiallyVisible == plain;
        const bool was = check->isChecked();
        check->setChecked(on);   // a change runs the handler
        // Without a change the handler runs all the same, so that every
        // group the box names follows its state, whatever kind of group.
        if (was == on)
            check->CheckBoxClicked();
        return;
    }
    auto* radio = static_cast<TGRadioButton*>(button);
    if (!target.Item.InitiallyVisible)
        return;
    if (!radio->Line || radio->Line->ShowFlags.value(0, true)) {
        if (radio->isChecked())
            radio->RadioButtonClicked();
        else
            radio->SetChecked(true);
    } else {
        radio->SetChecked(false);
    }
}

void TFORMIKForm::MoveEntry(TFormEntry& entry, int dy)
{
    if (dy == 0)
        return;
    const auto down = [dy](QWidget* w) {
        if (w)
            w->move(w->x(), w->y() + dy);
    };
    if (IsBoxKind(entry.Item.Kind)) {
        down(entry.GroupBox);
        return;
    }
    down(entry.LabelCtl);
    if (entry.UnitsCtl && entry.LabelCtl)
        entry.UnitsCtl->move(entry.UnitsCtl->x(), entry.LabelCtl->y());
    down(entry.ValueBox);
    if (entry.ListCombo && entry.ListCombo->Shown)
        down(entry.ListCombo);
    down(entry.FileBox);
    down(entry.PictureCtl);
    down(entry.LinkButton);
}

void TFORMIKForm::ShowGroup(const QString& name, bool show)
{
    const auto found = GroupIndex.constFind(UpperCaseStr(name));
    if (found == GroupIndex.constEnd())
        return;
    const size_t first = size_t(*found);
    TFormEntry& group = *Items[first];
    Tmygroupbox* box = group.GroupBox;
    // The document keeps whether the group shows, and its commands.
    const bool changes = show == box->isHidden();
    Document.SetGroupVisible(group.Item, show, changes);
    if (!changes)
        return;
    int shift = 0;
    if (show) {
        box->show();
        shift = box->height();
    } else {
        box->hide();
        shift = -box->height();
    }
    if (Arranging) {
        // Everything from this group on moves by the shift: noted once here
        // and added up in one pass when the arranging ends, so that a form
        // of many groups is arranged in one pass over its items.
        if (ShiftFrom.size() < Items.size())
            ShiftFrom.resize(Items.size(), 0);
        ShiftFrom[first] += shift;
    } else {
        // Everything from the group on moves by the shift: a band with its
        // rows, once, and a page below the group's own page as a whole, with
        // all it holds; the group's page is then fitted again.
        QWidget* ownPage = PageHolding(box);
        const QWidget* movedPage = nullptr;
        const QWidget* movedBand = nullptr;
        const auto onLaterPage = [&](const QWidget* w) {
            QWidget* page = w ? PageHolding(w) : nullptr;
            if (!page || page == ownPage)
                return false;
            if (page != movedPage)
                page->move(page->x(), page->y() + shift);
            movedPage = page;
            return true;
        };
        for (size_t i = first; i < Items.size(); ++i) {
            TFormEntry& entry = *Items[i];
            if (entry.Band) {
                if (entry.Band != movedBand && !onLaterPage(entry.Band))
                    entry.Band->move(entry.Band->x(), entry.Band->y() + shift);
                movedBand = entry.Band;
            } else if (IsBoxKind(entry.Item.Kind)) {
                if (!onLaterPage(entry.GroupBox))
                    MoveEntry(entry, shift);
            } else if (!entry.Item.InGroup) {
                if (!onLaterPage(entry.LabelCtl))
                    MoveEntry(entry, shift);
            }
        }
        if (ownPage)
            FitToChildren(ownPage);
    }
    SetScrollRange(ScrollRange + shift);
    // What moved up may now stand near the screen.
    RevealNear();
}

void TFORMIKForm::ApplyYShifts()
{
    int bottom = 0;
    int shift = 0;
    const QWidget* movedBand = nullptr;
    ShiftFrom.resize(Items.size(), 0);
    for (size_t i = 0; i < Items.size(); ++i) {
        TFormEntry& entry = *Items[i];
        shift += ShiftFrom[i];
        const int kind = entry.Item.Kind;
        if (IsBoxKind(kind)) {
            MoveEntry(entry, shift);
            if (!entry.GroupBox->isHidden())
                bottom = std::max(bottom, entry.GroupBox->y() + entry.GroupBox->height());
        } else if (!entry.Item.InGroup && entry.Band) {
            // A band holds the rows between two boxes, which all move alike:
            // the band moves once, and its rows with it.
            if (entry.Band != movedBand)
                entry.Band->move(entry.Band->x(), entry.Band->y() + shift);
            movedBand = entry.Band;
            if (entry.LabelCtl)
                bottom = std::max(bottom, entry.Band->y() + entry.LabelCtl->y());
        } else if (!entry.Item.InGroup) {
            MoveEntry(entry, shift);
            if (entry.LabelCtl)
                bottom = std::max(bottom, entry.LabelCtl->y());
        }
    }
    ShiftFrom.clear();
    SetScrollRange(25 + bottom);
}

void TFORMIKForm::MakeBands()
{
    // Only the pages, bands and boxes are visited, not every control. The
    // bands first, which stand on the pages: a page is then fitted to bands
    // that already have their own extent.
    for (QObject* top : ScrollContent->children()) {
        if (!IsFormPage(top))
            continue;
        for (QObject* held : top->children()) {
            if (held->isWidgetType() && held->objectName() == QLatin1String("RowBand"))
                FitToChildren(static_cast<QWidget*>(held));
            auto* box = qobject_cast<Tmygroupbox*>(held);
            if (box && box->Rows) {
                for (QObject* rowsPage : box->Rows->children()) {
                    if (IsFormPage(rowsPage))
                        FitToChildren(static_cast<QWidget*>(rowsPage));
                }
            }
        }
        FitToChildren(static_cast<QWidget*>(top));
    }
}

void TFORMIKForm::AlignValueColumn()
{
    const int D = DigitWidth;
    int unitsWidth = 0;
    for (const auto& entry : Items) {
        if (entry->Item.Tabs[2] == AutoTab)
            unitsWidth = std::max(unitsWidth, entry->UnitsWidth);
    }
    // The column stands right of the widest label: a form whose width comes
    // from nothing else (only value items, say) widens to hold it, and so
    // does one with a label longer than the rest of the form is wide.
    int needed = ContentWidth;
    for (const auto& entry : Items) {
        const TDescriptor* label = entry->LabelCtl;
        if (entry->Item.Tabs[2] != AutoTab || !label || !label->InLayout)
            continue;
        if (entry->UnitsCtl && entry->ValueBox)
            needed = std::max(needed, Right(label) + D + entry->ValueBox->width() + D + unitsWidth
                                          + Margin * D);
        else if (entry->ListCombo && entry->ListCombo->Shown)
            needed = std::max(needed, Right(label) + D + entry->ListCombo->width() + unitsWidth
                                          + (Margin + 1) * D - 1);
        else if (entry->FileBox)
            needed = std::max(needed, Right(label) + D + entry->FileBox->width() + unitsWidth
                                          + (Margin + 1) * D - 1);
    }
    if (needed > ContentWidth) {
        const int grow = needed - ContentWidth;
        ContentWidth = needed;
        for (const auto& entry : Items) {
            if (entry->LinkButton)
                entry->LinkButton->move(entry->LinkButton->x() + grow, entry->LinkButton->y());
            if (IsBoxKind(entry->Item.Kind))
                entry->GroupBox->resize(ContentWidth, entry->GroupBox->height());
        }
    }
    // The column is one for the whole form: a control in a group box is
    // placed by where it stands on the form, not in its box. It ends before
    // the link buttons, which never cover a unit.
    const auto offset = [this](const QWidget* w) {
        return w->mapTo(ScrollContent, QPoint(0, 0)).x() - w->x();
    };
    int columnRight = ContentWidth - Margin * D;
    for (const auto& entry : Items) {
        if (entry->LinkButton)
            columnRight = std::min(columnRight, entry->LinkButton->mapTo(ScrollContent,
                                                                         QPoint(0, 0)).x() - D);
    }
    for (const auto& entry : Items) {
        const TFormItem& item = entry->Item;
        if (item.Kind == fkText && entry->LabelCtl
            && (entry->LabelCtl->alignment() & Qt::AlignHCenter)) {
            const int width = ContentWidth - 1 - entry->LabelCtl->x();
            if (width > entry->LabelCtl->width())
                entry->LabelCtl->resize(width, entry->LabelCtl->height());
        }
        if (item.Tabs[2] != AutoTab)
            continue;
        if (entry->UnitsCtl) {
            const int unitsLeft = columnRight - unitsWidth;
            entry->UnitsCtl->move(unitsLeft - offset(entry->UnitsCtl), entry->UnitsCtl->y());
            entry->UnitsCtl->resize(unitsWidth, entry->UnitsCtl->height());
            if (entry->ValueBox)
                entry->ValueBox->move(unitsLeft - D - entry->ValueBox->width()
                                          - offset(entry->ValueBox),
                                      entry->ValueBox->y());
            continue;
        }
        QWidget* control = nullptr;
        if (entry->ListCombo && entry->ListCombo->Shown)
            control = entry->ListCombo;
        else if (entry->FileBox)
            control = entry->FileBox;
        if (control)
            control->move(columnRight - unitsWidth - D - control->width() + 1 - offset(control),
                          control->y());
    }
}

}  // namespace kvl
