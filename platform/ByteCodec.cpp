/*
 * ByteReader reads little-endian fields from a byte array, and ByteWriter appends them to one.
 * Every read goes through take. On a negative count or too few bytes, take clears ok_ and moves
 * pos_ to the end. After that, each later read fails too and returns zero or an empty array, so a
 * caller can check ok once after a series of reads. The writer's methods return nothing and report
 * no failure.
 */
#include "platform/ByteCodec.h"

#include <QtEndian>

#include <bit>
#include <cstring>

namespace kvl {

// Extended fields are copied as raw bytes, which is why a little-endian host is required and a
// long double must be at least ExtendedSize bytes.
static_assert(std::endian::native == std::endian::little,
              "Extended fields are copied from the x87 layout of a little-endian host");
static_assert(sizeof(long double) >= ExtendedSize);

void ByteReader::seek(qsizetype position)
{
    if (position < 0 || position > data_.size()) {
        ok_ = false;
        pos_ = data_.size();
        return;
    }
    pos_ = position;
}

void ByteReader::skip(qsizetype count)
{
    take(count);
}

const char* ByteReader::take(qsizetype count)
{
    // Comparing against size minus pos, rather than pos plus count, cannot overflow.
    if (count < 0 || count > data_.size() - pos_) {
        ok_ = false;
        pos_ = data_.size();
        return nullptr;
    }
    const char* p = data_.constData() + pos_;
    pos_ += count;
    return p;
}

int32_t ByteReader::readInt32()
{
    const char* p = take(4);
    return p ? qFromLittleEndian<int32_t>(p) : 0;
}

int16_t ByteReader::readInt16()
{
    const char* p = take(2);
    return p ? qFromLittleEndian<int16_t>(p) : 0;
}

uint8_t ByteReader::readUInt8()
{
    const char* p = take(1);
    return p ? uint8_t(*p) : 0;
}

bool ByteReader::readBoolean()
{
    return readUInt8() != 0;
}

double ByteReader::readDouble()
{
    const char* p = take(8);
    if (!p)
        return 0.0;
    return std::bit_cast<double>(qFromLittleEndian<uint64_t>(p));
}

long double ByteReader::readExtended()
{
    const char* p = take(ExtendedSize);
    // Only ExtendedSize bytes are copied, so any further bytes of the long double stay zero; a
    // failed read gives 0.
    long double value = 0.0L;
    if (p)
        std::memcpy(&value, p, ExtendedSize);
    return value;
}

QByteArray ByteReader::readShortString(int capacity)
{
    // An out-of-range capacity clears ok_ but leaves pos_ unchanged.
    if (capacity < 0 || capacity > 255) {
        ok_ = false;
        return QByteArray();
    }
    // The field always takes 1 + capacity bytes, whatever its length byte says. For example, with
    // capacity 10 and a length byte of 3, 11 bytes are consumed and 3 are returned; a length byte
    // above capacity is cut to capacity.
    const char* p = take(1 + qsizetype(capacity));
    if (!p)
        return QByteArray();
    const int length = qMin(int(uint8_t(p[0])), capacity);
    return QByteArray(p + 1, length);
}

QByteArray ByteReader::readBytes(qsizetype count)
{
    const char* p = take(count);
    return p ? QByteArray(p, count) : QByteArray();
}

void ByteWriter::writeInt32(int32_t value)
{
    char b[4];
    qToLittleEndian(value, b);
    data_.append(b, 4);
}

void ByteWriter::writeInt16(int16_t value)
{
    char b[2];
    qToLittleEndian(value, b);
    data_.append(b, 2);
}

void ByteWriter::writeUInt8(uint8_t value)
{
    data_.append(char(value));
}

void ByteWriter::writeBoolean(bool value)
{
    writeUInt8(value ? 1 : 0);
}

void ByteWriter::writeDouble(double value)
{
    char b[8];
    qToLittleEndian(std::bit_cast<uint64_t>(value), b);
    data_.append(b, 8);
}

void ByteWriter::writeExtended(long double value)
{
    // Only the 10 bytes of the x87 value; the padding of long double in
    // memory is not part of the field.
    char b[sizeof(long double)] = {};
    std::memcpy(b, &value, ExtendedSize);
    data_.append(b, ExtendedSize);
}

void ByteWriter::writeShortString(const QByteArray& text, int capacity)
{
    // The field has a fixed width: "AB" with capacity 5 is written as a length byte of 2, then A,
    // B and three zero bytes, 6 bytes in all. Longer text is cut.
    capacity = qBound(0, capacity, 255);
    const int length = int(qMin<qsizetype>(text.size(), capacity));
    data_.append(char(uint8_t(length)));
    data_.append(text.constData(), length);
    data_.append(QByteArray(capacity - length, '\0'));
}

void ByteWriter::writeBytes(const QByteArray& bytes)
{
    data_.append(bytes);
}

void ByteWriter::writeZeros(qsizetype count)
{
    // A zero or negative count writes nothing.
    if (count > 0)
        data_.append(QByteArray(count, '\0'));
}

}  // namespace kvl
