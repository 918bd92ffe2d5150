/*
 * Splits the typed text into whole-number digits and fraction digits and rejects text that does
 * not match or has too many whole digits. It then prices the weight at the whole part plus one
 * when any fraction digit is not zero. isValid is simply whether that price exists.
 */
#include "OrderWeight.h"

#include <QRegularExpression>

namespace {
constexpr int kMaxWholeDigits = 15;

struct Parts {
    QString whole;
    QString fraction;
};

std::optional<Parts> parse(const QString& typed) {
    // Accepts blanks, ASCII digits, and an optional point followed by optional digits, so "5.",
    // ".5" and "" all match here.
    static const QRegularExpression weight(QStringLiteral("^\\s*([0-9]*)(?:\\.([0-9]*))?\\s*$"));
    const QRegularExpressionMatch m = weight.match(typed);
    if (!m.hasMatch()) return std::nullopt;
    Parts parts{m.captured(1), m.captured(2)};
    // Rejects a blank text or a lone ".", which match the pattern but carry no digits.
    if (parts.whole.isEmpty() && parts.fraction.isEmpty()) return std::nullopt;
    // Leading zeros say nothing; the rest must fit a whole number comfortably.
    while (parts.whole.size() > 1 && parts.whole.startsWith(QLatin1Char('0'))) parts.whole.remove(0, 1);
    // A cap of 15 digits keeps toLongLong and the added kilogram well within qint64.
    if (parts.whole.size() > kMaxWholeDigits) return std::nullopt;
    return parts;
}

bool hasNonZeroDigit(const QString& digits) {
    for (const QChar c : digits)
        if (c != QLatin1Char('0')) return true;
    return false;
}
} // namespace

bool OrderWeight::isValid(const QString& typed) { return freightWeight(typed).has_value(); }

std::optional<QString> OrderWeight::freightWeight(const QString& typed) {
    const std::optional<Parts> parts = parse(typed);
    if (!parts) return std::nullopt;
    const qint64 whole = parts->whole.isEmpty() ? 0 : parts->whole.toLongLong();
    // "2.5" gives 2+1=3, "2.00" gives 2, and ".5" gives 1. "0" and "0.0" give 0 and are rejected
    // below.
    const qint64 priced = whole + (hasNonZeroDigit(parts->fraction) ? 1 : 0);
    if (priced <= 0) return std::nullopt;
    return QString::number(priced);
}
