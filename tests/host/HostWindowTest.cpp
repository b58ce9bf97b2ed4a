// The reference host's window as an operator uses it: the newest QSO first in columns that fit
// their content, finding a call as one types, the hint in an empty log, the logbook and layout
// kept from one start to the next, and, after a verification from the Plugins menu against the
// loopback report service, the changed QSOs marked and the report records not in the log listed,
// saved as ADIF, imported by "refhost import" and into the log.
//
// REFHOST_WINDOW_PICTURES=DIR keeps the windows' pictures in DIR (run under Xvfb with
// QT_QPA_PLATFORM=xcb for the real look); refhost.png is the README's.
#include "Host/App/HostWindow.h"
#include "Host/AdifFiles/AdifImport.h"
#include "Host/App/ColumnLayout.h"
#include "Host/App/Commands.h"
#include "Host/App/DialogDriver.h"
#include "Host/App/LogbookPicker.h"
#include "Host/App/Session.h"
#include "Host/Errors/HostError.h"

#include "Platform/IniFile.h"
#include "Platform/Locale.h"

#include "Tools/SampleData/LotwReport.h"
#include "Tools/SampleData/SampleLog.h"

#include "tests/host/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace RefHost {
namespace {

namespace fs = std::filesystem;

constexpr char VerifyCaption[] = "Verify logbook with LotW user inbox";

// Keeps the picture of `widget` as DIR/`name` when REFHOST_WINDOW_PICTURES names DIR.
void KeepPicture(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("REFHOST_WINDOW_PICTURES")) {
        QTest::qWait(300); // drawn
        EXPECT_TRUE(widget.grab().save(QString::fromLocal8Bit(folder) + "/" + name)) << name;
    }
}

// Answers the next modal window of type TModal with `answer`, once it shows.
template <class TModal> void AnswerModal(std::function<void(TModal&)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer = std::move(answer)] {
        if (auto* modal = qobject_cast<TModal*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(*modal);
        }
    });
    poll->start(20);
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

class HostWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Left to the process's end: the input devices that QTest makes outlive it.
        if (QApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "HostWindowTest";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }

    // Adds the QSOs of ADIF `text` to the log Main of the logbook `path`.
    static void Import(const std::string& path, const std::string& adif) {
        TLogbook logbook(path);
        logbook.AddQsos(ReadAdifQsos(adif, u"Main", "sample").Qsos);
    }

    static SampleData::TSampleLog Sample(std::size_t qsos, std::uint32_t seed) {
        SampleData::TSampleOptions options;
        options.Qsos = qsos;
        options.Seed = seed;
        return SampleData::GenerateSampleLog(options);
    }

    std::string LogbookPath() const { return Dir.File("log.sqlite"); }
    std::string SettingsPath() const { return Dir.File("app/refhost.ini"); }

    // The session refhost gui starts with `extra` options, the test's folders and the built
    // plug-in.
    std::unique_ptr<TSession> Session(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> words = {"--app-dir",          Dir.File("app"), "--download-dir",
                                          Dir.File("download"), "--settings",    SettingsPath(),
                                          "--operator",         "DL1ABC",        "--plugin",
                                          CORVANE_PLUGIN_PATH};
        words.insert(words.end(), extra.begin(), extra.end());
        std::set<std::string> valued = TSession::ValuedOptions();
        valued.merge(TSession::TestBenchOptions());
        const TOptions options = TOptions::Parse(words, valued, {});
        return std::make_unique<TSession>(TSession::Plan(options, Dir.File("app")), Events,
                                          TLogListing::Listed);
    }

    static QTableView& Table(THostWindow& window) {
        return *window.findChild<QTableView*>(QStringLiteral("logTable"));
    }
    static QLineEdit& Find(THostWindow& window) {
        return *window.findChild<QLineEdit*>(QStringLiteral("findCall"));
    }
    static QString Cell(QTableView& table, int row, int column) {
        return table.model()->index(row, column).data().toString();
    }

    TTempDir Dir;
    TSessionEvents Events;

    void SetUp() override {
        fs::create_directories(Dir.File("app"));
        fs::create_directories(Dir.File("download"));
    }
};

TEST_F(HostWindowTest, ShowsTheNewestQsoFirstInColumnsThatFitTheirContent) {
    const SampleData::TSampleLog sample = Sample(60, 5);
    Import(LogbookPath(), SampleData::WriteLogbookAdif(sample));
    // A long call sign and an eight-character grid square, confirmed.
    Import(LogbookPath(), "<CALL:13>VP2V/DL1ABC/P<QSO_DATE:8>20240315<TIME_ON:4>1200<BAND:3>20M"
                          "<MODE:3>FT8<GRIDSQUARE:8>EN80XS12<LOTW_QSL_RCVD:1>Y"
                          "<LOTW_QSLRDATE:8>20240320<EOR>");
    TLogbook logbook(LogbookPath());
    THostWindow window(logbook, u"Main", "Main", TLogListing::Listed, SettingsPath());
    window.show();
    QTableView& table = Table(window);
    QHeaderView& header = *table.horizontalHeader();

    EXPECT_EQ(header.sortIndicatorSection(), TLogTableModel::Date);
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::DescendingOrder);
    ASSERT_EQ(table.model()->rowCount(), 61);
    for (int row = 1; row < 61; ++row)
        ASSERT_GE(Cell(table, row - 1, TLogTableModel::Date),
                  Cell(table, row, TLogTableModel::Date));
    EXPECT_EQ(Cell(table, 0, TLogTableModel::Date).left(10),
              QString::fromStdString(SampleData::AdifDate(sample.Qsos.back().Time))
                  .insert(4, '-')
                  .insert(7, '-'));

    // No value is cut, even in bold as a changed value shows; no column holds more than its
    // title or values need.
    QFont bold = table.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int columnsWidth = 0;
    for (int column = 0; column < TLogTableModel::Columns; ++column) {
        SCOPED_TRACE(column);
        int widest = 0;
        for (int row = 0; row < table.model()->rowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(Cell(table, row, column)));
        EXPECT_GE(table.columnWidth(column), widest);
        EXPECT_GE(table.columnWidth(column), header.sectionSizeHint(column));
        EXPECT_LE(table.columnWidth(column), std::max(widest, header.sectionSizeHint(column)) + 12);
        columnsWidth += table.columnWidth(column);
    }
    EXPECT_LT(columnsWidth, table.viewport()->width()); // the rest of the room stays free
}

TEST_F(HostWindowTest, FindsACallAsOneTypesWithTheCountsOfWhatIsShown) {
    const SampleData::TSampleLog sample = Sample(300, 11);
    Import(LogbookPath(), SampleData::WriteLogbookAdif(sample));
    TLogbook logbook(LogbookPath());
    THostWindow window(logbook, u"Main", "Main", TLogListing::Listed, SettingsPath());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTableView& table = Table(window);
    // Part of a call sign of the log, typed in lower case.
    const std::string part = sample.Qsos[17].Call.substr(1, 2);
    long shown = 0, uploaded = 0;
    for (const auto& qso : sample.Qsos)
        if (qso.Call.find(part) != std::string::npos) {
            ++shown;
            uploaded += qso.MarkedBefore;
        }
    ASSERT_LT(shown, 300);

    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(Find(window).hasFocus());
    QTest::keyClicks(&Find(window), QString::fromStdString(part).toLower());

    ASSERT_EQ(table.model()->rowCount(), shown);
    for (int row = 0; row < shown; ++row)
        EXPECT_TRUE(Cell(table, row, TLogTableModel::Call).contains(QString::fromStdString(part)));
    EXPECT_TRUE(window.CountsText().startsWith(
        QStringLiteral("%1 of 300 QSOs shown   |   uploaded to LoTW: %2   |")
            .arg(shown)
            .arg(uploaded)))
        << window.CountsText().toStdString();
    KeepPicture(window, "filtered.png");

    QTest::keyClick(&Find(window), Qt::Key_Escape);
    EXPECT_TRUE(Find(window).text().isEmpty());
    EXPECT_EQ(table.model()->rowCount(), 300);
    EXPECT_TRUE(window.CountsText().startsWith("300 QSOs   |"))
        << window.CountsText().toStdString();
}

TEST_F(HostWindowTest, AnEmptyLogSaysHowToFillIt) {
    TLogbook logbook(LogbookPath());
    THostWindow window(logbook, u"Main", "Main", TLogListing::Listed, SettingsPath());
    window.show();
    auto* hint = window.findChild<QLabel*>(QStringLiteral("emptyLogHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_FALSE(Table(window).isVisible());
    QTextDocument text;
    text.setHtml(hint->text());
    for (const char* way : {"File > Import ADIF...", "File > Open logbook..."})
        EXPECT_TRUE(text.toPlainText().contains(QLatin1String(way)))
            << way << " in " << text.toPlainText().toStdString();
    EXPECT_TRUE(text.toPlainText().contains(QString::fromStdString(LogbookPath())));
    KeepPicture(window, "empty.png");

    Import(LogbookPath(), SampleData::WriteLogbookAdif(Sample(5, 1)));
    window.Reload();
    EXPECT_FALSE(hint->isVisible());
    EXPECT_TRUE(Table(window).isVisible());
}

TEST_F(HostWindowTest, OpensTheLogbookAndLayoutOfTheLastStart) {
    const std::string other = Dir.File("other.sqlite");
    Import(other, SampleData::WriteLogbookAdif(Sample(20, 2)));
    {
        auto first = Session({"--db", other, "--log", "Main"});
        THostWindow& window = first->Window();
        window.RememberLogbook();
        window.show();
        // The user sorts by call and widens the grid column.
        Table(window).horizontalHeader()->setSortIndicator(TLogTableModel::Call,
                                                           Qt::AscendingOrder);
        Table(window).horizontalHeader()->resizeSection(TLogTableModel::Grid, 150);
        window.close();
    }
    // The next start without a logbook opens that one, with that layout; the grid column keeps
    // the user's width when the log is read again.
    auto next = Session();
    THostWindow& window = next->Window();
    window.Reload();
    EXPECT_EQ(next->Logbook().Path(), other);
    EXPECT_EQ(Table(window).model()->rowCount(), 20);
    QHeaderView& header = *Table(window).horizontalHeader();
    EXPECT_EQ(header.sortIndicatorSection(), TLogTableModel::Call);
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_LE(Cell(Table(window), 0, TLogTableModel::Call),
              Cell(Table(window), 1, TLogTableModel::Call));
    EXPECT_EQ(header.sectionSize(TLogTableModel::Grid), 150);
    // The File menu lists it among the recent logbooks; a logbook given on the command line
    // comes first once opened.
    EXPECT_EQ(TLogbookHistory(SettingsPath()).Recent(),
              (std::vector<TLogbookChoice>{{other, "Main"}}));
    Import(LogbookPath(), SampleData::WriteLogbookAdif(Sample(3, 4)));
    Session({"--db", LogbookPath(), "--log", "Main"})->Window().RememberLogbook();
    EXPECT_EQ(TLogbookHistory(SettingsPath()).Recent(),
              (std::vector<TLogbookChoice>{{LogbookPath(), "Main"}, {other, "Main"}}));
    fs::remove(LogbookPath());
    EXPECT_EQ(SessionLogbook(std::nullopt, std::nullopt, TLogbookHistory(SettingsPath()), "new"),
              (TLogbookChoice{other, "Main"})); // a logbook that is gone is passed over
}

TEST_F(HostWindowTest, OpeningALogbookReadsItsLogsAndLeavesOtherFilesAsTheyWere) {
    Import(LogbookPath(), SampleData::WriteLogbookAdif(Sample(5, 1)));
    {
        TLogbook logbook(LogbookPath());
        logbook.AddQsos(
            ReadAdifQsos(SampleData::WriteLogbookAdif(Sample(3, 2)), u"Contest", "").Qsos);
    }
    EXPECT_EQ(LogKeysOf(LogbookPath()), (std::vector<std::string>{"Contest", "Main"}));

    // A text file and another program's database are no logbooks, and stay as they were.
    const std::string text = Dir.File("notes.sqlite");
    std::ofstream(text) << "73 de DL1ABC\n";
    const std::string foreign = Dir.File("other program.db");
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.c_str(), &database), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(database, "CREATE TABLE CONTACTS (CALL TEXT)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(database);
    for (const std::string& path : {text, foreign}) {
        const std::string before = ReadFile(path);
        EXPECT_THROW(LogKeysOf(path), EHostError) << path;
        EXPECT_EQ(ReadFile(path), before) << path;
    }
}

// A verification from the window's Plugins menu against the loopback report service.
class WindowVerification : public HostWindowTest {
protected:
    // Serves `report` over HTTP on 127.0.0.1 and points the plug-in at it.
    void Serve(const std::string& report) {
        std::ofstream(Dir.File("served.adi"), std::ios::binary) << report;
        FService = std::make_unique<TChildProcess>(
            std::vector<std::string>{REPORT_FIXTURE_PATH, "--report", Dir.File("served.adi"),
                                     "--idle", "60", "--limit", "300"});
        const std::string line = FService->ReadLine();
        ASSERT_TRUE(line.starts_with("port=")) << line;
        Platform::TIniFile settings(Platform::Utf8ToUtf16(SettingsPath()));
        ASSERT_EQ(settings.WriteString(u"LotW Inbox", u"Resource",
                                       Platform::Utf8ToUtf16("http://127.0.0.1:" + line.substr(5) +
                                                             "/lotwuser/lotwreport.adi")),
                  0);
    }

    // Chooses the verification in the Plugins menu and runs it over the whole log.
    void Verify(THostWindow& window) {
        TDialogScript script;
        script.Login = QStringLiteral("me");
        script.Password = QStringLiteral("pw");
        script.EmptyFrom = script.EmptyUntil = true;
        TDialogDriver driver(script, {});
        QAction* command = nullptr;
        for (QAction* menu : window.menuBar()->actions())
            if (menu->text() == QStringLiteral("&Plugins"))
                for (QAction* item : menu->menu()->actions())
                    if (item->text() == QLatin1String(VerifyCaption))
                        command = item;
        ASSERT_NE(command, nullptr);
        driver.Arm();
        command->trigger();
        // The command has returned once the dialog was seen: it runs inside the event that
        // waiting processes.
        const bool ended = QTest::qWaitFor(
            [&] { return driver.DialogSeen() && QApplication::activeModalWidget() == nullptr; },
            120000);
        driver.Disarm();
        ASSERT_TRUE(ended) << "the verification dialog did not open";
        ASSERT_TRUE(driver.Problem().isEmpty()) << driver.Problem().toStdString();
    }

    // The records of `sample`'s report that name no QSO of its log.
    static std::vector<SampleData::TReportRecord> Strangers(const SampleData::TSampleLog& sample) {
        std::set<std::string> logged;
        for (const auto& qso : sample.Qsos)
            logged.insert(qso.Call);
        std::vector<SampleData::TReportRecord> strangers;
        for (const auto& record : sample.Records)
            if (!logged.contains(record.Call))
                strangers.push_back(record);
        return strangers;
    }

    std::unique_ptr<TChildProcess> FService;
};

TEST_F(WindowVerification, MarksTheQsosItChangedUntilTheNextVerification) {
    const SampleData::TSampleLog sample = Sample(150, 3);
    Import(LogbookPath(), SampleData::WriteLogbookAdif(sample));
    Serve(SampleData::WriteLotwReport(sample.Header, sample.Records));
    auto session = Session({"--db", LogbookPath(), "--log", "Main"});
    THostWindow& window = session->Window();
    window.resize(1100, 640);
    window.show();
    session->Start();
    // A folder where the plug-in would keep the report: the run goes on without it.
    fs::create_directories(Dir.File("download/Corvane.adi"));

    Verify(window);

    // A QSO changes when its mark changes or the report brings a confirmation, grid or IOTA.
    std::set<std::string> changed;
    for (const auto& qso : sample.Qsos)
        if (qso.MarkedBefore != qso.Listed || qso.Confirmed || !qso.GridSquare.empty() ||
            !qso.Iota.empty())
            changed.insert(qso.Call + SampleData::AdifDate(qso.Time) +
                           SampleData::AdifTime(qso.Time));
    ASSERT_GT(changed.size(), 0u);
    ASSERT_LT(changed.size(), sample.Qsos.size());
    EXPECT_EQ(window.VerificationText(),
              QStringLiteral("verification: %1 QSOs changed, %2 records not in the log")
                  .arg(changed.size())
                  .arg(sample.Unmatched));
    QTableView& table = Table(window);
    auto* changedOnly = window.findChild<QCheckBox*>(QStringLiteral("changedOnly"));
    ASSERT_TRUE(changedOnly->isEnabled());
    changedOnly->setChecked(true);
    ASSERT_EQ(table.model()->rowCount(), static_cast<int>(changed.size()));
    for (int row = 0; row < table.model()->rowCount(); ++row) {
        const QString date =
            Cell(table, row, TLogTableModel::Date).remove('-').remove(' ').remove(':');
        EXPECT_TRUE(
            changed.contains((Cell(table, row, TLogTableModel::Call) + date).toStdString()));
        EXPECT_TRUE(table.model()->index(row, 0).data(Qt::BackgroundRole).isValid());
    }
    EXPECT_TRUE(
        window.CountsText().startsWith(QStringLiteral("%1 of 150 QSOs shown").arg(changed.size())));
    changedOnly->setChecked(false);
    // The README's picture: the log after a verification, narrowed to calls with a digit 2.
    QTest::keyClicks(&Find(window), QStringLiteral("2"));
    KeepPicture(window, "refhost.png");
    QTest::keyClick(&Find(window), Qt::Key_Escape);

    // Without the report, which the plug-in could not keep, the records are listed as its error
    // log gives them, and can be neither saved nor imported.
    window.ShowMissingRecords();
    auto* list = window.findChild<QTableWidget*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rowCount(), static_cast<int>(sample.Unmatched));
    EXPECT_FALSE(list->window()->findChild<QPushButton*>(QStringLiteral("saveAdif"))->isEnabled());
    KeepPicture(*list->window(), "not-in-log-without-report.png");
    list->window()->close();

    // Marks stay over a reading of the log that no verification caused; the next verification,
    // which finds nothing to change, clears them.
    window.Reload();
    EXPECT_EQ(window.VerificationText().section(',', 0, 0),
              QStringLiteral("verification: %1 QSOs changed").arg(changed.size()));
    Verify(window);
    EXPECT_EQ(window.VerificationText(),
              QStringLiteral("verification: 0 QSOs changed, %1 records not in the log")
                  .arg(sample.Unmatched));
    EXPECT_TRUE(session->Stop());
}

TEST_F(WindowVerification, ListsTheRecordsNotInTheLogToSaveAndImport) {
    const SampleData::TSampleLog sample = Sample(150, 9);
    const std::vector<SampleData::TReportRecord> strangers = Strangers(sample);
    ASSERT_EQ(strangers.size(), sample.Unmatched);
    Import(LogbookPath(), SampleData::WriteLogbookAdif(sample));
    const std::string report = SampleData::WriteLotwReport(sample.Header, sample.Records);
    Serve(report);
    // Another verification's report, kept in the download folder before this run.
    const std::string earlier = Dir.File("download/lotwreport.adi");
    const SampleData::TSampleLog other = Sample(40, 10);
    std::ofstream(earlier) << SampleData::WriteLotwReport(other.Header, other.Records);
    fs::last_write_time(earlier, fs::file_time_type::clock::now() - std::chrono::hours(2));
    auto session = Session({"--db", LogbookPath(), "--log", "Main"});
    THostWindow& window = session->Window();
    window.show();
    session->Start();

    // The plug-in keeps the run's report in the download folder, beside the older one.
    Verify(window);
    window.ShowMissingRecords();

    auto* list = window.findChild<QTableWidget*>();
    ASSERT_NE(list, nullptr);
    QWidget& missing = *list->window();
    ASSERT_EQ(list->rowCount(), static_cast<int>(strangers.size()));
    long confirmed = 0;
    for (std::size_t i = 0; i < strangers.size(); ++i) {
        const SampleData::TReportRecord& record = strangers[i];
        const int row = static_cast<int>(i);
        EXPECT_EQ(list->item(row, 0)->text().toStdString(), record.Call);
        EXPECT_EQ(list->item(row, 1)->text().remove('-').remove(' ').remove(':').toStdString(),
                  record.QsoDate + record.TimeOn);
        EXPECT_EQ(list->item(row, 4)->text().isEmpty(), !record.Confirmed);
        confirmed += record.Confirmed;
    }
    KeepPicture(missing, "not-in-log.png");

    // Save as ADIF..., then refhost import of that file into another logbook.
    const std::string saved = Dir.File("not-in-log.adi");
    AnswerModal<QFileDialog>([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(saved));
        static_cast<QDialog&>(dialog).accept(); // QFileDialog's own is protected
    });
    missing.findChild<QPushButton*>(QStringLiteral("saveAdif"))->click();
    ASSERT_TRUE(fs::exists(saved));
    const std::string fresh = Dir.File("fresh.sqlite");
    ASSERT_EQ(
        RunImport(TOptions::Parse({"--db", fresh, "--log", "Main", saved}, {"db", "log"}, {})), 0)
        << ReadFile(saved);
    std::vector<TQsoRecord> imported;
    TLogbook(fresh).ForEachQso(u"Main", [&](const TQsoRecord& qso) { imported.push_back(qso); });
    ASSERT_EQ(imported.size(), strangers.size());
    for (const TQsoRecord& qso : imported) {
        const auto record = std::find_if(strangers.begin(), strangers.end(), [&](const auto& r) {
            return Platform::Utf8ToUtf16(r.Call) == qso.Call;
        });
        ASSERT_NE(record, strangers.end());
        EXPECT_TRUE(qso.LotwSent);
        EXPECT_EQ(qso.LotwRcvd, record->Confirmed);
        EXPECT_EQ(qso.LotwRcvdDate.has_value(), record->Confirmed);
        EXPECT_EQ(qso.GridSquare, Platform::Utf8ToUtf16(record->GridSquare));
    }

    // Import into this log..., after a question that says how many.
    QString question;
    AnswerModal<QMessageBox>([&](QMessageBox& box) {
        question = box.text();
        box.button(QMessageBox::Yes)->click();
    });
    missing.findChild<QPushButton*>(QStringLiteral("importIntoLog"))->click();
    EXPECT_TRUE(
        question.startsWith(QStringLiteral("Import %1 QSOs into log Main?").arg(strangers.size())))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("%1 of them as confirmed").arg(confirmed)))
        << question.toStdString();
    EXPECT_EQ(Table(window).model()->rowCount(),
              static_cast<int>(sample.Qsos.size() + strangers.size()));
    long uploaded = 0;
    TLogbook(LogbookPath()).ForEachQso(u"Main", [&](const TQsoRecord& qso) {
        uploaded += qso.LotwSent;
    });
    EXPECT_EQ(uploaded, static_cast<long>(sample.Listed + strangers.size()));
    EXPECT_TRUE(session->Stop());
}

} // namespace
} // namespace RefHost
