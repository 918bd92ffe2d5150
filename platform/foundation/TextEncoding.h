#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Conversions between text and the bytes of legacy encodings ("SHIFT_JIS", "GB18030",
// ...), as the phone's string class offers them.
class TextEncoding {
public:
    // The bytes of `text` in `encoding`, or nullopt when some character has no form there
    // (or the encoding is unknown): a lossless conversion or none.
    static std::optional<QByteArray> encode(const QString& text, const char* encoding);
    // The text of UTF-8 bytes, or nullopt when they are not valid UTF-8.
    static std::optional<QString> decodeUtf8(const QByteArray& bytes);
};
