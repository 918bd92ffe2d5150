/*
 * Checks that MD5 digests of fixed inputs match known values through both the static helpers and
 * an MD5 object, as 32 lowercase hex characters and as 16 raw bytes. Each input is hashed as its
 * UTF-8 bytes.
 */
#include "MD5.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
struct Vector {
    const char* input; // UTF-8
    const char* hex;
};

// RFC 1321's own vectors, plus the passwords the screens send.
const Vector vectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {"123456", "e10adc3949ba59abbe56e057f20f883e"},
    // Three bytes per Chinese character, not two 16-bit units.
    {"密码123", "d18902dd4cc8df459a9e769dc749888d"},
};
} // namespace

TEST(MD5, HexDigestMatchesKnownVectorsInEveryForm) {
    static const QRegularExpression lowerHex("^[0-9a-f]{32}$");
    for (const Vector& v : vectors) {
        // Going through QString and back leaves valid UTF-8 unchanged, so the Chinese vector
        // hashes its three-byte-per-character encoding.
        const QByteArray bytes = QString::fromUtf8(v.input).toUtf8();
        SCOPED_TRACE(v.input);
        EXPECT_EQ(MD5::MD5HexDigest(bytes), QString::fromLatin1(v.hex));
        EXPECT_EQ(MD5(bytes).MD5HexDigest(), QString::fromLatin1(v.hex));
        EXPECT_TRUE(lowerHex.match(MD5::MD5HexDigest(bytes)).hasMatch());

        const QByteArray raw = MD5::MD5Digest(bytes);
        EXPECT_EQ(raw.size(), 16);
        // fromHex turns the 32 hex characters into 16 bytes, so the raw digest must be exactly the
        // decoded hex form.
        EXPECT_EQ(raw, QByteArray::fromHex(v.hex));
        EXPECT_EQ(MD5(bytes).MD5Digest(), raw);
    }
}
