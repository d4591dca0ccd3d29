#include "platform/metafile/Metafile.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace kvl {
namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr int kPlaceableSize = 22;

uint16_t word(const QByteArray& bytes, int at)
{
    return uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
}

// libwmf's handle, destroyed on every way out.
struct Player {
    wmfAPI* api = nullptr;
    ~Player()
    {
        if (api)
            wmf_api_destroy(api);
    }
};

}  // namespace

bool ReadPlaceableHeader(const QByteArray& bytes, PlaceableHeader& header)
{
    if (bytes.size() < kPlaceableSize)
        return false;
    const uint32_t key = word(bytes, 0) | (uint32_t(word(bytes, 2)) << 16);
    if (key != kPlaceableKey)
        return false;
    // The checksum is the XOR of the ten words before it.
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= word(bytes, 2 * i);
    if (sum != word(bytes, 20))
        return false;
    header.left = int16_t(word(bytes, 6));
    header.top = int16_t(word(bytes, 8));
    header.right = int16_t(word(bytes, 10));
    header.bottom = int16_t(word(bytes, 12));
    header.unitsPerInch = word(bytes, 14);
    return header.unitsPerInch > 0 && header.right != header.left
           && header.bottom != header.top;
}

QByteArray MetafileToSvg(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    Player player;
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = wmf_svg_function;
    // Errors come back as results; libwmf must not write to the terminal.
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG
                                | WMF_OPT_IGNORE_NONFATAL;
    if (wmf_api_create(&player.api, flags, &options) != wmf_E_None)
        return {};
    wmfAPI* api = player.api;
    // libwmf reads but does not change the buffer; it wants it writable.
    QByteArray input = bytes;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(input.data()), long(input.size()))
        != wmf_E_None)
        return {};
    wmfD_Rect bbox;
    if (wmf_scan(api, 0, &bbox) != wmf_E_None)
        return {};
    float width = 0, height = 0;
    if (wmf_size(api, &width, &height) != wmf_E_None || !(width > 0) || !(height > 0))
        return {};
    wmf_svg_t* svg = WMF_SVG_GetData(api);
    svg->out = wmf_stream_create(api, nullptr);
    if (!svg->out)
        return {};
    svg->Description = const_cast<char*>("KVLSHELL diagram");
    // A placeable file's frame is its header's rectangle, margins around the
    // drawing included; libwmf's own frame is the drawing's bounds.
    // libwmf's device units are points.
    PlaceableHeader header;
    if (ReadPlaceableHeader(bytes, header)) {
        const float points = 72.0f / float(header.unitsPerInch);
        bbox.TL.x = float(std::min(header.left, header.right)) * points;
        bbox.TL.y = float(std::min(header.top, header.bottom)) * points;
        bbox.BR.x = float(std::max(header.left, header.right)) * points;
        bbox.BR.y = float(std::max(header.top, header.bottom)) * points;
    }
    svg->bbox = bbox;
    svg->width = unsigned(std::ceil(width));
    svg->height = unsigned(std::ceil(height));
    const wmf_error_t played = wmf_play(api, 0, &bbox);
    char* text = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(api, svg->out, &text, &length);
    QByteArray result;
    if (played == wmf_E_None && text)
        result = QByteArray(text, qsizetype(length));
    if (text)
        wmf_free(api, text);
    wmf_mem_close(api);
    return result;
}

Metafile::Metafile() = default;
Metafile::~Metafile() = default;
Metafile::Metafile(Metafile&&) noexcept = default;
Metafile& Metafile::operator=(Metafile&&) noexcept = default;

bool Metafile::Load(const QByteArray& bytes)
{
    bytes_.clear();
    svg_.clear();
    renderer_.reset();
    QByteArray svg = MetafileToSvg(bytes);
    if (svg.isEmpty())
        return false;
    auto renderer = std::make_unique<QSvgRenderer>(svg);
    if (!renderer->isValid())
        return false;
    bytes_ = bytes;
    svg_ = std::move(svg);
    renderer_ = std::move(renderer);
    return true;
}

QSize Metafile::Size(double screenDpi) const
{
    if (!renderer_)
        return {};
    PlaceableHeader header;
    if (ReadPlaceableHeader(bytes_, header)) {
        const double scale = screenDpi / header.unitsPerInch;
        return QSize(int(std::lround(std::abs(header.right - header.left) * scale)),
                     int(std::lround(std::abs(header.bottom - header.top) * scale)));
    }
    return renderer_->defaultSize();
}

void Metafile::Draw(QPainter& painter, const QRectF& target) const
{
    if (renderer_)
        renderer_->render(&painter, target);
}

}  // namespace kvl
