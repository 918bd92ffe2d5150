/*
 * Gives the text that a record field stores for one JSON value, chosen by the value's type.
 */
#include "JsonRecord.h"

#include <QJsonDocument>
#include <QLocale>
#include <QVariant>
#include <cmath>

std::optional<QString> JsonRecordBase::textForm(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const QVariant number = value.toVariant();
        // Numbers held as 64-bit integers print exactly, with no rounding through double.
        if (number.typeId() == QMetaType::LongLong) return QString::number(number.toLongLong());
        const double d = value.toDouble();
        // Whole numbers print without a fraction or exponent, as integers do.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
        // Other numbers take the shortest text that reads back as the same double, so 0.1 stays
        // "0.1"; whole numbers of 1e15 and above also come this way.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}
