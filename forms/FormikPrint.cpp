// Printing an input form in its form view: every item drawn anew from its
// controls, line by line down the page, at the controls' screen positions
// scaled to the printer.

#include "forms/FormControls.h"
#include "forms/FormGroups.h"
#include "forms/Formik.h"
#include "shell/logic/Printu.h"

#include <QAbstractButton>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace kvl {

namespace {

int Round(long double value)
{
    return int(std::nearbyint(value));
}

struct FormPrinter {
    TCanvas& canvas;
    QWidget* content;
    long double scale;
    int charWidth;

    int TextHeight() { return canvas.TextHeight(QStringLiteral("ghT")); }

    int Left(const QWidget* widget) const
    {
        return widget->mapTo(content, QPoint(0, 0)).x();
    }

    // Where a text of a control starts, by the control's alignment.
    int TextX(const QWidget* control, Qt::Alignment alignment, const QString& text)
    {
        const int right = canvas.PageWidth() - (3 * PrintLeft) / 2 - canvas.TextWidth(text);
        if (alignment & Qt::AlignRight)
            return right;
        if (alignment & Qt::AlignHCenter)
            return right / 2 + PrintLeft;
        return Round(Left(control) * scale) + PrintLeft;
    }

    void LineText(const QWidget* control, Qt::Alignment alignment, const QString& text)
    {
        PrintNextLine(TextHeight() + PrintLineHeight / 3);
        canvas.TextOut(TextX(control, alignment, text), PrintY, text);
    }

    void Label(const TDescriptor* label)
    {
        if (!label || !label->InLayout)
            return;
        canvas.SetFont(label->font());
        LineText(label, label->alignment(), label->text());
    }

    // Returns the frame's right edge.
    int FramedValue(const QWidget* box, const QString& text)
    {
        const int x = Round(Left(box) * scale) + PrintLeft;
        const int right = x + canvas.TextWidth(text) + charWidth;
        canvas.TextOut(x, PrintY, text);
        canvas.FrameRect(x - charWidth, PrintY, right, PrintY + TextHeight());
        return right;
    }

    // The buttons stand at twice the caption's position: the position is
    // that of the group's marker label, as for the caption.
    void Buttons(const QWidget* marker, const Tmygroupbox* box, bool radio)
    {
        const int x = 2 * TextX(marker, Qt::AlignLeft, box->title());
        for (const QAbstractButton* button : box->Buttons) {
            PrintNextLine(TextHeight() + PrintLineHeight / 3);
            const int cy = PrintY + TextHeight() / 2;
            if (radio) {
                const int r = Round(4 * scale);
                const int q = Round(2 * scale);
                canvas.Circle(x, cy, r, false);
                if (button->isChecked())
                    canvas.Circle(x, cy, q, true);
                canvas.TextOut(x + 2 * r + q, PrintY, button->text());
            } else {
                const int s = Round(5 * scale);
                canvas.FrameRect(x - s, cy - s, x + s, cy + s);
                if (button->isChecked()) {
                    canvas.Line(x - s, cy - s, x + s, cy + s);
                    canvas.Line(x - s, cy + s, x + s, cy - s);
                }
                canvas.TextOut(x + 2 * s, PrintY, button->text());
            }
        }
    }
};

}  // namespace

void TFORMIKForm::PrintForm(double screenDpi)
{
    if (!PrintCanvas || screenDpi <= 0)
        return;
    TCanvas& canvas = *PrintCanvas;
    canvas.SetFont(SlotFont(Slots, 2));
    FormPrinter printer{canvas, ScrollContent, PrintPixelsPerInch / (long double)screenDpi,
                        canvas.TextWidth(QStringLiteral("8"))};
    for (const auto& owned : Items) {
        const TFormEntry& entry = *owned;
        const TFormItem& item = entry.Item;
        // A hidden group prints neither its caption nor its members.
        if (entry.GroupBox && !entry.GroupBox->isVisibleTo(this))
            continue;
        switch (item.Kind) {
        case 0:
        case 1: {
            printer.Label(entry.LabelCtl);
            int valueRight = 0;
            if (entry.ValueBox)
                valueRight = printer.FramedValue(entry.ValueBox, entry.ValueBox->text());
            if (item.Kind == 1 && entry.UnitsCtl) {
                // A value longer than its box on paper pushes its units to
                // the right: the two never run into each other.
                const int x = printer.TextX(entry.UnitsCtl, entry.UnitsCtl->alignment(),
                                            entry.UnitsCtl->text());
                canvas.TextOut(std::max(x, valueRight + printer.charWidth), PrintY,
                               entry.UnitsCtl->text());
            }
            break;
        }
        case 2:
            if (entry.ListCombo && entry.ListCombo->Shown) {
                printer.Label(entry.LabelCtl);
                printer.FramedValue(entry.ListCombo, entry.ListCombo->currentText());
            }
            break;
        case 3:
            printer.Label(entry.LabelCtl);
            if (entry.FileBox)
                printer.FramedValue(entry.FileBox, entry.FileBox->text());
            break;
        case 5:
        case 6:
        case 7: {
            if (!entry.GroupBox)
                break;
            QFont font = entry.GroupBox->font();
            font.setUnderline(true);
            canvas.SetFont(font);
            // A group's row is its marker label (left of the form), not its
            // box, which stands a margin further right.
            const QWidget* marker =
                entry.LabelCtl ? static_cast<const QWidget*>(entry.LabelCtl) : entry.GroupBox;
            printer.LineText(marker, Qt::AlignLeft, entry.GroupBox->title());
            font.setUnderline(false);
            canvas.SetFont(font);
            if (item.Kind != 5)
                printer.Buttons(marker, entry.GroupBox, item.Kind == 7);
            break;
        }
        case 4:
        case 8: {
            if (!entry.PictureCtl)
                break;
            const int width = Round(entry.PictureCtl->width() * printer.scale);
            const int height = Round(entry.PictureCtl->height() * printer.scale);
            PrintNextLine(Round(entry.ItemHeight * printer.scale) + PrintLineHeight);
            const int left =
                Round((canvas.PageWidth() - (3 * PrintLeft) / 2 - width) / 2.0L) + PrintLeft;
            canvas.StretchDraw(left, PrintY - height, width, height,
                               entry.PictureCtl->pixmap().toImage());
            break;
        }
        default:
            break;
        }
    }
}

}  // namespace kvl
