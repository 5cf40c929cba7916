/*
 * Seeds an empty company with a fixed script of demo documents, oldest day first. seedCompany
 * returns a report marked skipped when holdsDocuments finds rows; otherwise a single Seeder
 * carries the day, the clock and the report through the whole script. Each s.on(n) moves to n days
 * before today, and the calls below it are dated there. The order matters, because later steps
 * work on what earlier ones saved: invoices pick up open sales, claims pick up invoices, and the
 * custody's spending needs the number its payment drew.
 */
#include "demo/core/DemoCompany.h"

#include "demo/core/DemoDocuments.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"

namespace demo {

bool holdsDocuments(const core::Context& ctx)
{
    vdb::Query q(ctx.company());
    // Each inner LIMIT 1 caps its count at 1, so n runs from 0 to 4 however large the tables are.
    // A company with rows in details and receipt only gives 2, and any value above 0 means it is
    // not empty.
    q.add(QStringLiteral("SELECT (SELECT COUNT(*) FROM (SELECT 1 FROM details LIMIT 1) a) + "
                         "(SELECT COUNT(*) FROM (SELECT 1 FROM foreigntrans LIMIT 1) b) + "
                         "(SELECT COUNT(*) FROM (SELECT 1 FROM receipt LIMIT 1) c) + "
                         "(SELECT COUNT(*) FROM (SELECT 1 FROM paidout LIMIT 1) d) AS n"));
    q.open();
    return q.field(QStringLiteral("n")).asInteger() > 0;
}

SeedReport seedCompany(const core::Context& ctx, const QDate& today)
{
    // Tested before the clock is touched. A company seeded only in part also counts as holding
    // documents, so a second run does not resume it.
    if (holdsDocuments(ctx)) {
        SeedReport r;
        r.skipped = true;
        return r;
    }
    Seeder s(ctx, today);
    // The destructor clears the clock override on every way out of the function, an exception from
    // a save included, so the program is not left living on a past day.
    struct ClockBack {
        ~ClockBack() { vclock::clearOverride(); }
    } clockBack;
    using vouchers::PartyKind;
    const QStringList tipIst{QStringLiteral("TIP"), QStringLiteral("IST"), QStringLiteral("TIP")};
    const QStringList tipDoh{QStringLiteral("TIP"), QStringLiteral("DOH")};
    const QStringList tipCai{QStringLiteral("TIP"), QStringLiteral("CAI"), QStringLiteral("TIP")};
    const QStringList tipBen{QStringLiteral("TIP"), QStringLiteral("BEN")};
    const QStringList misTun{QStringLiteral("MJI"), QStringLiteral("TUN")};

    // Three weeks ago: the balances brought in, the month's first tickets,
    // the custody handed out.
    s.on(21);
    using openbal::Party;
    opening(s, Party::Other, mainBox, "LYD", "25000", ledger::Side::Debit);
    opening(s, Party::Other, bank, "LYD", "150000", ledger::Side::Debit);
    opening(s, Party::Customer, nakheel.number, "LYD", "1200", ledger::Side::Debit);
    opening(s, Party::Customer, madar.number, "USD", "850", ledger::Side::Debit);
    opening(s, Party::Vendor, libyan.number, "LYD", "4300", ledger::Side::Credit);
    // Kept because the receipt of day 17 pays exactly its netDue. It is empty when the sale was
    // refused, and then both that receipt and the settlement are left out.
    const auto first =
        saveService(s, {libyan, nakheel, "148", "1482100000101", "SALEM/ALI MR", tipIst, "LYD", "900", "180"});
    saveService(s, {qatar, waha, "157", "1572100000102", "OMAR/HUDA MRS", tipDoh, "LYD", "1450", "310"});
    const auto custody = pay(s, PartyKind::Other, {custodyAccount, "عهدة المكتب الرئيسي", custodyAccount, "LYD"},
                             mainBox, "LYD", Amount::fromInt(1000), false, "عهدة مصروفات المكتب");
    s.on(19);
    saveService(s, {turkish, madar, "235", "2352100000103", "BROWN/JOHN MR", tipIst, "USD", "420", "95"});
    saveService(s, {afriqiyah, nakheel, "569", "5692100000104", "FARAJ/ADEL MR", tipBen, "LYD", "150", "35"});
    // The first ticket paid in full, and the two settled against each other.
    s.on(17);
    std::optional<vouchers::SavedReceipt> paid;
    if (first)
        paid = receive(s, PartyKind::Customer, nakheel, mainBox, "LYD", first->pricing.netDue, false,
                       "سداد قيمة تذكرة");
    // Needs both documents: the ticket's row and the receipt's row cancel only as a pair.
    if (first && paid)
        settle(s, nakheel, {QString::fromLatin1("1482100000101"), paid->docno});
    saveService(s, {libyan, waha, "148", "1482100000105", "KHALED/SARA MS", tipCai, "LYD", "780", "150"});
    s.on(15);
    saveService(s, {qatar, madar, "157", "1572100000106", "SMITH/ANNA MS", tipDoh, "USD", "610", "120"});
    // A hotel booking has no carrier and no route. The status and service number are spelled out
    // here because the description comes after them in Sale.
    saveService(s, {libyan, waha, "", "H-2100107", "OMAR/HUDA MRS", {}, "LYD", "540", "0", "NW", 2,
                    "فندق المهاري - ثلاث ليال"});
    // Two weeks ago: the first invoice, a payment to the airline by cheque.
    s.on(14);
    // The window runs from day 44 to day 14, so the nakheel sales of days 21 and 19 fall inside
    // its dates.
    creditInvoice(s, nakheel, 30);
    pay(s, PartyKind::Vendor, libyan, bank, "LYD", Amount::fromInt(900), true, "دفعة من حساب التذاكر");
    s.on(12);
    saveService(s, {turkish, nakheel, "235", "2352100000108", "NAJI/TAREK MR", tipIst, "LYD", "1100", "240"});
    // A ticket sold a week before refunded, a sale voided on the day it was made.
    s.on(10);
    saveService(s, {libyan, waha, "148", "1482100000105", "KHALED/SARA MS", tipCai, "LYD", "780", "150", "RF"});
    saveService(s, {afriqiyah, waha, "569", "5692100000109", "ALI/MONA MS", misTun, "LYD", "260", "60"});
    // The 260 and 60 have no effect here, since saveService sets a void's amounts to zero.
    saveService(s, {afriqiyah, waha, "569", "5692100000109", "ALI/MONA MS", misTun, "LYD", "260", "60", "VO"});
    receive(s, PartyKind::Customer, madar, dollarBank, "USD", Amount::fromInt(500), true, "دفعة بصك");
    s.on(8);
    receive(s, PartyKind::Customer, waha, bank, "LYD", Amount::fromInt(1500), true, "دفعة بصك");
    note(s, settlements::NoteKind::Debit, waha, "45", "فرق سعر تذكرة");
    s.on(7);
    // Runs before the 800 cheque of day 0 is received into the same bank, so that one is not
    // touched by this approval.
    approveFirstHeld(s, QString::fromLatin1(bank));
    bankFee(s, waha);
    s.on(5);
    saveService(s, {qatar, madar, "157", "1572100000110", "JONES/MARK MR", tipDoh, "USD", "380", "85"});
    saveService(s, {qatar, madar, "157", "1572100000110", "JONES/MARK MR", tipDoh, "USD", "380", "85", "RF"});
    note(s, settlements::NoteKind::Credit, nakheel, "30", "خصم خاص");
    pay(s, PartyKind::Vendor, qatar, bank, "LYD", Amount::fromInt(1200), false, "دفعة على الحساب");
    s.on(3);
    saveService(s, {libyan, nakheel, "148", "1482100000111", "SALEM/ALI MR", tipBen, "LYD", "140", "30"});
    // This window, day 33 to day 3, overlaps the first invoice's. Asking only for uninvoiced rows
    // is what keeps services from being billed twice.
    creditInvoice(s, nakheel, 30);
    receive(s, PartyKind::Customer, madar, dollarBox, "USD", Amount::fromInt(200), false, "دفعة نقدية");
    s.on(2);
    // An expense account is no party of the chart, so a Party is made on the spot with the account
    // number as both its number and its account.
    pay(s, PartyKind::Other, {expenses, "مصروفات المكتب", expenses, "LYD"}, mainBox, "LYD", Amount::fromInt(60),
        false, "صيانة الطابعة");
    // A group booking takes the agency past its debt limit; the clerk
    // confirms the sale.
    s.on(1);
    saveService(s, {libyan, waha, "", "H-2100115", "GROUP/WAHA", {}, "LYD", "3900", "0", "NW", 2,
                    "مجموعة عمرة - فندق مكة"});
    // Today: the day's sales, one of them paid in cash at the counter, a
    // cheque that waits for the bank, a ticket handed in and refunded, the
    // custody's spending settled, the month's claims, a bank fee.
    s.on(0);
    saveService(s, {turkish, waha, "235", "2352100000112", "HAMZA/YOUSEF MR", tipIst, "LYD", "1250", "260"});
    saveService(s, {qatar, madar, "157", "1572100000113", "DAVIS/LUCY MS", tipDoh, "USD", "640", "130"});
    saveService(s, {libyan, nakheel, "148", "1482100000114", "FARAJ/ADEL MR", tipBen, "LYD", "140", "30"});
    // Looks at today's sales only, so it must follow the nakheel ticket saved just above it.
    cashSale(s, nakheel);
    receive(s, PartyKind::Customer, waha, bank, "LYD", Amount::fromInt(800), true, "دفعة بصك");
    receive(s, PartyKind::Customer, nakheel, mainBox, "LYD", Amount::fromInt(250), false, "دفعة على الحساب");
    pay(s, PartyKind::Vendor, turkish, mainBox, "LYD", Amount::fromInt(500), false, "دفعة على الحساب");
    note(s, settlements::NoteKind::Debit, madar, "12", "رسوم تعديل حجز");
    note(s, settlements::NoteKind::Credit, waha, "20", "تعويض تأخير");
    // The airline and the ticket are passed apart here: 235 and 2100000108 together are the docno
    // 2352100000108 sold on day 12 and refunded in the next call.
    refundRequest(s, nakheel, "235", "2100000108", "NAJI/TAREK MR", "TIP-IST-TIP");
    saveService(s, {turkish, nakheel, "235", "2352100000108", "NAJI/TAREK MR", tipIst, "LYD", "1100", "240", "RF"});
    // Spent from under the custody's own number, which its payment drew.
    spendCustody(s, custody ? QString::number(custody->pettyId) : QString());
    serviceClaim(s, waha, 30);
    // Draws on the nakheel credit invoices of days 14 and 3, both inside its 30 days.
    invoiceClaim(s, nakheel, 30);
    bankFee(s, nakheel);
    return s.report;
}

} // namespace demo
