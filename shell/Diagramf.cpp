#include "shell/Diagramf.h"

#include "platform/AtomicSave.h"
#include "platform/PathResolver.h"
#include "shell/logic/Lib1.h"
#include "shell/logic/Printu.h"

#include <QBuffer>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

namespace kvl {

QPointer<TDiagramForm> DiagramForm;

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
    QImage picture;
    if (!picture.load(resolvePath(fileName), "BMP")) {
        ShowKindMessage(QStringLiteral("The picture ") + fileName
                            + QStringLiteral(" could not be read."),
                        mkError, true);
        return false;
    }
    Picture = picture;
    FileName_ = fileName;
    Image->setPixmap(QPixmap::fromImage(Picture));
    Image->resize(Picture.size());
    return true;
}

bool TDiagramForm::SavePicture(const QString& fileName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    if (!Picture.save(&buffer, "BMP")) {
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
    PrintPicture(Picture, Image->logicalDpiX());
}

}  // namespace kvl
