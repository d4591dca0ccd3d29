#include "shell/ChildForm.h"

#include "shell/logic/Lib1.h"

#include <QFontMetrics>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>

#include <cmath>

namespace kvl {

TChildForm::TChildForm(int kind, TChildHost& host, QWidget* parent)
    : QMdiSubWindow(parent), Tag(kind), Host_(host)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

std::optional<TRunDeck> TChildForm::PrepareRun(const QString& purpose, bool ownDeck)
{
    const QString deck = FileName();
    if (ownDeck && !ReadyToRun())
        return std::nullopt;
    if (RunDeckChanged()) {
        const Button answer = ShowKindMessage(QStringLiteral("Do you wish to save file ") + deck
                                                  + QStringLiteral(" before ") + purpose
                                                  + QLatin1Char('?'),
                                              mkWarningYesNoCancel, true);
        if (answer == Cancel)
            return std::nullopt;
        // A deck that could not be saved is not run: the save has said why.
        if (answer == Yes && !SaveBeforeRun(deck))
            return std::nullopt;
    }
    if (ownDeck && !HasOwnDeckFile())
        return std::nullopt;
    // The save may have given an untitled deck another name.
    return TRunDeck{FileName(), HasRunCommands() ? this : nullptr};
}

QSize TextClientSize(const QPlainTextEdit* edit, int columns, int lines)
{
    const QFontMetrics metrics(edit->font());
    const int margins =
        2 * (int(std::ceil(edit->document()->documentMargin())) + edit->frameWidth());
    const int scrollBar = edit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, edit);
    // The cursor stands after the last column.
    return {columns * metrics.horizontalAdvance(QLatin1Char('0')) + edit->cursorWidth()
                + margins + scrollBar,
            lines * metrics.lineSpacing() + margins + scrollBar};
}

void PlaceNewChild(QMdiArea* area, TChildForm* child)
{
    if (!child->widget())
        return;
    child->ensurePolished();
    const QSize room = area->viewport()->size();
    const QSize client = child->OpeningClientSize();
    QSize size = child->size();
    if (client.isValid()) {
        // The frame and title bar stand in the window's margins.
        const QMargins margins = child->contentsMargins();
        size = client + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }
    size = size.boundedTo(room);
    // The window opened last that still stands, other than this one.
    QMdiSubWindow* last = nullptr;
    QList<QPoint> taken;
    for (QMdiSubWindow* other : area->subWindowList(QMdiArea::CreationOrder)) {
        if (other != child && !other->isHidden()) {
            last = other;
            taken.append(other->pos());
        }
    }
    const int step = child->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, child);
    const auto fits = [&](QPoint at) {
        return at.x() + size.width() <= room.width() && at.y() + size.height() <= room.height();
    };
    QPoint at = last ? last->pos() + QPoint(step, step) : QPoint(0, 0);
    if (!fits(at)) {
        // Over again from the top left, on the first place no other window
        // stands exactly, as far as the room goes.
        at = QPoint(0, 0);
        while (taken.contains(at) && fits(at + QPoint(step, step)))
            at += QPoint(step, step);
    }
    child->setGeometry(QRect(at, size));
}

}  // namespace kvl
