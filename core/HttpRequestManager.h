#pragma once
#include "HttpClient.h"

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

// The one front over the HTTP client for both services of the firm; only DBMessage calls
// it. It hands each caller exactly the answer or the error, on the main thread, and looks
// at nothing in between: no envelope, no log, no progress indicator.
class HttpRequestManager {
public:
    // The decoded JSON answer; undefined when the body was empty or a single space.
    using Success = std::function<void(const QJsonValue& answer)>;
    // The answer's bytes, undecoded.
    using DataSuccess = std::function<void(const QByteArray& data)>;
    using Failure = std::function<void(const HttpError& error)>;

    static HttpRequestManager* shareInstance();

    // POST to `urlString` + "/" + `methodString`, the parameters form-encoded as the body;
    // a success is a 200-299 answer of type "application/json" or "text/html" whose body
    // decodes as JSON. Either block may be empty; at most one of them is called, once.
    void addPOSTRequestURLString(const QString& urlString, const QString& methodString,
                                 const QMap<QString, QString>& parameters, Success success, Failure fail);
    // GET `urlString` + "/" + `methodString` with the parameters as the query and
    // "Content-Type: text/xml; charset=utf-8"; any 200-299 answer is a success, as bytes.
    void addGETRequestURLString(const QString& urlString, const QString& methodString,
                                const QMap<QString, QString>& parameters, DataSuccess success, Failure fail);

private:
    HttpRequestManager() = default;
    HttpClient& manager();
    HttpClient& xmlManager();

    std::once_flag managerOnce_;
    std::once_flag xmlManagerOnce_;
    std::unique_ptr<HttpClient> manager_;    // the main service's POSTs, decoding JSON
    std::unique_ptr<HttpClient> xmlManager_; // the tracking service's GETs, raw bytes
};
