#pragma once

// Field codecs of the binary files (settings, saved plots, tables, pages):
// every field is read and written one by one, little-endian, so that no
// in-memory layout ever reaches a file.
//
// Sizes: Integer int32, SmallInt int16, Word uint16, Boolean and Byte 1 byte,
// Double 8 bytes, Extended 10 bytes (x87), short string [N] 1 + N bytes.

#include <QByteArray>

#include <cfloat>
#include <cstdint>
#include <utility>

namespace kvl {

static_assert(LDBL_MANT_DIG == 64, "Extended fields need the x87 80-bit long double");

inline constexpr int ExtendedSize = 10;

// Reads fields from a byte array. A read past the end returns zero (or an
// empty array), moves the position to the end and clears ok(); callers check
// ok() once after a record instead of after every field.
class ByteReader {
public:
    explicit ByteReader(QByteArray data) : data_(std::move(data)) {}

    bool ok() const { return ok_; }
    qsizetype position() const { return pos_; }
    qsizetype size() const { return data_.size(); }
    qsizetype remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }
    // Moves to an absolute position; a position outside the data clears ok().
    void seek(qsizetype position);
    void skip(qsizetype count);

    int32_t readInt32();
    int16_t readInt16();
    uint8_t readUInt8();
    bool readBoolean();          // any byte but 0 is true
    double readDouble();
    long double readExtended();
    // A short string [capacity]: the length byte (clamped to capacity) and
    // capacity bytes; returns the bytes the length covers.
    QByteArray readShortString(int capacity);
    QByteArray readBytes(qsizetype count);

private:
    // Returns a pointer to count bytes and advances, or nullptr (ok_ = false).
    const char* take(qsizetype count);

    QByteArray data_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

// Appends fields to a byte array.
class ByteWriter {
public:
    const QByteArray& data() const { return data_; }
    qsizetype size() const { return data_.size(); }

    void writeInt32(int32_t value);
    void writeInt16(int16_t value);
    void writeUInt8(uint8_t value);
    void writeBoolean(bool value);   // 1 or 0
    void writeDouble(double value);
    void writeExtended(long double value);
    // Length byte and exactly capacity bytes: text longer than capacity is
    // cut, the rest is padded with zeros.
    void writeShortString(const QByteArray& text, int capacity);
    void writeBytes(const QByteArray& bytes);
    void writeZeros(qsizetype count);

private:
    QByteArray data_;
};

}  // namespace kvl
