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

constexpr seconds MatchWindow{60};

// The host's SQL writes the window's bounds to the minute.
TDateTime WindowStart(const TReportRecord& record) {
    return floor<minutes>(record.QsoTime - MatchWindow);
}
TDateTime WindowEnd(const TReportRecord& record) {
    return floor<minutes>(record.QsoTime + MatchWindow);
}

// The count query takes three host calls (open, read, close); a list of other modes longer
// than that is cheaper to pass over when the count alone decides.
constexpr std::size_t CountQueryCalls = 3;

// "1 record" or "<n> records".
std::u16string CountOf(int count, std::u16string_view noun) {
    return IntToStr(count) + u" " + std::u16string(noun) + (count == 1 ? u"" : u"s");
}

} // namespace

std::u16string ClearCondition(std::u16string_view logKey, const TDateFieldValue& from,
                              const TDateFieldValue& until) {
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
    AppendSqlDateTime(condition, record.QsoTime - MatchWindow);
    condition += u"#<=QSODATE AND QSODATE<=#"sv;
    AppendSqlDateTime(condition, record.QsoTime + MatchWindow);
    condition += u"# AND LOGNAME="sv;
    AppendQuotedStr(condition, logKey);
}

std::vector<std::u16string> GridSquareForms(std::u16string_view gridSquare) {
    const std::u16string grid = Trim(gridSquare);
    std::u16string upper = UpperCaseAscii(grid), lower = LowerCaseAscii(grid);
    // Pairs of characters: the field's letters, digits, the subsquare's letters, ...
    std::u16string maidenhead =
        upper.substr(0, 2) + lower.substr(std::min<std::size_t>(2, grid.size()));
    std::vector<std::u16string> forms;
    for (std::u16string* form : {&upper, &maidenhead, &lower})
        if (!form->empty() && std::ranges::find(forms, *form) == forms.end())
            forms.push_back(std::move(*form));
    return forms;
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
        if (tally.CallBandTime > 0)
            details += (details.empty() ? u"" : u"; ") + IntToStr(tally.CallBandTime) +
                       u" by call, band and time alone";
        line += details + u")";
    }
    if (tally.Ambiguous > 0) {
        if (!line.empty())
            line += u"; ";
        line += CountOf(tally.Ambiguous, u"record") +
                (tally.Ambiguous == 1 ? u" was left as an error" : u" were left as errors") +
                u" because several QSOs fit";
    }
    return line;
}

void AppendErrorLog(Platform::TAnsiLineFile& log, std::u16string_view line) {
    if (const int error = log.Append(line))
        throw EInOutError(Platform::FileErrorText(error));
}

TReconciliation::TReconciliation(IHostServer& server, std::u16string logKey, LONG query,
                                 std::u16string errorLogPath)
    : FServer(server), FLogKey(std::move(logKey)), FQuery(query),
      FErrorLog(std::move(errorLogPath)) {}

TReconciliation::TClearedMarks TReconciliation::ClearMarks(const TDateFieldValue& from,
                                                           const TDateFieldValue& until) {
    const std::u16string condition = ClearCondition(FLogKey, from, until);
    TClearedMarks cleared;
    OpenQuery(FServer, FQuery, u"SELECT COUNT(*) AS CNT FROM LOGS " + condition);
    cleared.Count = GetIntegerField(FServer, FQuery, u"CNT");
    cleared.Executed = ExecuteSQL(FServer, u"UPDATE LOGS SET LOTWSENT=FALSE " + condition);
    CloseQuery(FServer, FQuery);
    return cleared;
}

void TReconciliation::UseReport(const std::deque<TReportRecord>& records) {
    FReport = &records;
    FReportWindows.clear();
}

void TReconciliation::SetCondition(const TReportRecord& record, const std::u16string_view* mode) {
    FCondition.clear();
    AppendMatchCondition(FCondition, record, mode, FLogKey);
}

TReconciliation::TQsoLook TReconciliation::LookForQso(const TReportRecord& record) {
    const std::u16string_view mode = record.Mode;
    SetCondition(record, &mode);
    if (RecordExists(FServer, FLogsTable, FCondition))
        return TQsoLook::Of(TQsoLook::Exact);
    return LookUnderOtherModes(record);
}

TReconciliation::TQsoLook TReconciliation::LookUnderOtherModes(const TReportRecord& record) {
    const std::vector<std::u16string_view> modes =
        LoggedModesReportedAs(record.Mode, record.Submode);
    std::optional<LONG> fits;
    // Without the mode, exactly one QSO that no other record may claim is the record's.
    const auto decidedByCount = [&] {
        fits = QsosWithoutMode(record);
        return *fits == 0 || (*fits == 1 && !AnotherRecordNear(record));
    };
    if (modes.size() > CountQueryCalls && decidedByCount())
        return TQsoLook::Of(*fits == 0 ? TQsoLook::None : TQsoLook::CallBandTime);
    for (const std::u16string_view& loggedMode : modes) {
        SetCondition(record, &loggedMode);
        if (RecordExists(FServer, FLogsTable, FCondition)) {
            TQsoLook look = TQsoLook::Of(TQsoLook::OtherMode);
            look.LoggedMode = loggedMode;
            return look;
        }
    }
    if (!fits && decidedByCount())
        return TQsoLook::Of(*fits == 0 ? TQsoLook::None : TQsoLook::CallBandTime);
    return TQsoLook::Of(*fits > 1 ? TQsoLook::Ambiguous : TQsoLook::None, *fits);
}

LONG TReconciliation::QsosWithoutMode(const TReportRecord& record) {
    SetCondition(record, nullptr);
    // A record of a QSO missing from the log is told in one call.
    if (!RecordExists(FServer, FLogsTable, FCondition))
        return 0;
    FSql.assign(u"SELECT COUNT(*) AS CNT FROM LOGS WHERE "sv).append(FCondition);
    OpenQuery(FServer, FQuery, FSql);
    const std::optional<LONG> count = GetIntegerField(FServer, FQuery, u"CNT");
    CloseQuery(FServer, FQuery);
    return count.value_or(0);
}

bool TReconciliation::AnotherRecordNear(const TReportRecord& record) {
    if (FReport == nullptr)
        return false;
    const auto key = [](const TRecordWindow& w) {
        return std::tie(w.Call, w.Band, w.From);
    };
    if (FReportWindows.empty()) {
        FReportWindows.reserve(FReport->size());
        for (const TReportRecord& other : *FReport)
            FReportWindows.push_back(
                {other.Call, other.Band, WindowStart(other), WindowEnd(other), &other});
        std::ranges::sort(FReportWindows, {}, key);
    }
    const TDateTime from = WindowStart(record), until = WindowEnd(record);
    // Every window is two minutes long: one that overlaps this one starts two minutes before it
    // at the earliest.
    const TRecordWindow earliest{record.Call, record.Band, from - 2 * MatchWindow, {}, nullptr};
    auto at = std::ranges::lower_bound(FReportWindows, key(earliest), {}, key);
    for (; at != FReportWindows.end() && at->Call == record.Call && at->Band == record.Band &&
           at->From <= until;
         ++at)
        if (at->Record != &record && from <= at->Until)
            return true;
    return false;
}

bool TReconciliation::LogGridIsAsPrecise(const TReportRecord& record) {
    for (std::u16string& form : GridSquareForms(record.GridSquare)) {
        // The grids that begin with `form` lie from it up to, not including, the text whose
        // last character is one past the form's.
        FSql.assign(FCondition).append(u" AND "sv);
        AppendQuotedStr(FSql, form);
        FSql += u"<=GRIDSQUARE AND GRIDSQUARE<"sv;
        ++form.back();
        AppendQuotedStr(FSql, form);
        if (RecordExists(FServer, FLogsTable, FSql))
            return true;
    }
    return false;
}

void TReconciliation::CheckConfirmationDates(const std::deque<TReportRecord>& records,
                                             std::size_t* badIndex) {
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].ConfirmationDateError && LookForQso(records[i]).Found()) {
            if (badIndex != nullptr)
                *badIndex = i;
            std::rethrow_exception(records[i].ConfirmationDateError);
        }
    }
}

void TReconciliation::ReconcileRecord(const TReportRecord& record) {
    if (record.Skipped())
        return;
    const TQsoLook look = LookForQso(record);
    if (!look.Found()) {
        ++FCounters.Errors;
        std::u16string line = record.Call + u"\t- " + FormatUserDateTime(record.QsoTime) + u" " +
                              record.Band + u" " + record.Mode;
        if (look.Kind == TQsoLook::Ambiguous) {
            ++FModeMatches.Ambiguous;
            line += u" (" + IntToStr(look.Fits) + u" QSOs fit)";
        }
        AppendErrorLog(FErrorLog, line);
        return;
    }
    Tally(record, look);
    FillSetList(record);
    if (FSetList.empty())
        return;
    FSql.assign(u"UPDATE LOGS SET "sv).append(FSetList).append(u" WHERE "sv).append(FCondition);
    if (ExecuteSQL(FServer, FSql)) {
        ++FCounters.Updated;
    } else {
        ++FCounters.Errors;
        AppendErrorLog(FErrorLog, record.Call + u"\t> " + FSql);
    }
}

void TReconciliation::Tally(const TReportRecord& record, const TQsoLook& look) {
    if (look.Kind == TQsoLook::Exact)
        return;
    ++FModeMatches.OtherMode;
    if (look.Kind == TQsoLook::CallBandTime) {
        ++FModeMatches.CallBandTime;
        return;
    }
    std::u16string pair = std::u16string(look.LoggedMode) + u" as " + record.Mode;
    if (!IsBlank(record.Submode) && record.Submode != record.Mode)
        pair += u"/" + record.Submode;
    if (std::ranges::find(FModeMatches.Pairs, pair) == FModeMatches.Pairs.end())
        FModeMatches.Pairs.push_back(std::move(pair));
}

std::optional<bool> TReconciliation::ReadMark(std::u16string_view gridBound) {
    FSql.assign(u"SELECT LOTWSENT FROM LOGS WHERE "sv).append(FCondition);
    if (!gridBound.empty()) {
        FSql += u" AND GRIDSQUARE<="sv;
        AppendQuotedStr(FSql, gridBound);
    }
    OpenQuery(FServer, FQuery, FSql);
    const std::optional<bool> marked = GetBooleanField(FServer, FQuery, FSentColumn);
    CloseQuery(FServer, FQuery);
    return marked;
}

void TReconciliation::FillSetList(const TReportRecord& record) {
    // The mark is read with the grid's upper-case form as a bound: every case form of a grid
    // sorts at or after it, so a QSO found below it (an empty grid, for one, or the same grid)
    // holds no more precise grid. Only a QSO not found so takes the further looks.
    std::optional<bool> marked;
    bool copyGrid = false;
    if (!IsBlank(record.GridSquare)) {
        marked = ReadMark(UpperCaseAscii(Trim(record.GridSquare)));
        copyGrid = marked.has_value() || !LogGridIsAsPrecise(record);
    }
    if (!marked)
        marked = ReadMark({});
    FSetList.clear();
    if (!IsBlank(record.Iota)) {
        AppendListItem(FSetList, u"IOTA="sv);
        AppendQuotedStr(FSetList, record.Iota);
    }
    if (copyGrid) {
        AppendListItem(FSetList, u"GRIDSQUARE="sv);
        AppendQuotedStr(FSetList, record.GridSquare);
    }
    if (record.Confirmed) {
        if (record.ConfirmationDateError)
            std::rethrow_exception(record.ConfirmationDateError);
        AppendListItem(FSetList, u"LOTWRCVDDATE=#"sv);
        AppendIsoDate(FSetList, record.ConfirmationDate);
        FSetList += u'#';
        AppendListItem(FSetList, u"LOTWRCVD=TRUE"sv);
    }
    if (marked.value_or(false))
        ++FCounters.Ignored;
    else
        AppendListItem(FSetList, u"LOTWSENT=TRUE"sv);
}
