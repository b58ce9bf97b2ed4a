// AdifFiles: ADIF log files in and out of the logbook, as the command line and the window offer
// them.
//
// Import reads every file before it adds anything, then adds all their QSOs in one transaction
// (AdifImport.h says which records are skipped and why, and which values are doubted). The
// files can be read before the logbook is opened, so that a file that cannot be read leaves no
// new logbook behind. Export writes a log to a file that is replaced only once the whole text
// is written. One thread at a time per logbook.
#pragma once

#include "Host/AdifFiles/AdifImport.h"
#include "Host/Logbook/Logbook.h"

#include <string>
#include <vector>

namespace RefHost {

struct TImportSummary {
    std::size_t Read = 0;              // QSOs the files hold
    std::size_t Added = 0;             // of them, those not yet in the log
    std::vector<std::string> Skipped;  // one line for each record skipped
    std::vector<std::string> Warnings; // one line for each doubtful value of a QSO read
};

// The QSOs of the ADIF files at `paths` for the log `logName`. Throws EAdifImportError when a
// file cannot be read at all.
TAdifImport ReadAdifFiles(const std::vector<std::string>& paths, const std::u16string& logName);

// Adds the QSOs `read` to the logbook; throws the logbook's EHostError (nothing is added then).
TImportSummary AddAdifQsos(TLogbook& logbook, TAdifImport read);

// Reads the ADIF files at `paths` and adds their QSOs to the log `logName`: ReadAdifFiles, then
// AddAdifQsos.
TImportSummary ImportAdifFiles(TLogbook& logbook, const std::u16string& logName,
                               const std::vector<std::string>& paths);

// Writes the log `logName` to the file at `path` (UTF-8); returns how many QSOs it holds.
// Throws EHostError (class "EHostError") when the file cannot be written, and the logbook's
// EHostError; the file at `path` is then as it was.
std::size_t ExportAdifFile(TLogbook& logbook, const std::u16string& logName,
                           const std::string& path);

// Writes `qsos` to the file at `path` as ExportAdifFile writes a log; throws as it does.
void ExportAdifFile(const std::vector<TQsoRecord>& qsos, const std::string& path);

} // namespace RefHost
