#pragma once
#include <QString>
#include <optional>

// The weight an order is typed with. The order carries the text as typed; the freight is
// priced by whole kilograms, a started kilogram counting as a whole one (0.5 -> 1, 2.5 -> 3):
// the freight service knows no weight below 1.
class OrderWeight {
public:
    // Digits with an optional decimal point, blanks around allowed, more than 0, and at
    // most 15 digits before the point. Signs, exponents, commas and other digit forms are
    // not weights.
    static bool isValid(const QString& typed);
    // The whole kilograms the freight is priced at, as decimal text; none for a text that
    // is not a valid weight.
    static std::optional<QString> freightWeight(const QString& typed);
};
