/*
 * Checks the dialogs layer's conversion of Windows filter strings, whose "|"-separated parts
 * alternate description and patterns, into Qt name filters, and the one-line log text kept for
 * each message window.
 */
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

namespace {

TEST(FileFilter, WindowsFiltersBecomeQtNameFilters)
{
    struct Case {
        const char* filter;
        QStringList expected;
    };
    // Expected: a parenthesised pattern list in the description gives way to the pattern part,
    // with semicolons becoming spaces; an empty description leaves bare patterns, an empty pattern
    // gives (*), and an unpaired description gives nothing.
    const Case cases[] = {
        {"", {}},
        {"Decks (*.dck)|*.DCK|All files (*.*)|*.*", {"Decks (*.DCK)", "All files (*.*)"}},
        {"Output|*.O*;*.LST", {"Output (*.O* *.LST)"}},
        {"Pictures (old)|*.BMP", {"Pictures (old) (*.BMP)"}},   // not a pattern list
        {"|*.TBL", {"*.TBL"}},
        {"Dangling|", {"Dangling (*)"}},
        {"Odd part only", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(kvl::qtNameFilters(c.filter), c.expected);
    }
}

TEST(DialogLog, OneLinePerWindow)
{
    EXPECT_EQ(kvl::dialogLogLine("KVLSHELL", "File X was not found.", "OK", "OK"),
              QString("KVLSHELL | File X was not found. | OK | OK"));
    // Each of \r\n, \n and \r becomes a literal \n, so the entry stays on one line.
    EXPECT_EQ(kvl::dialogLogLine("KORVAL ERROR # 5", "a\r\nb\nc\rd", "OK", "OK"),
              QString("KORVAL ERROR # 5 | a\\nb\\nc\\nd | OK | OK"));
    EXPECT_EQ(kvl::buttonsText(kvl::Yes | kvl::No | kvl::Cancel), QString("Yes,No,Cancel"));
    EXPECT_EQ(kvl::buttonsText(kvl::Ok | kvl::Cancel), QString("OK,Cancel"));
    EXPECT_EQ(kvl::buttonFromText(" yes "), kvl::Yes);
    EXPECT_EQ(kvl::buttonFromText("Maybe"), kvl::NoButton);
}

}  // namespace
