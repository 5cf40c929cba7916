// The consistency checks between tables: services and vouchers that left no
// row in the customer or vendor ledger, vouchers that left no journal line,
// and receipt and payment journal lines whose voucher is gone. Each check
// writes what it finds to a log file in the "VantoroDC" folder on the
// operator's desktop and tells the count and the file.
#pragma once

#include "ledger/core/ConsistencyChecks.h"
#include "platform/ui/Form.h"

class QAction;
class QMenu;
class QPushButton;
namespace vui {
class DateEdit;
}

namespace dcheckui {

// The folder of the log files: "VantoroDC" on the desktop, or below
// `override` when a test gives one.
QString logFolder(const QString& override);

// Runs one check over the period, writes its log file and shows the closing
// message; a folder or file that cannot be written is told instead. The
// file's path, empty when none was written.
QString runCheck(dcheck::Check check, const QDate& from, const QDate& to, const QString& folderOverride);

// The caption of a check's button.
QString caption(dcheck::Check check);

// What the check windows share: the period (DTP1, DTP2, made first), the
// buttons one under another below it, the period set to today on showing,
// and the last log file a check wrote.
class CheckForm : public vui::Form {
    Q_OBJECT
public:
    vui::DateEdit *DTP1, *DTP2;

    // Where the log files go instead of the desktop (tests).
    QString folderOverride;
    QString lastLog;  // the last file written

protected:
    explicit CheckForm(QWidget* parent);
    // The period above the buttons; Enter moves from DTP1 to DTP2 to the first button.
    void layOut(const QList<QPushButton*>& buttons);
    void FormShow() override;
    void run(dcheck::Check check);
};

} // namespace dcheckui

class TDoubleCheck4 : public dcheckui::CheckForm {
    Q_OBJECT
public:
    explicit TDoubleCheck4(QWidget* parent = nullptr);
    ~TDoubleCheck4() override;

    QPushButton *B1, *BitBtn1, *BitBtn5, *BitBtn2, *BitBtn4, *btn1, *btn2, *btn3, *btn4, *BitBtn3;
    QMenu* PopupMenu1;
    QAction* Esc1;  // "اغلاق"

    void B1Click() { run(dcheck::Check::ReceiptsToCustomerLedger); }
    void BitBtn1Click() { run(dcheck::Check::ServicesToCustomerLedger); }
    void BitBtn5Click() { run(dcheck::Check::ServicesToVendorLedger); }
    void BitBtn2Click() { run(dcheck::Check::PaymentsToCustomerLedger); }
    void BitBtn4Click() { run(dcheck::Check::PaymentsToVendorLedger); }
    void btn1Click() { run(dcheck::Check::ReceiptsToJournal); }
    void btn2Click() { run(dcheck::Check::PaymentsToJournal); }
    void btn3Click() { run(dcheck::Check::JournalToReceipts); }
    void btn4Click() { run(dcheck::Check::JournalToPayments); }
};

extern vui::FormRef<TDoubleCheck4> DoubleCheck4;
