#pragma once
// What the demo's stand-in keeps while it runs, shared by its two halves: DemoServices.cpp
// (accounts, address books, waybills and the other member operations) and
// DemoServicePoints.cpp (regions, service points, the geocoder and the map tiles).
#include "DemoServices.h"
#include "SampleData.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>
#include <mutex>
#include <optional>

// The country's regions as the app's region file holds them (code, name, parent code).
class DemoRegions {
public:
    DemoRegions();
    bool contains(const QString& code) const { return names_.contains(code); }
    QString name(const QString& code) const { return names_.value(code); }
    QString parent(const QString& code) const { return parents_.value(code); }
    QStringList children(const QString& code) const { return children_.value(code); }
    // The region and the ones above it, the province first.
    QStringList chain(const QString& code) const;
    // Counties, cities and provinces (in that order), for finding a place by name.
    const QStringList& placesByDetail() const { return places_; }

private:
    QHash<QString, QString> names_, parents_;
    QHash<QString, QStringList> children_;
    QStringList places_;
};

struct DemoServices::State {
    explicit State(const QDate& day) : today(day) {}

    const QDate today;
    const DemoRegions regions;

    std::mutex mutex; // everything below: the servers answer on threads of their own
    QStringList misses;

    struct Member {
        QString id, mobile, pwd, token, createTime;
        std::optional<QString> nickName; // none until the member names one
        int receiveMess = 2;
        bool sound = true, vibrate = true;
        int points = 0;
    };
    QMap<QString, Member> members; // by id
    int nextMemberId = 1024;

    struct Entry {
        QString id, name, mobile, province, city, county, address, updateTime;
    };
    QMap<QString, QList<Entry>> books;   // by member id, in the order added
    QMap<QString, QString> defaultEntry; // member id -> entry id
    int nextEntryId = 101;

    QMap<QString, QStringList> follows; // member id -> point ids, in the order followed

    // Addresses the geocoder knows exactly: every point's, as the detail screen asks for it.
    QHash<QString, QPair<double, double>> geocodes;

    // Members (the mutex held).
    Member* memberByMobile(const QString& mobile);
    Member* memberByToken(const QString& token, const QString& id = QString());
    Member& addMember(const QString& mobile);
    QList<Entry>& bookOf(const QString& memberId);

    // Service points (DemoServicePoints.cpp). Points sit in a street, or in a county without
    // streets; a point's id is its place's code and its number there ("33010200101").
    QStringList pointsAt(const QString& place) const;
    // The point's record as the lists give it, and in full as "Site/Show.ashx" gives it; an
    // empty object for an id that names no point. Both note the point's address for the
    // geocoder (the mutex held).
    QJsonObject pointListed(const QString& id);
    QJsonObject pointShown(const QString& id);
    // A place's latitude and longitude: real ones for provinces and some cities, nearby ones
    // worked out from the code for the rest.
    QPair<double, double> coordinate(const QString& code) const;
    // The geocoder's places for a query (the mutex held): one, or none.
    QJsonArray geocode(const QString& query) const;
};
