/*
 * Runs consistency checks over a period and leaves the result of each in a log file. A button's
 * handler calls CheckForm::run(), which passes the two dates to runCheck(); that finds the folder,
 * has the core do the check, writes the log, shows a closing message and returns the path. An
 * empty path means that no log was written. The captions are kept in one function so that
 * TDoubleCheck3 and TDoubleCheck4 show the same text for the same check.
 */
#include "ledger/DoubleCheck4.h"

#include "ledger/Analysis_Acc_Move.h"
#include "ledger/LedgerForms.h"
#include "ledger/ReportForms.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "shell/MF.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TDoubleCheck4> DoubleCheck4;

namespace dcheckui {

// Only works out the path and does not create the folder. An empty result means that the system
// named no desktop and no override was given.
QString logFolder(const QString& override)
{
    const QString base =
        override.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) : override;
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("VantoroDC"));
}

QString runCheck(dcheck::Check check, const QDate& from, const QDate& to, const QString& folderOverride)
{
    // Settled before the check runs, so that a missing desktop is told at once and not after the
    // queries.
    const QString folder = logFolder(folderOverride);
    if (folder.isEmpty()) {
        vui::messageDlg(QStringLiteral("لا يمكن تحديد سطح المكتب"), vui::MsgType::Error, vui::mbOK);
        return {};
    }
    const dcheck::Request request{from, to, MF->GenClientCode, MF->GenVendorCode};
    // Stands outside the try below: that one turns a failure to write the log into a message,
    // while an exception from the check itself leaves this function.
    const dcheck::Found found = dcheck::run(reportui::context(), check, request);
    QString path;
    try {
        // The log is stamped with the time that the main window's context gives, not with a clock
        // read here.
        path = dcheck::writeLog(folder, check, found, MF->context().workstationNow());
    } catch (const std::runtime_error& e) {
        vui::reportError(QStringLiteral("تعذر حفظ ملف النتائج"), e, QStringLiteral("DoubleCheck"));
        return {};
    }
    vui::showMessage(dcheck::finishMessage(check, found, path));
    return path;
}

// The switch has no default, so a compiler that warns about unhandled enumerators points to a new
// check without a caption. The throw is for a value that still gets past.
QString caption(dcheck::Check check)
{
    using C = dcheck::Check;
    switch (check) {
    case C::ReceiptsToCustomerLedger:
        return QStringLiteral("عرض الايصالات الموجودة في الخزينة وغير موجودة في كشف حساب جهة");
    case C::ServicesToCustomerLedger:
        return QStringLiteral("عرض الخدمات الموجودة في تسجيل الخدمة وغير موجودة في كشف حساب جهة");
    case C::ServicesToVendorLedger:
        return QStringLiteral("عرض الخدمات الموجودة في تسجيل الخدمة وغير موجودة في كشف حساب مزود");
    case C::PaymentsToCustomerLedger:
        return QStringLiteral("عرض ايصالات الدفع الموجودة في الخزينة وغير موجودة في كشف حساب جهة");
    case C::PaymentsToVendorLedger:
        return QStringLiteral("عرض ايصالات الدفع الموجودة في الخزينة وغير موجودة في كشف حساب المزود");
    case C::ReceiptsToJournal:
        return QStringLiteral("عرض ايصالات القبض الموجودة في الخزينة وغير موجودة في القيود");
    case C::PaymentsToJournal:
        return QStringLiteral("عرض ايصالات الدفع الموجودة في الخزينة وغير موجودة في القيود");
    case C::JournalToReceipts:
        return QStringLiteral("عرض القيود الغير موجودة في خزائن القيض");
    case C::JournalToPayments:
        return QStringLiteral("عرض القيود الغير موجودة في خزائن الصرف");
    }
    throw std::logic_error("a consistency check without a caption");
}

// The date boxes are made before the derived forms make their buttons, which also puts them first
// in Qt's default tab order.
CheckForm::CheckForm(QWidget* parent) : vui::Form(parent)
{
    DTP1 = reportui::dateBox(this, "DTP1");
    DTP2 = reportui::dateBox(this, "DTP2");
}

// Call it once, from the derived constructor, after the buttons exist. The list must not be empty,
// because its first button is the last stop of the Enter chain; the order of the list is the order
// on the window.
void CheckForm::layOut(const QList<QPushButton*>& buttons)
{
    auto* layout = new QVBoxLayout(this);
    auto* dates = new QHBoxLayout;
    dates->addWidget(DTP1);
    dates->addWidget(DTP2);
    layout->addLayout(dates);
    for (QPushButton* b : buttons)
        layout->addWidget(b);
    ledgerui::chainEnter({DTP1, DTP2, buttons.first()});
}

// Showing the form sets both dates to today again, so a period typed earlier does not survive.
void CheckForm::FormShow()
{
    DTP1->setDate(ledgerui::today());
    DTP2->setDate(ledgerui::today());
    DTP1->setFocus();
}

void CheckForm::run(dcheck::Check check)
{
    const QString path = runCheck(check, DTP1->date(), DTP2->date(), folderOverride);
    // After a failed run lastLog goes on naming the last file that was written.
    if (!path.isEmpty())
        lastLog = path;
}

} // namespace dcheckui

TDoubleCheck4::TDoubleCheck4(QWidget* parent) : dcheckui::CheckForm(parent)
{
    using C = dcheck::Check;
    using dcheckui::caption;
    setObjectName(QStringLiteral("DoubleCheck4"));
    setWindowTitle(QStringLiteral("DoubleCheck4"));
    B1 = reportui::button(this, "B1", caption(C::ReceiptsToCustomerLedger));
    BitBtn1 = reportui::button(this, "BitBtn1", caption(C::ServicesToCustomerLedger));
    BitBtn5 = reportui::button(this, "BitBtn5", caption(C::ServicesToVendorLedger));
    BitBtn2 = reportui::button(this, "BitBtn2", caption(C::PaymentsToCustomerLedger));
    BitBtn4 = reportui::button(this, "BitBtn4", caption(C::PaymentsToVendorLedger));
    btn1 = reportui::button(this, "btn1", caption(C::ReceiptsToJournal));
    btn2 = reportui::button(this, "btn2", caption(C::PaymentsToJournal));
    btn3 = reportui::button(this, "btn3", caption(C::JournalToReceipts));
    btn4 = reportui::button(this, "btn4", caption(C::JournalToPayments));
    BitBtn3 = reportui::button(this, "BitBtn3", QStringLiteral("خروج"));
    layOut({B1, BitBtn1, BitBtn5, BitBtn2, BitBtn4, btn1, btn2, btn3, btn4, BitBtn3});

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addSeparator();
    Esc1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    Esc1->setObjectName(QStringLiteral("Esc1"));
    Esc1->setShortcut(Qt::Key_Escape);
    // Added to the form too, so that Esc works while the popup menu is closed.
    addAction(Esc1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    vui::connect(Esc1, &QAction::triggered, this, [this] { Close(); });

    // The exit button is left out of the table because it calls Close() and not one of the
    // handlers listed here.
    const QList<std::pair<QPushButton*, void (TDoubleCheck4::*)()>> handlers{
        {B1, &TDoubleCheck4::B1Click},       {BitBtn1, &TDoubleCheck4::BitBtn1Click},
        {BitBtn5, &TDoubleCheck4::BitBtn5Click}, {BitBtn2, &TDoubleCheck4::BitBtn2Click},
        {BitBtn4, &TDoubleCheck4::BitBtn4Click}, {btn1, &TDoubleCheck4::btn1Click},
        {btn2, &TDoubleCheck4::btn2Click},   {btn3, &TDoubleCheck4::btn3Click},
        {btn4, &TDoubleCheck4::btn4Click}};
    // h copies the pointer to member: the list ends with the constructor, while the connections go
    // on being used.
    for (const auto& [button, handler] : handlers)
        vui::connect(button, &QPushButton::clicked, this, [this, h = handler] { (this->*h)(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
}

TDoubleCheck4::~TDoubleCheck4() = default;
