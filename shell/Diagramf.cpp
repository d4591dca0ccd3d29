#include "shell/Diagramf.h"

#include "platform/AtomicSave.h"
#include "platform/PathResolver.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/Printu.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>

namespace kvl {

QPointer<TDiagramForm> DiagramForm;

namespace {

// The largest metafile picture shown, in screen pixels a side: a header
// that asks for more is damaged.
constexpr int kMaxPictureSide = 16384;

}  // namespace

TDiagramForm::TDiagramForm(QWidget* parent) : TChildForm(DiagramWindow, parent)
{
    setWindowTitle(QStringLiteral("Diagram"));
    ScrollBox = new QScrollArea;
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    Image = new QLabel;
    Image->setObjectName(QStringLiteral("Image"));
    ScrollBox->setWidget(Image);
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(ScrollBox);
}

bool TDiagramForm::LoadPicture(const QString& fileName)
{
    QFile file(resolvePath(fileName));
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QImage picture;
    Metafile metafile;
    bool read;
    if (fileName.endsWith(QLatin1String(".WMF"), Qt::CaseInsensitive)) {
        // Shown like a bitmap: drawn once, at the size the file gives, which
        // is checked before the picture is made.
        const QSize size = metafile.Load(bytes) ? metafile.Size(Image->logicalDpiX()) : QSize();
        read = size.width() > 0 && size.height() > 0 && size.width() <= kMaxPictureSide
               && size.height() <= kMaxPictureSide;
        if (read) {
            picture = QImage(size, QImage::Format_RGB32);
            read = !picture.isNull();
        }
        if (read) {
            picture.fill(Qt::white);
            QPainter painter(&picture);
            metafile.Draw(painter, QRectF(picture.rect()));
        }
    } else {
        read = picture.loadFromData(bytes, "BMP");
    }
    if (!read) {
        ShowKindMessage(QStringLiteral("The picture ") + fileName
                            + QStringLiteral(" could not be read."),
                        mkError, true);
        return false;
    }
    Picture = picture;
    Vectors = std::move(metafile);
    FileName_ = fileName;
    Image->setPixmap(QPixmap::fromImage(Picture));
    Image->resize(Picture.size());
    return true;
}

bool TDiagramForm::SavePicture(const QString& fileName)
{
    QByteArray bytes = Vectors.Bytes();
    QBuffer buffer(&bytes);
    QString error;
    if (Vectors.IsNull() && (!buffer.open(QIODevice::WriteOnly) || !Picture.save(&buffer, "BMP"))) {
        error = QStringLiteral("the picture could not be encoded");
    } else if (saveFileAtomically(fileName, bytes, &error)) {
        return true;
    }
    ShowKindMessage(QStringLiteral("The picture could not be written to ") + fileName
                        + QStringLiteral(": ") + error,
                    mkError, true);
    return false;
}

void TDiagramForm::Print()
{
    if (Vectors.IsNull()) {
        PrintPicture(Picture, Image->logicalDpiX());
        return;
    }
    PrintPicture(
        Picture.size(),
        [this](QPainter& painter, const QRectF& target) { Vectors.Draw(painter, target); },
        Image->logicalDpiX());
}

void TDiagramForm::SaveAs(const QString& name, TChildHost& host)
{
    Q_UNUSED(host);
    SavePicture(name);
}

}  // namespace kvl
