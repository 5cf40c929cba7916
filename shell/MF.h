// The main window: owner of the two connections, the shared queries and the
// public settings that every form reads through the global MF. Its creation
// is the program's start-up.
#pragma once

#include "platform/db/Db.h"
#include "platform/ui/Guard.h"
#include "shell/StatusBar.h"
#include "shell/core/CompanySettings.h"
#include "shell/core/Context.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QMenuBar;
class QTimer;
class QToolBar;

namespace vui {
class Form;
class MainArea;
}

class TMF : public QMainWindow, public core::CompanySettings, public core::OperatorRights {
    Q_OBJECT
public:
    explicit TMF(QWidget* parent = nullptr);
    ~TMF() override;

    // ---- connections and shared components
    vdb::Connection MyConnection1;   // company database
    vdb::Connection MyConnection2;   // operators database
    vdb::Query MyQuery1{MyConnection1}, MyQuery2{MyConnection1}, MyQuery3{MyConnection1},
        MyQuery4{MyConnection1}, MyQuery5{MyConnection1}, MyQuery6{MyConnection1},
        MyQuery8{MyConnection1}, MyQuery9{MyConnection1};
    vdb::Query MyQuery7{MyConnection2}, MyQueryEmail{MyConnection2}, MyQuerymail{MyConnection2};
    vdb::StoredProc MyStoredProc1{MyConnection1};

    // ---- configuration and connection settings
    QString ClientName;
    QString MainServer, MainDBuser, Mainpassword, MainPort;
    QString GenxDataBase;
    QString GenVTXDataBase;
    bool IsVudServer = false;
    QString GenTempFileNo;
    QString GenTempInvFileName, GenTempCurrInvFileName, GentempTR, GenTempProforma,
        GenTempurProforma, GenTempCompromise, GenMmovement;
    QString GenPasswordField;
    QString GenPCName;
    QDateTime ServerDate;
    QString ShortDateFormat;

    // ---- company settings (geninfo) and the chart defaults: the fields of
    // core::CompanySettings, which this window inherits (GenCompID, GenAT1,
    // GenxCurr, GenDecimalplaces, GenAccLevel, GenClientCode, ...).

    // ---- operator (filled by the login)
    QString OperatorIDNo;
    int OperatorLevel = 0;
    QString GenUserSign;
    int GenOfficeID = 0;
    QString GenBranchName, wjobtitle, wName, wserver, wport, wuser, wpassword;
    // 0 none, 1 implicit, 2 required, 3 explicit TLS.
    int WUseTLS = 0;
    int wSSLVersion = 0, wAuthType = 0;

    // ---- capability flags: the fields of core::OperatorRights, which this
    // window inherits (IsVantoroAdmin, CashInv, ..., CanReconciliation).

    // ---- visual style
    QString xxStyleName;
    bool xxApplyMenus = false, xxApplyDialogs = false;

    // Stay 0 for the whole run: no part of the program assigns them.
    int SysLevel = 0, receiptAuto = 0, GenuserID = 0;

    // ---- components of the window
    TStatusBar* SB1 = nullptr;
    TStatusBar* SB2 = nullptr;
    QToolBar* tlb1 = nullptr;
    QTimer* Timer1 = nullptr;
    vui::MainArea* area = nullptr;
    QLabel* lbl1 = nullptr;
    qint64 LastActivityTick = 0;

    // ---- the operator context of the window-free code
    // Built from the fields above: the company connection, the operator,
    // the workstation and the company settings. The login rebuilds it after
    // it has set the operator (and switched the database); since forms and
    // tests still assign those fields directly (the company data form, the
    // test main window), every read rebuilds it from them too, so the
    // context never lags behind them.
    const core::Context& context();
    void RefreshContext();

    // ---- interfaces
    void FormCreate(QObject* Sender);
    QDateTime GetServerDateTime() const;
    // The amount in words in Arabic with the names of the currency `xcurrSymbol`
    // (read from currnsz on the company connection).
    QString Convert_Number_To_Money_Word(const QString& X, const QString& xcurrSymbol);
    static QString GetAppVersion();
    void SetStyleFromINIFile();
    void GetStylesName(QListWidget* list);

    // Fills the company settings from an open "Select * From geninfo". At
    // start-up every column is copied; when the company data form closes only
    // those that take effect at once.
    void LoadCompanySettings(const vdb::Query& geninfo, bool onFormClose = false);
    // The account prefixes and fixed accounts that follow from the chart's depth.
    void SetChartDefaults(int depth);
    // The start-up after the login: computer name, chart depth and defaults,
    // the operator's rights, the start-up date.
    void FinishStartup();

    // Store a picture file chosen by the operator as the company logo
    // (`complogo`) or the company's QR code (`complogoqr`): PNG, JPEG or BMP,
    // its bytes unchanged, in place of the picture stored before.
    void upload_logopic();
    void upload_QRpic();

    // ---- menus and rights
    QMenuBar* MainMenu1 = nullptr;
    QAction* menuItem(const QString& name) const;   // a menu item or sub-menu by its name
    QStringList menuItemNames() const;
    void setMenuItemEnabled(const QString& name, bool enabled);
    // Enables the item when `granted`, otherwise greys it saying which right
    // of the rights column `column` it wants (hovered or clicked).
    void setMenuItemRight(const QString& name, bool granted, int column);
    bool menuItemEnabled(const QString& name) const;
    // The item and every menu above it are enabled (visibility does not matter).
    bool menuItemReachable(const QString& name) const;
    void Load_Rights(const QString& usrid, const QString& DB);
    void Disable_All_Menus();
    void EnableAllMenus();
    // The general accounts belong to branch 99: shown while the operator
    // works in it (logged in there or moved there), hidden elsewhere.
    void ShowBranchMenus();
    // Clears every capability flag and hides the administrator menu; a login
    // calls it before the new operator's rights are applied.
    void ResetRightsForLogin();
    // The rights of the operator in SB1 panel 9: everything for "0000",
    // otherwise the operator's row for the current database.
    void ApplyOperatorRights();

    // ---- menu handlers and form opening
    // Runs a menu item as a click on it: its audit row, its conditions, its form.
    void MenuItemClick(const QString& name);
    // A toolbar button (btn3 ... btn10): runs its item when the item and its
    // top menu are enabled; the exit button always.
    void ToolButtonClick(const QString& button);
    // Opens a form by class name, embedded or modal; null when the class is
    // not built or the form was modal (freed again).
    vui::Form* OpenForm(const QString& className, bool modal = false);
    // Logout: the menus are off while the login is shown; the new operator's
    // rights apply after it.
    void A5Click();
    // Closes every embedded form as its own close would (asking about
    // unsaved work where a form asks); false when one of them stays open.
    bool CloseOpenForms();
    // Every menu item back to its enabled state of the design.
    void RestoreDesignedMenuStates();
    void A6Click();
    // Ends the program after the operator confirmed it: through the closing
    // form, which writes the daily dump. A close that failed leaves the
    // window as it was.
    void CloseProgram();
    // The operator's rights reloaded for the current database (after the
    // database switch and the rights editor): everything for "0000".
    void ReloadRights();

    // ---- idle exit
    // Ten minutes without the mouse or the keyboard end the program.
    static constexpr quint32 IdleLimitMs = 600000;
    // Every message the application takes from its queue passes here; the
    // mouse and the keyboard count as activity.
    void ApplicationEvents1Message(QEvent* event);
    void Timer1Timer();

    // What an unhandled error of a handler shows: the error's text in an error
    // box, and a line in the log.
    static void ApplicationException(const std::exception& e);
    // Runs a handler's work under the ui layer's guard: an error is shown and
    // logged, and the form goes on. Signal handlers get the guard from
    // vui::connect; this serves work started elsewhere.
    template <class F>
    static void Guarded(F&& work)
    {
        vui::runGuarded(std::forward<F>(work));
    }

    // The database password of both connections: $VANTORO_DB_PASSWORD, or the
    // first line of "C:\Vantoro\Vantoro.pwd" when only its owner can read it.
    static QString InstallationPassword();
    // The password of a mail account kept in the program's ini file
    // ([Mail] or [Reminder]): used only when no one but the file's owner may
    // read it, as the password file; otherwise empty, with a log line.
    static QString IniPassword(const QString& group);

    // Where start-up ended; the tests and the login read it.
    enum class StartupStage { NotRun, Ended, LoginPending, Done };
    StartupStage startupStage() const { return startupStage_; }
    // Not 0 when start-up ended the program for a fault of the workstation's
    // set-up (configuration, password file, connection): the program's exit
    // code, so that a script or service that starts it sees the failure.
    int startupExitCode() const { return startupExitCode_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // A key that the form with the focus left unused: the menu's shortcut.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildToolbarAndShortcuts();
    bool closing_ = false;
    QHash<QString, QAction*> menuItems_;
    QHash<QString, bool> menuEnabled_;
    bool ReadKrmConfig(const QString& path);
    bool ReadVantoroConfig(const QString& path);
    void SetScratchTableNames();
    void UploadPicture(const QString& table, const QString& column);
    StartupStage startupStage_ = StartupStage::NotRun;
    int startupExitCode_ = 0;
    // Writes the log line, ends the program and keeps a non-zero exit code.
    void failStartup(const QString& logLine);
    core::Context context_;
};

extern QPointer<TMF> MF;

// The operator's context of the main window (connections, operator, rights,
// company settings), for the forms and routines that work with the main
// window; std::logic_error without one. The one place that asks whether
// there is a main window.
const core::Context& mainContext();
// The main window itself, for what is not on the context yet.
TMF& mainWindow();
// Its company and operators connections.
vdb::Connection& companyConnection();
vdb::Connection& operatorsConnection();

// Reads a configuration file line by line; lines missing at the end read as empty.
QStringList ReadConfigLines(const QString& path, int count);
// The operators database for a company database named in "C:\Vantoro\Vantoro.txt":
// "vtx" for names that begin with "qorv" (case-sensitive, after trimming),
// otherwise the company database itself.
QString OperatorsDatabaseFor(const QString& companyDatabase);
