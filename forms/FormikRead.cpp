// Reading an input form into the window: the records come from the reader,
// the layout (FormLayout.cpp) gives every item its controls and arranges
// them, and the window takes its size and place.

#include "forms/FormControls.h"
#include "forms/FormGroups.h"
#include "forms/Formik.h"
#include "forms/logic/FormModel.h"
#include "forms/logic/FormReader.h"
#include "shell/Compilin.h"
#include "shell/ChildHost.h"
#include "shell/logic/Globals.h"
#include "shell/logic/Lib1.h"

#include "platform/PathResolver.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QMdiArea>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cstdlib>

namespace kvl {

namespace {

bool IsBoxKind(int kind)
{
    return kind == fkGroup || kind == fkCheckGroup || kind == fkRadioGroup;
}

}  // namespace

// ---------------------------------------------------------------- reading

bool TFORMIKForm::ReadDeck(const QString& fileName)
{
    // A form read again (from its edited Source text) keeps the window's
    // size and place, and measures its content anew: the width never grows
    // with the switches between the views.
    const bool reread = !Document.Lines.isEmpty() || !Items.empty();
    ContentWidth = -1;
    hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    if (!Items.empty())
        DisposeContent();

    TCompiling* status = Host().StatusWindow();
    if (status) {
        status->show();
        status->Update(0);
    }
    // The values show in the unit system of the settings.
    Document.UnitSystem = OptionSettings.UnitSystem;
    const TFormReadResult read = Document.Read(fileName, [status](int lineNo) {
        if (status && status->isVisible())
            status->Update(lineNo);
    });
    // What stopped or troubled the reading, told before anything is laid out.
    for (const TFormReadMessage& message : read.Messages)
        ShowKindMessage(message.Text, mkError, message.Beep);

    // A form that was not read to its end is not shown: the shell closes
    // the window, and the message has told what stopped the reading.
    const bool complete = read.Opened && read.Arrange && !read.Release;
    if (complete) {
        // The controls bind to the document's items, which stay where they
        // are until the form is read again.
        Items.reserve(Document.Items.size());
        for (TFormItem& item : Document.Items)
            Items.push_back(std::make_unique<TFormEntry>(item));
        PlaceItems();
        if (read.HasBackground) {
            // The whole window takes the form's colour, not only its content.
            for (QWidget* w : {ScrollContent, ScrollBox->viewport()}) {
                QPalette palette = w->palette();
                palette.setColor(QPalette::Window, ColorToQColor(read.BackgroundColor));
                w->setPalette(palette);
            }
        }
        if (status) {
            status->FormActivate();
            status->Update(0);
        }
        // The first group of each name is the one that buttons show and hide.
        GroupIndex.clear();
        for (size_t i = 0; i < Items.size(); ++i) {
            const TFormEntry& entry = *Items[i];
            if (IsBoxKind(entry.Item.Kind) && entry.GroupBox) {
                const QString key = UpperCaseStr(entry.Item.GroupName);
                if (!GroupIndex.contains(key))
                    GroupIndex.insert(key, int(i));
            }
        }
        Arranging = true;
        ArrangeForm(read.StopItem, read.StopButton);
        ApplyYShifts();
        Arranging = false;
    }
    if (status)
        status->hide();
    FormStale = false;

    setWindowTitle(Document.FileName);
    if (complete) {
        const QSize screen = QGuiApplication::primaryScreen()
                                 ? QGuiApplication::primaryScreen()->size()
                                 : QSize(1024, 768);
        if (screen.width() <= 640) {
            MakeBands();
            setWindowState(Qt::WindowMaximized);
        } else if (reread) {
            AlignValueColumn();
            MakeBands();
        } else {
            int height = screen.height() - 70;
            if (mdiArea())
                height = std::min(height, mdiArea()->viewport()->height());
            AlignValueColumn();
            MakeBands();
            UpdateContentExtent();
            // A window that came maximized or minimized into the MDI area
            // takes its normal state, only now, when its layout is done: in
            // the MDI area the change shows the window, hides it and shows
            // it again, every control of it each time. A window already in
            // the normal state is left as it is.
            if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
                setWindowState(Qt::WindowNoState);
            const int frame =
                2 * style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
            int width = ContentWidth > 100 ? ContentWidth + 2 * DigitWidth + 40 + frame
                                           : this->width();
            // Wide enough for everything the form shows (a picture at the
            // right, a long label), as far as the MDI area allows.
            width = std::max(width, ContentExtent + 2 * DigitWidth
                                        + ScrollBox->verticalScrollBar()->sizeHint().width()
                                        + frame);
            if (mdiArea())
                width = std::min(width, mdiArea()->viewport()->width());
            resize(width, height);
            move(0, 0);
        }
        UpdateContentExtent();
        ShowNearPages();
        // Shown again, the form comes to the front as the active window.
        if (QMdiArea* area = mdiArea()) {
            show();
            area->setActiveSubWindow(this);
        }
    }
    // A form opened for editing stays open on a reading error: its Source
    // text is where the error is mended.
    if (!complete) {
        ShowNearPages();
        if (TabControl->count() > 0 && mdiArea())
            show();
    }
    QApplication::restoreOverrideCursor();
    // The clicks of the arranging are no change of the user's.
    Document.ChoiceChanged = false;
    return complete;
}


}  // namespace kvl
