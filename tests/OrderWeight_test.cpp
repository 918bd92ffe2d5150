/*
 * Checks OrderWeight's two functions against one table. freightWeight turns typed text into a
 * whole number of kilograms, rounding any started kilogram up. isValid must agree with it exactly:
 * true just where freightWeight gives a value. Each row carries its reason, which SCOPED_TRACE
 * prints when an expectation in the loop fails.
 */
#include "OrderWeight.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    const char* why;
    QString typed;
    // An empty optional means the text must be refused, so isValid is then expected to be false.
    std::optional<QString> freight; // none: the form refuses the weight
};

// Near the limit, fifteen digits pass and may round up to a sixteen-digit result, as
// "999999999999999.5" gives 1000000000000000, while sixteen typed digits are refused.
const Case cases[] = {
    {"whole kilograms", "2", "2"},
    {"a started kilogram counts whole", "2.5", "3"},
    {"under one kilogram is priced as one, never 0", "0.5", "1"},
    {"a zero fraction adds nothing", "2.0", "2"},
    {"a point without a fraction", "3.", "3"},
    {"a fraction without a whole part", ".2", "1"},
    {"leading zeros", "007", "7"},
    {"blanks around", " 4 ", "4"},
    {"a tiny fraction still starts a kilogram", "1.000001", "2"},
    {"fifteen digits", "999999999999999", "999999999999999"},
    {"fifteen digits and a fraction", "999999999999999.5", "1000000000000000"},
    {"zero", "0", std::nullopt},
    {"zero with a fraction of zeros", "0.000", std::nullopt},
    {"negative", "-2", std::nullopt},
    {"a plus sign", "+2", std::nullopt},
    {"sixteen digits", "1000000000000000", std::nullopt},
    {"letters", "两公斤", std::nullopt},
    {"a unit", "2kg", std::nullopt},
    {"a decimal comma", "2,5", std::nullopt},
    {"two points", "1.2.3", std::nullopt},
    {"an exponent", "1e3", std::nullopt},
    {"full-width digits", QString::fromUtf8("２"), std::nullopt},
    {"only a point", ".", std::nullopt},
    {"blanks only", "   ", std::nullopt},
    {"empty", "", std::nullopt},
};
} // namespace

TEST(OrderWeight, PricesStartedKilogramsAndRefusesWhatIsNoWeight) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(OrderWeight::freightWeight(c.typed), c.freight);
        // has_value ties the two functions together: any text that gets a price is valid, and any
        // text that is refused is invalid.
        EXPECT_EQ(OrderWeight::isValid(c.typed), c.freight.has_value());
    }
}
