// Reconciliation: brings the open log's rows of table LOGS into line with the LoTW report.
//
// The clear step removes the uploaded mark (LOTWSENT) from every QSO of the date window; the
// record step matches one report record to a QSO by call, band, mode and a +-60 second window,
// sets the mark again and copies the confirmation, IOTA reference and grid square. Records that
// find no QSO, or whose update the host refuses, go to the error log file and count as errors.
// All work goes through the host's SQL service on one query handle owned by the caller.
//
// LoTW reports a QSO's mode as TQSL mapped it at the upload (FT4 as MFSK/FT4, USB as SSB), and
// its developers advise leaving the mode out of the match except to tell QSOs apart. So a
// record that finds no QSO under its own MODE looks again: under the modes that are reported as
// it (its SUBMODE, then every log mode of LotwModes.h uploaded as the same LoTW mode), and,
// failing that, without the mode, where exactly one QSO fits and no other record of the report
// for the same call and band could claim it. Several QSOs that fit with nothing to tell them
// apart leave the record an error. A QSO found so is a match in every respect.
//
// The log's grid square is kept where the report's is its start, letter case aside (FN42 in the
// report, FN42ab in the log); the host's SQL has no read of a text column, so that is asked with
// conditions: the mark's query bounds GRIDSQUARE by the report's upper-case form, below which
// no longer form lies, and only a QSO above it is asked with ranges (FN42 <= GRIDSQUARE < FN43)
// in upper case, in the usual Maidenhead case (FN42ab) and in lower case. User-interface thread
// only.
#pragma once

#include "Platform/Files.h"
#include "Platform/SysString.h"
#include "PluginAPI/HostInterfaces.h"
#include "Plugins/Corvane/ReportRecord.h"
#include "Plugins/Corvane/VerificationView.h"
#include "Plugins/Corvane/uCommFunc.h"

#include <chrono>
#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The clear step's condition: "WHERE LOGNAME=<key>" and the bounds of the non-blank date fields.
std::u16string ClearCondition(std::u16string_view logKey, const TDateFieldValue& from,
                              const TDateFieldValue& until);

// Appends the record step's match condition (without WHERE) to `condition`: the record's call
// and band, `mode` unless it is null, the +-60 second window and the log key.
void AppendMatchCondition(std::u16string& condition, const TReportRecord& record,
                          const std::u16string_view* mode, std::u16string_view logKey);

// The forms of a grid square (trimmed) that a log's more precise grid may begin with: in upper
// case, in the Maidenhead case (field letters upper, subsquare letters lower) and in lower case,
// each once.
std::vector<std::u16string> GridSquareForms(std::u16string_view gridSquare);

// Appends `line` plus CR LF in the ANSI code page to the error log `log`, creating its file when
// missing. Raises EInOutError when that fails.
void AppendErrorLog(Platform::TAnsiLineFile& log, std::u16string_view line);

struct TReconcileCounters {
    int Updated = 0; // update statements the host executed
    int Ignored = 0; // records whose QSO was already marked
    int Errors = 0;  // records without a QSO, or whose update the host refused
};

// What the second look did over a run.
struct TModeMatchTally {
    int OtherMode = 0;    // records that found their QSO under another mode or without it
    int CallBandTime = 0; // of those, found without the mode
    int Ambiguous = 0;    // records left as errors because several QSOs fit
    // "<logged mode> as <MODE>[/<SUBMODE>]" for the modes found, each once, in order.
    std::vector<std::u16string> Pairs;
};

// The progress line about the second look, empty when it found nothing and left nothing
// ambiguous: "2 records matched QSOs logged under another mode (FT4 as MFSK/FT4, USB as SSB;
// 1 by call, band and time alone); 1 record was left as an error because several QSOs fit".
std::u16string ModeMatchSummary(const TModeMatchTally& tally);

class TReconciliation {
public:
    // `query` is an open-able host query handle that stays the caller's.
    TReconciliation(IHostServer& server, std::u16string logKey, LONG query,
                    std::u16string errorLogPath);

    // What the clear step did: whether the host executed the clear, and how many QSOs the
    // window held before it, when the host gave a count.
    struct TClearedMarks {
        bool Executed = false;
        std::optional<LONG> Count;
    };
    // Clears LOTWSENT in the window of the date fields, counting the QSOs there first.
    TClearedMarks ClearMarks(const TDateFieldValue& from, const TDateFieldValue& until);

    // The report's records, which the look without the mode consults for other records of the
    // same call and band; they must outlive the reconciliation. Without them a record has none.
    void UseReport(const std::deque<TReportRecord>& records);

    // Raises the QSLRDATE conversion error of the first record that the record step would
    // raise it for: a confirmed record with a bad QSLRDATE that matches a QSO. Only reads,
    // so that such a report is refused before the log is touched. `badIndex` (if given)
    // receives that record's index first.
    void CheckConfirmationDates(const std::deque<TReportRecord>& records,
                                std::size_t* badIndex = nullptr);

    // Reconciles one record (nothing for a skipped one) and updates the counters. Raises the
    // record's QSLRDATE conversion error when it matches a QSO.
    void ReconcileRecord(const TReportRecord& record);

    const TReconcileCounters& Counters() const { return FCounters; }
    const TModeMatchTally& ModeMatches() const { return FModeMatches; }

private:
    // How a record found its QSO, if it did.
    struct TQsoLook {
        enum TKind { None, Exact, OtherMode, CallBandTime, Ambiguous } Kind = None;
        std::u16string_view LoggedMode; // OtherMode: the mode the QSO was found under
        LONG Fits = 0;                  // Ambiguous: how many QSOs fit without the mode
        bool Found() const { return Kind != None && Kind != Ambiguous; }
        static TQsoLook Of(TKind kind, LONG fits = 0) {
            TQsoLook look;
            look.Kind = kind;
            look.Fits = fits;
            return look;
        }
    };

    // Looks for the record's QSO; when found, FCondition selects it.
    TQsoLook LookForQso(const TReportRecord& record);
    // The second look, after the record's own mode found nothing.
    TQsoLook LookUnderOtherModes(const TReportRecord& record);
    // FCondition becomes the match condition under `mode` (none: without the mode term).
    void SetCondition(const TReportRecord& record, const std::u16string_view* mode);
    // How many QSOs fit the match condition without the mode (0 when the host has no count).
    LONG QsosWithoutMode(const TReportRecord& record);
    // Whether another record of the report, for the same call and band, has a match window
    // that overlaps this record's.
    bool AnotherRecordNear(const TReportRecord& record);
    // Whether the QSO that FCondition selects holds a grid that begins with the record's.
    bool LogGridIsAsPrecise(const TReportRecord& record);
    void Tally(const TReportRecord& record, const TQsoLook& look);
    // The LOTWSENT of the QSO that FCondition selects, with GRIDSQUARE<=`gridBound` added to the
    // condition unless the bound is empty; nullopt when no row fits or the host has no value.
    std::optional<bool> ReadMark(std::u16string_view gridBound);
    // FSetList becomes the SET list for the QSO that FCondition matches; counts the QSO as
    // ignored when it is already marked.
    void FillSetList(const TReportRecord& record);

    // A report record's match window and where it stands, sorted by call, band and window.
    struct TRecordWindow {
        std::u16string_view Call;
        std::u16string_view Band;
        TDateTime From;
        TDateTime Until;
        const TReportRecord* Record;
    };

    IHostServer& FServer;
    std::u16string FLogKey;
    LONG FQuery;
    // Opened at the first failure, kept open for the next ones.
    Platform::TAnsiLineFile FErrorLog;
    TReconcileCounters FCounters;
    TModeMatchTally FModeMatches;
    const std::deque<TReportRecord>* FReport = nullptr;
    // Made from FReport when the look without the mode first needs it.
    std::vector<TRecordWindow> FReportWindows;
    // The record step's texts: the names it passes to the host, the match condition, the SET
    // list and a statement. Kept from record to record so that their memory is reused.
    const TSysString FLogsTable{u"LOGS"};
    const TSysString FSentColumn{u"LOTWSENT"};
    std::u16string FCondition;
    std::u16string FSetList;
    std::u16string FSql;
};
