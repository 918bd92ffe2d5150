#pragma once
#include "AddressModel.h"
#include "AppHarness.h"
#include "FirmServices.h"
#include "OnlineOrderViewController.h"

#include <QJsonObject>
#include <QString>

class ConfirmOrderViewController;

// Helpers for the order form's and the confirmation's tests: a signed-in member, address
// records as the services give them, and the form reached as a user reaches it.
namespace OrderSupport {

// The member of these tests: id "42", token "tk-42", phone "13912345678".
void signIn();

// A default sender answer's "Data" (with a county name unless `county` is null).
QJsonObject defaultSender(const QJsonValue& county = QStringLiteral("浦东新区"));
QJsonObject defaultSenderAnswer(const QJsonObject& data = defaultSender());
// An address-book entry as "MA/List.ashx" lists it.
QJsonObject bookEntry(const QString& id, const QString& name, const QJsonValue& county = QStringLiteral("海淀区"));

// Taps the home screen's order button and waits for the default-sender answer; the form.
OnlineOrderViewController* openForm(AppHarness& h, FirmServices& services);
// Scrolls the form until `widget` shows, then taps it as a finger would.
void tapInForm(AppHarness& h, OnlineOrderViewController* form, QWidget* widget);
// Opens the address book with the form's sender (or receiver) button, the book listing
// `entry` alone, and taps that entry: the book hands it to the form and closes.
void chooseInBook(AppHarness& h, FirmServices& services, OnlineOrderViewController* form, const QJsonObject& entry,
                  bool forSender);
// Opens the time picker and confirms its first day and first slot.
void pickFirstSlot(AppHarness& h, OnlineOrderViewController* form);
// Fills goods and weight, picks a slot and submits; the confirmation that opens, if any.
ConfirmOrderViewController* submit(AppHarness& h, OnlineOrderViewController* form);

} // namespace OrderSupport
