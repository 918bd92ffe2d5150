/*
 * Escapes control characters in the stored reason when the error is built, then joins reason,
 * status and address into one printable log line.
 */
#include "HttpError.h"

#include "Log.h"

HttpError::HttpError(Kind kind, QString url, const QString& reason, int statusCode)
    : kind_(kind), url_(std::move(url)), reason_(Log::printable(reason)), statusCode_(statusCode) {}

QString HttpError::description() const {
    QString text = QStringLiteral("Request failed: %1").arg(reason_);
    // The status is shown only for BadStatus, even when another kind carries one.
    if (statusCode_ != 0 && kind_ == Kind::BadStatus) text += QStringLiteral(" (%1)").arg(statusCode_);
    if (!url_.isEmpty()) text += QStringLiteral(" [%1]").arg(url_);
    // The address is stored unescaped, so the whole line is escaped again here.
    return Log::printable(text);
}
