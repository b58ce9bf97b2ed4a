// The whole verification end to end: refhost with the real plug-in downloads a report from the
// fixture service on 127.0.0.1 and reconciles a logbook, checked afterwards in the logbook
// itself; and every way a run can fail, each leaving the log's marks exactly as they were and
// the account unsaved.
#include "tests/e2e/EndToEnd.h"

#include "Tools/SampleData/SampleLog.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace EndToEnd;
using namespace std::chrono;

// Forty QSOs over the first quarter of 2024, with a fixed seed so every run makes the same log;
// Unmatched is the count the summaries below expect after "Err:".
SampleData::TSampleLog Sample() {
    SampleData::TSampleOptions options;
    options.Qsos = 40;
    options.Seed = 7;
    options.From = sys_days{year{2024} / 1 / 1};
    options.Until = sys_days{year{2024} / 3 / 31};
    options.Unmatched = 3;
    return SampleData::GenerateSampleLog(options);
}

std::string Report(const SampleData::TSampleLog& sample) {
    return SampleData::WriteLotwReport(sample.Header, sample.Records);
}

// Turns AdifDate's YYYYMMDD into YYYY-MM-DD by slicing, e.g. 20240110 becomes 2024-01-10, the form
// the service query carries.
std::string IsoDate(sys_seconds time) {
    const std::string date = SampleData::AdifDate(time);
    return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

// Appends AdifTime's HHMMSS as HH:MM:SS: 20240110 and 120500 give "2024-01-10 12:05:00", as the
// logbook's QSODATE reads back.
std::string IsoDateTime(sys_seconds time) {
    const std::string clock = SampleData::AdifTime(time);
    return IsoDate(time) + " " + clock.substr(0, 2) + ":" + clock.substr(2, 2) + ":" +
           clock.substr(4, 2);
}

// What TBench::Marks() must read after a run over the whole log.
std::string MarksAfter(const SampleData::TSampleLog& sample) {
    // A header row, then one row per QSO: LOTWSENT from Listed, LOTWRCVD from Confirmed, and for a
    // confirmed QSO the receipt date with a midnight time, e.g. QslRDate 20240201 gives
    // "2024-02-01 00:00:00"; an unconfirmed QSO has an empty date.
    std::string marks =
        "OMCALL\tQSOBAND\tQSOMODE\tQSODATE\tLOTWSENT\tLOTWRCVD\tLOTWRCVDDATE\tIOTA\t"
        "GRIDSQUARE\n";
    for (const auto& qso : sample.Qsos) {
        const std::string received = qso.Confirmed ? qso.QslRDate.substr(0, 4) + "-" +
                                                         qso.QslRDate.substr(4, 2) + "-" +
                                                         qso.QslRDate.substr(6, 2) + " 00:00:00"
                                                   : "";
        marks += qso.Call + "\t" + qso.Band + "\t" + qso.Mode + "\t" + IsoDateTime(qso.Time) +
                 "\t" + (qso.Listed ? "1" : "0") + "\t" + (qso.Confirmed ? "1" : "0") + "\t" +
                 received + "\t" + qso.Iota + "\t" + qso.GridSquare + "\n";
    }
    return marks;
}

class VerifyEndToEnd : public testing::Test {
protected:
    static void SetUpTestSuite() { TBench::MakeCertificates(); }
    static void TearDownTestSuite() { TBench::RemoveCertificates(); }
};

// One transport case: the scheme the fixture service uses and the Answer it gives, both passed to
// Serve.
struct TSuccessCase {
    const char* Name;
    TScheme Scheme;
    const char* Answer;
};

// Lets googletest show a case by its name instead of its bytes.
void PrintTo(const TSuccessCase& test, std::ostream* out) {
    *out << test.Name;
}

class VerifySucceeds : public VerifyEndToEnd, public testing::WithParamInterface<TSuccessCase> {};

TEST_P(VerifySucceeds, ReconcilesTheLogAndReportsIt) {
    const SampleData::TSampleLog sample = Sample();
    TBench bench;
    bench.Import(SampleData::WriteLogbookAdif(sample));
    const std::string resource = bench.Serve(Report(sample), GetParam().Answer, GetParam().Scheme);

    const TRun run = bench.Verify(resource, "--verbose");

    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_EQ(bench.Marks(), MarksAfter(sample));
    // The expected counters: every report record under All, each listed QSO under Upd, and each
    // unmatched record under Err.
    const std::string summary = "All:" + std::to_string(sample.Records.size()) +
                                ", Upd:" + std::to_string(sample.Listed) +
                                ", Err:" + std::to_string(sample.Unmatched);
    EXPECT_TRUE(Contains(run.Output, "* Done. " + summary + " (")) << run.Output;
    EXPECT_TRUE(Contains(run.Output,
                         "journal: Exec: Verify logbook with LotW user inbox; " + summary + " ("))
        << run.Output;
    // A successful run ends by asking the host to refresh.
    EXPECT_TRUE(Contains(run.Output, "command: REFRESH 0")) << run.Output;
    // The sample's log writes modes as logging programs do; LoTW reports some of them otherwise.
    std::size_t otherMode = 0;
    // Counts the listed QSOs whose mode the report writes differently, using the same
    // SetReportedMode that the report writer uses.
    for (const auto& qso : sample.Qsos) {
        SampleData::TReportRecord reported;
        SampleData::SetReportedMode(reported, qso.Mode, qso.Submode, false);
        if (qso.Listed && reported.Mode != qso.Mode)
            ++otherMode;
    }
    // Makes sure the sample has such QSOs, so the line checked next is never the trivial count of
    // zero.
    ASSERT_GT(otherMode, 0u);
    EXPECT_TRUE(Contains(run.Output, std::to_string(otherMode) +
                                         " records matched QSOs logged under another mode ("))
        << run.Output;

    // The request carried the account, the operator and the log's first and last QSO dates.
    EXPECT_EQ(bench.ReceivedQueries(),
              "login=me&password=pw&qso_query=1&qso_qsl=no&qso_qsldetail=yes&qso_owncall=DL1ABC"
              "&qso_startdate=" +
                  IsoDate(sample.Qsos.front().Time) +
                  "&qso_enddate=" + IsoDate(sample.Qsos.back().Time) + "\n");

    // One error log line for each record that found no QSO, and only for those.
    std::set<std::string> logCalls;
    // Records whose call is nowhere in the log are the ones that find no QSO; each must have its
    // own error line, in report order, starting with the call, a tab and "- ".
    for (const auto& qso : sample.Qsos)
        logCalls.insert(qso.Call);
    std::vector<std::string> strangers;
    for (const auto& record : sample.Records)
        if (!logCalls.contains(record.Call))
            strangers.push_back(record.Call + "\t- ");
    const std::vector<std::string> errorLines = Lines(bench.ErrorLog());
    ASSERT_EQ(errorLines.size(), strangers.size()) << bench.ErrorLog();
    for (std::size_t i = 0; i < strangers.size(); ++i)
        EXPECT_TRUE(errorLines[i].starts_with(strangers[i])) << errorLines[i];

    // Closing after the successful run saved the account, after the service address.
    const std::string settings = bench.SettingsFile();
    // Either line ending is accepted; what matters is that the login and password follow the
    // resource address directly.
    EXPECT_TRUE(Contains(settings, "Resource=" + resource + "\nLogin=me\nPassword=pw\n") ||
                Contains(settings, "Resource=" + resource + "\r\nLogin=me\r\nPassword=pw\r\n"))
        << settings;
}

// A QSO logged under a mode that LoTW reports otherwise keeps its mark, a more precise grid in
// the log is kept, and QSOs seconds apart each take their own record's confirmation.
TEST_F(VerifyEndToEnd, ReportInLotwShapeKeepsMappedModesAndPreciseGrids) {
    // K1ABC with a six-character grid, W1XYZ as MFSK with submode FT4, and two DL2XX entries 40
    // seconds apart in FT8 and FT4, only the second with a grid.
    TBench bench;
    bench.Import("<EOH>\n"
                 "<CALL:5>K1ABC<BAND:3>20M<MODE:3>USB<QSO_DATE:8>20240110<TIME_ON:6>120000"
                 "<GRIDSQUARE:6>FN42ab<EOR>\n"
                 "<CALL:5>W1XYZ<BAND:3>40M<MODE:4>MFSK<SUBMODE:3>FT4<QSO_DATE:8>20240110"
                 "<TIME_ON:6>130000<EOR>\n"
                 "<CALL:5>DL2XX<BAND:3>20M<MODE:3>FT8<QSO_DATE:8>20240110<TIME_ON:6>140000<EOR>\n"
                 "<CALL:5>DL2XX<BAND:3>20M<MODE:3>FT4<QSO_DATE:8>20240110<TIME_ON:6>140040"
                 "<GRIDSQUARE:4>JO40<EOR>\n");
    // Band 40M only for W1XYZ, as the log has it; the mode goes through SetReportedMode, so USB
    // and FT4 appear as the report writer shows them.
    const auto record = [](std::string call, std::string mode, std::string time) {
        SampleData::TReportRecord r;
        r.Band = call == "W1XYZ" ? "40M" : "20M";
        r.Call = std::move(call);
        SampleData::SetReportedMode(r, mode, "", false);
        r.QsoDate = "20240110";
        r.TimeOn = std::move(time);
        return r;
    };
    // K1ABC's record is 3 seconds after its QSO and W1XYZ's 1 second after, so the match must
    // tolerate a few seconds; the two DL2XX records keep the exact times.
    std::vector<SampleData::TReportRecord> records = {
        record("K1ABC", "USB", "120003"), record("W1XYZ", "FT4", "130001"),
        record("DL2XX", "FT8", "140000"), record("DL2XX", "FT4", "140040")};
    // K1ABC is confirmed with the coarser FN42, and the DL2XX FT8 record with JO40ab; the other
    // two records stay unconfirmed.
    records[0].Confirmed = true;
    records[0].QslRDate = "20240201";
    records[0].GridSquare = "FN42";
    records[2].Confirmed = true;
    records[2].QslRDate = "20240202";
    records[2].GridSquare = "JO40ab";
    SampleData::TReportHeader header;
    header.StartDate = "2024-01-10";
    header.EndDate = "2024-01-10";
    const std::string report = SampleData::WriteLotwReport(header, records);
    // Guards the premise: the writer sends FT4 as MFSK with submode FT4 in the DATA mode group.
    ASSERT_TRUE(Contains(report, "<MODE:4>MFSK\n<SUBMODE:3>FT4\n<APP_LoTW_MODEGROUP:4>DATA\n"));

    const TRun run = bench.Verify(bench.Serve(report));

    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_TRUE(Contains(run.Output, "All:4, Upd:4 (")) << run.Output;
    EXPECT_TRUE(Contains(run.Output, "2 records matched QSOs logged under another mode (USB as "
                                     "SSB, FT4 as MFSK/FT4)"))
        << run.Output;
    // K1ABC keeps its FN42ab against the report's FN42; DL2XX FT8 takes JO40ab, since it had no
    // grid; DL2XX FT4 keeps JO40 and stays unconfirmed instead of taking the FT8 record's
    // confirmation 40 seconds earlier.
    EXPECT_EQ(bench.Query("SELECT OMCALL, QSOMODE, LOTWSENT, LOTWRCVD, GRIDSQUARE FROM LOGS "
                          "ORDER BY QSODATE"),
              "OMCALL\tQSOMODE\tLOTWSENT\tLOTWRCVD\tGRIDSQUARE\n"
              "K1ABC\tUSB\t1\t1\tFN42ab\n"
              "W1XYZ\tMFSK\t1\t0\t\n"
              "DL2XX\tFT8\t1\t1\tJO40ab\n"
              "DL2XX\tFT4\t1\t0\tJO40\n");
}

// Entries logged twice seconds apart, as LoTW reports them (a record for each entry): every
// entry is marked and confirmed, and an entry's grid that the report's begins is kept.
TEST_F(VerifyEndToEnd, DuplicateEntriesKeepTheirPreciseGrids) {
    TBench bench;
    struct TPair {
        std::string call, mode, first, second;
    };
    // Each call is logged twice, with the first and second grid, and the report confirms both
    // entries with FN42.
    const TPair pairs[] = {
        {"K1AA", "SSB", "FN42ab", ""},     {"K1AB", "USB", "FN42ab", ""},
        {"K1AC", "SSB", "FN42ab", "FN42"}, {"K1AD", "USB", "FN42ab", "fn42cd"},
        {"K1AE", "SSB", "", ""},           {"K1AF", "USB", "FN42ab", "JO01"},
    };
    std::string log = "<EOH>\n";
    std::vector<SampleData::TReportRecord> records;
    for (const TPair& pair : pairs) {
        // The two entries of a pair are 30 seconds apart, 12:00:00 and 12:00:30, with one report
        // record each.
        for (const auto& [time, grid] :
             {std::pair{"120000", pair.first}, {"120030", pair.second}}) {
            log += "<CALL:4>" + pair.call + "<BAND:3>20M<MODE:3>" + pair.mode +
                   "<QSO_DATE:8>20240110<TIME_ON:6>" + time;
            // The tag's length is the grid's own, and an empty grid leaves the tag out.
            if (!grid.empty())
                log += "<GRIDSQUARE:" + std::to_string(grid.size()) + ">" + grid;
            log += "<EOR>\n";
            SampleData::TReportRecord record;
            record.Call = pair.call;
            record.Band = "20M";
            SampleData::SetReportedMode(record, pair.mode, "", false);
            record.QsoDate = "20240110";
            record.TimeOn = time;
            record.Confirmed = true;
            record.QslRDate = "20240201";
            record.GridSquare = "FN42";
            records.push_back(record);
        }
    }
    bench.Import(log);
    SampleData::TReportHeader header;
    header.StartDate = "2024-01-10";
    header.EndDate = "2024-01-10";

    const TRun run = bench.Verify(bench.Serve(SampleData::WriteLotwReport(header, records)));

    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_TRUE(Contains(run.Output, "All:12, Upd:12, Ign:6 (")) << run.Output;
    // An entry's grid that begins with FN42 is kept, as fn42cd shows even in lower case; an empty
    // grid takes FN42, and K1AF's JO01 is replaced by it.
    EXPECT_EQ(bench.Query("SELECT OMCALL, LOTWSENT, LOTWRCVD, GRIDSQUARE FROM LOGS "
                          "ORDER BY OMCALL, QSODATE"),
              "OMCALL\tLOTWSENT\tLOTWRCVD\tGRIDSQUARE\n"
              "K1AA\t1\t1\tFN42ab\n"
              "K1AA\t1\t1\tFN42\n"
              "K1AB\t1\t1\tFN42ab\n"
              "K1AB\t1\t1\tFN42\n"
              "K1AC\t1\t1\tFN42ab\n"
              "K1AC\t1\t1\tFN42\n"
              "K1AD\t1\t1\tFN42ab\n"
              "K1AD\t1\t1\tfn42cd\n"
              "K1AE\t1\t1\tFN42\n"
              "K1AE\t1\t1\tFN42\n"
              "K1AF\t1\t1\tFN42ab\n"
              "K1AF\t1\t1\tFN42\n");
}

// Without a display, as a user runs it on a server or over ssh: after the plug-in's summary
// line, what its counters mean and where the records with errors are listed; no remark of the
// toolkit's and, without --verbose, no host trace.
TEST_F(VerifyEndToEnd, HeadlessRunTellsWhatItsCountersMean) {
    const SampleData::TSampleLog sample = Sample();
    TBench bench;
    bench.Import(SampleData::WriteLogbookAdif(sample));
    // Removes the display variables so the run has no display, and bounds it with timeout at 120
    // seconds.
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u "
                          "QT_QPA_PLATFORM timeout 120";
    for (const std::string& word : bench.VerifyCommand(bench.Serve(Report(sample))))
        command += " " + Quoted(word);

    const TRun run = RunCommand(command);

    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    const std::string records = std::to_string(sample.Records.size());
    const std::string updated = std::to_string(sample.Listed);
    const std::string errors = std::to_string(sample.Unmatched);
    EXPECT_TRUE(Contains(run.Output,
                         "* Done. All:" + records + ", Upd:" + updated + ", Err:" + errors + " ("))
        << run.Output;
    // The explanation follows the summary's closing parenthesis directly and names the error and
    // report files inside the bench's download folder.
    EXPECT_TRUE(Contains(
        run.Output, ")\nAll: the report's " + records + " records; Upd: " + updated +
                        " records updated their QSOs in the log; Err: " + errors +
                        " records found no QSO or could not be written.\n"
                        "The records with errors are listed in " +
                        bench.File("download/Corvane.err") +
                        "; the next verification replaces that file.\n"
                        "The report LoTW sent is kept in " +
                        bench.File("download/Corvane.adi") + " until the next verification.\n"))
        << run.Output;
    // None of these may appear without a display and without --verbose.
    for (const char* noise :
         {"propagateSizeHints", "QStandardPaths", "XDG_RUNTIME_DIR", "Qt", "journal:", "command:"})
        EXPECT_FALSE(Contains(run.Output, noise)) << noise << "\n" << run.Output;
}

// HTTPS with the plain report, and HTTP with the "bom-utf16" answer; each case is named by its
// Name field.
INSTANTIATE_TEST_SUITE_P(Transports, VerifySucceeds,
                         testing::Values(TSuccessCase{"HttpsReport", TScheme::Https, "report"},
                                         TSuccessCase{"HttpUtf16Chunked", TScheme::Http,
                                                      "bom-utf16"}),
                         [](const auto& test) { return std::string(test.param.Name); });

// Which report the service serves: the sample as written, or one of the three altered forms
// FailingReport builds.
enum class TReportKind { Sample, BadDate, MoreRecordsAnnounced, FewerRecordsAnnounced };

// One failing run: transport, service answer, report kind, application folder and expected
// message. ReachesService is false for the cases that fail before any query reaches the service.
struct TFailureCase {
    const char* Name;
    TScheme Scheme;
    const char* Answer;
    TReportKind Report;
    TAppFolder App;
    const char* Shown; // what the user is told
    bool ReachesService = true;
};

// BadDate gives the middle record a 30 February date; MoreRecordsAnnounced claims five records
// more than the report holds; FewerRecordsAnnounced claims 10.
std::string FailingReport(TReportKind kind) {
    SampleData::TSampleLog sample = Sample();
    if (kind == TReportKind::BadDate)
        sample.Records[sample.Records.size() / 2].QsoDate = "20240230";
    if (kind == TReportKind::MoreRecordsAnnounced)
        sample.Header.RecordCount = std::to_string(sample.Records.size() + 5);
    if (kind == TReportKind::FewerRecordsAnnounced)
        sample.Header.RecordCount = "10";
    return Report(sample);
}

void PrintTo(const TFailureCase& test, std::ostream* out) {
    *out << test.Name;
}

class VerifyFails : public VerifyEndToEnd, public testing::WithParamInterface<TFailureCase> {};

// A failed run must leave the marks as they were, skip the refresh and the summary, write no error
// log and save no login.
TEST_P(VerifyFails, LeavesEveryMarkAndSavesNothing) {
    const TFailureCase& failure = GetParam();
    TBench bench(failure.App);
    bench.Import(SampleData::WriteLogbookAdif(Sample()));
    const std::string before = bench.Marks();
    const std::string resource =
        bench.Serve(FailingReport(failure.Report), failure.Answer, failure.Scheme);

    const TRun run = bench.Verify(resource, "--verbose");

    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    EXPECT_TRUE(Contains(run.Output, failure.Shown)) << run.Output;
    EXPECT_EQ(bench.Marks(), before);
    EXPECT_FALSE(Contains(run.Output, "command: REFRESH")) << run.Output;
    EXPECT_FALSE(Contains(run.Output, "* Done.")) << run.Output;
    EXPECT_FALSE(Contains(run.Output, "All: the report's")) << run.Output;
    EXPECT_FALSE(bench.ErrorLogExists());
    EXPECT_FALSE(Contains(bench.SettingsFile(), "Login=")) << bench.SettingsFile();
    // Only the cases marked as not reaching the service may leave the received queries empty.
    EXPECT_EQ(bench.ReceivedQueries().empty(), !failure.ReachesService);
}

// Designated initializers: each folder differs from the default in only the one field it names.
const TAppFolder WithoutTlsFiles{.TlsLibraryFiles = false};
const TAppFolder TrustingAnotherAuthority{.TrustsServiceAuthority = false};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Failures, VerifyFails, testing::Values(
    TFailureCase{"LoginRefused", TScheme::Http, "html", TReportKind::Sample, {},
                 "* Authorization failed: me/\u2022\u2022"}, // masked, as the field shows it
    // A page in lower case is no refused login: it goes to the split, and its header holds
    // no record count.
    TFailureCase{"LowerCasePage", TScheme::Http, "html-lower", TReportKind::Sample, {},
                 "message: refhost: '' is not a valid integer value"},
    TFailureCase{"EmptyBody", TScheme::Http, "empty", TReportKind::Sample, {},
                 "* Error: Invalid data format received"},
    TFailureCase{"BrokenTransfer", TScheme::Http, "truncate", TReportKind::Sample, {},
                 "message: Error: Resource open error: http://127.0.0.1:"},
    TFailureCase{"WrongCertificate", TScheme::Https, "report", TReportKind::Sample,
                 TrustingAnotherAuthority,
                 "message: Error: Resource open error: https://127.0.0.1:", false},
    TFailureCase{"MissingTlsLibraryFiles", TScheme::Https, "report", TReportKind::Sample,
                 WithoutTlsFiles,
                 "message: OpenSSL components needed: Not found libraries for secure web "
                 "connection:", false},
    TFailureCase{"BadDate", TScheme::Http, "report", TReportKind::BadDate, {},
                 "message: refhost: Invalid argument to date encode"},
    TFailureCase{"MoreRecordsAnnounced", TScheme::Http, "report",
                 TReportKind::MoreRecordsAnnounced, {}, "* Error: Report announces "},
    TFailureCase{"FewerRecordsAnnounced", TScheme::Http, "report",
                 TReportKind::FewerRecordsAnnounced, {}, "* Error: Report announces 10 records "
                 "but holds "}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

} // namespace
