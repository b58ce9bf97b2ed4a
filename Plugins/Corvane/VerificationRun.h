// VerificationRun: one whole verification, as the Verify button starts it.
//
// Execute deletes the previous error log and kept report, downloads the LoTW report for the
// dialog's account and dates, rejects a web page as a refused login, keeps the report's bytes
// in the download folder for the user (a failure to keep them is said in the progress log and
// stops nothing), splits and checks the report, clears the
// uploaded marks of the date window, reconciles every announced record with progress, and
// ends with the summary in the progress log, a journal line and the host's "REFRESH". The
// report is checked completely (header values, a record count equal to the records held,
// every field conversion, and a read-only match test for each confirmed record whose QSLRDATE
// is bad) before the log is touched, so a bad report changes nothing. Orderly failures return
// false; host failures and I/O errors on the error log raise, after the host query has been
// freed. The progress log also says what the user needs to act on: that a plain http address
// carries the password unencrypted, why a download failed (before the message box), and where
// a bad report value stands (before its error is raised); a refused login shows the password
// only as its field shows it. Synchronous on the user-interface thread; pending messages run
// through the view.
#pragma once

#include "Plugins/Corvane/Download.h"
#include "Plugins/Corvane/Reconciliation.h"
#include "Plugins/Corvane/ReportReader.h"
#include "Plugins/Corvane/VerificationView.h"

#include <optional>
#include <string>
#include <string_view>

// The error log's path: the download folder, a backslash, the plug-in's file name with ".err"
// in place of its extension.
std::u16string ErrorLogPath(std::u16string_view pluginName, std::u16string_view downloadFolder);
// Where the last run's report is kept: the same with ".adi".
std::u16string KeptReportPath(std::u16string_view pluginName, std::u16string_view downloadFolder);

// "All:<records>" then ", Upd:", ", Ign:", ", Err:" for each counter above 0.
std::u16string RunSummary(int recordCount, const TReconcileCounters& counters);

class TVerificationRun {
public:
    TVerificationRun(TVerificationView& view, THttpTransportFactory createTransport);

    // True when the records were processed; false after an orderly failure.
    bool Execute();

private:
    // Steps from the request to the summary; the summary with elapsed time, or nullopt.
    std::optional<std::u16string> Process(const std::u16string& logKey, LONG query,
                                          const std::u16string& errorLogPath,
                                          const std::u16string& reportPath);

    TVerificationView& FView;
    THttpTransportFactory FCreateTransport;
};
