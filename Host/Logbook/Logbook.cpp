#include "Host/Logbook/Logbook.h"

#include "Host/Errors/HostError.h"
#include "Host/Logbook/StatementCache.h"
#include "Platform/Locale.h"

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>

namespace RefHost {

namespace {

// Every statement is IF NOT EXISTS, so running it again creates only what is missing, and
// ReorderMatchIndex relies on this to rebuild LOGS_MATCH alone. The CHECK clauses are constraints
// that an UPDATE can break, and Execute reports that as a refusal.
constexpr const char* Schema = R"sql(
CREATE TABLE IF NOT EXISTS LOGS (
    ID INTEGER PRIMARY KEY,
    LOGNAME TEXT NOT NULL,
    QSODATE TEXT NOT NULL,
    OMCALL TEXT NOT NULL,
    QSOBAND TEXT NOT NULL DEFAULT '',
    QSOMODE TEXT NOT NULL DEFAULT '',
    IOTA TEXT NOT NULL DEFAULT '',
    GRIDSQUARE TEXT NOT NULL DEFAULT '',
    LOTWSENT BOOLEAN NOT NULL DEFAULT 0 CHECK (LOTWSENT IN (0, 1)),
    LOTWRCVD BOOLEAN NOT NULL DEFAULT 0 CHECK (LOTWRCVD IN (0, 1)),
    LOTWRCVDDATE TEXT,
    ADIFFIELDS TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS LOGS_MATCH ON LOGS (OMCALL, QSOBAND, QSOMODE, LOGNAME, QSODATE);
CREATE INDEX IF NOT EXISTS LOGS_DATE ON LOGS (LOGNAME, QSODATE);
)sql";

// The most statement shapes whose prepared statements are kept for reuse.
constexpr std::size_t CacheShapes = 64;

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    // A null handle means the open could not even allocate one, so SQLite has no message to give.
    ThrowDatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

std::u16string TextColumn(sqlite3_stmt* stmt, int column) {
    // text16 is called before bytes16 so that the byte count is that of the UTF-16 form, and
    // halving it gives char16_t units. A NULL value gives an empty string.
    auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt, column));
    return text ? std::u16string(text,
                                 static_cast<std::size_t>(sqlite3_column_bytes16(stmt, column)) / 2)
                : std::u16string();
}

std::optional<TLogDateTime> DateColumn(sqlite3_stmt* stmt, int column) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? ParseLogDateTime(text) : std::nullopt;
}

TSqlValue ColumnValue(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, column);
    case SQLITE_NULL:
        return std::monostate{};
    // Text, and also any blob, comes back as UTF-16 text.
    default:
        return TextColumn(stmt, column);
    }
}

void RequireSelect(const TSqlStatement& statement) {
    if (statement.Kind != TSqlStatementKind::Select)
        ThrowDatabaseError("A query needs a SELECT statement");
}

} // namespace

std::optional<std::vector<std::u16string>> ExistingLogKeys(const std::string& path) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    const int opened = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    // Closed even after a failed open, which still hands back a handle; closing a null handle does
    // nothing.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
    // A read-only open never creates the file, so a missing file shows up as SQLITE_CANTOPEN.
    if (opened == SQLITE_CANTOPEN)
        return std::nullopt;
    if (opened != SQLITE_OK)
        Fail(db, "Cannot open logbook \"" + path + "\"");
    sqlite3_busy_timeout(db, static_cast<int>(BusyTimeout.count()));
    sqlite3_stmt* stmt = nullptr;
    const int prepared = sqlite3_prepare_v2(
        db, "SELECT DISTINCT LOGNAME FROM LOGS ORDER BY LOGNAME", -1, &stmt, nullptr);
    // Declared after closer, so it is destroyed first and the statement is finalized before the
    // connection closes.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalizer(stmt, sqlite3_finalize);
    // No table LOGS (SQLITE_ERROR) or no database at all.
    if (prepared == SQLITE_ERROR || prepared == SQLITE_NOTADB)
        return std::nullopt;
    if (prepared != SQLITE_OK)
        Fail(db, "Cannot read logbook \"" + path + "\"");
    // An existing but empty LOGS table gives an empty list, not nothing.
    std::vector<std::u16string> keys;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        keys.push_back(TextColumn(stmt, 0));
    if (rc != SQLITE_DONE)
        Fail(db, "Cannot read logbook \"" + path + "\"");
    return keys;
}

TLogbook::TLogbook(const std::string& path, int pageCacheKiB) : FPath(path) {
    // The engine's memory statistics take a process-wide lock at every allocation; nothing reads
    // them. The setting holds only before the engine's first use; later it is refused unharmed.
    static const int statistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)statistics;
    // One thread at a time: the connection needs no locks of its own.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    // A failed open still leaves a handle in FDatabase (null only when memory ran out), and it
    // must be closed before throwing.
    if (sqlite3_open_v2(path.c_str(), &FDatabase, flags, nullptr) != SQLITE_OK) {
        std::string reason = FDatabase ? sqlite3_errmsg(FDatabase) : "out of memory";
        sqlite3_close(FDatabase);
        ThrowDatabaseError("Cannot open logbook \"" + path + "\": " + reason);
    }
    // The destructor does not run when a constructor throws, so this catch closes the connection
    // itself.
    try {
        sqlite3_busy_timeout(FDatabase, static_cast<int>(BusyTimeout.count()));
        // Extended result codes carry a subcode above the low byte; Execute masks it off to
        // recognise every kind of constraint refusal.
        sqlite3_extended_result_codes(FDatabase, 1);
        // WAL with NORMAL synchronisation: a crash of the process never corrupts the file nor
        // keeps part of a transaction, and a commit does not wait for the disk.
        Run("PRAGMA journal_mode=WAL");
        Run("PRAGMA synchronous=NORMAL");
        // An UPDATE inside the write transaction keeps the pages it changes in a statement
        // journal, so that a refused statement alone is undone. Kept in memory, it costs a copy
        // of a page per statement instead of two writes to a temporary file.
        Run("PRAGMA temp_store=MEMORY");
        // The default 16 MB of pages hold a logbook of about 100,000 QSOs whole: a
        // verification's look-ups then never read a page twice from the file, while the run's
        // changes stay pinned. (A negative cache_size counts KiB, a positive one pages.)
        Run(("PRAGMA cache_size=-" + std::to_string(pageCacheKiB)).c_str());
        Run(Schema);
        AddMissingColumns();
        ReorderMatchIndex();
    } catch (...) {
        sqlite3_close(FDatabase);
        throw;
    }
    FCache = std::make_unique<TStatementCache>(FDatabase, CacheShapes);
}

TLogbook::~TLogbook() {
    // Uncommitted changes are dropped first, and the cache goes before the close because SQLite
    // does not close a connection that still has unfinalized statements.
    Rollback();
    FCache.reset();
    sqlite3_close(FDatabase);
}

std::optional<std::string> TLogbook::FirstValue(const char* sql, const char* failure) {
    sqlite3_stmt* probe = nullptr;
    // After a failed prepare, probe may be null, and sqlite3_finalize accepts a null statement.
    if (sqlite3_prepare_v2(FDatabase, sql, -1, &probe, nullptr) != SQLITE_OK) {
        sqlite3_finalize(probe);
        Fail(FDatabase, failure);
    }
    const int rc = sqlite3_step(probe);
    std::optional<std::string> value;
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(probe, 0));
        // A NULL first column still yields a value, so a row always counts as found.
        value = text ? text : "";
    }
    sqlite3_finalize(probe);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Fail(FDatabase, failure);
    return value;
}

void TLogbook::AddMissingColumns() {
    // No row for ADIFFIELDS means the column is missing; its default of '' lets the existing rows
    // meet NOT NULL.
    if (!FirstValue("SELECT 1 FROM pragma_table_info('LOGS') WHERE name='ADIFFIELDS'",
                    "Cannot read the columns of LOGS"))
        Run("ALTER TABLE LOGS ADD COLUMN ADIFFIELDS TEXT NOT NULL DEFAULT ''");
}

void TLogbook::ReorderMatchIndex() {
    // A read-only file is left alone. Only an index led by LOGNAME is rebuilt; a missing index
    // yields nothing, which also differs from "LOGNAME", so the method returns.
    if (sqlite3_db_readonly(FDatabase, "main") == 1 ||
        FirstValue("SELECT name FROM pragma_index_info('LOGS_MATCH') WHERE seqno=0",
                   "Cannot read the indexes of LOGS") != "LOGNAME")
        return;
    // Made anew by the schema; a file that cannot take the change now (another program holds it)
    // keeps the old index, which serves the same statements, only more slowly.
    try {
        // BEGIN IMMEDIATE takes the write lock up front, so if another program holds the file this
        // fails after BusyTimeout, before anything is dropped.
        Run("BEGIN IMMEDIATE");
        Run("DROP INDEX LOGS_MATCH");
        // With LOGS_MATCH dropped, running Schema again recreates only that index, in the new
        // column order.
        Run(Schema);
        Run("COMMIT");
    } catch (const EHostError&) {
        // Rollback acts only inside a transaction, so a BEGIN that failed leaves nothing to undo.
        Rollback();
    }
}

void TLogbook::Run(const char* sql) {
    char* message = nullptr;
    // sqlite3_exec runs every statement in the text, which Schema needs for its three statements;
    // the message is freed once it has been copied.
    if (sqlite3_exec(FDatabase, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string reason = message ? message : "unknown error";
        sqlite3_free(message);
        ThrowDatabaseError("Cannot prepare logbook \"" + FPath + "\": " + reason);
    }
}

TResultSet TLogbook::Query(const TSqlStatement& statement, std::size_t maxRows) {
    RequireSelect(statement);
    TPreparedStatement prepared(*FCache, statement);
    auto* stmt = prepared.Get();
    TResultSet result;
    const int columns = sqlite3_column_count(stmt);
    for (int i = 0; i < columns; ++i) {
        auto* name = static_cast<const char16_t*>(sqlite3_column_name16(stmt, i));
        result.Columns.emplace_back(name ? name : u"");
    }
    for (;;) {
        // Checked before stepping, so no row beyond the limit is fetched; the column names are
        // filled in even when there are no rows.
        if (maxRows != 0 && result.Rows.size() == maxRows)
            break;
        const int rc = prepared.Step();
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            Fail(FDatabase, "Query failed");
        // Values are copied out through ColumnValue before the next Step() replaces them.
        auto& row = result.Rows.emplace_back();
        row.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i)
            row.push_back(ColumnValue(stmt, i));
    }
    return result;
}

bool TLogbook::Exists(const TSqlStatement& statement) {
    RequireSelect(statement);
    TPreparedStatement prepared(*FCache, statement);
    const int rc = prepared.Step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        Fail(FDatabase, "Query failed");
    return rc == SQLITE_ROW;
}

void TLogbook::Begin() {
    if (sqlite3_exec(FDatabase, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(FDatabase, "Cannot write the logbook \"" + FPath + "\"");
}

void TLogbook::Commit() {
    if (!InTransaction())
        return;
    if (sqlite3_exec(FDatabase, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(FDatabase, "Cannot commit to the logbook \"" + FPath + "\"");
}

void TLogbook::Rollback() noexcept {
    if (InTransaction())
        sqlite3_exec(FDatabase, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool TLogbook::InTransaction() const {
    return sqlite3_get_autocommit(FDatabase) == 0;
}

TExecuteResult TLogbook::Execute(const TSqlStatement& statement, std::string* refusal) {
    if (statement.Kind != TSqlStatementKind::Update)
        ThrowDatabaseError("Only UPDATE statements can be executed");
    TPreparedStatement prepared(*FCache, statement);
    const int rc = prepared.Step();
    if (rc == SQLITE_DONE)
        return TExecuteResult::Executed;
    // A constraint refuses this one statement and leaves the rest of the transaction intact;
    // anything else (a lock, a read-only or full file, an I/O error) is the logbook's failure.
    if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
        // refusal may be null. The mask above turns extended codes into their base code:
        // SQLITE_CONSTRAINT_CHECK is 275, and 275 & 0xFF is 19, SQLITE_CONSTRAINT.
        if (refusal)
            *refusal = sqlite3_errmsg(FDatabase);
        return TExecuteResult::Refused;
    }
    Fail(FDatabase, "Cannot write the logbook \"" + FPath + "\"");
}

std::size_t TLogbook::AddQsos(const std::vector<TQsoRecord>& qsos) {
    const TSqlStatement exists{
        TSqlStatementKind::Select,
        u"SELECT 1 FROM LOGS WHERE LOGNAME=? AND OMCALL=? AND QSOBAND=? AND QSOMODE=? AND "
        u"QSODATE=? LIMIT 1",
        {}};
    const std::u16string insert =
        u"INSERT INTO LOGS (LOGNAME, QSODATE, OMCALL, QSOBAND, QSOMODE, IOTA, GRIDSQUARE, "
        u"LOTWSENT, LOTWRCVD, LOTWRCVDDATE, ADIFFIELDS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Begin() sits outside the try, so a failure to start never rolls back a transaction that was
    // opened elsewhere.
    Begin();
    std::size_t added = 0;
    try {
        for (const auto& qso : qsos) {
            // The stored text form keeps the probe's date comparable with the date the insert
            // writes.
            const std::u16string date = qso.QsoDate.StoredText16();
            // The SQL text is the same each time, so the cache reuses one prepared statement.
            TSqlStatement probe = exists;
            probe.Parameters = {qso.LogName, qso.Call, qso.Band, qso.Mode, date};
            // Reads see this transaction's own inserts, so a QSO that appears twice in qsos is
            // added only once.
            if (Exists(probe))
                continue;
            TSqlStatement add{
                TSqlStatementKind::Update,
                insert,
                {qso.LogName, date, qso.Call, qso.Band, qso.Mode, qso.Iota, qso.GridSquare,
                 std::int64_t{qso.LotwSent}, std::int64_t{qso.LotwRcvd},
                 qso.LotwRcvdDate ? TSqlValue(qso.LotwRcvdDate->StoredText16()) : TSqlValue(),
                 qso.OtherFields}};
            TPreparedStatement prepared(*FCache, add);
            // Any failure here, a constraint included, aborts the whole batch through the catch
            // below.
            if (prepared.Step() != SQLITE_DONE)
                Fail(FDatabase, "Cannot add the QSO with " + Platform::Utf16ToUtf8(qso.Call));
            ++added;
        }
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
    return added;
}

std::size_t TLogbook::ForEachQso(const std::u16string& logName,
                                 const std::function<void(const TQsoRecord&)>& take) {
    // Ordering by QSODATE follows time because the stored dates are fixed-width text; ID then
    // orders QSOs that share the same time.
    const TSqlStatement select{
        TSqlStatementKind::Select,
        u"SELECT QSODATE, OMCALL, QSOBAND, QSOMODE, IOTA, GRIDSQUARE, LOTWSENT, LOTWRCVD, "
        u"LOTWRCVDDATE, ADIFFIELDS FROM LOGS WHERE LOGNAME=? ORDER BY QSODATE, ID",
        {logName}};
    TPreparedStatement prepared(*FCache, select);
    sqlite3_stmt* stmt = prepared.Get();
    std::size_t count = 0;
    // One record is reused for every row, so take must copy whatever it keeps, since the next row
    // overwrites it.
    TQsoRecord qso;
    qso.LogName = logName;
    // count grows only after a row has reached take; a row with an invalid date throws after the
    // earlier rows have already been handed over.
    for (int rc; (rc = prepared.Step()) != SQLITE_DONE; ++count) {
        if (rc != SQLITE_ROW)
            Fail(FDatabase, "Cannot read the log");
        const auto date = DateColumn(stmt, 0);
        if (!date)
            ThrowDatabaseError("The QSO with " + Platform::Utf16ToUtf8(TextColumn(stmt, 1)) +
                               " has no valid date");
        qso.QsoDate = *date;
        qso.Call = TextColumn(stmt, 1);
        qso.Band = TextColumn(stmt, 2);
        qso.Mode = TextColumn(stmt, 3);
        qso.Iota = TextColumn(stmt, 4);
        qso.GridSquare = TextColumn(stmt, 5);
        qso.LotwSent = sqlite3_column_int(stmt, 6) != 0;
        qso.LotwRcvd = sqlite3_column_int(stmt, 7) != 0;
        qso.LotwRcvdDate = DateColumn(stmt, 8);
        qso.OtherFields = TextColumn(stmt, 9);
        take(qso);
    }
    return count;
}

} // namespace RefHost
