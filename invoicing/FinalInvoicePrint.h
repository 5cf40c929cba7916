// The printed final invoice of the cash sales and the credit invoices
// ("فاتورة نهائية"): the company's letterhead, the invoice's number, date,
// addressee, account and currency, the greeting and its opening sentence,
// one ruled line per invoiced service, then the totals, the amount in words
// where the invoice has it, the closing lines and the signatures. Printed in
// the documents' frame (platform/report/DocumentReport.h) straight to the
// default printer.
#pragma once

#include "invoicing/core/ChosenServices.h"
#include "platform/report/Report.h"
#include "shell/core/Context.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace invoicing {

struct FinalInvoice {
    QStringList arabicLines, arabicFonts, englishLines, englishFonts;  // the letterhead, four of each
    QByteArray logo;
    QString footer;
    QString number;            // the invoice, " / " and the customer's own number when not 0
    QDate date;
    QString addressee;         // "الســادة"
    QString account;           // "حساب رقم"
    QString currencyCaption;   // "عملة الفاتورة" or "عملة الحساب"
    QString currency;
    QList<QPair<QString, QString>> moreHeading;  // further caption and value rows of the heading
    QString opening;           // the sentence after the greeting
    QList<ChosenService> lines;
    bool fullDocument = false; // the carrier before the document number
    bool withRemarks = false;  // a column of the lines' remarks
    QList<QPair<QString, QString>> totals;  // caption and figure, under the lines
    QString wordsCaption;      // the grand total in words; empty: no line
    QString words;
    QStringList closing;       // notes and thanks before the signatures
    QString preparer;
};

// An invoice with the company's letterhead (logo from `logoFiles`, the last
// that exists winning) and footer; the caller fills the rest.
FinalInvoice finalInvoice(const core::Context& ctx, const QStringList& logoFiles);

// "###,###,##0.000": the figures the invoice prints.
QString invoiceFigure(const money::Amount& amount);

// The invoice's number as printed: six digits, and " / " with the
// customer's own number when it is not 0.
QString invoiceNumberText(qint64 invno, qint64 subinvno);

vrep::Report finalInvoiceReport(const FinalInvoice& invoice);

// Prints on the default printer without a preview; false when it could not.
bool printFinalInvoice(const FinalInvoice& invoice);

} // namespace invoicing
