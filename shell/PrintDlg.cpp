#include "shell/PrintDlg.h"

#include "platform/Dialogs.h"
#include "platform/FileKind.h"
#include "platform/PathResolver.h"
#include "platform/qt/QtDialogs.h"
#include "shell/ChildForm.h"
#include "shell/ChildHost.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/Printu.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kvl {

namespace {

// The printer's canvas: a painter on the printer, pages counted.
class PainterCanvas final : public TCanvas {
public:
    // screenDpi: the screen's pixels per inch, against which the frame pen
    // is scaled.
    PainterCanvas(QPainter& painter, QPrinter& printer, double screenDpi)
        : Paper(painter), Printer(printer), FramePen(Qt::black, FramePenWidth(printer, screenDpi))
    {
    }
    QFont Font() const override { return Paper.font(); }
    void SetFont(const QFont& font) override { Paper.setFont(font); }
    void TextOut(int x, int y, const QString& text) override
    {
        // Text is placed by its top, as a Windows canvas places it.
        Paper.drawText(x, y + Paper.fontMetrics().ascent(), text);
    }
    int TextWidth(const QString& text) override
    {
        return Paper.fontMetrics().horizontalAdvance(text);
    }
    int TextHeight(const QString&) override { return Paper.fontMetrics().height(); }
    void StretchDraw(int x, int y, int width, int height, const QImage& picture) override
    {
        Paper.drawImage(QRect(x, y, width, height), picture);
    }
    void FrameRect(int left, int top, int right, int bottom) override
    {
        Paper.save();
        Paper.setPen(FramePen);
        Paper.setBrush(Qt::NoBrush);
        Paper.drawRect(QRect(QPoint(left, top), QPoint(right, bottom)));
        Paper.restore();
    }
    void Line(int x1, int y1, int x2, int y2) override
    {
        Paper.save();
        Paper.setPen(FramePen);
        Paper.drawLine(x1, y1, x2, y2);
        Paper.restore();
    }
    void Circle(int cx, int cy, int radius, bool filled) override
    {
        Paper.save();
        Paper.setPen(FramePen);
        Paper.setBrush(filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
        Paper.drawEllipse(QPoint(cx, cy), radius, radius);
        Paper.restore();
    }
    int PageWidth() const override { return Paper.viewport().width(); }
    int PageHeight() const override { return Paper.viewport().height(); }
    bool Landscape() const override
    {
        return Printer.pageLayout().orientation() == QPageLayout::Landscape;
    }
    void NewPage() override
    {
        Printer.newPage();
        ++Page;
    }
    int PageNumber() const override { return Page; }
    QPainter* Painter() override { return &Paper; }

private:
    // Frames, lines and circles are as wide on paper as on the screen: one
    // screen pixel in printer pixels. A pen of one printer pixel is a
    // hairline at a printer's resolution, and the PDF writer draws such a
    // pen now as a hairline outline, now as a stroke, so that the frames of
    // one form came out in two widths.
    static int FramePenWidth(const QPrinter& printer, double screenDpi)
    {
        if (screenDpi <= 0)
            return 1;
        return std::max(1, int(std::nearbyint(printer.resolution() / screenDpi)));
    }

    QPainter& Paper;
    QPrinter& Printer;
    const QPen FramePen;
    int Page = 1;
};

// An item of the window lists: "Windows:" sorts its names without regard to
// case, as sorted Windows list boxes do.
class PrintListItem final : public QListWidgetItem {
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem& other) const override
    {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

}  // namespace

TPrintDlg::TPrintDlg(TChildHost& host, QWidget* parent) : QDialog(parent), Host(host)
{
    setObjectName(QStringLiteral("PrintDlg"));
    setWindowTitle(QStringLiteral("Select Windows to Print"));
    // A script may name a PDF file here to print to.
    setProperty(kPrinterChoiceProperty, true);
    SrcList = new QListWidget;
    SrcList->setObjectName(QStringLiteral("SrcList"));
    SrcList->setSortingEnabled(true);
    DstList = new QListWidget;
    DstList->setObjectName(QStringLiteral("DstList"));
    for (QListWidget* list : {SrcList, DstList}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setDragDropMode(QAbstractItemView::NoDragDrop);
    }
    const auto button = [](const char* name, const QString& text) {
        auto* b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    IncludeBtn = button("IncludeBtn", QStringLiteral(">"));
    IncAllBtn = button("IncAllBtn", QStringLiteral(">>"));
    ExcludeBtn = button("ExcludeBtn", QStringLiteral("<"));
    ExAllBtn = button("ExAllBtn", QStringLiteral("<<"));
    OKBtn = button("OKBtn", QStringLiteral("OK"));
    OKBtn->setDefault(true);
    CancelBtn = button("CancelBtn", QStringLiteral("Cancel"));
    connect(IncludeBtn, &QPushButton::clicked, this, &TPrintDlg::IncludeBtnClick);
    connect(IncAllBtn, &QPushButton::clicked, this, &TPrintDlg::IncAllBtnClick);
    connect(ExcludeBtn, &QPushButton::clicked, this, &TPrintDlg::ExcludeBtnClick);
    connect(ExAllBtn, &QPushButton::clicked, this, &TPrintDlg::ExcAllBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {IncludeBtn, IncAllBtn, ExcludeBtn, ExAllBtn})
        middle->addWidget(b);
    middle->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Windows:")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Print:")), 0, 2);
    grid->addWidget(SrcList, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(DstList, 1, 2);
    grid->addLayout(bottom, 2, 0, 1, 3);
}

void TPrintDlg::FormActivate()
{
    SrcList->clear();
    DstList->clear();
    Windows.clear();
    TChildForm* active = Host.ActiveChild();
    for (TChildForm* child : Host.Children()) {
        if (!child->CanPrint())
            continue;
        auto* item = new PrintListItem(PrintListName(child->windowTitle()));
        Windows.insert(item, child);
        (child == active ? DstList : SrcList)->addItem(item);
    }
    UpdateButtons();
}

void TPrintDlg::MoveSelected(QListWidget* from, QListWidget* to)
{
    int first = -1;
    for (int i = 0; i < from->count(); ++i) {
        if (from->item(i)->isSelected()) {
            first = i;
            break;
        }
    }
    // From the last item to the first, as users of the dialog know it: two items moved
    // in one step arrive in reverse order.
    for (int i = from->count() - 1; i >= 0; --i) {
        if (from->item(i)->isSelected()) {
            QListWidgetItem* item = from->takeItem(i);
            item->setSelected(false);
            to->addItem(item);
        }
    }
    from->setFocus();
    if (from->count() > 0) {
        const int position = first < 0 ? 0 : std::min(first, from->count() - 1);
        from->setCurrentRow(position);
    }
    UpdateButtons();
}

void TPrintDlg::MoveAll(QListWidget* from, QListWidget* to)
{
    while (from->count() > 0)
        to->addItem(from->takeItem(0));
    from->setFocus();
    UpdateButtons();
}

void TPrintDlg::IncludeBtnClick() { MoveSelected(SrcList, DstList); }
void TPrintDlg::ExcludeBtnClick() { MoveSelected(DstList, SrcList); }
void TPrintDlg::IncAllBtnClick() { MoveAll(SrcList, DstList); }
void TPrintDlg::ExcAllBtnClick() { MoveAll(DstList, SrcList); }

void TPrintDlg::UpdateButtons()
{
    OKBtn->setEnabled(DstList->count() > 0);
    IncludeBtn->setEnabled(SrcList->count() > 0);
    IncAllBtn->setEnabled(SrcList->count() > 0);
    ExcludeBtn->setEnabled(DstList->count() > 0);
    ExAllBtn->setEnabled(DstList->count() > 0);
}

QList<TChildForm*> TPrintDlg::Chosen() const
{
    QList<TChildForm*> chosen;
    for (int i = 0; i < DstList->count(); ++i) {
        const QPointer<TChildForm> child = Windows.value(DstList->item(i));
        if (child)
            chosen.append(child.data());
    }
    return chosen;
}

void TPrintDlg::PrintTo(TCanvas& canvas)
{
    TPrintJob job(canvas);
    QList<PrintItem> items;
    for (TChildForm* child : Chosen()) {
        items.append({child->Tag, [child](TPrintJob& running) { child->Print(running); },
                      child->PrintHeight(job)});
    }
    job.Run(items);
}

namespace {

// Why a print job could not start. A job to a file names the file and the
// reason it cannot be written; a job to a printer has no more to say.
QString PrintFailure(const QPrinter& printer)
{
    const QString file = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || file.isEmpty())
        return QStringLiteral("The printer could not be started.");
    if (existsButNotRegular(file))
        return notRegularFileText(file);
    // The system's own reason, asked by opening the file as the job would
    // (without emptying it); a file made only to ask is removed again.
    const bool existed = pathExists(file);
    const QByteArray name = encodeFileName(file);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int code = errno;
    QString reason;
    if (fd >= 0) {
        ::close(fd);
        if (!existed)
            ::unlink(name.constData());
        reason = QStringLiteral("the printer could not be started");
    } else {
        reason = QString::fromLocal8Bit(std::strerror(code));
    }
    return QStringLiteral("The print file ") + file + QStringLiteral(" could not be written: ")
           + reason + QLatin1Char('.');
}

}  // namespace

void TPrintDlg::OKBtnClick()
{
    if (Chosen().isEmpty())
        return;
    QLabel progress(QStringLiteral("Printing in progress... "), this,
                    Qt::Tool | Qt::WindowStaysOnTopHint);
    progress.setObjectName(QStringLiteral("ProgressL"));
    progress.setWindowTitle(QStringLiteral("Please wait"));
    progress.setMargin(16);
    progress.show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPrinter& printer = sharedPrinter();
    QPainter painter;
    const bool started = painter.begin(&printer);
    if (started) {
        PainterCanvas canvas(painter, printer, logicalDpiX());
        PrintTo(canvas);
        painter.end();
    }
    QApplication::restoreOverrideCursor();
    progress.hide();
    if (!started)
        ShowKindMessage(PrintFailure(printer), mkError, true);
}

}  // namespace kvl
