/*
 * Runs one table of mobile numbers through both AppDelegate::validateMobile and the static
 * isValidMobile, which must give the same answer for each case. Only eleven ASCII digits that
 * start with one of the accepted prefixes pass, such as 139, 150, 147 or 189. The table rejects
 * 154, 148, 120 and 170, as well as blanks, signs, country codes, letters and non-ASCII digits.
 * The comma cases are still eleven characters long, so only the character check can reject them.
 */
#include "AppDelegate.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    const char* why;
    QString text;
    bool valid;
};

// Full-width and other scripts' digits are not digits here: the check takes ASCII digits
// only, so such a number never reaches the service or the text-message gateway.
const Case cases[] = {
    {"139", "13912345678", true},
    {"130", "13012345678", true},
    {"150", "15012345678", true},
    {"159", "15912345678", true},
    {"147", "14712345678", true},
    {"180", "18012345678", true},
    {"189", "18912345678", true},
    {"154: the one excluded 15x", "15412345678", false},
    {"148: only 147 of the 14x", "14812345678", false},
    {"120", "12012345678", false},
    {"170", "17012345678", false},
    {"ten digits", "1391234567", false},
    {"twelve digits", "139123456789", false},
    {"country code", "+8613912345678", false},
    {"country code without plus", "8613912345678", false},
    {"comma in the third place after 15", "15,12345678", false},
    {"comma in the third place after 18", "18,12345678", false},
    {"comma in the third place after 13", "13,12345678", false},
    {"empty", "", false},
    {"absent", QString(), false},
    {"leading space", " 13912345678", false},
    {"trailing space", "13912345678 ", false},
    {"trailing newline", "13912345678\n", false},
    {"a letter among the digits", "1391234567a", false},
    {"full-width digits", QString::fromUtf8("１３９１２３４５６７８"), false},
    {"full-width digits after an ASCII prefix", QString::fromUtf8("139１２３４５６７８"), false},
    {"Arabic-Indic digits after the prefix", QString::fromUtf8("139١٢٣٤٥٦٧٨"), false},
};
} // namespace

TEST(ValidateMobile, AcceptsElevenDigitsWithAKnownPrefixAndNothingElse) {
    // validateMobile is a member function, so it needs a delegate object; isValidMobile is called
    // without one.
    AppDelegate delegate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The text is printed so that a failing case shows which number it was.
        EXPECT_EQ(delegate.validateMobile(c.text), c.valid) << c.text.toStdString();
        EXPECT_EQ(AppDelegate::isValidMobile(c.text), c.valid) << c.text.toStdString();
    }
}
