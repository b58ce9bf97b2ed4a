/*
 * Runs one verification against the host and the dialog's view. Execute reads host values, deletes
 * the previous output files and hands a query to Process. Process downloads and keeps the report,
 * reads it with TReportReader, and checks every record before ClearMarks or ReconcileRecord touch
 * the log. Process returns a summary or nullopt for an orderly failure, and Execute turns that
 * into a journal line and a refresh. Raised errors pass through Process untouched, after the
 * progress log has said where a bad value stands.
 */
#include "Plugins/Corvane/VerificationRun.h"

#include "Platform/Files.h"
#include "Platform/System.h"
#include "Plugins/Corvane/HostCalls.h"

namespace {

std::u16string ChangeFileExt(std::u16string_view name, std::u16string_view extension) {
    // The dot must come after every separator. For example, "Plug.dll" becomes "Plug.err", while
    // "dir.x\\Plug" keeps its whole name and gains ".err".
    const std::size_t dot = name.find_last_of(u".\\/:");
    if (dot != std::u16string_view::npos && name[dot] == u'.')
        name = name.substr(0, dot);
    return std::u16string(name) + std::u16string(extension);
}

} // namespace

std::u16string ErrorLogPath(std::u16string_view pluginName, std::u16string_view downloadFolder) {
    return std::u16string(downloadFolder) + u"\\" + ChangeFileExt(pluginName, u".err");
}

std::u16string KeptReportPath(std::u16string_view pluginName, std::u16string_view downloadFolder) {
    return std::u16string(downloadFolder) + u"\\" + ChangeFileExt(pluginName, u".adi");
}

std::u16string RunSummary(int recordCount, const TReconcileCounters& counters) {
    // For example, 12 records with Updated 3, Ignored 0 and Errors 1 give "All:12, Upd:3, Err:1".
    std::u16string summary = u"All:" + IntToStr(recordCount);
    if (counters.Updated > 0)
        summary += u", Upd:" + IntToStr(counters.Updated);
    if (counters.Ignored > 0)
        summary += u", Ign:" + IntToStr(counters.Ignored);
    if (counters.Errors > 0)
        summary += u", Err:" + IntToStr(counters.Errors);
    return summary;
}

TVerificationRun::TVerificationRun(TVerificationView& view, THttpTransportFactory createTransport)
    : FView(view), FCreateTransport(std::move(createTransport)) {}

bool TVerificationRun::Execute() {
    IHostKernel& kernel = FView.HostKernel();
    IHostServer& server = FView.HostServer();
    // Both paths derive from the plug-in name and the download folder, so a run deletes exactly
    // what the previous run wrote.
    const std::u16string pluginName = GetHostValue(kernel, u"PLUGIN.NAME");
    const std::u16string downloadFolder = GetHostValue(kernel, u"DOWNLOAD");
    const std::u16string errorLogPath = ErrorLogPath(pluginName, downloadFolder);
    const std::u16string reportPath = KeptReportPath(pluginName, downloadFolder);
    // A file that cannot be deleted is no reason to stop.
    for (const std::u16string* previous : {&errorLogPath, &reportPath})
        if (Platform::FileExists(*previous))
            (void)Platform::RemoveFile(*previous);
    const std::u16string logKey = GetHostValue(kernel, u"LOG.TABLE");

    TQueryHandle query(server);
    const std::optional<std::u16string> summary =
        Process(logKey, query.Get(), errorLogPath, reportPath);
    // The query is freed before the progress reset, the journal line and the refresh.
    query.Free();
    // The bar returns to 0 on both outcomes.
    FView.ShowProgress(0);

    if (summary) {
        WriteHostLog(kernel, u"Exec: " + FView.Caption() + u"; " + *summary);
        // The host refresh is requested only when the records were processed.
        ExecuteHostCommand(kernel, u"REFRESH", u"0");
    } else {
        WriteHostLog(kernel, u"Exec: " + FView.Caption() + u" failed.");
    }
    return summary.has_value();
}

std::optional<std::u16string> TVerificationRun::Process(const std::u16string& logKey, LONG query,
                                                        const std::u16string& errorLogPath,
                                                        const std::u16string& reportPath) {
    // The date fields are read once, so that the window cleared is the window downloaded.
    const TDateFieldValue from = FView.FromField();
    const TDateFieldValue until = FView.UntilField();
    const std::u16string resource = FView.Resource();
    const std::u16string address = RequestAddress(resource, FView.LoginText(), FView.PasswordText(),
                                                  FView.OperatorCall(), from, until);
    // The tick is taken before the download, so the elapsed time includes it. The unsigned
    // subtraction below still gives the right difference across one wrap of the counter.
    const std::uint32_t startTick = Platform::TickCount();
    FView.MsgProgress(0, u"* Use: " + resource, true);
    if (SendsPasswordInClear(resource))
        FView.MsgProgress(1, ClearPasswordWarning, true);
    FView.ProcessMessages();

    THttpResponse response = DownloadInbox(FView, FCreateTransport,
                                           GetHostValue(FView.HostKernel(), u"APPPATH"), address);
    // The reason goes into the progress log before the message box appears.
    if (!response.Received) {
        FView.MsgProgress(1, u"Download failed: " + response.Failure, true);
        ShowHostMessage(FView.HostKernel(), u"Resource open error: " + resource, u"Error");
        return std::nullopt;
    }
    // A web page in place of a report means the login was refused.
    if (IsWebPage(response.Body)) {
        FView.MsgProgress(
            0, u"* Authorization failed: " + FView.LoginText() + u"/" + FView.PasswordShown(),
            true);
        return std::nullopt;
    }
    // A nonzero result is a file error. It is reported at level 1, and the run goes on.
    if (const int error = Platform::ReplaceFileBytes(reportPath, response.Body))
        FView.MsgProgress(1,
                          u"The report could not be kept in " + reportPath + u": " +
                              Platform::FileErrorText(error),
                          true);
    TReportReader reader;
    // The reader takes the whole body before the response is released below.
    reader.ReadBody(response.Body);
    // The body is no longer needed. (Assigning an empty response would keep the body's storage:
    // a string takes a short text into the storage it has.)
    { const THttpResponse done = std::move(response); }
    // The split finds neither header nor record only when no line came.
    if (reader.LineCount() == 0) {
        FView.MsgProgress(0, u"* Error: Invalid data format received", true);
        return std::nullopt;
    }

    TReportCheck report;
    try {
        // Finish sets FailurePlace before it raises, so the catch can report the place.
        report = reader.Finish();
    } catch (...) {
        // The error itself names neither the field nor the record; the progress log does.
        if (!reader.FailurePlace().empty())
            FView.MsgProgress(1, u"Bad value in " + reader.FailurePlace(), true);
        throw;
    }
    TReconciliation reconciliation(FView.HostServer(), logKey, query, errorLogPath, report.Records);
    if (report.Failure.empty()) {
        // Starting at the size means no record has been named yet. A smaller value after a raise
        // is the index of the bad record, shown as its number from 1.
        std::size_t bad = report.Records.size();
        try {
            reconciliation.CheckConfirmationDates(&bad);
        } catch (...) {
            if (bad < report.Records.size())
                FView.MsgProgress(1,
                                  u"Bad value in " +
                                      RecordPlace(u"QSLRDATE", bad + 1, report.Records[bad].Call),
                                  true);
            throw;
        }
        // Marks are cleared only after every check has passed, using the window read once at the
        // start.
        const TReconciliation::TClearedMarks cleared = reconciliation.ClearMarks(from, until);
        // A window the host did not count was still cleared.
        if (cleared.Executed)
            FView.MsgProgress(1,
                              u"Clear \"LotW/S\" mark for " +
                                  (cleared.Count ? IntToStr(*cleared.Count) : u"selected") +
                                  u" records in logbook",
                              true);
    }
    // The last upload is shown before any failure line, since the header was read even then.
    if (report.LastUpload)
        FView.MsgProgress(
            1, u"Most recent QSO uploaded at " + FormatUserDateTime(*report.LastUpload), true);
    if (!report.Failure.empty()) {
        FView.MsgProgress(0, report.Failure, true);
        return std::nullopt;
    }
    FView.MsgProgress(1,
                      u"Received " + IntToStr(static_cast<std::int64_t>(reader.LineCount())) +
                          u" lines (" + IntToStr(report.RecordCount) + u" records) from inbox",
                      true);

    // The extra pass keeps the loop below 1. With 4 records, the last step shows 0.8, and 1 is
    // shown only after the mode summary. Finish has already made Records.size() equal RecordCount
    // here.
    const double passes = report.RecordCount + 1.0;
    for (std::size_t i = 0; i < report.Records.size(); ++i) {
        reconciliation.ReconcileRecord(report.Records[i]);
        FView.ShowProgress(static_cast<double>(i + 1) / passes);
    }
    if (const std::u16string modeMatches = ModeMatchSummary(reconciliation.ModeMatches());
        !modeMatches.empty())
        FView.MsgProgress(1, modeMatches, true);
    FView.ShowProgress(1);
    const std::u16string elapsed = FormatElapsed(Platform::TickCount() - startTick);
    const std::u16string summary = RunSummary(report.RecordCount, reconciliation.Counters());
    FView.MsgProgress(0, u"* Done. " + summary + u" (" + elapsed + u")", false);
    // The returned text has no "* Done." prefix; Execute adds the caption for the journal line.
    return summary + u" (" + elapsed + u")";
}
