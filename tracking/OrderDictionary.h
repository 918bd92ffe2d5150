#pragma once
#include "AddressModel.h"
#include "DefaultSendAddressModel.h"

#include <QMap>
#include <QString>
#include <optional>
#include <variant>

// What an order reads from either kind of address record, field by field. Fields the
// record lacks read as empty texts: an order never carries a placeholder for them.
struct OrderAddress {
    QString name;
    QString mobile;
    QString provinceName;
    QString cityName;
    // Absent when the record has no county name at all (distinct from an empty one).
    std::optional<QString> countyName;
    QString address;
    QString province; // the province's region code: where the freight starts or ends

    static OrderAddress of(const AddressModel& model);
    static OrderAddress of(const DefaultSendAddressModel& model);

    bool hasCountyCharacters() const { return countyName && !countyName->isEmpty(); }
    // "province/city/county/address", or "province/city/address" when the county has no
    // characters; with `emptyCountyCounts`, any county name present (even an empty one)
    // gives the four-part form.
    QString joinedAddress(bool emptyCountyCounts = false) const;
    // The county as an order sends it: "-1" when it has no characters.
    QString countyForOrder() const;
};

// The order being built on the order form and read by its confirmation. The form makes one
// and hands the same object on with every submit, so going back and submitting again
// updates what the confirmation reads.
struct OrderDictionary {
    using SenderRecord = std::variant<DefaultSendAddressModel, AddressModel>;

    // "sendPayInfo", "sendProductInfo", "sendWeightInfo", "sendRemarkInfo", "sendTimeInfo",
    // "sendPriceInfo", "sendFinalPriceInfo", "sendProductCountInfo".
    QMap<QString, QString> texts;
    std::optional<SenderRecord> sendInfo;    // the default sender address or a book entry
    std::optional<AddressModel> receiveInfo; // always a book entry

    QString value(const QString& key) const { return texts.value(key); }
    bool contains(const QString& key) const { return texts.contains(key); }
    void setValue(const QString& key, const QString& text) { texts.insert(key, text); }

    std::optional<OrderAddress> sender() const;
    std::optional<OrderAddress> receiver() const;
};
