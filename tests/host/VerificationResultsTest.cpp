// What the window finds out about a verification: the QSOs it changed, from two readings of the
// log, and the report records that found no QSO, from the files of the run in the download
// folder.
#include "Host/App/ChangeMarks.h"
#include "Host/App/MissingRecords.h"

#include "Platform/Locale.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace RefHost {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TLogRow Row(const char* call, const char* date, bool uploaded = false, const char* grid = "") {
    TLogRow row;
    row.Call = QString::fromLatin1(call);
    row.Date = QString::fromLatin1(date);
    row.Band = QStringLiteral("20M");
    row.Mode = QStringLiteral("FT8");
    row.Uploaded = uploaded;
    row.Grid = QString::fromLatin1(grid);
    return row;
}

TEST(ChangeMarks, PairsEachQsoWithItselfWhateverWasAddedOrRemovedMeanwhile) {
    const std::vector<TLogRow> before = {
        Row("DL1AA", "2024-01-01 10:00:00"), Row("K1ABC", "2024-01-01 10:00:00"),
        Row("K1ABC", "2024-01-01 10:00:00", true), Row("G4XYZ", "2024-01-02 08:00:00"),
        Row("JA1ZZ", "2024-01-03 09:00:00")};
    // A QSO added at the first time and one at a new time, G4XYZ removed; the second of the
    // identical K1ABC QSOs lost its mark, DL1AA got a grid square, JA1ZZ got its mark.
    const std::vector<TLogRow> after = {Row("AA1AA", "2024-01-01 10:00:00"),
                                        Row("DL1AA", "2024-01-01 10:00:00", false, "JO62"),
                                        Row("K1ABC", "2024-01-01 10:00:00"),
                                        Row("K1ABC", "2024-01-01 10:00:00"),
                                        Row("VK2XX", "2024-01-02 12:00:00", true),
                                        Row("JA1ZZ", "2024-01-03 09:00:00", true)};

    EXPECT_EQ(CompareRows(before, after),
              (std::vector<unsigned>{0, GridChanged, 0, UploadedChanged, 0, UploadedChanged}));
    // Marks carried over a reading that no verification caused stay with their QSOs.
    const std::vector<unsigned> marks = {IotaChanged, 0, ConfirmationChanged, GridChanged,
                                         UploadedChanged};
    EXPECT_EQ(CarryMarks(before, marks, after),
              (std::vector<unsigned>{0, IotaChanged, 0, ConfirmationChanged, 0, UploadedChanged}));
}

// The download folder of a verification that ran from `Began` to `Ended`.
class MissingRecordsTest : public testing::Test {
protected:
    // Writes `text` to the folder's file `name`, as last written at `when`.
    void Write(const std::string& name, const std::string& text, fs::file_time_type when) {
        std::ofstream(Dir.File(name), std::ios::binary) << text;
        fs::last_write_time(Dir.File(name), when);
    }

    // The error log line the plug-in writes for a record that found no QSO.
    static std::string NoQso(const std::string& call, int year, unsigned month, unsigned day,
                             const std::string& hhmm, const std::string& bandAndMode) {
        return call + "\t- " + Platform::Utf16ToUtf8(Platform::FormatShortDate(year, month, day)) +
               " " + hhmm.substr(0, 2) + Platform::Utf16ToUtf8(Platform::TimeSeparator()) +
               hhmm.substr(2) + " " + bandAndMode + "\r\n";
    }

    static std::string Report(const std::string& records) {
        return "ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW\n"
               "<APP_LoTW_NUMREC:1>3\n<eoh>\n" +
               records + "<APP_LoTW_EOF>\n";
    }

    TMissingRecords Read() const {
        return ReadMissingRecords(Dir.Path(), "Corvane.err", Run, u"Main");
    }

    TTempDir Dir;
    const fs::file_time_type Began = fs::file_time_type::clock::now() - 30s;
    const fs::file_time_type Ended = Began + 10s;
    const TRunSpan Run{Began, Ended};
};

const std::string OwnReport =
    "<CALL:5>W1AW/<BAND:3>20M<MODE:3>FT8<QSO_DATE:8>20240102<TIME_ON:6>103015"
    "<QSL_RCVD:1>Y<QSLRDATE:8>20240110<GRIDSQUARE:6>FN31pr<STATE:2>CT // Connecticut"
    "<APP_LoTW_MODEGROUP:4>DATA<eor>\n"
    "<CALL:5>JA1ZZ<BAND:3>40M<MODE:4>MFSK<SUBMODE:3>FT4<QSO_DATE:8>20240103<TIME_ON:6>220001"
    "<QSL_RCVD:1>N<eor>\n"
    "<CALL:5>DL1AA<BAND:3>20M<MODE:3>SSB<QSO_DATE:8>20240104<TIME_ON:6>080000<QSL_RCVD:1>N<eor>\n";

TEST_F(MissingRecordsTest, PairsTheErrorLogsLinesWithTheRunsReport) {
    Write("Corvane.err",
          NoQso("W1AW/", 2024, 1, 2, "1030", "20M FT8") +
              "DL1AA\t> UPDATE LOGS SET LOTWSENT=TRUE WHERE ...\r\n" +
              NoQso("DL1AA", 2024, 1, 4, "0800", "20M SSB (2 QSOs fit)") +
              NoQso("ja1zz", 2024, 1, 3, "2200", "40M MFSK") +
              NoQso("ZZ9ZZ", 2024, 1, 5, "1200", "15M CW"),
          Began + 5s);
    // The run's own report, whatever its name; another verification's report, with other
    // confirmations, written before this run began.
    Write("lotw-download.adi", Report(OwnReport), Began + 2s);
    std::string other = OwnReport;
    other.replace(other.find("<QSL_RCVD:1>Y"), 13, "<QSL_RCVD:1>N");
    Write("lotwreport.adi", Report(other), Began - 1min);

    const TMissingRecords missing = Read();

    EXPECT_EQ(missing.ReportPath, Dir.File("lotw-download.adi"));
    ASSERT_EQ(missing.Records.size(), 3u); // the refused update and the ambiguous record are in
                                           // the log
    const TMissingRecord& w1aw = missing.Records[0];
    EXPECT_EQ(w1aw.Call, u"W1AW/");
    EXPECT_EQ(w1aw.Time, u"2024-01-02 10:30:15");
    ASSERT_TRUE(w1aw.Qso);
    EXPECT_TRUE(w1aw.Qso->LotwSent);
    EXPECT_TRUE(w1aw.Qso->LotwRcvd);
    ASSERT_TRUE(w1aw.Qso->LotwRcvdDate);
    EXPECT_EQ(w1aw.Qso->LotwRcvdDate->StoredText(), "2024-01-10 00:00:00");
    EXPECT_EQ(w1aw.Qso->GridSquare, u"FN31pr");
    EXPECT_EQ(w1aw.Qso->OtherFields, u"<STATE:2>CT"); // without the report's own fields
    const TMissingRecord& ja1zz = missing.Records[1];
    ASSERT_TRUE(ja1zz.Qso);
    EXPECT_EQ(ja1zz.Mode, u"MFSK");
    EXPECT_FALSE(ja1zz.Qso->LotwRcvd);
    EXPECT_EQ(ja1zz.Qso->OtherFields, u"<SUBMODE:3>FT4");
    // A line the report does not give is listed as the line gives it, without a QSO.
    const TMissingRecord& unknown = missing.Records[2];
    EXPECT_EQ(unknown.Call, u"ZZ9ZZ");
    EXPECT_EQ(unknown.Band, u"15M");
    EXPECT_EQ(unknown.Mode, u"CW");
    EXPECT_FALSE(unknown.Qso);
    EXPECT_EQ(missing.Qsos().size(), 2u);
}

TEST_F(MissingRecordsTest, ReadsOnlyFilesWrittenWhileTheRunRan) {
    const std::string line = NoQso("W1AW/", 2024, 1, 2, "1030", "20M FT8");
    struct TCase {
        const char* What;
        fs::file_time_type ErrorLogWritten;
        fs::file_time_type ReportWritten;
        std::size_t Records;
        bool Paired;
    } cases[] = {
        {"both files of the run", Began + 1s, Began + 1s, 1, true},
        {"an error log the run could not delete", Began - 1h, Began + 1s, 0, false},
        {"another run's report", Began + 1s, Began - 1h, 1, false},
        {"files of a later run", Ended + 1min, Ended + 1min, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        Write("Corvane.err", line, c.ErrorLogWritten);
        Write("lotwreport.adi", Report(OwnReport), c.ReportWritten);
        const TMissingRecords missing = Read();
        ASSERT_EQ(missing.Records.size(), c.Records);
        if (c.Records > 0) {
            EXPECT_EQ(missing.Records[0].Qso.has_value(), c.Paired);
        }
    }
    fs::remove(Dir.File("Corvane.err"));
    EXPECT_TRUE(Read().Records.empty()); // a run without errors writes no error log
}

} // namespace
} // namespace RefHost
