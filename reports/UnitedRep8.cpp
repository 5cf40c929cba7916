#include "reports/UnitedRep8.h"

#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "reports/ServicesExport.h"
#include "reports/StaffImport.h"
#include "services/ModifyUnitedform.h"
#include "shell/MF.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>

namespace actions = reports::actions;

vui::FormRef<TUnitedRep8> UnitedRep8;

namespace {

// The export's columns: the services report's first 35, without the flight
// number and the from and to dates.
constexpr int kExportColumns = 35;

// The grid's columns kept: from the TR number to the remarks.
constexpr int kFirstColumn = 1, kLastColumn = 30;

} // namespace

TUnitedRep8::TUnitedRep8(QWidget* parent) : TUnitedRep(parent)
{
    setObjectName(QStringLiteral("UnitedRep8"));
    setWindowTitle(QStringLiteral("تقرير مبيعات موظف"));

    // What this report does not offer: the settlement and invoice-number
    // filters, the staff list (the operator's own sign always applies), the
    // invoice, the cash report, the cashier posting, the refund signs and
    // the operation trace.
    for (QWidget* w : std::initializer_list<QWidget*>{chk1, cbbE4, chk2, CheckBox2, edt1, btn1})
        w->hide();
    chk1->setChecked(false);
    chk2->setChecked(false);
    CheckBox2->setChecked(false);
    // Nor the services report's imports: only the staff report's own.
    for (QAction* a : {N14, N18, CashReport1, q1, N19, h1, I1}) {
        PopupMenu1->removeAction(a);
        removeAction(a);
        a->setEnabled(false);
    }
    // The airline box takes the name of this report's own.
    edt1->setObjectName(QString());
    Edit1->setObjectName(QStringLiteral("edt1"));

    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < DBGrid1->gridModel()->columns().size(); ++c)
        DBGrid1->setColumnHidden(c, c < kFirstColumn || c > kLastColumn);
    DBGrid1->gridModel()->rowKind = [](int) { return vui::RowGridModel::RowKind::Plain; };

    // The services report's import button and progress bar serve this
    // report's own import.
    SpeedButton1->setText(QStringLiteral("استيراد تذاكر الاجنحة"));
    SpeedButton1->setToolTip(QStringLiteral("استيراد تذاكر الاجنحة من ملف اكسل"));
    QObject::disconnect(SpeedButton1, &QPushButton::clicked, this, nullptr);
    vui::connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    // The vendor chosen in the vendor list (its tick box plays no part).
    onStaffImport = [](TUnitedRep8* f) {
        const QString vendor = f->CB11->currentText().trimmed().isEmpty() ? QString() : f->CB33->currentText().trimmed();
        reports::runStaffImport(f, vendor, f->pb1);
    };
}

void TUnitedRep8::FormShow()
{
    TUnitedRep::FormShow();
    // Both currency lists offer the same fixed currencies, none chosen.
    for (QComboBox* box : {E7, ComboBox1}) {
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems({QStringLiteral("LYD"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                       QStringLiteral("TND")});
        box->setCurrentIndex(-1);
    }
}

void TUnitedRep8::restrictFilter(reports::ServicesFilter& filter) const
{
    filter.staffSigns.clear();
    filter.settlement = reports::Settlement::All;
    filter.withInvoiceNo = false;
    filter.ownSign = context().userSign;
}

void TUnitedRep8::BitBtn2Click()
{
    reports::ServicesPrintHead head = printHead();
    head.printedCaption = QStringLiteral("Date");
    head.totals = false;
    print(reports::servicesReportPrint(rows(), head));
}

void TUnitedRep8::ExporttoExcel1Click()
{
    if (rows().isEmpty())
        return;
    QVector<QVariantList> table = reports::servicesExportRows(rows(), places());
    for (QVariantList& row : table)
        row = row.mid(0, kExportColumns);
    vsheet::ExportOptions options = reports::servicesExportOptions();
    options.headings = options.headings.mid(0, kExportColumns);
    options.kinds = options.kinds.mid(0, kExportColumns);
    exportRows(table, options);
    DBGrid1->setCurrentRow(int(rows().size()) - 1);
}

void TUnitedRep8::DBGrid1DblClick()
{
    const int r = DBGrid1->currentRow();
    if (r < 0 || r >= rows().size())
        return;
    if (!MF || !MF->menuItemReachable(QStringLiteral("N29")))
        return;
    const reports::ServiceRow row = rows()[r];
    auto* f = new TModifyUnitedform;
    connect(this, &QObject::destroyed, f, [f] { f->deleteLater(); });
    ModifyUnitedform = f;
    // By document number and status, whatever the carrier.
    f->Edit8->setText(row.docno);
    f->GenStatusin1 = row.status;
    f->CheckBox1->setChecked(true);
    f->CHB2->setChecked(true);
    f->showEmbedded();
    f->GenFlag = 1;
    f->BB1Click();
}

void TUnitedRep8::VndorClient1Click(actions::BatchCaller)
{
    // This report has no import mode; below level 3 nothing is even asked.
    if (context().operatorLevel < 3)
        return;
    TUnitedRep::VndorClient1Click(actions::BatchCaller::Interactive);
}

void TUnitedRep8::updateforetax1Click()
{
    auto o = actions::rebuildReportTaxRows(context(), listedKeys());
    vui::showOutcome(this, o);
}

void TUnitedRep8::SpeedButton1Click()
{
    if (onStaffImport)
        onStaffImport(this);
}
