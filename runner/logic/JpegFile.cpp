/*
 * Compresses a QImage to JPEG bytes in memory with libjpeg, then writes them through the atomic
 * save. JpegBytes converts to three-byte RGB, feeds libjpeg one scanline at a time into a buffer
 * it allocates, and copies the result into a QByteArray. A libjpeg error jumps back to the setjmp
 * point, which frees what was made and reports libjpeg's message. SaveImageAsJpeg takes empty
 * bytes as failure and then writes nothing.
 */
#include "runner/logic/JpegFile.h"

#include "platform/AtomicSave.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace korval {

namespace {

// libjpeg ends the process on an error unless told otherwise: jump back
// with its message instead.
struct ErrorManager {
    // base must stay the first member: errorExit casts the jpeg_error_mgr pointer back to the
    // whole ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr info)
{
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    // Never returns to libjpeg; JpegBytes resumes where setjmp gives 1.
    std::longjmp(err->jump, 1);
}

}  // namespace

QByteArray JpegBytes(const QImage& image, int quality, QString* error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("There is no picture to write.");
        return {};
    }
    // Three bytes per pixel, matching input_components and JCS_RGB below.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = errorExit;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        if (error)
            *error = QStringLiteral("The JPEG picture could not be made: ")
                     + QString::fromLatin1(err.message);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied before freeing, since libjpeg's memory destination allocated buffer.
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

bool SaveImageAsJpeg(const QImage& image, const QString& path, int quality, QString* error)
{
    const QByteArray bytes = JpegBytes(image, quality, error);
    if (bytes.isEmpty())
        return false;
    return kvl::saveFileAtomically(path, bytes, error);
}

}  // namespace korval
