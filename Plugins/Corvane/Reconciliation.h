// Reconciliation: brings the open log's rows of table LOGS into line with the LoTW report.
//
// All work goes through the host's SQL service, on one query handle owned by the caller; each
// query is opened, read and closed before the next. User-interface thread only.
//
// The clear step, once a run, removes the uploaded mark (LOTWSENT) from every QSO of the date
// window, after counting them: OpenQuery of the count, GetIntegerField, ExecuteSQL of the
// clear, CloseQuery.
//
// The record step, once a record, finds the record's QSO and brings the report's news to it.
// A record matches the QSOs of its call and band logged inside a window around its time: the
// time less and plus 60 seconds, each cut to its whole minute, as the host's SQL writes
// date-times. For a report time of 12:34:56 that is 12:33 to 12:35, both included, so a QSO
// logged at 12:35:30 is outside. The record step's host calls, in order:
//
//  1. Own mode. RecordExists with the match condition and the record's MODE. A QSO found so
//     goes on at 3; a record whose QSO is found so takes no call of step 2.
//  2. Second look. LoTW reports a QSO's mode as TQSL mapped it at the upload (FT4 as MFSK with
//     SUBMODE FT4, USB as SSB, JS8 as DATA), and its developers advise leaving the mode out of
//     the match except to tell QSOs apart. So the record looks again:
//     - under other modes: its SUBMODE, then every name LotwModes.h says is uploaded as the same
//       LoTW mode, one RecordExists each until one finds a QSO;
//     - without the mode: one RecordExists, and when that finds a QSO, a count of the QSOs that
//       fit (OpenQuery, GetIntegerField, CloseQuery). Exactly one that no other record of the
//       report for the same call and band could claim (their windows overlap) is the record's.
//     A look under one mode costs one call; the count one call when nothing fits and four when
//     something does. So the modes come first when there are few of them; with many (DATA
//     stands for dozens) the count comes first, and when it settles the record (nothing fits,
//     or one QSO no other record could claim) the modes are not asked. Several QSOs that fit
//     with nothing to tell them apart leave the record an error. A QSO found by the second look
//     is a match in every respect, and the condition it was found by selects it from then on.
//  3. Grid square, only when the record has one. The log's grid is kept where the report's is
//     its start, letter case aside (FN42 in the report, FN42ab in the log): the host's SQL has
//     no read of a text column, so that is asked with conditions. Every case form of a grid that
//     begins with the report's sorts above the report's upper-case form, so one RecordExists
//     asks whether a QSO of the condition holds a grid above it. When none does (the QSO holds
//     no grid, the same one or a lower one) every QSO takes the report's grid. Otherwise one
//     RecordExists a case form asks for grids that begin with it: upper case, the usual
//     Maidenhead case (FN42ab), lower case, until one finds a QSO.
//  4. The mark: OpenQuery of LOTWSENT under the condition, GetBooleanField, CloseQuery. A QSO
//     already marked counts as ignored and is not marked again.
//  5. The update: ExecuteSQL of the SET list (IOTA, grid square, confirmation and its date,
//     the mark) under the condition. When step 3 found a QSO with a grid the report's begins,
//     the SET list leaves the grid out, and the report's grid goes by statements of its own to
//     the QSOs of the condition with a less precise grid: one RecordExists for each range of
//     grid values between the precise ones (up to and including the upper-case form, between
//     the case forms, above the last), and an ExecuteSQL for each range that holds a QSO. The
//     condition may select two QSOs (an entry logged twice seconds apart), and neither loses
//     its precise grid. The host's SQL cannot name an empty grid stored as NULL apart from the
//     others, so such a QSO keeps it beside a precise one.
//
// A record that finds no QSO, or whose update the host refuses, goes to the error log file and
// counts as an error.
#pragma once

#include "Platform/Files.h"
#include "Platform/SysString.h"
#include "PluginAPI/HostInterfaces.h"
#include "Plugins/Corvane/ReportRecord.h"
#include "Plugins/Corvane/uCommFunc.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The clear step's condition: "WHERE LOGNAME=<key>" and the bounds of the non-blank date fields.
std::u16string ClearCondition(std::u16string_view logKey, const TDateFieldValue& from,
                              const TDateFieldValue& until);

// Appends the record step's match condition (without WHERE) to `condition`: the record's call
// and band, `mode` unless it is null, the window's bounds and the log key.
void AppendMatchCondition(std::u16string& condition, const TReportRecord& record,
                          const std::u16string_view* mode, std::u16string_view logKey);

struct TReconcileCounters {
    int Updated = 0; // records whose update statements the host executed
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
    // `query` is an open-able host query handle that stays the caller's. `report` holds the
    // report's records, the ones the record step is given among them; the look without the
    // mode consults it for other records of the same call and band. It must outlive the
    // reconciliation.
    TReconciliation(IHostServer& server, std::u16string logKey, LONG query,
                    std::u16string errorLogPath, const std::deque<TReportRecord>& report);

    // What the clear step did: whether the host executed the clear, and how many QSOs the
    // window held before it, when the host gave a count.
    struct TClearedMarks {
        bool Executed = false;
        std::optional<LONG> Count;
    };
    // Clears LOTWSENT in the window of the date fields, counting the QSOs there first.
    TClearedMarks ClearMarks(const TDateFieldValue& from, const TDateFieldValue& until);

    // Raises the QSLRDATE conversion error of the report's first record that the record step
    // would raise it for: a confirmed record with a bad QSLRDATE that matches a QSO. Only
    // reads, so that such a report is refused before the log is touched. `badIndex` (if given)
    // receives that record's index first.
    void CheckConfirmationDates(std::size_t* badIndex = nullptr);

    // Reconciles one record (nothing for a skipped one) and updates the counters. Raises the
    // record's QSLRDATE conversion error when it matches a QSO.
    void ReconcileRecord(const TReportRecord& record);

    const TReconcileCounters& Counters() const { return FCounters; }
    const TModeMatchTally& ModeMatches() const { return FModeMatches; }

private:
    // How a record found its QSO, if it did.
    struct TQsoLook {
        enum TKind { None, Exact, OtherMode, CallBandTime, Ambiguous };
        explicit TQsoLook(TKind kind, std::u16string_view loggedMode = {}, LONG fits = 0)
            : Kind(kind), LoggedMode(loggedMode), Fits(fits) {}

        TKind Kind;
        std::u16string_view LoggedMode; // OtherMode: the mode the QSO was found under
        LONG Fits;                      // without the mode: how many QSOs fit

        bool Found() const { return Kind != None && Kind != Ambiguous; }
    };

    // Looks for the record's QSO; when found, FCondition selects it.
    TQsoLook LookForQso(const TReportRecord& record);
    // The second look, after the record's own mode found nothing.
    TQsoLook LookUnderOtherModes(const TReportRecord& record);
    // The look under each of `modes` in turn: the first that finds a QSO, or nothing.
    std::optional<TQsoLook> LookUnderModes(const TReportRecord& record,
                                           const std::vector<std::u16string_view>& modes);
    // The look without the mode: CallBandTime when exactly one QSO fits and no other record
    // could claim it, else None or Ambiguous with the number that fit.
    TQsoLook LookWithoutMode(const TReportRecord& record);
    // FCondition becomes the match condition under `mode` (none: without the mode term).
    void SetCondition(const TReportRecord& record, const std::u16string_view* mode);
    // Whether another record of the report, for the same call and band, has a match window
    // that overlaps this record's.
    bool AnotherRecordNear(const TReportRecord& record);
    void Tally(const TReportRecord& record, const TQsoLook& look);

    // A range of grid square values; an empty bound leaves its side open.
    struct TGridRange {
        std::u16string_view Above;
        bool AboveIncluded = false;
        std::u16string_view Below;
        bool BelowIncluded = false;

        // Appends the terms that narrow a condition to the range: " AND 'FN42'<GRIDSQUARE".
        void AppendTo(std::u16string& condition) const;
    };
    // A report's grid square (trimmed) in the case forms a more precise log grid may begin
    // with, ascending: upper case, the Maidenhead case (FN42ab), lower case, each once. Each
    // form's grids lie from it up to its end, the text whose last character is one past the
    // form's (empty when there is no such character). No forms for a blank grid.
    struct TGridForms {
        explicit TGridForms(std::u16string_view gridSquare);
        std::vector<std::u16string> Forms;
        std::vector<std::u16string> Ends;
    };
    // What the update statements of a record came to.
    enum class TUpdateOutcome { NoneSent, Executed, Refused };
    // Whether a QSO that FCondition selects holds a grid in `range`.
    bool AnyQsoWithGridIn(const TGridRange& range);
    // Whether a QSO that FCondition selects holds a grid that begins with one of `grid`'s forms.
    bool AnyQsoWithPreciseGrid(const TGridForms& grid);
    // The LOTWSENT of the first QSO that FCondition selects; nullopt when the host has none.
    std::optional<bool> ReadMark();
    // FSetList becomes the SET list for the QSOs that FCondition selects, with the report's
    // grid square when `withGrid`; counts the record as ignored when the QSO is already marked.
    void FillSetList(const TReportRecord& record, bool withGrid);
    // ExecuteSQL of "UPDATE LOGS SET <set> WHERE <FCondition>", narrowed to `range` if given.
    // A refused statement counts as an error and goes to the error log.
    TUpdateOutcome Update(const TReportRecord& record, std::u16string_view set,
                          const TGridRange* range = nullptr);
    // The report's grid to each QSO of FCondition whose grid is not one of `grid`'s precise
    // ones, one range of values that holds such a QSO at a time; stops at a refused statement.
    TUpdateOutcome UpdateLessPreciseGrids(const TReportRecord& record, const TGridForms& grid);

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
    const std::deque<TReportRecord>& FReport;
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
