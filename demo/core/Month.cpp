#include "demo/core/Month.h"

#include "cash/core/BankFees.h"
#include "cash/core/CustodySettlement.h"
#include "cash/core/HeldCheques.h"
#include "cash/core/MoneyMovement.h"
#include "demo/core/DemoDocuments.h"
#include "demo/core/SalesReportSample.h"
#include "invoicing/core/CashierFile.h"
#include "invoicing/core/CashierSearch.h"
#include "invoicing/core/HotelInvoice.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "invoicing/core/InvoiceChange.h"
#include "invoicing/core/PaidRefund.h"
#include "ledger/core/JournalEntry.h"
#include "ledger/core/LineEdits.h"
#include "ledger/core/PeriodSettings.h"
#include "ledger/core/Posting.h"
#include "platform/db/Retries.h"
#include "platform/sheet/Sheet.h"
#include "refdata/core/Parties.h"
#include "reports/core/SalesImport.h"
#include "services/core/CancelService.h"
#include "services/core/ModifyService.h"
#include "services/core/MoveServices.h"
#include "settlements/core/InvoiceClaims.h"
#include "settlements/core/ServiceClaims.h"
#include "shell/core/CompanySettings.h"
#include "shell/core/Numbers.h"
#include "statements/core/InvoiceStatements.h"
#include "statements/core/Ledgers.h"
#include "tickets/core/RefundAccount.h"
#include "tickets/core/RefundApproval.h"
#include "tickets/core/RefundMove.h"
#include "tickets/core/RefundRequests.h"
#include "tickets/core/TicketRequests.h"
#include "vouchers/core/PaymentChange.h"
#include "vouchers/core/ReceiptChange.h"
#include "vouchers/core/VoucherChanges.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <exception>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <utility>

namespace demo {

namespace {

const char* const kActNames[kActs] = {
    "sale",          "refund",          "approval",       "paid refund",    "cash sale",
    "credit inv",    "receipt",         "payment",        "receipt change", "receipt void",
    "payment void",  "note",            "settlement",     "undo settle",    "service claim",
    "invoice claim", "service delete",  "invoice void",   "opening",        "service move",
    "refund move",   "journal entry",   "journal delete", "fare change",    "receipt move",
    "settled move",  "claim change",    "claim clear",    "inv claim chg",  "inv claim clr",
    "inv settle",    "inv undo settle", "vendor settle",  "vendor undo",    "typed cell",
    "refund cell",   "note cancel",     "vendor opening", "acct opening",   "sales import",
    "cashier refund", "refund vch chg", "refund vch void", "payment change", "inv settled mv",
    "invoice change", "custody issue", "custody settle", "bank fee",       "bank fee delete",
    "period lock",    "period unlock", "locked change",  "stale voucher",  "stale inv settle",
    "refund sale",    "held cheque",   "box transfer",   "opening twice",  "import twice",
    "cheque twice",   "year close",
    "builder inv",    "hotel inv",     "proforma",       "refund request", "rf request done",
    "ticket request", "ticket issue",
    "vendor refund",
};

// How often a clerk does each kind, out of their sum.
// The acts two workstations do together at the start of a day, and the
// year's close, are never drawn.
const int kWeights[kActs] = {18, 6, 6, 5, 5, 4, 10, 5, 3, 3, 2, 4, 8, 2, 3, 2, 3, 2, 1, 2, 2, 3, 2, 3, 2, 3, 2,
                             3,  2, 2, 4, 2, 3, 2, 5, 3, 2, 1, 1, 2, 4, 2, 2, 3, 3, 3, 2, 2, 2, 2, 2, 1, 2, 2,
                             2,  3, 3, 2, 0, 0, 0, 0, 3, 2, 2, 2, 2, 2, 2, 3};

// The other box of the same currency: a receipt moved between the box and
// the bank.
const char* otherBox(const QString& box)
{
    if (box == QLatin1String(mainBox))
        return bank;
    if (box == QLatin1String(bank))
        return mainBox;
    if (box == QLatin1String(dollarBox))
        return dollarBank;
    if (box == QLatin1String(dollarBank))
        return dollarBox;
    return nullptr;
}

// A refusal that names no document where its text promises one: the word
// "رقم" followed by nothing but a comma or the end.
bool namesNoNumber(const QString& refusal)
{
    static const QRegularExpression empty(QStringLiteral("(^|\\s)رقم\\s*([،,]|$)"));
    return empty.match(refusal).hasMatch();
}

const Party* const kCustomers[] = {&nakheel, &waha, &madar};
// The office's custody account, paid as another account.
const Party kCustody{custodyAccount, "عهدة المكتب الرئيسي", custodyAccount, "LYD"};
const Party* const kVendors[] = {&libyan, &afriqiyah, &qatar, &turkish};
// The boxes and banks whose opening balances are brought in, with their
// currencies.
const char* const kBoxes[][2] = {{mainBox, "LYD"}, {bank, "LYD"}, {dollarBox, "USD"}, {dollarBank, "USD"}};

// A paid refund's payment voucher: its serial also stands on the returns
// invoice's row by invoices.
const char* const kRefundVoucher = "EXISTS (SELECT 1 FROM invmovement i WHERE i.seqsn = p.seqsn AND i.description = "
                                   "'فاتورة مرتجعات')";

// A cell of a sales report as the reader gives it.
vsheet::Cell textCell(const QString& text)
{
    vsheet::Cell c;
    c.kind = vsheet::Cell::Kind::Text;
    c.text = text;
    return c;
}
vsheet::Cell dateCell(const QDate& day)
{
    vsheet::Cell c;
    c.kind = vsheet::Cell::Kind::Date;
    c.date = day;
    c.time = QTime(0, 0);
    c.text = day.toString(QStringLiteral("dd/MM/yyyy"));
    return c;
}

// One ticket of an airline's sales report.
struct ReportLine {
    const Party* customer;
    QString ticket;  // "148-8010001-1"
    QByteArray fare, tax, comm;
};

// An airline's sales report of the day in the layout its import reads by
// header (the headings in row 2, the tickets from row 3).
vsheet::Sheet salesReport(const Party& vendor, const QDate& day, const QList<ReportLine>& lines)
{
    const QStringList& headings = salesReportHeadings();
    vsheet::Sheet sheet;
    sheet.name = QStringLiteral("Sales");
    sheet.rows.resize(2 + lines.size());
    for (auto& row : sheet.rows)
        row.resize(headings.size());
    for (int c = 0; c < headings.size(); ++c)
        sheet.rows[1][c] = textCell(headings[c]);
    for (int i = 0; i < lines.size(); ++i) {
        const ReportLine& l = lines[i];
        sheet.rows[2 + i] = {textCell(QLatin1String(vendor.number)),
                             textCell(QLatin1String(l.customer->number)),
                             textCell(QStringLiteral("MONTH/PAX MR")),
                             textCell(QStringLiteral("MON%1").arg(i)),
                             textCell(QStringLiteral("EY")),
                             textCell(l.ticket),
                             dateCell(day),
                             textCell(QStringLiteral("123")),
                             dateCell(day.addDays(7)),
                             textCell(QStringLiteral("ETKT")),
                             textCell(QString::fromLatin1(l.fare)),
                             textCell(QString::fromLatin1(l.tax)),
                             textCell(QString::fromLatin1(l.comm)),
                             textCell(QStringLiteral("MONTH")),
                             textCell(QStringLiteral("TIP-IST"))};
    }
    return sheet;
}

bool local(const Party& p) { return QLatin1String(p.currency) == QLatin1String("LYD"); }
const char* boxOf(const Party& p) { return local(p) ? mainBox : dollarBox; }

// A ticket this workstation sold: what its refund registers again.
struct Sold {
    const Party* vendor;
    const Party* customer;
    QByteArray carrier, docno, base, taxes;
    qint64 usn = 0;
    Amount due;
    bool refunded = false;
};

// One row of a list the clerk picks from: its fields as text.
QList<QStringList> listed(const core::Context& ctx, const QString& sql, int columns)
{
    QList<QStringList> out;
    vdb::Query q(ctx.company());
    q.add(sql);
    q.open();
    for (; !q.eof(); q.next()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row << q.field(i).asString();
        out << row;
    }
    return out;
}

// The period unlocks the month's workstations began, and those that ended.
struct Unlocks {
    std::atomic<int> begun{0}, ended{0};
};

class Clerk {
public:
    Clerk(const core::Context& ctx, int k, quint32 seed, MonthTally& tally, Unlocks& unlocks)
        : s_(ctx, QDate()), k_(k), rng_(seed * 1000u + quint32(k)), tally_(tally), unlocks_(unlocks)
    {
    }

    void document(int day, std::optional<Act> forced = std::nullopt)
    {
        const Act act = forced ? *forced : pick();
        forbiddenCell_ = false;
        const int savedBefore = s_.report.saved;
        const qsizetype refusedBefore = s_.report.refused.size();
        breaches_.clear();
        const auto where = [&] {
            return QStringLiteral("workstation %1, day %2, %3: ")
                .arg(k_)
                .arg(s_.day().toString(Qt::ISODate))
                .arg(QLatin1String(actName(act)));
        };
        const long long conflictsBefore = vdb::threadRetryCount();
        try {
            run(act, day);
        } catch (const std::exception& e) {
            tally_.thrown << where() + QString::fromUtf8(e.what());
            return;
        }
        if (vdb::threadRetryCount() != conflictsBefore) {
            ++tally_.conflicted[size_t(act)];
            tally_.conflictsMet << where() + vdb::threadLastConflict();
        }
        for (const QString& b : std::as_const(breaches_))
            tally_.letThrough << where() + b;
        for (qsizetype i = refusedBefore; i < s_.report.refused.size(); ++i) {
            const QString& why = s_.report.refused[i];
            if (namesNoNumber(why))
                tally_.unnamed << where() + why;
            if (why.endsWith(QLatin1String(": -")))
                tally_.silent << where() + why;
        }
        const int a = int(act);
        if (forbiddenHere(act) && (s_.report.saved > savedBefore || s_.report.refused.size() > refusedBefore)) {
            forbiddenDone(act, s_.report.saved > savedBefore, where());
            return;
        }
        if (s_.report.saved > savedBefore)
            ++tally_.saved[size_t(a)];
        else if (s_.report.refused.size() > refusedBefore) {
            ++tally_.refused[size_t(a)];
            if (tally_.refusals[size_t(a)].size() < 3)
                tally_.refusals[size_t(a)] << s_.report.refused.last();
        }
        // Neither: nothing to do (no row to choose), not counted.
    }

    Seeder& seeder() { return s_; }
    // The month's last round has begun (lastRound).
    void lastRound() { lastRound_ = true; }

    // The day's first document, done by the two workstations of a pair at
    // the same moment: `pairSeed` is the pair's, the same on both, so that
    // both reach for the same party or import the same report.
    void together(int day, quint32 pairSeed, int pair)
    {
        pair_ = std::mt19937(pairSeed);
        pairNo_ = pair;
        const Act together[] = {Act::OpeningTwice, Act::ImportTwice, Act::ChequeTwice};
        document(day, together[pair_() % 3]);
    }

private:
    int below(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }
    // The clerk pays refunds in cash and on account in turn (taking nothing
    // from the generator, so that a seed's month stays the same otherwise).
    invoicing::SettlementRoad nextRefundRoad()
    {
        return refundsPaid_++ % 2 == 0 ? invoicing::SettlementRoad::Cash : invoicing::SettlementRoad::OnAccount;
    }
    template <class T, size_t N>
    const T& any(const T (&list)[N])
    {
        return list[size_t(below(int(N)))];
    }
    const Party& customer() { return *any(kCustomers); }
    QByteArray figure(int from, int to, int step) { return QByteArray::number(from + step * below((to - from) / step + 1)); }

    Act pick()
    {
        int sum = 0;
        for (int w : kWeights)
            sum += w;
        int r = below(sum);
        for (int a = 0; a < kActs; ++a) {
            if (r < kWeights[a])
                return Act(a);
            r -= kWeights[a];
        }
        return Act::Sale;
    }

    void run(Act act, int day)
    {
        const core::Context& ctx = s_.ctx();
        switch (act) {
        case Act::Sale: return sell(day);
        case Act::Refund: return refund();
        case Act::Approval: return approve();
        case Act::PaidRefund: return payRefund();
        case Act::CashSale: {
            const Party& c = below(2) ? nakheel : waha;
            if (below(4) == 0)
                chooseHeldRefundWithSales(c);
            return cashSale(s_, c);
        }
        case Act::CreditInvoice: return creditInvoice(s_, customer(), 30);
        case Act::Receipt: return receipt();
        case Act::Payment: return payment();
        case Act::ReceiptChange: return changeReceipt(false);
        case Act::ReceiptVoid: return changeReceipt(true);
        case Act::PaymentVoid: return voidPayment();
        case Act::Note: {
            const QByteArray value = figure(5, 200, 5);
            note(s_, below(2) ? settlements::NoteKind::Debit : settlements::NoteKind::Credit, customer(),
                 value.constData(), "فرق سعر");
            return;
        }
        case Act::Settlement: return settleSome();
        case Act::SettlementUndo: return undoSome();
        case Act::ServiceClaim: return claimServices();
        case Act::InvoiceClaim: return claimInvoices();
        case Act::ServiceDelete: {
            if (sold_.isEmpty())
                return;
            const Sold& t = sold_[below(int(sold_.size()))];
            s_.done(QStringLiteral("حذف خدمة"), services::cancelServiceByKey(ctx, t.usn));
            return;
        }
        case Act::InvoiceVoid: return voidInvoice();
        case Act::InvoiceChange: return changeInvoice();
        case Act::Opening: {
            const Party& c = customer();
            const QByteArray value = figure(100, 3000, 100);
            opening(s_, openbal::Party::Customer, c.number, c.currency, value.constData(),
                    below(2) ? ledger::Side::Debit : ledger::Side::Credit);
            return;
        }
        case Act::ServiceMove: return moveTicket();
        case Act::RefundMove: return moveRefund();
        case Act::JournalEntry: return journalEntry();
        case Act::JournalDelete: {
            if (entries_.isEmpty())
                return;
            const ledger::EntryKey key = entries_.takeAt(below(int(entries_.size())));
            const journal::DeleteResult d = journal::deleteEntry(ctx, key);
            if (d.refused())
                s_.report.refused << QStringLiteral("حذف قيد: ") + d.refusal();
            else
                ++s_.report.saved;
            return;
        }
        case Act::FareChange: return changeFare();
        case Act::ReceiptMove: return moveReceipt(false);
        case Act::SettledReceiptMove: return moveReceipt(true);
        case Act::ClaimChange: return changeClaim();
        case Act::ClaimClear: return clearClaim();
        case Act::InvoiceClaimChange: return changeInvoiceClaim();
        case Act::InvoiceClaimClear: return clearInvoiceClaim();
        case Act::InvoiceSettlement: return settleByInvoices();
        case Act::InvoiceSettlementUndo: return undoByInvoices();
        case Act::VendorSettlement: return settleVendor();
        case Act::VendorSettlementUndo: return undoVendor();
        case Act::TypedCell: return typeCell();
        case Act::RefundCell: return typeRefundCell();
        case Act::NoteCancel: return cancelNote();
        case Act::VendorOpening: return openParty(1, below(4), below(2) == 0, figure(100, 3000, 100));
        case Act::AccountOpening: return openParty(2, below(4), below(2) == 0, figure(100, 3000, 100));
        case Act::SalesImport: return importReport(day);
        case Act::CashierRefund: return payRefundFromCashier();
        case Act::RefundVoucherChange: return changeRefundVoucher(false);
        case Act::RefundVoucherVoid: return changeRefundVoucher(true);
        case Act::PaymentChange: return changePayment();
        case Act::InvoiceSettledReceiptMove:
            return moveReceipt(QStringLiteral("EXISTS (SELECT 1 FROM invmovement i WHERE i.seqsn = r.seqsn AND "
                                              "i.optype = 2 AND i.applyx = 1)"));
        case Act::OpeningTwice: {
            // The same party, currency and side on both; each clerk types
            // a figure of his own.
            const int kind = int(pair_() % 3);
            const int which = int(pair_() % 4);
            const bool debit = pair_() % 2 == 0;
            return openParty(kind, which, debit, figure(100, 3000, 100));
        }
        case Act::ImportTwice: return importTogether(day);
        case Act::ChequeTwice: return receiveChequeTogether(day);
        case Act::CustodyIssue:
            pay(s_, vouchers::PartyKind::Other, kCustody, mainBox, "LYD", amount(figure(200, 1000, 50).constData()),
                false, "عهدة مصروفات المكتب");
            return;
        case Act::CustodySettlement: return settleCustody();
        case Act::BankFee:
            bankFee(s_, below(2) ? nakheel : waha, QString::fromLatin1(figure(5, 50, 5)),
                    QString::fromLatin1(figure(0, 20, 5)));
            return;
        case Act::BankFeeDelete: return deleteBankFee();
        case Act::PeriodLock: return lockPeriod(true);
        case Act::PeriodUnlock: return lockPeriod(false);
        case Act::LockedChange: return changeLocked();
        case Act::StaleVoucherChange: return below(2) ? staleReceipt() : stalePayment();
        case Act::StaleInvoiceSettlement: return staleSettlementByInvoices();
        case Act::RefundSale: return refundSale();
        case Act::HeldCheque: return heldCheque();
        case Act::BoxTransfer: return transfer();
        case Act::YearClose: return closeYear();
        case Act::BuilderInvoice: return buildInvoice();
        case Act::HotelInvoice: return hotelInvoice();
        case Act::Proforma: return proforma();
        case Act::RefundRequest: return requestRefund();
        case Act::RefundRequestDone: return carryRefundRequest();
        case Act::TicketRequest: return requestTickets();
        case Act::TicketRequestIssue: return issueRequested(day);
        case Act::VendorRefund: return receiveVendorRefund();
        case Act::Count: return;
        }
    }

    // One value of the ledger, as text; empty when there is no row.
    QString one(const QString& sql)
    {
        const QList<QStringList> r = listed(s_.ctx(), sql, 1);
        return r.isEmpty() ? QString() : r.first().value(0);
    }
    bool holds(const QString& sql) { return one(sql) == QLatin1String("1"); }

    // A save the program must refuse: `breaks` asks the books whether they
    // show what it must not do (a settlement that no longer nets to zero, a
    // claim asking another figure than its row holds). Asked before the save
    // (`sound`: they did not) and after it: a save that left them so is
    // kept. Another workstation may have released the settlement or the
    // claim meanwhile, and then the save was sound and the books show it.
    bool sound(const QString& breaks) { return !holds(breaks); }
    void mustHaveRefused(bool wasSound, bool saved, const QString& what, const QString& breaks)
    {
        if (wasSound && saved && holds(breaks))
            breaches_ << what;
    }

    // A sold ticket of this workstation moved to the other dinar customer,
    // as the move form picks it from the customer's list.
    void moveTicket()
    {
        const core::Context& ctx = s_.ctx();
        if (sold_.isEmpty())
            return;
        Sold& t = sold_[below(int(sold_.size()))];
        if (!local(*t.customer))
            return;
        const Party& to = t.customer == &nakheel ? waha : nakheel;
        const QString table = services::pickedTableName(ctx.scratchSuffix);
        services::ensurePickedTable(ctx.company(), table);
        services::clearPicked(ctx, table);
        services::MoveFilter f;
        f.from = s_.day().addDays(-60);
        f.to = s_.day();
        f.customerNo = text(t.customer->number);
        for (const services::ListedService& l : services::listServices(ctx, f))
            if (l.sn == t.usn && !s_.step(QStringLiteral("اختيار تذكرة للنقل"), services::pickService(ctx, table, l)))
                return;
        if (services::pickedServices(ctx, table).isEmpty())
            return;
        if (s_.done(QStringLiteral("نقل خدمة"),
                    services::moveServices(ctx, table, {text(to.number), text(t.customer->name), std::nullopt})))
            t.customer = &to;
    }

    // A refund of this workstation's moved from the customer it stands on
    // to another one, with a commission.
    void moveRefund()
    {
        const core::Context& ctx = s_.ctx();
        QList<int> refunded;
        for (int i = 0; i < sold_.size(); ++i)
            if (sold_[i].refunded)
                refunded << i;
        if (refunded.isEmpty())
            return;
        const Sold& t = sold_[refunded[below(int(refunded.size()))]];
        const std::optional<tickets::FoundRefund> found =
            tickets::findRefund(ctx, QString::fromLatin1(t.carrier), QString::fromLatin1(t.docno));
        if (!found)
            return;
        const QList<QStringList> from = listed(
            ctx, QStringLiteral("SELECT AgencyID, Agency FROM agencies WHERE AgencyID = %1").arg(found->agentId), 2);
        const Party& to = customer();
        if (from.isEmpty() || from.first()[0] == QLatin1String(to.number))
            return;
        tickets::RefundMoveRequest r;
        r.refund = *found;
        r.ticketBox = found->docno;
        r.customerNo = from.first()[0];
        r.customerName = from.first()[1];
        r.newCustomerNo = text(to.number);
        r.newCustomerName = text(to.name);
        r.commission = Amount::fromInt(5 * below(5));
        s_.done(QStringLiteral("نقل ترجيع"), tickets::reassignRefund(ctx, r));
    }

    // A manual entry charging a dinar customer what one of its open
    // receipts paid (so that its statement may settle the two), against
    // the office's expenses.
    void journalEntry()
    {
        const core::Context& ctx = s_.ctx();
        const Party& c = below(2) ? nakheel : waha;
        const QList<QStringList> open = listed(
            ctx,
            QStringLiteral("SELECT Credit FROM agentmove WHERE agentid = %1 AND srvcode = 4 AND applyx = 0 AND "
                           "Credit > 0 AND xcurr = 'LYD' ORDER BY sn DESC LIMIT 10")
                .arg(QLatin1String(c.number)),
            1);
        if (open.isEmpty())
            return;
        const Amount value = *Amount::parse(open[below(int(open.size()))][0], ctx.places);
        const journal::Scratch scratch = journal::scratchNames(ctx.scratchSuffix);
        journal::ensureScratchTables(ctx.company(), scratch);
        journal::clearLines(ctx, scratch.lines);
        for (const auto& [side, account] : {std::pair{journal::Side::Debit, text(c.account)},
                                            std::pair{journal::Side::Credit, text(expenses)}}) {
            journal::LineInput l;
            l.side = side;
            l.date = s_.day();
            l.accno = account;
            l.xcurr = ctx.localCurrency;
            l.rate = Rate::one();
            l.amount = l.local = value;
            l.docno = QStringLiteral("J-%1").arg(k_);
            l.costcenter = 1;
            journal::addLine(ctx, scratch.lines, l);
        }
        journal::Posting p;
        p.date = s_.day();
        p.explanation = QStringLiteral("تحميل مصروفات على العميل");
        if (const auto saved = s_.done(QStringLiteral("قيد يومية"), journal::saveNewEntry(ctx, scratch.lines, p)))
            entries_ << saved->key;
    }

    void sell(int day)
    {
        Sold t;
        t.vendor = any(kVendors);
        t.customer = &customer();
        t.carrier = QByteArray(t.vendor->number);
        t.docno = t.carrier + QStringLiteral("3%1%2%3")
                                  .arg(k_)
                                  .arg(day, 2, 10, QLatin1Char('0'))
                                  .arg(++serial_, 6, 10, QLatin1Char('0'))
                                  .toLatin1();
        t.base = figure(100, 1500, 10);
        t.taxes = figure(20, 300, 5);
        const auto saved = saveService(s_, {*t.vendor, *t.customer, t.carrier.constData(), t.docno.constData(),
                                            "MONTH/PAX MR", {QStringLiteral("TIP"), QStringLiteral("IST")},
                                            t.customer->currency, t.base.constData(), t.taxes.constData()});
        if (!saved)
            return;
        t.usn = saved->usn;
        t.due = saved->pricing.netDue;
        sold_ << t;
    }

    void refund()
    {
        QList<int> open;
        for (int i = 0; i < sold_.size(); ++i)
            if (!sold_[i].refunded)
                open << i;
        if (open.isEmpty())
            return;
        Sold& t = sold_[open[below(int(open.size()))]];
        t.refunded = true;
        saveService(s_, {*t.vendor, *t.customer, t.carrier.constData(), t.docno.constData(), "MONTH/PAX MR",
                         {QStringLiteral("TIP"), QStringLiteral("IST")}, t.customer->currency, t.base.constData(),
                         t.taxes.constData(), "RF"});
    }

    void approve()
    {
        tickets::ApprovalFilter f;
        f.from = s_.day().addDays(-60);
        f.to = s_.day();
        f.currency = below(2) ? QStringLiteral("LYD") : QStringLiteral("USD");
        f.view = tickets::ApprovalView::Pending;
        const QList<tickets::RefundApprovalRow> pending = tickets::approvalRows(s_.ctx(), f);
        if (pending.isEmpty())
            return;
        const tickets::RefundApprovalRow row = pending[below(int(pending.size()))];
        s_.done(QStringLiteral("اعتماد ترجيع"),
                tickets::approveRefund(s_.ctx(), row, Amount::fromInt(below(4)), QString()));
    }

    // The refunds account's road: refunds stand on the refunds customer's
    // account; the clerk ticks an approved refund that is owed and pays it
    // out of the box, as the account hands it over.
    void payRefund()
    {
        const core::Context& ctx = s_.ctx();
        const QList<QStringList> holder =
            listed(ctx,
                   QStringLiteral("SELECT AgencyID, Agency, GenAccNo FROM agencies WHERE AgencyID = %1")
                       .arg(ctx.settings.GenRFAccNo.toLongLong()),
                   3);
        if (holder.isEmpty())
            return;
        const QStringList& c = holder.first();
        tickets::RefundAccountFilter f;
        f.from = s_.day().addDays(-60);
        f.to = s_.day();
        f.customerNo = c[0];
        f.customerName = c[1];
        QList<tickets::RefundAccountRow> owed;
        for (const tickets::RefundAccountRow& r : tickets::refundAccountRows(ctx, f))
            if (r.status == QLatin1String("RF") && !r.applyx && r.rfstatus == 0 && !r.credit.isNegative() &&
                !r.credit.isZero())
                owed << r;
        if (owed.isEmpty())
            return;
        const auto chosen =
            s_.step(QStringLiteral("اختيار ترجيع"),
                    tickets::prepareRefundPayment(ctx, {owed[below(int(owed.size()))]}, c[0].toInt(), c[1]));
        if (!chosen || !chosen->open)
            return;
        // Paid as the refunds account hands them over: in their own
        // currency at their rate, out of a box of that currency.
        // Now and then moved on account to the box rather than paid in
        // cash: the same voucher, the items stamped paid, not invoiced.
        const bool localRefund = chosen->currency.compare(ctx.localCurrency, Qt::CaseInsensitive) == 0;
        invoicing::PaidRefund r;
        r.road = below(3) == 0 ? invoicing::SettlementRoad::OnAccount : invoicing::SettlementRoad::Cash;
        r.date = s_.day();
        r.cashAccount = text(localRefund ? mainBox : dollarBox);
        r.cashAccountName = s_.accountName(r.cashAccount);
        r.proposedNo = proposed(s_, core::NumberSequence::Paidout, chosen->currency, r.cashAccount);
        r.partyId = c[0].toInt();
        r.partyName = c[1];
        r.partyAccount = c[2];
        r.oldAgent = chosen->last.oldagentid;
        r.payee = chosen->last.paxname;
        r.amount = chosen->ownSum;
        r.amountText = r.amount.toString();
        r.toBePaid = chosen->amountSum.abs();
        r.paymentType = 0;
        r.paymentName = QStringLiteral("نقدا");
        r.statement = QStringLiteral("سداد قيمة تذكرة");
        r.currency = localRefund ? ctx.localCurrency : chosen->currency;
        r.rate = localRefund ? Rate::one() : chosen->rate;
        s_.done(QStringLiteral("فاتورة ترجيع مدفوعة"), invoicing::savePaidRefund(ctx, r));
    }

    // A customer pays, to the figure, one of its open tickets as its
    // statement lists them (sold in either branch), one of its open
    // invoices as its statement by invoices lists them, or a ticket this
    // workstation sold it.
    void receipt()
    {
        const core::Context& ctx = s_.ctx();
        const int way = below(4);
        if (way < 2) {
            const Party& c = customer();
            const QList<QStringList> open =
                way == 0 ? listed(ctx,
                                  QStringLiteral("SELECT IF(xcurr = '%2', Debit, xdebit) FROM agentmove WHERE agentid = "
                                                 "%1 AND srvcode = 1 AND Status = 'NW' AND applyx = 0 AND xcurr = "
                                                 "'%3' AND Debit > 0 ORDER BY sn DESC LIMIT 20")
                                      .arg(QLatin1String(c.number), ctx.localCurrency, QLatin1String(c.currency)),
                                  1)
                         : listed(ctx,
                                  QStringLiteral("SELECT Debit FROM invmovement WHERE agencyid = '%1' AND optype = 1 "
                                                 "AND applyx = 0 AND Debit > 0 AND Credit = 0 AND xcurr = '%2' AND "
                                                 "NOT (xstatus <=> 'VO') ORDER BY sn DESC LIMIT 20")
                                      .arg(QLatin1String(c.number), QLatin1String(c.currency)),
                                  1);
            if (open.isEmpty())
                return;
            const Amount due = *Amount::parse(open[below(int(open.size()))][0], money::kMaxPlaces);
            // Now and then the clerk types the customer's number with the
            // zeros the customer form keeps before it ("0002").
            const QByteArray zeros = QByteArray(c.number).rightJustified(4, '0');
            const Party typed{below(4) == 0 ? zeros.constData() : c.number, c.name, c.account, c.currency};
            receive(s_, vouchers::PartyKind::Customer, typed, boxOf(c), c.currency, due, false,
                    way == 0 ? "سداد قيمة تذكرة" : "سداد قيمة فاتورة");
            return;
        }
        if (sold_.isEmpty())
            return;
        const Sold& t = sold_[below(int(sold_.size()))];
        receive(s_, vouchers::PartyKind::Customer, *t.customer, boxOf(*t.customer), t.customer->currency, t.due,
                false, "سداد قيمة تذكرة");
    }

    // A payment to an airline on account, or of one of its open tickets to
    // the figure, as its statement lists them.
    void payment()
    {
        // Now and then a customer is paid on account, in his currency out
        // of his box (the dollar customer in dollars).
        if (below(4) == 0) {
            const Party& c = customer();
            pay(s_, vouchers::PartyKind::Customer, c, boxOf(c), c.currency, amount(figure(50, 500, 50).constData()),
                false, "دفعة على الحساب");
            return;
        }
        const Party& v = *any(kVendors);
        Amount value = amount(figure(100, 2000, 50).constData());
        if (below(2)) {
            const QList<QStringList> open =
                listed(s_.ctx(),
                       QStringLiteral("SELECT Credit FROM vendorstatment WHERE vendorid = '%1' AND applied = 0 AND "
                                      "Credit > 0 AND Debit = 0 AND xcurr = 'LYD' AND usn <> 0 ORDER BY sn DESC LIMIT 20")
                           .arg(QLatin1String(v.account)),
                       1);
            if (!open.isEmpty())
                value = *Amount::parse(open[below(int(open.size()))][0], money::kMaxPlaces);
        }
        pay(s_, vouchers::PartyKind::Vendor, v, mainBox, "LYD", value, false, "دفعة على الحساب");
    }

    // The settings a service's save and modification read.
    services::ServiceSettings serviceSettings() const
    {
        const core::Context& ctx = s_.ctx();
        return {ctx.settings.allowediscountAccNo, ctx.settings.GenRFAccNo, ctx.settings.GenRFAccNoGL, false};
    }

    // A ticket of this workstation's opened in the modify form and its fare
    // corrected, up or down.
    void changeFare()
    {
        const core::Context& ctx = s_.ctx();
        if (sold_.isEmpty())
            return;
        Sold& t = sold_[below(int(sold_.size()))];
        std::optional<services::LoadedService> loaded = services::loadService(ctx, t.usn);
        if (!loaded)
            return;
        loaded->fields.settings = serviceSettings();
        services::ServiceFields f = loaded->fields;
        const Amount by = Amount::fromInt(10 * (1 + below(6)));
        const bool down = below(3) == 0 && by < f.pricing.baseFare;
        f.pricing.baseFare = down ? f.pricing.baseFare - by : f.pricing.baseFare + by;
        // A claimed row changed without its claim: the claim asks another
        // figure than its row holds.
        const QString breaks = QStringLiteral("SELECT 1 FROM agentmove a JOIN finalrequest f ON f.movesn = a.sn WHERE "
                                              "a.usn = %1 AND f.grandtot <> a.Debit - a.Credit LIMIT 1")
                                   .arg(t.usn);
        const bool wasSound = sound(breaks);
        const auto saved = s_.done(QStringLiteral("تعديل خدمة"), services::saveModification(ctx, *loaded, f));
        mustHaveRefused(wasSound, bool(saved), QStringLiteral("fare of service %1 changed under its claim").arg(t.usn),
                        breaks);
        if (!saved)
            return;
        t.base = f.pricing.baseFare.toString().toLatin1();
        if (f.pricing.status == QLatin1String("NW"))
            t.due = saved->pricing.netDue;
    }

    // A receipt of the branch's list moved to the other box of its
    // currency (the box and the bank), settled or not.
    void moveReceipt(bool settled)
    {
        moveReceipt(QStringLiteral("%1 EXISTS (SELECT 1 FROM agentmove a WHERE a.seqsn = r.seqsn AND a.srvcode = 4 "
                                   "AND a.applyx = 1)")
                        .arg(settled ? QString() : QStringLiteral("NOT")));
    }
    // One whose rows meet `condition` (on the receipt `r`), of a box not
    // closed yet: the clerk moves one the program lets him change.
    void moveReceipt(const QString& condition)
    {
        const core::Context& ctx = s_.ctx();
        const QList<QStringList> rows = listed(
            ctx,
            QStringLiteral("SELECT r.xcurr, r.fracc, r.receiptno FROM receipt r WHERE r.srvcode <> 22 AND "
                           "r.officeid = %1 AND NOT (r.xstatus <=> 'VO') AND NOT (r.CasaClosed <=> 1) AND r.seqsn <> 0 "
                           "AND %2 ORDER BY r.sn")
                .arg(ctx.officeId)
                .arg(condition),
            3);
        if (rows.isEmpty())
            return;
        const QStringList& v = rows[below(int(rows.size()))];
        const char* to = otherBox(v[1]);
        if (!to)
            return;
        const auto loaded = s_.step(QStringLiteral("فتح ايصال قبض"),
                                    vouchers::loadReceipt(ctx, {ctx.officeId, v[0], v[1], v[2].toLongLong()}));
        if (!loaded)
            return;
        vouchers::ReceiptBoxes now = loaded->shown;
        now.voucher.cashAccount = text(to);
        now.voucher.cashAccountName = s_.accountName(now.voucher.cashAccount);
        s_.done(QStringLiteral("نقل ايصال قبض الى خزينة اخرى"), vouchers::modifyReceipt(ctx, *loaded, now));
    }

    // A claim of services prepared from the customer's unclaimed lines of
    // the month, saved now or at the clerk's next claim (the lines wait in
    // the workstation's scratch table meanwhile, and their rows may be
    // settled, sold or changed by then).
    void claimServices()
    {
        const core::Context& ctx = s_.ctx();
        claims::ensureServiceClaimTable(ctx);
        if (!pendingClaim_) {
            const Party& c = customer();
            const qint64 id = QString::fromLatin1(c.number).toLongLong();
            claims::clearServiceClaim(ctx);
            // The office mostly asks for invoiced services by their
            // invoices' claim: their lines are left out three times in four.
            QSet<QString> invoiced;
            for (const QStringList& r :
                 listed(ctx,
                        QStringLiteral("SELECT a.sn FROM agentmove a JOIN cashier k ON k.usn = a.usn WHERE a.agentid = "
                                       "%1 AND a.usn > 0 AND (k.invstatus <> 0 OR k.invno <> 0)")
                            .arg(id),
                        1))
                invoiced << r[0];
            const bool withInvoiced = below(4) == 0;
            int chosen = 0;
            for (const claims::LedgerLine& l : claims::customerLedgerLines(ctx, id, s_.day().addDays(-30), s_.day()))
                if (!l.requested && below(3) != 0 && (withInvoiced || !invoiced.contains(QString::number(l.sn))) &&
                    s_.step(QStringLiteral("سطر مطالبة"), claims::addClaimLine(ctx, l)))
                    ++chosen;
            if (chosen == 0)
                return;
            pendingClaim_ = &c;
            if (below(2))
                return;
        }
        const Party& c = *std::exchange(pendingClaim_, nullptr);
        const claims::ClaimHeader header{s_.day(), QString::fromLatin1(c.number).toLongLong(),
                                         QStringLiteral("السيد المدير المالي"),
                                         QStringLiteral("يرجى السداد خلال أسبوع")};
        saveClaim<claims::SavedClaim>(
            QStringLiteral("مطالبة بالخدمات"), [&] { return claims::saveServiceClaim(ctx, header); },
            [&](const QString& refusal) {
                for (const claims::ClaimLine& l : claims::serviceClaimLines(ctx))
                    if (!l.tktno.trimmed().isEmpty() && refusal.contains(l.tktno.trimmed())) {
                        claims::removeClaimDocument(ctx, l);
                        return !claims::serviceClaimLines(ctx).isEmpty();
                    }
                return false;
            });
    }

    // The customer's unclaimed invoices of the month on a claim of invoices.
    void claimInvoices()
    {
        const core::Context& ctx = s_.ctx();
        const qint64 id = QString::fromLatin1(customer().number).toLongLong();
        claims::ensureInvoiceClaimTable(ctx);
        claims::clearInvoiceClaim(ctx);
        int chosen = 0;
        for (const claims::InvoiceRow& i : claimedInvoices(id, false))
            if (s_.step(QStringLiteral("فاتورة مطالبة"), claims::addInvoiceToClaim(ctx, i)))
                ++chosen;
        if (chosen == 0)
            return;
        const claims::InvoiceClaimHeader header{s_.day(), id, QStringLiteral("فواتير الشهر")};
        saveClaim<claims::SavedInvoiceClaim>(
            QStringLiteral("مطالبة بالفواتير"), [&] { return claims::saveInvoiceClaim(ctx, header); },
            [&](const QString& refusal) {
                for (const claims::InvoiceClaimLine& l : claims::invoiceClaimLines(ctx))
                    if (refusal.contains(QStringLiteral("الفاتورة رقم %1 ").arg(l.invno))) {
                        claims::removeInvoiceFromClaim(ctx, l.invno);
                        return !claims::invoiceClaimLines(ctx).isEmpty();
                    }
                return false;
            });
    }

    // Saves a claim as its form does and, while the save is refused naming
    // one of its lines (claimed since, on an invoice or a ticket a claim of
    // the other kind holds, changed since it was chosen), takes that line
    // off (`takeOff`: false when none is named or none is left) and saves
    // again, as the clerk does. A customer's list of open invoices gathers
    // those whose tickets a claim of services holds, each named by a save
    // of its own: thirty times at most.
    template <class N>
    void saveClaim(const QString& what, const std::function<core::Outcome<N>()>& save,
                   const std::function<bool(const QString&)>& takeOff)
    {
        for (int tries = 0;; ++tries) {
            core::Outcome<N> r = save();
            if (r.saved() || tries == 30 || !takeOff(r.message)) {
                s_.done(what, std::move(r));
                return;
            }
            s_.step(what, std::move(r));
        }
    }

    // A saved claim of services loaded, a ticket taken off it (or a line
    // added), and written back; the taken-off lines' claimed marks then
    // cleared, as the form's item for them does.
    void changeClaim()
    {
        const core::Context& ctx = s_.ctx();
        const Party& c = customer();
        const qint64 id = QString::fromLatin1(c.number).toLongLong();
        const QList<QStringList> numbers =
            listed(ctx,
                   QStringLiteral("SELECT DISTINCT requestno FROM finalrequest WHERE agentid = %1 ORDER BY requestno")
                       .arg(id),
                   1);
        if (numbers.isEmpty())
            return;
        claims::ensureServiceClaimTable(ctx);
        // Loading puts the claim in place of the one being prepared.
        pendingClaim_ = nullptr;
        const auto loaded = s_.step(QStringLiteral("فتح مطالبة"),
                                    claims::loadServiceClaim(ctx, numbers[below(int(numbers.size()))][0].toLongLong()));
        if (!loaded)
            return;
        QList<qint64> off;
        if (loaded->lines.size() >= 2 && below(3) != 0) {
            const claims::ClaimLine& taken = loaded->lines[below(int(loaded->lines.size()))];
            for (const claims::ClaimLine& l : loaded->lines)
                if (l.sn > 0 && (taken.tktno.trimmed().isEmpty()
                                     ? l.id == taken.id
                                     : l.tktno == taken.tktno && l.airlineId.trimmed() == taken.airlineId.trimmed() &&
                                           l.srvcode == taken.srvcode))
                    off << l.sn;
            claims::removeClaimDocument(ctx, taken);
        } else {
            for (const claims::LedgerLine& l : claims::customerLedgerLines(ctx, id, s_.day().addDays(-30), s_.day()))
                if (!l.requested) {
                    s_.step(QStringLiteral("سطر مطالبة"), claims::addClaimLine(ctx, l));
                    break;
                }
        }
        const claims::ClaimHeader header{s_.day(), id, loaded->printedName, loaded->remarks};
        const auto modified =
            s_.done(QStringLiteral("تعديل مطالبة"), claims::modifyServiceClaim(ctx, loaded->number, header));
        if (!modified || below(3) == 0)
            return;
        for (qint64 sn : off)
            s_.step(QStringLiteral("الغاء مطالبة تذكرة"), claims::clearClaimedMark(ctx, sn));
    }

    // The claim form's item "الغاء مطالبة تذكرة" on a claimed line of the
    // customer's list: a line a modification took off its claim, or one
    // still on a saved claim, which the program refuses naming the claim.
    void clearClaim()
    {
        const core::Context& ctx = s_.ctx();
        const Party& c = customer();
        QList<qint64> claimed;
        // Half the time a line a modification took off its claim, of any
        // customer, when there is one: the item's own use, which saves.
        if (below(2) == 0)
            for (const QStringList& r :
                 listed(ctx,
                        QStringLiteral("SELECT a.sn FROM agentmove a WHERE a.requested <> 0 AND NOT %1 ORDER BY a.sn")
                            .arg(ledger::claimLineSql(QStringLiteral("a."))),
                        1))
                claimed << r[0].toLongLong();
        if (claimed.isEmpty())
            for (const claims::LedgerLine& l : claims::customerLedgerLines(
                     ctx, QString::fromLatin1(c.number).toLongLong(), s_.day().addDays(-30), s_.day()))
                if (l.requested)
                    claimed << l.sn;
        if (claimed.isEmpty())
            return;
        const qint64 sn = claimed[below(int(claimed.size()))];
        const QString breaks = QStringLiteral("SELECT 1 FROM agentmove a WHERE a.sn = %1 AND a.requested = 0 AND %2")
                                   .arg(sn)
                                   .arg(ledger::claimLineSql(QStringLiteral("a.")));
        const bool wasSound = sound(breaks);
        const auto cleared = s_.done(QStringLiteral("الغاء مطالبة تذكرة"), claims::clearClaimedMark(ctx, sn));
        mustHaveRefused(wasSound, bool(cleared),
                        QStringLiteral("claimed mark of line %1 cleared under its claim").arg(sn), breaks);
    }

    // The customer's claimed invoices as the claim form of invoices lists
    // them: invoice number and key.
    QList<claims::InvoiceRow> claimedInvoices(qint64 customerId, bool claimed)
    {
        QList<claims::InvoiceRow> out;
        for (const claims::InvoiceRow& i :
             claims::customerInvoices(s_.ctx(), customerId, s_.day().addDays(-30), s_.day()))
            if (i.requested == claimed)
                out << i;
        return out;
    }

    // A saved claim of invoices loaded, an invoice taken off it (or one
    // added) and written back; the invoice's claimed mark then cleared.
    void changeInvoiceClaim()
    {
        const core::Context& ctx = s_.ctx();
        const Party& c = customer();
        const qint64 id = QString::fromLatin1(c.number).toLongLong();
        const QList<QStringList> numbers =
            listed(ctx,
                   QStringLiteral("SELECT DISTINCT requestno FROM invrequests WHERE agentid = %1 ORDER BY requestno")
                       .arg(id),
                   1);
        if (numbers.isEmpty())
            return;
        claims::ensureInvoiceClaimTable(ctx);
        const auto loaded = s_.step(QStringLiteral("فتح مطالبة فواتير"),
                                    claims::loadInvoiceClaim(ctx, numbers[below(int(numbers.size()))][0].toLongLong()));
        if (!loaded)
            return;
        qint64 off = 0;
        if (loaded->lines.size() >= 2 && below(3) != 0) {
            off = loaded->lines[below(int(loaded->lines.size()))].invno;
            claims::removeInvoiceFromClaim(ctx, off);
        } else {
            const QList<claims::InvoiceRow> open = claimedInvoices(id, false);
            if (!open.isEmpty()) {
                const claims::InvoiceRow& added = open[below(int(open.size()))];
                s_.step(QStringLiteral("فاتورة مطالبة"), claims::addInvoiceToClaim(ctx, added));
            }
        }
        const auto modified = s_.done(QStringLiteral("تعديل مطالبة فواتير"),
                                      claims::modifyInvoiceClaim(ctx, loaded->number, {s_.day(), id, loaded->remarks}));
        if (!modified || off == 0 || below(3) == 0)
            return;
        for (const claims::InvoiceRow& i : claimedInvoices(id, true))
            if (i.invno == off)
                s_.step(QStringLiteral("الغاء مطالبة فاتورة"), claims::clearInvoiceClaimedMark(ctx, i.sn));
    }

    // The claim form of invoices' item "الغاء مطالبة فاتورة" on a claimed
    // invoice of the customer's list.
    void clearInvoiceClaim()
    {
        const core::Context& ctx = s_.ctx();
        const qint64 id = QString::fromLatin1(customer().number).toLongLong();
        QList<claims::InvoiceRow> claimed;
        // Half the time an invoice a modification took off its claim, as for
        // a ledger line.
        if (below(2) == 0)
            for (const QStringList& r :
                 listed(ctx,
                        QStringLiteral("SELECT i.sn, i.invno FROM invoices i WHERE i.requested <> 0 AND NOT EXISTS "
                                       "(SELECT 1 FROM invrequests r WHERE r.invoiceno = i.invno AND r.agentid <=> "
                                       "i.custid) ORDER BY i.sn"),
                        2)) {
                claims::InvoiceRow i;
                i.sn = r[0].toLongLong();
                i.invno = r[1].toLongLong();
                claimed << i;
            }
        if (claimed.isEmpty())
            claimed = claimedInvoices(id, true);
        if (claimed.isEmpty())
            return;
        const claims::InvoiceRow& i = claimed[below(int(claimed.size()))];
        const QString breaks = QStringLiteral("SELECT 1 FROM invoices i WHERE i.sn = %1 AND i.requested = 0 AND "
                                              "EXISTS (SELECT 1 FROM invrequests r WHERE r.invoiceno = i.invno AND "
                                              "r.agentid <=> i.custid)")
                                   .arg(i.sn);
        const bool wasSound = sound(breaks);
        const auto cleared =
            s_.done(QStringLiteral("الغاء مطالبة فاتورة"), claims::clearInvoiceClaimedMark(ctx, i.sn));
        mustHaveRefused(wasSound, bool(cleared),
                        QStringLiteral("claimed mark of invoice %1 cleared under its claim").arg(i.invno), breaks);
    }

    // Two open lines of the customer's statement by invoices that cancel
    // out, settled; or an open debit and an open credit of one currency
    // that do not, settled with their difference carried forward.
    void settleByInvoices()
    {
        const core::Context& ctx = s_.ctx();
        const Party& c = customer();
        const QString open = QStringLiteral("%1.agencyid = '%2' AND %1.applyx = 0 AND NOT (%1.xstatus <=> 'VO')");
        const QString number = QLatin1String(c.number);
        const bool carry = below(3) == 0;
        const QList<QStringList> pairs = listed(
            ctx,
            QStringLiteral("SELECT a.sn, a.Docno, b.sn, b.Docno FROM invmovement a JOIN invmovement b ON b.agencyid = "
                           "a.agencyid AND b.xcurr <=> a.xcurr AND b.sn <> a.sn AND b.Debit = 0 AND b.Credit > 0 AND "
                           "(b.Credit %1 a.Debit) WHERE a.Debit > 0 AND a.Credit = 0 AND %2 AND %3 ORDER BY a.sn DESC, "
                           "b.sn DESC LIMIT 40")
                .arg(carry ? QStringLiteral("<>") : QStringLiteral("="), open.arg(QStringLiteral("a"), number),
                     open.arg(QStringLiteral("b"), number)),
            4);
        if (pairs.isEmpty())
            return;
        const QStringList& p = pairs[below(int(pairs.size()))];
        ledger::SettleRequest r;
        r.book = ledger::SettlementBook::Invoice;
        r.lines = {{p[0].toLongLong(), p[1]}, {p[2].toLongLong(), p[3]}};
        r.value = statements::invoiceSettlementValue();
        r.partyNo = number;
        r.partyName = text(c.name);
        if (!carry) {
            s_.done(QStringLiteral("تسوية فواتير"), ledger::settle(ctx, r));
            return;
        }
        ledger::CarryRequest cr;
        cr.settlement = r;
        cr.date = s_.day();
        cr.account = text(c.account);
        const core::Outcome<ledger::Settled> carried = ledger::carryDifference(ctx, cr);
        // The program carries nothing, and says nothing, where the two lines
        // cancel out: they were listed apart, and another workstation's
        // change since has made them cancel out. Any other silence is
        // counted as one.
        if (!carried.saved() && carried.message.isEmpty()) {
            const QList<QStringList> net =
                listed(ctx,
                       QStringLiteral("SELECT SUM(%1) - SUM(%2) FROM invmovement a WHERE a.sn IN (%3, %4)")
                           .arg(r.value.credit, r.value.debit, p[0], p[2]),
                       1);
            const std::optional<Amount> left =
                net.isEmpty() ? std::nullopt : Amount::parse(net[0][0], money::kMaxPlaces);
            if (left && left->isZero())
                return;
        }
        s_.done(QStringLiteral("ترحيل فرق تسوية فواتير"), carried);
    }

    void undoByInvoices()
    {
        const core::Context& ctx = s_.ctx();
        const QList<QStringList> settled = listed(
            ctx,
            QStringLiteral("SELECT DISTINCT m.compromise, g.Agency FROM invmovement m JOIN agencies g ON g.AgencyID = "
                           "m.agencyid WHERE m.applyx = 1 AND m.compromise <> 0 ORDER BY m.compromise"),
            2);
        if (settled.isEmpty())
            return;
        const QStringList& n = settled[below(int(settled.size()))];
        s_.done(QStringLiteral("فك تسوية فواتير"),
                ledger::undoSettlement(ctx, ledger::SettlementBook::Invoice, core::sixDigits(n[0].toLongLong()), n[1],
                                       ctx.places));
    }

    // A payment and a ticket of an airline's statement that cancel out.
    void settleVendor()
    {
        const core::Context& ctx = s_.ctx();
        const Party& v = *any(kVendors);
        const QList<QStringList> pairs = listed(
            ctx,
            QStringLiteral("SELECT a.sn, a.Docno, b.sn, b.Docno FROM vendorstatment a JOIN vendorstatment b ON "
                           "b.vendorid = a.vendorid AND b.xcurr = a.xcurr AND b.Credit = a.Debit AND b.Debit = 0 AND "
                           "b.sn <> a.sn WHERE a.vendorid = '%1' AND a.Debit > 0 AND a.Credit = 0 AND a.applied = 0 "
                           "AND b.applied = 0 ORDER BY a.sn DESC, b.sn DESC LIMIT 40")
                .arg(QLatin1String(v.account)),
            4);
        if (pairs.isEmpty())
            return;
        const QStringList& p = pairs[below(int(pairs.size()))];
        ledger::SettleRequest r;
        r.book = ledger::SettlementBook::Vendor;
        r.lines = {{p[0].toLongLong(), p[1]}, {p[2].toLongLong(), p[3]}};
        const statements::LineValue& value = statements::vendorLedger().local;
        r.value = {value.credit, value.debit};
        r.partyNo = text(v.number);
        r.partyName = text(v.name);
        s_.done(QStringLiteral("تسوية خطوط"), ledger::settle(ctx, r));
    }

    void undoVendor()
    {
        const core::Context& ctx = s_.ctx();
        const QList<QStringList> settled =
            listed(ctx,
                   QStringLiteral("SELECT DISTINCT m.compromise, v.vendorName FROM vendorstatment m JOIN vendors v ON "
                                  "v.GLaccno = m.vendorid WHERE m.applied = 1 AND m.compromise <> '' ORDER BY "
                                  "m.compromise"),
                   2);
        if (settled.isEmpty())
            return;
        const QStringList& n = settled[below(int(settled.size()))];
        s_.done(QStringLiteral("فك تسوية خطوط"),
                ledger::undoSettlement(ctx, ledger::SettlementBook::Vendor, n[0], n[1], ctx.places));
    }

    // The row `sn` settled in a settlement that does not net to zero in
    // its currency.
    QString settledUnbalanced(qint64 sn) const
    {
        return QStringLiteral("SELECT 1 FROM agentmove a WHERE a.sn = %1 AND a.applyx = 1 AND (SELECT SUM(IF(b.xcurr "
                              "= '%2', b.Credit + b.extracomm - b.Debit, b.xcredit + b.extracomm - b.xdebit)) FROM "
                              "agentmove b WHERE b.applyx = 1 AND b.compromise <=> a.compromise AND b.xcurr <=> "
                              "a.xcurr) <> 0")
            .arg(sn)
            .arg(s_.ctx().localCurrency);
    }

    // A cell of the statement for correction typed over, as a repair clerk
    // types: a line's remarks, its debit as it stands; or, on a line of a
    // settlement or a claim, its debit, currency, settled mark or
    // settlement number, and on an open line its mark or another
    // settlement's number, which the program refuses where the settlement
    // would no longer net to zero or the claim would ask another figure.
    void typeCell()
    {
        const core::Context& ctx = s_.ctx();
        const Party& c = customer();
        // Settled or claimed lines first, half the time.
        const bool marked = below(2) == 0;
        const QList<QStringList> lines = listed(
            ctx,
            QStringLiteral("SELECT a.sn, a.applyx, TRIM(IFNULL(a.compromise, '')), a.requested <> 0 OR EXISTS (SELECT "
                           "1 FROM finalrequest f WHERE f.movesn = a.sn), a.Debit, a.xcurr, IF(a.xcurr = '%2', a.Credit "
                           "+ a.extracomm - a.Debit, a.xcredit + a.extracomm - a.xdebit) <> 0 FROM agentmove a WHERE "
                           "a.agentid = %1 %3 ORDER BY a.sn DESC LIMIT 40")
                .arg(QLatin1String(c.number), ctx.localCurrency,
                     marked ? QStringLiteral("AND (a.applyx = 1 OR a.requested <> 0)") : QString()),
            7);
        if (lines.isEmpty())
            return;
        const QStringList& l = lines[below(int(lines.size()))];
        const qint64 sn = l[0].toLongLong();
        const bool settled = l[1] == QLatin1String("1");
        const QString settlement = l[2];
        const bool claimed = l[3] == QLatin1String("1");
        const Amount debit = *Amount::parse(l[4], money::kMaxPlaces);
        const bool local = l[5] == ctx.localCurrency;
        const bool counts = l[6] == QLatin1String("1");
        using F = ledger::LineField;
        struct Typed {
            F field;
            QString text;
            // The books that show the edit done what the program refuses.
            QString breaks;
        };
        const QString onClaim =
            QStringLiteral("SELECT 1 FROM finalrequest f JOIN agentmove a ON a.sn = f.movesn WHERE f.movesn = %1 AND "
                           "f.grandtot <> a.Debit - a.Credit")
                .arg(sn);
        QList<Typed> choices = {{F::Remarks, QStringLiteral("مراجعة %1").arg(k_), QString()},
                                {F::Debit, debit.toString(), QString()}};
        if (settled || claimed) {
            const QString moved = (debit + Amount::fromInt(10)).toString();
            if (claimed)
                choices << Typed{F::Debit, moved, onClaim};
            if (settled) {
                // The settlement no longer nets to zero: the line counted
                // another figure, or in another currency, or not at all.
                const QString unbalanced =
                    QStringLiteral("SELECT 1 FROM agentmove WHERE compromise = '%1' AND applyx = 1 GROUP BY xcurr "
                                   "HAVING SUM(IF(xcurr = '%2', Credit + extracomm - Debit, xcredit + extracomm - "
                                   "xdebit)) <> 0 LIMIT 1")
                        .arg(settlement, ctx.localCurrency);
                if (local)
                    choices << Typed{F::Debit, moved, unbalanced};
                if (counts) {
                    choices << Typed{F::Currency, local ? QStringLiteral("USD") : ctx.localCurrency, unbalanced}
                            << Typed{F::Settled, QStringLiteral("0"), unbalanced}
                            << Typed{F::Settlement, QString(), unbalanced};
                }
            }
        } else {
            const QList<QStringList> other = listed(
                ctx,
                QStringLiteral("SELECT compromise FROM agentmove WHERE applyx = 1 AND TRIM(IFNULL(compromise, '')) NOT "
                               "IN ('', '0') ORDER BY sn DESC LIMIT 10"),
                1);
            if (!other.isEmpty())
                choices << Typed{F::Settlement, other[below(int(other.size()))][0], QString()};
            if (counts)
                choices << Typed{F::Settled, QStringLiteral("1"), settledUnbalanced(sn)};
        }
        const Typed& t = choices[below(int(choices.size()))];
        const bool wasSound = t.breaks.isEmpty() || sound(t.breaks);
        const auto typed =
            s_.done(QStringLiteral("تعديل في كشف حساب %1").arg(ledger::fieldColumn(t.field)),
                    ledger::editCustomerLine(ctx, sn, t.field, t.text, ctx.places));
        if (!t.breaks.isEmpty())
            mustHaveRefused(wasSound, bool(typed),
                            QStringLiteral("line %1 (settlement %2) typed %3 = '%4'")
                                .arg(sn)
                                .arg(settlement, ledger::fieldColumn(t.field), t.text),
                            t.breaks);
    }

    // A cell of the refunds account typed over: a refund's remarks, or its
    // settled mark or settlement number, which the program refuses where
    // the settlement would no longer net to zero (a paid refund offered for
    // payment again).
    void typeRefundCell()
    {
        const core::Context& ctx = s_.ctx();
        const QList<QStringList> holder =
            listed(ctx,
                   QStringLiteral("SELECT AgencyID, Agency FROM agencies WHERE AgencyID = %1")
                       .arg(ctx.settings.GenRFAccNo.toLongLong()),
                   2);
        if (holder.isEmpty())
            return;
        tickets::RefundAccountFilter f;
        f.from = s_.day().addDays(-60);
        f.to = s_.day();
        f.customerNo = holder.first()[0];
        f.customerName = holder.first()[1];
        QList<tickets::RefundAccountRow> rows;
        const bool settledOnes = below(2) == 0;
        for (const tickets::RefundAccountRow& r : tickets::refundAccountRows(ctx, f))
            if (r.applyx == settledOnes)
                rows << r;
        if (rows.isEmpty())
            return;
        const tickets::RefundAccountRow& r = rows[below(int(rows.size()))];
        using C = tickets::RefundAccountColumn;
        struct Typed {
            C column;
            QString text;
            QString breaks;
        };
        const bool counts = !(r.credit - r.debit).isZero();
        QList<Typed> choices = {{C::Remarks, QStringLiteral("صك %1").arg(k_), QString()}};
        if (r.applyx && counts) {
            const QString unbalanced =
                QStringLiteral("SELECT 1 FROM agentmove WHERE compromise = '%1' AND applyx = 1 GROUP BY xcurr HAVING "
                               "SUM(IF(xcurr = '%2', Credit + extracomm - Debit, xcredit + extracomm - xdebit)) <> 0 "
                               "LIMIT 1")
                    .arg(r.compromise.trimmed(), ctx.localCurrency);
            choices << Typed{C::Settled, QStringLiteral("0"), unbalanced}
                    << Typed{C::Settlement, QStringLiteral("9%1").arg(r.sn), unbalanced};
        } else if (!r.applyx && counts) {
            choices << Typed{C::Settled, QStringLiteral("1"), settledUnbalanced(r.sn)};
        }
        const Typed& t = choices[below(int(choices.size()))];
        // The remark is a correction of the ledger line, as the statement
        // for correction types it: below level 3 or without the right to
        // delete it is refused. The settlement's marks are typed by any
        // clerk, the ledger's guard answering for them.
        forbiddenCell_ = t.column == C::Remarks;
        const bool wasSound = t.breaks.isEmpty() || sound(t.breaks);
        const auto typed = s_.done(QStringLiteral("تعديل في حساب المردودات"),
                                   tickets::editRefundAccountRow(ctx, r.sn, t.column, t.text));
        if (!t.breaks.isEmpty())
            mustHaveRefused(wasSound, bool(typed),
                            QStringLiteral("refund line %1 (settlement %2) typed '%3'")
                                .arg(r.sn)
                                .arg(r.compromise, t.text),
                            t.breaks);
    }

    // A customer's debit or credit note of the register, loaded and
    // cancelled; a settled one has its settlement released with it.
    void cancelNote()
    {
        const core::Context& ctx = s_.ctx();
        const QList<QStringList> notes = listed(
            ctx,
            QStringLiteral("SELECT xtype, crddbtno FROM crdbtlist WHERE acctype = 1 AND cancelled = 0 ORDER BY sn"), 2);
        if (notes.isEmpty())
            return;
        const QStringList& n = notes[below(int(notes.size()))];
        const settlements::NoteKind kind = n[0] == settlements::typeText(settlements::NoteKind::Debit)
                                               ? settlements::NoteKind::Debit
                                               : settlements::NoteKind::Credit;
        const auto loaded = s_.step(QStringLiteral("فتح اشعار"), settlements::loadNote(ctx, kind, n[1].toLongLong()));
        if (loaded)
            s_.done(QStringLiteral("الغاء اشعار"), settlements::cancelNote(ctx, *loaded));
    }

    // The opening balance of a customer (`kind` 0), a vendor (1) or a box
    // or bank account (2), the `which`th of its list, brought in again.
    void openParty(int kind, int which, bool debit, const QByteArray& value)
    {
        const ledger::Side side = debit ? ledger::Side::Debit : ledger::Side::Credit;
        if (kind == 0) {
            const Party& c = *kCustomers[which % 3];
            opening(s_, openbal::Party::Customer, c.number, c.currency, value.constData(), side);
        } else if (kind == 1) {
            const Party& v = *kVendors[which % 4];
            opening(s_, openbal::Party::Vendor, v.number, v.currency, value.constData(), side);
        } else {
            const char* const* box = kBoxes[which % 4];
            opening(s_, openbal::Party::Other, box[0], box[1], value.constData(), side);
        }
    }

    // An airline's sales report imported and its tickets posted, as the
    // import-and-post command does them.
    void importReport(const vsheet::Sheet& sheet, const Party& vendor)
    {
        reports::salesimport::ImportOptions o;
        o.logDuplicates = false;
        s_.done(QStringLiteral("استيراد تقرير مبيعات"),
                reports::salesimport::importAndPost(s_.ctx(), sheet, text(vendor.account), s_.day(), s_.day(), o));
    }

    // A report of the day's tickets of one airline for the dinar customers;
    // now and then a report this workstation imported before, brought in
    // again (its tickets are registered already).
    void importReport(int day)
    {
        if (!reports_.isEmpty() && below(4) == 0) {
            const auto& [vendor, sheet] = reports_[below(int(reports_.size()))];
            return importReport(sheet, *vendor);
        }
        const Party& vendor = *any(kVendors);
        QList<ReportLine> lines;
        const int count = 2 + below(4);
        for (int i = 0; i < count; ++i)
            lines << ReportLine{below(2) ? &nakheel : &waha,
                                QStringLiteral("%1-9%2%3%4-1")
                                    .arg(QLatin1String(vendor.number))
                                    .arg(day, 2, 10, QLatin1Char('0'))
                                    .arg(k_, 2, 10, QLatin1Char('0'))
                                    .arg(++imported_, 4, 10, QLatin1Char('0')),
                                figure(100, 1500, 10), figure(20, 300, 5), figure(0, 40, 5)};
        reports_.append({&vendor, salesReport(vendor, s_.day(), lines)});
        importReport(reports_.last().second, vendor);
    }

    // One report, the same on both workstations of the pair.
    void importTogether(int day)
    {
        const Party& vendor = *kVendors[pair_() % 4];
        QList<ReportLine> lines;
        const int count = 3 + int(pair_() % 4);
        const auto figureOf = [&](int from, int to, int step) {
            return QByteArray::number(from + step * int(pair_() % unsigned((to - from) / step + 1)));
        };
        for (int i = 0; i < count; ++i) {
            const Party* customer = pair_() % 2 ? &nakheel : &waha;
            lines << ReportLine{customer,
                                QStringLiteral("%1-8%2%3%4-1")
                                    .arg(QLatin1String(vendor.number))
                                    .arg(day, 2, 10, QLatin1Char('0'))
                                    .arg(pairNo_, 2, 10, QLatin1Char('0'))
                                    .arg(i, 3, 10, QLatin1Char('0')),
                                figureOf(100, 1500, 10), figureOf(20, 300, 5), figureOf(0, 40, 5)};
        }
        importReport(salesReport(vendor, s_.day(), lines), vendor);
    }

    // The cashier file's road of a refund: the clerk lists the refunds not
    // yet paid, ticks one and presses the cash button, which opens the paid
    // refund invoice over it; now and then he types more than it owes,
    // which the save must refuse.
    void payRefundFromCashier()
    {
        const core::Context& ctx = s_.ctx();
        invoicing::CashierFileFilter f;
        f.from = s_.day().addDays(-60);
        f.to = s_.day();
        f.currency = ctx.localCurrency;
        f.which = invoicing::CashierWhich::Uninvoiced;
        f.allBranches = true;
        f.statuses = {QStringLiteral("RF")};
        QList<invoicing::CashierFileRow> open;
        for (const invoicing::CashierFileRow& r : invoicing::cashierRows(ctx, f))
            if (r.refund() && !r.invstatus && r.paid.isZero() && r.paidout.isZero())
                open << r;
        // In the month's last round he takes a refund already approved
        // when there is one, and none a claim holds (the file refuses it).
        if (lastRound_) {
            QList<invoicing::CashierFileRow> free;
            for (const invoicing::CashierFileRow& r : std::as_const(open))
                if (!listed(ctx,
                            QStringLiteral("SELECT usn FROM agentmove WHERE usn = %1 AND COALESCE(requested, 0) = 0")
                                .arg(r.usn),
                            1)
                         .isEmpty())
                    free << r;
            open = free;
            QList<invoicing::CashierFileRow> approved;
            for (const invoicing::CashierFileRow& r : std::as_const(open))
                if (listed(ctx,
                           QStringLiteral("SELECT usn FROM agentmove WHERE usn = %1 AND COALESCE(rfstatus, 0) = 1")
                               .arg(r.usn),
                           1)
                        .isEmpty())
                    approved << r;
            // None approved: he approves one of those listed first, as the
            // refunds' approval list shows it.
            if (approved.isEmpty() && !open.isEmpty()) {
                tickets::ApprovalFilter a;
                a.from = s_.day().addDays(-60);
                a.to = s_.day();
                a.currency = ctx.localCurrency;
                a.view = tickets::ApprovalView::Pending;
                for (const tickets::RefundApprovalRow& row : tickets::approvalRows(ctx, a)) {
                    const auto item = std::find_if(open.cbegin(), open.cend(), [&](const invoicing::CashierFileRow& r) {
                        return r.usn == row.usn;
                    });
                    if (item != open.cend() &&
                        s_.step(QStringLiteral("اعتماد ترجيع"),
                                tickets::approveRefund(ctx, row, Amount::fromInt(0), QString()))) {
                        approved << *item;
                        break;
                    }
                }
            }
            if (!approved.isEmpty())
                open = approved;
        }
        if (open.isEmpty())
            return;
        const auto chosen = s_.step(QStringLiteral("اختيار ترجيع من ملف الحركة"),
                                    invoicing::prepareCashierInvoice(ctx, invoicing::CashierButton::Cash,
                                                                     {open[below(int(open.size()))]}, true));
        if (!chosen || chosen->target != invoicing::CashierTarget::PaidRefund)
            return;
        const invoicing::CashierFileRow& last = chosen->last;
        const Amount due = chosen->sum.abs();
        const bool over = below(5) == 0;
        invoicing::PaidRefund r;
        r.road = nextRefundRoad();
        r.date = s_.day();
        r.cashAccount = text(mainBox);
        r.cashAccountName = s_.accountName(r.cashAccount);
        r.proposedNo = proposed(s_, core::NumberSequence::Paidout, ctx.localCurrency, r.cashAccount);
        // The party is the customer the refund stands on (the refunds
        // account's holder), with his own account; now and then the item's
        // own account, the real customer's, which the save must refuse.
        const bool otherAccount = below(6) == 0 && last.genaccno.trimmed() != chosen->partyAccount.trimmed();
        r.partyId = int(last.custid);
        r.partyName = chosen->partyName;
        r.partyAccount = otherAccount ? last.genaccno : chosen->partyAccount;
        r.oldAgent = QString::number(last.custid);
        r.payee = last.paxname;
        r.amount = over ? due + Amount::fromInt(10) : due;
        r.amountText = r.amount.toString();
        r.toBePaid = due;
        r.paymentType = 0;
        r.paymentName = QStringLiteral("نقدا");
        r.statement = QStringLiteral("سداد قيمة تذكرة");
        r.currency = ctx.localCurrency;
        r.rate = Rate::one();
        const auto paid =
            s_.done(QStringLiteral("فاتورة ترجيع مدفوعة من ملف الحركة"), invoicing::savePaidRefund(ctx, r));
        if (over && paid)
            breaches_ << QStringLiteral("refund %1-%2 owing %3 paid %4")
                             .arg(last.airlineid.trimmed(), last.docno.trimmed(), due.toString(), r.amount.toString());
        if (otherAccount && paid)
            breaches_ << QStringLiteral("refund %1-%2 of customer %3 paid on account %4")
                             .arg(last.airlineid.trimmed(), last.docno.trimmed())
                             .arg(last.custid)
                             .arg(last.genaccno.trimmed());
    }

    // A paid refund's payment voucher opened in the payment modify form:
    // its payee or statement typed again (a modification that keeps its
    // rows), or the voucher voided (the refund then owed again).
    // A live payment voucher of the branch meeting `condition` (on the
    // paidout row p), one at random, opened in the payment modify form;
    // none when there is none or it does not open.
    std::optional<vouchers::LoadedPayment> openPayment(const QString& condition, const QString& step)
    {
        const core::Context& ctx = s_.ctx();
        const QList<QStringList> rows =
            listed(ctx,
                   QStringLiteral("SELECT p.xcurr, p.fracc, p.returnno FROM paidout p WHERE p.officeid = %1 AND "
                                  "NOT (p.xstatus <=> 'VO') AND %2 ORDER BY p.sn")
                       .arg(ctx.officeId)
                       .arg(condition),
                   3);
        if (rows.isEmpty())
            return std::nullopt;
        const QStringList& v = rows[below(int(rows.size()))];
        const auto loaded =
            s_.step(step, vouchers::loadPayment(ctx, {ctx.officeId, v[0], v[1], v[2].toLongLong()}));
        if (!loaded)
            return std::nullopt;
        return *loaded;
    }

    void changeRefundVoucher(bool voiding)
    {
        const core::Context& ctx = s_.ctx();
        const std::optional<vouchers::LoadedPayment> loaded =
            openPayment(QString::fromUtf8(kRefundVoucher), QStringLiteral("فتح ايصال دفع ترجيع"));
        if (!loaded)
            return;
        if (voiding) {
            s_.done(QStringLiteral("الغاء ايصال دفع ترجيع"), vouchers::voidPayment(ctx, *loaded, loaded->shown));
            return;
        }
        vouchers::PaymentBoxes now = loaded->shown;
        if (below(2))
            now.payee = QStringLiteral("مسافر %1").arg(k_);
        else
            now.statement = QStringLiteral("سداد قيمة ترجيع %1").arg(k_);
        s_.done(QStringLiteral("تعديل ايصال دفع ترجيع"), vouchers::modifyPayment(ctx, *loaded, now));
    }

    // A payment of the branch's list (not a paid refund's), opened again
    // and its amount or statement changed.
    void changePayment()
    {
        const core::Context& ctx = s_.ctx();
        const std::optional<vouchers::LoadedPayment> loaded =
            openPayment(QStringLiteral("NOT (p.srvcode <=> 22) AND NOT ") + QString::fromUtf8(kRefundVoucher),
                        QStringLiteral("فتح ايصال دفع"));
        if (!loaded)
            return;
        vouchers::PaymentBoxes now = loaded->shown;
        if (below(3) == 0) {
            now.statement = QStringLiteral("دفعة معدلة %1").arg(k_);
        } else {
            const Amount more = Amount::fromInt(5 * (1 + below(10)));
            now.amount = now.amount + more;
            now.amountText = now.amount.toString();
            now.equivalent = now.amount.times(now.rate, ctx.places);
            now.equivalentText = now.equivalent.toString();
        }
        s_.done(QStringLiteral("تعديل ايصال دفع"), vouchers::modifyPayment(ctx, *loaded, now));
    }

    // A receipt of the box's list, opened again and changed or voided.
    void changeReceipt(bool voiding)
    {
        const core::Context& ctx = s_.ctx();
        const QList<QStringList> rows =
            listed(ctx,
                   QStringLiteral("SELECT xcurr, fracc, receiptno FROM receipt WHERE srvcode <> 22 AND officeid = %1 "
                                  "AND NOT (xstatus <=> 'VO') ORDER BY sn")
                       .arg(ctx.officeId),
                   3);
        if (rows.isEmpty())
            return;
        const QStringList& v = rows[below(int(rows.size()))];
        const auto loaded = s_.step(QStringLiteral("فتح ايصال قبض"),
                                    vouchers::loadReceipt(ctx, {ctx.officeId, v[0], v[1], v[2].toLongLong()}));
        if (!loaded)
            return;
        if (voiding) {
            s_.done(QStringLiteral("الغاء ايصال قبض"), vouchers::voidReceipt(ctx, *loaded, loaded->shown));
            return;
        }
        vouchers::ReceiptBoxes now = loaded->shown;
        const Amount more = Amount::fromInt(5 * (1 + below(10)));
        now.voucher.amount = now.voucher.equivalent = now.voucher.amount + more;
        now.voucher.amountText = now.equivalentText = now.voucher.amount.toString();
        s_.done(QStringLiteral("تعديل ايصال قبض"), vouchers::modifyReceipt(ctx, *loaded, now));
    }

    void voidPayment()
    {
        const core::Context& ctx = s_.ctx();
        const QList<QStringList> rows =
            listed(ctx,
                   QStringLiteral("SELECT xcurr, fracc, returnno FROM paidout WHERE officeid = %1 AND NOT (srvcode <=> "
                                  "22) AND NOT (xstatus <=> 'VO') ORDER BY sn")
                       .arg(ctx.officeId),
                   3);
        if (rows.isEmpty())
            return;
        const QStringList& v = rows[below(int(rows.size()))];
        const auto loaded = s_.step(QStringLiteral("فتح ايصال دفع"),
                                    vouchers::loadPayment(ctx, {ctx.officeId, v[0], v[1], v[2].toLongLong()}));
        if (loaded)
            s_.done(QStringLiteral("الغاء ايصال دفع"), vouchers::voidPayment(ctx, *loaded, loaded->shown));
    }

    // Two open lines of a customer that cancel out, as its statement shows
    // them side by side.
    void settleSome()
    {
        const Party& c = customer();
        const QList<QStringList> pairs = listed(
            s_.ctx(),
            QStringLiteral("SELECT a.sn, a.Docno, b.sn, b.Docno FROM agentmove a JOIN agentmove b ON b.agentid = "
                           "a.agentid AND b.xcurr = a.xcurr AND b.Credit + b.extracomm = a.Debit AND b.sn <> a.sn "
                           "WHERE a.agentid = %1 AND a.Debit > 0 AND a.applyx = 0 AND b.applyx = 0 AND "
                           "NOT (a.RFstatus <=> 1) AND NOT (b.RFstatus <=> 1) AND a.chqflg = 0 AND b.chqflg = 0 "
                           "ORDER BY a.sn, b.sn LIMIT 40")
                .arg(QLatin1String(c.number)),
            4);
        if (pairs.isEmpty())
            return;
        const QStringList& p = pairs[below(int(pairs.size()))];
        settleLines(s_, c, {{p[0].toLongLong(), p[1]}, {p[2].toLongLong(), p[3]}});
    }

    void undoSome()
    {
        const core::Context& ctx = s_.ctx();
        const QList<QStringList> settled = listed(
            ctx,
            QStringLiteral("SELECT DISTINCT m.compromise, g.Agency FROM agentmove m JOIN agencies g ON g.AgencyID = "
                           "m.agentid WHERE m.applyx = 1 AND m.compromise <> '' ORDER BY m.compromise"),
            2);
        if (settled.isEmpty())
            return;
        const QStringList& n = settled[below(int(settled.size()))];
        s_.done(QStringLiteral("فك تسوية"),
                ledger::undoSettlement(ctx, ledger::SettlementBook::Customer, n[0], n[1], ctx.places));
    }

    // An invoice of the list the invoice forms open (not voided), one at
    // random: its number, its customer and the customer's name; none when
    // there is none.
    std::optional<QStringList> anyInvoice()
    {
        const QList<QStringList> invoices =
            listed(s_.ctx(),
                   QStringLiteral("SELECT i.invno, i.custid, g.Agency FROM invoices i JOIN agencies g ON g.AgencyID "
                                  "= i.custid WHERE NOT (i.description <=> 'VOID') GROUP BY i.invno ORDER BY i.invno"),
                   3);
        if (invoices.isEmpty())
            return std::nullopt;
        return invoices[below(int(invoices.size()))];
    }

    void voidInvoice()
    {
        const std::optional<QStringList> i = anyInvoice();
        if (!i)
            return;
        s_.done(QStringLiteral("الغاء فاتورة"),
                invoicing::voidInvoice(s_.ctx(), {(*i)[0], s_.day(), (*i)[1], (*i)[2]}));
    }

    // The clerk ticks in the cashier file a customer's sales together with
    // a refund of his that the refunds account holds (its item keeps his
    // name under the holder's number): two parties, which the file must
    // refuse before anything opens.
    void chooseHeldRefundWithSales(const Party& c)
    {
        const core::Context& ctx = s_.ctx();
        QList<invoicing::CashierFileRow> rows = uninvoiced(s_, c, 0);
        if (rows.isEmpty())
            return;
        invoicing::CashierFileFilter f;
        f.from = s_.day().addDays(-60);
        f.to = s_.day();
        f.currency = ctx.localCurrency;
        f.which = invoicing::CashierWhich::Uninvoiced;
        f.allBranches = true;
        f.statuses = {QStringLiteral("RF")};
        const qint64 holder = ctx.settings.GenRFAccNo.toLongLong();
        QList<invoicing::CashierFileRow> held;
        for (const invoicing::CashierFileRow& r : invoicing::cashierRows(ctx, f))
            if (r.refund() && r.custid == holder && r.agentname.trimmed() == text(c.name).trimmed())
                held << r;
        if (held.isEmpty())
            return;
        rows << held[below(int(held.size()))];
        const auto chosen = invoicing::prepareCashierInvoice(ctx, invoicing::CashierButton::Cash, rows, true);
        if (chosen.saved())
            breaches_ << QStringLiteral("sales of customer %1 chosen with refund %2-%3 held by customer %4")
                             .arg(QLatin1String(c.number), rows.last().airlineid.trimmed(), rows.last().docno.trimmed())
                             .arg(holder);
    }

    // An invoice opened in the view form and modified: its lines loaded
    // into the scratch table as saved, its remarks typed again and, now
    // and then, its stamp raised, which rewrites its debit by invoices.
    void changeInvoice()
    {
        const core::Context& ctx = s_.ctx();
        const std::optional<QStringList> invoice = anyInvoice();
        if (!invoice)
            return;
        const qint64 invno = invoice->first().toLongLong();
        const std::optional<invoicing::LoadedInvoice> found = invoicing::findInvoice(ctx, invno);
        if (!found)
            return;
        const QString loaded = invoicing::loadInvoiceLines(ctx, invno);
        invoicing::InvoiceChange c;
        c.loaded = loaded;
        c.invoiceNo = QString::number(invno);
        c.xdate = found->xdate;
        c.custNo = QString::number(found->custid);
        c.custname = found->custname;
        c.company = found->company;
        c.remarks = QStringLiteral("فاتورة معدلة %1").arg(k_);
        c.figures = found->figures;
        if (below(2))
            c.figures.stamp = c.figures.stamp + Amount::fromInt(1 + below(5));
        s_.done(QStringLiteral("تعديل فاتورة"), invoicing::modifyInvoice(ctx, c));
    }


    // One cheque of a customer, the same on both workstations of the pair:
    // the same number, bank, customer and amount, received into the bank.
    // The program takes it once: one receipt saved, the other refused.
    void receiveChequeTogether(int day)
    {
        const Party& c = pair_() % 2 ? nakheel : waha;
        const Amount value = Amount::fromInt(100 + 50 * int(pair_() % 39));
        const QString chequeNo = QStringLiteral("8%1%2").arg(day, 3, 10, QLatin1Char('0')).arg(pairNo_, 2, 10,
                                                                                               QLatin1Char('0'));
        receive(s_, vouchers::PartyKind::Customer, c, bank, "LYD", value, true, "دفعة بصك", chequeNo);
    }

    // What the holder of one of the office's custodies spent, settled: one
    // or two lines, as much as the custody holds as the clerk reads it.
    void settleCustody()
    {
        const core::Context& ctx = s_.ctx();
        const QString account = text(custodyAccount);
        QList<std::pair<QString, Amount>> held;
        for (const QString& pid : custody::custodiesOf(ctx, account)) {
            const std::optional<Amount> left = custody::custodyBalance(ctx, pid, account);
            if (left && !left->isNegative() && !left->isZero())
                held.append({pid, *left});
        }
        if (held.isEmpty())
            return;
        const auto& [pid, left] = held[below(int(held.size()))];
        QList<Spent> spent;
        Amount rest = left;
        const int lines = 1 + below(2);
        for (int i = 0; i < lines && !rest.isNegative() && !rest.isZero(); ++i) {
            Amount value = amount(figure(10, 150, 5).constData());
            if (rest < value)
                value = rest;
            rest = rest - value;
            spent.append({value, i == 0 ? QStringLiteral("ضيافة المكتب") : QStringLiteral("قرطاسية"),
                          QStringLiteral("F-%1%2").arg(k_).arg(++serial_, 4, 10, QLatin1Char('0'))});
        }
        spendCustody(s_, pid, spent);
    }

    // A fee of the fees report deleted, with its entry and its customer's
    // ledger row: one of the last three the report lists (a fee entered by
    // mistake is found soon), which a claim or a settlement may hold.
    void deleteBankFee()
    {
        const core::Context& ctx = s_.ctx();
        const QList<cash::BankFeeRow> fees =
            cash::listBankFees(ctx, s_.day().addDays(-60), s_.day(), ctx.localCurrency);
        if (fees.isEmpty())
            return;
        const int last = int(std::min<qsizetype>(fees.size(), 3));
        s_.done(QStringLiteral("حذف عمولة مصرفية"),
                cash::deleteBankFee(ctx, fees[fees.size() - 1 - below(last)].id));
    }

    // A dinar box's closed period: its vouchers of a week that ended two
    // days or more before today, of the clerk's branch, locked or opened
    // again.
    void lockPeriod(bool lock)
    {
        const core::Context& ctx = s_.ctx();
        const char* const* box = kBoxes[below(2)];
        cash::MovementSelection sel;
        sel.to = s_.day().addDays(-2 - below(5));
        sel.from = sel.to.addDays(-6);
        sel.currency = text(box[1]);
        sel.box = text(box[0]);
        sel.boxName = s_.accountName(sel.box);
        sel.branch = ctx.officeId;
        // Whoever found a voucher locked before this unlock's end may find
        // it open when he saves it, and may save it.
        if (!lock)
            ++unlocks_.begun;
        s_.done(lock ? QStringLiteral("اقفال الخزينة") : QStringLiteral("فتح الخزينة"),
                cash::lockPeriod(ctx, sel, lock));
        if (!lock)
            ++unlocks_.ended;
    }

    // A voucher of the branch that a period lock holds, opened and modified
    // or voided: the program refuses it, naming the lock. Saved although
    // every unlock begun by then had ended before it was found locked, it
    // is kept.
    void changeLocked()
    {
        const core::Context& ctx = s_.ctx();
        const int endedBefore = unlocks_.ended;
        const bool receipt = below(2) == 0;
        const QList<QStringList> rows =
            listed(ctx,
                   QStringLiteral("SELECT xcurr, fracc, %1 FROM %2 WHERE CasaClosed <> 0 AND officeid = %3 AND NOT "
                                  "(xstatus <=> 'VO') AND NOT (srvcode <=> 22) ORDER BY sn")
                       .arg(receipt ? QStringLiteral("receiptno") : QStringLiteral("returnno"),
                            receipt ? QStringLiteral("receipt") : QStringLiteral("paidout"))
                       .arg(ctx.officeId),
                   3);
        if (rows.isEmpty())
            return;
        const QStringList& v = rows[below(int(rows.size()))];
        const bool voiding = below(2) == 0;
        // The voucher opened, then voided or modified; false when it did
        // not open or the program refused.
        const auto changed = [&](const QString& kind, const auto& loaded, const auto& voidIt, const auto& modify) {
            if (!loaded)
                return false;
            if (voiding)
                return bool(s_.done(QStringLiteral("الغاء ") + kind + QStringLiteral(" مقفل"), voidIt(*loaded)));
            return bool(s_.done(QStringLiteral("تعديل ") + kind + QStringLiteral(" مقفل"), modify(*loaded)));
        };
        const bool saved =
            receipt ? changed(QStringLiteral("ايصال قبض"),
                              s_.step(QStringLiteral("فتح ايصال قبض"),
                                      vouchers::loadReceipt(ctx, {ctx.officeId, v[0], v[1], v[2].toLongLong()})),
                              [&](const auto& l) { return vouchers::voidReceipt(ctx, l, l.shown); },
                              [&](const auto& l) {
                                  vouchers::ReceiptBoxes now = l.shown;
                                  now.voucher.statement = QStringLiteral("ايصال معدل %1").arg(k_);
                                  return vouchers::modifyReceipt(ctx, l, now);
                              })
                    : changed(QStringLiteral("ايصال دفع"),
                              s_.step(QStringLiteral("فتح ايصال دفع"),
                                      vouchers::loadPayment(ctx, {ctx.officeId, v[0], v[1], v[2].toLongLong()})),
                              [&](const auto& l) { return vouchers::voidPayment(ctx, l, l.shown); },
                              [&](const auto& l) {
                                  vouchers::PaymentBoxes now = l.shown;
                                  now.statement = QStringLiteral("دفعة معدلة %1").arg(k_);
                                  return vouchers::modifyPayment(ctx, l, now);
                              });
        if (saved && unlocks_.begun == endedBefore)
            breaches_ << QStringLiteral("%1 %2-%3-%4 %5 under its period lock")
                             .arg(receipt ? QStringLiteral("receipt") : QStringLiteral("payment"), v[1], v[0], v[2],
                                  voiding ? QStringLiteral("voided") : QStringLiteral("modified"));
    }

    // A step of another clerk's that sets the scene (a voucher loaded,
    // another form's change): answered Yes as a clerk answers, neither
    // counted nor kept when refused (another workstation may have settled
    // or voided the voucher meanwhile).
    template <class N>
    static std::optional<N> quietly(core::Outcome<N> r)
    {
        for (int asked = 0; r.asking() && asked < 5; ++asked)
            r = r.answer(true);
        return r.saved() ? std::optional<N>(std::move(r.numbers)) : std::nullopt;
    }

    // The other dinar customer than `number`, as the form's customer box
    // takes him: his number, name and account.
    static const Party& otherDinar(const QString& number)
    {
        return number == QLatin1String(nakheel.number) ? waha : nakheel;
    }

    // A dinar customer's live receipt of the branch, opened on two forms
    // (two clerks); on one it is given the other customer and saved, then
    // the other form's change or void is saved as it was loaded: the
    // program must refuse it, saying the voucher changed since it was
    // opened. Saved, it is kept (the receipt would stand on both).
    void staleReceipt()
    {
        const core::Context& ctx = s_.ctx();
        const QList<QStringList> rows =
            listed(ctx,
                   QStringLiteral("SELECT xcurr, fracc, receiptno FROM receipt WHERE NOT (srvcode <=> 22) AND officeid = %1 AND "
                                  "toacc IN ('1', '2') AND xcurr = 'LYD' AND NOT (xstatus <=> 'VO') AND docno NOT "
                                  "IN (SELECT LPAD(invno, 6, '0') FROM invoices) ORDER BY sn DESC LIMIT 30")
                       .arg(ctx.officeId),
                   3);
        if (rows.isEmpty())
            return;
        const QStringList& v = rows[below(int(rows.size()))];
        const vouchers::ReceiptKey key{ctx.officeId, v[0], v[1], v[2].toLongLong()};
        const auto stale = quietly(vouchers::loadReceipt(ctx, key));
        const auto mover = quietly(vouchers::loadReceipt(ctx, key));
        if (!stale || !mover || stale->shown.voucher.kind != vouchers::PartyKind::Customer)
            return;
        const Party& to = otherDinar(mover->shown.voucher.partyCode.trimmed());
        vouchers::ReceiptBoxes moved = mover->shown;
        moved.voucher.partyCode = text(to.number);
        moved.voucher.partyName = text(to.name);
        moved.voucher.partyAccount = text(to.account);
        if (!quietly(vouchers::modifyReceipt(ctx, *mover, moved)))
            return;
        // Another workstation may give it its customer back before the
        // save (the row then holds what the form was loaded with): only a
        // save over a voucher that still differs is let through.
        const std::optional<qint64> differed = differsBeforeSave(ctx, QStringLiteral("receipt"), stale->sn, stale->stamp);
        bool saved = false;
        if (below(3) == 0) {
            saved = bool(s_.done(QStringLiteral("الغاء ايصال قبض من شاشة قديمة"),
                                 vouchers::voidReceipt(ctx, *stale, stale->shown)));
        } else {
            vouchers::ReceiptBoxes now = stale->shown;
            now.voucher.statement = QStringLiteral("ايصال معدل %1").arg(k_);
            saved = bool(s_.done(QStringLiteral("تعديل ايصال قبض من شاشة قديمة"),
                                 vouchers::modifyReceipt(ctx, *stale, now)));
        }
        if (saved && differed && !changedElsewhereSince(ctx, key.docno(), *differed))
            breaches_ << QStringLiteral("receipt %1-%2-%3 saved from a form loaded before it moved to customer %4")
                             .arg(v[1], v[0], v[2], QLatin1String(to.number));
    }

    // The same of a payment to a dinar customer on account.
    void stalePayment()
    {
        const core::Context& ctx = s_.ctx();
        const QList<QStringList> rows =
            listed(ctx,
                   QStringLiteral("SELECT p.xcurr, p.fracc, p.returnno FROM paidout p WHERE p.officeid = %1 AND "
                                  "p.toacc IN ('1', '2') AND p.xcurr = 'LYD' AND NOT (p.xstatus <=> 'VO') AND NOT "
                                  "(p.srvcode <=> 22) AND NOT %2 ORDER BY p.sn DESC LIMIT 30")
                       .arg(ctx.officeId)
                       .arg(QString::fromUtf8(kRefundVoucher)),
                   3);
        if (rows.isEmpty())
            return;
        const QStringList& v = rows[below(int(rows.size()))];
        const vouchers::PaymentKey key{ctx.officeId, v[0], v[1], v[2].toLongLong()};
        const auto stale = quietly(vouchers::loadPayment(ctx, key));
        const auto mover = quietly(vouchers::loadPayment(ctx, key));
        if (!stale || !mover || stale->shown.kind != vouchers::PartyKind::Customer)
            return;
        const Party& to = otherDinar(mover->shown.partyCode.trimmed());
        vouchers::PaymentBoxes moved = mover->shown;
        moved.partyCode = text(to.number);
        moved.partyName = text(to.name);
        moved.partyAccount = text(to.account);
        if (!quietly(vouchers::modifyPayment(ctx, *mover, moved)))
            return;
        const std::optional<qint64> differed = differsBeforeSave(ctx, QStringLiteral("paidout"), stale->sn, stale->stamp);
        bool saved = false;
        if (below(3) == 0) {
            saved = bool(s_.done(QStringLiteral("الغاء ايصال دفع من شاشة قديمة"),
                                 vouchers::voidPayment(ctx, *stale, stale->shown)));
        } else {
            vouchers::PaymentBoxes now = stale->shown;
            now.statement = QStringLiteral("دفعة معدلة %1").arg(k_);
            saved = bool(s_.done(QStringLiteral("تعديل ايصال دفع من شاشة قديمة"),
                                 vouchers::modifyPayment(ctx, *stale, now)));
        }
        if (saved && differed && !changedElsewhereSince(ctx, key.docno(), *differed))
            breaches_ << QStringLiteral("payment %1-%2-%3 saved from a form loaded before it moved to customer %4")
                             .arg(v[1], v[0], v[2], QLatin1String(to.number));
    }

    // A dinar customer's open receipt and open debit of his statement by
    // invoices listed side by side; the receipt given to the other
    // customer on another form; then the two settled as listed. The
    // settlement must be refused: the receipt is no longer his.
    void staleSettlementByInvoices()
    {
        const core::Context& ctx = s_.ctx();
        const Party& c = below(2) ? nakheel : waha;
        const QString number = QLatin1String(c.number);
        const QList<QStringList> pairs = listed(
            ctx,
            QStringLiteral("SELECT a.sn, a.Docno, b.sn, b.Docno, r.xcurr, r.fracc, r.receiptno FROM invmovement a JOIN "
                           "invmovement b ON b.agencyid = a.agencyid AND b.xcurr <=> a.xcurr AND b.optype = 2 AND "
                           "b.Debit = 0 AND b.Credit > 0 AND b.applyx = 0 AND NOT (b.xstatus <=> 'VO') JOIN receipt r "
                           "ON r.seqsn = b.seqsn AND NOT (r.srvcode <=> 22) AND r.officeid = %2 AND NOT (r.xstatus <=> 'VO') "
                           "WHERE a.agencyid = '%1' AND a.Debit > 0 AND a.Credit = 0 AND a.applyx = 0 AND NOT "
                           "(a.xstatus <=> 'VO') AND a.xcurr = 'LYD' ORDER BY a.sn DESC, b.sn DESC LIMIT 40")
                .arg(number)
                .arg(ctx.officeId),
            7);
        if (pairs.isEmpty())
            return;
        const QStringList& p = pairs[below(int(pairs.size()))];
        const auto mover = quietly(vouchers::loadReceipt(ctx, {ctx.officeId, p[4], p[5], p[6].toLongLong()}));
        if (!mover || mover->shown.voucher.partyCode.trimmed() != number)
            return;
        const Party& to = otherDinar(number);
        vouchers::ReceiptBoxes moved = mover->shown;
        moved.voucher.partyCode = text(to.number);
        moved.voucher.partyName = text(to.name);
        moved.voucher.partyAccount = text(to.account);
        if (!quietly(vouchers::modifyReceipt(ctx, *mover, moved)))
            return;
        // The receipt's row by invoices as the list showed it, whatever
        // its key is now.
        ledger::SettleRequest r;
        r.book = ledger::SettlementBook::Invoice;
        r.lines = {{p[0].toLongLong(), p[1]}, {p[2].toLongLong(), p[3]}};
        r.value = statements::invoiceSettlementValue();
        r.partyNo = number;
        r.partyName = text(c.name);
        if (s_.done(QStringLiteral("تسوية فواتير من كشف قديم"), ledger::settle(ctx, r)) &&
            holds(QStringLiteral("SELECT COUNT(DISTINCT agencyid) > 1 FROM invmovement WHERE applyx = 1 AND "
                                 "compromise = (SELECT compromise FROM invmovement WHERE sn = %1)")
                      .arg(p[0])))
            breaches_ << QStringLiteral("rows %1 and %2 by invoices settled together after %2 moved to customer %3")
                             .arg(p[0], p[2], QLatin1String(to.number));
    }

    // A dinar customer's approved refund (moved onto his own account) and
    // his open sales of the month ticked in the cashier file: a cash sale
    // when the sales are the larger, else a credit invoice (a returns
    // invoice when the refund is). Now and then one of his refunds already
    // paid, on account or in cash, is ticked with his sales for a credit
    // invoice: never billed again, the file or the save must refuse it.
    void refundSale()
    {
        const core::Context& ctx = s_.ctx();
        const Party& c = below(2) ? nakheel : waha;
        invoicing::CashierFileFilter f;
        f.from = s_.day().addDays(-60);
        f.to = s_.day();
        f.currency = ctx.localCurrency;
        f.which = invoicing::CashierWhich::All;
        f.allBranches = true;
        f.custid = QString::fromLatin1(c.number).toLongLong();
        f.statuses = {QStringLiteral("NW"), QStringLiteral("RF")};
        // His sales whose ledger rows his statement shows open (neither
        // settled nor claimed): those a sale may count.
        QSet<qint64> open;
        for (const QStringList& u :
             listed(ctx,
                    QStringLiteral("SELECT usn FROM agentmove WHERE agentid = %1 AND srvcode = 1 AND usn > 0 AND "
                                   "applyx = 0 AND requested = 0 AND xcurr = '%2'")
                        .arg(QLatin1String(c.number), ctx.localCurrency),
                    1))
            open.insert(u[0].toLongLong());
        QList<invoicing::CashierFileRow> sales, refunds, paid;
        for (const invoicing::CashierFileRow& r : invoicing::cashierRows(ctx, f)) {
            if (r.invno != 0)
                continue;
            if (r.refund() && (!r.paid.isZero() || !r.paidout.isZero()))
                paid << r;
            else if (r.invstatus)
                continue;
            else if (!r.refund()) {
                if (open.contains(r.usn))
                    sales << r;
            }
            else if (holds(QStringLiteral("SELECT COUNT(*) > 0 FROM agentmove WHERE usn = %1 AND Status = 'RF' AND "
                                          "rfstatus = 0 AND applyx = 0")
                               .arg(r.usn)))
                refunds << r;
        }
        // In the month's last round, where the days left him none, the
        // clerk sells a ticket and takes its refund back onto the customer.
        if (lastRound_ && (sales.isEmpty() || refunds.isEmpty()) && ownRefund(c))
            return refundSale();
        if (sales.isEmpty())
            return;
        if (!paid.isEmpty() && below(3) == 0) {
            const invoicing::CashierFileRow& billed = paid[below(int(paid.size()))];
            QList<invoicing::CashierFileRow> rows = sales;
            rows.prepend(billed);
            const int savedBefore = s_.report.saved;
            creditInvoice(s_, c, rows);
            if (s_.report.saved > savedBefore)
                breaches_ << QStringLiteral("refund %1-%2 of customer %3, paid, billed on a credit invoice")
                                 .arg(billed.airlineid.trimmed(), billed.docno.trimmed(), QLatin1String(c.number));
            return;
        }
        if (refunds.isEmpty())
            return;
        // The refund first: the cash button opens what its last item asks.
        QList<invoicing::CashierFileRow> rows = sales;
        rows.prepend(refunds[below(int(refunds.size()))]);
        Amount sum = Amount::fromInt(0);
        for (const invoicing::CashierFileRow& r : std::as_const(rows))
            sum += r.total;
        if (sum.isNegative() || sum.isZero() || below(3) == 0)
            creditInvoice(s_, c, rows);
        else
            cashSale(s_, c, rows);
    }

    // A cheque of the held list of the last two months, as the clerk
    // picks it: approved when it is held, its approval withdrawn when not.
    void heldCheque()
    {
        const core::Context& ctx = s_.ctx();
        cash::HeldSelection sel;
        sel.from = s_.day().addDays(-60);
        sel.to = s_.day();
        sel.shown = cash::HeldShown::All;
        const QVector<cash::HeldCheque> rows = cash::listHeldCheques(ctx, sel);
        if (rows.isEmpty())
            return;
        const cash::HeldCheque& row = rows[below(int(rows.size()))];
        if (row.held)
            s_.done(QStringLiteral("اعتماد صك"), cash::approveCheque(ctx, row));
        else
            s_.done(QStringLiteral("سحب اعتماد صك"), cash::withdrawApproval(ctx, row));
    }

    // Money moved between a box and the bank of its currency, either way:
    // a payment voucher out of the one to the other as an account.
    void transfer()
    {
        const bool dollars = below(3) == 0;
        const bool toBank = below(2) == 0;
        const char* from = dollars ? (toBank ? dollarBox : dollarBank) : (toBank ? mainBox : bank);
        const char* to = otherBox(QLatin1String(from));
        const char* currency = dollars ? "USD" : "LYD";
        const Party other{to, toBank ? "المصرف" : "الخزينة", to, currency};
        pay(s_, vouchers::PartyKind::Other, other, from, currency, amount(figure(50, 500, 50).constData()), false,
            toBank ? "ايداع نقدية بالمصرف" : "سحب نقدية من المصرف");
    }

    // Two tickets sold to dinar customer `c`, the second refunded (on the
    // refunds account), its refund approved and moved onto him: false when
    // a step was refused.
    bool ownRefund(const Party& c)
    {
        const core::Context& ctx = s_.ctx();
        const int refusedBefore = int(s_.report.refused.size());
        const QByteArray carrier(libyan.number);
        const auto ticket = [&] {
            return carrier + QStringLiteral("4%1%2").arg(k_).arg(++serial_, 7, 10, QLatin1Char('0')).toLatin1();
        };
        const QByteArray sold = ticket(), refunded = ticket();
        const QStringList route{QStringLiteral("TIP"), QStringLiteral("IST")};
        const std::pair<const QByteArray*, const char*> saves[] = {
            {&sold, "NW"}, {&refunded, "NW"}, {&refunded, "RF"}};
        for (const auto& [docno, status] : saves)
            if (!saveService(s_, {libyan, c, carrier.constData(), docno->constData(), "MONTH/PAX MR", route, "LYD",
                                  docno == &sold ? "900" : "300", "40", status}))
                return false;
        tickets::ApprovalFilter f;
        f.from = f.to = s_.day();
        f.currency = ctx.localCurrency;
        f.view = tickets::ApprovalView::Pending;
        for (const tickets::RefundApprovalRow& row : tickets::approvalRows(ctx, f))
            if (QString::fromLatin1(refunded).endsWith(row.docno.trimmed()))
                s_.step(QStringLiteral("اعتماد ترجيع"), tickets::approveRefund(ctx, row, Amount::fromInt(0), QString()));
        const std::optional<tickets::FoundRefund> found =
            tickets::findRefund(ctx, QString::fromLatin1(carrier), QString::fromLatin1(refunded));
        if (!found)
            return false;
        const QList<QStringList> from = listed(
            ctx, QStringLiteral("SELECT AgencyID, Agency FROM agencies WHERE AgencyID = %1").arg(found->agentId), 2);
        if (from.isEmpty())
            return false;
        if (from.first()[0] != QLatin1String(c.number)) {
            tickets::RefundMoveRequest r;
            r.refund = *found;
            r.ticketBox = found->docno;
            r.customerNo = from.first()[0];
            r.customerName = from.first()[1];
            r.newCustomerNo = text(c.number);
            r.newCustomerName = text(c.name);
            r.commission = Amount::fromInt(0);
            s_.step(QStringLiteral("نقل ترجيع"), tickets::reassignRefund(ctx, r));
        }
        return int(s_.report.refused.size()) == refusedBefore;
    }

    // The year just ended closed as the program closes one: the company's
    // fiscal-period settings set to the new year, every kind of document
    // allowed in it.
    void closeYear()
    {
        const core::Context& ctx = s_.ctx();
        period::Settings y;
        y.database = ctx.connection->database;
        y.financialYear = s_.day().year();
        y.from = QDate(y.financialYear, 1, 1);
        y.to = QDate(y.financialYear, 12, 31);
        y.services = y.journal = y.notes = y.receipts = y.payments = true;
        const auto closed = period::save(*ctx.operatorsConnection, ctx, y);
        if (closed.refused())
            s_.report.refused << QStringLiteral("اقفال السنة المالية: ") + closed.message;
        else
            ++s_.report.saved;
    }

    // ---- invoices of the invoice builder, hotel invoices and proformas;
    // refund and ticket requests

    // A few of customer `c`'s sales of the last month that no invoice
    // holds, as the cashier-file picker lists them, appended to the
    // workstation's invoice scratch table: how many.
    int pickSales(const Party& c, int most)
    {
        const core::Context& ctx = s_.ctx();
        invoicing::CashierFilter f;
        f.currency = text(c.currency);
        f.from = s_.day().addDays(-30);
        f.to = s_.day();
        f.allBranches = true;
        f.customer = QString::fromLatin1(c.number).toLongLong();
        QList<invoicing::CashierRow> chosen;
        for (const invoicing::CashierRow& r : invoicing::searchCashier(ctx, f))
            if (!r.invoiced && r.status == 1 && r.docStatus != QLatin1String("VO") && below(2) == 0)
                chosen << r;
        while (chosen.size() > most)
            chosen.removeAt(below(int(chosen.size())));
        if (chosen.isEmpty())
            return 0;
        const auto appended = s_.step(QStringLiteral("اختيار خدمات للفاتورة"),
                                      invoicing::appendToInvoice(ctx, chosen, invoicing::InvoiceAmount::Value));
        return appended ? appended->rows : 0;
    }

    // A service of the typed lines' list: one of the registered ones, or
    // any.
    int typedService(bool registeredOnly)
    {
        const QList<invoicing::LineService> list = invoicing::typedLineServices(s_.ctx(), registeredOnly);
        return list.isEmpty() ? 0 : list[below(int(list.size()))].code.toInt();
    }

    // Lines typed into the builder's scratch table, some by quantity and
    // price: false when one was refused.
    bool typeLines(int count)
    {
        for (int i = 0; i < count; ++i) {
            invoicing::ManualLine l;
            l.xdate = s_.day();
            const bool byQuantity = below(3) == 0;
            l.srvcode = typedService(byQuantity);
            l.docno = QStringLiteral("B%1%2").arg(k_).arg(++serial_, 5, 10, QLatin1Char('0'));
            l.paxname = QStringLiteral("MONTH/PAX MR");
            l.description = QStringLiteral("خدمات سفر");
            if (byQuantity) {
                l.qty = 1 + below(4);
                l.price = amount(figure(20, 200, 10).constData());
            } else
                l.amount = amount(figure(50, 600, 10).constData());
            l.srvsmony = Amount::fromInt(5 * below(3));
            if (!s_.step(QStringLiteral("سطر فاتورة"), invoicing::addManualLine(s_.ctx(), l)))
                return false;
        }
        return true;
    }

    // The head of an invoice of customer `c` as the builder's boxes hold
    // it, with every row of the scratch table the grid shows.
    invoicing::BuilderInvoice builderHead(const Party& c, const QString& currency)
    {
        const core::Context& ctx = s_.ctx();
        invoicing::BuilderInvoice inv;
        inv.xdate = s_.day();
        inv.custNo = text(c.number);
        inv.custname = text(c.name);
        inv.company = text(c.name);
        inv.remarks = QStringLiteral("فاتورة الشهر %1").arg(k_);
        inv.xcurr = currency;
        inv.shownNumber = invoicing::nextInvoiceNumbers(ctx, inv.custNo).invno;
        for (const invoicing::ScratchLine& l : invoicing::readScratch(ctx))
            inv.lineIds << l.id;
        return inv;
    }

    // An invoice of the invoice builder: a customer's sales picked and
    // lines typed (only typed when he has no sale to bill), with a services
    // and discount percentage, or now and then a commission with its tax
    // and stamp.
    void buildInvoice()
    {
        const core::Context& ctx = s_.ctx();
        // Now and then a proforma the customer accepted is opened and its
        // lines are invoiced in the builder, which finds them in the
        // scratch table with their customer.
        if (!proformas_.isEmpty() && below(4) == 0) {
            const qint64 no = proformas_[below(int(proformas_.size()))];
            const std::optional<invoicing::LoadedInvoice> found = invoicing::findProforma(ctx, no);
            if (!found)
                return;
            invoicing::loadProformaLines(ctx, no);
            invoicing::dropInvoicedLines(ctx);
            const Party& c = QString::number(found->custid) == QLatin1String(nakheel.number) ? nakheel : waha;
            invoicing::BuilderInvoice inv = builderHead(c, text(c.currency));
            inv.figures.services = found->figures.services;
            inv.figures.discount = found->figures.discount;
            s_.done(QStringLiteral("فاتورة من فاتورة مبدئية"), invoicing::saveBuilderInvoice(ctx, inv));
            return;
        }
        const Party& c = customer();
        invoicing::emptyScratch(ctx);
        const int picked = pickSales(c, 3);
        if (!typeLines(picked == 0 ? 1 + below(2) : below(2)))
            return;
        invoicing::BuilderInvoice inv = builderHead(c, text(c.currency));
        if (below(4) == 0) {
            inv.figures.kind = invoicing::BuilderKind::Commission;
            inv.figures.commission = amount(figure(10, 100, 10).constData());
            inv.figures.taxPrcn = Amount::fromInt(5 * below(3));
            inv.figures.stamp = Amount::fromInt(below(3));
        } else {
            inv.figures.services = Amount::fromInt(5 * below(3));
            inv.figures.discount = Amount::fromInt(2 * below(3));
        }
        s_.done(QStringLiteral("فاتورة"), invoicing::saveBuilderInvoice(ctx, inv));
    }

    // A proforma of a dinar customer (a proforma is in the local currency):
    // typed lines and picked sales, or one saved before opened again and
    // saved as a revised proforma with another discount.
    void proforma()
    {
        const core::Context& ctx = s_.ctx();
        if (!proformas_.isEmpty() && below(3) == 0) {
            const qint64 no = proformas_[below(int(proformas_.size()))];
            const std::optional<invoicing::LoadedInvoice> found = invoicing::findProforma(ctx, no);
            if (!found)
                return;
            invoicing::loadProformaLines(ctx, no);
            const Party& c = QString::number(found->custid) == QLatin1String(nakheel.number) ? nakheel : waha;
            invoicing::BuilderInvoice inv = builderHead(c, QString());
            inv.custname = found->custname;
            inv.company = found->company;
            inv.remarks = QStringLiteral("عرض معدل %1").arg(no);
            inv.figures.services = found->figures.services;
            inv.figures.discount = found->figures.discount + Amount::fromInt(1 + below(3));
            if (const auto saved = s_.done(QStringLiteral("فاتورة مبدئية معدلة"), invoicing::saveProforma(ctx, inv)))
                proformas_ << saved->invno;
            return;
        }
        const Party& c = below(2) ? nakheel : waha;
        invoicing::emptyScratch(ctx);
        const int picked = below(2) ? pickSales(c, 2) : 0;
        if (!typeLines(picked == 0 ? 1 + below(2) : below(2)))
            return;
        invoicing::BuilderInvoice inv = builderHead(c, QString());
        inv.figures.services = Amount::fromInt(5 * below(3));
        inv.figures.discount = Amount::fromInt(2 * below(3));
        if (const auto saved = s_.done(QStringLiteral("فاتورة مبدئية"), invoicing::saveProforma(ctx, inv)))
            proformas_ << saved->invno;
    }

    // The dollar customer's number in dinars, which his hotel invoices'
    // service charge is billed to: given him in the customer form (the
    // first dinar customer) where he has none yet. False when it could not
    // be given.
    bool localNumberOf(const Party& c)
    {
        const core::Context& ctx = s_.ctx();
        const QList<QStringList> row =
            listed(ctx,
                   QStringLiteral("SELECT sn, IFNULL(LYDAgencyID, '') FROM agencies WHERE AgencyID = %1")
                       .arg(QLatin1String(c.number)),
                   2);
        if (row.isEmpty())
            return false;
        if (row.first()[1].trimmed().toInt() > 0)
            return true;
        const int sn = row.first()[0].toInt();
        std::optional<parties::Customer> form = parties::loadCustomer(ctx.company(), sn);
        if (!form)
            return false;
        form->LYDAgencyID = text(nakheel.number);
        const parties::SaveOutcome saved =
            parties::modifyCustomer(ctx, sn, *form, {ctx.settings.GenAccLevel, ctx.settings.GenCompID});
        return saved.refusal == parties::Refusal::None;
    }

    // A hotel invoice of the dollar customer: one or two hotels typed, in
    // dollars at the day's rate, with a service charge (billed on his
    // number in dinars) and now and then a discount.
    void hotelInvoice()
    {
        const core::Context& ctx = s_.ctx();
        const Party& c = madar;
        if (!localNumberOf(c))
            return;
        invoicing::emptyHotelLines(ctx);
        // Now and then the customer's sales picked from the cashier file
        // while the invoice is built: they are marked as invoiced by it,
        // though no line of it.
        invoicing::emptyScratch(ctx);
        QList<qint64> picked;
        if (below(3) == 0 && pickSales(c, 2) > 0)
            for (const invoicing::ScratchLine& l : invoicing::readScratch(ctx))
                picked << l.id;
        int hotel = 0;
        for (const invoicing::LineService& l : invoicing::typedLineServices(ctx, true))
            if (hotel == 0 && l.name.contains(QStringLiteral("فناد")))
                hotel = l.code.toInt();
        for (int i = 0, n = 1 + below(2); i < n; ++i) {
            invoicing::HotelTypedLine l;
            l.srvcode = hotel;
            l.docno = QStringLiteral("H%1%2").arg(k_).arg(++serial_, 5, 10, QLatin1Char('0'));
            l.paxname = QStringLiteral("MONTH/PAX MR");
            l.description = below(2) ? QStringLiteral("فندق المهاري") : QStringLiteral("فندق باب البحر");
            l.amount = amount(figure(80, 600, 20).constData());
            l.srvsmony = Amount::fromInt(5 * below(3));
            if (below(2)) {
                l.takleefno = QStringLiteral("T%1").arg(serial_);
                l.takleefdate = s_.day();
                l.empId = QStringLiteral("E%1").arg(k_);
            }
            if (!s_.step(QStringLiteral("سطر فاتورة فندق"), invoicing::addHotelLine(ctx, l)))
                return;
        }
        invoicing::HotelInvoice inv;
        inv.xdate = s_.day();
        inv.custNo = text(c.number);
        inv.custname = text(c.name);
        inv.company = text(c.name);
        inv.remarks = QStringLiteral("اقامة فندقية");
        inv.xcurr = text(c.currency);
        inv.shownNumber = invoicing::nextInvoiceNumbers(ctx, inv.custNo).invno;
        inv.rate = s_.rateToLocal(inv.xcurr).toString();
        inv.servicesPercent = QString::number(5 + 5 * below(2));
        inv.discountPercent = QString::number(below(3));
        for (const invoicing::HotelLine& l : invoicing::readHotelLines(ctx))
            inv.lineIds << l.id;
        inv.pickedIds = picked;
        s_.done(QStringLiteral("فاتورة فندق"), invoicing::saveHotelInvoice(ctx, inv));
    }

    // A ticket this workstation sold handed in by its customer for its
    // refund, as the request form gathers it from the sales register.
    void requestRefund()
    {
        const core::Context& ctx = s_.ctx();
        QList<int> open;
        for (int i = 0; i < sold_.size(); ++i)
            if (!sold_[i].refunded && !handedIn_.contains(i))
                open << i;
        // Now and then the customer brings a ticket of his that any
        // workstation sold, as the sales register lists it, or one he
        // handed in already (on any workstation): the same ticket taken in
        // twice, which one request holds.
        // (In the month's last round the clerk takes in his own.)
        const int road = lastRound_ ? 2 : below(6);
        const QList<QStringList> offered =
            road == 0   ? listed(ctx,
                                 QStringLiteral("SELECT airlineid, docno, custid FROM cashier WHERE status = 1 AND "
                                                "usn > 0 AND airlineid <> 0 AND xdate >= '%1' ORDER BY sn")
                                     .arg(s_.day().addDays(-20).toString(Qt::ISODate)),
                                 3)
            : road == 1 ? listed(ctx,
                                 QStringLiteral("SELECT airlineid, tktno, agentid FROM rfrequest WHERE airlineid <> 0 "
                                                "AND tktno <> '' ORDER BY sn"),
                                 3)
                        : QList<QStringList>{};
        if (open.isEmpty() && offered.isEmpty())
            return;
        const bool fromRegister = !offered.isEmpty();
        const int i = fromRegister ? -1 : open[below(int(open.size()))];
        const QStringList brought = fromRegister ? offered[below(int(offered.size()))] : QStringList{};
        tickets::ensureRefundScratch(ctx);
        tickets::clearRefundTickets(ctx);
        tickets::RfTicketInput in;
        in.airlineNo = fromRegister ? brought[0] : QString::fromLatin1(sold_[i].carrier);
        in.ticketNo = fromRegister ? brought[1].trimmed() : QString::fromLatin1(sold_[i].docno);
        in.paxName = QStringLiteral("MONTH/PAX MR");
        in.route = QStringLiteral("TIP-IST");
        in.issueDate = s_.day();
        if (const auto known = tickets::findRefundTicket(ctx, in.airlineNo, in.ticketNo)) {
            if (!known->paxName.trimmed().isEmpty())
                in.paxName = known->paxName;
            if (!known->route.trimmed().isEmpty())
                in.route = known->route;
            in.pnr = known->pnr;
        }
        if (!s_.step(QStringLiteral("تذكرة طلب ترجيع"), tickets::addRefundTicket(ctx, in)))
            return;
        tickets::RfRequestHeader h;
        h.customerNo = fromRegister ? brought[2] : text(sold_[i].customer->number);
        h.shownNumber = core::sixDigits(tickets::nextRefundRequestNumber(ctx));
        h.date = s_.day();
        h.name = QStringLiteral("سالم علي");
        h.tel = QStringLiteral("0912345678");
        h.deliveryDays = QString::number(below(10));
        h.remarks = QStringLiteral("الغاء السفر");
        h.method = below(2);
        if (!s_.done(QStringLiteral("طلب ترجيع"), tickets::saveRefundRequest(ctx, h)))
            return;
        if (!fromRegister)
            handedIn_ << i;
        // The month never prints a request again: a ticket stands on one
        // request line that is not cancelled.
        if (holds(QStringLiteral("SELECT COUNT(*) > 1 FROM rfrequest WHERE airlineid = %1 AND tktno = '%2'")
                      .arg(in.airlineNo.toInt())
                      .arg(in.ticketNo)))
            breaches_ << QStringLiteral("ticket %1-%2 handed in on two refund requests").arg(in.airlineNo, in.ticketNo);
    }

    // A handed-in ticket carried through: its refund registered as the
    // airline gave it, or, now and then, the request's line cancelled as
    // the customer takes the ticket back (it may be handed in again).
    void carryRefundRequest()
    {
        const core::Context& ctx = s_.ctx();
        // In the month's last round, where the days left him none, the
        // clerk first takes in a ticket he sold.
        if (handedIn_.isEmpty() && lastRound_)
            requestRefund();
        if (handedIn_.isEmpty())
            return;
        const int i = handedIn_.takeAt(below(int(handedIn_.size())));
        Sold& t = sold_[i];
        if (below(4) == 0) {
            tickets::RfStatementFilter f;
            f.from = s_.day().addDays(-60);
            f.to = s_.day();
            for (const tickets::RfStatementRow& r : tickets::refundStatement(ctx, f))
                if (r.ticketNo.trimmed() == QString::fromLatin1(t.docno)) {
                    s_.done(QStringLiteral("الغاء سطر طلب ترجيع"), tickets::cancelRefundRequestLine(ctx, r.sn));
                    return;
                }
            return;
        }
        if (t.refunded)
            return;
        t.refunded = true;
        saveService(s_, {*t.vendor, *t.customer, t.carrier.constData(), t.docno.constData(), "MONTH/PAX MR",
                         {QStringLiteral("TIP"), QStringLiteral("IST")}, t.customer->currency, t.base.constData(),
                         t.taxes.constData(), "RF"});
    }

    // A customer's request of one to three tickets from one airline,
    // prepared line by line and saved.
    void requestTickets()
    {
        const core::Context& ctx = s_.ctx();
        tickets::ensureRequestScratch(ctx);
        // Now and then a saved request is opened again, one of its lines
        // left out, and saved as a new request.
        if (!requests_.isEmpty() && below(4) == 0) {
            const qint64 tr = requests_[below(int(requests_.size()))];
            const auto lines = s_.step(QStringLiteral("فتح طلب اصدار"), tickets::reloadRequest(ctx, tr));
            if (!lines)
                return;
            if (lines->size() > 1)
                tickets::removeRequestLine(ctx, lines->at(below(int(lines->size()))).sn);
            if (const auto saved = s_.done(QStringLiteral("طلب اصدار معدل"), tickets::saveRequest(ctx)))
                requests_ << saved->tr;
            return;
        }
        tickets::clearRequestLines(ctx);
        const Party& v = *any(kVendors);
        const Party& c = customer();
        QList<Requested> lines;
        for (int i = 0, n = 1 + below(3); i < n; ++i) {
            tickets::RequestLineInput in;
            in.date = s_.day();
            in.vendorAccount = text(v.account);
            in.carrierNo = text(v.number);
            in.pnr = QStringLiteral("Q%1%2").arg(k_).arg(++serial_ % 10000, 4, 10, QLatin1Char('0'));
            in.customerNo = text(c.number);
            in.customerAccount = text(c.account);
            in.paxName = QStringLiteral("MONTH/REQ%1 MR").arg(serial_);
            in.route = {QStringLiteral("TIP"), below(2) ? QStringLiteral("IST") : QStringLiteral("TUN")};
            if (!s_.step(QStringLiteral("سطر طلب اصدار"), tickets::addRequestLine(ctx, in)))
                return;
            lines << Requested{&v, &c, in.paxName.toLatin1(), in.route};
        }
        if (const auto saved = s_.done(QStringLiteral("طلب اصدار تذاكر"), tickets::saveRequest(ctx))) {
            requested_ << lines;
            requests_ << saved->tr;
        }
    }

    // A requested ticket issued by its airline and registered as sold to
    // the customer who asked for it, as the request named it.
    void issueRequested(int day)
    {
        // In the month's last round, where the days left him none, the
        // clerk first takes a request.
        if (requested_.isEmpty() && lastRound_)
            requestTickets();
        if (requested_.isEmpty())
            return;
        const Requested r = requested_.takeAt(below(int(requested_.size())));
        Sold t;
        t.vendor = r.vendor;
        t.customer = r.customer;
        t.carrier = QByteArray(t.vendor->number);
        t.docno = t.carrier + QStringLiteral("5%1%2%3")
                                  .arg(k_)
                                  .arg(day, 2, 10, QLatin1Char('0'))
                                  .arg(++serial_, 6, 10, QLatin1Char('0'))
                                  .toLatin1();
        t.base = figure(100, 1500, 10);
        t.taxes = figure(20, 300, 5);
        const auto saved = saveService(s_, {*t.vendor, *t.customer, t.carrier.constData(), t.docno.constData(),
                                            r.pax.constData(), r.route, t.customer->currency, t.base.constData(),
                                            t.taxes.constData()});
        if (!saved)
            return;
        t.usn = saved->usn;
        t.due = saved->pricing.netDue;
        sold_ << t;
    }

    // A line of a saved ticket request, until it is issued.
    struct Requested {
        const Party* vendor;
        const Party* customer;
        QByteArray pax;
        QStringList route;
    };
    QList<Requested> requested_;
    // The ticket requests this workstation saved.
    QList<qint64> requests_;
    // The sold tickets (their places in sold_) handed in on a refund
    // request and not carried through yet.
    QList<int> handedIn_;
    // The proformas this workstation saved.
    QList<qint64> proformas_;


    // ---- vendors' refunds

    // A refund of a vendor's statement, open (neither settled nor paid
    // back), as the clerk finds it on the statement when the airline pays
    // its refunds back: received from the vendor into the box on a receipt
    // voucher of its figure, then the refund's row settled with the
    // receipt's row in the vendor's statement. In the month's last round,
    // where no vendor holds one, the clerk registers one first.
    void receiveVendorRefund()
    {
        const core::Context& ctx = s_.ctx();
        const Party& v = *any(kVendors);
        const auto open = [&] {
            return listed(ctx,
                          QStringLiteral("SELECT m.sn, m.Docno, m.Debit FROM vendorstatment m JOIN foreigntrans f ON "
                                         "f.sn = m.usn AND f.status = 'RF' WHERE m.vendorid = '%1' AND m.srvstype = 1 "
                                         "AND m.usn > 0 AND m.Debit > 0 AND m.Credit = 0 AND m.applied = 0 AND "
                                         "m.xcurr = 'LYD' ORDER BY m.sn DESC LIMIT 20")
                              .arg(QLatin1String(v.account)),
                          3);
        };
        QList<QStringList> rows = open();
        if (rows.isEmpty() && lastRound_) {
            const QByteArray carrier(v.number);
            const QByteArray docno =
                carrier + QStringLiteral("6%1%2").arg(k_).arg(++serial_, 7, 10, QLatin1Char('0')).toLatin1();
            const QStringList route{QStringLiteral("TIP"), QStringLiteral("IST")};
            for (const char* status : {"NW", "RF"})
                if (!saveService(s_, {v, nakheel, carrier.constData(), docno.constData(), "MONTH/PAX MR", route, "LYD",
                                      "500", "40", status}))
                    return;
            rows = open();
        }
        if (rows.isEmpty())
            return;
        const QStringList& refund = rows[below(int(rows.size()))];
        const std::optional<Amount> owed = Amount::parse(refund[2], money::kMaxPlaces);
        if (!owed || owed->sign() <= 0)
            return;
        const auto received = receive(s_, vouchers::PartyKind::Vendor, v, mainBox, "LYD", *owed, false,
                                      "استرداد قيمة تذكرة مرتجعة");
        if (!received)
            return;
        const QList<QStringList> mine =
            listed(ctx,
                   QStringLiteral("SELECT sn, Docno FROM vendorstatment WHERE seqsn = %1 AND vendorid = '%2' AND "
                                  "Credit > 0 AND applied = 0")
                       .arg(received->seqsn)
                       .arg(QLatin1String(v.account)),
                   2);
        if (mine.isEmpty())
            return;
        ledger::SettleRequest r;
        r.book = ledger::SettlementBook::Vendor;
        r.lines = {{refund[0].toLongLong(), refund[1]}, {mine.first()[0].toLongLong(), mine.first()[1]}};
        const statements::LineValue& value = statements::vendorLedger().local;
        r.value = {value.credit, value.debit};
        r.partyNo = text(v.number);
        r.partyName = text(v.name);
        s_.step(QStringLiteral("تسوية ترجيع مزود مع ايصال قبضه"), ledger::settle(ctx, r));
    }

    // ---- the counter clerk below level 3

    // Whether `act`, as this workstation just did it, is one its level or
    // rights forbid: deletes and undos of settlements by services and of
    // vendors' lines, corrections of a ledger's cells, bank fees deleted,
    // sales reports posted (level 3; the corrections also the right to
    // delete records), journal entries deleted, boxes' periods locked or
    // opened and the year closed (administrators). Of a refunds account's cells the remark is a
    // correction, its settlement's marks are not.
    bool forbiddenHere(Act act) const
    {
        const core::Context& ctx = s_.ctx();
        if (act == Act::JournalDelete || act == Act::PeriodLock || act == Act::PeriodUnlock || act == Act::YearClose)
            return !ctx.rights.IsVantoroAdmin;
        if (ctx.operatorLevel >= 3 && ctx.rights.GenDeleteRecord)
            return false;
        switch (act) {
        case Act::ServiceDelete:
        case Act::SettlementUndo:
        case Act::VendorSettlementUndo:
        case Act::TypedCell:
        case Act::BankFeeDelete:
        case Act::SalesImport:
        case Act::ImportTwice:
            return ctx.operatorLevel < 3 || act == Act::TypedCell;
        case Act::RefundCell: return forbiddenCell_;
        default: return false;
        }
    }
    // Tallies a forbidden act: saved, it is let through; refused, its
    // refusal must say why in words.
    void forbiddenDone(Act act, bool saved, const QString& where)
    {
        const core::Context& ctx = s_.ctx();
        const QString who = QStringLiteral("a clerk of level %1%2")
                                .arg(ctx.operatorLevel)
                                .arg(ctx.rights.GenDeleteRecord ? QString()
                                                                : QStringLiteral(" without the right to delete"));
        if (saved) {
            tally_.letThrough << where + QStringLiteral("saved by ") + who;
            return;
        }
        static const QRegularExpression arabic(QStringLiteral("[\\x{0621}-\\x{064A}]"));
        const QString& why = s_.report.refused.last();
        const qsizetype colon = why.indexOf(QLatin1String(": "));
        if (!arabic.match(colon < 0 ? why : why.mid(colon + 2)).hasMatch())
            tally_.silent << where + QStringLiteral("refused to ") + who + QStringLiteral(" without words: ") + why;
        ++tally_.forbidden[size_t(int(act))];
    }

    Seeder s_;
    int k_;
    std::mt19937 rng_;
    MonthTally& tally_;
    Unlocks& unlocks_;
    QList<Sold> sold_;
    QList<ledger::EntryKey> entries_;
    int serial_ = 0;
    int refundsPaid_ = 0;
    bool lastRound_ = false;
    // A claim of services being prepared in the workstation's scratch
    // table, saved at a later document of the clerk: its customer.
    const Party* pendingClaim_ = nullptr;
    QStringList breaches_;
    // The refunds account's cell being typed is a correction of the
    // customer's ledger line.
    bool forbiddenCell_ = false;
    // The sales reports this workstation imported, with their airlines.
    QList<std::pair<const Party*, vsheet::Sheet>> reports_;
    int imported_ = 0;
    // The pair's generator for the day's first document, and the pair.
    std::mt19937 pair_;
    int pairNo_ = 0;
};

void setDay(const QDate& day)
{
    // The server's clock runs two hours ahead of UTC: 10:00 on the day.
    vclock::setOverride(QDateTime(day, QTime(8, 0), QTimeZone::utc()));
}

// The month's last round, on its last day, one workstation after another:
// each kind the random days never saved is done again (and a kind the
// program must at times refuse, until it is refused), through the same
// routines with fresh choices, a few times at most. So every seed's month
// meets every kind while its days stay as they were. The acts two
// workstations do together, and the year's close, stand on their own days.
void lastRound(std::vector<std::unique_ptr<Clerk>>& clerks, std::vector<MonthTally>& tallies, const MonthPlan& plan)
{
    // Kinds the program refuses at times; the first ones are never meant to
    // be saved.
    const Act refusedAtTimes[] = {Act::ClaimClear,         Act::InvoiceClaimClear,
                                  Act::LockedChange,       Act::StaleVoucherChange,
                                  Act::StaleInvoiceSettlement, Act::TypedCell,
                                  Act::RefundCell};
    constexpr int kNeverSaved = 5;
    const Act together[] = {Act::OpeningTwice, Act::ImportTwice, Act::ChequeTwice, Act::YearClose};
    constexpr int kTries = 12;
    const int n = int(clerks.size());
    const int lastDay = plan.days - 1;
    setDay(plan.first.addDays(lastDay));
    for (std::unique_ptr<Clerk>& c : clerks)
        c->lastRound();
    const auto met = [&](Act act, bool saved) {
        int done = 0;
        for (const MonthTally& t : tallies)
            done += saved ? t.saved[size_t(act)] : t.refused[size_t(act)];
        return done > 0;
    };
    for (int a = 0; a < kActs; ++a) {
        const Act act = Act(a);
        if (std::find(std::begin(together), std::end(together), act) != std::end(together))
            continue;
        const auto refused = std::find(std::begin(refusedAtTimes), std::end(refusedAtTimes), act);
        const bool toRefuse = refused != std::end(refusedAtTimes);
        const bool toSave = !toRefuse || refused - std::begin(refusedAtTimes) >= kNeverSaved;
        for (int i = 0; i < kTries; ++i) {
            if ((!toSave || met(act, true)) && (!toRefuse || met(act, false)))
                break;
            Clerk& c = *clerks[size_t(i % n)];
            c.seeder().at(plan.first.addDays(lastDay));
            // A locked voucher is found under a lock the month left, or
            // one locked now.
            if (act == Act::LockedChange && i % 2 == 1)
                c.document(lastDay, Act::PeriodLock);
            c.document(lastDay, act);
        }
    }
}

} // namespace

const char* actName(Act act) { return act == Act::Count ? "" : kActNames[int(act)]; }

int branchOf(int k) { return k % 2 == 1 ? 2 : 1; }

std::optional<qint64> differsBeforeSave(const core::Context& ctx, const QString& table, qint64 sn,
                                        const QString& formStamp)
{
    vdb::Query mark(ctx.company());
    mark.setSql(QStringLiteral("SELECT IFNULL(MAX(sn), 0) FROM traceop"));
    mark.open();
    const qint64 before = mark.field(0).asInt64();
    mark.close();
    const vouchers::changes::VoucherTable& t =
        table == vouchers::changes::kReceiptTable.table ? vouchers::changes::kReceiptTable
                                                        : vouchers::changes::kPaidoutTable;
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE sn = :sn LOCK IN SHARE MODE")
                 .arg(vouchers::changes::rowStampSql(t), t.table));
    q.bind(QStringLiteral("sn"), sn);
    q.open();
    if (!q.eof() && q.field(0).asString() == formStamp)
        return std::nullopt;
    return before;
}

bool changedElsewhereSince(const core::Context& ctx, const QString& docno, qint64 since)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT COUNT(*) > 0 FROM traceop WHERE details = :d AND sn > :since AND NOT (PC <=> :pc) "
                            "AND sn < IFNULL((SELECT MIN(sn) FROM traceop WHERE PC = :pc2 AND sn > :since2), ~0)"));
    q.bind(QStringLiteral("d"), docno).bind(QStringLiteral("since"), since);
    q.bind(QStringLiteral("pc"), ctx.pcName).bind(QStringLiteral("pc2"), ctx.pcName);
    q.bind(QStringLiteral("since2"), since);
    q.open();
    return q.field(0).asInteger() != 0;
}

int MonthTally::documents() const
{
    int n = 0;
    for (int a = 0; a < kActs; ++a)
        n += saved[size_t(a)] + refused[size_t(a)] + forbidden[size_t(a)];
    return n;
}

std::vector<Station> stations(int count, const std::function<void(vdb::Connection&)>& connect)
{
    std::vector<Station> out;
    for (int k = 0; k < count; ++k) {
        Station s;
        s.connection = std::make_unique<vdb::Connection>();
        connect(*s.connection);
        core::Context& x = s.ctx;
        x.connection = s.connection.get();
        x.operatorsConnection = s.connection.get();
        x.operatorId = QStringLiteral("0001");
        x.userSign = QStringLiteral("AS");
        const bool counter = count >= 3 && k == count - 1;
        // A clerk with the level that deletes and undoes; the counter clerk
        // at the demo clerk's level, with his invoices of the cashier file.
        x.operatorLevel = counter ? 2 : 4;
        x.officeId = branchOf(k);
        // The statement for correction's cells and deletes.
        x.rights.GenDeleteRecord = !counter;
        // Refund request lines are cancelled.
        x.rights.CanVoidRFRequest = true;
        x.rights.CashInv = x.rights.CreditInv = counter;
        // The journal entries' deletes are the administrators'.
        x.rights.IsVantoroAdmin = !counter;
        x.pcName = QStringLiteral("MONTH%1").arg(k);
        x.scratchSuffix = QStringLiteral("7%1").arg(k);
        x.tempProforma = QStringLiteral("temproforma") + x.scratchSuffix;
        x.tempurProforma = QStringLiteral("tempurchproforma") + x.scratchSuffix;
        x.setSettings(*core::readCompanySettings(*s.connection, *s.connection));
        out.push_back(std::move(s));
    }
    return out;
}

MonthTally runMonth(std::vector<Station>& stations, const MonthPlan& plan)
{
    MonthTally all;
    const int n = int(stations.size());
    std::vector<MonthTally> tallies(static_cast<size_t>(n));
    std::vector<std::unique_ptr<Clerk>> clerks;
    Unlocks unlocks;
    for (int k = 0; k < n; ++k)
        clerks.push_back(
            std::make_unique<Clerk>(stations[size_t(k)].ctx, k, plan.seed, tallies[size_t(k)], unlocks));
    int day = 0;
    setDay(plan.first);
    // Every workstation ends the day before the clock moves to the next.
    std::barrier dayEnds(n, [&]() noexcept {
        ++day;
        setDay(plan.first.addDays(day));
    });
    const long long conflictsBefore = vdb::retryCount();
    // The first day begins for every workstation at once, as the others do.
    std::barrier starts(n);
    std::barrier pairEnds(n);
    std::vector<std::thread> threads;
    for (int k = 0; k < n; ++k)
        threads.emplace_back([&, k] {
            Clerk& c = *clerks[size_t(k)];
            starts.arrive_and_wait();
            for (int d = 0; d < plan.days; ++d) {
                c.seeder().at(plan.first.addDays(d));
                // The pair's document first, both of it released at once
                // by the barrier that began the day.
                c.together(d, plan.seed * 7919u + quint32(d) * 131u + quint32(k / 2), k / 2);
                // Both of the pair's documents end before either goes on: on a
                // slow machine one workstation could otherwise void its
                // receipt of the pair's cheque before the other's came, and
                // the cheque, free again, is then rightly received twice.
                pairEnds.arrive_and_wait();
                // A new year begins with the old one closed, on the first
                // workstation, while the others save.
                const QDate today = plan.first.addDays(d);
                if (k == 0 && today.month() == 1 && today.day() == 1)
                    c.document(d, Act::YearClose);
                for (int i = 0; i < plan.documentsPerDay; ++i)
                    c.document(d);
                dayEnds.arrive_and_wait();
            }
        });
    for (std::thread& t : threads)
        t.join();
    lastRound(clerks, tallies, plan);
    vclock::clearOverride();
    all.conflicts = vdb::retryCount() - conflictsBefore;
    for (const MonthTally& t : tallies) {
        all.conflictsMet << t.conflictsMet;
        for (int a = 0; a < kActs; ++a) {
            all.saved[size_t(a)] += t.saved[size_t(a)];
            all.refused[size_t(a)] += t.refused[size_t(a)];
            all.forbidden[size_t(a)] += t.forbidden[size_t(a)];
            all.conflicted[size_t(a)] += t.conflicted[size_t(a)];
            for (const QString& r : t.refusals[size_t(a)])
                if (all.refusals[size_t(a)].size() < 3)
                    all.refusals[size_t(a)] << r;
        }
        all.thrown << t.thrown;
        all.letThrough << t.letThrough;
        all.unnamed << t.unnamed;
        all.silent << t.silent;
    }
    return all;
}

} // namespace demo
