// What the statements' printouts, PDF files and mails need beside the
// statement itself, without a window: the covering letter of a mailed
// statement, the names of the dated PDF folder and of its files, the
// selection a customer's statement PDF counts, the customer's movement summed
// by service registration, and the removal of a vendor-ledger line with its
// audit row.
#pragma once

#include "shell/core/CompanySettings.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Outcome.h"
#include "statements/core/Statement.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace statements {

// ---- the mailed statement

// The subject of a mailed statement and the `reminder` kind it is recorded as.
inline const char* const kReminderSubject = "تذكير بسداد مديونية";
inline const char* const kReminderKind = "Credit Reminder";

// The covering letter of a customer's statement: the greeting with the
// customer's name, the request to check the statement within ten days, the
// company's English print lines, `blankLines` empty lines and the sender's
// line. The first line ends with CR LF, every later break is LF CR: the way
// the customers' mail programs have always received it.
QString coveringLetter(const QString& customerName, const core::CompanySettings& settings, int blankLines = 3);

// Why a customer's statement is not mailed.
QString noEmailMessage(const QString& customerName);
inline const char* const kOnlyLocalCurrency = "كشف الحساب بملف PDF متاح بالعملة المحلية فقط";
inline const char* const kOnlyAllLines = "كشف الحساب بملف PDF متاح عند عرض كل الحركات فقط";

// ---- the PDF files

// The customer as the statement report names it: "Acme-15".
QString reportPartyName(const QString& number, const QString& name);

// A text made fit to be part of a file name: path separators, the
// characters no file system takes (< > : " | ? *), control characters and
// dots at either end go; "..", leading and trailing blanks go too. Never
// empty: "_" stands for a name with nothing left.
QString safeFileNamePart(const QString& text);

// The folder of the day's statement PDFs: <desktop>/VantoroPDF/yyyymmdd.
QString statementDayFolder(const QString& desktop, const QDate& day);
// The file of a customer's statement: number "-" hhmm "-" name ".pdf", the
// number and the name cleaned by safeFileNamePart.
QString statementFileName(const QString& number, const QString& name, const QTime& time);

// The customer ledger as a statement PDF counts it: every line but the
// settlement write-offs (code 8) and the carried differences (code 9), the
// opening and the running balance computed from the same rows.
const Descriptor& customerPdfLedger();

// ---- the summary by registration number

// The signed amounts of a customer's lines in one currency over a period:
// the service lines by the registration number of their service, each
// receipt or payment voucher (codes 4 and 5) by its operation serial under
// its document number.
struct RegistrationSum {
    QString refno;
    Amount amount;
};
QList<RegistrationSum> summaryByRegistration(const core::Context& ctx, const QString& customer,
                                             const QString& currency, const QDate& from, const QDate& to);
Amount totalOf(const QList<RegistrationSum>& rows);

// ---- the vendor ledger

// Deletes one vendor-ledger line (the service, voucher or journal lines
// behind it stay) with the audit row "حذف من حساب مزود": the vendor's code,
// the line's document number and its debit plus credit. One transaction.
// Refused without the operator's level above 2 and the right to delete, and
// for a line of a settlement (the rest of it would stay marked without
// balancing): its settlement is undone first; refused too, with nothing
// deleted, for a line that no longer stands on the vendor, document and
// amount shown (ledger::shownLineRefusal).
struct VendorLineDelete {
    qint64 sn = 0;
    QString vendorCode;
    QString docno;
    Amount debit, credit;
    qint64 vendorId = 0;  // the vendor whose statement showed the line
    QString storedDocno;  // its document as stored
    Amount amount;        // its amount in its own currency
};

// A voucher's document number "account-000009" as its account and number;
// false for a text of another form.
bool splitVoucherDocno(const QString& docno, QString& account, qint64& number);

inline const char* const kNoLevel = "لا يوجد لديك مستوى صلاحية لإجراء هذه العملية";
core::Outcome<int> deleteVendorLine(const core::Context& ctx, const VendorLineDelete& line);

} // namespace statements
