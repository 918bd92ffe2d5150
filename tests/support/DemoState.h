#pragma once
// What the demo's stand-in keeps while it runs, and the operations of its main service, in
// three parts: DemoAccounts.cpp (sign-in, account, address books), DemoParcels.cpp (orders,
// waybills, notices, freight, complaints) and DemoServicePoints.cpp (service points and the
// geocoder). DemoServices.cpp puts them on the servers.
#include "DemoRegions.h"
#include "DemoServices.h"
#include "SampleData.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>
#include <functional>
#include <mutex>
#include <optional>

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

// How the stand-in's operations answer, and the operations of each part.
namespace DemoAnswers {
using State = DemoServices::State;
using Form = QMap<QString, QString>;
using Operation = std::function<QJsonObject(State&, const Form&)>;
using Operations = QList<QPair<QString, Operation>>;

// The envelopes: accepted with "Msg" (and a payload), refused with "Msg" and "Code", and the
// refusal of a sign-in the service does not know (any more), which the app ends.
QJsonObject accepted(const QString& msg);
QJsonObject accepted(const QString& msg, const QString& payloadKey, const QJsonValue& payload);
QJsonObject refused(const QString& msg, int code = 0);
QJsonObject expired();

QString now(); // "yyyy-MM-dd HH:mm:ss"
bool wellFormedMobile(const QString& mobile);

// The member of a request that carries "token" and "mid"; none when they name none.
State::Member* signedInMember(State& s, const Form& f);
// The member's waybills: "1" those sent, "2" those received.
QList<SampleData::Waybill> waybillsOfKind(const State& s, const QString& type);

Operations accountOperations();
Operations parcelOperations();
Operations pointOperations();
} // namespace DemoAnswers
