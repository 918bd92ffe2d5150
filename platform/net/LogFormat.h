#pragma once
#include "HttpError.h"

#include <QJsonValue>
#include <QMap>
#include <QString>

// Texts for the console log of what came back from a service. The app logs whole answers,
// errors and records, so secrets are masked wherever they sit: the value of every key that
// names a token or a password ("Token", "token", "Pwd", "pwd", "newPwd", "password", ...,
// compared without case) is written as "***", at any depth.
//
//     Log::info(LogFormat::describe(answer));
class LogFormat {
public:
    static constexpr const char* mask = "***";

    // Compact JSON with secrets masked; "(null)" for no value.
    static QString describe(const QJsonValue& answer);
    // The error's one-line description.
    static QString describe(const HttpError& error);
    // A dictionary of texts (parameters, a stored record) with secrets masked.
    static QString describe(const QMap<QString, QString>& dictionary);

    // Whether the value under `key` is a secret that never goes to the log.
    static bool isSecretKey(const QString& key);
    // `value` with every secret masked, at any depth.
    static QJsonValue masked(const QJsonValue& value);
};
