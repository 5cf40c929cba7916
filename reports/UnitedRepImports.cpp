// The services report's imports of an airline's sales report: the two
// menu items of the Egyptian report (each on its own installation), the
// hidden item of the Ajniha report, the button that imports a vendor's
// tickets and posts them, and the consolidator's daily report (one
// installation's item). Each picks the workbook, runs the window-free
// import (reports/core/SalesImport.h) with the progress bar, shows its
// summary, then lists and posts as the command says.
#include "reports/UnitedRep.h"

#include "platform/db/Db.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "reports/ImportWindow.h"
#include "reports/core/ServiceActions.h"
#include "reports/core/ServicePosting.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QCheckBox>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

namespace salesimport = reports::salesimport;

namespace {

// The box layout that holds `w`, searched from `layout` down.
QBoxLayout* layoutHolding(QLayout* layout, QWidget* w)
{
    if (!layout)
        return nullptr;
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(w) >= 0)
        return box;
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* found = layoutHolding(layout->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}

// The installations the Egyptian report's items run on.
constexpr int kEgyptianInstallation = 130;
constexpr int kEgyptianHiddenInstallation = 653;
// The installation that buys from the consolidator.
constexpr int kConsolidatorInstallation = 156;

// Posts every service the report lists that is not yet posted to both
// ledgers and the cashier file, without a question; false (told) when the
// posting was refused.
bool postListed(QWidget* form, const core::Context& ctx, const QList<reports::ServiceRow>& rows)
{
    QList<qint64> usns;
    for (const reports::ServiceRow& row : rows)
        usns << row.sn;
    auto posted = reports::posting::postServices(ctx, usns);
    return vui::showOutcome(form, posted);
}

} // namespace

void TUnitedRep::makeImportActions()
{
    SpeedButton1 = makeButton("SpeedButton1", QStringLiteral("استيراد تذاكر "));
    SpeedButton1->setToolTip(QStringLiteral("استيراد تذاكر الاجنحة من ملف اكسل"));
    // Under the window's other buttons.
    if (QBoxLayout* buttons = layoutHolding(B3->parentWidget()->layout(), B3))
        buttons->insertWidget(buttons->indexOf(B3) + 1, SpeedButton1);
    pb1 = new QProgressBar(this);
    pb1->setObjectName(QStringLiteral("pb1"));
    pb1->hide();
    column()->addWidget(pb1);

    // N9 is run only by the button; h1 only by its keys, so it stays out
    // of the menu (a hidden action would take no keys).
    N9 = new QAction(QStringLiteral("استيراد تذاكر الاجنحة من الاكسل"), this);
    N9->setObjectName(QStringLiteral("N9"));
    N19 = new QAction(QStringLiteral("استيراد تذاكر المصرية من الاكسل"), this);
    N19->setObjectName(QStringLiteral("N19"));
    PopupMenu1->insertAction(ExporttoExcel1, N19);
    I1 = new QAction(QStringLiteral("Import From..."), this);
    I1->setObjectName(QStringLiteral("I1"));
    PopupMenu1->insertAction(ExporttoExcel1, I1);
    h1 = new QAction(QStringLiteral("استيراد تذاكر المصرية "), this);
    h1->setObjectName(QStringLiteral("h1"));
    h1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F8));
    for (QAction* a : {N19, h1}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    vui::connect(N9, &QAction::triggered, this, [this] { N9Click(); });
    vui::connect(N19, &QAction::triggered, this, [this] { N19Click(); });
    vui::connect(h1, &QAction::triggered, this, [this] { h1Click(); });
    vui::connect(I1, &QAction::triggered, this, [this] { I1Click(); });
    vui::connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
}

bool TUnitedRep::importSalesReport(int installation, salesimport::Layout layout, bool postAfter)
{
    const core::Context& ctx = context();
    if (installation != 0) {
        if (ctx.compId != installation)
            return true;
        // The report's posting after this import asks nothing.
        MSWhoCallMe = 2;
    }
    const QString path = reports::pickSalesReport(this);
    if (path.isEmpty())
        return true;
    salesimport::ImportOptions o;
    o.layout = layout;
    o.unknownCustomerAccount = GLNoFT;
    bool refusedSheet = false;
    lastImport_ = {};
    const auto imported = reports::runSalesImport(pb1, o, [&](const salesimport::ImportOptions& options) {
        auto r = salesimport::importFile(ctx, path, options);
        // A sheet the reader refuses, unlike a run without tickets or with
        // too many, ends the command that ran the import.
        refusedSheet = r.refused() && r.message != salesimport::noTicketMessage() &&
                       r.message != salesimport::tooManyMessage();
        return r;
    });
    if (imported.saved())
        lastImport_ = imported.numbers;
    if (!postAfter)
        return !refusedSheet;
    B1Click();
    // The report's batch posting of every row listed, asking nothing.
    VndorClient1Click(reports::actions::BatchCaller::Import);
    return true;
}

bool TUnitedRep::N9Click() { return importSalesReport(0, salesimport::Layout::Cut, false); }

void TUnitedRep::N19Click() { importSalesReport(kEgyptianInstallation, salesimport::Layout::Whole, true); }

void TUnitedRep::h1Click() { importSalesReport(kEgyptianHiddenInstallation, salesimport::Layout::Whole, true); }

void TUnitedRep::SpeedButton1Click()
{
    const core::Context& ctx = context();
    if (!CHB5->isChecked() || CB22->currentText().isEmpty()) {
        vui::messageDlg(salesimport::noVendorMessage(), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // The postings at the end need level 3: an operator below it is told
    // before anything is read.
    if (ctx.operatorLevel < 3) {
        vui::messageDlg(reports::posting::levelMessage(), vui::MsgType::Error, vui::mbOK);
        return;
    }
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في استيراد اصدارات  من ملف اكسل ? "), vui::MsgType::Warning,
                        vui::mbYesNo) != vui::mrYes)
        return;
    GLNoFT = salesimport::placeholderCustomerAccount(ctx);
    SpeedButton1->setEnabled(false);
    const bool read = N9Click();
    if (read) {
        // The period is listed and posted whatever the import did; only an
        // import that registered tickets is called a success, and one that
        // registered none says so at the end, with why.
        const bool registered = lastImport_.registered > 0;
        if (registered)
            vui::messageDlg(QStringLiteral("تم جمع البيانات بنجاح"), vui::MsgType::Information, vui::mbOK);
        B1Click();
        if (postListed(this, ctx, rows())) {
            if (!registered)
                vui::messageDlg(salesimport::nothingRegisteredText(lastImport_), vui::MsgType::Warning, vui::mbOK);
            else if (!lastImport_.failure.isEmpty())
                vui::messageDlg(lastImport_.failure, vui::MsgType::Error, vui::mbOK);
            else if (const int left = salesimport::linesLeft(lastImport_); left > 0)
                // Not "all": the summary listed the lines left out.
                vui::messageDlg(QStringLiteral("تم الانتهاء من الاستيراد، وبقيت %1 من اسطر الملف لم تسجل").arg(left),
                                vui::MsgType::Warning, vui::mbOK);
            else
                vui::messageDlg(QStringLiteral("تم الانتهاء من استيراد جميع البيانات بنجاح"),
                                vui::MsgType::Information, vui::mbOK);
        }
    }
    SpeedButton1->setEnabled(true);
}

void TUnitedRep::I1Click()
{
    const core::Context& ctx = context();
    if (ctx.compId != kConsolidatorInstallation)
        return;
    // Every service takes the report's day as its issue date.
    if (DTP1->date() != DTP2->date()) {
        vui::messageDlg(QStringLiteral("لا يمكن استيراد بيانات اكثر من يوم واحد في نفس العملية"), vui::MsgType::Error,
                        vui::mbOK);
        return;
    }
    const QString path = reports::pickSalesReport(this);
    if (path.isEmpty())
        return;
    salesimport::ImportOptions o = salesimport::ImportOptions::of(salesimport::Layout::Consolidator);
    o.issueDay = DTP1->date();
    // The vendor of the report's filter; none chosen: the placeholder vendor.
    if (!CB11->currentText().trimmed().isEmpty())
        o.vendorAccount = CB33->currentText().trimmed();
    const auto r = reports::runSalesImport(pb1, o, [&](const salesimport::ImportOptions& options) {
        return salesimport::importFile(ctx, path, options);
    });
    // The run's end after its last row, once it registered tickets (the
    // summary has said what it did not register).
    if (r.saved() && r.numbers.registered > 0 && r.numbers.failure.isEmpty())
        vui::messageDlg(QStringLiteral("Ok"), vui::MsgType::Information, vui::mbOK);
}
