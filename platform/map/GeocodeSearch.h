#pragma once
#include "MapTypes.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

// One place a geocoder found for an address text.
struct Geocode {
    QString formattedAddress;
    Coordinate2D location;
};

struct GeocodeSearchRequest {
    QString address;
    QString city; // narrows the search when not empty
};

struct GeocodeSearchResponse {
    int count = 0;
    QList<Geocode> geocodes;
};

class GeocodeSearch;

// Told how a search ended, on the thread that started it; both methods are optional.
class GeocodeSearchDelegate {
public:
    virtual ~GeocodeSearchDelegate() = default;
    virtual void onGeocodeSearchDone(GeocodeSearch*, const GeocodeSearchRequest&, const GeocodeSearchResponse&) {}
    virtual void didFailWithError(GeocodeSearch*, const GeocodeSearchRequest&, const QString& /*error*/) {}
};

// Finds the places an address text names, through the widely used open geocoding search
// interface: GET <"geocoder_host">/search?q=<text>&format=json&limit=10 (the API key as "key"
// when one is set), answered with a JSON list of places, each with "lat", "lon" (numbers or
// texts of numbers) and "display_name". Places whose coordinates are not numbers or lie
// outside the earth's ranges are passed over; an answer that is not such a list is an error.
// The delegate must outlive the search client; a client that is gone tells nobody.
class GeocodeSearch : public QObject {
    Q_OBJECT
public:
    GeocodeSearch(const QString& apiKey, GeocodeSearchDelegate* delegate, QObject* parent = nullptr);

    GeocodeSearchDelegate* delegate() const { return delegate_; }
    void setDelegate(GeocodeSearchDelegate* delegate) { delegate_ = delegate; }
    QString apiKey() const { return apiKey_; }

    void geocodeSearch(const GeocodeSearchRequest& request);

    // The places of an answer; `ok` false when the answer is not a list.
    static QList<Geocode> geocodesFromAnswer(const QJsonValue& answer, bool* ok = nullptr);
    // The search address for the geocoder host in the settings.
    static QString searchURL();

    static constexpr double timeoutInterval = 20;
    static constexpr qint64 maximumAnswerSize = 1024 * 1024;
    static constexpr int resultLimit = 10;

private:
    void finish(const GeocodeSearchRequest& request, const QJsonValue& answer);
    QString apiKey_;
    GeocodeSearchDelegate* delegate_;
};
