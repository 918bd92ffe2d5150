#pragma once
#include "HttpClient.h"

#include <QString>
#include <optional>

// The phone's synchronous URL loading: one GET whose caller waits for the whole answer.
// Meant for background queues only: the transfer itself runs on the main thread like every
// other (HttpClient), so the window keeps painting while the caller waits. Called on the
// main thread it would wait for itself, so there it fails at once with a platform error.
class UrlConnection {
public:
    struct Options {
        double timeoutInterval = HttpClient::defaultTimeoutInterval; // on the platform clock
        qint64 maximumAnswerSize = HttpClient::defaultMaximumAnswerSize;
    };
    // An answer of any content type with a 200-299 status, or the error that came instead.
    struct Result {
        std::optional<HttpResponse> response;
        HttpError error;
    };
    static Result sendSynchronousRequest(const QString& url, const Options& options);
    static Result sendSynchronousRequest(const QString& url) {
        return sendSynchronousRequest(url, Options());
    }
};
