#pragma once

// The one loader of every picture the programs show: the diagram window's
// bitmap or metafile, an input form's pictures and link bitmaps, a project's
// pictures, the link glyphs. A picture is bounded by what its header says
// before its body is read: PictureLimits (16 384 pixels a side, 50 million in
// all) and, for its file, MaxBytes. A metafile is drawn within the player's
// work budget, which counts the picture's own pixels too. Memory that cannot
// be had anywhere on the way makes the picture too large, never an abort.

#include "platform/metafile/Metafile.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

namespace kvl {

enum class PictureResult {
    Ok,
    Unreadable,  // missing, no regular file, damaged, or of no kind read here
    TooLarge,    // beyond the bounds, or beyond the memory to be had
};

struct PictureFile {
    // The largest bitmap file read: a picture within the bounds needs no
    // more, at 32 bits a pixel with room for its headers and colours.
    static constexpr int64_t MaxBytes = 256 * 1024 * 1024;

    // What is shown, at its size on a screen of the given pixels per inch.
    QImage Image;
    // The metafile, when the picture is one (.WMF): it prints as vectors.
    Metafile Vectors;
    // The file's bytes as they were read, for writing the picture back.
    QByteArray Bytes;
};

// Reads the picture that path names (through the resolver; regular files
// only): a Windows metafile when the name ends in ".WMF" (any case), drawn
// at dpi pixels per inch; else a bitmap of any kind the image readers know.
// Nothing of picture is kept after a failure.
PictureResult LoadPictureFile(const QString& path, double dpi, PictureFile& picture);

// The message for a picture that failed, naming it as the user named it:
// "The picture <name> is too large to be shown." or "The picture <name>
// could not be read.".
QString PictureMessage(PictureResult result, const QString& name);

}  // namespace kvl
