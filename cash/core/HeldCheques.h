// Held cheques and transfers: the customers' receipts paid otherwise than in
// cash, listed with the held mark of their customer-ledger row, approved
// (the mark cleared, so the balances count them) or their approval
// withdrawn (held again). Window-free: the held list (cash/OnHold.h)
// gathers its filters, shows the rows and the outcomes.
//
// An approval or a withdrawal is one transaction: the mark set on the
// voucher's customer-ledger, vendor-ledger and journal rows, found by the
// voucher's key (its document number, code and serial, in its branch)
// whatever currency each carries, then on the receipt, with its audit row;
// a failure part-way leaves every row as it was.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace cash {

enum class HeldDates { Receipt, Due };          // rb4, rb5
enum class HeldShown { All, Approved, Held };   // RB1, RB2, RB3

struct HeldSelection {
    QDate from, to;
    HeldDates by = HeldDates::Receipt;
    QString customerAccount;   // the customer's ledger account; empty: every customer
    QString box;               // the receiving box or bank; empty: every one
    HeldShown shown = HeldShown::All;
    QString boxText;           // the box list's text, for the audit row
};

// One receipt of the list.
struct HeldCheque {
    QString customerName;      // GLName
    QDate date, dueDate;
    qint64 receiptNo = 0;
    QString toacc;             // the customer's number
    QString fracc;             // the receiving box or bank
    int officeId = 0;
    QString currency;          // the box currency (xcurr)
    QString bank, clientBankAccno, chequeNo;
    money::Amount xmoney;
    QString name, description;
    int payType = 0;
    QString glaccno;
    bool held = false;         // the customer-ledger row's mark
    qint64 seqsn = 0;
    qint64 sn = 0;             // the receipt row

    // "box-000007": the document number of its rows.
    QString docno() const;
};

// Changed: the receipt was voided, moved to another box or given another
// customer since the list was shown.
enum class HeldRefusal { None, Already, Declined, NoRight, Changed };

// The list (and its audit row "الصكوك المعلقة"), of the boxes the operator
// may see (core::MaySeeCasa); voided receipts are left out.
QVector<HeldCheque> listHeldCheques(const core::Context& ctx, const HeldSelection& s);

// Approves a held row: refused for a box the operator may not see
// (core::MaySeeCasa, as the list) and when the list shows it approved
// already, then asked, then done with its completion text, shown as a
// confirmation. Once answered, refused as the receipt stands under its
// lock: approved meanwhile (Already), or voided, moved to another box or
// given another customer since the list was shown (Changed).
core::Outcome<> approveCheque(const core::Context& ctx, const HeldCheque& row);
// Withdraws an approval: refused for a box the operator may not see and
// when the row is held, asked, done (its completion text a confirmation as
// well); refused as the approval is, on the receipt as it stands.
core::Outcome<> withdrawApproval(const core::Context& ctx, const HeldCheque& row);

// The export's headers, from column B of row 5, and one row's texts.
QStringList heldExportHeaders();
QVariantList heldExportRow(const HeldCheque& row, int places);

} // namespace cash
