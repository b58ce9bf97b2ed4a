// The report request address, the stall rule and the download's status pane.
#include "Plugins/Corvane/Download.h"
#include "Base/Exceptions.h"
#include "tests/verify/VerifyFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

// Query parameters that every expected address carries between the password and the own call.
const std::string Fixed = "&qso_query=1&qso_qsl=no&qso_qsldetail=yes";

TEST(RequestAddress, CarriesAccountCallAndTheFilledDates) {
    struct TCase {
        const char* name;
        std::u16string login, password, call;
        TDateFieldValue from, until;
        std::string expected;
    };
    // An empty date field, or one holding only blanks, leaves its parameter out, while the call
    // parameter is present in every case, even when empty. Reserved characters are
    // percent-encoded, unreserved ones are kept, and non-ASCII text is encoded as its UTF-8 bytes.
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
    // The base given is "R", so each expected address starts with "R?".
    for (const TCase& c : cases)
        EXPECT_EQ(U8(RequestAddress(u"R", c.login, c.password, c.call, c.from, c.until)),
                  c.expected)
            << c.name;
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
        // The clock starts at its epoch; only times relative to the start matter.
        const auto start = TStallWatch::TClock::time_point{};
        // Default TTransferLimits are used, so the cases check the real limits.
        TStallWatch watch(TTransferLimits{}, start);
        std::optional<TTransferFailure> verdict;
        std::chrono::seconds at{0};
        // Time advances one second per step for up to an hour. The byte count is the rate times
        // the elapsed seconds, frozen from SilentFrom on, and the loop stops at the first verdict.
        // Example: at 5000 bytes a second the count stops growing at 100 s, and NoAnswer comes 90
        // s later, at 190 s.
        for (; at < 3600s; ++at) {
            const std::uint64_t bytes =
                c.BytesPerSecond * static_cast<std::uint64_t>(std::min(at, c.SilentFrom).count());
            verdict = watch.Check(start + at, bytes);
            if (verdict)
                break;
        }
        EXPECT_EQ(verdict, c.Verdict);
        // With no verdict the loop runs out at 3600 s, which is what the modem case expects.
        EXPECT_EQ(at, c.EndsAt);
    }
}

class DownloadInboxTest : public testing::Test {
protected:
    THttpResponse Download(std::u16string_view address) {
        // DownloadInbox gets the view, a transport factory from the fake network, the host folder
        // and the address.
        return DownloadInbox(FView, FNetwork.Factory(), u"C:\\Host", address);
    }

    // FEvents is declared first because FHost and FView are built from it, and members are
    // initialised in declaration order.
    TEvents FEvents;
    TRecordingHost FHost{FEvents};
    TFakeView FView{FHost, FEvents};
    TFakeNetwork FNetwork;
};

TEST_F(DownloadInboxTest, ReceivedBodyIsHandedBack) {
    FNetwork.FResponse = Received("<eoh>\r\n<eor>\r\n");
    const THttpResponse response = Download(u"https://x/r?login=a");
    EXPECT_TRUE(response.Received);
    EXPECT_EQ(response.Body, "<eoh>\r\n<eor>\r\n");
    // The address reaches the network unchanged, and the host folder is passed on as the
    // application folder.
    EXPECT_EQ(FNetwork.FAddresses, std::vector<std::string>{"https://x/r?login=a"});
    EXPECT_EQ(FNetwork.FApplicationFolders, std::vector<std::string>{"C:\\Host"});
    // The status shows the loading text during the transfer and is set back to empty afterwards.
    EXPECT_EQ(FEvents, (TEvents{"Status Trying to load data...", "Status "}));
    // No transport is left alive once the call returns.
    EXPECT_EQ(FNetwork.FLiveTransports, 0);
}

TEST_F(DownloadInboxTest, EmptyBodyIsAResponse) {
    // An empty body still counts as a received response.
    FNetwork.FResponse = Received("");
    const THttpResponse response = Download(u"https://x/r");
    EXPECT_TRUE(response.Received);
    EXPECT_TRUE(response.Body.empty());
}

TEST_F(DownloadInboxTest, NoResponseSaysWhyAndClearsTheStatus) {
    FNetwork.FResponse = NotReceived(u"timed out");
    const THttpResponse response = Download(u"https://x/r");
    EXPECT_FALSE(response.Received);
    EXPECT_EQ(U8(response.Failure), "timed out");
    // The failure text comes from the network, and the status pane ends empty.
    EXPECT_EQ(FView.FStatusText, "");
    EXPECT_EQ(FNetwork.FLiveTransports, 0);
}

TEST_F(DownloadInboxTest, AnErrorStillClearsTheStatusAndReleasesTheTransport) {
    // With FThrows set the fake network throws. The EInOutError passes through, yet the status is
    // still cleared and the transport released.
    FNetwork.FThrows = true;
    EXPECT_THROW(Download(u"https://x/r"), EInOutError);
    EXPECT_EQ(FEvents, (TEvents{"Status Trying to load data...", "Status "}));
    EXPECT_EQ(FNetwork.FLiveTransports, 0);
}

} // namespace
