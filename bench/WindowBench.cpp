// The reference host's window on a large log: reading the log into the table, the reading after
// a verification that finds the QSOs it changed, fitting the columns, and finding a call as one
// types, with the status bar's counts of what is shown.
//
// Builds a logbook of a sample log (Tools/SampleData) and prints one line per step:
//   "window <step> ms=<wall-clock milliseconds> rows=<rows shown>"
// and last the memory the table takes: "window rows-memory MB=<growth of the heap while the log
// is read the first time>".
// Usage: WindowBench [qsos] [logbook-file]   (defaults: 100000, a temporary file); runs on Qt's
// offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "Host/AdifFiles/AdifImport.h"
#include "Host/App/ColumnLayout.h"
#include "Host/App/LogFilterModel.h"

#include "Tools/SampleData/SampleLog.h"

#include <QApplication>
#include <QTableView>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <malloc.h>

namespace {

using namespace RefHost;
using Clock = std::chrono::steady_clock;

// The bytes the heap has handed out.
std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

template <class TStep> void Measure(const char* step, TStep&& run, const TLogFilterModel& shown) {
    const auto start = Clock::now();
    run();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("window %s ms=%.1f rows=%d\n", step, ms, shown.rowCount());
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t qsos = argc > 1 ? std::stoul(argv[1]) : 100000;
    const std::string path =
        argc > 2 ? argv[2]
                 : (std::filesystem::temp_directory_path() / "windowbench.sqlite").string();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);

    std::filesystem::remove(path);
    SampleData::TSampleOptions options;
    options.Qsos = qsos;
    options.From = std::chrono::sys_days{std::chrono::year{2000} / 1 / 1};
    const SampleData::TSampleLog sample = SampleData::GenerateSampleLog(options);
    TLogbook logbook(path);
    logbook.AddQsos(ReadAdifQsos(SampleData::WriteLogbookAdif(sample), u"Main", "sample").Qsos);

    TLogTableModel log;
    TLogFilterModel shown(log, nullptr);
    QTableView table;
    table.setModel(&shown);
    table.setSortingEnabled(true);
    TColumnLayout columns(table, log);
    table.sortByColumn(TLogTableModel::Date, Qt::DescendingOrder);

    const std::size_t before = HeapInUse();
    Measure(
        "read", [&] { log.Load(logbook, u"Main", TLogReading::KeepMarks); }, shown);
    const std::size_t after = HeapInUse();
    Measure(
        "fit-columns", [&] { columns.Fit(); }, shown);
    // What a verification does to the marks: every other QSO's uploaded mark turned over.
    logbook.Execute({TSqlStatementKind::Update,
                     u"UPDATE LOGS SET LOTWSENT = 1 - LOTWSENT WHERE ID % 2 = 0",
                     {}});
    Measure(
        "read-after-verification", [&] { log.Load(logbook, u"Main", TLogReading::MarkChanges); },
        shown);
    std::printf("window changed qsos=%ld\n", log.ChangedCount());
    const std::string call = sample.Qsos[qsos / 2].Call;
    for (std::size_t typed = 1; typed <= call.size() && typed <= 3; ++typed)
        Measure(("find-" + std::to_string(typed) + "-characters").c_str(),
                [&] {
                    shown.SetCallText(QString::fromStdString(call.substr(0, typed)));
                    (void)shown.ShownCounts();
                },
                shown);
    Measure(
        "clear-find",
        [&] {
            shown.SetCallText({});
            (void)shown.ShownCounts();
        },
        shown);
    Measure(
        "changed-only",
        [&] {
            shown.SetChangedOnly(true);
            (void)shown.ShownCounts();
        },
        shown);
    std::printf("window rows-memory MB=%.1f\n",
                static_cast<double>(after - before) / (1024.0 * 1024.0));
    std::filesystem::remove(path);
    return 0;
}
