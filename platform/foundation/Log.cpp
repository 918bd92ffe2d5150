#include "Log.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(torvaskLog, "torvask")
Q_LOGGING_CATEGORY(torvaskPlatform, "torvask.platform")

namespace Log {
void info(const QString& text) { qCInfo(torvaskLog).noquote() << text; }
void platformError(const QString& text) { qCCritical(torvaskPlatform).noquote() << text; }
} // namespace Log
