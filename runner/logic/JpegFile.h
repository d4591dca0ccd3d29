#pragma once

// JPEG pictures of the plotter, written through libjpeg (the IJG interface).

#include <QImage>
#include <QString>

namespace korval {

// The image compressed in colour with the given quality (0..100); empty
// with error set when libjpeg refuses it.
QByteArray JpegBytes(const QImage& image, int quality, QString* error = nullptr);

// Writes the image as a JPEG file (created or overwritten through the
// atomic save). False with error set when it could not be written.
bool SaveImageAsJpeg(const QImage& image, const QString& path, int quality,
                     QString* error = nullptr);

}  // namespace korval
