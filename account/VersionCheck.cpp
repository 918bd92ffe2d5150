/*
 * Runs the store version check: builds the lookup address from two settings, fetches it
 * synchronously on the background queue, and hands an Outcome back to the main queue. On the main
 * queue, finish shows an error, the up-to-date notice or the update alert. readAnswer takes the
 * version and address from the last item of "results". compareVersions compares the digit runs of
 * two versions as numbers of any size. downloadUrl_ is shared between finish and
 * clickedButtonAtIndex, and the confirm button opens it only when it parses strictly as an http(s)
 * address with a host.
 */
#include "VersionCheck.h"

#include "AlertView.h"
#include "Application.h"
#include "Dispatch.h"
#include "FormEncoding.h"
#include "JsonReader.h"
#include "JsonRecord.h"
#include "Log.h"
#include "ProgressHUD.h"
#include "Settings.h"
#include "UrlConnection.h"
#include "ViewController.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <functional>
#include <memory>

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The numeric parts at the start of a version text, without leading zeros ("01" is "1").
QStringList versionParts(const QString& text) {
    QStringList parts;
    // Trace " 1.02.3b": the blank is skipped, then "1", then "02" becomes "2", then "3"; 'b' ends
    // the list.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    while (i < n && isDigit(text[i])) {
        const qsizetype start = i;
        while (i < n && isDigit(text[i]))
            ++i;
        QString part = text.mid(start, i - start);
        while (part.size() > 1 && part.startsWith(QLatin1Char('0')))
            part.remove(0, 1);
        parts << part;
        // The dot is consumed only when a digit follows, so "1." and "1.a" both stop after "1".
        if (i + 1 < n && text[i] == QLatin1Char('.') && isDigit(text[i + 1]))
            ++i;
        else
            break;
    }
    return parts;
}

// Two runs of digits without leading zeros, compared as numbers of any size.
int compareNumbers(const QString& a, const QString& b) {
    // With no leading zeros, a longer run is always the larger number ("10" after "9"), and runs
    // of equal length order as text ("12" before "19").
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString textOf(const QJsonValue& value) {
    // A field that textForm cannot turn into text becomes an empty string.
    return JsonRecordBase::textForm(value).value_or(QString());
}

} // namespace

VersionCheck::VersionCheck(QString storeIdSetting) : storeIdSetting_(std::move(storeIdSetting)) {}

QString VersionCheck::lookupUrl(const QString& host, const QString& storeId) {
    return FormEncoding::appendQuery(QStringLiteral("http://") + host + QStringLiteral("/lookup"),
                                     {{QStringLiteral("id"), storeId}});
}

int VersionCheck::compareVersions(const QString& a, const QString& b) {
    const QStringList left = versionParts(a);
    const QStringList right = versionParts(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // A missing part counts as "0": "1.2" equals "1.2.0", and "1.2.3" against "1.2" gives 1 at
        // the third part.
        const int c = compareNumbers(left.value(i, QStringLiteral("0")), right.value(i, QStringLiteral("0")));
        if (c != 0) return c;
    }
    return 0;
}

VersionCheck::Lookup VersionCheck::readAnswer(const QByteArray& body, const QString& charset) {
    Lookup lookup;
    const std::optional<QJsonValue> answer = JsonReader::read(body, charset);
    // Not JSON or not an object leaves trackViewUrl unset, so finish keeps the old address. The
    // empty version counts as 0, which shows the up-to-date notice.
    if (!answer || !answer->isObject()) return lookup;
    const QJsonArray results = answer->toObject().value(QStringLiteral("results")).toArray();
    if (results.isEmpty()) return lookup;
    // Of several published items the last one counts.
    const QJsonObject last = results.last().toObject();
    lookup.version = textOf(last.value(QStringLiteral("version")));
    lookup.trackViewUrl = textOf(last.value(QStringLiteral("trackViewUrl")));
    return lookup;
}

void VersionCheck::sendCheck() {
    // With no screen attached, nothing is sent and no status shows.
    if (!screen_) return;
    const QString installed = Device::appVersion();
    const QString url =
        lookupUrl(Settings::value(QStringLiteral("lookup_host")), Settings::value(storeIdSetting_));
    ProgressHUD::showWithStatus(QStringLiteral("检查中..."));

    std::shared_ptr<ViewController> screen = screen_->sharedFromThis();
    std::function<void(const Outcome&)> done = [screen, this](const Outcome& outcome) { finish(outcome); };
    // The job hands the block holding the screen back to the main queue rather than
    // copying it, so the screen is never let go of on the background thread.
    Dispatch::backgroundAsync([url, installed, done = std::move(done)]() mutable {
        UrlConnection::Options options;
        options.maximumAnswerSize = kMaximumAnswerSize;
        // The answer is bounded by kMaximumAnswerSize (1 MiB).
        const UrlConnection::Result result = UrlConnection::sendSynchronousRequest(url, options);
        Outcome outcome;
        outcome.installed = installed;
        if (result.response) {
            outcome.answered = true;
            outcome.lookup = readAnswer(result.response->body, result.response->charset);
        } else {
            // The description is only logged, by finish.
            outcome.error = result.error.description();
        }
        Dispatch::mainAsync([done = std::move(done), outcome]() mutable { done(outcome); });
    });
}

void VersionCheck::finish(const Outcome& outcome) {
    if (!outcome.answered) {
        Log::info(QStringLiteral("version check: %1").arg(outcome.error));
        ProgressHUD::showErrorWithStatus(QStringLiteral("检查失败"));
        return;
    }
    // The address is kept even when no newer version is found.
    if (outcome.lookup.trackViewUrl) downloadUrl_ = *outcome.lookup.trackViewUrl;
    // A store version equal to or older than the installed one counts as current.
    if (compareVersions(outcome.lookup.version, outcome.installed) <= 0) {
        ProgressHUD::showSuccessWithStatus(QStringLiteral("您使用的是最新版本!"));
        return;
    }
    ProgressHUD::dismiss();
    // The alert's block keeps the screen alive until a button is chosen.
    std::shared_ptr<ViewController> screen = screen_ ? screen_->sharedFromThis() : nullptr;
    AlertView::make(QStringLiteral("发现新版本,是否更新?"), QString(), QStringLiteral("取消"),
                    {QStringLiteral("确定")},
                    [screen, this](int buttonIndex) { clickedButtonAtIndex(buttonIndex); })
        ->show();
}

void VersionCheck::clickedButtonAtIndex(int buttonIndex) {
    if (buttonIndex == 0) return;
    // With strict parsing, a malformed address is invalid rather than repaired.
    const QUrl url(downloadUrl_, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        // Only a web address of the store is opened, never whatever else an answer names.
        Log::info(QStringLiteral("store page not opened: %1").arg(downloadUrl_));
        ProgressHUD::showShortError(QStringLiteral("更新地址无效"));
        return;
    }
    // With no shared application, nothing opens.
    if (Application* app = Application::shared()) app->openURL(url);
}
