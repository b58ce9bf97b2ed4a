// The verbs that work on the logbook alone: import, export and query.
#include "Host/App/Commands.h"
#include "Host/App/LogbookCheck.h"
#include "Host/App/Wording.h"

#include "Host/AdifFiles/AdifFiles.h"
#include "Host/AdifFiles/AdifImport.h"
#include "Host/Errors/HostError.h"
#include "Host/Logbook/Logbook.h"

#include "Platform/Locale.h"

#include <cstdint>
#include <iostream>
#include <sstream>

namespace RefHost {

namespace {

// Text is printed as UTF-8 and integers in decimal. Reals use the stream's default format of six
// significant digits, so 3.14159265 prints 3.14159. Any other alternative prints as an empty cell.
std::string Shown(const TSqlValue& value) {
    if (auto* text = std::get_if<std::u16string>(&value))
        return Platform::Utf16ToUtf8(*text);
    if (auto* integer = std::get_if<std::int64_t>(&value))
        return std::to_string(*integer);
    if (auto* real = std::get_if<double>(&value)) {
        std::ostringstream out;
        out << *real;
        return out.str();
    }
    return {};
}

} // namespace

int RunImport(const TOptions& options) {
    // These checks run outside the try, so their std::invalid_argument reaches RunCommand and
    // gives exit status 2.
    const std::string path = options.Required("db");
    const std::string log = options.Required("log");
    // At least one file is required, with no upper bound.
    const auto& files = options.Arguments(1, SIZE_MAX, "name at least one ADIF file to import");
    try {
        // The files are read before the logbook is opened, so that a file that cannot be read
        // leaves no new logbook behind.
        TAdifImport read = ReadAdifFiles(files, Platform::Utf8ToUtf16(log));
        // Asked before the TLogbook is constructed, so it describes the file as it was before
        // opening.
        const bool created = !ExistingLogKeys(path).has_value();
        TLogbook logbook(path);
        if (created)
            std::cout << "created the logbook " << path << "\n";
        const auto summary = AddAdifQsos(logbook, std::move(read));
        for (const auto& line : summary.Skipped)
            std::cerr << line << "\n";
        for (const auto& line : summary.Warnings)
            std::cerr << line << "\n";
        std::cout << "added " << Counted(static_cast<long long>(summary.Added), "QSO") << " to log "
                  << log;
        // QSOs read but not added are reported as already present. For example, Read 10 and Added
        // 7 gives "(3 already present)".
        if (summary.Added != summary.Read)
            std::cout << " (" << summary.Read - summary.Added << " already present)";
        if (!summary.Skipped.empty())
            std::cout << "; skipped "
                      << Counted(static_cast<long long>(summary.Skipped.size()), "record");
        std::cout << "\n";
        return ExitDone;
    } catch (const EAdifImportError& e) {
        // The files are read before the logbook opens, so this error leaves the logbook untouched.
        std::cerr << "refhost import: " << e.what() << "; nothing was added\n";
    } catch (const EHostError& e) {
        std::cerr << "refhost import: " << e.what() << "\n";
    }
    return ExitFailed;
}

int RunExport(const TOptions& options) {
    const std::string db = options.Required("db");
    const std::string log = options.Required("log");
    const std::string path = options.Arguments(1, 1, "name the one ADIF file to write").front();
    // A missing logbook or log fails here as a usage error, before the logbook is opened.
    RequireLog(db, log);
    try {
        TLogbook logbook(db);
        const std::size_t written = ExportAdifFile(logbook, Platform::Utf8ToUtf16(log), path);
        std::cout << "exported " << Counted(static_cast<long long>(written), "QSO") << " of log "
                  << log << " to " << path << "\n";
        return ExitDone;
    } catch (const EHostError& e) {
        std::cerr << "refhost export: " << e.what() << "\n";
    }
    return ExitFailed;
}

int RunQuery(const TOptions& options) {
    const std::string db = options.Required("db");
    const std::string select = options.Arguments(1, 1, "give exactly one SELECT statement").front();
    RequireLogbook(db);
    try {
        TLogbook logbook(db);
        const auto result = logbook.Query(TranslateStatement(Platform::Utf8ToUtf16(select)));
        // Prints one tab-separated line. It is generic, so the same lambda serves both the column
        // names and the SQL values with their own formatter.
        auto line = [](const auto& cells, auto shown) {
            for (std::size_t i = 0; i < cells.size(); ++i)
                std::cout << (i ? "\t" : "") << shown(cells[i]);
            std::cout << "\n";
        };
        // The column names come first, as a header line, followed by one line per row.
        line(result.Columns,
             [](const std::u16string& name) { return Platform::Utf16ToUtf8(name); });
        for (const auto& row : result.Rows)
            line(row, Shown);
        return ExitDone;
    } catch (const EHostError& e) {
        std::cerr << "refhost query: " << e.what() << "\n";
        return ExitFailed;
    }
}

} // namespace RefHost
