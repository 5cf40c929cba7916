// The demo company's documents, one helper per kind of document: each fills
// what the document's form fills and saves it through the program's own
// save, answering Yes to the questions a clerk would, and counts it (or
// keeps why it was refused). The demo's weeks (DemoCompany.h) and the
// month of several workstations (Month.h) are made of them.
#pragma once

#include "ledger/core/OpeningBalances.h"
#include "ledger/core/Settlements.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "services/core/SaveService.h"
#include "settlements/core/Notes.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "shell/core/Numbers.h"
#include "shell/core/Outcome.h"
#include "vouchers/core/PaidoutSave.h"
#include "vouchers/core/ReceiptSave.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QTimeZone>

#include <optional>

namespace invoicing {
struct CashierFileRow;
}

namespace demo {

using money::Amount;
using money::Rate;

inline Amount amount(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }
inline QString text(const char* s) { return QString::fromUtf8(s); }

// A party of the demo chart (sql/demo/company.sql).
struct Party {
    const char* number;
    const char* name;
    const char* account;
    const char* currency;
};
inline const Party nakheel{"1", "شركة النخيل للسفر", "113011001", "LYD"};
inline const Party waha{"2", "وكالة الواحة للسياحة", "113011002", "LYD"};
inline const Party madar{"3", "شركة المدار للخدمات النفطية", "113011003", "USD"};
inline const Party libyan{"148", "الخطوط الجوية الليبية", "211011001", "LYD"};
inline const Party afriqiyah{"569", "الخطوط الأفريقية", "211011002", "LYD"};
inline const Party qatar{"157", "الخطوط الجوية القطرية", "211011003", "LYD"};
inline const Party turkish{"235", "الخطوط الجوية التركية", "211011004", "LYD"};

inline const char* const mainBox = "111011001";     // dinars
inline const char* const dollarBox = "111011002";
inline const char* const bank = "112011001";        // dinars
inline const char* const dollarBank = "112011002";
inline const char* const custodyAccount = "115011001";
inline const char* const expenses = "511011002";

// What a run of documents did: the documents saved, and each one the
// program refused ("what: why").
struct SeedReport {
    int saved = 0;
    QStringList refused;
    // Nothing was written: the company already holds documents.
    bool skipped = false;
};

// Runs the documents of one seeding: sets the clock to each document's day,
// answers the questions a clerk would answer Yes to, and keeps the count and
// what was refused.
class Seeder {
public:
    Seeder(const core::Context& ctx, const QDate& today) : ctx_(ctx), today_(today) {}

    // The clock on `daysBack` days before today, a few minutes after the
    // previous document of the day; the server's day is that day.
    void on(int daysBack)
    {
        const QDate day = today_.addDays(-daysBack);
        if (day != day_) {
            day_ = day;
            minutes_ = 0;
        }
        minutes_ += 7;
        // The server's clock runs two hours ahead of UTC: 09:00 on the day.
        vclock::setOverride(QDateTime(day, QTime(7, 0), QTimeZone::utc()).addSecs(60 * minutes_));
    }
    // The documents' day without touching the clock: for workstations that
    // share one clock, which their caller moves.
    void at(const QDate& day) { day_ = day; }
    QDate day() const { return day_; }

    // A saved document, counted; nullopt when the program refused it.
    template <class N>
    std::optional<N> done(const QString& what, core::Outcome<N> r)
    {
        std::optional<N> numbers = step(what, std::move(r));
        if (numbers)
            ++report.saved;
        return numbers;
    }
    // A step towards a document (a line chosen, a line added): the refusal
    // is kept, the step is not counted.
    template <class N>
    std::optional<N> step(const QString& what, core::Outcome<N> r)
    {
        for (int asked = 0; r.asking() && asked < 5; ++asked)
            r = r.answer(true);
        if (!r.saved()) {
            report.refused << what + QStringLiteral(": ") + (r.message.isEmpty() ? QStringLiteral("-") : r.message);
            return std::nullopt;
        }
        return r.numbers;
    }

    Rate rateToLocal(const QString& currency)
    {
        if (currency == ctx_.localCurrency)
            return Rate::one();
        vdb::Query q(ctx_.company());
        q.add(QStringLiteral("SELECT xrate FROM exchangecurr WHERE Fcurr = :f AND TCurr = :t"));
        q.bind(QStringLiteral("f"), currency).bind(QStringLiteral("t"), ctx_.localCurrency);
        q.open();
        return q.isEmpty() ? Rate::one() : Rate::of(q.field(QStringLiteral("xrate")));
    }

    // An account's name in the chart, as the forms show it beside its number.
    QString accountName(const QString& account)
    {
        vdb::Query q(ctx_.company());
        q.add(QStringLiteral("SELECT aname FROM acclist WHERE ano = :a"));
        q.bind(QStringLiteral("a"), account);
        q.open();
        return q.isEmpty() ? QString() : q.field(QStringLiteral("aname")).asString();
    }

    const core::Context& ctx() const { return ctx_; }
    SeedReport report;

private:
    const core::Context& ctx_;
    QDate today_;
    QDate day_;
    int minutes_ = 0;
};

// ---------------------------------------------------------------- services

struct Sale {
    const Party& vendor;
    const Party& customer;
    const char* carrier;   // "" for a service other than a ticket
    const char* docno;
    const char* pax;
    QStringList route;
    const char* currency;  // bought and sold in it
    const char* base;
    const char* taxes;     // all under YQ
    const char* status = "NW";
    int service = 1;
    const char* description = "";
};

std::optional<services::SavedService> saveService(Seeder& s, const Sale& sale);

// The number a voucher form proposes for the box when it opens; the save
// draws its own.
QString proposed(Seeder& s, core::NumberSequence seq, const QString& currency, const QString& box);

// A cheque's number is the one given, or one of the demo's own.
std::optional<vouchers::SavedReceipt> receive(Seeder& s, vouchers::PartyKind kind, const Party& from, const char* box,
                                              const char* currency, const Amount& value, bool cheque,
                                              const char* statement, const QString& chequeNo = {});
std::optional<vouchers::SavedPayment> pay(Seeder& s, vouchers::PartyKind kind, const Party& to, const char* box,
                                          const char* currency, const Amount& value, bool cheque,
                                          const char* statement);

// The customer's sold services of the last `daysBack` days not yet on an
// invoice, in the customer's currency.
QList<invoicing::CashierFileRow> uninvoiced(Seeder& s, const Party& customer, int daysBack);
// A credit invoice of those services; a cash sale of the day's.
void creditInvoice(Seeder& s, const Party& customer, int daysBack);
void cashSale(Seeder& s, const Party& customer);
// The same of the items `rows` of the cashier file, as the clerk ticks
// them (a customer's refunds among his sales too): nothing when none.
void creditInvoice(Seeder& s, const Party& customer, const QList<invoicing::CashierFileRow>& rows);
void cashSale(Seeder& s, const Party& customer, const QList<invoicing::CashierFileRow>& rows);

void note(Seeder& s, settlements::NoteKind kind, const Party& customer, const char* value, const char* statement);

// Settles the customer's ledger rows of `docnos`, which cancel out.
void settle(Seeder& s, const Party& customer, const QStringList& docnos);
// Settles the customer's ledger rows `lines`, as a statement hands them.
void settleLines(Seeder& s, const Party& customer, const QList<ledger::SettlementLine>& lines);

// Claims of the customer's ledger lines and of its invoices of the last
// `daysBack` days.
void serviceClaim(Seeder& s, const Party& customer, int daysBack);
void invoiceClaim(Seeder& s, const Party& customer, int daysBack);

// A fee the bank took for collecting the customer's cheque, passed on with
// the amount added.
void bankFee(Seeder& s, const Party& customer, const QString& fee = QStringLiteral("15"),
             const QString& added = QStringLiteral("0"));
// What the holder of the custody spent on the office's expenses, settled:
// the demo's two lines, or the lines given.
struct Spent {
    Amount value;  // in the local currency
    QString description, docno;
};
void spendCustody(Seeder& s, const QString& custody);
void spendCustody(Seeder& s, const QString& custody, const QList<Spent>& spent);
void approveFirstHeld(Seeder& s, const QString& box);

// The balance a party or account brought into the company's books,
// against the capital (the company's offset account of openings).
void opening(Seeder& s, openbal::Party party, const char* number, const char* currency, const char* value,
             ledger::Side side);

// A customer hands in a sold ticket for its refund.
void refundRequest(Seeder& s, const Party& customer, const char* airline, const char* ticket, const char* pax,
                   const char* route);

} // namespace demo
