/*
 * Sends an address search to the geocoder host from the settings and hands the places found to a
 * delegate. geocodeSearch builds the URL and query and starts an HttpClient request; its callbacks
 * post back to this object's thread, where finish parses the answer and reports. A QPointer is
 * checked at each step, so a search object deleted meanwhile reports nothing, and delegate_ is
 * read only at report time.
 */
#include "GeocodeSearch.h"

#include "HttpClient.h"
#include "Log.h"
#include "Settings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <memory>

namespace {
// Accepts a JSON number or a string holding one, so 52.5 and " 52.5" both give 52.5; anything else
// gives nullopt.
std::optional<double> number(const QJsonValue& v) {
    if (v.isDouble()) return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok) return d;
    }
    return std::nullopt;
}
} // namespace

GeocodeSearch::GeocodeSearch(const QString& apiKey, GeocodeSearchDelegate* delegate, QObject* parent)
    : QObject(parent), apiKey_(apiKey), delegate_(delegate) {}

QString GeocodeSearch::searchURL() {
    QString host = Settings::value(QStringLiteral("geocoder_host"));
    if (host.isEmpty()) return host;
    if (!host.contains(QStringLiteral("://"))) host.prepend(QStringLiteral("http://"));
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    return host + QStringLiteral("/search");
}

QList<Geocode> GeocodeSearch::geocodesFromAnswer(const QJsonValue& answer, bool* ok) {
    // ok says only that the answer is an array; places dropped for bad coordinates leave it true,
    // so such a list succeeds with a count of zero.
    if (ok) *ok = answer.isArray();
    QList<Geocode> out;
    for (const QJsonValue& entry : answer.toArray()) {
        const QJsonObject place = entry.toObject();
        const std::optional<double> lat = number(place.value(QStringLiteral("lat")));
        const std::optional<double> lon = number(place.value(QStringLiteral("lon")));
        if (!lat || !lon) continue;
        const Coordinate2D c{*lat, *lon};
        if (!coordinateIsValid(c)) continue;
        out.append(Geocode{place.value(QStringLiteral("display_name")).toString(), c});
    }
    return out;
}

void GeocodeSearch::geocodeSearch(const GeocodeSearchRequest& request) {
    const QString url = searchURL();
    QPointer<GeocodeSearch> self(this);
    if (url.isEmpty()) {
        // Even this failure goes through the event loop, so the delegate never hears of it before
        // geocodeSearch returns.
        QMetaObject::invokeMethod(this, [self, request] {
            if (self && self->delegate_) self->delegate_->didFailWithError(self, request, QStringLiteral("no geocoder host set"));
        }, Qt::QueuedConnection);
        return;
    }
    QMap<QString, QString> params{{QStringLiteral("q"), request.city.isEmpty() ? request.address
                                                                               : request.address + QStringLiteral(", ") + request.city},
                                  {QStringLiteral("format"), QStringLiteral("json")},
                                  {QStringLiteral("limit"), QString::number(resultLimit)}};
    if (!apiKey_.isEmpty()) params.insert(QStringLiteral("key"), apiKey_);

    // Both callbacks capture this shared_ptr, which keeps the client alive until one of them runs.
    auto client = std::make_shared<HttpClient>();
    client->setAcceptableContentTypes({QStringLiteral("application/json"), QStringLiteral("text/json"),
                                       QStringLiteral("text/plain"), QStringLiteral("text/javascript")});
    client->setTimeoutInterval(timeoutInterval);
    client->setMaximumAnswerSize(maximumAnswerSize);
    // The client lives until its answer; the answer reaches this object in its own thread.
    client->GET(
        url, params,
        [self, request, client](const HttpAnswer& answer) {
            const QJsonValue json = answer.json;
            // self is checked again inside the posted call, as the object may be deleted between
            // posting and running.
            if (self) QMetaObject::invokeMethod(self, [self, request, json] { if (self) self->finish(request, json); });
        },
        [self, request, client](const HttpError& error) {
            const QString why = error.description();
            if (self)
                QMetaObject::invokeMethod(self, [self, request, why] {
                    if (self && self->delegate_) self->delegate_->didFailWithError(self, request, why);
                });
        });
}

void GeocodeSearch::finish(const GeocodeSearchRequest& request, const QJsonValue& answer) {
    bool ok = false;
    const QList<Geocode> found = geocodesFromAnswer(answer, &ok);
    // Without a delegate the parsed answer is dropped.
    if (!delegate_) return;
    if (!ok) {
        delegate_->didFailWithError(this, request, QStringLiteral("the geocoder's answer is not a list of places"));
        return;
    }
    delegate_->onGeocodeSearchDone(this, request, GeocodeSearchResponse{int(found.size()), found});
}
