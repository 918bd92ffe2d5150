#pragma once
#include "HttpRequestManager.h"

#include <QMap>
#include <QString>

// The screens' facade over the firm's two services. Holds no state.
class DBMessage {
public:
    static DBMessage* shareInstance();

    // POSTs the operation `methodString` ("Login.ashx", "Site/Query.ashx", ...) to the main
    // service; `success` receives the decoded JSON answer, `fail` the error. Either block may
    // be empty. Blocks run on the main thread and keep what they capture alive until then.
    void callInterfaceByType(const QMap<QString, QString>& params, const QString& methodString,
                             HttpRequestManager::Success success, HttpRequestManager::Failure fail);
    // GETs `methodString` ("billQuery.do") from the tracking service with the parameters as
    // the query; `success` receives the answer's bytes.
    void getCallInterfaceByType(const QMap<QString, QString>& params, const QString& methodString,
                                HttpRequestManager::DataSuccess success, HttpRequestManager::Failure fail);

    // The services' base addresses, from the hosts in the settings "main_host" and
    // "tracking_host".
    static QString mainServiceBase();
    static QString trackingServiceBase();

private:
    DBMessage() = default;
};
