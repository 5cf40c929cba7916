// The marks that tie documents together, where claims and voucher numbers
// meet other documents: a claimed service or bank fee is not deleted from
// under its claim, one ticket stands on one claim (of services or of
// invoices, also when a second workstation claims it between the choice
// and the save), and a cash box never holds one voucher number twice (an
// opening balance saved while payments are drawn, and the box's key, also
// on a database an older release left with a number twice).
#include "cash/core/BankFees.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "invoicing/core/InvoiceChange.h"
#include "ledger/core/OpeningBalances.h"
#include "ledger/core/Posting.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "services/core/CancelService.h"
#include "services/core/ModifyService.h"
#include "services/core/SaveService.h"
#include "settlements/core/InvoiceClaims.h"
#include "settlements/core/ServiceClaims.h"
#include "shell/core/CompanySettings.h"
#include "support/FormTesting.h"
#include "support/DemoBooks.h"
#include "support/TestDb.h"
#include "support/Workstations.h"
#include "vouchers/core/PaidoutSave.h"
#include "vouchers/core/PaymentChange.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>

using money::Amount;
using money::Rate;
using vtest::TempDatabase;

namespace {

const QDate today(2026, 6, 1);

Amount amount(const char* text) { return *Amount::parse(QString::fromLatin1(text), money::kMaxPlaces); }

// The parties and accounts of the demo chart (sql/demo/company.sql).
const qint64 nakheel = 1;
const QString nakheelAccount = QStringLiteral("113011001");
const QString mainBox = QStringLiteral("111011001");
const QString bank = QStringLiteral("112011001");

using vtest::answered;

class MarksGuardClaimsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vclock::setOverride(QDateTime(today, QTime(9, 0), QTimeZone::utc()));
        db = vtest::demoBooks(QStringLiteral("marks"));
        for (int w = 0; w < 2; ++w) {
            company[w] = new vdb::Connection;
            vtest::configure(*company[w], db->name());
            core::Context& c = station[w];
            c.connection = company[w];
            c.operatorsConnection = company[w];
            c.operatorId = QStringLiteral("0001");
            c.userSign = QStringLiteral("AS");
            c.operatorLevel = 4;
            c.officeId = 1;
            c.pcName = QStringLiteral("WS") + QString::number(w);
            // Each workstation prepares its claims in scratch tables of its own.
            c.scratchSuffix = QStringLiteral("9") + QString::number(w);
            c.setSettings(*core::readCompanySettings(*company[w], *company[w]));
            claims::ensureServiceClaimTable(c);
            claims::ensureInvoiceClaimTable(c);
            invoicing::scratchTable(c);
        }
        db->keepRows();
    }
    static void TearDownTestSuite()
    {
        for (vdb::Connection*& c : company) {
            delete c;
            c = nullptr;
        }
        delete db;
        db = nullptr;
        vclock::clearOverride();
    }
    void SetUp() override { db->reset(); }

    static void exec(const QString& sql) { vtest::exec(db->name(), sql); }
    static QStringList rows(const QString& sql) { return vtest::rows(db->name(), sql); }
    static QString one(const QString& sql) { return rows(sql).value(0); }

    // ---- documents

    // A ticket sold to the customer; its service's key.
    static qint64 sold(const char* docno)
    {
        services::NewService n;
        const core::Context& ctx = station[0];
        n.settings.discountAccount = ctx.settings.allowediscountAccNo;
        n.settings.refundsCustomer = ctx.settings.GenRFAccNo;
        n.settings.refundsAccount = ctx.settings.GenRFAccNoGL;
        n.vendorCode = QStringLiteral("148");
        n.vendorAccount = QStringLiteral("211011001");
        n.customerNo = QString::number(nakheel);
        n.customerName = QStringLiteral("شركة النخيل للسفر");
        n.customerAccount = nakheelAccount;
        n.serviceCode = 1;
        n.serviceName = QStringLiteral("تذاكر طيران");
        n.airTicket = true;
        n.carrier = QStringLiteral("148");
        n.docno = QString::fromLatin1(docno);
        n.paxAge = QStringLiteral("ADT");
        n.paxName = QStringLiteral("CLAIM/TEST MR");
        n.date = today;
        n.from = today.addDays(10);
        n.to = today.addDays(17);
        n.refno = QStringLiteral("CLM") + n.docno.right(3);
        n.staffSign = ctx.userSign;
        n.payType = 1;
        services::PricingInput& p = n.pricing;
        p.places = ctx.places;
        p.status = services::kSale;
        p.baseFare = amount("300");
        p.taxes = amount("40");
        p.purchaseCurrency = p.saleCurrency = QStringLiteral("LYD");
        p.saleRate = p.purchaseRate = p.saleLocalRate = Rate::one();
        n.taxes.yq = p.taxes;
        n.route = {QStringLiteral("TIP"), QStringLiteral("IST")};
        n.bookingClass = QStringLiteral("Y");
        n.flight = QStringLiteral("LN101");
        const services::SaveOutcome r = services::saveNewService(ctx, n);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers.usn;
    }
    // The service on invoice `invno` of the customer (the rows an invoice
    // writes that a claim of invoices reads).
    static void invoiced(qint64 usn, int invno)
    {
        const QString docno = one(QStringLiteral("SELECT docno FROM foreigntrans WHERE sn = %1").arg(usn));
        exec(QStringLiteral("INSERT INTO invoices (invno, custid, XDate, amount, total) VALUES (%1, %2, '2026-06-01', "
                            "340, 340)")
                 .arg(invno)
                 .arg(nakheel));
        exec(QStringLiteral("INSERT INTO invdetails (invno, custid, xdate, srvcode, docno, airlineid, amount, usn) "
                            "VALUES (%1, %2, '2026-06-01', 1, '%3', '148', 340, %4)")
                 .arg(invno)
                 .arg(nakheel)
                 .arg(docno)
                 .arg(usn));
    }
    // Invoice `invno` modified on workstation `w` as its view form does: its
    // lines loaded, `fee` typed as each line's services charge, the header
    // given to customer `customer`, the rest as the invoice was saved.
    static QString invoiceModified(int w, qint64 invno, const char* fee, qint64 customer = nakheel)
    {
        const core::Context& at = station[w];
        const std::optional<invoicing::LoadedInvoice> inv = invoicing::findInvoice(at, invno);
        if (!inv)
            return QStringLiteral("no invoice %1").arg(invno);
        invoicing::loadInvoiceLines(at, invno);
        for (const invoicing::ScratchLine& l : invoicing::readScratch(at))
            if (const QString typed = answered(invoicing::setLineServices(at, l.id, QString::fromLatin1(fee)));
                !typed.isEmpty())
                return typed;
        invoicing::InvoiceChange c;
        c.invoiceNo = QString::number(invno);
        c.xdate = inv->xdate;
        c.custNo = QString::number(customer);
        c.custname = one(QStringLiteral("SELECT Agency FROM agencies WHERE AgencyID = %1").arg(customer));
        c.company = inv->company;
        c.remarks = inv->remarks;
        c.figures = inv->figures;
        return answered(invoicing::modifyInvoice(at, c));
    }
    // The service `usn` repriced on workstation `w`: its base fare `fare`.
    static QString repriced(int w, qint64 usn, int fare)
    {
        std::optional<services::LoadedService> loaded = services::loadService(station[w], usn);
        if (!loaded)
            return QStringLiteral("no service %1").arg(usn);
        loaded->fields.settings.discountAccount = station[w].settings.allowediscountAccNo;
        loaded->fields.settings.refundsCustomer = station[w].settings.GenRFAccNo;
        loaded->fields.settings.refundsAccount = station[w].settings.GenRFAccNoGL;
        services::ServiceFields f = loaded->fields;
        f.pricing.baseFare = Amount::fromInt(fare);
        return answered(services::saveModification(station[w], *loaded, f));
    }
    // The customer-ledger row of the service `usn`: its key, its document.
    static qint64 rowOf(qint64 usn)
    {
        return one(QStringLiteral("SELECT sn FROM agentmove WHERE usn = %1 ORDER BY sn LIMIT 1").arg(usn)).toLongLong();
    }
    static QString rowDoc(qint64 usn)
    {
        return one(QStringLiteral("SELECT Docno FROM agentmove WHERE usn = %1 ORDER BY sn LIMIT 1").arg(usn));
    }
    // A bank fee charged to the customer; its key.
    static qint64 bankFee()
    {
        cash::NewBankFee n;
        n.chargedCode = QString::number(nakheel);
        n.chargedAccount = nakheelAccount;
        n.bankAccount = bank;
        n.date = today;
        n.currency = QStringLiteral("LYD");
        n.feeText = QStringLiteral("7.500");
        n.addedText = QStringLiteral("0");
        n.bankName = QStringLiteral("مصرف الوحدة");
        n.chequeNo = QStringLiteral("A1");
        n.description = QStringLiteral("عمولة تحصيل صكوك");
        n.receiptNo = QStringLiteral("R-9");
        const cash::BankFeeResult r = cash::saveBankFee(station[0], n);
        EXPECT_TRUE(r.saved()) << r.message.toStdString();
        return r.numbers.id;
    }

    // ---- claims, on workstation `w`

    // The customer's ledger line of document `docno` put on the claim of
    // services being prepared.
    static void chooseLine(int w, const QString& docno)
    {
        for (const claims::LedgerLine& l : claims::customerLedgerLines(station[w], nakheel, today, today))
            if (l.docno.trimmed() == docno) {
                EXPECT_EQ(answered(claims::addClaimLine(station[w], l)), QString());
                return;
            }
        ADD_FAILURE() << "no ledger line " << docno.toStdString();
    }
    static QString saveServiceClaim(int w)
    {
        return answered(claims::saveServiceClaim(station[w], {today, nakheel, QString(), QString()}));
    }
    static void chooseInvoice(int w, qint64 invno)
    {
        for (const claims::InvoiceRow& r : claims::customerInvoices(station[w], nakheel, today, today))
            if (r.invno == invno) {
                EXPECT_EQ(answered(claims::addInvoiceToClaim(station[w], r)), QString());
                return;
            }
        ADD_FAILURE() << "no invoice " << invno;
    }
    static QString saveInvoiceClaim(int w)
    {
        return answered(claims::saveInvoiceClaim(station[w], {today, nakheel, QString()}));
    }
    static QString ticketDoc(qint64 usn) { return one(QStringLiteral("SELECT docno FROM foreigntrans WHERE sn = %1").arg(usn)); }
    static QString claimed(int w, const QString& docno)
    {
        chooseLine(w, docno);
        const QString r = saveServiceClaim(w);
        EXPECT_EQ(r, QString());
        return one(QStringLiteral("SELECT MAX(requestno) FROM finalrequest"));
    }
    static QString invoiceClaimed(int w, qint64 invno)
    {
        chooseInvoice(w, invno);
        const QString r = saveInvoiceClaim(w);
        EXPECT_EQ(r, QString());
        return one(QStringLiteral("SELECT MAX(requestno) FROM invrequests"));
    }

    // The refusal of taking away a ledger row that a claim holds.
    static QString heldByClaim(const QString& docno, const QString& claim)
    {
        return QStringLiteral("الحركة %1 داخلة في المطالبة رقم %2، لا يمكن حذفها او الغاؤها قبل رفعها من المطالبة")
            .arg(docno, claim);
    }
    // The refusals of a new amount, currency or customer of an invoice that
    // a claim holds, and of its void.
    static QString invoicePricedByClaim(qint64 invno, const QString& claim)
    {
        return QStringLiteral("الفاتورة رقم %1 مضافة الى المطالبة رقم %2، لا يمكن تغيير مبلغها او عملتها او عميلها "
                              "قبل حذفها من المطالبة")
            .arg(invno)
            .arg(claim);
    }
    static QString invoiceVoidedByClaim(qint64 invno, const QString& claim)
    {
        return QStringLiteral("الفاتورة رقم %1 مضافة الى المطالبة رقم %2، لا يمكن الغاؤها قبل حذفها من المطالبة")
            .arg(invno)
            .arg(claim);
    }
    // The refusal of a new amount of a ledger row that a claim holds.
    static QString pricedByClaim(const QString& docno, const QString& claim)
    {
        return QStringLiteral("الحركة %1 داخلة في المطالبة رقم %2، لا يمكن تغيير مبلغها او عملتها قبل رفعها من المطالبة")
            .arg(docno, claim);
    }
    // What a statement written past the program answers.
    static QString refusalOf(vdb::Connection& c, const QString& sql)
    {
        try {
            c.execute(sql);
        } catch (const vdb::DbError& e) {
            return ledger::markedRowRefusal(e).value_or(e.message());
        }
        return QString();
    }

    // What the books hold of the documents these rows act on.
    static QStringList books()
    {
        return rows(QStringLiteral("SELECT CONCAT('service ', sn) FROM foreigntrans UNION ALL "
                                   "SELECT CONCAT_WS(' ', 'fee', id) FROM bankfees UNION ALL "
                                   "SELECT CONCAT_WS(' ', 'ledger', sn, Docno, requested, Debit - Credit) FROM agentmove "
                                   "UNION ALL "
                                   "SELECT CONCAT_WS(' ', 'invoice', invno, requested, custid, xcurr, amount, total, sprcn, "
                                   "Description) FROM invoices UNION ALL "
                                   "SELECT CONCAT_WS(' ', 'claim', requestno, movesn) FROM finalrequest UNION ALL "
                                   "SELECT CONCAT_WS(' ', 'invoice claim', requestno, invoiceno) FROM invrequests "
                                   "ORDER BY 1"));
    }

    static TempDatabase* db;
    static vdb::Connection* company[2];
    static core::Context station[2];
};

TempDatabase* MarksGuardClaimsTest::db = nullptr;
vdb::Connection* MarksGuardClaimsTest::company[2] = {nullptr, nullptr};
core::Context MarksGuardClaimsTest::station[2];

// Each row builds the documents its action meets, then acts: the action is
// refused with the text that names the claim holding the rows, and the
// books are as they were before it.
TEST_F(MarksGuardClaimsTest, NoDocumentActsOnRowsAnotherClaimHolds)
{
    struct Row {
        const char* name;
        // Builds what the action meets; gives the action and the refusal
        // it must answer.
        std::function<std::pair<std::function<QString()>, QString>()> prepare;
    };
    const Row cases[] = {
        {"a claimed service deleted",
         [] {
             const qint64 usn = sold("1000000001");
             const QString claim = claimed(0, ticketDoc(usn));
             return std::pair{std::function<QString()>([usn] { return answered(services::cancelServiceByKey(station[0], usn)); }),
                              heldByClaim(one(QStringLiteral("SELECT Docno FROM agentmove WHERE usn = %1").arg(usn)), claim)};
         }},
        {"a claimed bank fee deleted",
         [] {
             const qint64 id = bankFee();
             const QString claim = claimed(0, cash::bankFeeDocno(id));
             return std::pair{std::function<QString()>([id] { return answered(cash::deleteBankFee(station[0], id)); }),
                              heldByClaim(cash::bankFeeDocno(id), claim)};
         }},
        {"a ticket of a claimed invoice put on a claim of services",
         [] {
             const qint64 usn = sold("1000000002");
             invoiced(usn, 501);
             const QString claim = invoiceClaimed(0, 501);
             chooseLine(0, ticketDoc(usn));
             return std::pair{std::function<QString()>([] { return saveServiceClaim(0); }),
                              QStringLiteral("التذكرة 148-1000000002 في الفاتورة رقم 501 المدرجة في مطالبة الفواتير رقم %1")
                                  .arg(claim)};
         }},
        {"an invoice with a claimed ticket put on a claim of invoices",
         [] {
             const qint64 usn = sold("1000000003");
             const QString claim = claimed(0, ticketDoc(usn));
             invoiced(usn, 502);
             chooseInvoice(0, 502);
             return std::pair{std::function<QString()>([] { return saveInvoiceClaim(0); }),
                              QStringLiteral("الفاتورة رقم 502 تشمل التذكرة 148-1000000003 المدرجة في مطالبة الخدمات رقم %1")
                                  .arg(claim)};
         }},
        {"a ticket chosen for a claim of services, its invoice claimed by another workstation before the save",
         [] {
             const qint64 usn = sold("1000000004");
             invoiced(usn, 503);
             chooseLine(0, ticketDoc(usn));
             const QString claim = invoiceClaimed(1, 503);
             return std::pair{std::function<QString()>([] { return saveServiceClaim(0); }),
                              QStringLiteral("التذكرة 148-1000000004 في الفاتورة رقم 503 المدرجة في مطالبة الفواتير رقم %1")
                                  .arg(claim)};
         }},
        {"an invoice chosen for a claim of invoices, its ticket claimed by another workstation before the save",
         [] {
             const qint64 usn = sold("1000000005");
             invoiced(usn, 504);
             chooseInvoice(0, 504);
             const QString claim = claimed(1, ticketDoc(usn));
             return std::pair{std::function<QString()>([] { return saveInvoiceClaim(0); }),
                              QStringLiteral("الفاتورة رقم 504 تشمل التذكرة 148-1000000005 المدرجة في مطالبة الخدمات رقم %1")
                                  .arg(claim)};
         }},
        // A line enters a workstation's list well before the save.
        {"a line chosen for a claim of services, its row deleted by another workstation before the save",
         [] {
             const qint64 id = bankFee();
             const QString docno = cash::bankFeeDocno(id);
             chooseLine(0, docno);
             EXPECT_EQ(answered(cash::deleteBankFee(station[1], id)), QString());
             return std::pair{std::function<QString()>([] { return saveServiceClaim(0); }),
                              QStringLiteral("الحركة %1 لم تعد في حساب العميل منذ اختيارها، لم يتم حفظ المطالبة")
                                  .arg(docno)};
         }},
        {"a line chosen for a claim of services, moved to another customer before the save",
         [] {
             const qint64 usn = sold("1000000006");
             const QString docno = ticketDoc(usn);
             chooseLine(0, docno);
             exec(QStringLiteral("UPDATE agentmove SET agentid = 2 WHERE usn = %1").arg(usn));
             return std::pair{std::function<QString()>([] { return saveServiceClaim(0); }),
                              QStringLiteral("الحركة %1 لم تعد في حساب العميل منذ اختيارها، لم يتم حفظ المطالبة")
                                  .arg(one(QStringLiteral("SELECT Docno FROM agentmove WHERE usn = %1").arg(usn)))};
         }},
        {"an invoice chosen for a claim of invoices, voided by another workstation before the save",
         [] {
             const qint64 usn = sold("1000000007");
             invoiced(usn, 505);
             chooseInvoice(0, 505);
             exec(QStringLiteral("UPDATE invoices SET Description = 'VOID' WHERE invno = 505"));
             return std::pair{std::function<QString()>([] { return saveInvoiceClaim(0); }),
                              QStringLiteral("الفاتورة رقم 505 ملغاة او ليست لهذا العميل، لم يتم حفظ المطالبة")};
         }},
        // The claim forms' own items: a mark is taken off a line that a
        // claim's modification took off, never off one still on a claim.
        {"the mark of a line still on a saved claim cleared on the claim form",
         [] {
             const qint64 usn = sold("1000000011");
             const QString claim = claimed(0, ticketDoc(usn));
             const qint64 sn = rowOf(usn);
             return std::pair{std::function<QString()>([sn] { return answered(claims::clearClaimedMark(station[1], sn)); }),
                              QStringLiteral("الحركة %1 داخلة في المطالبة رقم %2، لا يمكن الغاء مطالبتها قبل رفعها من "
                                             "المطالبة")
                                  .arg(rowDoc(usn), claim)};
         }},
        {"the mark of an invoice still on a saved claim cleared on the claim form of invoices",
         [] {
             const qint64 usn = sold("1000000012");
             invoiced(usn, 506);
             const QString claim = invoiceClaimed(0, 506);
             const qint64 sn = one(QStringLiteral("SELECT sn FROM invoices WHERE invno = 506")).toLongLong();
             return std::pair{std::function<QString()>(
                                  [sn] { return answered(claims::clearInvoiceClaimedMark(station[1], sn)); }),
                              QStringLiteral("الفاتورة رقم 506 مضافة الى المطالبة رقم %1، لا يمكن الغاء مطالبتها قبل "
                                             "حذفها من المطالبة")
                                  .arg(claim)};
         }},
        // A mark cleared past the claim forms: the claim's line still holds
        // the row, for every path.
        {"a claimed service deleted, its mark cleared past the claim form",
         [] {
             const qint64 usn = sold("1000000013");
             const QString claim = claimed(0, ticketDoc(usn));
             exec(QStringLiteral("UPDATE agentmove SET requested = 0 WHERE usn = %1").arg(usn));
             return std::pair{std::function<QString()>([usn] { return answered(services::cancelServiceByKey(station[0], usn)); }),
                              heldByClaim(rowDoc(usn), claim)};
         }},
        {"a line chosen for a claim of services, claimed by another workstation and its mark cleared past the claim "
         "form before the save",
         [] {
             const qint64 usn = sold("1000000014");
             chooseLine(1, ticketDoc(usn));
             claimed(0, ticketDoc(usn));
             exec(QStringLiteral("UPDATE agentmove SET requested = 0 WHERE usn = %1").arg(usn));
             return std::pair{std::function<QString()>([] { return saveServiceClaim(1); }),
                              QStringLiteral("تم اضافة هذه التذكرة لمطالبة سابقة 148-1000000014")};
         }},
        {"a line put on a claim of services, its mark cleared past the claim form",
         [] {
             const qint64 usn = sold("1000000015");
             claimed(0, ticketDoc(usn));
             exec(QStringLiteral("UPDATE agentmove SET requested = 0 WHERE usn = %1").arg(usn));
             claims::LedgerLine line;
             for (const claims::LedgerLine& l : claims::customerLedgerLines(station[1], nakheel, today, today))
                 if (l.sn == rowOf(usn))
                     line = l;
             return std::pair{std::function<QString()>([line] { return answered(claims::addClaimLine(station[1], line)); }),
                              QStringLiteral("تم اضافة هذه التذكرة لمطالبة سابقة")};
         }},
        {"an invoice chosen for a claim of invoices, claimed by another workstation and its mark cleared past the "
         "claim form before the save",
         [] {
             const qint64 usn = sold("1000000016");
             invoiced(usn, 507);
             chooseInvoice(1, 507);
             invoiceClaimed(0, 507);
             exec(QStringLiteral("UPDATE invoices SET requested = 0 WHERE invno = 507"));
             return std::pair{std::function<QString()>([] { return saveInvoiceClaim(1); }),
                              QStringLiteral("تم اضافة هذه الفاتورة لمطالبة سابقة 507")};
         }},
        {"a claimed service moved to another customer past the program, its mark cleared with it",
         [] {
             const qint64 usn = sold("1000000017");
             const QString claim = claimed(0, ticketDoc(usn));
             return std::pair{std::function<QString()>([usn] {
                                  return refusalOf(*company[1], QStringLiteral("UPDATE agentmove SET agentid = 2, "
                                                                               "requested = 0 WHERE usn = %1")
                                                                    .arg(usn));
                              }),
                              QStringLiteral("الحركة %1 داخلة في المطالبة رقم %2، لا يمكن نقلها الى عميل اخر قبل رفعها "
                                             "من المطالبة")
                                  .arg(rowDoc(usn), claim)};
         }},
        // A claim asks for what the ledger holds: a claimed row keeps its
        // amount until it leaves its claim.
        {"a claimed service repriced",
         [] {
             const qint64 usn = sold("1000000018");
             const QString claim = claimed(0, ticketDoc(usn));
             return std::pair{std::function<QString()>([usn] { return repriced(1, usn, 360); }),
                              pricedByClaim(rowDoc(usn), claim)};
         }},
        {"a claimed row's debit changed past the program",
         [] {
             const qint64 usn = sold("1000000019");
             const QString claim = claimed(0, ticketDoc(usn));
             return std::pair{std::function<QString()>([usn] {
                                  return refusalOf(*company[1], QStringLiteral("UPDATE agentmove SET Debit = Debit + 60 "
                                                                               "WHERE usn = %1")
                                                                    .arg(usn));
                              }),
                              pricedByClaim(rowDoc(usn), claim)};
         }},
        // A claim of invoices asks for what its invoices hold: a claimed
        // invoice keeps its figures and customer until it leaves its claim.
        {"a claimed invoice modified to another amount",
         [] {
             const qint64 usn = sold("1000000021");
             invoiced(usn, 521);
             const QString claim = invoiceClaimed(0, 521);
             return std::pair{std::function<QString()>([] { return invoiceModified(1, 521, "60"); }),
                              invoicePricedByClaim(521, claim)};
         }},
        {"a claimed invoice modified to another customer",
         [] {
             const qint64 usn = sold("1000000022");
             invoiced(usn, 522);
             const QString claim = invoiceClaimed(0, 522);
             return std::pair{std::function<QString()>([] { return invoiceModified(1, 522, "0", 2); }),
                              invoicePricedByClaim(522, claim)};
         }},
        {"an invoice taken off its claim, still marked, modified to another amount",
         [] {
             invoiced(sold("1000000023"), 523);
             invoiced(sold("1000000024"), 524);
             chooseInvoice(0, 523);
             chooseInvoice(0, 524);
             EXPECT_EQ(saveInvoiceClaim(0), QString());
             const qint64 claim = one(QStringLiteral("SELECT MAX(requestno) FROM invrequests")).toLongLong();
             EXPECT_TRUE(claims::loadInvoiceClaim(station[0], claim).saved());
             claims::removeInvoiceFromClaim(station[0], 524);
             EXPECT_EQ(answered(claims::modifyInvoiceClaim(station[0], claim, {today, nakheel, QString()})), QString());
             return std::pair{std::function<QString()>([] { return invoiceModified(1, 524, "60"); }),
                              QStringLiteral("الفاتورة رقم 524 معلمة كمطالب بها، لا يمكن تغيير مبلغها او عملتها او "
                                             "عميلها قبل الغاء مطالبتها")};
         }},
        // The net under the invoice's own paths, for whoever writes.
        {"a claimed invoice's total changed past the program",
         [] {
             invoiced(sold("1000000025"), 525);
             const QString claim = invoiceClaimed(0, 525);
             return std::pair{std::function<QString()>([] {
                                  return refusalOf(*company[1],
                                                   QStringLiteral("UPDATE invoices SET total = total + 60 WHERE invno = 525"));
                              }),
                              invoicePricedByClaim(525, claim)};
         }},
        {"a claimed invoice moved to another customer past the program, its mark cleared with it",
         [] {
             invoiced(sold("1000000026"), 526);
             const QString claim = invoiceClaimed(0, 526);
             return std::pair{std::function<QString()>([] {
                                  return refusalOf(*company[1], QStringLiteral("UPDATE invoices SET custid = 2, "
                                                                               "requested = 0 WHERE invno = 526"));
                              }),
                              invoicePricedByClaim(526, claim)};
         }},
        {"a claimed invoice's currency changed past the program",
         [] {
             invoiced(sold("1000000027"), 527);
             const QString claim = invoiceClaimed(0, 527);
             return std::pair{std::function<QString()>([] {
                                  return refusalOf(*company[1],
                                                   QStringLiteral("UPDATE invoices SET xcurr = 'USD' WHERE invno = 527"));
                              }),
                              invoicePricedByClaim(527, claim)};
         }},
        {"a claimed invoice voided past the program",
         [] {
             invoiced(sold("1000000028"), 528);
             const QString claim = invoiceClaimed(0, 528);
             return std::pair{std::function<QString()>([] {
                                  return refusalOf(*company[1], QStringLiteral("UPDATE invoices SET Description = 'VOID' "
                                                                               "WHERE invno = 528"));
                              }),
                              invoiceVoidedByClaim(528, claim)};
         }},
        {"a claimed invoice deleted past the program, its mark cleared first",
         [] {
             invoiced(sold("1000000029"), 529);
             const QString claim = invoiceClaimed(0, 529);
             exec(QStringLiteral("UPDATE invoices SET requested = 0 WHERE invno = 529"));
             return std::pair{std::function<QString()>([] {
                                  return refusalOf(*company[1], QStringLiteral("DELETE FROM invoices WHERE invno = 529"));
                              }),
                              invoiceVoidedByClaim(529, claim)};
         }},
        // The net under the claims' saves, for a line written past them.
        {"a claim line written for a ledger row that is gone",
         [] {
             return std::pair{std::function<QString()>([] {
                                  try {
                                      station[0].company().execute(
                                          QStringLiteral("INSERT INTO finalrequest (requestno, agentid, tktno, movesn) "
                                                         "VALUES (77, %1, 'X-1', 999999)")
                                              .arg(nakheel));
                                  } catch (const vdb::DbError& e) {
                                      return ledger::markedRowRefusal(e).value_or(e.message());
                                  }
                                  return QString();
                              }),
                              QStringLiteral("الحركة X-1 لم تعد في حساب العميل منذ اختيارها، لم يتم حفظ المطالبة")};
         }},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        db->reset();
        const auto [act, refusal] = row.prepare();
        const QStringList before = books();
        EXPECT_EQ(act(), refusal);
        EXPECT_EQ(books(), before);
    }
}

// A line a claim's modification takes off keeps its mark, as the claim form
// shows it, and holds its row as a claimed one does until the mark is
// cleared on the claim form; then the row may go on another claim. A line
// still on the claim is not cleared.
TEST_F(MarksGuardClaimsTest, ALineTakenOffItsClaimIsHeldUntilItsMarkIsCleared)
{
    const qint64 kept = sold("1000000031"), off = sold("1000000032");
    chooseLine(0, ticketDoc(kept));
    chooseLine(0, ticketDoc(off));
    ASSERT_EQ(saveServiceClaim(0), QString());
    const qint64 claim = one(QStringLiteral("SELECT MAX(requestno) FROM finalrequest")).toLongLong();
    const auto loaded = claims::loadServiceClaim(station[0], claim);
    ASSERT_TRUE(loaded.saved()) << loaded.message.toStdString();
    for (const claims::ClaimLine& l : loaded.numbers.lines)
        if (l.sn == rowOf(off))
            claims::removeClaimDocument(station[0], l);
    ASSERT_EQ(answered(claims::modifyServiceClaim(station[0], claim, {today, nakheel, QString(), QString()})), QString());
    EXPECT_EQ(rows(QStringLiteral("SELECT movesn FROM finalrequest WHERE requestno = %1").arg(claim)),
              QStringList{QString::number(rowOf(kept))});
    EXPECT_EQ(one(QStringLiteral("SELECT requested FROM agentmove WHERE sn = %1").arg(rowOf(off))), QStringLiteral("1"));

    // Marked, on no claim: held, and said so.
    EXPECT_EQ(answered(services::cancelServiceByKey(station[1], off)),
              QStringLiteral("الحركة %1 معلمة كمطالب بها، لا يمكن حذفها او الغاؤها قبل الغاء مطالبتها").arg(rowDoc(off)));
    EXPECT_EQ(repriced(1, off, 360),
              QStringLiteral("الحركة %1 معلمة كمطالب بها، لا يمكن تغيير مبلغها او عملتها قبل الغاء مطالبتها")
                  .arg(rowDoc(off)));

    // Its mark cleared on the claim form, the kept line's refused.
    EXPECT_EQ(answered(claims::clearClaimedMark(station[1], rowOf(off))), QString());
    EXPECT_EQ(answered(claims::clearClaimedMark(station[1], rowOf(kept))),
              QStringLiteral("الحركة %1 داخلة في المطالبة رقم %2، لا يمكن الغاء مطالبتها قبل رفعها من المطالبة")
                  .arg(rowDoc(kept))
                  .arg(claim));
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT(sn, ' ', requested) FROM agentmove WHERE sn IN (%1, %2) ORDER BY sn")
                       .arg(rowOf(kept))
                       .arg(rowOf(off))),
              (QStringList{QStringLiteral("%1 1").arg(rowOf(kept)), QStringLiteral("%1 0").arg(rowOf(off))}));
    // The line taken off goes on another claim, at its new price.
    EXPECT_EQ(repriced(1, off, 360), QString());
    chooseLine(1, ticketDoc(off));
    EXPECT_EQ(saveServiceClaim(1), QString());
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT(requestno, ' ', grandtot) FROM finalrequest WHERE movesn = %1")
                       .arg(rowOf(off))),
              QStringList{QStringLiteral("%1 400.0000").arg(claim + 1)});
}

// A refusal names the claim that holds its row also when that claim was
// committed on another workstation after the refusing transaction had
// begun to read: the claim's line is read as the row's mark is, under lock,
// never from the transaction's older view.
TEST_F(MarksGuardClaimsTest, ARefusalNamesAClaimCommittedAfterItsTransactionBegan)
{
    struct Row {
        const char* name;
        // Builds the row the claim will hold; gives its document and service.
        std::function<std::pair<QString, qint64>()> build;
        // What workstation 1 does to the row, inside its transaction, and
        // the refusal it must answer with `claim` named.
        std::function<QString(const QString& docno, qint64 usn)> act;
        std::function<QString(const QString& docno, const QString& claim)> refusal;
    };
    const Row cases[] = {
        {"a claimed bank fee deleted",
         [] {
             const qint64 id = bankFee();
             return std::pair{cash::bankFeeDocno(id), id};
         },
         [](const QString&, qint64 id) { return answered(cash::deleteBankFee(station[1], id)); }, heldByClaim},
        {"a claimed row deleted past the program",
         [] {
             const qint64 usn = sold("1000000041");
             return std::pair{ticketDoc(usn), usn};
         },
         [](const QString&, qint64 usn) {
             return refusalOf(*company[1], QStringLiteral("DELETE FROM agentmove WHERE usn = %1").arg(usn));
         },
         heldByClaim},
        {"a claimed service repriced",
         [] {
             const qint64 usn = sold("1000000043");
             return std::pair{ticketDoc(usn), usn};
         },
         [](const QString&, qint64 usn) { return repriced(1, usn, 360); }, pricedByClaim},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        db->reset();
        const auto [docno, key] = row.build();
        QString answer, claim;
        {
            // Workstation 1's transaction reads first, then the claim is
            // saved and committed on workstation 0.
            vdb::Transaction later(*company[1]);
            vdb::Query look(*company[1]);
            look.setSql(QStringLiteral("SELECT COUNT(*) FROM finalrequest"));
            look.open();
            look.close();
            claim = claimed(0, docno);
            answer = row.act(docno, key);
        }
        EXPECT_EQ(answer, row.refusal(docno, claim));
    }
}

// ---------------------------------------------------------------- voucher numbers

class BoxNumbersTest : public MarksGuardClaimsTest {
protected:
    // The box's payments numbered up to `top` (one row standing for them).
    static void paidUpTo(int top)
    {
        exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, xstatus, xdate) VALUES "
                            "(%1, 1, 'LYD', '%2', 'NW', '2026-05-31')")
                 .arg(top)
                 .arg(mainBox));
    }
    static vouchers::NewPayment payment()
    {
        vouchers::NewPayment n;
        n.kind = vouchers::PartyKind::Customer;
        n.date = today;
        n.cashAccount = mainBox;
        n.boxCurrency = n.accountCurrency = QStringLiteral("LYD");
        n.partyCode = QString::number(nakheel);
        n.partyName = QStringLiteral("شركة النخيل للسفر");
        n.partyAccount = nakheelAccount;
        n.amount = n.equivalent = Amount::fromInt(25);
        n.amountText = QStringLiteral("25");
        n.rate = Rate::one();
        n.paymentType = 0;
        n.paymentName = QStringLiteral("نقدا");
        n.statement = QStringLiteral("دفعة للتجربة");
        n.proposedNo = QStringLiteral("000001");
        n.payee = QStringLiteral("محمد خليفة");
        return n;
    }
    static qint64 paid(const core::Context& ctx)
    {
        const vouchers::PaymentResult r = vouchers::savePayment(ctx, payment());
        if (!r.saved())
            throw std::runtime_error(r.message.toStdString());
        return r.numbers.returnNo;
    }
    // The box's opening balance on the credit side: a payment row of its own.
    static void opened(const core::Context& ctx, const char* value = "1000", const QDate& date = today)
    {
        openbal::Input in;
        in.party = openbal::Party::Other;
        in.partyNo = mainBox;
        in.date = date;
        in.xcurr = QStringLiteral("LYD");
        in.rate = Rate::one();
        in.amountText = QString::fromLatin1(value);
        in.side = ledger::Side::Credit;
        in.description = QStringLiteral("رصيد افتتاحي");
        in.offsetAccno = openbal::offsetAccount(ctx);
        const QString r = answered(openbal::save(ctx, in));
        if (!r.isEmpty())
            throw std::runtime_error(r.toStdString());
    }
    // Every number the box holds more than once.
    static QStringList twice()
    {
        return rows(QStringLiteral("SELECT returnno FROM paidout WHERE fracc = '%1' GROUP BY officeid, xcurr, fracc, "
                                   "returnno HAVING COUNT(*) > 1 ORDER BY 1")
                        .arg(mainBox));
    }
    // What the payment form loads under each number of the box's own
    // payments: the payment, never the opening.
    static void eachPaymentLoads(const QList<qint64>& numbers)
    {
        for (qint64 n : numbers) {
            const auto l = vouchers::loadPayment(station[0], {1, QStringLiteral("LYD"), mainBox, n}, true);
            ASSERT_TRUE(l.saved()) << n << ": " << l.message.toStdString();
            EXPECT_EQ(l.numbers.shown.payee, QStringLiteral("محمد خليفة")) << n;
        }
    }
    static QString openingNumber()
    {
        return one(QStringLiteral("SELECT returnno FROM paidout WHERE srvcode = 22 AND fracc = '%1'").arg(mainBox));
    }
};

// A payment drawn 99999 on one workstation, then the box's opening balance
// saved on another: the opening goes past the box's vouchers, and the next
// payment past the opening.
TEST_F(BoxNumbersTest, AnOpeningSavedAfterAPaymentTookItsNumberGoesPastIt)
{
    paidUpTo(99998);
    const qint64 first = paid(station[1]);
    EXPECT_EQ(first, 99999);
    opened(station[0]);
    EXPECT_EQ(openingNumber(), QStringLiteral("100000"));
    const qint64 next = paid(station[1]);
    EXPECT_EQ(next, 100001);
    EXPECT_EQ(twice(), QStringList{});
    eachPaymentLoads({first, next});
    // Saved again, the opening keeps its row and its number, given when it
    // was first saved: written over where it stands, it never meets another
    // save in the box's key.
    opened(station[0], "1200");
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT_WS('|', returnno, CAST(xmoney AS SIGNED)) FROM paidout WHERE srvcode = 22")),
              QStringList{QStringLiteral("100000|1200")});
    EXPECT_EQ(twice(), QStringList{});
    // Saved again a month earlier: its entry moves to that month, its voucher
    // keeps to the box's numbering.
    const QString seqsn = one(QStringLiteral("SELECT seqsn FROM paidout WHERE srvcode = 22"));
    opened(station[0], "1300", today.addMonths(-1));
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT_WS('|', returnno, CAST(xmoney AS SIGNED), seqsn) FROM paidout "
                                  "WHERE srvcode = 22")),
              QStringList{QStringLiteral("100000|1300|") + seqsn});
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT CONCAT_WS('|', Mon, Yr) FROM details WHERE seqsn = %1").arg(seqsn)),
              QStringList{QStringLiteral("05|2026")});
    EXPECT_EQ(twice(), QStringList{});
}

// Payments drawn on one workstation across 99999 while the opening balance
// is saved again and again on another: no number is held twice, and each
// payment's number loads that payment.
TEST_F(BoxNumbersTest, AnOpeningSavedWhilePaymentsAreDrawnTakesNoPaymentsNumber)
{
    paidUpTo(99994);
    QList<qint64> numbers;
    const std::vector<std::string> failures = vtest::atOnce(db->name(), 2, [&](const core::Context& c, int w) {
        core::Context ctx = c;
        ctx.setSettings(station[w].settings);
        ctx.scratchSuffix = station[w].scratchSuffix;
        if (w == 0)
            for (int k = 0; k < 10; ++k)
                numbers << paid(ctx);
        else
            for (int k = 0; k < 10; ++k)
                opened(ctx, k % 2 ? "1000" : "1100");
    });
    EXPECT_EQ(failures, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(twice(), QStringList{});
    EXPECT_EQ(numbers.size(), 10);
    eachPaymentLoads(numbers);
    // The opening's voucher is not one the payment forms load.
    const qint64 opening = openingNumber().toLongLong();
    EXPECT_FALSE(numbers.contains(opening));
    EXPECT_FALSE(vouchers::loadPayment(station[0], {1, QStringLiteral("LYD"), mainBox, opening}, true).saved());
}

// The box's key: one number once per box and kind, whoever writes the row;
// 0 is no number (each cash-box credit note's receipt carries it).
TEST_F(BoxNumbersTest, TheBoxKeyHoldsEachNumberOnce)
{
    exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc) VALUES (7, 1, 'LYD', '%1'), "
                        "(7, 2, 'LYD', '%1'), (7, 1, 'USD', '%1'), (7, 1, 'LYD', '111011002')")
             .arg(mainBox));
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc) VALUES (7, 1, 'LYD', '%1'), "
                        "(0, 1, 'LYD', '%1'), (0, 1, 'LYD', '%1')")
             .arg(mainBox));
    struct Twice {
        const char* name;
        const char* sql;
    };
    const Twice cases[] = {
        {"a payment's number", "INSERT INTO paidout (returnno, officeid, xcurr, fracc, srvcode) VALUES (7, 1, 'LYD', '111011001', 5)"},
        {"an opening on a payment's number", "INSERT INTO paidout (returnno, officeid, xcurr, fracc, srvcode) VALUES (7, 1, 'LYD', '111011001', 22)"},
        {"a receipt's number", "INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES (7, 1, 'LYD', '111011001', 4)"},
        {"a voucher moved into a box holding its number", "UPDATE paidout SET officeid = 1 WHERE officeid = 2 AND returnno = 7"},
    };
    for (const Twice& t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_THROW(company[0]->execute(QString::fromLatin1(t.sql)), vdb::DbError);
    }
    EXPECT_EQ(one("SELECT COUNT(*) FROM paidout"), QStringLiteral("4"));
    EXPECT_EQ(one("SELECT COUNT(*) FROM receipt"), QStringLiteral("3"));
}

// The update of a database an older release wrote: an opening sharing its
// number with another row of its box moves past the box's numbers; two of
// the box's own vouchers under one number stop the update with the number
// named, before anything changed, and the key waits for them.
TEST_F(BoxNumbersTest, TheUpdateMovesAnOpeningOffATakenNumberAndStopsOnTwoVouchers)
{
    auto older = [] {
        exec(QStringLiteral("ALTER TABLE paidout DROP INDEX ux_paidout_boxno"));
        exec(QStringLiteral("ALTER TABLE receipt DROP INDEX ux_receipt_boxno"));
    };
    auto update = [] { vtest::loadScript(db->name(), QStringLiteral("company/99-unique-voucher-numbers.sql")); };
    auto keys = [] {
        return rows(QStringLiteral("SELECT DISTINCT CONCAT_WS(' ', table_name, index_name, non_unique) "
                                   "FROM information_schema.statistics WHERE table_schema = DATABASE() "
                                   "AND index_name LIKE 'ux\\_%\\_boxno' ORDER BY 1"));
    };
    const QStringList bothKeys{QStringLiteral("paidout ux_paidout_boxno 0"), QStringLiteral("receipt ux_receipt_boxno 0")};

    older();
    exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, srvcode) VALUES "
                        "(99998, 1, 'LYD', '%1', 5), (99999, 1, 'LYD', '%1', 5), (99999, 1, 'LYD', '%1', 22), "
                        "(99999, 1, 'LYD', '112011001', 22), (99999, 1, 'LYD', '112011001', 22)")
             .arg(mainBox));
    exec(QStringLiteral("INSERT INTO receipt (receiptno, officeid, xcurr, fracc, srvcode) VALUES "
                        "(99999, 1, 'LYD', '%1', 4), (99999, 1, 'LYD', '%1', 22), (0, 1, 'LYD', '%1', 0), "
                        "(0, 1, 'LYD', '%1', 0)")
             .arg(mainBox));
    ASSERT_NO_THROW(update());
    EXPECT_EQ(keys(), bothKeys);
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT_WS(' ', fracc, returnno, srvcode) FROM paidout ORDER BY sn")),
              (QStringList{QStringLiteral("111011001 99998 5"), QStringLiteral("111011001 99999 5"),
                           QStringLiteral("111011001 100000 22"), QStringLiteral("112011001 99999 22"),
                           QStringLiteral("112011001 100000 22")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT_WS(' ', receiptno, srvcode) FROM receipt ORDER BY sn")),
              (QStringList{QStringLiteral("99999 4"), QStringLiteral("100000 22"), QStringLiteral("0 0"),
                           QStringLiteral("0 0")}));
    // Run again on a database up to date: nothing moves.
    ASSERT_NO_THROW(update());
    EXPECT_EQ(keys(), bothKeys);

    db->reset();
    older();
    exec(QStringLiteral("INSERT INTO paidout (returnno, officeid, xcurr, fracc, srvcode) VALUES "
                        "(7, 1, 'LYD', '%1', 5), (7, 1, 'LYD', '%1', NULL), (99999, 1, 'LYD', '%1', 5), "
                        "(99999, 1, 'LYD', '%1', 22)")
             .arg(mainBox));
    const QStringList before = rows(QStringLiteral("SELECT CONCAT_WS(' ', sn, returnno) FROM paidout ORDER BY sn"));
    try {
        update();
        ADD_FAILURE() << "the update ran over two payments numbered 7";
    } catch (const vdb::DbError& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("سند الصرف رقم 7 مسجل 2 مرات في الحساب 111011001")),
                  -1)
            << e.what();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT CONCAT_WS(' ', sn, returnno) FROM paidout ORDER BY sn")), before);
    EXPECT_EQ(keys(), QStringList{});

    // Renumbered by hand, the update runs to its end.
    exec(QStringLiteral("UPDATE paidout SET returnno = 8 WHERE returnno = 7 AND srvcode IS NULL"));
    ASSERT_NO_THROW(update());
    EXPECT_EQ(keys(), bothKeys);
}

} // namespace
