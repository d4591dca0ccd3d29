#include "shell/Diagramf.h"

#include "platform/AtomicSave.h"
#include "platform/PathResolver.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/Printu.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>

namespace kvl {

TDiagramForm::TDiagramForm(TChildHost* host, QWidget* parent)
    : TChildForm(DiagramWindow, host, parent)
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
    // A metafile beyond its bound is not read at all; one byte more than
    // the bound is enough to know.
    const bool isMetafile = fileName.endsWith(QLatin1String(".WMF"), Qt::CaseInsensitive);
    QFile file(resolvePath(fileName));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = isMetafile ? file.read(MetafileLimits::MaxBytes + 1) : file.readAll();
    QImage picture;
    Metafile metafile;
    MetafileResult result = MetafileResult::Damaged;
    if (isMetafile) {
        // Shown like a bitmap: drawn once, at the size the file gives, which
        // is checked before the picture is made.
        QSize size;
        result = metafile.Load(bytes);
        if (result == MetafileResult::Ok)
            result = metafile.PictureSize(Image->logicalDpiX(), size);
        if (result == MetafileResult::Ok) {
            picture = QImage(size, QImage::Format_RGB32);
            if (picture.isNull())
                result = MetafileResult::TooLarge;
        }
        if (result == MetafileResult::Ok) {
            picture.fill(Qt::white);
            QPainter painter(&picture);
            result = metafile.Draw(painter, QRectF(picture.rect()));
        }
    } else if (picture.loadFromData(bytes, "BMP")) {
        result = MetafileResult::Ok;
    }
    if (result != MetafileResult::Ok) {
        ShowKindMessage(QStringLiteral("The picture ") + fileName
                            + (result == MetafileResult::TooLarge
                                   ? QStringLiteral(" is too large to be shown.")
                                   : QStringLiteral(" could not be read.")),
                        mkError, true);
        return false;
    }
    // The label shows the picture without a copy of its own.
    Image->setPixmap(QPixmap::fromImage(std::move(picture)));
    Picture = Image->pixmap().toImage();
    Image->resize(Picture.size());
    Vectors = std::move(metafile);
    Bytes = bytes;
    FileName_ = fileName;
    return true;
}

bool TDiagramForm::SavePicture(const QString& fileName)
{
    // The file's own bytes, bitmap or metafile, whatever its compression
    // or depth: the picture is only shown here, never changed.
    QString error;
    if (saveFileAtomically(fileName, Bytes, &error))
        return true;
    ShowKindMessage(QStringLiteral("The picture could not be written to ") + fileName
                        + QStringLiteral(": ") + error,
                    mkError, true);
    return false;
}

void TDiagramForm::Print(TPrintJob& job)
{
    if (Vectors.IsNull()) {
        job.PrintPicture(Picture, Image->logicalDpiX());
        return;
    }
    job.PrintPicture(
        Picture.size(),
        [this](QPainter& painter, const QRectF& target) { Vectors.Draw(painter, target); },
        Image->logicalDpiX());
}

void TDiagramForm::SaveAs(const QString& name)
{
    SavePicture(name);
}

}  // namespace kvl
