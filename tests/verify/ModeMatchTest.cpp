// Reports as LoTW writes them: the mode table, the second look for records whose mode the log
// writes differently, and grid squares that keep their precision, through the record step
// against a small logbook that answers the statements as the host's SQL would.
#include "Plugins/Corvane/LotwModes.h"
#include "Plugins/Corvane/Reconciliation.h"
#include "tests/support/TempDir.h"
#include "tests/verify/VerifyFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace {

struct TLogQso {
    TLogQso(std::string mode, std::string time, std::string grid = "")
        : Mode(std::move(mode)), Time(std::move(time)), Grid(std::move(grid)) {}

    std::string Mode;
    std::string Time; // "hh:mm:ss" on 2018-06-30
    std::string Grid;
    std::string Call = "K1A";
    std::string Band = "20M";
    bool Sent = false;
    std::string RcvdDate; // set by a confirmation
};

// The QSOs of log "Main" behind the recording host. A condition is terms joined by " AND ",
// each a column and a literal ('text' or #date time#) around =, < or <=, either way round;
// an UPDATE sets GRIDSQUARE, LOTWRCVDDATE and LOTWSENT of the QSOs its condition selects.
class TFakeLogbook {
public:
    TFakeLogbook(TRecordingHost& host, std::vector<TLogQso> qsos) : Qsos(std::move(qsos)) {
        host.FMatches = [this](const std::string& condition) {
            return Count(condition) > 0;
        };
        host.FFits = [this](const std::string& condition) {
            return std::optional<LONG>(Count(condition));
        };
        host.FMarked = [this](const std::string& condition) {
            for (const TLogQso& qso : Qsos)
                if (Fits(qso, condition))
                    return std::optional<bool>(qso.Sent);
            return std::optional<bool>();
        };
        host.FExecutes = [this](const std::string& statement) {
            Update(statement);
            return true;
        };
    }

    std::vector<TLogQso> Qsos;

private:
    static std::vector<std::string> Split(const std::string& text, const std::string& separator) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;
             start = at + separator.size())
            parts.push_back(text.substr(start, at - start));
        parts.push_back(text.substr(start));
        return parts;
    }

    // A literal's value ('O''K' as O'K; #2018-06-30 12:33# as 2018-06-30 12:33:00), or a
    // column's value for `qso`.
    static std::string Value(const TLogQso& qso, const std::string& operand) {
        if (operand.starts_with('\'')) {
            std::string text = operand.substr(1, operand.size() - 2);
            for (std::size_t at = text.find("''"); at != std::string::npos;
                 at = text.find("''", at + 1))
                text.erase(at, 1);
            return text;
        }
        if (operand == "TRUE" || operand == "FALSE")
            return operand;
        if (operand.starts_with('#'))
            return operand.substr(1, operand.size() - 2) + ":00";
        const std::map<std::string, std::string> columns = {
            {"OMCALL", qso.Call},     {"QSOBAND", qso.Band},
            {"QSOMODE", qso.Mode},    {"QSODATE", "2018-06-30 " + qso.Time},
            {"GRIDSQUARE", qso.Grid}, {"LOGNAME", "Main"}};
        return columns.at(operand);
    }

    static bool Fits(const TLogQso& qso, const std::string& condition) {
        for (const std::string& term : Split(condition, " AND ")) {
            const std::size_t at = term.find_first_of("<=");
            const bool lessOrEqual = term.compare(at, 2, "<=") == 0;
            const std::string op = lessOrEqual ? "<=" : term.substr(at, 1);
            const std::string left = Value(qso, term.substr(0, at));
            const std::string right = Value(qso, term.substr(at + op.size()));
            if (!(op == "=" ? left == right : op == "<" ? left < right : left <= right))
                return false;
        }
        return true;
    }

    LONG Count(const std::string& condition) const {
        return static_cast<LONG>(
            std::ranges::count_if(Qsos, [&](const TLogQso& qso) { return Fits(qso, condition); }));
    }

    void Update(const std::string& statement) {
        const std::string set = statement.substr(16, statement.find(" WHERE ") - 16);
        const std::string condition = statement.substr(statement.find(" WHERE ") + 7);
        for (TLogQso& qso : Qsos) {
            if (!Fits(qso, condition))
                continue;
            for (const std::string& item : Split(set, ",")) {
                const std::string column = item.substr(0, item.find('='));
                const std::string value = Value(qso, item.substr(item.find('=') + 1));
                if (column == "GRIDSQUARE")
                    qso.Grid = value;
                else if (column == "LOTWRCVDDATE")
                    qso.RcvdDate = value.substr(0, 10);
                else if (column == "LOTWSENT")
                    qso.Sent = true;
            }
        }
    }
};

// A report record on 2018-06-30 at `time` ("hhmmss").
std::string ReportRecord(std::string_view mode, std::string_view submode, std::string_view time,
                         std::string extra = "", std::string_view call = "K1A") {
    if (!submode.empty())
        extra += Field("SUBMODE", submode);
    return Record(call, "20M", mode, "20180630", time, extra);
}

std::string Confirmed(std::string_view date) {
    return Field("QSL_RCVD", "Y") + Field("QSLRDATE", date);
}

class ModeMatchTest : public testing::Test {
protected:
    // Reconciles the records, in order, as one report, with a reconciliation of its own.
    const TReconciliation& Reconcile(const std::vector<std::string>& records) {
        FReconciliation.reset();
        FReport.clear();
        for (const std::string& record : records)
            FReport.push_back(ReadReportRecord(U16(record)));
        FReconciliation.emplace(FHost.FServer, u"Main", TRecordingHost::QueryHandle, U16(FErrorLog),
                                FReport);
        for (const TReportRecord& record : FReport)
            FReconciliation->ReconcileRecord(record);
        return *FReconciliation;
    }
    std::string ErrorLog() const {
        std::ifstream file(FErrorLog, std::ios::binary);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }
    int RecordExistsCalls() const {
        return static_cast<int>(std::ranges::count_if(
            FEvents, [](const std::string& e) { return e.starts_with("RecordExists "); }));
    }

    TEvents FEvents;
    TRecordingHost FHost{FEvents};
    TTempDir FDir;
    std::string FErrorLog = FDir.File("Corvane.err");
    std::deque<TReportRecord> FReport;
    std::optional<TReconciliation> FReconciliation;
};

// How LoTW reports a QSO that a log holds under each of these modes, as published reports show.
TEST(LotwModes, ReportedFormsAndGroups) {
    struct TCase {
        std::u16string_view logged, mode, submode, group;
    };
    const TCase cases[] = {
        {u"FT4", u"MFSK", u"FT4", u"DATA"},    {u"USB", u"SSB", u"", u"PHONE"},
        {u"LSB", u"SSB", u"", u"PHONE"},       {u"BPSK31", u"PSK", u"PSK31", u"DATA"},
        {u"PSK31", u"PSK", u"PSK31", u"DATA"}, {u"JS8", u"DATA", u"", u"DATA"},
        {u"FT2", u"DATA", u"", u"DATA"},       {u"MFSK", u"DATA", u"", u"DATA"},
        {u"FT8", u"FT8", u"", u"DATA"},        {u"CW", u"CW", u"", u"CW"},
        {u"RTTY", u"RTTY", u"", u"DATA"},      {u"SSB", u"SSB", u"", u"PHONE"},
        {u"AM", u"AM", u"", u"PHONE"},         {u"FM", u"FM", u"", u"PHONE"},
        {u"SSTV", u"SSTV", u"", u"IMAGE"},     {u"ft4", u"MFSK", u"FT4", u"DATA"},
        {u"Q65", u"MFSK", u"Q65", u"DATA"},    {u"OLIVIA 8/250", u"OLIVIA", u"", u"DATA"},
    };
    for (const TCase& c : cases) {
        const TReportedMode reported = ReportedModeOf(c.logged);
        EXPECT_EQ(reported.Mode, c.mode) << U8(c.logged);
        EXPECT_EQ(reported.Submode, c.submode) << U8(c.logged);
        EXPECT_EQ(ModeGroupName(reported.Group), c.group) << U8(c.logged);
    }
    // Every name of the table, and each once.
    for (const TLoggedMode& mode : LoggedModes()) {
        EXPECT_EQ(FindLoggedMode(mode.Name), &mode) << U8(mode.Name);
        EXPECT_NE(FindLoggedMode(mode.AdifMode), nullptr) << U8(mode.Name);
    }
}

// Every LoTW mode the table uploads a name as is one of LoTW's, listed once with its group: a
// misspelt one would otherwise be reported in the DATA group without a word.
TEST(LotwModes, EveryUploadedModeIsInLotwsList) {
    const auto listed = [](std::u16string_view name) {
        return std::ranges::count_if(LotwModes(),
                                     [&](const TLotwMode& mode) { return mode.Name == name; });
    };
    for (const TLotwMode& mode : LotwModes())
        EXPECT_EQ(listed(mode.Name), 1) << U8(mode.Name);
    for (const TLoggedMode& mode : LoggedModes())
        EXPECT_EQ(listed(mode.LotwMode), 1) << U8(mode.Name) << " as " << U8(mode.LotwMode);
}

TEST(LotwModes, LoggedModesForAReportedMode) {
    using TNames = std::vector<std::u16string_view>;
    EXPECT_EQ(LoggedModesReportedAs(u"SSB", u""), (TNames{u"LSB", u"USB"}));
    EXPECT_EQ(LoggedModesReportedAs(u"MFSK", u"FT4"), (TNames{u"FT4"}));
    EXPECT_EQ(LoggedModesReportedAs(u"PSK", u"PSK31"), (TNames{u"PSK31", u"QPSK31", u"BPSK31"}));
    EXPECT_EQ(LoggedModesReportedAs(u"PSK31", u""), (TNames{u"QPSK31", u"BPSK31"}));
    EXPECT_TRUE(LoggedModesReportedAs(u"FT8", u"").empty());
    const TNames data = LoggedModesReportedAs(u"DATA", u"");
    for (std::u16string_view name : {u"JS8", u"MFSK", u"FT2", u"PSK"})
        EXPECT_NE(std::ranges::find(data, name), data.end()) << U8(name);
    // A submode LoTW has and the table does not is taken as written.
    EXPECT_EQ(LoggedModesReportedAs(u"MFSK", u"FX9"), (TNames{u"FX9"}));
}

// A QSO logged under a mode that LoTW reports differently keeps its mark and gains its
// confirmation; the run's line names the modes.
TEST_F(ModeMatchTest, EachReportedFormFindsItsQso) {
    struct TCase {
        std::string logged, mode, submode, pair; // pair empty: an exact match
    };
    const TCase cases[] = {
        {"FT4", "MFSK", "FT4", "FT4 as MFSK/FT4"},
        {"MFSK", "MFSK", "FT4", ""}, // MFSK with SUBMODE FT4 in the log
        {"USB", "SSB", "", "USB as SSB"},
        {"LSB", "SSB", "", "LSB as SSB"},
        {"BPSK31", "PSK", "PSK31", "BPSK31 as PSK/PSK31"},
        {"PSK31", "PSK", "PSK31", "PSK31 as PSK/PSK31"},
        {"BPSK31", "PSK31", "", "BPSK31 as PSK31"},
        {"JS8", "DATA", "", ""}, // one QSO fits: found by call, band and time
        {"FT2", "DATA", "", ""},
        {"MFSK", "DATA", "", ""},
        {"FT8", "FT8", "", ""},
        {"CW", "CW", "", ""},
        {"RTTY", "RTTY", "", ""},
        {"SSB", "SSB", "", ""},
        {"SSTV", "SSTV", "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.logged + " as " + c.mode + "/" + c.submode);
        FEvents.clear();
        TFakeLogbook log(FHost, {{c.logged, "12:00:00", ""}});
        const TReconciliation& reconciliation =
            Reconcile({ReportRecord(c.mode, c.submode, "120005", Confirmed("20180704"))});
        EXPECT_TRUE(log.Qsos[0].Sent);
        EXPECT_EQ(log.Qsos[0].RcvdDate, "2018-07-04");
        EXPECT_EQ(reconciliation.Counters().Errors, 0);
        const TModeMatchTally& tally = reconciliation.ModeMatches();
        const bool exact = c.pair.empty() && c.mode != "DATA";
        EXPECT_EQ(tally.OtherMode, exact ? 0 : 1);
        EXPECT_EQ(tally.Pairs, c.pair.empty() ? std::vector<std::u16string>{}
                                              : std::vector<std::u16string>{U16(c.pair)});
        if (exact) {
            EXPECT_EQ(RecordExistsCalls(), 1) << "an exact match makes no further look";
        }
    }
    EXPECT_FALSE(std::filesystem::exists(FErrorLog));
}

TEST_F(ModeMatchTest, NeighboursKeepToTheirOwnRecords) {
    // FT8 and FT4 QSOs 40 s apart, both in the report: each record confirms its own QSO.
    TFakeLogbook log(FHost, {{"FT8", "12:00:00"}, {"FT4", "12:00:40"}});
    Reconcile({ReportRecord("FT8", "", "120000", Confirmed("20180704")),
               ReportRecord("MFSK", "FT4", "120040")});
    EXPECT_TRUE(log.Qsos[0].Sent && log.Qsos[1].Sent);
    EXPECT_EQ(log.Qsos[0].RcvdDate, "2018-07-04");
    EXPECT_EQ(log.Qsos[1].RcvdDate, "");
    EXPECT_EQ(FReconciliation->Counters().Errors, 0);
}

TEST_F(ModeMatchTest, MissingQsoNeverBorrowsItsNeighbour) {
    // The SSB QSO is missing from the log; the CW one 30 s earlier has a record of its own.
    TFakeLogbook log(FHost, {{"CW", "12:00:00"}});
    Reconcile({ReportRecord("CW", "", "120000"),
               ReportRecord("SSB", "", "120030", Confirmed("20180704"))});
    EXPECT_TRUE(log.Qsos[0].Sent);
    EXPECT_EQ(log.Qsos[0].RcvdDate, "") << "no QSO receives another QSO's confirmation";
    EXPECT_EQ(FReconciliation->Counters().Errors, 1);
    EXPECT_EQ(ErrorLog(), "K1A\t- " + ShortDate(2018, 6, 30) + " 12:00 20M SSB\r\n");

    // Alone in the report, the same record finds the one QSO of its call, band and time.
    FEvents.clear();
    TFakeLogbook alone(FHost, {{"CONTESTIA", "12:00:00"}});
    Reconcile({ReportRecord("DATA", "", "120030", Confirmed("20180704"))});
    EXPECT_EQ(alone.Qsos[0].RcvdDate, "2018-07-04");
    EXPECT_EQ(FReconciliation->ModeMatches().CallBandTime, 1);
}

TEST_F(ModeMatchTest, SeveralQsosThatFitLeaveTheRecordAnError) {
    TFakeLogbook log(FHost, {{"CONTESTIA", "12:00:00"}, {"SCAMP", "12:00:30"}});
    Reconcile({ReportRecord("DATA", "", "120015", Confirmed("20180704"))});
    EXPECT_FALSE(log.Qsos[0].Sent || log.Qsos[1].Sent);
    EXPECT_EQ(FReconciliation->Counters().Errors, 1);
    EXPECT_EQ(FReconciliation->ModeMatches().Ambiguous, 1);
    EXPECT_EQ(ErrorLog(), "K1A\t- " + ShortDate(2018, 6, 30) + " 12:00 20M DATA (2 QSOs fit)\r\n");
}

TEST_F(ModeMatchTest, TheSameQsoFoundTwiceCountsAsIgnoredTheSecondTime) {
    TFakeLogbook log(FHost, {{"FT4", "12:00:00"}});
    Reconcile({ReportRecord("FT4", "", "120000"), ReportRecord("MFSK", "FT4", "120001")});
    EXPECT_EQ(FReconciliation->Counters().Updated, 1);
    EXPECT_EQ(FReconciliation->Counters().Ignored, 1);
    EXPECT_EQ(FReconciliation->ModeMatches().OtherMode, 1);
}

TEST_F(ModeMatchTest, APreciseGridIsNeverShortened) {
    struct TCase {
        std::string logged, reported, after;
    };
    const TCase cases[] = {
        {"FN42ab", "FN42", "FN42ab"}, {"FN42AB", "fn42", "FN42AB"},
        {"fn42ab", "FN42", "fn42ab"}, {"FN42ab12", "FN42AB", "FN42ab12"},
        {"FN42", "FN42", "FN42"},     {"FN43ab", "FN42", "FN42"},
        {"", "FN42", "FN42"},         {"FN42", "FN42ab", "FN42ab"},
        {"EM12xx", "FN42", "FN42"},   {"fn4", "FN42", "FN42"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.logged + " with " + c.reported);
        for (const std::string mode : {"SSB", "USB"}) { // the exact and the second look
            TFakeLogbook log(FHost, {{mode, "12:00:00", c.logged}});
            Reconcile({ReportRecord("SSB", "", "120000", Field("GRIDSQUARE", c.reported))});
            EXPECT_EQ(log.Qsos[0].Grid, c.after) << mode;
            EXPECT_TRUE(log.Qsos[0].Sent) << mode;
        }
    }
}

// An entry logged twice seconds apart: the record's condition selects both QSOs, and only the
// one whose grid the report's does not begin takes the report's grid.
TEST_F(ModeMatchTest, BothEntriesOfADuplicateKeepTheirOwnPrecision) {
    struct TCase {
        const char* name;
        std::string first, second, reported, firstAfter, secondAfter;
    };
    const TCase cases[] = {
        {"precise and empty", "FN42ab", "", "FN42", "FN42ab", "FN42"},
        {"empty and precise", "", "fn42ab", "FN42", "FN42", "fn42ab"},
        {"precise and shorter", "FN42ab12", "FN42", "fn42ab", "FN42ab12", "fn42ab"},
        {"two precise", "FN42ab", "FN42AB34", "FN42", "FN42ab", "FN42AB34"},
        {"two empty", "", "", "FN42", "FN42", "FN42"},
        {"precise and a lower square", "FN42ab", "EM12", "FN42", "FN42ab", "FN42"},
        {"precise and a square between the case forms", "FN42ab", "JO01", "FN42", "FN42ab", "FN42"},
        {"precise and a square above them", "fn42ab", "jo01", "FN42", "fn42ab", "FN42"},
        {"precise and the next square", "FN42ab", "FN43", "FN42", "FN42ab", "FN42"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string mode : {"SSB", "USB"}) { // the exact and the second look
            SCOPED_TRACE(mode);
            TFakeLogbook log(FHost, {{mode, "12:00:00", c.first}, {mode, "12:00:30", c.second}});
            const TReconciliation& reconciliation = Reconcile({ReportRecord(
                "SSB", "", "120015", Field("GRIDSQUARE", c.reported) + Confirmed("20180704"))});
            EXPECT_EQ(log.Qsos[0].Grid, c.firstAfter);
            EXPECT_EQ(log.Qsos[1].Grid, c.secondAfter);
            for (const TLogQso& qso : log.Qsos) {
                EXPECT_TRUE(qso.Sent);
                EXPECT_EQ(qso.RcvdDate, "2018-07-04");
            }
            EXPECT_EQ(reconciliation.Counters().Updated, 1);
            EXPECT_EQ(reconciliation.Counters().Errors, 0);
        }
    }
}

// A refused statement ends the record's updates: it counts once as an error and is logged.
TEST_F(ModeMatchTest, ARefusedGridUpdateIsTheRecordsError) {
    TFakeLogbook log(FHost, {{"SSB", "12:00:00", "FN42ab"}, {"SSB", "12:00:30", ""}});
    FHost.FExecutes = [](const std::string& statement) {
        return statement.starts_with("UPDATE LOGS SET LOTWSENT=TRUE ");
    };
    const TReconciliation& reconciliation =
        Reconcile({ReportRecord("SSB", "", "120015", Field("GRIDSQUARE", "FN42"))});
    EXPECT_EQ(reconciliation.Counters().Updated, 0);
    EXPECT_EQ(reconciliation.Counters().Errors, 1);
    EXPECT_TRUE(ErrorLog().starts_with("K1A\t> UPDATE LOGS SET GRIDSQUARE='FN42' WHERE "))
        << ErrorLog();
    EXPECT_TRUE(ErrorLog().ends_with(" AND GRIDSQUARE<='FN42'\r\n")) << ErrorLog();
}

TEST(ModeMatchSummary, SaysWhatTheSecondLookDid) {
    struct TCase {
        TModeMatchTally tally;
        std::string line;
    };
    const TCase cases[] = {
        {{}, ""},
        {{3, 0, 0, {u"FT4 as MFSK/FT4", u"USB as SSB"}},
         "3 records matched QSOs logged under another mode (FT4 as MFSK/FT4, USB as SSB)"},
        {{2, 1, 1, {u"USB as SSB"}},
         "2 records matched QSOs logged under another mode (USB as SSB; 1 by call, band and "
         "time alone); 1 record was left as an error because several QSOs fit"},
        {{1, 1, 0, {}},
         "1 record matched a QSO logged under another mode (1 by call, band and time alone)"},
        {{0, 0, 2, {}}, "2 records were left as errors because several QSOs fit"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(U8(ModeMatchSummary(c.tally)), c.line);
}

} // namespace
