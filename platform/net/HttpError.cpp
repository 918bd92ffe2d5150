#include "HttpError.h"

QString HttpError::description() const {
    QString text = QStringLiteral("Request failed: %1").arg(reason_);
    if (statusCode_ != 0 && kind_ == Kind::BadStatus) text += QStringLiteral(" (%1)").arg(statusCode_);
    if (!url_.isEmpty()) text += QStringLiteral(" [%1]").arg(url_);
    return text;
}
