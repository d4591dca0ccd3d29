#include "shell/ChildForm.h"
#include "shell/ChildHost.h"

#include <QFontMetrics>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>

#include <cmath>

namespace kvl {

namespace {

// How many cascaded windows were placed since the area was last empty or the
// cascade started over.
int CascadeStep = 0;

TChildHost* TheHost = nullptr;

}  // namespace

TChildHost* ChildHost()
{
    return TheHost;
}

void SetChildHost(TChildHost* host)
{
    TheHost = host;
}

TChildForm::TChildForm(int kind, QWidget* parent) : QMdiSubWindow(parent), Tag(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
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
    const QSize client = child->OpeningClientSize();
    if (!client.isValid() || !child->widget())
        return;
    bool alone = true;
    for (QMdiSubWindow* other : area->subWindowList()) {
        if (other != child && !other->isHidden())
            alone = false;
    }
    if (alone)
        CascadeStep = 0;
    child->ensurePolished();
    const QSize room = area->viewport()->size();
    // The frame and title bar stand in the window's margins.
    const QMargins margins = child->contentsMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QSize size = (client + frame).boundedTo(room);
    const int step = child->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, child);
    QPoint at(CascadeStep * step, CascadeStep * step);
    if (at.x() + size.width() > room.width() || at.y() + size.height() > room.height()) {
        CascadeStep = 0;
        at = QPoint(0, 0);
    }
    ++CascadeStep;
    child->setGeometry(QRect(at, size));
}

}  // namespace kvl
