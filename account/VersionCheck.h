#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

class ViewController;

// The store version check the member's page and the settings list both run, each with its
// own store id (a setting). The lookup waits for its answer on the background queue, so the
// window keeps painting; the status shows from the tap until the outcome: the update alert,
// "您使用的是最新版本!", or an error when no answer came. "确定" in the alert opens the
// store page of the newest version, and only an http(s) address.
//
// The screen owns one; the lookup and the alert keep the screen alive until they end.
class VersionCheck {
public:
    // `storeIdSetting` names the setting that holds the screen's store id.
    explicit VersionCheck(QString storeIdSetting);

    void attach(ViewController* screen) { screen_ = screen; }
    // Starts a check (from the main thread).
    void sendCheck();
    // The update alert's answer: 0 is "取消", any other index opens the store page.
    void clickedButtonAtIndex(int buttonIndex);
    // The store page of the newest version, from the last check whose answer listed items.
    QString downloadUrl() const { return downloadUrl_; }

    // What a lookup answer says: the last item of "results" counts. No items (or no JSON)
    // gives no version and no address.
    struct Lookup {
        QString version;
        std::optional<QString> trackViewUrl; // set when the answer listed items
    };
    static Lookup readAnswer(const QByteArray& body, const QString& charset = QString());
    // Versions compared part by part as whole numbers ("1.10" after "1.9", "1.2.3" after
    // "1.2"); a text that does not start with a digit (after blanks) counts as 0.
    // Negative, 0 or positive as `a` is older, the same or newer.
    static int compareVersions(const QString& a, const QString& b);
    static QString lookupUrl(const QString& host, const QString& storeId);

    static constexpr qint64 kMaximumAnswerSize = 1024 * 1024;

private:
    struct Outcome {
        bool answered = false;
        Lookup lookup;
        QString installed;
        QString error; // why no answer came
    };
    void finish(const Outcome& outcome);

    QString storeIdSetting_;
    ViewController* screen_ = nullptr;
    QString downloadUrl_;
};
