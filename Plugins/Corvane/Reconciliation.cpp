/*
 * Reconciles the open log against a LoTW report by building SQL text and handing it to the host
 * one statement at a time. Each look for a record's QSO rewrites FCondition. The grid checks, the
 * mark read and the updates that ReconcileRecord runs next all reuse that text, so they must
 * follow the look that found the QSO and come before the next record's look. FSql is a scratch
 * buffer that the count, the mark read, the grid checks and each update overwrite in turn.
 * FReportWindows is built from the report on the first look without the mode and kept sorted for
 * binary search.
 */
#include "Plugins/Corvane/Reconciliation.h"

#include "Base/Exceptions.h"
#include "Platform/Files.h"
#include "Plugins/Corvane/ADIF.h"
#include "Plugins/Corvane/HostCalls.h"
#include "Plugins/Corvane/LotwModes.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

using namespace std::chrono;
using namespace std::string_view_literals;

// AppendMatchCondition's bounds and the overlap test in AnotherRecordNear both derive from this
// value, so changing it changes both.
constexpr seconds MatchWindow{60};

// The host's SQL writes the window's bounds to the minute.
TDateTime WindowStart(const TReportRecord& record) {
    // For a QsoTime of 12:34:56 this cuts 12:33:56 to 12:33.
    return floor<minutes>(record.QsoTime - MatchWindow);
}
TDateTime WindowEnd(const TReportRecord& record) {
    // 12:35:56 cuts to 12:35. Both bounds shift the same 120 seconds, so every window is exactly
    // two minutes long.
    return floor<minutes>(record.QsoTime + MatchWindow);
}

// The most other modes that are asked before the count without the mode: a look under one
// mode costs one host call, the count one when nothing fits and four when something does.
constexpr std::size_t MostModesBeforeTheCount = 3;

// "1 record" or "<n> records".
std::u16string CountOf(int count, std::u16string_view noun) {
    // CountOf(1, u"record") gives "1 record"; a count of 0 or 2 takes the plural.
    return IntToStr(count) + u" " + std::u16string(noun) + (count == 1 ? u"" : u"s");
}

// The forms of a grid square (trimmed) that a log's more precise grid may begin with: in upper
// case, in the Maidenhead case (field letters upper, subsquare letters lower) and in lower case,
// each once. They come in ascending order: upper-case letters sort before lower-case ones.
std::vector<std::u16string> GridSquareForms(std::u16string_view gridSquare) {
    const std::u16string grid = Trim(gridSquare);
    std::u16string upper = UpperCaseAscii(grid), lower = LowerCaseAscii(grid);
    // Pairs of characters: the field's letters, digits, the subsquare's letters, ...
    std::u16string maidenhead =
        upper.substr(0, 2) + lower.substr(std::min<std::size_t>(2, grid.size()));
    // For FN42 the candidates are FN42, FN42 and fn42, so two forms remain. For a grid of digits
    // only, all three are equal and one form remains. A blank grid leaves all three empty and
    // gives no forms.
    std::vector<std::u16string> forms;
    // Each candidate is checked against the forms kept so far before it is moved, and a moved-from
    // local is never read again.
    for (std::u16string* form : {&upper, &maidenhead, &lower})
        if (!form->empty() && std::ranges::find(forms, *form) == forms.end())
            forms.push_back(std::move(*form));
    return forms;
}

// Appends `line` plus CR LF in the ANSI code page to the error log `log`, creating its file when
// missing. Raises EInOutError when that fails.
void AppendErrorLog(Platform::TAnsiLineFile& log, std::u16string_view line) {
    // A nonzero result from Append is an error code. The exception leaves ReconcileRecord or
    // Update without counting the record.
    if (const int error = log.Append(line))
        throw EInOutError(Platform::FileErrorText(error));
}

} // namespace

std::u16string ClearCondition(std::u16string_view logKey, const TDateFieldValue& from,
                              const TDateFieldValue& until) {
    // A blank date field leaves its side open, so with both fields blank the condition covers
    // every QSO of the log key.
    std::u16string condition = u"WHERE LOGNAME=" + QuotedStr(logKey);
    if (!IsBlank(from.Text))
        condition += u" AND #" + FormatIsoDate(sys_days{from.Date} - days{1}) + u"#<QSODATE";
    if (!IsBlank(until.Text))
        condition += u" AND QSODATE<#" + FormatIsoDate(sys_days{until.Date} + days{1}) + u"#";
    return condition;
}

void AppendMatchCondition(std::u16string& condition, const TReportRecord& record,
                          const std::u16string_view* mode, std::u16string_view logKey) {
    condition += u"OMCALL="sv;
    AppendQuotedStr(condition, record.Call);
    condition += u" AND QSOBAND="sv;
    AppendQuotedStr(condition, record.Band);
    if (mode != nullptr) {
        condition += u" AND QSOMODE="sv;
        AppendQuotedStr(condition, *mode);
    }
    condition += u" AND #"sv;
    // Both bounds are compared with <=, so a QSO on the cut minute itself still matches.
    AppendSqlDateTime(condition, record.QsoTime - MatchWindow);
    condition += u"#<=QSODATE AND QSODATE<=#"sv;
    AppendSqlDateTime(condition, record.QsoTime + MatchWindow);
    condition += u"# AND LOGNAME="sv;
    AppendQuotedStr(condition, logKey);
}

std::u16string ModeMatchSummary(const TModeMatchTally& tally) {
    std::u16string line;
    if (tally.OtherMode > 0) {
        line = CountOf(tally.OtherMode, u"record") +
               (tally.OtherMode == 1 ? u" matched a QSO" : u" matched QSOs") +
               u" logged under another mode (";
        std::u16string details;
        for (const std::u16string& pair : tally.Pairs)
            details += (details.empty() ? u"" : u", ") + pair;
        // The count without the mode follows the pairs after a semicolon, or stands alone inside
        // the parentheses when no pair was recorded.
        if (tally.CallBandTime > 0)
            details += (details.empty() ? u"" : u"; ") + IntToStr(tally.CallBandTime) +
                       u" by call, band and time alone";
        line += details + u")";
    }
    if (tally.Ambiguous > 0) {
        // The ambiguous part goes after the other-mode part when both exist, or makes up the whole
        // line alone.
        if (!line.empty())
            line += u"; ";
        line += CountOf(tally.Ambiguous, u"record") +
                (tally.Ambiguous == 1 ? u" was left as an error" : u" were left as errors") +
                u" because several QSOs fit";
    }
    return line;
}

// Only a reference to the report is kept, and FReportWindows later holds pointers to its records,
// so the report must not change during the run.
TReconciliation::TReconciliation(IHostServer& server, std::u16string logKey, LONG query,
                                 std::u16string errorLogPath,
                                 const std::deque<TReportRecord>& report)
    : FServer(server), FLogKey(std::move(logKey)), FQuery(query),
      FErrorLog(std::move(errorLogPath)), FReport(report) {}

TReconciliation::TClearedMarks TReconciliation::ClearMarks(const TDateFieldValue& from,
                                                           const TDateFieldValue& until) {
    const std::u16string condition = ClearCondition(FLogKey, from, until);
    TClearedMarks cleared;
    // The count is read while the query is open and before the UPDATE runs, so it counts the marks
    // that stand before the clear. The query is closed only after the update.
    OpenQuery(FServer, FQuery, u"SELECT COUNT(*) AS CNT FROM LOGS " + condition);
    cleared.Count = GetIntegerField(FServer, FQuery, u"CNT");
    cleared.Executed = ExecuteSQL(FServer, u"UPDATE LOGS SET LOTWSENT=FALSE " + condition);
    CloseQuery(FServer, FQuery);
    return cleared;
}

void TReconciliation::SetCondition(const TReportRecord& record, const std::u16string_view* mode) {
    // Clearing first means no term of the previous record's condition survives.
    FCondition.clear();
    AppendMatchCondition(FCondition, record, mode, FLogKey);
}

TReconciliation::TQsoLook TReconciliation::LookForQso(const TReportRecord& record) {
    // A local copy gives SetCondition an address to read. The pointer is used only during the
    // call.
    const std::u16string_view mode = record.Mode;
    SetCondition(record, &mode);
    if (RecordExists(FServer, FLogsTable, FCondition))
        return TQsoLook(TQsoLook::Exact);
    return LookUnderOtherModes(record);
}

TReconciliation::TQsoLook TReconciliation::LookUnderOtherModes(const TReportRecord& record) {
    const std::vector<std::u16string_view> modes =
        LoggedModesReportedAs(record.Mode, record.Submode);
    // With three names or fewer, modes-first costs at most three calls and then the count. With
    // four or more, a count that finds nothing costs one call and settles the record at once.
    const bool countFirst = modes.size() > MostModesBeforeTheCount;
    if (!countFirst) {
        if (std::optional<TQsoLook> look = LookUnderModes(record, modes))
            return *look;
        return LookWithoutMode(record);
    }
    const TQsoLook withoutMode = LookWithoutMode(record);
    // Nothing fits under any mode, or one QSO that is the record's: the modes cannot change that.
    if (withoutMode.Kind == TQsoLook::CallBandTime || withoutMode.Fits == 0)
        return withoutMode;
    // When several QSOs fit, or one fits that another record could claim, a mode may still single
    // out one QSO. If no mode does, the count's result stands.
    return LookUnderModes(record, modes).value_or(withoutMode);
}

std::optional<TReconciliation::TQsoLook>
TReconciliation::LookUnderModes(const TReportRecord& record,
                                const std::vector<std::u16string_view>& modes) {
    // The first mode that finds a QSO wins, and FCondition is left on that mode so that the later
    // steps select by it.
    for (const std::u16string_view& mode : modes) {
        SetCondition(record, &mode);
        if (RecordExists(FServer, FLogsTable, FCondition))
            return TQsoLook(TQsoLook::OtherMode, mode);
    }
    return std::nullopt;
}

TReconciliation::TQsoLook TReconciliation::LookWithoutMode(const TReportRecord& record) {
    SetCondition(record, nullptr);
    // A record of a QSO missing from the log is told in one call.
    if (!RecordExists(FServer, FLogsTable, FCondition))
        return TQsoLook(TQsoLook::None);
    FSql.assign(u"SELECT COUNT(*) AS CNT FROM LOGS WHERE "sv).append(FCondition);
    OpenQuery(FServer, FQuery, FSql);
    // A count the host does not give reads as 0 and ends as None, even though RecordExists found a
    // QSO.
    const LONG fits = GetIntegerField(FServer, FQuery, u"CNT").value_or(0);
    CloseQuery(FServer, FQuery);
    // One fit that another record's window overlaps falls through to None with Fits 1. That is a
    // plain not-found, not counted as ambiguous.
    if (fits == 1 && !AnotherRecordNear(record))
        return TQsoLook(TQsoLook::CallBandTime, {}, fits);
    return TQsoLook(fits > 1 ? TQsoLook::Ambiguous : TQsoLook::None, {}, fits);
}

bool TReconciliation::AnotherRecordNear(const TReportRecord& record) {
    const auto key = [](const TRecordWindow& w) {
        return std::tie(w.Call, w.Band, w.From);
    };
    // Built once and reused for the rest of the run. Call and Band are views of FReport's strings.
    if (FReportWindows.empty()) {
        FReportWindows.reserve(FReport.size());
        for (const TReportRecord& other : FReport)
            FReportWindows.push_back(
                {other.Call, other.Band, WindowStart(other), WindowEnd(other), &other});
        // Sorting by call, band and window start is the order that lower_bound and the early stop
        // in the loop below rely on.
        std::ranges::sort(FReportWindows, {}, key);
    }
    const TDateTime from = WindowStart(record), until = WindowEnd(record);
    // Every window is two minutes long: one that overlaps this one starts two minutes before it
    // at the earliest.
    const TRecordWindow earliest{record.Call, record.Band, from - 2 * MatchWindow, {}, nullptr};
    // For a record at 12:34:56 the window is 12:33 to 12:35, and the search starts at 12:31. A
    // window of 12:31 to 12:33 touches this one and counts.
    auto at = std::ranges::lower_bound(FReportWindows, key(earliest), {}, key);
    // The scan stops at a different call or band or at a window starting after this one ends. The
    // record's own entry is skipped by address, so two identical records still count as each
    // other's neighbours.
    for (; at != FReportWindows.end() && at->Call == record.Call && at->Band == record.Band &&
           at->From <= until;
         ++at)
        if (at->Record != &record && from <= at->Until)
            return true;
    return false;
}

void TReconciliation::CheckConfirmationDates(std::size_t* badIndex) {
    for (std::size_t i = 0; i < FReport.size(); ++i) {
        // Records without a conversion error cost no host call. LookForQso may still rewrite
        // FCondition and build FReportWindows.
        if (FReport[i].ConfirmationDateError && LookForQso(FReport[i]).Found()) {
            if (badIndex != nullptr)
                *badIndex = i;
            std::rethrow_exception(FReport[i].ConfirmationDateError);
        }
    }
}

void TReconciliation::ReconcileRecord(const TReportRecord& record) {
    if (record.Skipped())
        return;
    const TQsoLook look = LookForQso(record);
    // Ambiguous is not Found, so it also lands here.
    if (!look.Found()) {
        ++FCounters.Errors;
        std::u16string line = record.Call + u"\t- " + FormatUserDateTime(record.QsoTime) + u" " +
                              record.Band + u" " + record.Mode;
        if (look.Kind == TQsoLook::Ambiguous) {
            ++FModeMatches.Ambiguous;
            line += u" (" + IntToStr(look.Fits) + u" QSOs fit)";
        }
        // The line reads "<call>\t- <time> <band> <mode>", plus " (2 QSOs fit)" when several QSOs
        // fit.
        AppendErrorLog(FErrorLog, line);
        return;
    }
    // The tally comes before any update, so a record whose update is refused still counts as a
    // mode match.
    Tally(record, look);
    const TGridForms grid(record.GridSquare);
    const bool keepPreciseGrids = !grid.Forms.empty() && AnyQsoWithPreciseGrid(grid);
    // The grid goes into the SET list only when the record has one and no QSO of the condition
    // holds a more precise one.
    FillSetList(record, !grid.Forms.empty() && !keepPreciseGrids);
    // The list can be empty: no IOTA, no grid, not confirmed and already marked.
    TUpdateOutcome outcome = FSetList.empty() ? TUpdateOutcome::NoneSent : Update(record, FSetList);
    // A refused main update skips the grid statements. An empty SET list does not.
    if (keepPreciseGrids && outcome != TUpdateOutcome::Refused) {
        const TUpdateOutcome grids = UpdateLessPreciseGrids(record, grid);
        if (grids != TUpdateOutcome::NoneSent)
            outcome = grids;
    }
    // A refusal stops every later statement, so Executed here means the last statement ran and
    // none was refused.
    if (outcome == TUpdateOutcome::Executed)
        ++FCounters.Updated;
}

void TReconciliation::Tally(const TReportRecord& record, const TQsoLook& look) {
    if (look.Kind == TQsoLook::Exact)
        return;
    ++FModeMatches.OtherMode;
    if (look.Kind == TQsoLook::CallBandTime) {
        ++FModeMatches.CallBandTime;
        return;
    }
    // For instance "FT4 as MFSK/FT4". A submode equal to the mode is not repeated.
    std::u16string pair = std::u16string(look.LoggedMode) + u" as " + record.Mode;
    if (!IsBlank(record.Submode) && record.Submode != record.Mode)
        pair += u"/" + record.Submode;
    // Pairs keep the order of first appearance.
    if (std::ranges::find(FModeMatches.Pairs, pair) == FModeMatches.Pairs.end())
        FModeMatches.Pairs.push_back(std::move(pair));
}

TReconciliation::TGridForms::TGridForms(std::u16string_view gridSquare)
    : Forms(GridSquareForms(gridSquare)) {
    // GridSquareForms drops empty forms, so back() is defined. For FN42 the ends are FN43 and
    // fn43, and FN42ab lies in [FN42, FN43).
    for (const std::u16string& form : Forms) {
        // The grids that begin with `form` lie from it up to, not including, the text whose last
        // character is one past the form's; past the last character there is none.
        std::u16string end = form;
        if (end.back() == u'\xFFFF')
            end.clear();
        else
            ++end.back();
        Ends.push_back(std::move(end));
    }
}

// A range of {FN43, true, fn42, false} appends " AND 'FN43'<=GRIDSQUARE AND GRIDSQUARE<'fn42'".
void TReconciliation::TGridRange::AppendTo(std::u16string& condition) const {
    if (!Above.empty()) {
        condition += u" AND "sv;
        AppendQuotedStr(condition, Above);
        condition += AboveIncluded ? u"<=GRIDSQUARE"sv : u"<GRIDSQUARE"sv;
    }
    if (!Below.empty()) {
        condition += BelowIncluded ? u" AND GRIDSQUARE<="sv : u" AND GRIDSQUARE<"sv;
        AppendQuotedStr(condition, Below);
    }
}

bool TReconciliation::AnyQsoWithGridIn(const TGridRange& range) {
    // Starting FSql from FCondition narrows the current match without changing FCondition.
    FSql.assign(FCondition);
    range.AppendTo(FSql);
    return RecordExists(FServer, FLogsTable, FSql);
}

bool TReconciliation::AnyQsoWithPreciseGrid(const TGridForms& grid) {
    // Every form sorts at or above the upper-case one, the first; a grid equal to that is the
    // report's own and is no more precise.
    if (!AnyQsoWithGridIn({grid.Forms.front(), false, {}, false}))
        return false;
    // The first form's range leaves the form itself out, and later forms include theirs. A log
    // grid that differs from the report's only in case, like fn42 against FN42, therefore counts
    // as precise and is kept.
    for (std::size_t i = 0; i < grid.Forms.size(); ++i)
        if (AnyQsoWithGridIn({grid.Forms[i], i > 0, grid.Ends[i], false}))
            return true;
    return false;
}

std::optional<bool> TReconciliation::ReadMark() {
    FSql.assign(u"SELECT LOTWSENT FROM LOGS WHERE "sv).append(FCondition);
    OpenQuery(FServer, FQuery, FSql);
    const std::optional<bool> marked = GetBooleanField(FServer, FQuery, FSentColumn);
    CloseQuery(FServer, FQuery);
    return marked;
}

void TReconciliation::FillSetList(const TReportRecord& record, bool withGrid) {
    // The mark is read under the final FCondition, before any statement changes the QSO.
    const std::optional<bool> marked = ReadMark();
    FSetList.clear();
    if (!IsBlank(record.Iota)) {
        AppendListItem(FSetList, u"IOTA="sv);
        AppendQuotedStr(FSetList, record.Iota);
    }
    if (withGrid) {
        AppendListItem(FSetList, u"GRIDSQUARE="sv);
        AppendQuotedStr(FSetList, record.GridSquare);
    }
    if (record.Confirmed) {
        // The conversion error is raised only here, once a QSO has matched, and before any update
        // is sent.
        if (record.ConfirmationDateError)
            std::rethrow_exception(record.ConfirmationDateError);
        AppendListItem(FSetList, u"LOTWRCVDDATE=#"sv);
        AppendIsoDate(FSetList, record.ConfirmationDate);
        FSetList += u'#';
        AppendListItem(FSetList, u"LOTWRCVD=TRUE"sv);
    }
    // An unknown mark counts as unmarked and gets LOTWSENT=TRUE. An ignored record can also count
    // as updated when its list holds other fields.
    if (marked.value_or(false))
        ++FCounters.Ignored;
    else
        AppendListItem(FSetList, u"LOTWSENT=TRUE"sv);
}

TReconciliation::TUpdateOutcome TReconciliation::Update(const TReportRecord& record,
                                                        std::u16string_view set,
                                                        const TGridRange* range) {
    FSql.assign(u"UPDATE LOGS SET "sv).append(set).append(u" WHERE "sv).append(FCondition);
    if (range != nullptr)
        range->AppendTo(FSql);
    if (ExecuteSQL(FServer, FSql))
        return TUpdateOutcome::Executed;
    ++FCounters.Errors;
    // The error log gets the whole statement, range terms included, after the call and a tab.
    AppendErrorLog(FErrorLog, record.Call + u"\t> " + FSql);
    return TUpdateOutcome::Refused;
}

TReconciliation::TUpdateOutcome TReconciliation::UpdateLessPreciseGrids(const TReportRecord& record,
                                                                        const TGridForms& grid) {
    // The ranges between the precise ones: up to and including the upper-case form (no grid,
    // the same or a lower one), from the end of each form's grids to the next form, and from
    // the end of the last form's grids on.
    std::vector<TGridRange> ranges{{{}, false, grid.Forms.front(), true}};
    // For FN42 the ranges are up to and including FN42, then from FN43 up to but not including
    // fn42, then from fn43 on. A form with an empty end has no range above it.
    for (std::size_t i = 0; i < grid.Forms.size(); ++i)
        if (!grid.Ends[i].empty())
            ranges.push_back({grid.Ends[i], true,
                              i + 1 < grid.Forms.size() ? grid.Forms[i + 1] : std::u16string_view{},
                              false});
    const std::u16string set = u"GRIDSQUARE=" + QuotedStr(record.GridSquare);
    TUpdateOutcome outcome = TUpdateOutcome::NoneSent;
    for (const TGridRange& range : ranges) {
        // Each range costs one RecordExists, and an UPDATE is sent only for a range that holds a
        // QSO.
        if (!AnyQsoWithGridIn(range))
            continue;
        outcome = Update(record, set, &range);
        if (outcome == TUpdateOutcome::Refused)
            break;
    }
    // NoneSent when no range held a QSO. Otherwise this is the last statement's outcome.
    return outcome;
}
