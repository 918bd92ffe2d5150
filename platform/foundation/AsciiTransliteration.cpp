#include "AsciiTransliteration.h"

#include "Log.h"

#include <QMutex>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace {
// Made on first use (reading its rules takes a while) and kept; a transliterator is not
// meant for several threads at once, hence the lock.
QMutex lock;
std::unique_ptr<icu::Transliterator> transliterator;
bool unavailable = false;

icu::Transliterator* shared() {
    if (transliterator || unavailable) return transliterator.get();
    UErrorCode status = U_ZERO_ERROR;
    transliterator.reset(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8("Any-Latin; Latin-ASCII; [:^ASCII:] Remove"), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !transliterator) {
        transliterator.reset();
        unavailable = true;
        Log::platformError(QStringLiteral("AsciiTransliteration: ICU has no transliterator (%1)")
                               .arg(QString::fromLatin1(u_errorName(status))));
    }
    return transliterator.get();
}
} // namespace

QString AsciiTransliteration::toAscii(const QString& text) {
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) return text;

    const QMutexLocker locked(&lock);
    if (icu::Transliterator* t = shared()) {
        icu::UnicodeString value(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
        t->transliterate(value);
        return QString(reinterpret_cast<const QChar*>(value.getBuffer()), value.length());
    }
    // Without ICU's data, accents still come off and the rest is left out.
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD))
        if (c.unicode() < 0x80) out += c;
    return out;
}
