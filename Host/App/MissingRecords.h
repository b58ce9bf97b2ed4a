// MissingRecords: the records of a verification's LoTW report that found no QSO in the log.
//
// For each report record that finds no QSO, the plug-in writes a line to its error log (the
// download folder's file named as the plug-in with ".err", in the ANSI code page): the call, a
// tab, "- ", the QSO's time in the user's short date format with hours and minutes, a space,
// its band, a space and its mode. A record that several QSOs fit adds " (N QSOs fit)": it is in
// the log. A refused update is a line of another kind. Each line of the first kind is paired
// with the report record that gives the same line (letter case aside), the n-th such line with
// the n-th such record, which keeps the plug-in's own pairing; the record gives the QSO's data
// (time to the second, band, mode, grid square, IOTA, the confirmation and its date, its other
// fields but the report's own). A line without a partner (no report found, or a record that is
// no QSO to the ADIF import) is listed as the line gives it, and is neither saved nor imported.
//
// Only files written while the verification ran count, from the start of the second in which
// it began to its end, so that another verification's files in the same folder are passed
// over: an earlier error log the run could not delete, a report that another run downloaded.
// The report is the newest file of the folder written in that time that holds a LoTW report (a
// header with <PROGRAMID:4>LoTW), whatever its name. The lines are compared in the user's
// locale of the moment, so ReadMissingRecords belongs right after the run, in its process.
#pragma once

#include "Host/Logbook/Logbook.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace RefHost {

struct TMissingRecord {
    // As shown: the time is the report's "YYYY-MM-DD HH:MM:SS", or the error log's text.
    std::u16string Call;
    std::u16string Time;
    std::u16string Band;
    std::u16string Mode;
    // The QSO the record gives, marked uploaded and, as the report says, confirmed; nothing
    // for a line without a partner in the report.
    std::optional<TQsoRecord> Qso;
};

struct TMissingRecords {
    std::vector<TMissingRecord> Records;
    // The report the records were paired with; empty when none was found.
    std::string ReportPath;

    // The QSOs of the records paired with the report.
    std::vector<TQsoRecord> Qsos() const;
};

// When a verification ran, in the file system's time.
struct TRunSpan {
    std::filesystem::file_time_type Began;
    std::filesystem::file_time_type Ended;
};

// The records of the run `run` that found no QSO, for the log `logKey`, from the files of
// `downloadFolder`. A file that cannot be read counts as missing.
TMissingRecords ReadMissingRecords(const std::string& downloadFolder,
                                   const std::string& errorLogName, const TRunSpan& run,
                                   const std::u16string& logKey);

} // namespace RefHost
