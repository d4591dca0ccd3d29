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
    TPrintJob& Job;
    TCanvas& Canvas;
    QWidget* Content;
    long double Scale;
    int CharWidth;

    int TextHeight() { return Canvas.TextHeight(QStringLiteral("ghT")); }

    int Left(const QWidget* widget) const
    {
        return widget->mapTo(Content, QPoint(0, 0)).x();
    }

    // Where a text of a control starts, by the control's alignment.
    int TextX(const QWidget* control, Qt::Alignment alignment, const QString& text)
    {
        const int right = Canvas.PageWidth() - (3 * Job.PrintLeft) / 2 - Canvas.TextWidth(text);
        if (alignment & Qt::AlignRight)
            return right;
        if (alignment & Qt::AlignHCenter)
            return right / 2 + Job.PrintLeft;
        return Round(Left(control) * Scale) + Job.PrintLeft;
    }

    void LineText(const QWidget* control, Qt::Alignment alignment, const QString& text)
    {
        Job.PrintNextLine(TextHeight() + Job.PrintLineHeight / 3);
        Canvas.TextOut(TextX(control, alignment, text), Job.PrintY, text);
    }

    void Label(const TDescriptor* label)
    {
        if (!label || !label->InLayout)
            return;
        Canvas.SetFont(label->font());
        LineText(label, label->alignment(), label->text());
    }

    // Returns the frame's right edge.
    int FramedValue(const QWidget* box, const QString& text)
    {
        const int x = Round(Left(box) * Scale) + Job.PrintLeft;
        const int right = x + Canvas.TextWidth(text) + CharWidth;
        Canvas.TextOut(x, Job.PrintY, text);
        Canvas.FrameRect(x - CharWidth, Job.PrintY, right, Job.PrintY + TextHeight());
        return right;
    }

    // The buttons stand at twice the caption's position: the position is
    // that of the group's marker label, as for the caption.
    void Buttons(const QWidget* marker, const Tmygroupbox* box, bool radio)
    {
        const int x = 2 * TextX(marker, Qt::AlignLeft, box->title());
        for (const QAbstractButton* button : box->Buttons) {
            Job.PrintNextLine(TextHeight() + Job.PrintLineHeight / 3);
            const int cy = Job.PrintY + TextHeight() / 2;
            if (radio) {
                const int r = Round(4 * Scale);
                const int q = Round(2 * Scale);
                Canvas.Circle(x, cy, r, false);
                if (button->isChecked())
                    Canvas.Circle(x, cy, q, true);
                Canvas.TextOut(x + 2 * r + q, Job.PrintY, button->text());
            } else {
                const int s = Round(5 * Scale);
                Canvas.FrameRect(x - s, cy - s, x + s, cy + s);
                if (button->isChecked()) {
                    Canvas.Line(x - s, cy - s, x + s, cy + s);
                    Canvas.Line(x - s, cy + s, x + s, cy - s);
                }
                Canvas.TextOut(x + 2 * s, Job.PrintY, button->text());
            }
        }
    }
};

}  // namespace

void TFORMIKForm::PrintForm(TPrintJob& job, double screenDpi)
{
    if (screenDpi <= 0)
        return;
    // Everything the form shows is printed, the rows far down included.
    RevealAll();
    TCanvas& canvas = job.Canvas;
    canvas.SetFont(SlotFont(Document.Slots, 2));
    FormPrinter printer{job, canvas, ScrollContent,
                        job.PrintPixelsPerInch / (long double)screenDpi,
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
                canvas.TextOut(std::max(x, valueRight + printer.CharWidth), job.PrintY,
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
            const int width = Round(entry.PictureCtl->width() * printer.Scale);
            const int height = Round(entry.PictureCtl->height() * printer.Scale);
            job.PrintNextLine(Round(entry.ItemHeight * printer.Scale) + job.PrintLineHeight);
            const int left =
                Round((canvas.PageWidth() - (3 * job.PrintLeft) / 2 - width) / 2.0L)
                + job.PrintLeft;
            canvas.StretchDraw(left, job.PrintY - height, width, height,
                               entry.PictureCtl->pixmap().toImage());
            break;
        }
        default:
            break;
        }
    }
}

}  // namespace kvl
