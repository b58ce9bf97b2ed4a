// The clear step, the record step, their statements, counters and error log lines.
#include "Plugins/Corvane/Reconciliation.h"
#include "Base/Exceptions.h"
#include "tests/support/TempDir.h"
#include "tests/verify/VerifyFakes.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <sstream>

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer this switches LeakSanitizer's leak detection off for the object's
// lifetime and back on when it is destroyed. Copying is deleted so each disable is matched by
// exactly one enable.
struct TLeaksIgnored {
    TLeaksIgnored() { __lsan_disable(); }
    ~TLeaksIgnored() { __lsan_enable(); }
    TLeaksIgnored(const TLeaksIgnored&) = delete;
    TLeaksIgnored& operator=(const TLeaksIgnored&) = delete;
};
#else
// Without AddressSanitizer the type is empty, so the same declaration in the test compiles on
// every build.
struct TLeaksIgnored {};
#endif

// The file is read in binary mode, so the "\r\n" line ends written to the error log reach the
// comparison unchanged.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// The match condition under the record's own mode.
std::string MatchCondition(const TReportRecord& record, std::u16string_view logKey) {
    // The record's own Mode is passed as the mode to match, so the result is the condition the
    // record step would use for that record.
    std::u16string condition;
    const std::u16string_view mode = record.Mode;
    AppendMatchCondition(condition, record, &mode, logKey);
    return U8(condition);
}

class ReconciliationTest : public testing::Test {
protected:
    // The UTF-8 test text is widened to UTF-16 before ReadReportRecord parses it. A conversion
    // failure escapes as EConvertError, which several tests expect.
    TReportRecord Read(const std::string& record) { return ReadReportRecord(U16(record)); }
    void Reconcile(const std::string& record) { FReconciliation.ReconcileRecord(Read(record)); }
    std::string ErrorLog() const { return ReadFile(FErrorLog); }
    // The events from ExecuteSQL on.
    std::vector<std::string> Updates() const {
        // The "ExecuteSQL " prefix is 11 characters long, so substr(11) leaves only the SQL
        // statement.
        std::vector<std::string> updates;
        for (const std::string& event : FEvents)
            if (event.starts_with("ExecuteSQL "))
                updates.push_back(event.substr(11));
        return updates;
    }
    // All three counters are checked together, so an unexpected rise in any of them fails the
    // test.
    void ExpectCounters(int updated, int ignored, int errors) const {
        const TReconcileCounters& counters = FReconciliation.Counters();
        EXPECT_EQ(counters.Updated, updated);
        EXPECT_EQ(counters.Ignored, ignored);
        EXPECT_EQ(counters.Errors, errors);
    }

    // Members are built in declaration order. FEvents must come before the fakes that hold it,
    // FDir before FErrorLog, and FHost, FErrorLog and FReport before FReconciliation, which is
    // given all three.
    TEvents FEvents;
    TRecordingHost FHost{FEvents};
    TFakeView FView{FHost, FEvents};
    TTempDir FDir;
    // The log file only appears once an error is written; CountersFollowTheLogbook relies on this
    // when it checks that the file does not exist.
    std::string FErrorLog = FDir.File("Corvane.err");
    // The reconciliation is handed this queue; tests that call CheckConfirmationDates fill it
    // first.
    std::deque<TReportRecord> FReport;
    TReconciliation FReconciliation{FHost.FServer, u"Main", TRecordingHost::QueryHandle,
                                    U16(FErrorLog), FReport};
};

// The window is exclusive on both sides, one day wider than the given dates: a from-date of
// 2018-01-02 gives #2018-01-01#<QSODATE and an until-date of 2018-07-04 gives
// QSODATE<#2018-07-05#. The count query stays open until after the UPDATE, and the count of 7
// comes from the fake host.
TEST_F(ReconciliationTest, ClearStepCountsThenClearsTheWindow) {
    const TReconciliation::TClearedMarks cleared =
        FReconciliation.ClearMarks(DateField(2018, 1, 2), DateField(2018, 7, 4));
    const std::string window =
        "WHERE LOGNAME='Main' AND #2018-01-01#<QSODATE AND QSODATE<#2018-07-05#";
    EXPECT_EQ(FEvents,
              (TEvents{"OpenQuery SELECT COUNT(*) AS CNT FROM LOGS " + window,
                       "ExecuteSQL UPDATE LOGS SET LOTWSENT=FALSE " + window, "CloseQuery"}));
    EXPECT_TRUE(cleared.Executed);
    EXPECT_EQ(cleared.Count, 7);
}

// A date field holding only spaces counts as empty. Quotes in the log name are doubled. An
// until-date of 2018-12-31 rolls over to #2019-01-01#.
TEST_F(ReconciliationTest, ClearConditionFollowsTheFilledFields) {
    struct TCase {
        std::u16string key;
        TDateFieldValue from, until;
        std::string expected;
    };
    const TCase cases[] = {
        {u"Main", EmptyDateField(), {u"  ", {}}, "WHERE LOGNAME='Main'"},
        {u"O'Brien's", EmptyDateField(), EmptyDateField(), "WHERE LOGNAME='O''Brien''s'"},
        {u"Main", DateField(2018, 3, 1), EmptyDateField(),
         "WHERE LOGNAME='Main' AND #2018-02-28#<QSODATE"},
        {u"Main", EmptyDateField(), DateField(2018, 12, 31),
         "WHERE LOGNAME='Main' AND QSODATE<#2019-01-01#"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(U8(ClearCondition(c.key, c.from, c.until)), c.expected);
}

// When the host gives no count, the UPDATE still runs and Count stays empty. When the UPDATE
// fails, the query is still closed, so three events are recorded and the last one is CloseQuery.
TEST_F(ReconciliationTest, ClearStepWithoutCountOrExecution) {
    FHost.FWindowCount.reset();
    TReconciliation::TClearedMarks cleared =
        FReconciliation.ClearMarks(EmptyDateField(), EmptyDateField());
    EXPECT_TRUE(cleared.Executed);
    EXPECT_FALSE(cleared.Count);

    FEvents.clear();
    FHost.FExecutes = [](const std::string&) {
        return false;
    };
    cleared = FReconciliation.ClearMarks(EmptyDateField(), EmptyDateField());
    EXPECT_FALSE(cleared.Executed);
    EXPECT_EQ(FEvents.size(), 3u);
    EXPECT_EQ(FEvents.back(), "CloseQuery");
}

// The steps run in this order: an existence check, a grid check, a read of LOTWSENT, and then one
// UPDATE that carries IOTA, grid, received date, received flag and sent mark together. At 12:34:56
// the window runs from 12:33 to 12:35.
TEST_F(ReconciliationTest, FullUpdateOfAnUnmarkedConfirmedQso) {
    Reconcile(Record("N0CALL", "20M", "SSB", "20180630", "123456",
                     Field("IOTA", "EU-005") + Field("GRIDSQUARE", "JO01") +
                         Field("QSL_RCVD", "Y") + Field("QSLRDATE", "20180704")));
    const std::string match = "OMCALL='N0CALL' AND QSOBAND='20M' AND QSOMODE='SSB' AND "
                              "#2018-06-30 12:33#<=QSODATE AND QSODATE<=#2018-06-30 12:35# AND "
                              "LOGNAME='Main'";
    // Every grid that begins with the report's sorts above its upper-case form: when no QSO
    // holds a grid above it, the report's grid goes to every QSO with the mark and the rest.
    EXPECT_EQ(FEvents, (TEvents{"RecordExists LOGS " + match,
                                "RecordExists LOGS " + match + " AND 'JO01'<GRIDSQUARE",
                                "OpenQuery SELECT LOTWSENT FROM LOGS WHERE " + match, "CloseQuery",
                                "ExecuteSQL UPDATE LOGS SET IOTA='EU-005',GRIDSQUARE='JO01',"
                                "LOTWRCVDDATE=#2018-07-04#,LOTWRCVD=TRUE,LOTWSENT=TRUE WHERE " +
                                    match}));
    ExpectCounters(1, 0, 0);
}

// The time is moved 60 seconds each way and then cut to the minute. For example, 12:34:56 gives
// 12:33:56 and 12:35:56, which become 12:33 and 12:35. The last two cases show the cut crossing a
// year boundary and a leap-free February.
TEST_F(ReconciliationTest, MatchWindowIsSixtySecondsCutToWholeMinutes) {
    struct TCase {
        const char* date;
        const char* time;
        const char* bounds;
    };
    const TCase cases[] = {
        // A QSO at 12:35:30 lies beyond the upper bound; one at 12:33:00 is on the lower one.
        {"20180630", "123456", "#2018-06-30 12:33#<=QSODATE AND QSODATE<=#2018-06-30 12:35#"},
        {"20180630", "123459", "#2018-06-30 12:33#<=QSODATE AND QSODATE<=#2018-06-30 12:35#"},
        {"20181231", "235930", "#2018-12-31 23:58#<=QSODATE AND QSODATE<=#2019-01-01 00:00#"},
        {"20180301", "000000", "#2018-02-28 23:59#<=QSODATE AND QSODATE<=#2018-03-01 00:01#"},
    };
    for (const TCase& c : cases) {
        const std::string condition =
            MatchCondition(Read(Record("K1A", "40M", "CW", c.date, c.time)), u"Main");
        // Only the bounds are checked here; the whole condition is printed when a case fails.
        EXPECT_NE(condition.find(c.bounds), std::string::npos) << condition;
    }
}

// The 18-character call keeps its first 15 characters. The band keeps its lower case. Single
// quotes in the mode and in the log name are doubled.
TEST_F(ReconciliationTest, ValuesAreQuotedAndTheCallCutToFifteen) {
    const std::string condition = MatchCondition(
        Read(Record("AB1CDEFGHIJKLMNOPQ", "2m", "SS'B", "20180630", "123456")), u"O'K");
    EXPECT_EQ(condition, "OMCALL='AB1CDEFGHIJKLMN' AND QSOBAND='2m' AND QSOMODE='SS''B' AND "
                         "#2018-06-30 12:33#<=QSODATE AND QSODATE<=#2018-06-30 12:35# AND "
                         "LOGNAME='O''K'");
}

// The table shows that Ignored rises when the QSO is already marked and Updated rises when an
// UPDATE is sent, so one record can raise both, as in "marked, IOTA". A mark the host cannot read
// (nullopt) counts as unmarked, and QSL_RCVD "N" adds nothing.
TEST_F(ReconciliationTest, CountersFollowTheLogbook) {
    struct TCase {
        const char* name;
        std::string extra;
        std::optional<bool> marked;
        int updated, ignored;
        std::string set; // the SET list, empty when no update is sent
    };
    const TCase cases[] = {
        {"unmarked, no data", "", false, 1, 0, "LOTWSENT=TRUE"},
        {"marked, no data", "", true, 0, 1, ""},
        {"marked, IOTA", Field("IOTA", "EU-005"), true, 1, 1, "IOTA='EU-005'"},
        {"mark not valid counts as unmarked", "", std::nullopt, 1, 0, "LOTWSENT=TRUE"},
        {"blank IOTA and grid ignored", Field("IOTA", "  ") + Field("GRIDSQUARE", " "), true, 0, 1,
         ""},
        {"QSL_RCVD y", Field("QSL_RCVD", "y") + Field("QSLRDATE", "20180704"), true, 1, 1,
         "LOTWRCVDDATE=#2018-07-04#,LOTWRCVD=TRUE"},
        {"QSL_RCVD Yes read as Y", Field("QSL_RCVD", "Yes") + Field("QSLRDATE", "20180704"), true,
         1, 1, "LOTWRCVDDATE=#2018-07-04#,LOTWRCVD=TRUE"},
        {"QSL_RCVD N", Field("QSL_RCVD", "N") + Field("QSLRDATE", "20180704"), true, 0, 1, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        FEvents.clear();
        // Each case gets a fresh reconciliation, so its counters start at zero instead of adding
        // up across cases.
        TReconciliation reconciliation(FHost.FServer, u"Main", TRecordingHost::QueryHandle,
                                       U16(FErrorLog), FReport);
        FHost.FMarked = [&](const std::string&) {
            return c.marked;
        };
        reconciliation.ReconcileRecord(
            Read(Record("K1A", "40M", "CW", "20180630", "123456", c.extra)));
        EXPECT_EQ(reconciliation.Counters().Updated, c.updated);
        EXPECT_EQ(reconciliation.Counters().Ignored, c.ignored);
        EXPECT_EQ(reconciliation.Counters().Errors, 0);
        const std::vector<std::string> updates = Updates();
        // An empty SET list means the case must not execute any SQL.
        if (c.set.empty()) {
            EXPECT_TRUE(updates.empty());
        } else {
            ASSERT_EQ(updates.size(), 1u);
            EXPECT_TRUE(updates[0].starts_with("UPDATE LOGS SET " + c.set + " WHERE "))
                << updates[0];
        }
    }
    // No case counts an error, so nothing may have created the error log.
    EXPECT_FALSE(std::filesystem::exists(FErrorLog));
}

// The fake reports the QSO as marked once an executed statement has set LOTWSENT=TRUE. The second
// record, at 12:35:00, falls in the same window, finds the mark and sends only its grid, which
// gives 2 updated and 1 ignored.
TEST_F(ReconciliationTest, SecondRecordForOneQsoFindsItMarked) {
    bool marked = false;
    FHost.FMarked = [&](const std::string&) {
        return std::optional<bool>(marked);
    };
    FHost.FExecutes = [&](const std::string& statement) {
        marked = marked || statement.find("LOTWSENT=TRUE") != std::string::npos;
        return true;
    };
    Reconcile(Record("K1A", "40M", "CW", "20180630", "123456"));
    Reconcile(Record("K1A", "40M", "CW", "20180630", "123500", Field("GRIDSQUARE", "FN42")));
    ExpectCounters(2, 1, 0);
    ASSERT_EQ(Updates().size(), 2u);
    EXPECT_TRUE(Updates()[1].starts_with("UPDATE LOGS SET GRIDSQUARE='FN42' WHERE "));
}

// A call that is only a space causes no host call and no counter change, even though its QSLRDATE
// is bad. Reading still converts the QSO time, so 31 June raises an error even with an empty call.
TEST_F(ReconciliationTest, BlankCallIsSkippedButItsTimeMustConvert) {
    Reconcile(Record(" ", "40M", "CW", "20180630", "123456",
                     Field("QSL_RCVD", "Y") + Field("QSLRDATE", "bad")));
    EXPECT_TRUE(FEvents.empty());
    ExpectCounters(0, 0, 0);
    EXPECT_THROW(Read(Record("", "40M", "CW", "20180631", "123456")), EConvertError);
}

// Every malformed record must fail while it is being read. The last one announces a field length
// too large for 32 bits.
TEST_F(ReconciliationTest, BadFieldsAreConversionErrors) {
    const std::string bad[] = {
        Record("K1A", "40M", "CW", "201806", "123456"),   // day missing
        Record("K1A", "40M", "CW", "2018XX30", "123456"), // month not a number
        Record("K1A", "40M", "CW", "20180230", "123456"), // no such date
        Record("K1A", "40M", "CW", "20180630", "1234"),   // seconds missing
        Record("K1A", "40M", "CW", "20180630", "126000"), // no such time
        "<CALL:99999999999>K1A<eor>",                     // length beyond 32 bits
    };
    for (const std::string& record : bad)
        EXPECT_THROW(Read(record), EConvertError) << record;
}

// A bad QSLRDATE is raised by the record step only once the record has found its QSO.
TEST_F(ReconciliationTest, BadConfirmationDateIsRaisedOnlyForAMatch) {
    // With no matching QSO, the record is logged as "call, tab, -, date, time, band, mode", and
    // its missing QSLRDATE is never looked at. Once it matches, the same record raises
    // EConvertError. CheckConfirmationDates also raises, reporting 1 through bad while the faulty
    // record is second of two, and it passes quietly once that record is removed.
    const std::string confirmed = Record("K1A", "40M", "CW", "20180630", "123456",
                                         Field("IOTA", "EU-005") + Field("QSL_RCVD", "Y"));
    FHost.FMatches = [](const std::string&) {
        return false;
    };
    Reconcile(confirmed);
    ExpectCounters(0, 0, 1);
    EXPECT_EQ(ErrorLog(), "K1A\t- " + ShortDate(2018, 6, 30) + " 12:34 40M CW\r\n");

    FHost.FMatches = [](const std::string&) {
        return true;
    };
    EXPECT_THROW(Reconcile(confirmed), EConvertError);
    FReport = {Read(Record("K1A", "40M", "CW", "20180630", "123456",
                           Field("QSL_RCVD", "Y") + Field("QSLRDATE", "20180704"))),
               Read(confirmed)};
    std::size_t bad = 0;
    EXPECT_THROW(FReconciliation.CheckConfirmationDates(&bad), EConvertError);
    EXPECT_EQ(bad, 1u);
    FReport.pop_back();
    FReconciliation.CheckConfirmationDates();
    EXPECT_TRUE(Updates().empty());
}

// W1AW matches nothing, so it gets a "-" line with its time. K1A matches but its UPDATE fails, so
// it gets a ">" line followed by the failed statement. Each case counts as one error.
TEST_F(ReconciliationTest, FailuresGoToTheErrorLog) {
    FHost.FMatches = [](const std::string& condition) {
        return condition.find("'K1A'") != std::string::npos;
    };
    FHost.FExecutes = [](const std::string&) {
        return false;
    };
    Reconcile(Record("W1AW", "20M", "FT8", "20180630", "123456"));
    Reconcile(Record("K1A", "40M", "CW", "20180630", "010203"));
    ExpectCounters(0, 0, 2);
    const std::vector<std::string> updates = Updates();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(ErrorLog(), "W1AW\t- " + ShortDate(2018, 6, 30) +
                              " 12:34 20M FT8\r\n"
                              "K1A\t> " +
                              updates[0] + "\r\n");
}

// The record does not match, so the reconciliation must write to its error log; that write failing
// surfaces as EInOutError.
TEST_F(ReconciliationTest, UnwritableErrorLogIsAnInOutError) {
    FHost.FMatches = [](const std::string&) {
        return false;
    };
    TReconciliation reconciliation(FHost.FServer, u"Main", TRecordingHost::QueryHandle,
                                   U16(FDir.File("missing-folder\\Corvane.err")), FReport);
    EXPECT_THROW(
        reconciliation.ReconcileRecord(Read(Record("K1A", "40M", "CW", "20180630", "123456"))),
        EInOutError);
}

// Statements always write "hh:mm"; the user's own time separator is for the error log. The
// test builds a POSIX locale; on Windows the user's locale is the system's.
#if !defined(_WIN32)
TEST_F(ReconciliationTest, LocaleShapesTheErrorLogButNeverTheStatements) {
    // A Finnish locale is built into the temporary folder, and LOCPATH points the C library at it.
    // The test is skipped if localedef fails.
    const std::string locales = FDir.File("locales");
    std::filesystem::create_directories(locales);
    const std::string build =
        "localedef -i fi_FI -f UTF-8 " + locales + "/fi_FI.UTF-8 >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0)
        GTEST_SKIP() << "cannot build a test locale";
    setenv("LOCPATH", locales.c_str(), 1);
    setenv("LC_ALL", "fi_FI.UTF-8", 1);
    FHost.FMatches = [](const std::string&) {
        return false;
    };
    {
        // The C library keeps a little memory for every locale looked up through LOCPATH.
        [[maybe_unused]] TLeaksIgnored cLibraryLocaleCache;
        Reconcile(Record("K1A", "40M", "CW", "20180630", "123456"));
    }
    // The locale environment is restored before the checks, so later tests in the process run
    // under the C locale.
    setenv("LC_ALL", "C", 1);
    unsetenv("LOCPATH");

    // The error log follows the locale's date order and its "." time separator.
    EXPECT_EQ(ErrorLog(), "K1A\t- 30.06.2018 12.34 40M CW\r\n");
    // The first event is the match query, which still uses the fixed "yyyy-mm-dd hh:mm" form.
    EXPECT_NE(FEvents[0].find("#2018-06-30 12:33#<=QSODATE AND QSODATE<=#2018-06-30 12:35#"),
              std::string::npos);
}
#endif

} // namespace
