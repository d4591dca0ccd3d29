/*
 * Tests kvl::ByteWriter and ByteReader on fixed-width little-endian fields, 10-byte x87 extended
 * reals, and short strings made of one length byte plus a fixed capacity. Each round trip writes
 * its fields in order and reads them back in the same order. A reader keeps an ok flag: input too
 * short for a field clears it and yields zero or empty, and the flag stays cleared after that.
 */
#include "platform/ByteCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using kvl::ByteReader;
using kvl::ByteWriter;

TEST(ByteCodec, FieldsAreLittleEndianAndRoundTrip)
{
    ByteWriter w;
    w.writeInt32(-2);
    w.writeInt16(0x1234);
    w.writeUInt8(0xAB);
    w.writeBoolean(true);
    w.writeDouble(1.5);
    // -2 in two's complement is feffffff, low byte first; 0x1234 gives 3412 and true gives 01. 1.5
    // has the double bits 0x3FF8000000000000, which reversed give 000000000000f83f.
    const QByteArray expected = QByteArray::fromHex("feffffff" "3412" "ab" "01"
                                                    "000000000000f83f");
    EXPECT_EQ(w.data().toHex(), expected.toHex());

    ByteReader r(w.data());
    EXPECT_EQ(r.readInt32(), -2);
    EXPECT_EQ(r.readInt16(), 0x1234);
    EXPECT_EQ(r.readUInt8(), 0xAB);
    EXPECT_TRUE(r.readBoolean());
    EXPECT_EQ(r.readDouble(), 1.5);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteCodec, BooleanIsAnyNonZeroByte)
{
    ByteReader r(QByteArray::fromHex("00027f"));
    EXPECT_FALSE(r.readBoolean());
    EXPECT_TRUE(r.readBoolean());
    EXPECT_TRUE(r.readBoolean());
}

TEST(ByteCodec, ExtendedIsTenX87Bytes)
{
    // 1.0 in the x87 format: exponent 0x3FFF, explicit integer bit.
    ByteWriter w;
    w.writeExtended(1.0L);
    // Eight mantissa bytes come first, low byte first, then sign and exponent: 0x8000000000000000
    // and 0x3FFF give 0000000000000080, then ff3f.
    EXPECT_EQ(w.data().toHex(), QByteArray("0000000000000080ff3f"));

    const long double values[] = {0.0L, -0.0L, 1e99L, -1e99L, 9.99e99L, 3.14159265358979323846L,
                                  std::numeric_limits<long double>::denorm_min(),
                                  std::numeric_limits<long double>::max(),
                                  std::numeric_limits<long double>::infinity()};
    for (const long double v : values) {
        ByteWriter vw;
        vw.writeExtended(v);
        ASSERT_EQ(vw.size(), kvl::ExtendedSize);
        ByteReader r(vw.data());
        const long double back = r.readExtended();
        EXPECT_EQ(back, v);
        // 0.0 and -0.0 compare equal, so the sign bit is checked on its own.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
    ByteWriter nw;
    nw.writeExtended(std::numeric_limits<long double>::quiet_NaN());
    // NaN never equals itself, so only isnan is checked.
    EXPECT_TRUE(std::isnan(ByteReader(nw.data()).readExtended()));
}

TEST(ByteCodec, ShortStrings)
{
    struct Case {
        const char* text;
        int capacity;
        const char* hex;       // what the writer gives
        const char* readBack;  // what the reader gives
    };
    // Each field takes one length byte plus capacity bytes, with the unused tail set to zero: "ab"
    // in [3] gives 02 61 62 00, and capacity 0 leaves just the length byte.
    const Case cases[] = {
        {"", 3, "00000000", ""},
        {"ab", 3, "02616200", "ab"},
        {"abc", 3, "03616263", "abc"},      // exactly full
        {"abcdef", 3, "03616263", "abc"},   // cut at capacity
        {"x", 0, "00", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ByteWriter w;
        w.writeShortString(c.text, c.capacity);
        EXPECT_EQ(w.data().toHex(), QByteArray(c.hex));
        ByteReader r(w.data());
        EXPECT_EQ(r.readShortString(c.capacity), QByteArray(c.readBack));
        EXPECT_TRUE(r.ok());
        EXPECT_TRUE(r.atEnd());
    }
}

TEST(ByteCodec, ShortStringLengthByteBeyondCapacityIsClamped)
{
    // A length byte of 200 in a [3] field, then the next field.
    ByteReader r(QByteArray::fromHex("c8414243" "07000000"));
    // The length is cut to 3, and the reader still moves over exactly four bytes, so the next
    // int32 reads 7.
    EXPECT_EQ(r.readShortString(3), QByteArray("ABC"));
    EXPECT_EQ(r.readInt32(), 7);
    EXPECT_TRUE(r.ok());
}

TEST(ByteCodec, ShortInputClearsOkAndReadsZero)
{
    ByteReader r(QByteArray::fromHex("010203"));
    // Only three bytes remain, so the read gives 0, clears ok and leaves the reader at the end.
    EXPECT_EQ(r.readInt32(), 0);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(r.readUInt8(), 0);   // stays failed, no read past the end

    ByteReader s(QByteArray::fromHex("05414243"));
    // A length byte of 5 with only three bytes after it gives an empty string and a failed reader.
    EXPECT_TRUE(s.readShortString(5).isEmpty());
    EXPECT_FALSE(s.ok());

    ByteReader t(QByteArray("abc"));
    EXPECT_TRUE(t.readBytes(-1).isEmpty());
    EXPECT_FALSE(t.ok());

    ByteReader u(QByteArray("abc"));
    u.seek(4);
    EXPECT_FALSE(u.ok());
}

}  // namespace
