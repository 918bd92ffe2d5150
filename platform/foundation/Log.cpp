/*
 * Writes the two log categories and escapes control characters, so each logged text stays on one
 * line.
 */
#include "Log.h"

#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(torvaskLog, "torvask")
Q_LOGGING_CATEGORY(torvaskPlatform, "torvask.platform")

namespace {
bool isControl(QChar c) {
    return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f);
}
} // namespace

namespace Log {
void info(const QString& text) { qCInfo(torvaskLog).noquote() << printable(text); }
void platformError(const QString& text) { qCCritical(torvaskPlatform).noquote() << printable(text); }

QString printable(const QString& text) {
    // A text with no control character comes back unchanged; otherwise a tab becomes "\x09" and
    // U+009B becomes "\x9B".
    if (std::none_of(text.cbegin(), text.cend(), isControl)) return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (isControl(c))
            out += QLatin1String("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
        else
            out += c;
    }
    return out;
}
} // namespace Log
