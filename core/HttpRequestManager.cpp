/*
 * Holds two HTTP clients, each built on first use: one for the main service's JSON POSTs and one
 * for the tracking service's GETs, which return bytes. Each request sets up its client just before
 * sending it. The answer or error reaches the caller's block through a wrapper that tolerates an
 * empty block.
 */
#include "HttpRequestManager.h"

HttpRequestManager* HttpRequestManager::shareInstance() {
    static HttpRequestManager* instance = new HttpRequestManager;
    return instance;
}

HttpClient& HttpRequestManager::manager() {
    // call_once lets the first caller, on any thread, build and configure the client exactly once;
    // every later call reuses it.
    std::call_once(managerOnce_, [this] {
        manager_ = std::make_unique<HttpClient>();
        // The JSON answer kind is set only here, since no call path switches this client to
        // another kind.
        manager_->setAnswerKind(HttpClient::AnswerKind::Json);
        // A redirect never takes a member's form or query to another host: it fails.
        manager_->setFollowsRedirects(false);
    });
    return *manager_;
}

HttpClient& HttpRequestManager::xmlManager() {
    std::call_once(xmlManagerOnce_, [this] {
        xmlManager_ = std::make_unique<HttpClient>();
        xmlManager_->setFollowsRedirects(false);
    });
    return *xmlManager_;
}

void HttpRequestManager::addPOSTRequestURLString(const QString& urlString, const QString& methodString,
                                                 const QMap<QString, QString>& parameters, Success success,
                                                 Failure fail) {
    HttpClient& client = manager();
    // Set on every call; each request keeps the settings it was made with.
    client.setAcceptableContentTypes({QStringLiteral("application/json"), QStringLiteral("text/html")});
    client.POST(
        urlString + QLatin1Char('/') + methodString, parameters,
        [success = std::move(success)](const HttpAnswer& answer) {
            // Only the decoded JSON goes on; the status and headers of the answer are dropped
            // here.
            if (success) success(answer.json);
        },
        [fail = std::move(fail)](const HttpError& error) {
            if (fail) fail(error);
        });
}

void HttpRequestManager::addGETRequestURLString(const QString& urlString, const QString& methodString,
                                                const QMap<QString, QString>& parameters, DataSuccess success,
                                                Failure fail) {
    HttpClient& client = xmlManager();
    // The answer kind, acceptable types and header are set again on every call, on the one shared
    // tracking client.
    client.setAnswerKind(HttpClient::AnswerKind::Bytes);
    client.setAcceptableContentTypes({});
    client.setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("text/xml; charset=utf-8"));
    client.GET(
        urlString + QLatin1Char('/') + methodString, parameters,
        [success = std::move(success)](const HttpAnswer& answer) {
            // The body is handed on undecoded; nothing here reads it as XML.
            if (success) success(answer.response.body);
        },
        [fail = std::move(fail)](const HttpError& error) {
            if (fail) fail(error);
        });
}
