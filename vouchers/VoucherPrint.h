// The printed voucher: one A4 sheet with the voucher twice, the upper copy
// handed over and the office copy below it, each in its frame with the
// company's letterhead and logo, the voucher's data, the amount in figures
// and in words, its equivalent in the account currency, the cheque data and
// the cashier's signature. One layout for receipts and payments, new ones,
// modifications and reprints: the caller fills the titles and texts. It is
// drawn in the documents' frame (platform/report/DocumentReport.h) with two
// copies on the page; the office copy adds the box, the entry and its mark.
#pragma once

#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace vouchers {

struct VoucherData {
    QString title;             // "ايصال قبض"
    QString partyCaption;      // "استلمت من "
    QString methodCaption;     // "طريقة الدفع"
    QString cashCaption;       // the office copy's box ("في حساب")
    bool recipientSignature = false;  // a place for the recipient's signature beside the cashier's
    QString auditOperation;    // the audit row of the print ("طباعة ايصال قبض")
    QString auditMore1, auditMore2;   // its two extra values
    QStringList arabicLines, arabicFonts, englishLines, englishFonts;  // the letterhead, four of each
    QByteArray logo;
    QString footer;
    QString branch;
    QString number;            // six digits
    QDate date;
    QString partyCode, partyName, payer;
    QString statement;
    money::Amount amount;
    QString currency;
    QString method;
    QString words;             // the amount in words
    money::Amount equivalent;
    QString accountCurrency;
    QString rate;
    QString equivalentWords;
    bool showEquivalent = true; // false: the equivalent's line is left out (a voucher in the local currency)
    // The equivalent's line as a document gives it whole (the paid refund's);
    // none: the figure, currency, rate and words above.
    std::optional<QString> equivalentText;
    QDateTime printedAt;       // both copies; printVoucher and previewReprint fill it when unset
    QString cheque, bank;
    QString cashAccount;       // office copy: the box, " - ", its name
    QString entry;             // office copy: entry number " / " month
    QString settlement;        // office copy: the settlement number; empty: no line
    // The statement of the copy handed over; none: the statement and " - ".
    std::optional<QString> handedStatement;
    QString cashier;           // the operator who entered it
    qint64 seqsn = 0;
    QString copyMark;          // on both copies (" Copy     نسخة" on a saved voucher printed again)
    bool voided = false;       // a voided voucher printed again: both copies carry the void mark
};

// The mark a voided voucher carries on the form and on its prints.
QString voidMarkText();

// A receipt's (a payment's) voucher with the company's letterhead, logo and
// footer and its captions; the caller fills the voucher's own values.
VoucherData receiptVoucher(const core::Context& ctx);
VoucherData paymentVoucher(const core::Context& ctx);

// "###,###,###,##0.000": the figure the voucher prints.
QString voucherFigure(const money::Amount& amount);

vrep::Report voucherReport(const VoucherData& voucher);
// The voucher's report as printed now: `printedAt` the workstation's clock
// when the caller set none.
vrep::Report voucherReport(const core::Context& ctx, VoucherData voucher);

// Prints on the default printer without a preview (vrep::printDocument: a
// workstation without a printer says so, or shows a print asked for); once
// printed, one audit row with the number, its two extra values and the
// operation serial. Answers how the print ended.
vrep::Printout printVoucher(const core::Context& ctx, const VoucherData& voucher);

// A saved voucher printed again: its audit row first (the number, its two
// extra values, the operation serial), then the preview, from which the
// operator prints.
void previewReprint(const core::Context& ctx, const VoucherData& voucher, QWidget* parent = nullptr);

} // namespace vouchers
