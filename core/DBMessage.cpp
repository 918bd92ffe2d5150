/*
 * Passes a screen's request on to HttpRequestManager. POSTs go to the main service's base address
 * and GETs to the tracking service's, and each address is built from the settings at the moment of
 * the call. The caller's blocks are moved into wrappers that check them before calling, so either
 * block may be left empty.
 */
#include "DBMessage.h"

#include "Settings.h"

DBMessage* DBMessage::shareInstance() {
    static DBMessage* instance = new DBMessage;
    return instance;
}

QString DBMessage::mainServiceBase() {
    // The setting is read on every call, so a changed "main_host" takes effect from the next
    // request onward.
    return QStringLiteral("http://") + Settings::value(QStringLiteral("main_host")) + QStringLiteral("/Invoke");
}

QString DBMessage::trackingServiceBase() {
    return QStringLiteral("http://") + Settings::value(QStringLiteral("tracking_host")) +
           QStringLiteral(":7989/TaoBaoInterfaceCod");
}

void DBMessage::callInterfaceByType(const QMap<QString, QString>& params, const QString& methodString,
                                    HttpRequestManager::Success success, HttpRequestManager::Failure fail) {
    HttpRequestManager::shareInstance()->addPOSTRequestURLString(
        mainServiceBase(), methodString, params,
        [success = std::move(success)](const QJsonValue& answer) {
            if (success) success(answer);
        },
        [fail = std::move(fail)](const HttpError& error) {
            if (fail) fail(error);
        });
}

void DBMessage::getCallInterfaceByType(const QMap<QString, QString>& params, const QString& methodString,
                                       HttpRequestManager::DataSuccess success, HttpRequestManager::Failure fail) {
    HttpRequestManager::shareInstance()->addGETRequestURLString(
        trackingServiceBase(), methodString, params,
        [success = std::move(success)](const QByteArray& data) {
            if (success) success(data);
        },
        [fail = std::move(fail)](const HttpError& error) {
            if (fail) fail(error);
        });
}
