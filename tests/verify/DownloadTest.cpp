// The report request address, body decoding and the download's status pane.
#include "Plugins/Corvane/Download.h"
#include "Base/Exceptions.h"
#include "tests/verify/VerifyFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

const std::string Fixed = "&qso_query=1&qso_qsl=no&qso_qsldetail=yes";

TEST(RequestAddress, CarriesAccountCallAndTheFilledDates) {
    struct TCase {
        const char* name;
        std::u16string login, password, call;
        TDateFieldValue from, until;
        std::string expected;
    };
    const TCase cases[] = {
        {"both dates", u"dl1abc", u"pw", u"DL1ABC", DateField(2018, 1, 2), DateField(2018, 7, 4),
         "R?login=dl1abc&password=pw" + Fixed +
             "&qso_owncall=DL1ABC&qso_startdate=2018-01-02&qso_enddate=2018-07-04"},
        {"no dates",
         u"dl1abc",
         u"pw",
         u"DL1ABC",
         EmptyDateField(),
         {u" \t", {}},
         "R?login=dl1abc&password=pw" + Fixed + "&qso_owncall=DL1ABC"},
        {"only until", u"a", u"b", u"", EmptyDateField(), DateField(2018, 7, 4),
         "R?login=a&password=b" + Fixed + "&qso_owncall=&qso_enddate=2018-07-04"},
        {"reserved characters", u"a&b c", u"p#1+2=%", u"DL1ABC/P", EmptyDateField(),
         EmptyDateField(),
         "R?login=a%26b%20c&password=p%231%2B2%3D%25" + Fixed + "&qso_owncall=DL1ABC%2FP"},
        {"unreserved and non-ASCII", u"A-z.0_9~", u"\u00e4", u"", EmptyDateField(),
         EmptyDateField(), "R?login=A-z.0_9~&password=%C3%A4" + Fixed + "&qso_owncall="},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(U8(RequestAddress(u"R", c.login, c.password, c.call, c.from, c.until)),
                  c.expected)
            << c.name;
}

TEST(DecodeBody, SplitsLinesAndHonoursByteOrderMarks) {
    using Lines = std::vector<std::string>;
    struct TCase {
        const char* name;
        std::string body;
        Lines expected;
    };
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
        for (const std::u16string& line : DecodeBody(c.body))
            lines.push_back(U8(line));
        EXPECT_EQ(lines, c.expected) << c.name;
    }
}

// The stall rule with its real numbers: a byte every second or two ends, a slow modem does not,
// and 90 seconds of silence end the transfer wherever they fall.
TEST(StallWatch, EndsTricklesAndSilenceButNotASlowModem) {
    using namespace std::chrono_literals;
    struct TCase {
        const char* Name;
        std::uint64_t BytesPerSecond;
        std::chrono::seconds SilentFrom; // the flow stops here
        std::optional<TTransferFailure> Verdict;
        std::chrono::seconds EndsAt;
    };
    const TCase cases[] = {
        {"2 bytes a second", 2, 3600s, TTransferFailure::Stalled, 90s},
        {"10 bytes a second", 10, 3600s, TTransferFailure::Stalled, 90s},
        {"a 300 baud modem", 30, 3600s, std::nullopt, 3600s},
        {"silent from the start", 0, 0s, TTransferFailure::NoAnswer, 90s},
        {"silent after a good start", 5000, 100s, TTransferFailure::NoAnswer, 190s},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto start = TStallWatch::TClock::time_point{};
        TStallWatch watch(TTransferLimits{}, start);
        std::optional<TTransferFailure> verdict;
        std::chrono::seconds at{0};
        for (; at < 3600s; ++at) {
            const std::uint64_t bytes =
                c.BytesPerSecond * static_cast<std::uint64_t>(std::min(at, c.SilentFrom).count());
            verdict = watch.Check(start + at, bytes);
            if (verdict)
                break;
        }
        EXPECT_EQ(verdict, c.Verdict);
        EXPECT_EQ(at, c.EndsAt);
    }
}

TEST(BodyTextHolds, FindsTheTextInAnyEncodingButNotAcrossLines) {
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
    for (const std::string inserted : {"<HTML>", "<HTMX>", "<HTML", "HTML>"}) {
        for (std::size_t at = 0; at <= filler.size(); ++at) {
            const std::string body = filler.substr(0, at) + inserted + filler.substr(at);
            const bool holds = body.find("<HTML>") != std::string::npos;
            EXPECT_EQ(BodyTextHolds(body, "<HTML>"), holds) << inserted << " at " << at;
            found += holds ? 1 : 0;
        }
    }
    EXPECT_GT(found, static_cast<int>(filler.size()));
}

class DownloadInboxTest : public testing::Test {
protected:
    TEvents FEvents;
    TRecordingHost FHost{FEvents};
    TFakeView FView{FHost, FEvents};
    TFakeNetwork FNetwork;
    TStringList FLines{u"old"};
};

TEST_F(DownloadInboxTest, ReceivedBodyReplacesTheLines) {
    FNetwork.FResponse = Received("<eoh>\r\n<eor>\r\n");
    EXPECT_TRUE(DownloadInbox(FView, FNetwork.Factory(), u"https://x/r?login=a", FLines));
    EXPECT_EQ(FLines, (TStringList{u"<eoh>", u"<eor>"}));
    EXPECT_EQ(FNetwork.FAddresses, std::vector<std::string>{"https://x/r?login=a"});
    EXPECT_EQ(FNetwork.FApplicationFolders, std::vector<std::string>{"C:\\Host"});
    EXPECT_EQ(FEvents, (TEvents{"Status Trying to load data...", "Status "}));
    EXPECT_EQ(FNetwork.FLiveTransports, 0);
}

TEST_F(DownloadInboxTest, EmptyBodyIsAResponseWithoutLines) {
    FNetwork.FResponse = Received("");
    EXPECT_TRUE(DownloadInbox(FView, FNetwork.Factory(), u"https://x/r", FLines));
    EXPECT_TRUE(FLines.empty());
}

TEST_F(DownloadInboxTest, NoResponseLeavesTheLinesAndClearsTheStatus) {
    FNetwork.FResponse = NotReceived(u"");
    EXPECT_FALSE(DownloadInbox(FView, FNetwork.Factory(), u"https://x/r", FLines));
    EXPECT_EQ(FLines, TStringList{u"old"});
    EXPECT_EQ(FView.FStatusText, "");
    EXPECT_EQ(FNetwork.FLiveTransports, 0);
}

TEST_F(DownloadInboxTest, AnErrorStillClearsTheStatusAndReleasesTheTransport) {
    FNetwork.FThrows = true;
    EXPECT_THROW(DownloadInbox(FView, FNetwork.Factory(), u"https://x/r", FLines), EInOutError);
    EXPECT_EQ(FEvents, (TEvents{"Status Trying to load data...", "Status "}));
    EXPECT_EQ(FNetwork.FLiveTransports, 0);
}

} // namespace
