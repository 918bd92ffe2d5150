#include "UrlConnection.h"

#include "Dispatch.h"
#include "Log.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Set while the application object goes away: a waiting caller then gives up, since no
// answer can reach it any more and the background queue is waited for at exit.
std::atomic<bool> closing{false};

void markClosing() {
    closing = true;
}

struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    UrlConnection::Result result;
};

} // namespace

UrlConnection::Result UrlConnection::sendSynchronousRequest(const QString& url, const Options& options) {
    Result result;
    if (Dispatch::isMainThread()) {
        Log::platformError(QStringLiteral("synchronous request to %1 made on the main thread").arg(url));
        result.error =
            HttpError(HttpError::Kind::NoConnection, url, QStringLiteral("made on the main thread"));
        return result;
    }
    static std::once_flag hooked;
    std::call_once(hooked, [] { Dispatch::mainAsync([] { qAddPostRoutine(markClosing); }); });

    auto pending = std::make_shared<Pending>();
    {
        HttpClient client;
        client.setAnswerKind(HttpClient::AnswerKind::Bytes);
        client.setTimeoutInterval(options.timeoutInterval);
        client.setMaximumAnswerSize(options.maximumAnswerSize);
        // The blocks hold only the shared waiting state, never anything of the caller's.
        client.GET(
            url, {},
            [pending](const HttpAnswer& answer) {
                std::lock_guard lock(pending->mutex);
                pending->result.response = answer.response;
                pending->finished = true;
                pending->done.notify_all();
            },
            [pending](const HttpError& error) {
                std::lock_guard lock(pending->mutex);
                pending->result.error = error;
                pending->finished = true;
                pending->done.notify_all();
            });
    }

    std::unique_lock lock(pending->mutex);
    while (!pending->finished) {
        // Woken by the answer; the period only bounds how late a closing application is noticed.
        pending->done.wait_for(lock, std::chrono::milliseconds(200));
        if (!pending->finished && closing) {
            pending->result.error =
                HttpError(HttpError::Kind::NoConnection, url, QStringLiteral("the application is closing"));
            return pending->result;
        }
    }
    return pending->result;
}
