/*
 * Serves the plug-in's database calls against the logbook. Queries are numbered handles in an
 * ordered map: OpenQuery stores the result of a translated SELECT, the typed getters read a named
 * column of its first row, CloseQuery empties it and FreeQuery drops the handle. ExecuteSQL runs
 * an UPDATE inside a unit that JoinUnit begins for the newest query; freeing that query commits
 * it, and FailUnit rolls it back.
 */
#include "Host/Services/HostServer.h"

#include "Host/Errors/HostError.h"
#include "Platform/Locale.h"

#include "Platform/SysString.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace RefHost {

namespace {

// Compares names with ASCII-only case folding: "log_id" matches "LOG_ID", letters outside a-z must
// match exactly, and names of different lengths never match.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    auto fold = [](char16_t c) {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

// Renders a value for error messages: text in single quotes, integers as digits, reals in
// std::to_string's fixed form (2.5 gives "2.500000"), a null as NULL.
std::string Describe(const TSqlValue& value) {
    if (auto* text = std::get_if<std::u16string>(&value))
        return "'" + Platform::Utf16ToUtf8(*text) + "'";
    if (auto* integer = std::get_if<std::int64_t>(&value))
        return std::to_string(*integer);
    if (auto* real = std::get_if<double>(&value))
        return std::to_string(*real);
    return "NULL";
}

[[noreturn]] void NotConvertible(BSTR column, const TSqlValue& value, const char* kind) {
    ThrowDatabaseError("Field " + Platform::Utf16ToUtf8(SysStringView(column)) + " holds no " +
                       kind + ": " + Describe(value));
}

// Integers pass through, reals are truncated toward zero (3.9 gives 3, -3.9 gives -3) and text
// must be a whole decimal number; the final test keeps the result within LONG.
LONG ToInteger(BSTR column, const TSqlValue& value) {
    std::int64_t integer = 0;
    if (auto* stored = std::get_if<std::int64_t>(&value)) {
        integer = *stored;
    } else if (auto* real = std::get_if<double>(&value)) {
        // Rules out NaN, infinities and magnitudes beyond 2147483647 before the cast, where an
        // out-of-range double would have no defined conversion.
        if (!std::isfinite(*real) || std::fabs(*real) > 2147483647.0)
            NotConvertible(column, value, "32-bit integer");
        integer = static_cast<std::int64_t>(*real);
    } else {
        const std::string text = Platform::Utf16ToUtf8(std::get<std::u16string>(value));
        // std::from_chars takes an optional minus sign and digits only: "42" converts, while "
        // 42", "+42" or "42x" fail on a leading character or an unread one.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), integer);
        if (error != std::errc() || end != text.data() + text.size())
            NotConvertible(column, value, "integer");
    }
    if (integer < std::numeric_limits<LONG>::min() || integer > std::numeric_limits<LONG>::max())
        NotConvertible(column, value, "32-bit integer");
    return static_cast<LONG>(integer);
}

// Text must be TRUE or FALSE in any ASCII case, or "1" or "0" ("yes" fails); numbers are true when
// non-zero. A null never arrives here, since Field returns null for it.
bool ToBoolean(BSTR column, const TSqlValue& value) {
    if (auto* text = std::get_if<std::u16string>(&value)) {
        if (SameName(*text, u"TRUE") || *text == u"1")
            return true;
        if (SameName(*text, u"FALSE") || *text == u"0")
            return false;
        NotConvertible(column, value, "Boolean");
    }
    if (auto* real = std::get_if<double>(&value))
        return *real != 0.0;
    return std::get<std::int64_t>(value) != 0;
}

TLogDateTime ToDateTime(BSTR column, const TSqlValue& value) {
    auto* text = std::get_if<std::u16string>(&value);
    // Only text is parsed as a date; a number stored in the column fails like unparsable text.
    auto parsed = text ? ParseLogDateTime(Platform::Utf16ToUtf8(*text)) : std::nullopt;
    if (!parsed)
        NotConvertible(column, value, "date");
    return *parsed;
}

} // namespace

// Marks the given query (or the newest when the handle is 0) and the unit's owner as failed,
// either of which may be absent or the same query, then rolls the logbook back and closes the
// unit.
void THostServer::FailUnit(LONG handle) noexcept {
    for (const LONG failed : {handle != 0 ? handle : NewestHandle(), FUnitOwner}) {
        auto found = FQueries.find(failed);
        if (found != FQueries.end())
            found->second.Failed = true;
    }
    FLogbook.Rollback();
    FUnitOwner = 0;
}

// The largest key, which CreateQuery's increasing numbering makes the newest; 0 stands for no
// query.
LONG THostServer::NewestHandle() const {
    return FQueries.empty() ? 0 : FQueries.rbegin()->first;
}

void THostServer::JoinUnit() {
    const LONG newest = NewestHandle();
    // Without any query the statement runs outside a unit; with a unit already open it joins that
    // unit, whichever query owns it.
    if (newest == 0 || FUnitOwner != 0)
        return;
    // A query marked failed by FailUnit cannot begin a new unit, since its earlier changes were
    // rolled back.
    if (FQueries.at(newest).Failed)
        ThrowDatabaseError("Query " + std::to_string(newest) +
                           " failed earlier and its changes were undone; free it first");
    FLogbook.Begin();
    FUnitOwner = newest;
}

THostServer::TQuery& THostServer::Query(LONG handle) {
    auto found = FQueries.find(handle);
    if (found == FQueries.end())
        ThrowDatabaseError("Unknown query handle " + std::to_string(handle));
    return found->second;
}

const TSqlValue* THostServer::Field(LONG handle, BSTR column) {
    auto& query = Query(handle);
    if (!query.Open)
        ThrowDatabaseError("Query " + std::to_string(handle) + " is not open");
    const auto name = SysStringView(column);
    const auto& columns = query.Result.Columns;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // An unknown column name fails even when the result has no rows.
        if (!SameName(columns[i], name))
            continue;
        // An empty result and a NULL value both read as absent, so the getters report present as 0
        // rather than failing.
        if (query.Result.Rows.empty())
            return nullptr;
        const auto& value = query.Result.Rows.front()[i];
        return std::holds_alternative<std::monostate>(value) ? nullptr : &value;
    }
    ThrowDatabaseError("Unknown field " + Platform::Utf16ToUtf8(name) + " in query " +
                       std::to_string(handle));
}

HRESULT PLUGIN_STDCALL THostServer::RecordExists(BSTR table, BSTR condition, LONG* exists) {
    return Run("IHostServer.RecordExists", 0, [&] {
        RequireResultPointer(exists);
        *exists = 0;
        const auto& statement =
            FTranslator.ExistsTest(SysStringView(table), SysStringView(condition));
        *exists = FLogbook.Exists(statement) ? HostTrue : 0;
    });
}

HRESULT PLUGIN_STDCALL THostServer::CreateQuery(LONG* handle) {
    return Run("IHostServer.CreateQuery", 0, [&] {
        RequireResultPointer(handle);
        *handle = FNextHandle;
        // Handles are handed out in increasing order, which NewestHandle relies on.
        FQueries.emplace(FNextHandle++, TQuery{});
    });
}

HRESULT PLUGIN_STDCALL THostServer::OpenQuery(LONG handle, BSTR sql) {
    return Run("IHostServer.OpenQuery", handle, [&] {
        auto& query = Query(handle);
        // Closed first, so a failed translation or query leaves no stale result from an earlier
        // open to be read.
        query.Open = false;
        const auto& statement = FTranslator.Statement(SysStringView(sql));
        if (statement.Kind != TSqlStatementKind::Select)
            ThrowDatabaseError("A query opens a SELECT statement, not \"" +
                               Platform::Utf16ToUtf8(SysStringView(sql)) + "\"");
        query.Result = FLogbook.Query(statement, 1);
        query.Open = true;
    });
}

HRESULT PLUGIN_STDCALL THostServer::GetIntegerField(LONG handle, BSTR column, LONG* value,
                                                    LONG* present) {
    return Run("IHostServer.GetIntegerField", handle, [&] {
        RequireResultPointer(value);
        RequireResultPointer(present);
        *value = 0;
        *present = 0;
        if (auto* field = Field(handle, column)) {
            *value = ToInteger(column, *field);
            *present = HostTrue;
        }
    });
}

HRESULT PLUGIN_STDCALL THostServer::GetBooleanField(LONG handle, BSTR column, LONG* value,
                                                    LONG* present) {
    return Run("IHostServer.GetBooleanField", handle, [&] {
        RequireResultPointer(value);
        RequireResultPointer(present);
        *value = 0;
        *present = 0;
        if (auto* field = Field(handle, column)) {
            *value = ToBoolean(column, *field) ? HostTrue : 0;
            *present = HostTrue;
        }
    });
}

HRESULT PLUGIN_STDCALL THostServer::GetDateTimeField(LONG handle, BSTR column, std::uint16_t* year,
                                                     std::uint16_t* month, std::uint16_t* day,
                                                     std::uint16_t* hour, std::uint16_t* minute,
                                                     std::uint16_t* second, LONG* present) {
    return Run("IHostServer.GetDateTimeField", handle, [&] {
        // Each output is checked and zeroed in turn before the field is read.
        for (auto* out : {year, month, day, hour, minute, second}) {
            RequireResultPointer(out);
            *out = 0;
        }
        RequireResultPointer(present);
        *present = 0;
        if (auto* field = Field(handle, column)) {
            const auto date = ToDateTime(column, *field);
            *year = static_cast<std::uint16_t>(date.Year);
            *month = static_cast<std::uint16_t>(date.Month);
            *day = static_cast<std::uint16_t>(date.Day);
            *hour = static_cast<std::uint16_t>(date.Hour);
            *minute = static_cast<std::uint16_t>(date.Minute);
            *second = static_cast<std::uint16_t>(date.Second);
            *present = HostTrue;
        }
    });
}

HRESULT PLUGIN_STDCALL THostServer::CloseQuery(LONG handle) {
    return Run("IHostServer.CloseQuery", handle, [&] {
        auto& query = Query(handle);
        // The handle stays valid and can be opened again; only FreeQuery removes it.
        query.Open = false;
        query.Result = {};
    });
}

HRESULT PLUGIN_STDCALL THostServer::FreeQuery(LONG handle) {
    return Run("IHostServer.FreeQuery", handle, [&] {
        // Called for its error: an unknown handle fails before anything is erased or committed.
        Query(handle);
        FQueries.erase(handle);
        // Freeing any query other than the unit's owner leaves the unit open.
        if (handle != FUnitOwner)
            return;
        // The unit is complete: its changes become visible to others. A failed commit is
        // rolled back with the unit.
        FLogbook.Commit();
        FUnitOwner = 0;
    });
}

HRESULT PLUGIN_STDCALL THostServer::ExecuteSQL(BSTR statement, LONG* executed) {
    return Run("IHostServer.ExecuteSQL", 0, [&] {
        RequireResultPointer(executed);
        *executed = 0;
        const auto text = SysStringView(statement);
        const auto& translated = FTranslator.Statement(text);
        if (translated.Kind != TSqlStatementKind::Update)
            ThrowDatabaseError("ExecuteSQL runs an UPDATE statement, not \"" +
                               Platform::Utf16ToUtf8(text) + "\"");
        // Joined before executing, so the UPDATE's change belongs to the unit and is committed or
        // rolled back with it.
        JoinUnit();
        std::string refusal;
        // A refusal by the database throws nothing: the statement and its reason go to the events,
        // and executed stays 0.
        if (FLogbook.Execute(translated, &refusal) == TExecuteResult::Executed)
            *executed = HostTrue;
        else
            FCalls.Events().StatementRefused(std::u16string(text), refusal);
    });
}

} // namespace RefHost
