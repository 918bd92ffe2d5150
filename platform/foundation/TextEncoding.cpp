/*
 * Converts text to the bytes of a named encoding through iconv, and checks bytes as UTF-8 with
 * Qt's stateless decoder; each call opens and closes its own converter.
 */
#include "TextEncoding.h"

#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>

std::optional<QByteArray> TextEncoding::encode(const QString& text, const char* encoding) {
    iconv_t cd = iconv_open(encoding, "UTF-8");
    if (cd == iconv_t(-1)) return std::nullopt;
    QByteArray in = text.toUtf8();
    QByteArray out;
    out.resize(in.size() * 4 + 16);
    char* inPtr = in.data();
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    const bool ok = done != size_t(-1) && inLeft == 0 &&
                    iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1);
    iconv_close(cd);
    if (!ok) return std::nullopt;
    // Keeps only the bytes written.
    out.resize(out.size() - qsizetype(outLeft));
    return out;
}

std::optional<QString> TextEncoding::decodeUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}
