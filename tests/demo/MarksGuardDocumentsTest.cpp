// Documents that act on rows chosen earlier (the cash sale, the credit
// invoice, the paid refund) and the voids that undo one of them. Between the
// choice and the save a second workstation settles, moves or pays the chosen
// rows; the save reads them again in the statement that commits and refuses,
// naming the other document, with nothing written. A void that would leave
// a receipt, a settlement or a claim standing on rows it reopens is refused
// naming that document; the void of the receipt releases what it held, and
// the void of a paid refund's voucher leaves the refund to be paid again. A
// voucher settled by invoices moves to another box with its settlement.
#include "demo/core/DemoCompany.h"
#include "invoicing/core/CashSale.h"
#include "invoicing/core/CashierFile.h"
#include "invoicing/core/CashierSearch.h"
#include "invoicing/core/CreditInvoice.h"
#include "invoicing/core/HotelInvoice.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "invoicing/core/InvoiceChange.h"
#include "invoicing/core/PaidRefund.h"
#include "ledger/core/Settlements.h"
#include "reports/core/ServiceActions.h"
#include "reports/core/ServicesReport.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "services/core/ModifyService.h"
#include "services/core/MoveServices.h"
#include "services/core/RegistrationLists.h"
#include "services/core/SaveService.h"
#include "settlements/core/InvoiceClaims.h"
#include "settlements/core/ServiceClaims.h"
#include "settlements/core/Notes.h"
#include "shell/core/CompanySettings.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Numbers.h"
#include "statements/core/InvoiceStatements.h"
#include "statements/core/Ledgers.h"
#include "support/FormTesting.h"
#include "support/DemoBooks.h"
#include "support/TestDb.h"
#include "tickets/core/RefundApproval.h"
#include "vouchers/core/PaidoutSave.h"
#include "vouchers/core/PaymentChange.h"
#include "vouchers/core/ReceiptChange.h"
#include "vouchers/core/ReceiptSave.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>

using money::Amount;
using money::Rate;
using vtest::TempDatabase;

namespace {

const QDate today(2026, 6, 1);

struct Party {
    QString number, name, account;
};
const Party nakheel{QStringLiteral("1"), QStringLiteral("شركة النخيل للسفر"), QStringLiteral("113011001")};
const Party waha{QStringLiteral("2"), QStringLiteral("وكالة الواحة للسياحة"), QStringLiteral("113011002")};
const Party libyan{QStringLiteral("148"), QStringLiteral("الخطوط الجوية الليبية"), QStringLiteral("211011001")};
const QString mainBox = QStringLiteral("111011001");
const QString bank = QStringLiteral("112011001");

using vtest::answered;

class MarksGuardDocumentsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vclock::setOverride(QDateTime(today, QTime(8, 0), QTimeZone::utc()));
        db = vtest::demoBooks(QStringLiteral("marks"));
        company = new vdb::Connection;
        vtest::configure(*company, db->name());
        ctx = contextOn(*company, QStringLiteral("99"));
        const demo::SeedReport seeded = demo::seedCompany(ctx, today);
        ASSERT_EQ(seeded.refused, QStringList{});
        vclock::setOverride(QDateTime(today, QTime(15, 0), QTimeZone::utc()));
        // The other workstation: a connection and scratch tables of its own.
        other = new vdb::Connection;
        vtest::configure(*other, db->name());
        elsewhere = contextOn(*other, QStringLiteral("98"));
        invoicing::scratchTable(ctx);
        for (const core::Context* at : {&ctx, &elsewhere}) {
            claims::ensureServiceClaimTable(*at);
            claims::ensureInvoiceClaimTable(*at);
        }
    }
    static void TearDownTestSuite()
    {
        delete other;
        delete company;
        delete db;
        vclock::clearOverride();
    }

    static core::Context contextOn(vdb::Connection& c, const QString& suffix)
    {
        core::Context x;
        x.connection = &c;
        x.operatorsConnection = &c;
        x.operatorId = QStringLiteral("0001");
        x.userSign = QStringLiteral("AS");
        x.operatorLevel = 2;
        x.officeId = 1;
        x.pcName = QStringLiteral("DEMO") + suffix;
        x.scratchSuffix = suffix;
        x.tempProforma = QStringLiteral("temproforma") + suffix;
        x.tempurProforma = QStringLiteral("tempurchproforma") + suffix;
        x.setSettings(*core::readCompanySettings(c, c));
        return x;
    }

    static QStringList rows(const QString& sql) { return vtest::rows(db->name(), sql); }
    static QString row(const QString& sql) { return rows(sql).value(0); }

    // ---- the documents

    // A ticket of `customer` sold today (or its refund, registered at
    // `status`); its service key.
    static qint64 sold(const Party& customer, const QString& docno, const QString& status = services::kSale,
                       const core::Context* at = nullptr)
    {
        services::NewService n;
        n.settings.discountAccount = ctx.settings.allowediscountAccNo;
        // A refund stays with its customer (no refunds account): the
        // cashier file offers it to be paid to that customer.
        n.vendorCode = libyan.number;
        n.vendorAccount = libyan.account;
        n.customerNo = customer.number;
        n.customerName = customer.name;
        n.customerAccount = customer.account;
        n.serviceCode = 1;
        n.serviceName = QStringLiteral("تذاكر طيران");
        n.airTicket = true;
        n.carrier = QStringLiteral("148");
        n.docno = docno;
        n.paxAge = QStringLiteral("ADT");
        n.paxName = QStringLiteral("GUARD/TEST MR");
        n.date = today;
        n.from = today.addDays(10);
        n.to = today.addDays(17);
        n.refno = QStringLiteral("GRD") + docno.right(3);
        n.staffSign = ctx.userSign;
        n.payType = 1;
        services::PricingInput& p = n.pricing;
        p.places = ctx.places;
        p.status = status;
        p.baseFare = Amount::fromInt(300);
        p.taxes = Amount::fromInt(40);
        p.purchaseCurrency = p.saleCurrency = QStringLiteral("LYD");
        p.saleRate = p.purchaseRate = p.saleLocalRate = Rate::one();
        n.taxes.yq = p.taxes;
        n.route = {QStringLiteral("TIP"), QStringLiteral("IST")};
        n.bookingClass = QStringLiteral("Y");
        n.flight = QStringLiteral("LN101");
        services::SaveOutcome r = services::saveNewService(at ? *at : ctx, n);
        for (int asked = 0; r.asking() && asked < 5; ++asked)
            r = r.answer(true);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers.usn;
    }
    // The ticket `docno` of `customer` sold and refunded, the refund
    // approved; the refund's service key.
    static qint64 refunded(const Party& customer, const QString& docno)
    {
        sold(customer, docno);
        const qint64 usn = sold(customer, docno, services::kRefund);
        tickets::ApprovalFilter f;
        f.from = f.to = today;
        f.currency = QStringLiteral("LYD");
        f.view = tickets::ApprovalView::Pending;
        for (const tickets::RefundApprovalRow& r : tickets::approvalRows(ctx, f)) {
            if (r.usn == usn) {
                EXPECT_EQ(answered(tickets::approveRefund(ctx, r, Amount::fromInt(0), {})), QString());
            }
        }
        return usn;
    }

    // The customer's items of today with `status`, chosen in the cashier
    // file for `button`; the sum the chosen invoice takes.
    static QList<invoicing::CashierFileRow> listed(const Party& customer, const QString& status, const QString& docno)
    {
        invoicing::CashierFileFilter f;
        f.from = f.to = today;
        f.currency = QStringLiteral("LYD");
        f.which = invoicing::CashierWhich::Uninvoiced;
        f.custid = customer.number.toLongLong();
        f.statuses = {status};
        f.fulldoc = QStringLiteral("148-") + docno;
        const QList<invoicing::CashierFileRow> list = invoicing::cashierRows(ctx, f);
        EXPECT_EQ(list.size(), 1) << docno.toStdString();
        return list;
    }
    static Amount chosen(const Party& customer, invoicing::CashierButton button, const QString& status,
                         const QString& docno)
    {
        const QList<invoicing::CashierFileRow> list = listed(customer, status, docno);
        invoicing::CashierInvoiceResult r = invoicing::prepareCashierInvoice(ctx, button, list, true);
        for (int asked = 0; r.asking() && asked < 5; ++asked)
            r = r.answer(true);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        // What the cashier form hands the invoice form with the choice.
        chosenLedgerRows = r.saved() ? r.numbers.ledgerRows : QList<ledger::ChosenRow>();
        return r.saved() ? r.numbers.sum.abs() : Amount();
    }
    // The customer's ticket `docno` as the invoice builders' search lists it.
    static QList<invoicing::CashierRow> searched(const Party& customer, const QString& docno)
    {
        invoicing::CashierFilter f;
        f.currency = QStringLiteral("LYD");
        f.from = f.to = today;
        f.customer = customer.number.toLongLong();
        QList<invoicing::CashierRow> found = invoicing::searchCashier(ctx, f);
        found.removeIf([&](const invoicing::CashierRow& r) { return r.docno != docno; });
        EXPECT_EQ(found.size(), 1) << docno.toStdString();
        return found;
    }
    // The ticket picked from that list into the builders' table (emptied first).
    static QString picked(const QList<invoicing::CashierRow>& shown)
    {
        invoicing::emptyScratch(ctx);
        return answered(invoicing::appendToInvoice(ctx, shown, invoicing::InvoiceAmount::Value));
    }
    static QString builderInvoice(const Party& customer)
    {
        invoicing::BuilderInvoice inv;
        inv.xdate = today;
        inv.custNo = customer.number;
        inv.custname = customer.name;
        inv.xcurr = QStringLiteral("LYD");
        inv.shownNumber = QStringLiteral("000001");
        return answered(invoicing::saveBuilderInvoice(ctx, inv));
    }
    // A hotel invoice of one typed room for `customer`, marking the picked
    // services as invoiced.
    static QString hotelInvoice(const Party& customer)
    {
        // The service charge goes to the customer's local-currency number.
        company->execute(QStringLiteral("UPDATE agencies SET LYDAgencyID = AgencyID WHERE AgencyID = %1")
                             .arg(customer.number.toInt()));
        invoicing::emptyHotelLines(ctx);
        invoicing::HotelTypedLine l;
        l.srvcode = invoicing::kHotelService;
        l.docno = QStringLiteral("H-1");
        l.paxname = QStringLiteral("GUARD/TEST MR");
        l.description = QStringLiteral("Hotel Roma");
        l.amount = Amount::fromInt(200);
        l.srvsmony = Amount::fromInt(0);
        EXPECT_EQ(answered(invoicing::addHotelLine(ctx, l)), QString());
        invoicing::HotelInvoice inv;
        inv.xdate = today;
        inv.custNo = customer.number;
        inv.custname = customer.name;
        inv.company = QStringLiteral("Mr X");
        inv.xcurr = QStringLiteral("EUR");
        inv.rate = QStringLiteral("5");
        inv.servicesPercent = QStringLiteral("10");
        inv.discountPercent = QStringLiteral("0");
        inv.shownNumber = QStringLiteral("000001");
        for (const invoicing::HotelLine& h : invoicing::readHotelLines(ctx))
            inv.lineIds << h.id;
        for (const invoicing::ScratchLine& p : invoicing::readScratch(ctx))
            inv.pickedIds << p.id;
        return answered(invoicing::saveHotelInvoice(ctx, inv));
    }
    static invoicing::CashSale cashSale(const Party& customer, const Amount& sum)
    {
        invoicing::CashSale s;
        s.date = today;
        s.cashAccount = mainBox;
        s.proposedReceiptNo = QStringLiteral("000001");
        s.cashAccountName = QStringLiteral("الخزينة");
        s.custid = customer.number.toInt();
        s.custname = customer.name;
        s.custAccount = customer.account;
        s.payer = QStringLiteral("سالم علي");
        s.amount = s.equivalent = s.toBePaid = sum;
        s.amountText = sum.toString();
        s.paymentType = 0;
        s.paymentName = QStringLiteral("نقدا");
        s.statement = QStringLiteral("سداد قيمة تذكرة");
        s.currency = ctx.localCurrency;
        s.rate = Rate::one();
        s.chosenRows = chosenLedgerRows;
        return s;
    }
    static QString creditInvoice(const Party& customer)
    {
        invoicing::CreditInvoice inv;
        inv.custid = customer.number.toInt();
        inv.custname = customer.name;
        inv.custAccount = customer.account;
        inv.addressee = QStringLiteral("السيد المدير المالي");
        inv.remarks = QStringLiteral("فاتورة للتجربة");
        inv.currency = ctx.localCurrency;
        inv.rate = Rate::one();
        inv.servicesPercent = inv.discountPercent = Amount::fromInt(0);
        inv.chosenRows = chosenLedgerRows;
        return answered(invoicing::saveCreditInvoice(ctx, inv));
    }
    static QString paidRefund(const Party& customer, const Amount& owed)
    {
        return answered(refundPaid(customer, owed));
    }
    static invoicing::PaidRefundResult refundPaid(const Party& customer, const Amount& owed)
    {
        invoicing::PaidRefund r;
        r.road = invoicing::SettlementRoad::Cash;
        r.proposedNo = core::sixDigits(core::nextNumber(
            ctx, core::NumberSequence::Paidout, core::NumberScope::cashAccount(ctx.officeId, QStringLiteral("LYD"), mainBox)));
        r.cashAccount = mainBox;
        r.cashAccountName = QStringLiteral("الخزينة الرئيسية");
        r.partyId = customer.number.toInt();
        r.partyName = customer.name;
        r.partyAccount = customer.account;
        r.payee = QStringLiteral("سالم علي");
        r.amountText = owed.toString();
        r.amount = r.toBePaid = owed;
        r.paymentType = 0;
        r.paymentName = QStringLiteral("نقدا");
        r.statement = QStringLiteral("سداد قيمة ترجيع");
        r.currency = QStringLiteral("LYD");
        r.rate = Rate::one();
        return invoicing::savePaidRefund(ctx, r);
    }

    // ---- what the other workstation does

    // A receipt of `value` from `customer` saved there; its document number.
    static QString received(const Party& customer, const Amount& value)
    {
        vouchers::NewReceipt n;
        n.kind = vouchers::PartyKind::Customer;
        n.date = n.dueDate = today;
        n.cashAccount = mainBox;
        n.cashAccountName = QStringLiteral("الخزينة الرئيسية");
        n.boxCurrency = n.accountCurrency = QStringLiteral("LYD");
        n.partyCode = customer.number;
        n.partyName = customer.name;
        n.partyAccount = customer.account;
        n.amount = n.equivalent = value;
        n.amountText = value.toString();
        n.rate = Rate::one();
        n.paymentType = 0;
        n.paymentName = QStringLiteral("نقدا");
        n.statement = QStringLiteral("دفعة");
        n.proposedNo = QStringLiteral("000001");
        n.payer = QStringLiteral("سالم علي");
        const vouchers::ReceiptResult r = vouchers::saveReceipt(elsewhere, n);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers.docno;
    }
    // A debit note of `value` to `customer` issued there; its document number.
    static QString debited(const Party& customer, const Amount& value, const core::Context* at = nullptr)
    {
        const core::Context& there = at ? *at : elsewhere;
        settlements::NoteInput n;
        n.kind = settlements::NoteKind::Debit;
        n.party = settlements::NoteParty::Customer;
        n.number = core::sixDigits(core::nextNumber(there, core::NumberSequence::DebitNote));
        n.partyNo = customer.number;
        n.partyName = customer.name;
        n.partyAccount = customer.account;
        n.currency = QStringLiteral("LYD");
        n.date = today;
        n.amountText = value.toString();
        n.statement = QStringLiteral("اشعار");
        EXPECT_EQ(answered(settlements::issueNote(there, n)), QString());
        return n.number;
    }
    // The customer-ledger rows of the service `usn` and of the document
    // `docno` of kind `srvcode` settled together there; the settlement's number.
    static QString settledThere(const Party& customer, qint64 usn, int srvcode, const QString& docno)
    {
        ledger::SettleRequest r;
        r.book = ledger::SettlementBook::Customer;
        for (const QString& sn : rows(QStringLiteral("SELECT sn FROM agentmove WHERE (usn = %1 AND Debit + Credit <> 0) "
                                                     "OR (srvcode = %2 AND Docno = '%3') ORDER BY sn")
                                          .arg(usn)
                                          .arg(srvcode)
                                          .arg(docno)))
            r.lines << ledger::SettlementLine{sn.toLongLong(), docno};
        const statements::LineValue& v = statements::customerLedger().local;
        r.value = {v.credit, v.debit};
        r.partyNo = customer.number;
        r.partyName = customer.name;
        auto done = ledger::settle(elsewhere, r);
        for (int asked = 0; done.asking() && asked < 5; ++asked)
            done = done.answer(true);
        EXPECT_TRUE(done.saved()) << done.message.toStdString();
        return done.numbers.number;
    }
    // The service `usn` moved there to `to`.
    static void movedThere(qint64 usn, const Party& to)
    {
        const QString table = services::pickedTableName(elsewhere.scratchSuffix);
        services::ensurePickedTable(*other, table);
        services::clearPicked(elsewhere, table);
        services::MoveFilter f;
        f.from = f.to = today;
        int picked = 0;
        for (const services::ListedService& s : services::listServices(elsewhere, f))
            if (s.sn == usn) {
                EXPECT_EQ(answered(services::pickService(elsewhere, table, s)), QString());
                ++picked;
            }
        EXPECT_EQ(picked, 1);
        services::MoveTarget t;
        t.customerNo = to.number;
        t.listedName = QStringLiteral("x");
        EXPECT_EQ(answered(services::moveServices(elsewhere, table, t)), QString());
        EXPECT_EQ(row(QStringLiteral("SELECT agentid FROM agentmove WHERE usn = %1 ORDER BY sn LIMIT 1").arg(usn)),
                  to.number);
    }

    // The service `usn` repriced there: its base fare `fare`.
    static void repricedThere(qint64 usn, int fare)
    {
        std::optional<services::LoadedService> loaded = services::loadService(elsewhere, usn);
        ASSERT_TRUE(loaded.has_value());
        loaded->fields.settings.discountAccount = ctx.settings.allowediscountAccNo;
        loaded->fields.settings.refundsCustomer = ctx.settings.GenRFAccNo;
        loaded->fields.settings.refundsAccount = ctx.settings.GenRFAccNoGL;
        services::ServiceFields f = loaded->fields;
        f.pricing.baseFare = Amount::fromInt(fare);
        EXPECT_EQ(answered(services::saveModification(elsewhere, *loaded, f)), QString());
    }

    // A credit invoice of `customer` for a ticket `docno` sold today; its number.
    static qint64 creditInvoiced(const Party& customer, const QString& docno)
    {
        sold(customer, docno);
        chosen(customer, invoicing::CashierButton::Credit, services::kSale, docno);
        EXPECT_EQ(creditInvoice(customer), QString());
        return row(QStringLiteral("SELECT MAX(invno) FROM invoices WHERE custid = %1").arg(customer.number)).toLongLong();
    }
    // Invoice `invno` modified at the other workstation as its view form
    // does: its lines loaded, `fee` typed as each line's services charge, the
    // header given to `customer`, the rest as the invoice was saved.
    static QString invoiceModifiedThere(qint64 invno, const char* fee, const Party& customer)
    {
        invoicing::scratchTable(elsewhere);
        const std::optional<invoicing::LoadedInvoice> inv = invoicing::findInvoice(elsewhere, invno);
        if (!inv)
            return QStringLiteral("no invoice %1").arg(invno);
        const QString loaded = invoicing::loadInvoiceLines(elsewhere, invno);
        for (const invoicing::ScratchLine& l : invoicing::readScratch(elsewhere))
            if (const QString typed = answered(invoicing::setLineServices(elsewhere, l.id, QString::fromLatin1(fee)));
                !typed.isEmpty())
                return typed;
        invoicing::InvoiceChange c;
        c.invoiceNo = QString::number(invno);
        c.xdate = inv->xdate;
        c.custNo = customer.number;
        c.custname = customer.name;
        c.company = inv->company;
        c.remarks = inv->remarks;
        c.figures = inv->figures;
        c.loaded = loaded;
        return answered(invoicing::modifyInvoice(elsewhere, c));
    }
    // Invoice `invno` of `customer` put on the claim of invoices being
    // prepared at `at` (emptied first unless `adding`).
    static void invoiceClaimChosen(const core::Context& at, const Party& customer, qint64 invno, bool adding = false)
    {
        if (!adding)
            claims::clearInvoiceClaim(at);
        int found = 0;
        for (const claims::InvoiceRow& i : claims::customerInvoices(at, customer.number.toLongLong(), today, today))
            if (i.invno == invno) {
                EXPECT_EQ(answered(claims::addInvoiceToClaim(at, i)), QString());
                ++found;
            }
        EXPECT_EQ(found, 1) << invno;
    }
    static claims::InvoiceClaimHeader invoiceClaimOf(const Party& customer)
    {
        claims::InvoiceClaimHeader h;
        h.date = today;
        h.customer = customer.number.toLongLong();
        return h;
    }
    // Every line of a claim of invoices that asks another figure than its
    // invoice holds, or names no invoice of its customer that stands.
    static QStringList invoiceClaimsAskingOtherThanTheInvoices()
    {
        return rows(QStringLiteral(
            "SELECT CONCAT_WS('/', r.requestno, r.invoiceno, r.amount, r.total) FROM invrequests r "
            "WHERE NOT EXISTS (SELECT 1 FROM invoices i WHERE i.invno = r.invoiceno AND i.custid <=> r.agentid "
            "AND NOT (i.Description <=> 'VOID') AND i.amount = r.amount "
            "AND (CASE WHEN i.total = 0 AND i.paid <> 0 THEN i.amount ELSE i.total END) = r.total) ORDER BY r.sn"));
    }

    // The customer's ticket `docno` put on the claim of services being
    // prepared at `at` (emptied first unless `adding`).
    static void claimChosen(const core::Context& at, const Party& customer, const QString& docno, bool adding = false)
    {
        if (!adding)
            claims::clearServiceClaim(at);
        int found = 0;
        for (const claims::LedgerLine& l : claims::customerLedgerLines(at, customer.number.toLongLong(), today, today))
            if (l.docno.trimmed() == docno) {
                EXPECT_EQ(answered(claims::addClaimLine(at, l)), QString());
                ++found;
            }
        EXPECT_EQ(found, 1) << docno.toStdString();
    }
    static claims::ClaimHeader claimOf(const Party& customer)
    {
        claims::ClaimHeader h;
        h.date = today;
        h.customer = customer.number.toLongLong();
        return h;
    }
    // The claim being prepared at `at` saved; its answer.
    static QString serviceClaim(const core::Context& at, const Party& customer)
    {
        return answered(claims::saveServiceClaim(at, claimOf(customer)));
    }
    static QString lastServiceClaim() { return row(QStringLiteral("SELECT MAX(requestno) FROM finalrequest")); }

    // Every claim line that asks another figure than its row holds.
    static QStringList claimsAskingOtherThanTheLedger()
    {
        return rows(QStringLiteral("SELECT CONCAT_WS('/', f.requestno, f.tktno, f.grandtot, a.Debit - a.Credit) "
                                   "FROM finalrequest f JOIN agentmove a ON a.sn = f.movesn "
                                   "WHERE f.grandtot <> a.Debit - a.Credit ORDER BY f.sn"));
    }

    // How a refusal names the customer a row belongs to now.
    static QString ownedBy(const Party& p) { return QStringLiteral("العميل رقم ") + p.number; }

    // Every customer settlement's rows net to zero in each currency and stay
    // with one customer.
    static QStringList unsoundSettlements()
    {
        return rows(QStringLiteral(
            "SELECT CONCAT_WS('/', compromise, xcurr, SUM(Debit) - SUM(Credit), COUNT(DISTINCT agentid)) FROM agentmove "
            "WHERE applyx = 1 AND TRIM(IFNULL(compromise, '')) NOT IN ('', '0') GROUP BY compromise, xcurr "
            "HAVING SUM(Debit) - SUM(Credit) <> 0 OR COUNT(DISTINCT agentid) > 1"));
    }

    // ---- where documents of two branches and the ledger by invoices meet

    // A workstation of branch 2 on the other connection.
    static core::Context inBranch2()
    {
        core::Context x = elsewhere;
        x.officeId = 2;
        return x;
    }
    // Every settlement of the ledger by invoices nets to zero in each currency.
    static QStringList unsoundInvoiceSettlements()
    {
        return rows(QStringLiteral(
            "SELECT CONCAT_WS('/', compromise, xcurr, SUM(Debit) - SUM(Credit)) FROM invmovement WHERE applyx = 1 "
            "GROUP BY compromise, xcurr HAVING SUM(Debit) - SUM(Credit) <> 0"));
    }
    // The rows of the ledger by invoices of the documents `documents` (the
    // document number and the row's kind, optype) settled together on the
    // other workstation; the settlement's number.
    static QString settledByInvoicesThere(const Party& customer, const QList<std::pair<QString, int>>& documents)
    {
        ledger::SettleRequest r;
        r.book = ledger::SettlementBook::Invoice;
        // A cash sale's payment row carries its invoice's number: the
        // document's own row is the last of its number and kind.
        for (const auto& [docno, optype] : documents)
            r.lines << ledger::SettlementLine{
                row(QStringLiteral("SELECT MAX(sn) FROM invmovement WHERE Docno = '%1' AND optype = %2 AND agencyid = '%3'")
                        .arg(docno)
                        .arg(optype)
                        .arg(customer.number))
                    .toLongLong(),
                docno};
        r.value = statements::invoiceSettlementValue();
        r.partyNo = customer.number;
        r.partyName = customer.name;
        const auto done = ledger::settle(elsewhere, r);
        EXPECT_TRUE(done.saved()) << done.message.toStdString();
        return done.numbers.number;
    }
    // The receipt `docno` ("box-000007") of branch 1 as its form loads it.
    static vouchers::LoadedReceipt receiptOf(const QString& docno)
    {
        const auto loaded = vouchers::loadReceipt(ctx, vouchers::ReceiptKey{ctx.officeId, QStringLiteral("LYD"),
                                                                           docno.section(QLatin1Char('-'), 0, 0),
                                                                           docno.section(QLatin1Char('-'), 1).toLongLong()});
        EXPECT_TRUE(loaded.saved()) << loaded.message.toStdString();
        return loaded.numbers;
    }
    // A payment of `value` to `customer` saved on the other workstation; its
    // document number.
    static QString paidThere(const Party& customer, const Amount& value)
    {
        vouchers::NewPayment n;
        n.kind = vouchers::PartyKind::Customer;
        n.date = today;
        n.cashAccount = mainBox;
        n.boxCurrency = n.accountCurrency = QStringLiteral("LYD");
        n.partyCode = customer.number;
        n.partyName = customer.name;
        n.partyAccount = customer.account;
        n.payee = QStringLiteral("سالم علي");
        n.amount = n.equivalent = value;
        n.amountText = value.toString();
        n.rate = Rate::one();
        n.paymentType = 0;
        n.paymentName = QStringLiteral("نقدا");
        n.statement = QStringLiteral("رد مبلغ");
        n.proposedNo = QStringLiteral("000001");
        const vouchers::PaymentResult r = vouchers::savePayment(elsewhere, n);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers.docno;
    }
    // The payment `docno` of branch 1 as its form loads it.
    static vouchers::LoadedPayment paymentOf(const QString& docno)
    {
        const auto loaded = vouchers::loadPayment(ctx, vouchers::PaymentKey{ctx.officeId, QStringLiteral("LYD"),
                                                                          docno.section(QLatin1Char('-'), 0, 0),
                                                                          docno.section(QLatin1Char('-'), 1).toLongLong()});
        EXPECT_TRUE(loaded.saved()) << loaded.message.toStdString();
        return loaded.numbers;
    }
    // A note of `kind` and `value` to `customer` issued on the workstation
    // `at`; its number.
    static QString noted(settlements::NoteKind kind, const Party& customer, const Amount& value,
                         const core::Context& at)
    {
        settlements::NoteInput n;
        n.kind = kind;
        n.party = settlements::NoteParty::Customer;
        n.number = core::sixDigits(core::nextNumber(
            at, kind == settlements::NoteKind::Debit ? core::NumberSequence::DebitNote : core::NumberSequence::CreditNote));
        n.partyNo = customer.number;
        n.partyName = customer.name;
        n.partyAccount = customer.account;
        n.currency = QStringLiteral("LYD");
        n.date = today;
        n.amountText = value.toString();
        n.statement = QStringLiteral("اشعار");
        EXPECT_EQ(answered(settlements::issueNote(at, n)), QString());
        return n.number;
    }
    // The customer-ledger row of the document `docno` of kind `srvcode`.
    static qint64 customerRow(int srvcode, const QString& docno)
    {
        return row(QStringLiteral("SELECT MAX(sn) FROM agentmove WHERE srvcode = %1 AND Docno = '%2'")
                       .arg(srvcode)
                       .arg(docno))
            .toLongLong();
    }
    // The customer-ledger rows `sns` settled together on the other
    // workstation; the settlement's number.
    static QString settledRowsThere(const Party& customer, const QList<qint64>& sns)
    {
        ledger::SettleRequest r;
        r.book = ledger::SettlementBook::Customer;
        for (qint64 sn : sns)
            r.lines << ledger::SettlementLine{sn, QString()};
        const statements::LineValue& v = statements::customerLedger().local;
        r.value = {v.credit, v.debit};
        r.partyNo = customer.number;
        r.partyName = customer.name;
        const auto done = ledger::settle(elsewhere, r);
        EXPECT_TRUE(done.saved()) << done.message.toStdString();
        return done.numbers.number;
    }
    // A customer-ledger row's settlement marks: "flag|number".
    static QString marksOf(qint64 sn)
    {
        return row(QStringLiteral("SELECT CONCAT(applyx, '|', TRIM(compromise)) FROM agentmove WHERE sn = %1").arg(sn));
    }
    // The note cancelled on this workstation, its question answered Yes.
    static QString cancelled(settlements::NoteKind kind, const QString& number)
    {
        const auto note = settlements::loadNote(ctx, kind, number.toLongLong());
        EXPECT_TRUE(note.saved()) << note.message.toStdString();
        return answered(settlements::cancelNote(ctx, note.numbers));
    }

    static TempDatabase* db;
    static vdb::Connection* company;
    static vdb::Connection* other;
    static core::Context ctx;
    static core::Context elsewhere;
    static QList<ledger::ChosenRow> chosenLedgerRows;
};

TempDatabase* MarksGuardDocumentsTest::db = nullptr;
vdb::Connection* MarksGuardDocumentsTest::company = nullptr;
vdb::Connection* MarksGuardDocumentsTest::other = nullptr;
core::Context MarksGuardDocumentsTest::ctx;
core::Context MarksGuardDocumentsTest::elsewhere;
QList<ledger::ChosenRow> MarksGuardDocumentsTest::chosenLedgerRows;

TEST_F(MarksGuardDocumentsTest, ADocumentRefusesRowsChangedSinceTheyWereChosen)
{
    using invoicing::CashierButton;
    struct Case {
        const char* name;
        // Chooses, lets the other workstation act, saves; the save's answer
        // (empty: saved) and the text the refusal must name.
        std::function<std::pair<QString, QString>()> run;
    };
    const Case cases[] = {
        {"cash sale of a ticket settled with a receipt after it was chosen",
         [] {
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000001"));
             const Amount sum = chosen(nakheel, CashierButton::Cash, services::kSale, QStringLiteral("1482109000001"));
             const QString settlement = settledThere(nakheel, usn, 4, received(nakheel, sum));
             return std::pair{answered(invoicing::saveCashSale(ctx, cashSale(nakheel, sum))), settlement};
         }},
        {"cash sale of a ticket settled while its numbers were drawn",
         [] {
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000002"));
             const Amount sum = chosen(nakheel, CashierButton::Cash, services::kSale, QStringLiteral("1482109000002"));
             QString settlement;
             QString answer;
             {
                 // The save has read its chosen rows; the settlement commits
                 // before its statement goes out.
                 bool once = true;
                 core::ScopedFaultHook hook([&](const QString& step) {
                     if (once && step == QLatin1String("numbers")) {
                         once = false;
                         settlement = settledThere(nakheel, usn, 4, received(nakheel, sum));
                     }
                 });
                 answer = answered(invoicing::saveCashSale(ctx, cashSale(nakheel, sum)));
             }
             return std::pair{answer, settlement};
         }},
        {"cash sale of a ticket moved to another customer after it was chosen",
         [] {
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000004"));
             const Amount sum = chosen(nakheel, CashierButton::Cash, services::kSale, QStringLiteral("1482109000004"));
             movedThere(usn, waha);
             return std::pair{answered(invoicing::saveCashSale(ctx, cashSale(nakheel, sum))), ownedBy(waha)};
         }},
        {"credit invoice of a ticket moved to another customer after it was chosen",
         [] {
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000005"));
             chosen(nakheel, CashierButton::Credit, services::kSale, QStringLiteral("1482109000005"));
             movedThere(usn, waha);
             return std::pair{creditInvoice(nakheel), ownedBy(waha)};
         }},
        // The choice copies the figures the cashier file showed.
        {"cash sale of a ticket repriced after it was chosen",
         [] {
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000008"));
             const Amount sum = chosen(nakheel, CashierButton::Cash, services::kSale, QStringLiteral("1482109000008"));
             repricedThere(usn, 500);
             return std::pair{answered(invoicing::saveCashSale(ctx, cashSale(nakheel, sum))),
                              QStringLiteral("تغيرت قيمة او عملة الحركة 1482109000008 بعد اختيارها")};
         }},
        {"credit invoice of a ticket repriced after it was chosen",
         [] {
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000009"));
             chosen(nakheel, CashierButton::Credit, services::kSale, QStringLiteral("1482109000009"));
             repricedThere(usn, 500);
             return std::pair{creditInvoice(nakheel), QStringLiteral("تغيرت قيمة او عملة الحركة 1482109000009 بعد اختيارها")};
         }},
        // The builders' lines copy the figures the search showed; their
        // services' ledger rows are kept as they were picked.
        {"builder invoice of a ticket repriced after it was picked",
         [] {
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000015"));
             EXPECT_EQ(picked(searched(nakheel, QStringLiteral("1482109000015"))), QString());
             repricedThere(usn, 500);
             return std::pair{builderInvoice(nakheel),
                              QStringLiteral("تغيرت قيمة او عملة الحركة 1482109000015 بعد اختيارها")};
         }},
        {"builder invoice of a ticket settled with a receipt after it was picked",
         [] {
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000012"));
             EXPECT_EQ(picked(searched(nakheel, QStringLiteral("1482109000012"))), QString());
             const QString settlement = settledThere(nakheel, usn, 4, received(nakheel, Amount::fromInt(340)));
             return std::pair{builderInvoice(nakheel), settlement};
         }},
        {"builder invoice of a ticket put on it from the services report and repriced after",
         [] {
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000016"));
             reports::ServicesFilter f;
             f.from = f.to = today;
             QList<reports::ServiceRow> listed = reports::servicesReport(ctx, f);
             listed.removeIf([&](const reports::ServiceRow& r) { return r.sn != usn; });
             EXPECT_EQ(listed.size(), 1);
             EXPECT_EQ(answered(reports::actions::invoiceServices(ctx, listed, true)), QString());
             repricedThere(usn, 500);
             return std::pair{builderInvoice(nakheel),
                              QStringLiteral("تغيرت قيمة او عملة الحركة 1482109000016 بعد اختيارها")};
         }},
        {"hotel invoice marking a ticket repriced after it was picked",
         [] {
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000013"));
             EXPECT_EQ(picked(searched(nakheel, QStringLiteral("1482109000013"))), QString());
             repricedThere(usn, 500);
             return std::pair{hotelInvoice(nakheel),
                              QStringLiteral("تغيرت قيمة او عملة الحركة 1482109000013 بعد اختيارها")};
         }},
        {"paid refund of a refund taken as credit in a settlement after it was chosen",
         [] {
             const qint64 usn = refunded(waha, QStringLiteral("1482109000006"));
             const Amount owed = chosen(waha, CashierButton::Cash, services::kRefund, QStringLiteral("1482109000006"));
             const QString settlement = settledThere(waha, usn, 15, debited(waha, owed));
             return std::pair{paidRefund(waha, owed), settlement};
         }},
        {"paid refund of a refund moved to another customer after it was chosen",
         [] {
             const qint64 usn = refunded(waha, QStringLiteral("1482109000007"));
             const Amount owed = chosen(waha, CashierButton::Cash, services::kRefund, QStringLiteral("1482109000007"));
             movedThere(usn, nakheel);
             return std::pair{paidRefund(waha, owed), ownedBy(nakheel)};
         }},
        // The sale reads the claim's line as it reads the row's mark, under
        // lock: a claim committed after the sale began to read is named.
        {"cash sale of a ticket claimed at another workstation after the sale began to read",
         [] {
             sold(nakheel, QStringLiteral("1482109000046"));
             const Amount sum = chosen(nakheel, CashierButton::Cash, services::kSale, QStringLiteral("1482109000046"));
             QString claim, answer;
             {
                 vdb::Transaction selling(*company);
                 vdb::Query look(*company);
                 look.setSql(QStringLiteral("SELECT COUNT(*) FROM finalrequest"));
                 look.open();
                 look.close();
                 claimChosen(elsewhere, nakheel, QStringLiteral("1482109000046"));
                 EXPECT_EQ(serviceClaim(elsewhere, nakheel), QString());
                 claim = lastServiceClaim();
                 answer = answered(invoicing::saveCashSale(ctx, cashSale(nakheel, sum)));
             }
             return std::pair{answer, QStringLiteral("وضعت في المطالبة رقم %1 بعد اختيارها").arg(claim)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString invoicesBefore = row(QStringLiteral("SELECT COUNT(*) FROM invoices"));
        const QStringList unsoundBefore = unsoundSettlements();
        const QString paidBefore = row(QStringLiteral("SELECT COUNT(*) FROM paidout"));
        const auto [answer, named] = c.run();
        ASSERT_FALSE(named.isEmpty());
        EXPECT_TRUE(answer.contains(named)) << answer.toStdString() << " / " << named.toStdString();
        // Nothing of the refused save stays, and the other workstation's
        // settlement stands whole.
        EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM invoices")), invoicesBefore);
        EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM paidout")), paidBefore);
        EXPECT_EQ(unsoundSettlements(), unsoundBefore);
        EXPECT_EQ(claimsAskingOtherThanTheLedger(), QStringList{});
    }
}

// A claim of services asks for what the ledger holds when it is saved: its
// lines are read again under lock, and a line whose row another
// workstation settled, sold for cash or repriced since it was chosen is
// refused, naming what changed, with nothing of the claim written.
TEST_F(MarksGuardDocumentsTest, AClaimRefusesRowsChangedSinceTheyWereChosen)
{
    using invoicing::CashierButton;
    struct Case {
        const char* name;
        // Chooses, lets the other workstation act; the save and the text
        // its refusal must hold.
        std::function<std::pair<std::function<QString()>, QString>()> prepare;
    };
    const Case cases[] = {
        // A claim of services asks for what the ledger holds when it is
        // saved: its lines are read again under lock.
        {"claim of services of a ticket settled with a receipt after it was chosen",
         [] {
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000041"));
             claimChosen(ctx, nakheel, QStringLiteral("1482109000041"));
             const QString settlement = settledThere(nakheel, usn, 4, received(nakheel, Amount::fromInt(340)));
             return std::pair{std::function<QString()>([] { return serviceClaim(ctx, nakheel); }),
                              QStringLiteral("تمت تسويتها بالتسوية رقم ") + settlement};
         }},
        {"claim of services of a ticket sold for cash at another workstation after it was chosen",
         [] {
             sold(nakheel, QStringLiteral("1482109000042"));
             claimChosen(elsewhere, nakheel, QStringLiteral("1482109000042"));
             const Amount sum = chosen(nakheel, CashierButton::Cash, services::kSale, QStringLiteral("1482109000042"));
             const invoicing::CashSaleResult sale = invoicing::saveCashSale(ctx, cashSale(nakheel, sum));
             EXPECT_TRUE(sale.saved()) << sale.message.toStdString();
             return std::pair{std::function<QString()>([] { return serviceClaim(elsewhere, nakheel); }),
                              QStringLiteral("تمت تسويتها بالتسوية رقم ") + core::sixDigits(sale.numbers.compromiseNo)};
         }},
        {"claim of services of a ticket repriced after it was chosen",
         [] {
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000043"));
             claimChosen(ctx, nakheel, QStringLiteral("1482109000043"));
             repricedThere(usn, 500);
             return std::pair{std::function<QString()>([] { return serviceClaim(ctx, nakheel); }),
                              QStringLiteral("تغيرت قيمة او عملة الحركة 1482109000043 بعد اختيارها")};
         }},
        {"claim of services modified with a ticket settled after it was added",
         [] {
             sold(nakheel, QStringLiteral("1482109000044"));
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000045"));
             claimChosen(ctx, nakheel, QStringLiteral("1482109000044"));
             EXPECT_EQ(serviceClaim(ctx, nakheel), QString());
             const qint64 number = lastServiceClaim().toLongLong();
             EXPECT_TRUE(claims::loadServiceClaim(ctx, number).saved());
             claimChosen(ctx, nakheel, QStringLiteral("1482109000045"), true);
             const QString settlement = settledThere(nakheel, usn, 4, received(nakheel, Amount::fromInt(340)));
             return std::pair{std::function<QString()>(
                                  [number] { return answered(claims::modifyServiceClaim(ctx, number, claimOf(nakheel))); }),
                              QStringLiteral("تمت تسويتها بالتسوية رقم ") + settlement};
         }},
    };
    const auto claimLines = [] {
        return rows(QStringLiteral("SELECT CONCAT_WS('/', requestno, tktno, grandtot, movesn) FROM finalrequest ORDER BY sn"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [save, named] = c.prepare();
        const QStringList linesBefore = claimLines();
        const QStringList unsoundBefore = unsoundSettlements();
        const QString answer = save();
        EXPECT_TRUE(answer.contains(named)) << answer.toStdString() << " / " << named.toStdString();
        // Nothing of the refused claim is written, and the other
        // workstation's settlement stands whole.
        EXPECT_EQ(claimLines(), linesBefore);
        EXPECT_EQ(unsoundSettlements(), unsoundBefore);
        EXPECT_EQ(claimsAskingOtherThanTheLedger(), QStringList{});
        claims::clearServiceClaim(ctx);
        claims::clearServiceClaim(elsewhere);
    }
}

// A claim of invoices asks for what its invoices hold when it is saved: its
// invoices are read again under lock, and one that another workstation
// modified to another amount or customer, or voided, since it was chosen is
// refused, naming it, with nothing of the claim written.
TEST_F(MarksGuardDocumentsTest, AClaimOfInvoicesRefusesInvoicesChangedSinceTheyWereChosen)
{
    struct Case {
        const char* name;
        // Chooses, lets the other workstation act; the save and the text
        // its refusal must hold.
        std::function<std::pair<std::function<QString()>, QString>()> prepare;
    };
    const auto save = [] { return answered(claims::saveInvoiceClaim(ctx, invoiceClaimOf(waha))); };
    const Case cases[] = {
        {"an invoice modified to another amount after it was chosen",
         [save] {
             const qint64 invno = creditInvoiced(waha, QStringLiteral("1482109000051"));
             invoiceClaimChosen(ctx, waha, invno);
             EXPECT_EQ(invoiceModifiedThere(invno, "60", waha), QString());
             return std::pair{std::function<QString()>(save),
                              QStringLiteral("تغيرت قيمة الفاتورة رقم %1 بعد اختيارها").arg(invno)};
         }},
        {"an invoice modified to another customer after it was chosen",
         [save] {
             const qint64 invno = creditInvoiced(waha, QStringLiteral("1482109000052"));
             invoiceClaimChosen(ctx, waha, invno);
             EXPECT_EQ(invoiceModifiedThere(invno, "0", nakheel), QString());
             return std::pair{std::function<QString()>(save),
                              QStringLiteral("الفاتورة رقم %1 ملغاة او ليست لهذا العميل").arg(invno)};
         }},
        {"an invoice voided after it was chosen",
         [save] {
             const qint64 invno = creditInvoiced(waha, QStringLiteral("1482109000053"));
             invoiceClaimChosen(ctx, waha, invno);
             invoicing::InvoiceVoid v;
             v.invoiceNo = QString::number(invno);
             v.xdate = today;
             v.custNo = waha.number;
             v.custname = waha.name;
             EXPECT_EQ(answered(invoicing::voidInvoice(elsewhere, v)), QString());
             return std::pair{std::function<QString()>(save),
                              QStringLiteral("الفاتورة رقم %1 ملغاة او ليست لهذا العميل").arg(invno)};
         }},
        {"a claim of invoices modified with an invoice modified to another amount after it was added",
         [] {
             const qint64 first = creditInvoiced(waha, QStringLiteral("1482109000054"));
             const qint64 added = creditInvoiced(waha, QStringLiteral("1482109000055"));
             invoiceClaimChosen(ctx, waha, first);
             const auto saved = claims::saveInvoiceClaim(ctx, invoiceClaimOf(waha));
             EXPECT_TRUE(saved.saved()) << saved.message.toStdString();
             const qint64 number = saved.numbers.number;
             EXPECT_TRUE(claims::loadInvoiceClaim(ctx, number).saved());
             invoiceClaimChosen(ctx, waha, added, true);
             EXPECT_EQ(invoiceModifiedThere(added, "60", waha), QString());
             return std::pair{std::function<QString()>([number] {
                                  return answered(claims::modifyInvoiceClaim(ctx, number, invoiceClaimOf(waha)));
                              }),
                              QStringLiteral("تغيرت قيمة الفاتورة رقم %1 بعد اختيارها").arg(added)};
         }},
    };
    const auto claimLines = [] {
        return rows(QStringLiteral("SELECT CONCAT_WS('/', requestno, invoiceno, amount, total) FROM invrequests "
                                   "ORDER BY sn"));
    };
    const auto marks = [] { return rows(QStringLiteral("SELECT CONCAT_WS('/', invno, requested) FROM invoices ORDER BY sn")); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [act, named] = c.prepare();
        const QStringList linesBefore = claimLines();
        const QStringList marksBefore = marks();
        const QString answer = act();
        EXPECT_TRUE(answer.contains(named)) << answer.toStdString() << " / " << named.toStdString();
        // Nothing of the refused claim is written.
        EXPECT_EQ(claimLines(), linesBefore);
        EXPECT_EQ(marks(), marksBefore);
        EXPECT_EQ(invoiceClaimsAskingOtherThanTheInvoices(), QStringList{});
        claims::clearInvoiceClaim(ctx);
    }
}

// The cashier file's choice copies the figures it showed into the invoice's
// lines: an item repriced on another workstation since it was shown is
// refused, and chosen again once shown again.
TEST_F(MarksGuardDocumentsTest, TheCashierFileRefusesAnItemRepricedSinceItWasShown)
{
    const qint64 usn = sold(nakheel, QStringLiteral("1482109000010"));
    const QList<invoicing::CashierFileRow> shown = listed(nakheel, services::kSale, QStringLiteral("1482109000010"));
    repricedThere(usn, 450);
    const QString scratch = QStringLiteral("SELECT GROUP_CONCAT(docno ORDER BY docno) FROM `%1`")
                                .arg(invoicing::chosenTable(ctx));
    const QString before = row(scratch);
    for (const invoicing::CashierButton button : {invoicing::CashierButton::Cash, invoicing::CashierButton::Credit}) {
        const invoicing::CashierInvoiceResult r = invoicing::prepareCashierInvoice(ctx, button, shown, true);
        EXPECT_EQ(r.message, QStringLiteral("المعاملة 148-1482109000010 تغيرت بعد عرضها، يرجى العرض من جديد"));
        EXPECT_EQ(row(scratch), before);
    }
    const invoicing::CashierInvoiceResult again = invoicing::prepareCashierInvoice(
        ctx, invoicing::CashierButton::Credit, listed(nakheel, services::kSale, QStringLiteral("1482109000010")), true);
    EXPECT_TRUE(again.saved()) << again.message.toStdString();
    EXPECT_EQ(again.numbers.sum, Amount::fromInt(490));
}

// The builders' search shows an item's figures and the pick copies them: an
// item repriced on another workstation since it was shown is not picked,
// and one picked and left as it was is billed.
TEST_F(MarksGuardDocumentsTest, TheBuildersPickRefusesAnItemRepricedSinceItWasShown)
{
    const qint64 usn = sold(nakheel, QStringLiteral("1482109000014"));
    const QList<invoicing::CashierRow> shown = searched(nakheel, QStringLiteral("1482109000014"));
    repricedThere(usn, 450);
    EXPECT_EQ(picked(shown), QStringLiteral("المعاملة 148-1482109000014 تغيرت بعد عرضها، يرجى العرض من جديد"));
    EXPECT_TRUE(invoicing::readScratch(ctx).isEmpty());

    EXPECT_EQ(picked(searched(nakheel, QStringLiteral("1482109000014"))), QString());
    EXPECT_EQ(builderInvoice(nakheel), QString());
    EXPECT_EQ(row(QStringLiteral("SELECT CONCAT(invstatus, '/', invno <> 0) FROM cashier WHERE usn = %1").arg(usn)),
              QStringLiteral("1/1"));
    // Nothing of the pick is kept once the invoice is saved.
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM chosenrows")), QStringLiteral("0"));
}

// A refund already taken as credit in the customer's statement is not
// offered for payment again.
TEST_F(MarksGuardDocumentsTest, TheCashierFileDoesNotOfferARefundAlreadySettled)
{
    const qint64 usn = refunded(waha, QStringLiteral("1482109000011"));
    const QString settlement = settledThere(waha, usn, 15, debited(waha, Amount::fromInt(340)));
    invoicing::CashierFileFilter f;
    f.which = invoicing::CashierWhich::Uninvoiced;
    f.from = f.to = today;
    f.currency = QStringLiteral("LYD");
    f.custid = waha.number.toLongLong();
    f.statuses = {services::kRefund};
    f.fulldoc = QStringLiteral("148-1482109000011");
    const QList<invoicing::CashierFileRow> list = invoicing::cashierRows(ctx, f);
    ASSERT_EQ(list.size(), 1);
    const invoicing::CashierInvoiceResult r =
        invoicing::prepareCashierInvoice(ctx, invoicing::CashierButton::Cash, list, true);
    ASSERT_TRUE(r.refused());
    EXPECT_TRUE(r.message.contains(settlement)) << r.message.toStdString();
}

// The cash sale's receipt stands: the invoice is not voided, and its
// services are not sold again. Voiding the receipt releases the settlement
// and the sale's payment in the ledger by invoices; the invoice may then be
// voided and its services sold once more.
TEST_F(MarksGuardDocumentsTest, APaidCashSaleIsVoidedThroughItsReceipt)
{
    sold(nakheel, QStringLiteral("1482109000021"));
    const Amount sum = chosen(nakheel, invoicing::CashierButton::Cash, services::kSale, QStringLiteral("1482109000021"));
    const invoicing::CashSaleResult sale = invoicing::saveCashSale(ctx, cashSale(nakheel, sum));
    ASSERT_TRUE(sale.saved()) << sale.message.toStdString();
    const QString invno = QString::number(sale.numbers.invno);
    const QStringList unsoundBefore = unsoundSettlements();
    const auto byInvoices = [&] {
        return row(QStringLiteral("SELECT SUM(Debit) - SUM(Credit) FROM invmovement WHERE seqsn = %1")
                       .arg(sale.numbers.seqsn));
    };
    ASSERT_EQ(byInvoices(), QStringLiteral("0.0000"));

    invoicing::InvoiceVoid v;
    v.invoiceNo = invno;
    v.xdate = today;
    v.custNo = nakheel.number;
    v.custname = nakheel.name;
    const QString refused = answered(invoicing::voidInvoice(ctx, v));
    EXPECT_TRUE(refused.contains(sale.numbers.docno)) << refused.toStdString();
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM cashier WHERE invno = %1").arg(invno)), QStringLiteral("1"));
    EXPECT_EQ(row(QStringLiteral("SELECT Description FROM invoices WHERE invno = %1").arg(invno)) == QLatin1String("VOID"),
              false);

    // The receipt's void: the settlement released, the sale's payment row
    // by invoices gone with it, so both books say the invoice is owed.
    const auto loaded = vouchers::loadReceipt(
        ctx, vouchers::ReceiptKey{ctx.officeId, QStringLiteral("LYD"), mainBox, sale.numbers.receiptNo});
    ASSERT_TRUE(loaded.saved()) << loaded.message.toStdString();
    EXPECT_EQ(answered(vouchers::voidReceipt(ctx, loaded.numbers, loaded.numbers.shown)), QString());
    EXPECT_EQ(Amount::parse(byInvoices(), 4)->rounded(ctx.places), sum.rounded(ctx.places));
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE compromise = '%1' AND applyx = 1")
                      .arg(core::sixDigits(sale.numbers.compromiseNo))),
              QStringLiteral("0"));
    EXPECT_EQ(unsoundSettlements(), unsoundBefore);

    // Now the invoice goes, and its ticket is sold once more.
    EXPECT_EQ(answered(invoicing::voidInvoice(ctx, v)), QString());
    const Amount again = chosen(nakheel, invoicing::CashierButton::Cash, services::kSale, QStringLiteral("1482109000021"));
    EXPECT_EQ(answered(invoicing::saveCashSale(ctx, cashSale(nakheel, again))), QString());
    EXPECT_EQ(unsoundSettlements(), unsoundBefore);
}

// An invoice on a claim is not voided: the claim would keep asking the
// customer for it.
TEST_F(MarksGuardDocumentsTest, AClaimedInvoiceIsNotVoided)
{
    sold(waha, QStringLiteral("1482109000031"));
    chosen(waha, invoicing::CashierButton::Credit, services::kSale, QStringLiteral("1482109000031"));
    ASSERT_EQ(creditInvoice(waha), QString());
    const qint64 invno = row(QStringLiteral("SELECT MAX(invno) FROM invoices WHERE custid = %1").arg(waha.number)).toLongLong();
    claims::ensureInvoiceClaimTable(ctx);
    claims::clearInvoiceClaim(ctx);
    for (const claims::InvoiceRow& i : claims::customerInvoices(ctx, waha.number.toLongLong(), today, today)) {
        if (i.invno == invno) {
            ASSERT_EQ(answered(claims::addInvoiceToClaim(ctx, i)), QString());
        }
    }
    claims::InvoiceClaimHeader h;
    h.date = today;
    h.customer = waha.number.toLongLong();
    h.remarks = QStringLiteral("مطالبة");
    ASSERT_EQ(answered(claims::saveInvoiceClaim(ctx, h)), QString());
    const QString claim = row(QStringLiteral("SELECT requestno FROM invrequests WHERE invoiceno = %1").arg(invno));
    ASSERT_FALSE(claim.isEmpty());

    invoicing::InvoiceVoid v;
    v.invoiceNo = QString::number(invno);
    v.xdate = today;
    v.custNo = waha.number;
    v.custname = waha.name;
    const QString refused = answered(invoicing::voidInvoice(ctx, v));
    EXPECT_TRUE(refused.contains(claim)) << refused.toStdString();
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM invdetails WHERE invno = %1 AND remarks = 'VOID'").arg(invno)),
              QStringLiteral("0"));
}

// The same when the claim was committed on another workstation after the
// void had begun to read: the void reads the claim's lines as it reads the
// invoice, under lock, and names the claim.
TEST_F(MarksGuardDocumentsTest, AnInvoiceClaimedAfterItsVoidBeganIsNotVoidedAndItsClaimIsNamed)
{
    sold(waha, QStringLiteral("1482109000032"));
    chosen(waha, invoicing::CashierButton::Credit, services::kSale, QStringLiteral("1482109000032"));
    ASSERT_EQ(creditInvoice(waha), QString());
    const qint64 invno = row(QStringLiteral("SELECT MAX(invno) FROM invoices WHERE custid = %1").arg(waha.number)).toLongLong();
    invoicing::InvoiceVoid v;
    v.invoiceNo = QString::number(invno);
    v.xdate = today;
    v.custNo = waha.number;
    v.custname = waha.name;
    QString claim, refused;
    {
        vdb::Transaction voiding(*company);
        vdb::Query look(*company);
        look.setSql(QStringLiteral("SELECT COUNT(*) FROM invrequests"));
        look.open();
        look.close();
        claims::clearInvoiceClaim(elsewhere);
        for (const claims::InvoiceRow& i : claims::customerInvoices(elsewhere, waha.number.toLongLong(), today, today)) {
            if (i.invno == invno) {
                EXPECT_EQ(answered(claims::addInvoiceToClaim(elsewhere, i)), QString());
            }
        }
        claims::InvoiceClaimHeader h;
        h.date = today;
        h.customer = waha.number.toLongLong();
        const auto saved = claims::saveInvoiceClaim(elsewhere, h);
        EXPECT_TRUE(saved.saved()) << saved.message.toStdString();
        claim = QString::number(saved.numbers.number);
        refused = answered(invoicing::voidInvoice(ctx, v));
    }
    EXPECT_EQ(refused, QStringLiteral("هذه الفاتورة مضافة الى المطالبة رقم %1، لا يمكن الغاؤها قبل حذفها من المطالبة")
                           .arg(claim));
    EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM invdetails WHERE invno = %1 AND remarks = 'VOID'").arg(invno)),
              QStringLiteral("0"));
}

// A settlement is one customer's rows, whichever branch wrote them: the
// customer's statement, where it is made, lists every branch. A document
// of one branch voided or cancelled releases its settlement whole, its rows
// of the other branch too, so that no row stays settled against a document
// that is gone (and away from the open items that would ask for it).
TEST_F(MarksGuardDocumentsTest, AReleaseTakesTheWholeSettlementWhicheverBranchItsRowsStandIn)
{
    using settlements::NoteKind;
    const core::Context branch2 = inBranch2();
    const Amount fare = Amount::fromInt(340);
    struct Case {
        const char* name;
        // Settles a row of branch 2 with a document of branch 1 and undoes
        // the document: what the undo answered, and the row of branch 2.
        std::function<std::pair<QString, qint64>()> run;
    };
    const Case cases[] = {
        {"a receipt voided, its settlement holding a ticket sold in branch 2",
         [&] {
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000101"), services::kSale, &branch2);
             const QString receipt = received(nakheel, fare);
             settledThere(nakheel, usn, 4, receipt);
             const vouchers::LoadedReceipt l = receiptOf(receipt);
             return std::pair{answered(vouchers::voidReceipt(ctx, l, l.shown)),
                              row(QStringLiteral("SELECT sn FROM agentmove WHERE usn = %1").arg(usn)).toLongLong()};
         }},
        {"a credit note cancelled, its settlement holding a ticket sold in branch 2",
         [&] {
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000102"), services::kSale, &branch2);
             const QString note = noted(NoteKind::Credit, nakheel, fare, ctx);
             settledThere(nakheel, usn, 14, note);
             return std::pair{cancelled(NoteKind::Credit, note),
                              row(QStringLiteral("SELECT sn FROM agentmove WHERE usn = %1").arg(usn)).toLongLong()};
         }},
        {"a debit note cancelled, its settlement holding a credit note of branch 2",
         [&] {
             const qint64 credit = customerRow(14, noted(NoteKind::Credit, waha, fare, branch2));
             const QString note = noted(NoteKind::Debit, waha, fare, ctx);
             settledRowsThere(waha, {customerRow(15, note), credit});
             return std::pair{cancelled(NoteKind::Debit, note), credit};
         }},
        {"a payment voided, its settlement holding a credit note of branch 2",
         [&] {
             const qint64 credit = customerRow(14, noted(NoteKind::Credit, waha, fare, branch2));
             const QString payment = paidThere(waha, fare);
             settledRowsThere(waha, {customerRow(5, payment), credit});
             const vouchers::LoadedPayment l = paymentOf(payment);
             return std::pair{answered(vouchers::voidPayment(ctx, l, l.shown)), credit};
         }},
        // A modification that no longer posts what was settled releases the
        // settlement before the voucher's former row goes.
        {"a receipt given to another customer in another box, its settlement holding a ticket sold in branch 2",
         [&] {
             const qint64 usn = sold(nakheel, QStringLiteral("1482109000103"), services::kSale, &branch2);
             const QString receipt = received(nakheel, fare);
             settledThere(nakheel, usn, 4, receipt);
             const vouchers::LoadedReceipt l = receiptOf(receipt);
             vouchers::ReceiptBoxes now = l.shown;
             now.voucher.partyCode = waha.number;
             now.voucher.partyName = waha.name;
             now.voucher.partyAccount = waha.account;
             now.voucher.cashAccount = bank;
             now.voucher.cashAccountName = QStringLiteral("حساب جاري مصرف الجمهورية");
             return std::pair{answered(vouchers::modifyReceipt(ctx, l, now)),
                              row(QStringLiteral("SELECT sn FROM agentmove WHERE usn = %1").arg(usn)).toLongLong()};
         }},
        {"a customer's payment turned into a vendor's, its settlement holding a credit note of branch 2",
         [&] {
             const qint64 credit = customerRow(14, noted(NoteKind::Credit, waha, fare, branch2));
             const QString payment = paidThere(waha, fare);
             settledRowsThere(waha, {customerRow(5, payment), credit});
             const vouchers::LoadedPayment l = paymentOf(payment);
             vouchers::PaymentBoxes now = l.shown;
             now.kind = vouchers::PartyKind::Vendor;
             now.partyCode = libyan.number;
             now.partyName = libyan.name;
             now.partyAccount = libyan.account;
             return std::pair{answered(vouchers::modifyPayment(ctx, l, now)), credit};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList unsoundBefore = unsoundSettlements();
        const auto [answer, other] = c.run();
        EXPECT_EQ(answer, QString());
        EXPECT_EQ(row(QStringLiteral("SELECT GenOfficeID FROM agentmove WHERE sn = %1").arg(other)), QStringLiteral("2"));
        EXPECT_EQ(marksOf(other), QStringLiteral("0|0"));
        EXPECT_EQ(unsoundSettlements(), unsoundBefore);
    }
}

// A row of the ledger by invoices settled there is netted against its
// settlement's other rows, and the statement by invoices lists only the
// open ones: no void, cancel or modification of its document takes it
// away or changes its amount while the settlement holds it. Each is
// refused naming the settlement, and every settlement by invoices still
// nets to zero.
TEST_F(MarksGuardDocumentsTest, NoDocumentTakesAwayOrChangesARowItsSettlementByInvoicesHolds)
{
    using settlements::NoteKind;
    const Amount fare = Amount::fromInt(340);
    const auto smaller = [](auto& boxes) {
        boxes.amount = boxes.equivalent = Amount::fromInt(300);
        boxes.amountText = QStringLiteral("300.000");
    };
    // Two documents settled by invoices with each other: the one acted on
    // and the settlement's number.
    const auto receiptWithDebitNote = [&] {
        const QString receipt = received(nakheel, fare);
        return std::pair{receipt, settledByInvoicesThere(
                                      nakheel, {{receipt, 2}, {noted(NoteKind::Debit, nakheel, fare, elsewhere), 2}})};
    };
    const auto paymentWithCreditNote = [&] {
        const QString payment = paidThere(waha, fare);
        return std::pair{payment, settledByInvoicesThere(
                                      waha, {{payment, 2}, {noted(NoteKind::Credit, waha, fare, elsewhere), 14}})};
    };
    const auto creditInvoiceWithReceipt = [&](const QString& ticket) {
        sold(waha, ticket);
        chosen(waha, invoicing::CashierButton::Credit, services::kSale, ticket);
        EXPECT_EQ(creditInvoice(waha), QString());
        const QString invno = row(QStringLiteral("SELECT MAX(invno) FROM invoices WHERE custid = %1").arg(waha.number));
        return std::pair{invno, settledByInvoicesThere(
                                    waha, {{core::sixDigits(invno.toLongLong()), 1}, {received(waha, fare), 2}})};
    };
    const auto invoiceVoid = [](const QString& invno) {
        invoicing::InvoiceVoid v;
        v.invoiceNo = invno;
        v.xdate = today;
        v.custNo = waha.number;
        v.custname = waha.name;
        return answered(invoicing::voidInvoice(ctx, v));
    };
    const auto receiptChanged = [](const QString& receipt, const std::function<void(vouchers::ReceiptBoxes&)>& change) {
        const vouchers::LoadedReceipt l = receiptOf(receipt);
        vouchers::ReceiptBoxes now = l.shown;
        change(now);
        return answered(vouchers::modifyReceipt(ctx, l, now));
    };
    struct Case {
        const char* name;
        std::function<std::pair<QString, QString>()> settled;
        // What the action on the document answered.
        std::function<QString(const QString& document)> act;
    };
    const Case cases[] = {
        {"a receipt voided, settled by invoices with a debit note", receiptWithDebitNote,
         [](const QString& receipt) {
             const vouchers::LoadedReceipt l = receiptOf(receipt);
             return answered(vouchers::voidReceipt(ctx, l, l.shown));
         }},
        {"a receipt given another amount, settled by invoices with a debit note", receiptWithDebitNote,
         [&](const QString& receipt) {
             return receiptChanged(receipt, [&](vouchers::ReceiptBoxes& now) {
                 smaller(now.voucher);
                 now.equivalentText = now.voucher.amountText;
             });
         }},
        {"a receipt moved to another box and given another amount, settled by invoices with a debit note",
         receiptWithDebitNote,
         [&](const QString& receipt) {
             return receiptChanged(receipt, [&](vouchers::ReceiptBoxes& now) {
                 now.voucher.cashAccount = bank;
                 now.voucher.cashAccountName = QStringLiteral("حساب جاري مصرف الجمهورية");
                 smaller(now.voucher);
                 now.equivalentText = now.voucher.amountText;
             });
         }},
        {"a debit note cancelled, settled by invoices with a receipt",
         [&] {
             const QString note = noted(NoteKind::Debit, nakheel, fare, elsewhere);
             return std::pair{note, settledByInvoicesThere(nakheel, {{received(nakheel, fare), 2}, {note, 2}})};
         },
         [](const QString& note) { return cancelled(NoteKind::Debit, note); }},
        {"a payment voided, settled by invoices with a credit note", paymentWithCreditNote,
         [](const QString& payment) {
             const vouchers::LoadedPayment l = paymentOf(payment);
             return answered(vouchers::voidPayment(ctx, l, l.shown));
         }},
        {"a payment given another amount, settled by invoices with a credit note", paymentWithCreditNote,
         [&](const QString& payment) {
             const vouchers::LoadedPayment l = paymentOf(payment);
             vouchers::PaymentBoxes now = l.shown;
             smaller(now);
             now.equivalentText = now.amountText;
             return answered(vouchers::modifyPayment(ctx, l, now));
         }},
        {"a credit invoice voided, settled by invoices with a receipt",
         [&] { return creditInvoiceWithReceipt(QStringLiteral("1482109000111")); }, invoiceVoid},
        {"a credit invoice given another amount, settled by invoices with a receipt",
         [&] { return creditInvoiceWithReceipt(QStringLiteral("1482109000112")); },
         [](const QString& invno) {
             invoicing::loadInvoiceLines(ctx, invno.toLongLong());
             company->execute(QStringLiteral("UPDATE `%1` SET amount = 300").arg(invoicing::scratchTable(ctx)));
             invoicing::InvoiceChange c;
             c.invoiceNo = invno;
             c.xdate = today;
             c.custNo = waha.number;
             c.custname = waha.name;
             return answered(invoicing::modifyInvoice(ctx, c));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList unsoundBefore = unsoundSettlements(), byInvoicesBefore = unsoundInvoiceSettlements();
        const auto [document, settlement] = c.settled();
        const QString answer = c.act(document);
        ASSERT_FALSE(settlement.isEmpty());
        // Named as its six digits, or (the note's own refusal) as the number.
        EXPECT_TRUE(answer.contains(QStringLiteral("التسوية بالفواتير رقم ") + settlement) ||
                    answer.contains(QStringLiteral("التسوية رقم %1،").arg(settlement.toLongLong())))
            << answer.toStdString() << " / " << settlement.toStdString();
        EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM invmovement WHERE applyx = 1 AND compromise = %1")
                          .arg(settlement.toLongLong())),
                  QStringLiteral("2"));
        EXPECT_EQ(unsoundInvoiceSettlements(), byInvoicesBefore);
        EXPECT_EQ(unsoundSettlements(), unsoundBefore);
    }
}

// A settled receipt may be moved to another box (the number is the new
// box's): its settlement goes with it, carried over to the row written
// under the new number, and every other row of it stays settled, in
// whichever branch it stands. So does a settled voucher saved before
// operation serials, whose row is written anew under its own number.
TEST_F(MarksGuardDocumentsTest, ASettledVoucherWrittenAnewKeepsItsSettlementWhole)
{
    using settlements::NoteKind;
    const core::Context branch2 = inBranch2();
    const Amount fare = Amount::fromInt(340);
    // The voucher's rows as a save before operation serials left them.
    // (A receipt and a payment of one box may share a document number.)
    const auto olderThanSerials = [](const QString& table, int code, const QString& docno) {
        const QString seqsn = row(QStringLiteral("SELECT seqsn FROM agentmove WHERE Docno = '%1' AND srvcode = %2 "
                                                 "AND seqsn <> 0")
                                      .arg(docno)
                                      .arg(code));
        ASSERT_FALSE(seqsn.isEmpty());
        for (const QString& t : {table, QStringLiteral("details"), QStringLiteral("agentmove"), QStringLiteral("invmovement")})
            company->execute(QStringLiteral("UPDATE %1 SET seqsn = 0 WHERE seqsn = %2").arg(t, seqsn));
    };
    struct Case {
        const char* name;
        int code;  // the voucher's rows' (srvcode): 4 a receipt, 5 a payment
        // Settles the voucher with a row of its customer and modifies it:
        // what the modification answered, the voucher's document number
        // now, the other row and the settlement's number.
        std::function<std::tuple<QString, QString, qint64, QString>()> run;
    };
    // A receipt of the fare settled with a ticket sold on the workstation
    // `at` (this one: none), its rows left as a save before serials left them
    // when `older`, then modified by `change`.
    const auto receiptModified = [&](const QString& ticket, const core::Context* at, bool older,
                                     const std::function<void(vouchers::ReceiptBoxes&)>& change) {
        const qint64 usn = sold(nakheel, ticket, services::kSale, at);
        const QString receipt = received(nakheel, fare);
        const QString settlement = settledThere(nakheel, usn, 4, receipt);
        if (older)
            olderThanSerials(QStringLiteral("receipt"), 4, receipt);
        const vouchers::LoadedReceipt l = receiptOf(receipt);
        vouchers::ReceiptBoxes now = l.shown;
        change(now);
        const auto r = vouchers::modifyReceipt(ctx, l, now);
        return std::tuple{answered(r), r.numbers.docno,
                          row(QStringLiteral("SELECT sn FROM agentmove WHERE usn = %1").arg(usn)).toLongLong(),
                          settlement};
    };
    const auto toTheBank = [](vouchers::ReceiptBoxes& now) {
        now.voucher.cashAccount = bank;
        now.voucher.cashAccountName = QStringLiteral("حساب جاري مصرف الجمهورية");
    };
    const Case cases[] = {
        {"a receipt moved to another box, settled with a ticket of its branch", 4,
         [&] { return receiptModified(QStringLiteral("1482109000121"), nullptr, false, toTheBank); }},
        {"a receipt moved to another box, settled with a ticket sold in branch 2", 4,
         [&] { return receiptModified(QStringLiteral("1482109000122"), &branch2, false, toTheBank); }},
        {"a receipt saved before serials given another statement, settled with a ticket", 4,
         [&] {
             return receiptModified(QStringLiteral("1482109000123"), nullptr, true, [](vouchers::ReceiptBoxes& now) {
                 now.voucher.statement = QStringLiteral("سداد قيمة تذكرة");
             });
         }},
        {"a payment saved before serials given another statement, settled with a credit note", 5,
         [&] {
             const qint64 credit = customerRow(14, noted(NoteKind::Credit, waha, fare, branch2));
             const QString payment = paidThere(waha, fare);
             const QString settlement = settledRowsThere(waha, {customerRow(5, payment), credit});
             olderThanSerials(QStringLiteral("paidout"), 5, payment);
             const vouchers::LoadedPayment l = paymentOf(payment);
             vouchers::PaymentBoxes now = l.shown;
             now.statement = QStringLiteral("رد مبلغ الاشعار");
             const auto r = vouchers::modifyPayment(ctx, l, now);
             return std::tuple{answered(r), r.numbers.docno, credit, settlement};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList unsoundBefore = unsoundSettlements();
        const auto [answer, docno, other, settlement] = c.run();
        EXPECT_EQ(answer, QString());
        if (!answer.isEmpty())
            continue;
        // The voucher's one live row carries the settlement, beside the other row.
        const QString live = QStringLiteral("FROM agentmove WHERE Docno = '%1' AND srvcode = %2 AND Debit + Credit <> 0")
                                 .arg(docno)
                                 .arg(c.code);
        EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) ") + live), QStringLiteral("1"));
        const qint64 own = row(QStringLiteral("SELECT MAX(sn) ") + live).toLongLong();
        EXPECT_EQ(marksOf(own), QStringLiteral("1|") + settlement);
        EXPECT_EQ(marksOf(other), QStringLiteral("1|") + settlement);
        EXPECT_EQ(row(QStringLiteral("SELECT GROUP_CONCAT(sn ORDER BY sn) FROM agentmove WHERE compromise = '%1'")
                          .arg(settlement)),
                  QStringLiteral("%1,%2").arg(std::min(own, other)).arg(std::max(own, other)));
        EXPECT_EQ(unsoundSettlements(), unsoundBefore);
    }
}

// A voucher settled by invoices moves to another box, as a voucher settled
// in the customer ledger does: its row by invoices written under the new
// number takes the settlement, the row left voided under the old number
// leaves it, and the settlement's other row keeps its marks; the settlement
// nets as it did.
// Customer 1's receipt of 777 and his debit note of 777, listed on his
// statement by invoices to be settled; meanwhile another clerk gives the
// receipt to customer 2. The settlement, and the carry of its difference,
// are refused naming the row and the customer it stands under now, and
// nothing is written: saved, it joined two customers' rows, and customer
// 1's note showed paid on his statement although he paid nothing.
TEST_F(MarksGuardDocumentsTest, ASettlementByInvoicesRefusesARowGivenAnotherCustomerSinceItWasListed)
{
    const Amount value = Amount::fromInt(777);
    const QString receipt = received(nakheel, value);
    const QString note = debited(nakheel, value);
    const auto byInvoices = [](const QString& docno) {
        return row(QStringLiteral("SELECT MAX(sn) FROM invmovement WHERE Docno = '%1' AND optype = 2 AND agencyid = '%2'")
                       .arg(docno, nakheel.number))
            .toLongLong();
    };
    const qint64 receiptRow = byInvoices(receipt), noteRow = byInvoices(note);
    ASSERT_NE(receiptRow, 0);
    ASSERT_NE(noteRow, 0);

    const vouchers::LoadedReceipt l = receiptOf(receipt);
    vouchers::ReceiptBoxes now = l.shown;
    now.voucher.partyCode = waha.number;
    now.voucher.partyName = waha.name;
    now.voucher.partyAccount = waha.account;
    ASSERT_EQ(answered(vouchers::modifyReceipt(ctx, l, now)), QString());
    ASSERT_EQ(row(QStringLiteral("SELECT agencyid FROM invmovement WHERE sn = %1").arg(receiptRow)), waha.number);

    const QString marks = QStringLiteral("SELECT sn, applyx, compromise FROM invmovement ORDER BY sn");
    ledger::SettleRequest r;
    r.book = ledger::SettlementBook::Invoice;
    r.lines = {{receiptRow, receipt}, {noteRow, note}};
    r.value = statements::invoiceSettlementValue();
    r.partyNo = nakheel.number;
    r.partyName = nakheel.name;
    ledger::CarryRequest c;
    c.settlement = r;
    c.date = today;
    c.account = nakheel.account;
    // The carry's lines differ by one, so that it has a difference to carry.
    const QString third = debited(nakheel, Amount::fromInt(1));
    c.settlement.lines << ledger::SettlementLine{byInvoices(third), third};
    struct Case {
        const char* name;
        std::function<core::Outcome<ledger::Settled>()> save;
    };
    const Case cases[] = {
        {"settled", [&] { return ledger::settle(elsewhere, r); }},
        {"its difference carried", [&] { return ledger::carryDifference(elsewhere, c); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QStringList was = rows(marks) + rows(QStringLiteral("SELECT COUNT(*) FROM invcompromisn"));
        const auto o = k.save();
        ASSERT_TRUE(o.refused());
        EXPECT_TRUE(o.message.contains(QStringLiteral("السطر %1 ").arg(receiptRow))) << o.message.toStdString();
        EXPECT_TRUE(o.message.contains(QStringLiteral("هو الآن في الحساب ") + waha.number)) << o.message.toStdString();
        EXPECT_EQ(rows(marks) + rows(QStringLiteral("SELECT COUNT(*) FROM invcompromisn")), was);
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT compromise FROM invmovement WHERE compromise <> 0 GROUP BY compromise "
                                  "HAVING COUNT(DISTINCT agencyid) > 1")),
              QStringList());
}

TEST_F(MarksGuardDocumentsTest, AVoucherSettledByInvoicesMovesToAnotherBoxWithItsSettlement)
{
    using settlements::NoteKind;
    const Amount fare = Amount::fromInt(340);
    const auto toTheBank = [](auto& boxes) {
        boxes.cashAccount = bank;
        boxes.cashAccountName = QStringLiteral("حساب جاري مصرف الجمهورية");
    };
    // The serial of the voucher `docno`'s row by invoices, which its rows
    // keep under any number.
    const auto serialOf = [](const QString& docno, const Party& party) {
        return row(QStringLiteral("SELECT seqsn FROM invmovement WHERE Docno = '%1' AND agencyid = '%2' "
                                  "ORDER BY sn DESC LIMIT 1")
                       .arg(docno, party.number));
    };
    struct Case {
        const char* name;
        // Settles a voucher by invoices with a note and moves it to the
        // bank: what the move answered, the voucher's document number before
        // and after, its serial and the settlement's number.
        std::function<std::tuple<QString, QString, QString, QString, QString>()> run;
    };
    const Case cases[] = {
        {"a receipt settled by invoices with a debit note",
         [&] {
             const QString receipt = received(nakheel, fare);
             const QString settlement = settledByInvoicesThere(
                 nakheel, {{receipt, 2}, {noted(NoteKind::Debit, nakheel, fare, elsewhere), 2}});
             const QString serial = serialOf(receipt, nakheel);
             const vouchers::LoadedReceipt l = receiptOf(receipt);
             vouchers::ReceiptBoxes now = l.shown;
             toTheBank(now.voucher);
             const auto r = vouchers::modifyReceipt(ctx, l, now);
             return std::tuple{answered(r), receipt, r.numbers.docno, serial, settlement};
         }},
        {"a payment settled by invoices with a credit note",
         [&] {
             const QString payment = paidThere(waha, fare);
             const QString settlement = settledByInvoicesThere(
                 waha, {{payment, 2}, {noted(NoteKind::Credit, waha, fare, elsewhere), 14}});
             const QString serial = serialOf(payment, waha);
             const vouchers::LoadedPayment l = paymentOf(payment);
             vouchers::PaymentBoxes now = l.shown;
             toTheBank(now);
             // Its question of the changed box answered Yes.
             auto r = vouchers::modifyPayment(ctx, l, now);
             for (int asked = 0; r.asking() && asked < 5; ++asked)
                 r = r.answer(true);
             return std::tuple{answered(r), payment, r.numbers.docno, serial, settlement};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList byInvoicesBefore = unsoundInvoiceSettlements();
        const auto [answer, was, docno, serial, settlement] = c.run();
        ASSERT_EQ(answer, QString());
        ASSERT_FALSE(settlement.isEmpty());
        ASSERT_FALSE(serial.isEmpty());
        ASSERT_TRUE(docno.startsWith(bank)) << docno.toStdString();
        // The row left behind under the old number is zeroed and out of the
        // settlement; the row written anew under the new one is live and
        // settled in its place.
        EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT_WS('|', Docno, Debit + Credit <> 0, applyx, "
                                      "LPAD(compromise, 6, '0')) FROM invmovement WHERE seqsn = %1 ORDER BY sn")
                           .arg(serial)),
                  (QStringList{was + QStringLiteral("|0|0|000000"), docno + QStringLiteral("|1|1|") + settlement}));
        EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM invmovement WHERE applyx = 1 AND compromise = %1")
                          .arg(settlement.toLongLong())),
                  QStringLiteral("2"));
        EXPECT_EQ(unsoundInvoiceSettlements(), byInvoicesBefore);
    }
}

// A refund paid through the cashier file has a road back. Its voucher,
// given another payee and statement, keeps its rows by invoices (the returns
// invoice and the payment of it) and writes none beside them; given another
// customer it is refused. Voided, it releases its settlement whole, zeroes
// every row the payment wrote, its rows by invoices included, and leaves the
// refund's cashier item due again, so the refund is paid once more. Each
// book (the customer ledger and the statement by invoices) stands after the
// void as it stood before the payment, and after the second payment as it
// stood after the first.
TEST_F(MarksGuardDocumentsTest, APaidRefundsVoucherIsModifiedInItsTextsAndVoidedWhole)
{
    const QString ticket = QStringLiteral("1482109000061");
    const qint64 usn = refunded(waha, ticket);
    const auto books = [] {
        return QStringList{row(QStringLiteral("SELECT SUM(Debit) - SUM(Credit) FROM agentmove WHERE agentid = %1")
                                   .arg(waha.number)),
                           row(QStringLiteral("SELECT SUM(Debit) - SUM(Credit) FROM invmovement WHERE agencyid = '%1'")
                                   .arg(waha.number))};
    };
    const auto item = [usn] {
        return row(QStringLiteral("SELECT CONCAT_WS('|', invstatus, COALESCE(paid, 0), dueamount = total, "
                                  "COALESCE(receiptno, '')) FROM cashier WHERE usn = %1 AND status = 2")
                       .arg(usn));
    };
    const QStringList before = books();
    const QString itemBefore = item();
    const QStringList unsoundBefore = unsoundSettlements();

    const Amount owed = chosen(waha, invoicing::CashierButton::Cash, services::kRefund, ticket);
    const invoicing::PaidRefundResult paid = refundPaid(waha, owed);
    ASSERT_TRUE(paid.saved()) << paid.message.toStdString();
    const QStringList afterPaying = books();
    const qint64 seqsn = paid.numbers.seqsn;
    const QString docno = paid.numbers.docno;
    const QString settlement = core::sixDigits(paid.numbers.compromiseNo);
    const auto byInvoices = [seqsn] {
        return rows(QStringLiteral("SELECT CONCAT_WS('|', sn, optype, Debit, Credit) FROM invmovement WHERE seqsn = %1 "
                                   "ORDER BY sn")
                        .arg(seqsn));
    };
    const QStringList paidRows = byInvoices();
    ASSERT_EQ(paidRows.size(), 2);
    ASSERT_NE(item(), itemBefore);

    {
        SCOPED_TRACE("its payee and statement retyped");
        const vouchers::LoadedPayment l = paymentOf(docno);
        vouchers::PaymentBoxes now = l.shown;
        now.payee = QStringLiteral("خالد سالم");
        now.statement = QStringLiteral("رد قيمة تذكرة مرجعة");
        EXPECT_EQ(answered(vouchers::modifyPayment(ctx, l, now)), QString());
        EXPECT_EQ(byInvoices(), paidRows);
        EXPECT_EQ(books(), afterPaying);
        EXPECT_EQ(row(QStringLiteral("SELECT CONCAT_WS('|', name, description) FROM paidout WHERE fracc = '%1' AND "
                                     "returnno = %2")
                          .arg(mainBox)
                          .arg(paid.numbers.voucherNo)),
                  QStringLiteral("خالد سالم|رد قيمة تذكرة مرجعة"));
    }
    {
        SCOPED_TRACE("given to another customer");
        const vouchers::LoadedPayment l = paymentOf(docno);
        vouchers::PaymentBoxes now = l.shown;
        now.partyCode = nakheel.number;
        now.partyName = nakheel.name;
        now.partyAccount = nakheel.account;
        EXPECT_NE(answered(vouchers::modifyPayment(ctx, l, now)), QString());
        EXPECT_EQ(byInvoices(), paidRows);
        EXPECT_EQ(books(), afterPaying);
    }
    {
        SCOPED_TRACE("voided");
        const vouchers::LoadedPayment l = paymentOf(docno);
        EXPECT_EQ(answered(vouchers::voidPayment(ctx, l, l.shown)), QString());
        EXPECT_EQ(books(), before);
        EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE compromise = '%1' AND applyx = 1")
                          .arg(settlement)),
                  QStringLiteral("0"));
        // Every row the payment wrote stays, zeroed: its two rows by
        // invoices, its customer's row, its two journal lines, the voucher.
        const std::pair<const char*, const char*> zeroed[] = {
            {"SELECT COUNT(*), SUM(ABS(Debit) + ABS(Credit) + ABS(amount)) FROM invmovement", "2|0.0000"},
            {"SELECT COUNT(*), SUM(ABS(Debit) + ABS(Credit) + ABS(amount)) FROM agentmove", "1|0.0000"},
            {"SELECT COUNT(*), SUM(ABS(madeen) + ABS(daeen)) FROM details", "2|0.0000"},
            {"SELECT COUNT(*), SUM(ABS(xmoney) + ABS(amount)) FROM paidout", "1|0.0000"},
        };
        for (const auto& [sql, expected] : zeroed)
            EXPECT_EQ(row(QString::fromLatin1(sql) + QStringLiteral(" WHERE seqsn = %1").arg(seqsn)),
                      QString::fromLatin1(expected))
                << sql;
        EXPECT_EQ(item(), itemBefore);
        EXPECT_EQ(unsoundSettlements(), unsoundBefore);
    }
    {
        SCOPED_TRACE("paid again");
        const Amount again = chosen(waha, invoicing::CashierButton::Cash, services::kRefund, ticket);
        EXPECT_EQ(again, owed);
        const invoicing::PaidRefundResult second = refundPaid(waha, again);
        EXPECT_TRUE(second.saved()) << second.message.toStdString();
        EXPECT_EQ(books(), afterPaying);
        EXPECT_EQ(unsoundSettlements(), unsoundBefore);
    }
}

// A paid refund's voucher ties the refunds' cashier items to itself, not
// only through its settlement: once the settlement was undone (the refunds
// and the payment left open in the customer's ledger), its void still
// finds the items and unpays them, and the refund may be paid again. And a
// paid refund is paid to the customer its refunds stand on, on his own
// account: another customer's account beside his number is refused, and a
// stored voucher written that way is voided, not modified.
TEST_F(MarksGuardDocumentsTest, APaidRefundsVoucherFindsItsRefundsWhateverBecameOfItsSettlement)
{
    const QString ticket = QStringLiteral("1482109000062");
    const qint64 usn = refunded(waha, ticket);
    const auto item = [usn] {
        return row(QStringLiteral("SELECT CONCAT_WS('|', invstatus, COALESCE(paid, 0), dueamount = total, "
                                  "COALESCE(receiptno, ''), paidseqsn) FROM cashier WHERE usn = %1 AND status = 2")
                       .arg(usn));
    };
    const QString itemBefore = item();
    const Amount owed = chosen(waha, invoicing::CashierButton::Cash, services::kRefund, ticket);
    const QString vouchersBefore = row(QStringLiteral("SELECT COUNT(*) FROM paidout"));
    {
        SCOPED_TRACE("on another customer's account");
        Party mixed = waha;
        mixed.account = nakheel.account;
        const invoicing::PaidRefundResult refused = refundPaid(mixed, owed);
        EXPECT_TRUE(refused.refused());
        EXPECT_EQ(refused.message, QStringLiteral("الحساب 113011001 ليس حساب الجهة رقم 2، لا يمكن سداد الترجيع"));
        EXPECT_EQ(item(), itemBefore);
        EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM paidout")), vouchersBefore);
    }
    const invoicing::PaidRefundResult paid = refundPaid(waha, owed);
    ASSERT_TRUE(paid.saved()) << paid.message.toStdString();
    const QString docno = paid.numbers.docno;
    EXPECT_EQ(item().section(QLatin1Char('|'), 4), QString::number(paid.numbers.seqsn));
    const QString settlement = core::sixDigits(paid.numbers.compromiseNo);
    // A senior operator undoes the settlement in the customer's statement.
    core::Context senior = ctx;
    senior.operatorLevel = 3;
    ASSERT_EQ(answered(ledger::undoSettlement(senior, ledger::SettlementBook::Customer, settlement, waha.name,
                                              ctx.places)),
              QString());
    {
        SCOPED_TRACE("written on one customer's number and another's account");
        // As an older cashier file wrote one: the refunds' holder's number
        // with the real customer's account.
        vtest::exec(db->name(), QStringLiteral("UPDATE paidout SET glaccno = '%1' WHERE seqsn = %2").arg(nakheel.account).arg(paid.numbers.seqsn));
        const vouchers::LoadedPayment l = paymentOf(docno);
        vouchers::PaymentBoxes now = l.shown;
        now.payee = QStringLiteral("خالد سالم");
        EXPECT_NE(answered(vouchers::modifyPayment(ctx, l, now)), QString());
        EXPECT_EQ(row(QStringLiteral("SELECT COUNT(*) FROM agentmove WHERE srvcode = 5 AND Docno = '%1'").arg(docno)),
                  QStringLiteral("1"));
        vtest::exec(db->name(), QStringLiteral("UPDATE paidout SET glaccno = '%1' WHERE seqsn = %2").arg(waha.account).arg(paid.numbers.seqsn));
    }
    {
        SCOPED_TRACE("voided after its settlement was undone");
        const vouchers::LoadedPayment l = paymentOf(docno);
        EXPECT_EQ(answered(vouchers::voidPayment(ctx, l, l.shown)), QString());
        EXPECT_EQ(item(), itemBefore);
    }
    {
        SCOPED_TRACE("paid again");
        const Amount again = chosen(waha, invoicing::CashierButton::Cash, services::kRefund, ticket);
        EXPECT_EQ(again, owed);
        EXPECT_TRUE(refundPaid(waha, again).saved());
    }
}

} // namespace
