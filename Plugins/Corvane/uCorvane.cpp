/*
 * The verification dialog. On activation it loads the login, password and resource from the
 * settings file, and the log's first and last QSO dates from the host database. The OK click runs
 * a TVerificationRun, and closing the dialog writes the settings back. The module-wide run flag
 * ties these together: it is set for the length of a run and then holds the run's result.
 * CheckActions reads it to enable OK, and FormClose saves only while it is set. The progress and
 * log helpers pump the message loop so the dialog keeps repainting during a run.
 */
#include "Plugins/Corvane/uCorvane.h"

#include "Base/Exceptions.h"
#include "Platform/Files.h"
#include "Platform/Locale.h"
#include "Plugins/Corvane/HostCalls.h"
#include "Plugins/Corvane/HttpTransport.h"
#include "Plugins/Corvane/VerificationRun.h"
#include "Plugins/Corvane/uCommFunc.h"
#include "Plugins/Corvane/uCorvaneLayout.h"
#include "Toolkit/Application.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

namespace {

// Shared by every dialog of this module. FormActivate clears it each time the dialog is shown.
bool RunFlag = false;

} // namespace

bool RunFlagSet() {
    return RunFlag;
}

void SetRunFlag(bool set) {
    RunFlag = set;
}

namespace {

// Keys in the dialog's settings section, used both for reading and for writing.
constexpr std::u16string_view kLoginKey = u"Login";
constexpr std::u16string_view kPasswordKey = u"Password";
constexpr std::u16string_view kResourceKey = u"Resource";

// The hourglass over every window of the plug-in for the life of the object.
class TBusyPointer {
public:
    // Held as a const local in dbtUpdateClickOk, so the cursor is restored even when the run
    // throws.
    TBusyPointer() { Toolkit::Application().SetCursor(Toolkit::TCursor::HourGlass); }
    ~TBusyPointer() { Toolkit::Application().SetCursor(Toolkit::TCursor::Default); }
    TBusyPointer(const TBusyPointer&) = delete;
    TBusyPointer& operator=(const TBusyPointer&) = delete;
};

// The date the host reports for a field, or none when the field holds no value. A date that
// is not a real calendar date is refused by the date field that receives it.
std::optional<Toolkit::TDate> QueryDate(IHostServer& server, LONG query,
                                        std::u16string_view column) {
    const std::optional<THostDateTime> value = GetDateTimeField(server, query, column);
    if (!value)
        return std::nullopt;
    return Toolkit::TDate{value->Year, value->Month, value->Day};
}

// A field with no date gives an empty Text. Otherwise Text is the user's short-date form of the
// same date.
TDateFieldValue DateFieldValue(const Toolkit::TDateField& field) {
    const std::optional<Toolkit::TDate> date = field.Date();
    if (!date)
        return {};
    const auto month = static_cast<unsigned>(date->Month);
    const auto day = static_cast<unsigned>(date->Day);
    return {Platform::FormatShortDate(date->Year, month, day),
            std::chrono::year_month_day{std::chrono::year{date->Year}, std::chrono::month{month},
                                        std::chrono::day{day}}};
}

// CR LF breaks the host's message into lines.
std::u16string MissingTlsLibrariesText(std::u16string_view applicationFolder,
                                       std::u16string_view applicationName) {
    return u"Not found libraries for secure web connection:\r\n"
           u"please put libeay32.dll and ssleay32.dll in application folder\r\n"
           u"\"" +
           std::u16string(applicationFolder) + u"\"\r\nand restart " +
           std::u16string(applicationName) + u" application.";
}

} // namespace

// The reset makes the next File() call open the file at the new path.
void TSettingsStore::Configure(std::u16string path) {
    FPath = std::move(path);
    FFile.reset();
}

// The file is opened at the first use and then kept.
Platform::TIniFile& TSettingsStore::File() {
    if (!FFile)
        FFile.emplace(FPath);
    return *FFile;
}

// Controls are looked up by name in the TFRMCORVANE layout. FormCreate comes last, so the settings
// store is configured before any activation.
TfrmCorvane::TfrmCorvane(ICore* core, TDialogContext context)
    : TForm(core, TFRMCORVANE), edLogin(Control<Toolkit::TEdit>(u"edLogin")),
      edPassword(Control<Toolkit::TEdit>(u"edPassword")),
      cbVisiblePwd(Control<Toolkit::TCheckBox>(u"cbVisiblePwd")),
      dtLogFrom(Control<Toolkit::TDateField>(u"dtLogFrom")),
      dtLogUntil(Control<Toolkit::TDateField>(u"dtLogUntil")),
      lbAcct(Control<Toolkit::TLabel>(u"lbAcct")), lbLog(Control<Toolkit::TLabel>(u"lbLog")),
      grSrvAcc(Control<Toolkit::TGroup>(u"grSrvAcc")),
      grActDates(Control<Toolkit::TGroup>(u"grActDates")),
      mProgress(Control<Toolkit::TMemo>(u"mProgress")),
      psInfo(Control<Toolkit::TStatusPane>(u"psInfo")),
      psProgress(Control<Toolkit::TProgressPane>(u"psProgress")),
      dbtUpdateOk(Control<Toolkit::TButton>(u"dbtUpdateOk")),
      dbtUpdateCancel(Control<Toolkit::TButton>(u"dbtUpdateCancel")), FContext(std::move(context)) {
    dbtUpdateOk.SetOnClick([this] { dbtUpdateClickOk(); });
    dbtUpdateCancel.SetOnClick([this] { dbtUpdateClickCancel(); });
    edLogin.SetOnChange([this] { edLoginChange(); });
    edPassword.SetOnChange([this] { edPasswordChange(); });
    cbVisiblePwd.SetOnClick([this] { cbVisiblePwdClick(); });
    edPassword.SetPasswordChar(PasswordBullet);
    FormCreate();
}

// A null password character shows the text plainly.
void TfrmCorvane::CheckActions() {
    // The login is looked at only when no run holds the flag, the password only when the
    // login passed.
    const bool canVerify = !RunFlag && !IsBlank(edLogin.Text()) && !IsBlank(edPassword.Text());
    dbtUpdateOk.SetEnabled(canVerify);
    edPassword.SetPasswordChar(cbVisiblePwd.Checked() ? u'\0' : PasswordBullet);
    edPassword.Repaint();
}

// The password as it appears on screen: when masked, one mask character per character, so "abc"
// gives three bullets.
std::u16string TfrmCorvane::PasswordShown() const {
    const std::u16string password = edPassword.Text();
    const char16_t mask = edPassword.PasswordChar();
    return mask == u'\0' ? password : std::u16string(password.size(), mask);
}

void TfrmCorvane::ShowProgress(double fraction) {
    // A fraction outside 0 to 1 (or no number at all) would not fit the pane's percentage.
    const double percent = std::trunc(fraction * 100.0);
    // For example, 0.257 gives 25, 1.3 is clamped to 100, and NaN gives 0.
    const auto shown =
        static_cast<std::uint16_t>(std::isnan(percent) ? 0.0 : std::clamp(percent, 0.0, 100.0));
    psProgress.SetPercent(shown);
    // A run moves the bar once per record, thousands of times a second: in between its ends
    // the messages run at the toolkit's interval, which still repaints the bar and answers
    // clicks many times a second. The ends (0 and 1) always let them run, so the bar's last
    // state shows at once.
    if (fraction > 0 && fraction < 1)
        Toolkit::Application().ProcessMessagesAtInterval();
    else
        Toolkit::Application().ProcessMessages();
}

// The whole log is read back and rewritten on each call. Each level indents by 3 spaces, so level
// 2 adds 6. The view scrolls to the last line, and messages are pumped so the line shows during a
// run.
void TfrmCorvane::MsgProgress(int level, std::u16string_view text, bool newLine) {
    std::u16string log = mProgress.Text();
    if (level > 0)
        log.append(static_cast<std::size_t>(level) * 3, u' ');
    log += text;
    mProgress.SetText(log);
    if (newLine)
        mProgress.SetText(mProgress.Text() + u"\r\n");
    mProgress.LineScroll(0, mProgress.LineCount() - 1);
    Toolkit::Application().ProcessMessages();
}

void TfrmCorvane::DoActivate() {
    FormActivate();
}

void TfrmCorvane::DoClose(Toolkit::TCloseAction& action) {
    FormClose(action);
}

// The run gets a factory and makes its transport from the application folder. Its true or false
// result becomes the run flag.
bool TfrmCorvane::RunVerification() {
    return TVerificationRun(*this,
                            [](std::u16string_view applicationFolder) {
                                return CreateHttpTransport(applicationFolder);
                            })
        .Execute();
}

// Throws EInvalidOperation when the context has no kernel. Activation and the OK click both rely
// on it.
IHostKernel& TfrmCorvane::HostKernel() {
    if (!FContext.HostKernel)
        throw EInvalidOperation(u"The dialog has no host kernel.");
    return *FContext.HostKernel.Get();
}

IHostServer& TfrmCorvane::HostServer() {
    if (!FContext.HostServer)
        throw EInvalidOperation(u"The dialog has no host server.");
    return *FContext.HostServer.Get();
}

TDateFieldValue TfrmCorvane::FromField() const {
    return DateFieldValue(dtLogFrom);
}

TDateFieldValue TfrmCorvane::UntilField() const {
    return DateFieldValue(dtLogUntil);
}

void TfrmCorvane::SetStatusText(std::u16string_view text) {
    psInfo.SetCaption(text);
}

void TfrmCorvane::ProcessMessages() {
    Toolkit::Application().ProcessMessages();
}

void TfrmCorvane::FormCreate() {
    // The store opens the file at the first activation.
    iniVerify.Configure(FContext.SettingsPath);
}

// Settings are read again at each activation, so unsaved edits are replaced. Clearing the run flag
// means a close before a run saves nothing. CheckActions comes last, so the OK button reflects the
// loaded fields and the cleared flag.
void TfrmCorvane::FormActivate() {
    mProgress.SetText(u"");
    LoadSettings();
    grSrvAcc.SetCaption(u"ARRL LotW user account");
    lbAcct.SetCaption(FContext.OperatorCall);
    grActDates.SetCaption(u"Activity dates");
    lbLog.SetCaption(GetHostValue(HostKernel(), u"LOG.NAME"));
    LoadLogDates();
    RunFlag = false;
    psInfo.SetCaption(u"");
    ShowProgress(0.0);
    CheckActions();
}

// Resource falls back to DefaultResource only when its key is absent.
void TfrmCorvane::LoadSettings() {
    Platform::TIniFile& settings = iniVerify.File();
    // A key that is present but empty gives the empty text, not the default.
    edLogin.SetText(settings.ReadString(FContext.SettingsSection, kLoginKey, u""));
    edPassword.SetText(settings.ReadString(FContext.SettingsSection, kPasswordKey, u""));
    FContext.Resource =
        settings.ReadString(FContext.SettingsSection, kResourceKey, DefaultResource);
}

// The log's table value is quoted as an SQL literal, so a quote inside it is doubled. Both queries
// share one handle. An empty log gives no MIN or MAX value, and the field gets no date.
void TfrmCorvane::LoadLogDates() {
    IHostServer& server = HostServer();
    const std::u16string logKey = QuotedStr(GetHostValue(HostKernel(), u"LOG.TABLE"));
    TQueryHandle query(server);
    OpenQuery(server, query.Get(),
              u"SELECT MIN(QSODATE) AS MINDATE FROM LOGS WHERE LOGNAME=" + logKey);
    dtLogFrom.SetDate(QueryDate(server, query.Get(), u"MINDATE"));
    CloseQuery(server, query.Get());
    OpenQuery(server, query.Get(),
              u"SELECT MAX(QSODATE) AS MAXDATE FROM LOGS WHERE LOGNAME=" + logKey);
    dtLogUntil.SetDate(QueryDate(server, query.Get(), u"MAXDATE"));
    // The second query is released with the handle.
    query.Free();
}

// Settings are saved only while the flag holds the true result of the last run. If one write
// throws, the writes after it are skipped.
void TfrmCorvane::FormClose(Toolkit::TCloseAction&) {
    if (!RunFlag)
        return;
    try {
        WriteSetting(kResourceKey, FContext.Resource);
        WriteSetting(kLoginKey, edLogin.Text());
        WriteSetting(kPasswordKey, edPassword.Text());
    } catch (...) {
        // Reported, and the dialog closes all the same: a settings file that can never be
        // written must not keep the user from leaving.
        Toolkit::Application().HandleException(std::current_exception());
    }
}

// A non-zero WriteString result is an error code, turned into text for the exception.
void TfrmCorvane::WriteSetting(std::u16string_view key, std::u16string_view value) {
    Platform::TIniFile& settings = iniVerify.File();
    if (const int error = settings.WriteString(FContext.SettingsSection, key, value))
        throw EInOutError(u"Cannot write the settings file \"" + settings.FileName() + u"\": " +
                          Platform::FileErrorText(error));
}

bool TfrmCorvane::TlsLibrariesPresent(std::u16string_view applicationFolder) const {
    if (UpperCaseAscii(FContext.Resource).find(u"HTTPS://") == std::u16string::npos)
        return true;
    const std::u16string folder(applicationFolder);
    return Platform::FileExists(folder + u"\\libeay32.dll") &&
           Platform::FileExists(folder + u"\\ssleay32.dll");
}

// The libraries are checked before the busy cursor is shown. The flag is set before CheckActions,
// so OK is disabled while the run pumps messages and a second click cannot start another run.
// After a run that returns true, the flag stays set and OK stays disabled until the next
// activation. On an exception the flag is cleared, the controls are updated and the exception
// passes on.
void TfrmCorvane::dbtUpdateClickOk() {
    IHostKernel& kernel = HostKernel();
    const std::u16string applicationFolder = GetHostValue(kernel, u"APPPATH");
    const std::u16string applicationName = GetHostValue(kernel, u"APPNAME");
    if (!TlsLibrariesPresent(applicationFolder)) {
        ShowHostMessage(kernel, MissingTlsLibrariesText(applicationFolder, applicationName),
                        u"OpenSSL components needed");
        return;
    }
    const TBusyPointer busy;
    mProgress.SetText(u"");
    RunFlag = true;
    CheckActions();
    try {
        RunFlag = RunVerification();
    } catch (...) {
        RunFlag = false;
        CheckActions();
        throw;
    }
    CheckActions();
}

// Closing this way goes through the same close handling as any other close.
void TfrmCorvane::dbtUpdateClickCancel() {
    Close();
}

void TfrmCorvane::edLoginChange() {
    CheckActions();
}

void TfrmCorvane::edPasswordChange() {
    CheckActions();
}

void TfrmCorvane::cbVisiblePwdClick() {
    CheckActions();
}
