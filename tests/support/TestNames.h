#pragma once

// Names for the rows of parameterised GoogleTest tables. Without a name
// generator a row is named by its number, and the test runner lists the raw
// bytes of its parameter beside it (pointers included), so its name changes
// from build to build and `ctest -R` cannot find it again.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace kvltest {

// A test name made of the parts, written one after the other with a blank
// between them: letters and digits stay, a blank is "_" (but "Blank" before
// or after the text), and a sign or control character is spelled as a word
// ("1 + 2" gives "1_Plus_2", " 2" "Blank_2", a tab "Tab"), so that names stay
// apart and readable; at most 60 characters. Two rows of one table must not
// get the same name (GoogleTest stops and says so).
template <class... Parts>
std::string RowName(const Parts&... parts)
{
    std::ostringstream text;
    const char* separator = "";
    ((text << separator << parts, separator = " "), ...);
    static const struct {
        char c;
        const char* word;
    } words[] = {{'+', "Plus"},   {'-', "Minus"},      {'*', "Times"},     {'/', "Slash"},
                 {'\\', "Backslash"}, {'.', "Dot"},   {',', "Comma"},     {'(', "Open"},
                 {')', "Close"},  {'^', "Caret"},      {'=', "Eq"},        {'"', "Quote"},
                 {':', "Colon"},  {'|', "Bar"},        {'#', "Hash"},      {'<', "Less"},
                 {'>', "Greater"}, {'%', "Percent"},   {'\'', "Apostrophe"}, {'\t', "Tab"},
                 {'\r', "CR"},    {'\n', "LF"}};
    std::string name;
    auto separate = [&name] {
        if (!name.empty() && name.back() != '_')
            name += '_';
    };
    const std::string all = text.str();
    const size_t first = all.find_first_not_of(' ');
    const size_t last = all.find_last_not_of(' ');
    for (size_t i = 0; i < all.size(); ++i) {
        const char c = all[i];
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) {
            name += c;
            continue;
        }
        separate();
        if (c == ' ' && (first == std::string::npos || i < first || i > last)) {
            name += "Blank_";
            continue;
        }
        for (const auto& w : words) {
            if (w.c == c) {
                name += w.word;
                name += '_';
                break;
            }
        }
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    if (name.size() > 60)
        name.resize(60);
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    if (name.empty())
        return "Empty";
    // CMake's test discovery takes a name of digits alone for a row number
    // and puts the parameter's bytes in its place.
    if (name.find_first_not_of("0123456789") == std::string::npos)
        return "Number_" + name;
    return name;
}

}  // namespace kvltest
