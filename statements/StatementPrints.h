// The printouts, PDF files, mails and workbooks of the statements. One
// layout (StatementPrint) makes every statement print: the company's
// letterhead, the statement's title and party fields, the ruled lines under
// their headings, the totals and what closes it; the customer statement
// report, the Arabic and English customer statements, the summary by
// registration number and the vendor's Arabic and English statements are
// each one filling of it.
//
// A customer's statement as a PDF file, for any form (the customer
// statement's mail, a reminder from the balances of all customers):
//
//     statements::CustomerStatementPdf r;
//     r.party = customer;             // number, name, account, phone, e-mail
//     r.currency = ctx.localCurrency;
//     r.from = ...; r.to = ...;
//     const auto o = statements::saveCustomerStatementPdf(ctx, r, path);
//     // o.refused(): o.message says why (another currency, a view other
//     // than all lines, no customer); nothing was written.
//
// or exportCustomerStatementPdf(ctx, r, desktop) for the file in the day's
// folder on the desktop. Either answers the path of the file it wrote and
// nothing else: a caller attaches exactly that file.
#pragma once

#include "platform/sheet/Sheet.h"

#include "platform/report/DocumentReport.h"
#include "platform/report/Report.h"
#include "shell/MailSender.h"
#include "shell/core/Context.h"
#include "shell/core/Outcome.h"
#include "statements/core/Statement.h"
#include "statements/core/StatementLists.h"
#include "statements/core/StatementOutputs.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>
#include <utility>

namespace statements {

// ---- the one layout

struct PrintColumn {
    QString caption;
    double width = 20;  // mm, scaled to the page
    bool amount = false;
    bool wrap = false;  // long texts (names, descriptions) break into lines
};

struct StatementPrint {
    QString title;                                // printed under the letterhead; the document's name
    bool english = false;                         // left to right
    vrep::Letterhead letterhead;
    QString qrText;                               // a QR code beside the fields; empty: none
    QList<std::pair<QString, QString>> fields;    // caption and value, under the title
    QList<PrintColumn> columns;
    int rowCount = 0;
    std::function<QStringList(int row)> row;
    QList<std::pair<QString, QString>> totals;    // after the lines
    QStringList closingLines;                     // under the totals (signatures)
    QString footer;                               // foot of every page
    QString pageFormat;                           // "Page %1 of %2"; empty: no page number
    QString printedBy;                            // printed beside the page number
};

vrep::Report statementReport(const StatementPrint& print);

// The company's letterhead: the Arabic lines in their fonts, the English
// lines, the office's name and `logo`.
vrep::Letterhead companyLetterhead(const core::Context& ctx, const QByteArray& logo);
// The picture of `complogo` (the operators database); empty without one.
QByteArray companyLogo(const core::Context& ctx);

// ---- the customer statement report, its PDF and its mail

// Which statement a layout prints: the ordinary statements, or installation
// 172's, whose lines show the balances the ledger keeps (brought up to date
// before every print and PDF) with no route column, whose English
// statement shows the registration number, and whose vendor statement
// shows the sold service's registration number and days.
enum class Variant { Ordinary, Pelmar };

struct CustomerStatementPdf {
    PartyEntry party;     // number, name, account, phone, e-mail
    QString currency;
    QDate from, to;
    View view = View::All;
    QString userSign;     // who prints it (the report's foot)
    Variant variant = Variant::Ordinary;
};

// The statement report of a shown statement: the letterhead with the logo,
// the QR code of the company's web address, the customer's fields, the
// lines with their running balance and the totals.
StatementPrint customerStatementPrint(const core::Context& ctx, const CustomerStatementPdf& request,
                                      const Statement& statement, const QByteArray& logo);
vrep::Report customerStatementReport(const core::Context& ctx, const CustomerStatementPdf& request,
                                     const Statement& statement, const QByteArray& logo);

// Computes the customer's statement (every line but codes 8 and 9, the
// opening and the balances computed, never the stored balances) and writes
// its statement report to `path`. Refused, nothing written, for a currency
// other than the local one, a view other than all lines, or no customer.
// Answers the path written. The installation's variant first brings the
// customer's stored balances up to date and prints them.
core::Outcome<QString> saveCustomerStatementPdf(const core::Context& ctx, const CustomerStatementPdf& request,
                                                const QString& path);

// The same into <desktop>/VantoroPDF/yyyymmdd/ (made when missing), named
// from the customer's number, the time and the name, at the workstation's
// time. `desktop` empty: the operator's desktop folder.
core::Outcome<QString> exportCustomerStatementPdf(const core::Context& ctx, const CustomerStatementPdf& request,
                                                  const QString& desktop = {});
QString desktopFolder();

// Writes the statement of the year up to today as a PDF and mails it, with
// its covering letter, from `account` (the operator's mail settings) to the
// customer's e-mail, on the sender's thread; the status texts reach
// `callBack`, and `done` hears whether the server took the mail (with the
// clerk's message when it did not). The mail carries exactly the file this
// call wrote. Refused, nothing sent, without an e-mail or when no PDF can be
// made. Answers the file attached.
core::Outcome<QString> mailCustomerStatement(const core::Context& ctx, const TEmailRec& account,
                                             const CustomerStatementPdf& request, const QString& desktop,
                                             QObject* receiver, TSender::TCallBack callBack,
                                             TSender::TDoneCallBack done = {});

// Why a statement in `currency` and `view` makes no PDF file (and so no
// mail); empty when it makes one.
QString pdfRefusal(const core::Context& ctx, const QString& currency, View view);

// The statement report as previewed, mailed from the preview: the same file
// name in the day's folder, the subject "كشف حساب جهة - " and the name.
core::Outcome<QString> mailPreviewedStatement(const core::Context& ctx, const TEmailRec& account,
                                              const PartyEntry& party, const vrep::Document& document,
                                              const QString& desktop, QObject* receiver, TSender::TCallBack callBack,
                                              TSender::TDoneCallBack done = {});

// ---- the customer statement's printouts and workbook

// What a shown statement prints beside its lines.
struct ShownStatement {
    const Statement* statement = nullptr;
    QVector<int> rows;             // the shown lines, in grid order
    PartyEntry party;
    QString currency;
    QDate from, to;
    View view = View::All;
    int places = 3;
    QString opening;               // the opening as shown
    QString debit, credit, closing; // the totals as shown
    QString userSign;
    QDateTime printedAt;
    Variant variant = Variant::Ordinary;
    QString office;                // the company line under the letterhead (PrnOfficeName); empty: none
    // The mask of the English print's "Current Period Due".
    QString periodDueMask = QStringLiteral("###,###,###,##0.00");
};

// The customer statement report as previewed (`document`, made from
// `shown`), mailed from the preview: refused, nothing written or sent, as
// the statement's own mail refuses (no customer or no statement shown,
// another currency, a view other than all lines, no e-mail).
core::Outcome<QString> mailPreviewedCustomerStatement(const core::Context& ctx, const TEmailRec& account,
                                                      const ShownStatement& shown, const vrep::Document& document,
                                                      const QString& desktop, QObject* receiver,
                                                      TSender::TCallBack callBack, TSender::TDoneCallBack done = {});

// The Arabic statement: titled by the view, zero amounts blank.
vrep::Report customerArabicStatement(const core::Context& ctx, const ShownStatement& s);
// The English client statement: "previous Due" is the opening balance.
vrep::Report customerEnglishStatement(const core::Context& ctx, const ShownStatement& s);
// The summary by registration number.
vrep::Report registrationSummary(const core::Context& ctx, const ShownStatement& s,
                                 const QList<RegistrationSum>& rows);
// The summary by registration number of the shown customer, currency and
// period, its audit row written; none, and nothing written, when the
// customer has no line there.
std::optional<vrep::Report> registrationSummaryOf(const core::Context& ctx, const ShownStatement& s);
// The customer statement's workbook rows (Sn, Date ... Route).
QStringList customerSheetHeadings(Variant variant = Variant::Ordinary);
QVector<QVariantList> customerSheetRows(const ShownStatement& s);
// The workbook of the customer statement: its headings in row 5 from the
// first column, the lines below, dates as dates and amounts as numbers, so
// that the clerk can sum them.
vsheet::ExportOptions customerSheet(Variant variant = Variant::Ordinary);

// ---- installation 172's customer statement (TComp_RepPelmar)
//
// Each print of it and each PDF first brings the customer's stored balances
// up to date (the incremental repair, statements/core/InstallationStatement.h);
// the window then shows its statement again and prints:
//   the Arabic statement       customerArabicStatement(ctx, shown)
//   the English statement      customerEnglishStatement(ctx, shown)  (variant Pelmar)
//   the registration summary   registrationSummary(ctx, shown, rows)
//   the workbook               customerSheetHeadings(Variant::Pelmar), customerSheetRows(shown)
//   the statement report       pelmarStatementReport(ctx, shown), previewed; its mail
//                              mailPreviewedPelmarStatement
//   the reminder               mailPelmarStatement

// The first day of the statement a reminder carries.
inline const QDate kPelmarReminderFrom{2017, 1, 1};

// The statement report (QR code, stored balances) of the lines the window
// shows, in its order, with the opening it shows.
vrep::Report pelmarStatementReport(const core::Context& ctx, const ShownStatement& shown);

// Mails the previewed statement report as the day's PDF file; refused,
// nothing written or sent, for a statement that makes no PDF (another
// currency, a view other than all lines) or a customer without an e-mail.
core::Outcome<QString> mailPreviewedPelmarStatement(const core::Context& ctx, const TEmailRec& account,
                                                    const ShownStatement& shown, const QString& desktop,
                                                    QObject* receiver, TSender::TCallBack callBack,
                                                    TSender::TDoneCallBack done = {});

// The reminder: the customer's statement from kPelmarReminderFrom to today
// in `currency`, written as the day's PDF after the balances are brought
// up to date, mailed from the operator's account with its covering letter
// and recorded in `reminder` by the sender. Refused, nothing sent and no
// row, without an e-mail, in another currency or a view other than all
// lines. Answers the file attached.
core::Outcome<QString> mailPelmarStatement(const core::Context& ctx, const TEmailRec& account,
                                           const PartyEntry& party, const QString& currency, View view,
                                           const QString& desktop, QObject* receiver, TSender::TCallBack callBack,
                                           TSender::TDoneCallBack done = {});

// ---- the vendor statement

vrep::Report vendorArabicStatement(const core::Context& ctx, const ShownStatement& s);
vrep::Report vendorEnglishStatement(const core::Context& ctx, const ShownStatement& s);
QStringList vendorSheetHeadings(Variant variant = Variant::Ordinary);
QVector<QVariantList> vendorSheetRows(const ShownStatement& s);
// The same for the vendor statement, from the second column.
vsheet::ExportOptions vendorSheet(Variant variant = Variant::Ordinary);

} // namespace statements
