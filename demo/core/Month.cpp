#include "demo/core/Month.h"

#include "demo/core/DemoDocuments.h"
#include "invoicing/core/InvoiceChange.h"
#include "invoicing/core/PaidRefund.h"
#include "ledger/core/JournalEntry.h"
#include "services/core/MoveServices.h"
#include "services/core/CancelService.h"
#include "shell/core/CompanySettings.h"
#include "tickets/core/RefundAccount.h"
#include "tickets/core/RefundApproval.h"
#include "tickets/core/RefundMove.h"
#include "vouchers/core/PaymentChange.h"
#include "vouchers/core/ReceiptChange.h"

#include <barrier>
#include <exception>
#include <random>
#include <thread>

namespace demo {

namespace {

const char* const kActNames[kActs] = {
    "sale",          "refund",         "approval",      "paid refund",   "cash sale",
    "credit inv",    "receipt",        "payment",       "receipt change", "receipt void",
    "payment void",  "note",           "settlement",    "undo settle",   "service claim",
    "invoice claim", "service delete", "invoice void",  "opening",       "service move",
    "refund move",   "journal entry",  "journal delete",
};

// How often a clerk does each kind, out of their sum.
const int kWeights[kActs] = {18, 6, 6, 5, 5, 4, 10, 4, 3, 3, 2, 4, 8, 2, 2, 2, 3, 2, 1, 2, 2, 3, 2};

const Party* const kCustomers[] = {&nakheel, &waha, &madar};
const Party* const kVendors[] = {&libyan, &afriqiyah, &qatar, &turkish};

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

class Clerk {
public:
    Clerk(const core::Context& ctx, int k, quint32 seed, MonthTally& tally)
        : s_(ctx, QDate()), k_(k), rng_(seed * 1000u + quint32(k)), tally_(tally)
    {
    }

    void document(int day)
    {
        const Act act = pick();
        const int savedBefore = s_.report.saved;
        const qsizetype refusedBefore = s_.report.refused.size();
        try {
            run(act, day);
        } catch (const std::exception& e) {
            tally_.thrown << QStringLiteral("workstation %1, day %2, %3: %4")
                                 .arg(k_)
                                 .arg(s_.day().toString(Qt::ISODate))
                                 .arg(QLatin1String(actName(act)))
                                 .arg(QString::fromUtf8(e.what()));
            return;
        }
        const int a = int(act);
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

private:
    int below(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }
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
            return cashSale(s_, c);
        }
        case Act::CreditInvoice: return creditInvoice(s_, customer(), 30);
        case Act::Receipt: return receipt();
        case Act::Payment:
            pay(s_, vouchers::PartyKind::Vendor, *any(kVendors), mainBox, "LYD", amount(figure(100, 2000, 50).constData()),
                false, "دفعة على الحساب");
            return;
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
        case Act::ServiceClaim: return serviceClaim(s_, customer(), 30);
        case Act::InvoiceClaim: return invoiceClaim(s_, customer(), 30);
        case Act::ServiceDelete: {
            if (sold_.isEmpty())
                return;
            const Sold& t = sold_[below(int(sold_.size()))];
            s_.done(QStringLiteral("حذف خدمة"), services::cancelServiceByKey(ctx, t.usn));
            return;
        }
        case Act::InvoiceVoid: return voidInvoice();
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
        case Act::Count: return;
        }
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
        invoicing::PaidRefund r;
        r.road = invoicing::SettlementRoad::Cash;
        r.date = s_.day();
        r.cashAccount = text(mainBox);
        r.cashAccountName = s_.accountName(r.cashAccount);
        r.proposedNo = proposed(s_, core::NumberSequence::Paidout, ctx.localCurrency, r.cashAccount);
        r.partyId = c[0].toInt();
        r.partyName = c[1];
        r.partyAccount = c[2];
        r.oldAgent = chosen->last.oldagentid;
        r.payee = chosen->last.paxname;
        r.amount = chosen->creditSum;
        r.amountText = r.amount.toString();
        r.toBePaid = chosen->amountSum.abs();
        r.paymentType = 0;
        r.paymentName = QStringLiteral("نقدا");
        r.statement = QStringLiteral("سداد قيمة تذكرة");
        r.currency = ctx.localCurrency;
        r.rate = Rate::one();
        s_.done(QStringLiteral("فاتورة ترجيع مدفوعة"), invoicing::savePaidRefund(ctx, r));
    }

    // A customer pays one of the tickets sold to it, to the figure.
    void receipt()
    {
        if (sold_.isEmpty())
            return;
        const Sold& t = sold_[below(int(sold_.size()))];
        receive(s_, vouchers::PartyKind::Customer, *t.customer, boxOf(*t.customer), t.customer->currency, t.due,
                false, "سداد قيمة تذكرة");
    }

    // A receipt of the box's list, opened again and changed or voided.
    void changeReceipt(bool voiding)
    {
        const core::Context& ctx = s_.ctx();
        const QList<QStringList> rows =
            listed(ctx, QStringLiteral("SELECT xcurr, fracc, receiptno FROM receipt WHERE srvcode <> 22 AND "
                                       "NOT (xstatus <=> 'VO') ORDER BY sn"),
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
        const QList<QStringList> rows = listed(
            ctx, QStringLiteral("SELECT xcurr, fracc, returnno FROM paidout WHERE NOT (xstatus <=> 'VO') ORDER BY sn"), 3);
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

    void voidInvoice()
    {
        const core::Context& ctx = s_.ctx();
        const QList<QStringList> invoices =
            listed(ctx,
                   QStringLiteral("SELECT i.invno, i.custid, g.Agency FROM invoices i JOIN agencies g ON g.AgencyID "
                                  "= i.custid WHERE NOT (i.description <=> 'VOID') GROUP BY i.invno ORDER BY i.invno"),
                   3);
        if (invoices.isEmpty())
            return;
        const QStringList& i = invoices[below(int(invoices.size()))];
        s_.done(QStringLiteral("الغاء فاتورة"),
                invoicing::voidInvoice(ctx, {i[0], s_.day(), i[1], i[2]}));
    }

    Seeder s_;
    int k_;
    std::mt19937 rng_;
    MonthTally& tally_;
    QList<Sold> sold_;
    QList<ledger::EntryKey> entries_;
    int serial_ = 0;
};

void setDay(const QDate& day)
{
    // The server's clock runs two hours ahead of UTC: 10:00 on the day.
    vclock::setOverride(QDateTime(day, QTime(8, 0), QTimeZone::utc()));
}

} // namespace

const char* actName(Act act) { return act == Act::Count ? "" : kActNames[int(act)]; }

int MonthTally::documents() const
{
    int n = 0;
    for (int a = 0; a < kActs; ++a)
        n += saved[size_t(a)] + refused[size_t(a)];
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
        // A clerk with the level that deletes and undoes.
        x.operatorLevel = 4;
        x.officeId = 1;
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
    for (int k = 0; k < n; ++k)
        clerks.push_back(std::make_unique<Clerk>(stations[size_t(k)].ctx, k, plan.seed, tallies[size_t(k)]));
    int day = 0;
    setDay(plan.first);
    // Every workstation ends the day before the clock moves to the next.
    std::barrier dayEnds(n, [&]() noexcept {
        ++day;
        setDay(plan.first.addDays(day));
    });
    std::vector<std::thread> threads;
    for (int k = 0; k < n; ++k)
        threads.emplace_back([&, k] {
            Clerk& c = *clerks[size_t(k)];
            for (int d = 0; d < plan.days; ++d) {
                c.seeder().at(plan.first.addDays(d));
                for (int i = 0; i < plan.documentsPerDay; ++i)
                    c.document(d);
                dayEnds.arrive_and_wait();
            }
        });
    for (std::thread& t : threads)
        t.join();
    vclock::clearOverride();
    for (const MonthTally& t : tallies) {
        for (int a = 0; a < kActs; ++a) {
            all.saved[size_t(a)] += t.saved[size_t(a)];
            all.refused[size_t(a)] += t.refused[size_t(a)];
            for (const QString& r : t.refusals[size_t(a)])
                if (all.refusals[size_t(a)].size() < 3)
                    all.refusals[size_t(a)] << r;
        }
        all.thrown << t.thrown;
    }
    return all;
}

} // namespace demo
