// A response body's bytes as lines: encodings, line breaks and the search for a text.
#include "Plugins/Corvane/BodyText.h"
#include "Platform/Locale.h"
#include "tests/support/Text.h"
#include "tests/verify/VerifyFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each body goes through ForEachBodyLine, and its lines are turned to UTF-8 by U8 and compared
// whole with the expected list.
TEST(ForEachBodyLine, SplitsLinesAndHonoursByteOrderMarks) {
    using Lines = std::vector<std::string>;
    struct TCase {
        const char* name;
        std::string body;
        Lines expected;
    };
    // Example: "a\r\n\r\n\nb\r\n" gives "a", then one empty line for the CR LF pair and one for
    // the lone LF, then "b". The break at the very end opens no further line.
    std::vector<TCase> cases = {
        {"empty", "", {}},
        {"CR LF, LF and lone CR", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"no empty last line", "a\r\n", {"a"}},
        {"empty lines inside kept", "a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
        {"lone CR at the end", "a\r", {"a"}},
        {"UTF-8 mark", "\xEF\xBB\xBF\xC3\xA4\r\nx", {"\xC3\xA4", "x"}},
        {"UTF-16 LE mark",
         std::string("\xFF\xFE"
                     "a\0\r\0\n\0\xE4\0",
                     10),
         {"a", "\xC3\xA4"}},
        {"UTF-16 BE mark", std::string("\xFE\xFF\0a\0\n\0b", 8), {"a", "b"}},
        {"UTF-16 odd length",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         {"a\xEF\xBF\xBD"}},
        {"long lines, a break or a non-ASCII byte anywhere in eight",
         "0123456789abcdefg\r\n012345678\xC3\xA4"
         "abcdefgh\rxyz0123456789\n\n",
         {"0123456789abcdefg", "012345678" + AnsiAsUtf8("\xC3\xA4") + "abcdefgh", "xyz0123456789",
          ""}},
    };
    // Where the ANSI code page is UTF-8 (POSIX), broken sequences follow the project's rules.
    if (Platform::ToAnsiCodePage(u"\u00e4") == "\xC3\xA4")
        cases.push_back({"invalid UTF-8 replaced",
                         "a\xFF\xC3(\xE2\x82\r\nb",
                         {"a\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD", "b"}});
    for (const TCase& c : cases) {
        Lines lines;
        // Lines arrive as UTF-16 views and are collected in order through the callback.
        ForEachBodyLine(c.body, [&lines](std::u16string_view line) { lines.push_back(U8(line)); });
        EXPECT_EQ(lines, c.expected) << c.name;
    }
}

TEST(BodyTextHolds, FindsTheTextInAnyEncodingButNotAcrossLines) {
    // Each pair is a body and whether "<HTML>" is found in it. The search is case sensitive, works
    // in each encoding the byte order mark selects, and fails where a line break splits the text.
    const std::pair<std::string, bool> cases[] = {
        {"<p>x</p>\r\n<HTML><body>", true},
        {"<html><body>", false},
        {"<HT\r\nML>", false},
        {"\xEF\xBB\xBF\xC3\xA4<HTML>", true},
        {std::string("\xFF\xFE<\0H\0T\0M\0L\0>\0", 14), true},
        {std::string("\xFE\xFF\0<\0H\0T\0M\0L\0\n\0>", 16), false},
    };
    for (const auto& [body, holds] : cases)
        EXPECT_EQ(BodyTextHolds(body, "<HTML>"), holds) << body;
}

TEST(BodyTextHolds, FindsTheTextAtEveryPlaceInALongBody) {
    // Report text, full of "<" and ">", with the text or a near miss put in at every place;
    // a plain search of the whole body says what should be found.
    const std::string filler = "<CALL:5>JO3HP\r\n<BAND:3>10M\r\n<TIME_ON:6>002615\r\n<eor>\r\n";
    int found = 0;
    // The near misses can only be found where the filler around them completes them, such as
    // "<HTML" put just before a '>'. The plain find decides that case by case.
    for (const std::string inserted : {"<HTML>", "<HTMX>", "<HTML", "HTML>"}) {
        // Places run from 0 to filler.size() inclusive, so the text is also put at the very start
        // and after the last byte.
        for (std::size_t at = 0; at <= filler.size(); ++at) {
            const std::string body = filler.substr(0, at) + inserted + filler.substr(at);
            const bool holds = body.find("<HTML>") != std::string::npos;
            EXPECT_EQ(BodyTextHolds(body, "<HTML>"), holds) << inserted << " at " << at;
            found += holds ? 1 : 0;
        }
    }
    // The "<HTML>" insertions alone hold at all filler.size() + 1 places, so found must exceed
    // filler.size(); a loop that checked nothing would fail here.
    EXPECT_GT(found, static_cast<int>(filler.size()));
}

} // namespace
