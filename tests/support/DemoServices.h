#pragma once
#include "FirmServices.h"
#include "MapServers.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

// A stand-in of all the firm's services with sample data, on one loopback address: the main
// service, tracking, the store lookup, the push service, a tile server drawing street maps,
// a geocoder and the three activity-news pages. It answers every operation the app calls as the firm's services would,
// and keeps what a member changes (address book, followed points, nickname, notice
// settings, phone number) for as long as it runs. Any member signs in with any well-formed
// number and any password; each starts with the same sample waybills and address book.
//
// A request it does not know gets 404 and is written to stderr, so a missing operation shows.
class DemoServices {
public:
    // Sample times are dated from `today`.
    DemoServices(const QString& address, const QDate& today);
    ~DemoServices();
    DemoServices(const DemoServices&) = delete;
    DemoServices& operator=(const DemoServices&) = delete;

    bool started() const;
    // Why it did not start: a service that could not listen (the tracking service's port is
    // fixed, so another stand-in or a test may hold it on this address).
    QString failure() const;
    QString address() const { return address_; }

    // The app's settings (keys of resources/settings.json) that point it at this stand-in.
    QMap<QString, QString> appSettings() const;

    // Requests answered with an error status (404 for those it does not know), as
    // "METHOD target -> status", in the order they came.
    QStringList misses() const;

    struct State;

private:
    QString address_;
    FirmServices firm_;
    MapServers maps_;
    FirmService push_;
    bool pushUp_ = false;
    FirmService news_;
    bool newsUp_ = false;
    std::shared_ptr<State> state_;
};
