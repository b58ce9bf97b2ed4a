/*
 * Connects ADIF files with the logbook. ReadAdifFiles parses every file into one TAdifImport,
 * AddAdifQsos hands its QSOs to the logbook and sums up the result, and ImportAdifFiles runs the
 * two in that order. Both ExportAdifFile overloads go through WriteAdifFile. It writes
 * "<path>.part" and renames that file onto `path` only after the stream has closed without error.
 */
#include "Host/AdifFiles/AdifFiles.h"

#include "Host/AdifFiles/AdifExport.h"
#include "Host/Errors/HostError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace RefHost {

TAdifImport ReadAdifFiles(const std::vector<std::string>& paths, const std::u16string& logName) {
    TAdifImport all;
    for (const auto& path : paths) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        // The whole file is read raw into memory. An unopenable file or a failed copy throws
        // before any later file is read.
        if (!(file && text << file.rdbuf()))
            throw EAdifImportError(path + ": cannot be read");
        TAdifImport read = ReadAdifQsos(text.str(), logName, path);
        // Moves each file's results onto the end of `all`, so QSOs, skips and warnings keep file
        // order; each message already names its path.
        auto append = [](auto& to, auto& from) {
            to.insert(to.end(), std::make_move_iterator(from.begin()),
                      std::make_move_iterator(from.end()));
        };
        append(all.Qsos, read.Qsos);
        append(all.Skipped, read.Skipped);
        append(all.Warnings, read.Warnings);
    }
    return all;
}

TImportSummary AddAdifQsos(TLogbook& logbook, TAdifImport read) {
    TImportSummary summary;
    summary.Read = read.Qsos.size();
    summary.Added = logbook.AddQsos(read.Qsos);
    summary.Skipped = std::move(read.Skipped);
    summary.Warnings = std::move(read.Warnings);
    return summary;
}

TImportSummary ImportAdifFiles(TLogbook& logbook, const std::u16string& logName,
                               const std::vector<std::string>& paths) {
    return AddAdifQsos(logbook, ReadAdifFiles(paths, logName));
}

namespace {

// Writes the file at `path` through a writer that `write` fills: first to a partial file beside
// it, which then takes its place; returns what `write` returns.
std::size_t WriteAdifFile(const std::string& path,
                          const std::function<std::size_t(TAdifWriter&)>& write) {
    const std::string partial = path + ".part";
    auto fail = [&](const std::string& what) {
        // errno is read before the partial file is removed, because the removal may set errno
        // again.
        const std::string reason = std::strerror(errno);
        // The error_code overload keeps a failed removal from throwing over the error being
        // reported.
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw EHostError(HostErrorClass, "Cannot " + what + " " + path + ": " + reason);
    };
    std::size_t written = 0;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out)
            fail("write");
        TAdifWriter writer(out);
        try {
            written = write(writer);
        } catch (...) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            throw;
        }
        // Closing flushes the buffer, so a write failure may show only now; the check must come
        // before the rename.
        out.close();
        if (!out)
            fail("write");
    }
    // Reached only once the whole text is on disk; until here `path` keeps its old content.
    if (std::rename(partial.c_str(), path.c_str()) != 0)
        fail("replace");
    return written;
}

} // namespace

std::size_t ExportAdifFile(TLogbook& logbook, const std::u16string& logName,
                           const std::string& path) {
    return WriteAdifFile(path, [&](TAdifWriter& writer) {
        return logbook.ForEachQso(logName, [&writer](const TQsoRecord& qso) { writer.Write(qso); });
    });
}

void ExportAdifFile(const std::vector<TQsoRecord>& qsos, const std::string& path) {
    WriteAdifFile(path, [&](TAdifWriter& writer) {
        for (const TQsoRecord& qso : qsos)
            writer.Write(qso);
        // The count satisfies WriteAdifFile's callback type; this overload discards it.
        return qsos.size();
    });
}

} // namespace RefHost
