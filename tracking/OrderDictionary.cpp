/*
 * Turns either kind of address record into one OrderAddress and formats its address and county for
 * an order. OrderDictionary keeps the sender as a variant of the two record kinds, and std::visit
 * dispatches it to the matching `of` overload. The receiver is always a book entry.
 */
#include "OrderDictionary.h"

// Missing text fields become empty strings. The county is copied as an optional, so "no county"
// and "empty county" stay distinct for joinedAddress.
OrderAddress OrderAddress::of(const AddressModel& model) {
    return OrderAddress{model.name.value_or(QString()),     model.mobile.value_or(QString()),
                        model.provinceName.value_or(QString()), model.cityName.value_or(QString()),
                        model.countryName,                   model.address.value_or(QString()),
                        model.province.value_or(QString())};
}

OrderAddress OrderAddress::of(const DefaultSendAddressModel& model) {
    return OrderAddress{model.Name.value_or(QString()),  model.Mobile.value_or(QString()),
                        model.PName.value_or(QString()), model.CName.value_or(QString()),
                        model.COName,                    model.Address.value_or(QString()),
                        model.Province.value_or(QString())};
}

// Example: county "" with emptyCountyCounts gives "P/C//addr"; without it, the result is
// "P/C/addr". An absent county gives the three-part form in both cases.
QString OrderAddress::joinedAddress(bool emptyCountyCounts) const {
    const bool withCounty = emptyCountyCounts ? countyName.has_value() : hasCountyCharacters();
    if (withCounty)
        return QStringLiteral("%1/%2/%3/%4").arg(provinceName, cityName, countyName.value_or(QString()), address);
    return QStringLiteral("%1/%2/%3").arg(provinceName, cityName, address);
}

// Dereferences countyName only after hasCountyCharacters has confirmed it holds non-empty text.
QString OrderAddress::countyForOrder() const { return hasCountyCharacters() ? *countyName : QStringLiteral("-1"); }

std::optional<OrderAddress> OrderDictionary::sender() const {
    if (!sendInfo) return std::nullopt;
    // Whichever record the variant holds selects its own `of` overload.
    return std::visit([](const auto& record) { return OrderAddress::of(record); }, *sendInfo);
}

std::optional<OrderAddress> OrderDictionary::receiver() const {
    if (!receiveInfo) return std::nullopt;
    return OrderAddress::of(*receiveInfo);
}
