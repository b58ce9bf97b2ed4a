// The whole run against a recording host: messages, statements, summary, journal, failures.
#include "Plugins/Corvane/VerificationRun.h"
#include "Base/Exceptions.h"
#include "tests/support/TempDir.h"
#include "tests/verify/VerifyFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// The clear window for the view's default dates. The From field of 2018-01-02 becomes the
// exclusive bound #2018-01-01#, and the Until field of 2018-07-04 becomes #2018-07-05#. LOGNAME
// comes from the kernel's LOG.TABLE value.
const std::string Window = "WHERE LOGNAME='Main' AND #2018-01-01#<QSODATE AND QSODATE<#2018-07-05#";
// The run shows APP_LoTW_LASTQSORX to minutes only: 12:34:56 appears as 12:34 in the "Most recent
// QSO" line.
const std::string Header =
    Field("PROGRAMID", "LoTW") + Field("APP_LoTW_LASTQSORX", "2018-07-04 12:34:56");

// The announced record count. The run compares it with the records the report actually holds, in
// both directions.
std::string NumRec(int count) {
    return Field("APP_LoTW_NUMREC", std::to_string(count));
}

// The host and the view record into the same FEvents, so one list holds the whole run in order.
// FDir serves as the download folder.
class VerificationRunTest : public testing::Test {
protected:
    // Points DOWNLOAD at the temporary folder, so the error log and the kept report land where the
    // test can read them.
    VerificationRunTest() { FHost.FKernel.FValues[u"DOWNLOAD"] = U16(FDir.Path().string()); }

    // Each call builds a new run over the same view and network. FEvents is not cleared here, so
    // tests that run twice clear it themselves.
    bool Run(const std::string& body) {
        FNetwork.FResponse = Received(body);
        return TVerificationRun(FView, FNetwork.Factory()).Execute();
    }
    // The plugin name Corvane.ext with its extension swapped for err, in the download folder.
    std::string ErrorLogPath() const { return FDir.File("Corvane.err"); }
    // Reads the kept report as raw bytes. "(none)" marks a missing file, so absence compares in
    // the same EXPECT_EQ as a body.
    std::string KeptReport() const {
        std::ifstream file(FDir.File("Corvane.adi"), std::ios::binary);
        return file ? std::string{std::istreambuf_iterator<char>(file), {}} : "(none)";
    }
    // Matches anywhere in the events, so it checks presence and not position.
    bool Sent(std::string_view prefix) const {
        return std::any_of(FEvents.begin(), FEvents.end(),
                           [&](const std::string& event) { return event.starts_with(prefix); });
    }
    // The events after the download, up to (without) the closing FreeQuery.
    TEvents Middle() const {
        // "Status " is the empty status text the run sets after the download. If it is missing, or
        // comes after FreeQuery, the result is empty. If FreeQuery is missing, everything after
        // the status counts.
        auto begin = std::find(FEvents.begin(), FEvents.end(), "Status ");
        auto end = std::find(FEvents.begin(), FEvents.end(), "FreeQuery 42");
        return begin < end ? TEvents(begin + 1, end) : TEvents{};
    }

    // Declared first because members are built in declaration order, and the host and view below
    // keep references to this list.
    TEvents FEvents;
    TRecordingHost FHost{FEvents};
    TFakeView FView{FHost, FEvents};
    TFakeNetwork FNetwork;
    TTempDir FDir;
};

TEST_F(VerificationRunTest, SuccessfulRunReportsEveryStep) {
    // Seeds an old error log. The expected log below holds only this run's line, which proves the
    // run replaces the file rather than appending to it.
    std::ofstream(ErrorLogPath()) << "the previous run's failures\r\n";
    // Only conditions naming W1AW find no QSO, so K1A updates and W1AW ends as an error.
    FHost.FMatches = [](const std::string& condition) {
        return condition.find("'W1AW'") == std::string::npos;
    };
    const std::string body =
        Report(Header + NumRec(2), {Record("K1A", "40M", "CW", "20180630", "123456"),
                                    Record("W1AW", "20M", "FT8", "20180701", "080000")});
    ASSERT_TRUE(Run(body));

    // TIME_ON 123456 drops its seconds to 12:34 and widens to a window from 12:33 to 12:35.
    // Likewise 080000 becomes 07:59 to 08:01.
    const std::string match = "OMCALL='K1A' AND QSOBAND='40M' AND QSOMODE='CW' AND "
                              "#2018-06-30 12:33#<=QSODATE AND QSODATE<=#2018-06-30 12:35# AND "
                              "LOGNAME='Main'";
    const std::string w1aw = "OMCALL='W1AW' AND QSOBAND='20M' AND QSOMODE='FT8' AND "
                             "#2018-07-01 07:59#<=QSODATE AND QSODATE<=#2018-07-01 08:01# AND "
                             "LOGNAME='Main'";
    // FT8 is uploaded as FT8 alone: the second look only asks for a QSO without the mode.
    const std::string w1awAnyMode = "OMCALL='W1AW' AND QSOBAND='20M' AND "
                                    "#2018-07-01 07:59#<=QSODATE AND QSODATE<=#2018-07-01 08:01# "
                                    "AND LOGNAME='Main'";
    // The 7 comes from the default FWindowCount. The 6 lines are the two free-text lines, the
    // header line, <eoh> and two records. K1A reads LOTWSENT (false by default) and is set TRUE,
    // while W1AW fails both lookups. Progress moves in thirds, and the Done message keeps its line
    // open with " /".
    EXPECT_EQ(
        FEvents,
        (TEvents{
            "CreateQuery",
            "Msg 0 * Use: https://lotw.example/lotwuser/lotwreport.adi",
            "Status Trying to load data...",
            "Status ",
            "OpenQuery SELECT COUNT(*) AS CNT FROM LOGS " + Window,
            "ExecuteSQL UPDATE LOGS SET LOTWSENT=FALSE " + Window,
            "CloseQuery",
            "Msg 1 Clear \"LotW/S\" mark for 7 records in logbook",
            "Msg 1 Most recent QSO uploaded at " + ShortDate(2018, 7, 4) + " 12:34",
            "Msg 1 Received 6 lines (2 records) from inbox",
            "RecordExists LOGS " + match,
            "OpenQuery SELECT LOTWSENT FROM LOGS WHERE " + match,
            "CloseQuery",
            "ExecuteSQL UPDATE LOGS SET LOTWSENT=TRUE WHERE " + match,
            "Progress 0.333333",
            "RecordExists LOGS " + w1aw,
            "RecordExists LOGS " + w1awAnyMode,
            "Progress 0.666667",
            "Progress 1",
            "Msg 0 * Done. All:2, Upd:1, Err:1 (00:00:00) /",
            "FreeQuery 42",
            "Progress 0",
            "WriteLog Exec: Verify logbook with LotW user inbox; All:2, Upd:1, Err:1 (00:00:00)",
            "ExecuteCommand REFRESH 0",
        }));
    // The Done message was sent without a line end, so the memo stops right after the elapsed
    // time.
    EXPECT_TRUE(FView.FMemo.ends_with("(00:00:00)")) << "the last line stays open";
    std::ifstream log(ErrorLogPath(), std::ios::binary);
    const std::string logText{std::istreambuf_iterator<char>(log), {}};
    // Error log format: call, a tab, "- ", local short date, time, band and mode, then CR LF.
    EXPECT_EQ(logText, "W1AW\t- " + ShortDate(2018, 7, 1) + " 08:00 20M FT8\r\n");
    // A single GET carries the login, the operator call and the From/Until fields as the start and
    // end dates.
    EXPECT_EQ(FNetwork.FAddresses,
              std::vector<std::string>{"https://lotw.example/lotwuser/lotwreport.adi?login=dl1abc"
                                       "&password=secret&qso_query=1&qso_qsl=no&qso_qsldetail=yes"
                                       "&qso_owncall=DL1ABC&qso_startdate=2018-01-02"
                                       "&qso_enddate=2018-07-04"});
}

// Zero counters are left out, and the order stays All, Upd, Ign, Err.
TEST(RunSummary, ListsOnlyCountersAboveZero) {
    EXPECT_EQ(U8(RunSummary(120, {117, 0, 3})), "All:120, Upd:117, Err:3");
    EXPECT_EQ(U8(RunSummary(5, {0, 0, 0})), "All:5");
    EXPECT_EQ(U8(RunSummary(4, {1, 2, 3})), "All:4, Upd:1, Ign:2, Err:3");
}

// A name without an extension gains one. The dot in the folder part v1.2 is not taken for the
// extension.
TEST(ErrorLogPath, ReplacesTheExtensionOfTheFileName) {
    EXPECT_EQ(U8(ErrorLogPath(u"Corvane.ext", u"C:\\Dl")), "C:\\Dl\\Corvane.err");
    EXPECT_EQ(U8(KeptReportPath(u"Corvane.ext", u"C:\\Dl")), "C:\\Dl\\Corvane.adi");
    EXPECT_EQ(U8(ErrorLogPath(u"Corvane", u"C:\\Dl")), "C:\\Dl\\Corvane.err");
    EXPECT_EQ(U8(ErrorLogPath(u"v1.2\\Corvane", u"D")), "D\\v1.2\\Corvane.err");
}

// The report a run received is kept in the download folder as it came, for the user to look
// at; a run that received none, or a web page, leaves none, not even the previous run's.
TEST_F(VerificationRunTest, KeepsTheReportItReceived) {
    const std::string report =
        Report(Header + NumRec(1), {Record("K1A", "40M", "CW", "20180630", "123456")});
    // kept is the expected file content, or "(none)" when the run must leave no file.
    const struct {
        const char* name;
        THttpResponse response;
        std::string kept;
    } cases[] = {
        {"a report", Received(report), report},
        {"a bad report", Received(Report(NumRec(3), {report})), Report(NumRec(3), {report})},
        {"a web page", Received("<HTML>Username/password incorrect</HTML>"), "(none)"},
        {"no answer", THttpResponse{}, "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an old report on disk, so "(none)" also proves the run deleted it.
        std::ofstream(FDir.File("Corvane.adi")) << "the previous run's report";
        FNetwork.FResponse = c.response;
        (void)TVerificationRun(FView, FNetwork.Factory()).Execute();
        EXPECT_EQ(KeptReport(), c.kept);
    }
}

// The clear step's line names the count the host gave, "selected" without one, and is left out
// when the host did not execute the clear.
TEST_F(VerificationRunTest, ClearLineFollowsWhatTheHostReports) {
    const std::string body =
        Report(Header + NumRec(1), {Record("K1A", "40M", "CW", "20180630", "123456")});
    // With no COUNT value from the host, the line says "selected" instead of a number.
    FHost.FWindowCount.reset();
    ASSERT_TRUE(Run(body));
    EXPECT_TRUE(Sent("Msg 1 Clear \"LotW/S\" mark for selected records in logbook"));

    FEvents.clear();
    // The host declines only the clear statement. The run still succeeds and simply leaves out the
    // Clear line.
    FHost.FExecutes = [](const std::string& statement) {
        return !statement.starts_with("UPDATE LOGS SET LOTWSENT=FALSE");
    };
    ASSERT_TRUE(Run(body));
    EXPECT_FALSE(Sent("Msg 1 Clear"));
}

TEST_F(VerificationRunTest, SkippedRecordsCountOnlyInAll) {
    // A record with an empty CALL counts in All only, so no Upd, Ign or Err follows in the
    // summary.
    ASSERT_TRUE(Run(Report(NumRec(1), {Record("", "40M", "CW", "20180630", "123456")})));
    EXPECT_TRUE(Sent("WriteLog Exec: Verify logbook with LotW user inbox; All:1 ("));
    // The header holds only NUMREC, with no LASTQSORX.
    EXPECT_FALSE(Sent("Msg 1 Most recent")) << "no upload date in this header";
}

// Orderly failures: false, the query freed, the bar emptied, the "failed." journal line,
// no refresh, and the logbook untouched.
TEST_F(VerificationRunTest, OrderlyFailures) {
    // middle is compared with Middle(), the events between the empty status line and FreeQuery.
    struct TCase {
        const char* name;
        THttpResponse response;
        TEvents middle; // what the run shows after the download
    };
    const std::string record = Record("K1A", "40M", "CW", "20180630", "123456");
    const std::string badRecord = Record("K2B", "40M", "CW", "20180631", "123456");
    // In the "no records announced" case the header is read first, so the upload time still shows
    // before the error.
    const TCase cases[] = {
        {"web page",
         Received("<HTML><body>Username/password incorrect</body>\r\n"),
         {"Msg 0 * Authorization failed: dl1abc/secret"}},
        {"empty body", Received(""), {"Msg 0 * Error: Invalid data format received"}},
        {"no records announced",
         Received(Report(Header + NumRec(0), {record})),
         {"Msg 1 Most recent QSO uploaded at " + ShortDate(2018, 7, 4) + " 12:34",
          "Msg 0 * Error: No ADIF records received"}},
        {"more announced than held",
         Received(Report(NumRec(3), {record, record})),
         {"Msg 0 * Error: Report announces 3 records but holds 2"}},
        // The whole report is known before a bad value counts.
        {"web page after a bad record",
         Received(Report(NumRec(1), {badRecord}) + "<HTML>\r\n"),
         {"Msg 0 * Authorization failed: dl1abc/secret"}},
        {"more announced than held, one of them bad",
         Received(Report(NumRec(3), {badRecord, record})),
         {"Msg 0 * Error: Report announces 3 records but holds 2"}},
        // An answer outside 2xx is no report, unless it is a web page.
        {"error status with a report's text",
         Received(Report(NumRec(1), {record}), 500),
         {"Msg 1 Download failed: the server answered with HTTP status 500",
          "ShowMessage Resource open error: https://lotw.example/lotwuser/lotwreport.adi | Error"}},
        {"redirect",
         Received("", 302),
         {"Msg 1 Download failed: the server answered with HTTP status 302",
          "ShowMessage Resource open error: https://lotw.example/lotwuser/lotwreport.adi | Error"}},
        {"web page with an error status",
         Received("<HTML>Unauthorized</HTML>", 401),
         {"Msg 0 * Authorization failed: dl1abc/secret"}},
        // Processing only the first would clear the marks of the others for good.
        {"fewer announced than held",
         Received(Report(NumRec(1), {record, badRecord})),
         {"Msg 0 * Error: Report announces 1 records but holds 2"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        FEvents.clear();
        FNetwork.FResponse = c.response;
        // Every case must end in false, not an exception, even when a record holds a bad value.
        EXPECT_FALSE(TVerificationRun(FView, FNetwork.Factory()).Execute());
        // Each expected middle has no ExecuteSQL event, so no clear statement ran in any of these
        // cases.
        EXPECT_EQ(Middle(), c.middle);
        // The last three events close every failed run: the query freed, the bar reset to 0, then
        // the "failed." journal line. No REFRESH follows.
        EXPECT_EQ(TEvents(FEvents.end() - 3, FEvents.end()),
                  (TEvents{"FreeQuery 42", "Progress 0",
                           "WriteLog Exec: Verify logbook with LotW user inbox failed."}));
    }
}

// A report closes with a bare tag or blank lines after its last record: no record, so the count
// still agrees; a field after the last end-of-record tag is a record that counts.
TEST_F(VerificationRunTest, OnlyFieldsAfterTheLastRecordCountAsARecord) {
    const std::string record = Record("K1A", "40M", "CW", "20180630", "123456");
    // Both tags and blank lines after the last <eor> are ignored, whatever the case of the tag.
    for (const char* tail : {"<APP_LoTW_EOF>\r\n", "\r\n\r\n", "<app_lotw_eof>\r\n\r\n"}) {
        SCOPED_TRACE(tail);
        FEvents.clear();
        EXPECT_TRUE(Run(Report(NumRec(1), {record}) + tail));
        EXPECT_TRUE(Sent("WriteLog Exec: Verify logbook with LotW user inbox; All:1,"));
    }
    FEvents.clear();
    // A field after the last <eor> makes a second record, so the counts 1 and 2 disagree.
    EXPECT_FALSE(Run(Report(NumRec(1), {record}) + "<CALL:3>K2B\r\n"));
    EXPECT_TRUE(Sent("Msg 0 * Error: Report announces 1 records but holds 2"));
}

TEST_F(VerificationRunTest, LowerCaseWebPageIsTakenForAReport) {
    // Split as a report without a record count, it fails to convert.
    EXPECT_THROW(Run("<html><body>maintenance</body></html>\r\n"), EConvertError);
    EXPECT_FALSE(Sent("Msg 0 * Authorization failed"));
}

TEST_F(VerificationRunTest, NoResponseIsAResourceOpenErrorWithItsCause) {
    // No response at all: the transport failure text is passed through to the progress log.
    FNetwork.FResponse = NotReceived(u"connection refused");
    EXPECT_FALSE(TVerificationRun(FView, FNetwork.Factory()).Execute());
    EXPECT_EQ(Middle(), (TEvents{"Msg 1 Download failed: connection refused",
                                 "ShowMessage Resource open error: "
                                 "https://lotw.example/lotwuser/lotwreport.adi | Error"}));
}

// A plain http address is still used, with a word that the password travels unencrypted.
TEST_F(VerificationRunTest, PlainHttpWarnsThatThePasswordTravelsUnencrypted) {
    // The scheme check ignores case, as the upper-case HTTP shows.
    for (const char* resource : {"http://127.0.0.1:8080/report", "HTTP://relay/report"}) {
        FEvents.clear();
        FView.FResource = U16(resource);
        // The empty body fails the run, but the warning is shown before the download, so the
        // outcome does not matter here.
        Run("");
        const auto use =
            std::find(FEvents.begin(), FEvents.end(), std::string("Msg 0 * Use: ") + resource);
        ASSERT_NE(use, FEvents.end());
        // The warning must come directly after the Use line.
        EXPECT_EQ(*(use + 1), "Msg 1 Warning: the password travels unencrypted (http)");
    }
    FEvents.clear();
    FView.FResource = u"https://lotw.example/lotwuser/lotwreport.adi";
    Run("");
    // An https address produces no warning.
    EXPECT_FALSE(Sent("Msg 1 Warning"));
}

// A report that does not convert raises before any mark is cleared.
TEST_F(VerificationRunTest, BadReportRaisesWithTheLogUntouched) {
    const std::string good = Record("K1A", "40M", "CW", "20180630", "123456");
    // QSL_RCVD Y with a QSLRDATE that is not a full date.
    const std::string confirmed = "<QSL_RCVD:1>Y<QSLRDATE:8>2018";
    // Each case pairs a body with the place the progress log must name. Record numbers start at 1
    // and carry the call in parentheses.
    const std::pair<std::string, std::string> cases[] = {
        {Report(Field("PROGRAMID", "LoTW"), {good}), // no NUMREC
         "field APP_LoTW_NUMREC of the header"},
        {Report(Field("APP_LoTW_NUMREC", "2x"), {good}), "field APP_LoTW_NUMREC of the header"},
        {Report(Field("APP_LoTW_LASTQSORX", "yesterday") + NumRec(1), {good}),
         "field APP_LoTW_LASTQSORX of the header"},
        {Report(NumRec(2), {good, Record("K2B", "40M", "CW", "20180631", "123456")}),
         "field QSO_DATE of record 2 (K2B)"},
        {Report(NumRec(1), {Record("K3C", "40M", "CW", "20180630", "126000")}),
         "field TIME_ON of record 1 (K3C)"},
        {Report(NumRec(1), {Record("K4D", "40M", "CW", "20180630", "120000", confirmed)}),
         "field QSLRDATE of record 1 (K4D)"},
    };
    for (const auto& [body, place] : cases) {
        FEvents.clear();
        EXPECT_THROW(Run(body), EConvertError) << body;
        // The error keeps its own words; the progress log says where it stands.
        EXPECT_TRUE(Sent("Msg 1 Bad value in " + place)) << body;
        // No ExecuteSQL means the clear step never ran, so no LOTWSENT mark changed.
        EXPECT_FALSE(Sent("ExecuteSQL")) << body;
        EXPECT_FALSE(Sent("WriteLog"));
        // Even when an exception escapes, the query handle is freed last.
        EXPECT_EQ(FEvents.back(), "FreeQuery 42") << "the query is freed on the way out";
    }
}

// A confirmed record whose QSLRDATE is no date fails the run only when it matches a QSO, and
// then before the log is touched; unmatched, it is an error of the summary like any other.
TEST_F(VerificationRunTest, BadConfirmationDateMattersOnlyForAMatchedRecord) {
    const std::string confirmed = Record("K2B", "40M", "CW", "20180630", "123456",
                                         Field("QSL_RCVD", "Y") + Field("QSLRDATE", "2018"));
    const std::string body =
        Report(NumRec(2), {Record("K1A", "40M", "CW", "20180630", "123456"), confirmed});
    // K2B never matches, so its bad QSLRDATE is never read and the record counts as Err.
    FHost.FMatches = [](const std::string& condition) {
        return condition.find("'K2B'") == std::string::npos;
    };
    ASSERT_TRUE(Run(body));
    EXPECT_TRUE(Sent("WriteLog Exec: Verify logbook with LotW user inbox; All:2, Upd:1, Err:1 ("));
    std::ifstream log(ErrorLogPath(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(log), {}),
              "K2B\t- " + ShortDate(2018, 6, 30) + " 12:34 40M CW\r\n");

    FEvents.clear();
    // Now every record matches, so K2B's date is read and the run raises.
    FHost.FMatches = [](const std::string&) {
        return true;
    };
    EXPECT_THROW(Run(body), EConvertError);
    // The middle holds only K2B's lookup and the message. The confirmed record was looked up
    // before any clear statement or K1A update reached the logbook.
    EXPECT_EQ(Middle(), (TEvents{"RecordExists LOGS OMCALL='K2B' AND QSOBAND='40M' AND "
                                 "QSOMODE='CW' AND #2018-06-30 12:33#<=QSODATE AND "
                                 "QSODATE<=#2018-06-30 12:35# AND LOGNAME='Main'",
                                 "Msg 1 Bad value in field QSLRDATE of record 2 (K2B)"}));
}

TEST_F(VerificationRunTest, HostFailureMidRunStillFreesTheQuery) {
    // RecordExists returning E_FAIL makes the host call raise an Exception partway through the
    // run.
    ON_CALL(FHost.FServer, RecordExists).WillByDefault(testing::Return(E_FAIL));
    EXPECT_THROW(Run(Report(NumRec(1), {Record("K1A", "40M", "CW", "20180630", "123456")})),
                 Exception);
    // The query is still freed when the host call fails.
    EXPECT_EQ(FEvents.back(), "FreeQuery 42");
    EXPECT_FALSE(Sent("WriteLog"));
}

} // namespace
