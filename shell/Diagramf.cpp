/*
 * Loads a picture file into a label inside a scroll area and keeps three things from it: the image
 * as shown, the metafile vectors when there are any, and the file's raw bytes. LoadPicture fills
 * these fields and the file name, and only a successful load changes them. SavePicture writes the
 * kept bytes back unchanged. Print draws the vectors when the picture has them and the bitmap
 * otherwise.
 */
#include "shell/Diagramf.h"

#include "platform/AtomicSave.h"
#include "platform/Picture.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/Printu.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

namespace kvl {

TDiagramForm::TDiagramForm(TChildHost& host, QWidget* parent)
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
    PictureFile picture;
    // The label's horizontal logical DPI goes to the loader as the resolution to use.
    PictureResult result = LoadPictureFile(fileName, Image->logicalDpiX(), picture);
    if (result == PictureResult::Ok) {
        // The label shows the picture without a copy of its own.
        Image->setPixmap(QPixmap::fromImage(std::move(picture.Image)));
        // A pixmap that comes out null after a successful decode is reported as too large to show.
        if (Image->pixmap().isNull())
            result = PictureResult::TooLarge;
    }
    if (result != PictureResult::Ok) {
        // After a failure the label shows nothing, while Picture, Vectors, Bytes and the file name
        // keep what an earlier load gave them.
        Image->clear();
        ShowKindMessage(PictureMessage(result, fileName), mkError, true);
        return false;
    }
    // Picture is read back from the label's pixmap, so it holds exactly what is on screen.
    Picture = Image->pixmap().toImage();
    Image->resize(Picture.size());
    Vectors = std::move(picture.Vectors);
    Bytes = std::move(picture.Bytes);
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
    // A null Vectors means a bitmap, which prints as its image at the label's DPI.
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
    // The result is dropped because SavePicture has already shown its own error message.
    SavePicture(name);
}

}  // namespace kvl
