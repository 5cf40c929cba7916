// The printed invoices of the invoice builders, in the documents' frame
// (platform/report/DocumentReport.h): the Arabic invoice (with its remarks
// column and logo, with the services column, or with quantity and price),
// the English invoice, and the commission, tax and stamp invoice. A print
// only reads: it shows the lines and the totals the builder worked out
// (invoicing/core/InvoiceBuilder.h) and changes nothing in the builder or
// the books, so the printed grand total is the one the save stores.
#pragma once

#include "invoicing/core/InvoiceBuilder.h"
#include "platform/report/DocumentReport.h"
#include "platform/report/Report.h"
#include "shell/core/Context.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace invoicing {

struct InvoicePrintData {
    QString title = QStringLiteral("فاتورة نهائية");
    bool proforma = false;     // a proforma: no currency line, thanks instead of a signature
    // A saved invoice's print with remarks (the view's and the reprint's
    // layouts): its opening sentence keeps that print's own wording.
    bool savedWording = false;
    QStringList arabicLines, arabicFonts, englishLines, englishFonts;  // the letterhead, four of each
    bool withHeading = true;   // "طباعة بدون عنوان" leaves the heading lines and the logo out
    QByteArray logo;
    QString officeFooter;      // PrnOfficeFooter
    QString numberText;        // "000123 / 0007", or the number alone
    QString number;            // the number alone
    QDate date;
    QString addressee;         // "السادة" / "Name:"
    QString custNo, custName, currency, remarks;
    QList<ScratchLine> lines;
    BuilderFigures figures;
    BuilderTotals totals;
    int places = 3;
    QString arabicWords, englishWords;
    QStringList bank;          // the bank block; empty: none
};

// The letterhead, logo and footer of the company; without `withHeading`
// ("طباعة بدون عنوان") the heading lines and the logo are left out.
InvoicePrintData invoicePrintData(const core::Context& ctx, bool withHeading = true);

// The company's letterhead of an Arabic invoice: its Arabic and English
// heading lines in their fonts, and the logo (none: "طباعة بدون عنوان").
vrep::Letterhead invoiceLetterhead(const InvoicePrintData& data);

// The number and, when the customer's running number is not 0, " / " and it.
QString invoiceNumberText(const QString& number, const QString& subNumber);

enum class ArabicLayout {
    Remarks,   // value per line and remarks, with the logo
    Services,  // value, services and line total
    QtyPrice,  // quantity, price and line total
};
// `large`: the same invoice at a larger scale.
vrep::Report arabicInvoice(const InvoicePrintData& data, ArabicLayout layout, bool large = false);
// "INVOICE" with "Bill To:", the totals the builder shows, the amount in
// English words; footer the third and fourth English heading lines.
vrep::Report englishInvoice(const InvoicePrintData& data);
// The commission, tax and stamp invoice: "Commission", "TVA", "Stamp",
// "Total TTC"; the number alone; footer the office's.
vrep::Report taxInvoice(const InvoicePrintData& data);

} // namespace invoicing
