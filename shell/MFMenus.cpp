// The main window's menu bar and the operator's rights on it.
#include "shell/MF.h"
#include "shell/Administrator.h"

#include <QPointer>

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/Authenitication.h"
#include "shell/CloseKRM.h"
#include "shell/DatabaseUpdate.h"
#include "shell/FormTable.h"
#include "shell/LogThread.h"
#include "shell/MenuTree.h"
#include "shell/Trace.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Rights.h"
#include "shell/RightCaptions.h"
#include "platform/win/Desktop.h"
#include "platform/win/Win.h"

#include <QAction>
#include <QIcon>
#include <QStandardPaths>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QSettings>
#include <QUrl>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <QMenu>
#include <QMenuBar>

namespace {

// Which menu items each rights column switches. Columns not listed switch
// nothing; A80-A83, A86-A88 and A99 are capability flags handled apart.
struct RightItems {
    int column;
    const char* items[2];
};

const RightItems rightItems[] = {
    {1, {"AA1"}},  {2, {"AA2"}},  {3, {"AA3"}},  {4, {"AA4"}},  {5, {"AA5"}},  {6, {"AA6"}},
    {7, {"AA7"}},  {8, {"F1"}},   {9, {"F2"}},   {10, {"F3"}},  {11, {"F4"}},  {13, {"F6"}},
    {14, {"C1"}},  {15, {"C2"}},  {16, {"C3", "N170"}}, {17, {"C4", "N171"}}, {18, {"C5"}},
    {19, {"C6"}},  {20, {"C7"}},  {21, {"C8"}},  {22, {"C9"}},  {23, {"C10"}}, {24, {"C11"}},
    {25, {"C12"}}, {26, {"C13"}}, {27, {"S1"}},  {28, {"S2"}},  {29, {"S3"}},  {30, {"S4"}},
    {31, {"S5"}},  {32, {"S6"}},  {33, {"R1"}},  {34, {"R2"}},  {35, {"R3"}},  {36, {"R4"}},
    {39, {"R7"}},  {40, {"R8"}},  {42, {"R10"}}, {43, {"R11"}}, {44, {"R12"}}, {45, {"R13"}},
    {47, {"R15"}}, {48, {"R16"}}, {49, {"R17"}}, {50, {"R18"}}, {51, {"R19"}}, {52, {"R20"}},
    {53, {"N135"}}, {54, {"R22"}}, {55, {"R23"}}, {57, {"R25"}}, {58, {"AC1"}}, {59, {"AC2"}},
    {60, {"AC3"}}, {61, {"AC4", "AC5"}}, {62, {"AC6"}}, {63, {"AC7"}}, {64, {"AC8"}},
    {65, {"V1"}},  {66, {"V2"}},  {67, {"V3"}},  {68, {"V4"}},  {69, {"V5"}},  {70, {"V6"}},
    {71, {"V7"}},  {72, {"V8"}},  {73, {"V9"}},  {74, {"W1"}},  {75, {"W2"}},  {76, {"W3"}},
    {77, {"W4"}},  {78, {"W5"}},  {79, {"W6"}},  {83, {"N65"}}, {84, {"asd1"}},
    {85, {"C15", "C16"}}, {89, {"C14"}},
};

// The hidden menu's items answer a key alone and no rights column switches
// them: each obeys the item whose form it opens, or the administrator's
// level.
struct HiddenItemRule {
    const char* item;
    const char* follows;  // "" for none
    bool administrator;
};

const HiddenItemRule hiddenItemRules[] = {
    {"N6", "R13", false},    // the statement for correction is a customer statement
    {"N313", "N39", false},  // the chart of accounts
    {"N97", "", true},       // the company settings
    {"N108", "W1", false},   // the pilgrimage menu keeps reference lists, as the settings menu does
};

} // namespace

bool operatorIsAdministrator()
{
    return MF->OperatorLevel >= 4 || MF->IsVantoroAdmin || MF->OperatorIDNo == QLatin1String("0000");
}

void TMF::BuildMenus()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QHash<QString, QMenu*> menus;
    for (const MenuItemDef& d : menuItems()) {
        const QString name = QString::fromLatin1(d.name);
        const QString caption = QString::fromUtf8(d.caption);
        QAction* action = nullptr;
        if (d.flags & MenuSubmenu) {
            QMenu* m = new QMenu(caption, this);
            m->setObjectName(name);
            if (*d.parent)
                menus.value(QString::fromLatin1(d.parent))->addMenu(m);
            else
                MainMenu1->addMenu(m);
            menus.insert(name, m);
            action = m->menuAction();
        } else {
            action = new QAction(caption, this);
            menus.value(QString::fromLatin1(d.parent))->addAction(action);
        }
        action->setObjectName(name);
        if (*d.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
        // Shortcuts are answered by the window itself, so that hidden items
        // with a key still work and nothing fires twice.
        action->setShortcutContext(Qt::WidgetShortcut);
        menuItems_.insert(name, action);
        setMenuItemEnabled(name, !(d.flags & MenuOff));
        action->setVisible(!(d.flags & MenuHidden));
    }
}

QAction* TMF::menuItem(const QString& name) const { return menuItems_.value(name); }

namespace {
void followToolButtons(const TMF& mf, const QString& changed);
} // namespace

// Qt reports a hidden action as disabled, while a hidden item of this menu
// keeps an enabled state of its own (its shortcut works when it is enabled):
// the state is kept here and mirrored onto the action.
void TMF::setMenuItemEnabled(const QString& name, bool enabled)
{
    if (QAction* a = menuItems_.value(name)) {
        menuEnabled_.insert(name, enabled);
        vui::enableCommand(a, enabled);
        followToolButtons(*this, name);
    }
}

void TMF::setMenuItemRight(const QString& name, bool granted, int column)
{
    if (QAction* a = menuItems_.value(name)) {
        menuEnabled_.insert(name, granted);
        vui::enableByRight(a, granted, RightCaption(column));
        followToolButtons(*this, name);
    }
}

bool TMF::menuItemEnabled(const QString& name) const { return menuEnabled_.value(name, false); }

QStringList TMF::menuItemNames() const
{
    QStringList names;
    for (const MenuItemDef& d : menuItems())
        names << QString::fromLatin1(d.name);
    return names;
}

bool TMF::menuItemReachable(const QString& name) const
{
    if (!findMenuItem(name))
        return false;
    for (const MenuItemDef* d = findMenuItem(name); d; d = *d->parent ? findMenuItem(QString::fromLatin1(d->parent)) : nullptr) {
        if (!menuItemEnabled(QString::fromLatin1(d->name)))
            return false;
    }
    for (const HiddenItemRule& r : hiddenItemRules) {
        if (name != QLatin1String(r.item))
            continue;
        if (r.administrator && !operatorIsAdministrator())
            return false;
        if (*r.follows && !menuItemReachable(QString::fromLatin1(r.follows)))
            return false;
    }
    return true;
}

void TMF::Disable_All_Menus()
{
    for (auto it = menuItems_.cbegin(); it != menuItems_.cend(); ++it)
        setMenuItemEnabled(it.key(), false);
    CashInv = false;
    CreditInv = false;
    CanModifyxRate = false;
}

void TMF::EnableAllMenus()
{
    for (auto it = menuItems_.cbegin(); it != menuItems_.cend(); ++it)
        setMenuItemEnabled(it.key(), true);
    IsVantoroAdmin = true;
    CashInv = true;
    CreditInv = true;
    CanModifyxRate = true;
    GenDeleteRecord = true;
    CanReconciliation = true;
    menuItem(QStringLiteral("N70"))->setVisible(true);
}

void TMF::Load_Rights(const QString& usrid, const QString& DB)
{
    MyQuery7.clear();
    MyQuery7.add(QStringLiteral("Select * From userights Where userid= :X1 and xdatabase= :x2"));
    MyQuery7.bind(QStringLiteral("X1"), usrid);
    MyQuery7.bind(QStringLiteral("x2"), DB);
    MyQuery7.open();
    if (MyQuery7.isEmpty()) {
        MyQuery7.close();
        Disable_All_Menus();
        // No row grants nothing: each item a right switches names it.
        for (const RightItems& r : rightItems)
            for (const char* item : r.items)
                if (item)
                    setMenuItemRight(QString::fromLatin1(item), false, r.column);
        return;
    }
    bool right[100] = {};
    for (int c = 1; c <= 99; ++c) {
        if (c > 89 && c != 99)
            continue;
        const int idx = MyQuery7.fieldIndex(QStringLiteral("A%1").arg(c));
        // A NULL column grants nothing, like a 0.
        right[c] = idx >= 0 && MyQuery7.field(idx).asInteger() != 0;
    }
    MyQuery7.close();

    IsVantoroAdmin = right[99];
    CanRFCash = right[86];
    CanVoidRFRequest = right[87];
    CanReconciliation = right[88];
    for (const RightItems& r : rightItems)
        for (const char* item : r.items)
            if (item)
                setMenuItemRight(QString::fromLatin1(item), right[r.column], r.column);
    CashInv = right[80];
    CreditInv = right[81];
    CanModifyxRate = right[82];
    GenDeleteRecord = right[83];
    if (IsVantoroAdmin)
        menuItem(QStringLiteral("N70"))->setVisible(true);
}

void TMF::ResetRightsForLogin()
{
    // A new login starts from nothing: no flag and no administrator menu of
    // the operator who was signed in before survives into the next session.
    IsVantoroAdmin = CashInv = CreditInv = CanModifyxRate = GenDeleteRecord = CanRFCash =
        CanVoidRFRequest = CanReconciliation = false;
    menuItem(QStringLiteral("N70"))->setVisible(false);
    // The pilgrimage menu is shown by its key to an operator who may open
    // it, and to him alone.
    menuItem(QStringLiteral("N87"))->setVisible(false);
}

void TMF::ShowBranchMenus() { menuItem(QStringLiteral("AA5"))->setVisible(GenOfficeID == 99); }

void TMF::ApplyOperatorRights()
{
    if (SB1->panelText(9) == QLatin1String("0000")) {
        EnableAllMenus();
        OperatorLevel = 4;
    } else {
        Load_Rights(SB1->panelText(9), GenxDataBase);
    }
}

// ---------------------------------------------------------------- handlers

namespace {

struct ToolButtonDef {
    const char* name;
    const char* hint;
    const char* item;   // the menu item whose handler runs
    const char* topMenu; // "" for the exit button, which always works
    const char* icon;   // the picture: a name of the desktop's icon theme
};

// Left to right as the toolbar shows them.
const ToolButtonDef toolButtons[] = {
    {"btn3", "انهاء عمل البرنامج", "A6", "", "application-exit"},
    {"btn4", "حركة الخزينة", "C13", "AA2", "accessories-calculator"},
    {"btn5", "كشف حساب مزود", "R19", "AA4", "system-users"},
    {"btn6", "كشف حساب جهة", "R13", "AA4", "contact-new"},
    {"btn7", "تقرير الخدمات", "R2", "AA4", "x-office-spreadsheet"},
    {"btn8", "ايصال دفع", "C4", "AA2", "go-up"},
    {"btn9", "ايصال قبض", "C3", "AA2", "go-down"},
    {"btn10", "تسجيل خدمة", "F1", "AA1", "document-new"},
};

// The toolbar buttons of `mf` enabled or greyed as the items they run and
// their top menus are (those of the item or menu `changed`; empty: all).
void followToolButtons(const TMF& mf, const QString& changed)
{
    if (!mf.tlb1)
        return;  // the menus are made before the toolbar
    for (const ToolButtonDef& b : toolButtons) {
        if (!*b.topMenu)
            continue;  // the exit button works for everyone
        const QString item = QString::fromLatin1(b.item), top = QString::fromLatin1(b.topMenu);
        if (!changed.isEmpty() && changed != item && changed != top)
            continue;
        // Greyed as the menu greys what it runs: the top menu first, then
        // the item, with the words of the right the one greyed wants.
        const QAction* greyedBy = !mf.menuItemEnabled(top)    ? mf.menuItem(top)
                                  : !mf.menuItemEnabled(item) ? mf.menuItem(item)
                                                              : nullptr;
        vui::enableAs(mf.tlb1->findChild<QAction*>(QString::fromLatin1(b.name), Qt::FindDirectChildrenOnly), greyedBy);
    }
}

// The toolbar's buttons are 105 points wide where the window has room for
// all of them; on a narrower window (800 points) they narrow together, down
// to the room their longest caption needs, rather than the last of them
// ("تسجيل خدمة") going behind the toolbar's "»".
class FitToolButtons : public QObject {
public:
    explicit FitToolButtons(QToolBar* bar) : QObject(bar), bar_(bar) { bar->installEventFilter(this); }

    void fit()
    {
        QList<QWidget*> buttons;
        int caption = 0;
        for (QAction* a : bar_->actions())
            if (QWidget* b = bar_->widgetForAction(a)) {
                buttons << b;
                caption = std::max(caption, b->fontMetrics().horizontalAdvance(a->text()));
            }
        if (buttons.isEmpty())
            return;
        const QStyle* style = bar_->style();
        const int spacing = style->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, bar_);
        const int edge = style->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, bar_) +
                         style->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, bar_);
        const int count = int(buttons.size());
        const int room = bar_->contentsRect().width() - 2 * edge - (count - 1) * spacing;
        const int each = room / count;
        const int width = std::clamp(each, std::min(kWidest, caption + 6), kWidest);
        for (QWidget* b : buttons)
            if (b->width() != width || b->height() != kHeight)
                b->setFixedSize(width, kHeight);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    static constexpr int kWidest = 105, kHeight = 79;
    QToolBar* bar_;
};

} // namespace

void TMF::BuildToolbarAndShortcuts()
{
    tlb1->setFixedHeight(85);
    // Flat picture buttons of 105 by 79 with the caption under the picture.
    // The pictures come from the desktop's icon theme, Adwaita (Debian's
    // adwaita-icon-theme) when the desktop names none that has them.
    QStringList iconPaths = QIcon::themeSearchPaths();
    for (const QString& dir :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                   QStandardPaths::LocateDirectory))
        if (!iconPaths.contains(dir))
            iconPaths << dir;
    QIcon::setThemeSearchPaths(iconPaths);
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    if (!QIcon::hasThemeIcon(QStringLiteral("application-exit")))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    tlb1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tlb1->setIconSize(QSize(40, 40));
    for (const ToolButtonDef& b : toolButtons) {
        QAction* a = tlb1->addAction(QIcon::fromTheme(QString::fromLatin1(b.icon)), QString::fromUtf8(b.hint));
        a->setObjectName(QString::fromLatin1(b.name));
        a->setToolTip(QString::fromUtf8(b.hint));
        if (QWidget* button = tlb1->widgetForAction(a)) {
            button->setObjectName(QString::fromLatin1(b.name) + QStringLiteral("Button"));
        }
        const QString name = QString::fromLatin1(b.name);
        vui::connect(a, &QAction::triggered, this, [this, name] { ToolButtonClick(name); });
    }
    (new FitToolButtons(tlb1))->fit();
    followToolButtons(*this, {});
    for (const MenuItemDef& d : menuItems()) {
        const QString name = QString::fromLatin1(d.name);
        QAction* a = menuItem(name);
        if (!(d.flags & MenuSubmenu))
            vui::connect(a, &QAction::triggered, this, [this, name] { MenuItemClick(name); });
        if (*d.shortcut) {
            // A shortcut runs its item when the item and every menu above it
            // are enabled, whether it is visible or not.
            auto* sc = new QShortcut(QKeySequence(QString::fromLatin1(d.shortcut)), this);
            sc->setObjectName(QStringLiteral("shortcut_") + name);
            sc->setContext(Qt::WindowShortcut);
            vui::connect(sc, &QShortcut::activated, this, [this, name] {
                if (menuItemReachable(name))
                    MenuItemClick(name);
            });
        }
    }
}

void TMF::keyPressEvent(QKeyEvent* event)
{
    const QKeySequence pressed(event->keyCombination());
    for (const MenuItemDef& d : menuItems()) {
        if (!*d.shortcut || QKeySequence(QString::fromLatin1(d.shortcut)) != pressed)
            continue;
        event->accept();
        const QString name = QString::fromLatin1(d.name);
        if (menuItemReachable(name))
            vui::runGuarded([&] { MenuItemClick(name); });
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TMF::ToolButtonClick(const QString& button)
{
    for (const ToolButtonDef& b : toolButtons) {
        if (button != QLatin1String(b.name))
            continue;
        // The item and its top menu, not a sub-menu between them.
        if (*b.topMenu && !(menuItemEnabled(QString::fromLatin1(b.item)) &&
                            menuItemEnabled(QString::fromLatin1(b.topMenu))))
            return;
        MenuItemClick(QString::fromLatin1(b.item));
        return;
    }
}

void TMF::MenuItemClick(const QString& name)
{
    const MenuItemDef* d = findMenuItem(name);
    if (!d)
        return;
    // A hidden item opens nothing its operator may not open otherwise.
    for (const HiddenItemRule& r : hiddenItemRules)
        if (name == QLatin1String(r.item) && !menuItemReachable(name))
            return;
    try {
        if (name == QLatin1String("A5")) {
            A5Click();
            return;
        }
        if (name == QLatin1String("A6")) {
            A6Click();
            return;
        }
        if (name == QLatin1String("N108")) {
            QAction* umrah = menuItem(QStringLiteral("N87"));
            umrah->setVisible(!umrah->isVisible());
            return;
        }
        if (name == QLatin1String("K16")) {
            // The maker's web site comes from the installation's ini file.
            QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
            const QString site = ini.value(QStringLiteral("Maker/WebSite")).toString();
            if (!site.isEmpty())
                vwin::openUrl(QUrl(site));
        }
        if (name == QLatin1String("J15") && !(IsVantoroAdmin && OperatorLevel > 2))
            return;
        if (name == QLatin1String("W3") && OperatorLevel < 2)
            return;
        if (*d->auditOperation)
            WriteTrace(QString::fromUtf8(d->auditOperation), QString::fromUtf8(d->auditDetails),
                       QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
        QString form = QString::fromLatin1(d->form);
        // Installation 172 has statements of its own.
        if (GenCompID == 172 && name == QLatin1String("R13"))
            form = QStringLiteral("TComp_RepPelmar");
        if (GenCompID == 172 && name == QLatin1String("R19"))
            form = QStringLiteral("TVendorStatement2Pelmar");
        OpenForm(form, d->flags & MenuModal);
        // The rights editor and the database switch may have changed what
        // the operator is allowed here.
        if (name == QLatin1String("W4") || name == QLatin1String("V1"))
            ReloadRights();
    } catch (const std::exception& e) {
        ApplicationException(e);
    }
}

vui::Form* TMF::OpenForm(const QString& className, bool modal)
{
    if (className.isEmpty())
        return nullptr;
    vui::Form* f = createForm(className);
    if (!f)
        return nullptr;
    if (modal) {
        f->setFreeOnClose(false);
        f->ShowModal();
        delete f;
        return nullptr;
    }
    f->showEmbedded();
    return f;
}

bool TMF::CloseOpenForms()
{
    if (!area)
        return true;
    for (vui::Form* f : area->forms()) {
        QPointer<vui::Form> form(f);
        form->Close();
        // A form that keeps unsaved work when its operator says so stays
        // open, and so does the session.
        if (form && form->isVisible())
            return false;
    }
    return true;
}

void TMF::RestoreDesignedMenuStates()
{
    for (const MenuItemDef& d : menuItems())
        setMenuItemEnabled(QString::fromLatin1(d.name), !(d.flags & MenuOff));
}

void TMF::A5Click()
{
    // The next operator must not work in the forms of the one who leaves,
    // with rights he may not hold.
    if (!CloseOpenForms())
        return;
    Disable_All_Menus();
    if (!ShowLogin(this)) {
        vui::terminate();
        return;
    }
    ResetRightsForLogin();
    // Every login starts from the menu as designed, as the first one did;
    // the operator's rights apply on top of it.
    RestoreDesignedMenuStates();
    if (SB1->panelText(9) != QLatin1String("0000")) {
        Load_Rights(SB1->panelText(9), GenxDataBase);
    } else {
        // After a logout the reserved administrator keeps level 1, not the 4
        // of the start-up.
        EnableAllMenus();
        OperatorLevel = 1;
    }
    offerDatabaseUpdate(*this);
}

void TMF::A6Click()
{
    // Leaving the program never depends on the database: with the server
    // gone the audit row is lost, the log says so, and the exit goes on.
    try {
        WriteTrace(QStringLiteral("انهاء البرنامج"), QStringLiteral("فانتورو"), QStringLiteral("0"),
                   QStringLiteral("0"), QStringLiteral("0"));
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("The exit audit row could not be written: ") + QString::fromUtf8(e.what()));
    }
    if (vui::messageDlg(QStringLiteral("هل ترغب في إنهاء عمل فانتورو"), vui::MsgType::Warning,
                        vui::mbYes | vui::mbNo) != vui::mrYes)
        return;
    CloseProgram();
}

void TMF::CloseProgram()
{
    ShowCloseKRM(this);
    // The closing form ends the program itself; it returns without doing so
    // only when a dump failed and the operator stays.
    closing_ = vui::terminated();
}

void TMF::ReloadRights()
{
    // The reserved administrator has no rights row: reloading his rights
    // must not take every menu away from him.
    if (SB1->panelText(9) == QLatin1String("0000"))
        EnableAllMenus();
    else
        Load_Rights(SB1->panelText(9), GenxDataBase);
}

void TMF::closeEvent(QCloseEvent* event)
{
    if (closing_ || vui::terminated()) {
        event->accept();
        return;
    }
    if (vui::messageDlg(QStringLiteral("هل ترغب في إنهاء عمل فانتورو "), vui::MsgType::Warning,
                        vui::mbYes | vui::mbNo) != vui::mrYes) {
        event->ignore();
        return;
    }
    WriteLog(QStringLiteral("Vantoro Application Closed Successfully!"));
    CloseProgram();
    if (closing_)
        event->accept();
    else
        event->ignore();
}
