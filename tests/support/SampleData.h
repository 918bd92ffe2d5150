#pragma once
#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

// Plausible data of one member of the firm, shared by the pictures of the app and the demo's
// stand-in services: waybills with their tracking steps, and an address book. Times are
// dated from a given day, so the pictures (on the harness's fixed clock) always show the same
// dates and a demo shows recent ones.
namespace SampleData {

// The member a demo signs in as (any well-formed number and password will do).
inline const QString kPhone = QStringLiteral("13800138000");
inline const QString kPassword = QStringLiteral("abc123456");
inline const QString kNickName = QStringLiteral("小汐");

// Where the member sends from.
inline const QString kHomeAddress = QStringLiteral("浙江省杭州市西湖区文三路 90 号");

struct Step {
    QString time; // "yyyy-MM-dd HH:mm:ss"
    QString remark;
};

struct Waybill {
    QString code;
    QString status; // "已揽收", "运输中", "派送中", "已签收"
    QString sendAddress;
    QString acceptAddress;
    QList<Step> steps; // oldest first; the last one's time is the waybill's time
    QString time() const { return steps.isEmpty() ? QString() : steps.last().time; }
};

// The waybills the member sent ("我寄的件"), newest first: the four with steps written out
// (one in each state) and then older ones, all signed for, enough for a second page of twenty.
QList<Waybill> sentWaybills(const QDate& today);
// The waybills sent to the member ("我收的件"), newest first.
QList<Waybill> receivedWaybills(const QDate& today);
// The four sent waybills whose steps are written out, one in each state: the numbers a demo
// offers for tracking.
QStringList featuredWaybills();

// A waybill as a page of the status list gives it ("Order/PhoneList.ashx"), `rowNumber` from 1.
QJsonObject listRow(const Waybill& waybill, int rowNumber);

// The tracking service's answer for a waybill, and its answer for a number it does not know.
QByteArray trackingAnswer(const QString& code, const QList<Step>& steps);
QByteArray trackingNotFound(const QString& code);

// An entry of the member's address book: names of a county of 杭州市, 浙江省.
struct Contact {
    QString name;
    QString mobile;
    QString county;     // the county's region code
    QString countyName; // its name
    QString address;
};
// The member's address book, the first entry the default sender.
QList<Contact> addressBook();

} // namespace SampleData
