#pragma once

// The diagram window: the picture that belongs to a deck, at its own size,
// with scroll bars when the window is smaller.

#include "platform/metafile/Metafile.h"
#include "shell/ChildForm.h"

#include <QImage>

class QLabel;
class QScrollArea;

namespace kvl {

class TDiagramForm : public TChildForm {
    Q_OBJECT
public:
    explicit TDiagramForm(TChildHost& host, QWidget* parent = nullptr);

    // Loads a bitmap, or a metafile (.WMF); false after a message naming the
    // file when it cannot be read or is too large to be shown.
    bool LoadPicture(const QString& fileName);
    // Writes the picture's file byte for byte as it was read; false after a
    // message.
    bool SavePicture(const QString& fileName);
    QString FileName() const override { return FileName_; }
    // Prints the picture at its size in inches.
    void Print(TPrintJob& job) override;
    bool CanPrint() const override { return true; }
    // Save As writes the picture under the name chosen.
    void SaveAs(const QString& name) override;

    QScrollArea* ScrollBox;
    QLabel* Image;
    // What the window shows: the bitmap, or the metafile drawn at its size.
    QImage Picture;
    // The metafile, when the picture is one; it prints as vectors.
    Metafile Vectors;
    // The picture's file as it was read.
    QByteArray Bytes;

private:
    QString FileName_;
};

}  // namespace kvl
