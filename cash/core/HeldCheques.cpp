#include "cash/core/HeldCheques.h"

#include "ledger/core/HeldRows.h"
#include "platform/db/Db.h"
#include "shell/core/Audit.h"
#include "shell/core/FaultHook.h"
#include "shell/core/Lookups.h"
#include "shell/core/Numbers.h"
#include "shell/core/SaveRun.h"
#include "shell/core/Text.h"

#include <functional>
#include <optional>

namespace cash {

using money::Amount;

namespace {

using R = core::Outcome<>;

const QString kDay = QStringLiteral("dd/MM/yyyy");

// The receipt as it stands, read under its lock.
struct LockedReceipt {
    bool found = false;
    bool voided = false;
    bool held = false;
    QString box, party;
    qint64 number = 0, seqsn = 0;
    int officeId = 0;
};

LockedReceipt lockReceipt(const core::Context& ctx, qint64 sn)
{
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT xstatus, chqflg, TRIM(IFNULL(fracc, '')), receiptno, officeid, "
                            "TRIM(IFNULL(toacc, '')), IFNULL(seqsn, 0) FROM receipt WHERE sn = :sn FOR UPDATE"));
    q.bind(QStringLiteral("sn"), sn);
    q.open();
    LockedReceipt r;
    if (q.eof())
        return r;
    r.found = true;
    r.voided = q.field(0).asString().trimmed() == QLatin1String("VO");
    r.held = q.field(1).asInteger() != 0;
    r.box = q.field(2).asString();
    r.number = q.field(3).asInt64();
    r.officeId = q.field(4).asInteger();
    r.party = q.field(5).asString();
    r.seqsn = q.field(6).asInt64();
    return r;
}

// One customer's number whatever zeros its text carries.
bool sameParty(const QString& a, const QString& b)
{
    bool na = false, nb = false;
    const qint64 x = a.trimmed().toLongLong(&na), y = b.trimmed().toLongLong(&nb);
    return na && nb ? x == y : a.trimmed() == b.trimmed();
}

// The mark on every row of the voucher, then on the receipt, and the audit
// row: one transaction, decided on the receipt as it stands.
// The receipt's own row is locked first, at its first read, and then its
// rows in the order every writer of the receipt takes them (its change,
// void and move to another box lock the receipt, then its party's ledger
// rows, then its journal lines; a settlement locks ledger rows alone):
// customer ledger, vendor ledger, journal (ledger::markHeldRows), each by
// its keys. A receipt voided or moved to another box since the list was
// shown is refused before any row of it is taken: its rows left behind
// share the serial of the receipt as it stands now, whose change, void or
// move takes them (by that serial) after its own journal lines, and an
// approval that went on to them from the old receipt met such a save in a
// circle.
R setMark(const core::Context& ctx, const HeldCheque& row, bool held, const QString& done,
          const std::function<void()>& audit)
{
    return core::saveInTransaction<R>(ctx.company(), [&] {
        const LockedReceipt now = lockReceipt(ctx, row.sn);
        if (!now.found || now.voided || now.box != row.fracc.trimmed() || now.number != row.receiptNo ||
            now.officeId != row.officeId || now.seqsn != row.seqsn)
            core::rollBackWith(R::refuse(
                HeldRefusal::Changed,
                QStringLiteral("الايصال %1 ملغي او منقول الى خزينة اخرى، لا يمكن اعتماد صكه او الغاء اعتماده. "
                               "اعرض القائمة من جديد")
                    .arg(row.docno()),
                {}, core::Severity::Error));
        if (!sameParty(now.party, row.toacc))
            core::rollBackWith(R::refuse(HeldRefusal::Changed,
                                         QStringLiteral("تم تغيير جهة الايصال %1 من مستخدم آخر بعد عرض القائمة، وهي "
                                                        "الآن الجهة %2، اعرض القائمة من جديد")
                                             .arg(row.docno(), now.party),
                                         {}, core::Severity::Error));
        // Approved or withdrawn by another workstation since.
        if (now.held == held)
            core::rollBackWith(R::refuse(HeldRefusal::Already, held ? QStringLiteral("هذه المعاملة غير معتمدة اصلاً")
                                                                    : QStringLiteral("هذه المعاملة معتمدة سابقاً")));
        ledger::markHeldRows(ctx, {row.docno(), row.seqsn > 0 ? QVariant(row.seqsn) : QVariant(), 4, row.date},
                             row.officeId, held);
        core::faultPoint("receipt");
        vdb::Query q(ctx.company());
        q.setSql(QStringLiteral("UPDATE receipt SET chqflg = :held WHERE sn = :sn"));
        q.bind(QStringLiteral("held"), held ? 1 : 0).bind(QStringLiteral("sn"), row.sn);
        q.exec();
        core::faultPoint("traceop");
        audit();
        R r = R::done({}, done);
        r.severity = core::Severity::Confirmation;
        return r;
    });
}

// A cheque of a box the operator may not see is neither listed for him nor
// acted on.
std::optional<R> noRight(const core::Context& ctx, const HeldCheque& row)
{
    if (core::MaySeeCasa(ctx, row.fracc))
        return std::nullopt;
    return R::refuse(HeldRefusal::NoRight, QStringLiteral("انت غير مخول بالعمل على هذه الخزينة او المصرف"), {},
                     core::Severity::Error);
}

} // namespace

QString HeldCheque::docno() const { return fracc.trimmed() + QLatin1Char('-') + core::sixDigits(receiptNo); }

QVector<HeldCheque> listHeldCheques(const core::Context& ctx, const HeldSelection& s)
{
    const QString dateColumn = s.by == HeldDates::Due ? QStringLiteral("a.duedate") : QStringLiteral("a.xdate");
    vdb::Query q(ctx.company());
    q.add(QStringLiteral("SELECT b.Agency, a.xdate, a.duedate, a.receiptno, a.toacc, a.fracc, a.officeid, a.xcurr, "
                         "a.Bank, a.clientBankAccno, a.Chequeno, a.xmoney, a.Name, a.description, a.PType, a.glaccno, "
                         "c.chqflg, a.seqsn, a.sn FROM receipt a"));
    // The customer by his number, whatever zeros the voucher's text carries.
    q.add(QStringLiteral(" INNER JOIN agencies b ON b.agencyid = ") + vtext::partyNumberSql(QStringLiteral("a.toacc")));
    // Its customer-ledger row: the customer, the account currency, the
    // branch and the document number (the serial too, when both carry one).
    q.add(QStringLiteral(" INNER JOIN agentmove c ON a.toacc = c.agentid AND a.toxcurr = c.xcurr AND "
                         "a.officeid = c.genofficeid AND c.docno = CONCAT(a.fracc, '-', LPAD(a.receiptno, 6, '0')) "
                         "AND (c.seqsn = a.seqsn OR COALESCE(c.seqsn, 0) = 0 OR COALESCE(a.seqsn, 0) = 0)"));
    // A voided receipt (voided itself, or left behind by its move to another
    // box, whose new receipt is listed) holds no cheque to approve.
    q.add(QStringLiteral(" WHERE a.ptype <> 0 AND NOT (a.xstatus <=> 'VO') AND c.srvcode = 4 AND ") + dateColumn +
          QStringLiteral(" >= :d1 AND ") + dateColumn + QStringLiteral(" <= :d2"));
    q.bind(QStringLiteral("d1"), s.from).bind(QStringLiteral("d2"), s.to);
    if (!s.customerAccount.isEmpty()) {
        q.add(QStringLiteral(" AND a.glaccno = :acc"));
        q.bind(QStringLiteral("acc"), s.customerAccount);
    }
    if (!s.box.isEmpty()) {
        q.add(QStringLiteral(" AND a.fracc = :box"));
        q.bind(QStringLiteral("box"), s.box);
    }
    core::SeenCasasOnly(ctx, q, QStringLiteral("a.fracc"));
    if (s.shown == HeldShown::Approved)
        q.add(QStringLiteral(" AND c.chqflg = 0"));
    else if (s.shown == HeldShown::Held)
        q.add(QStringLiteral(" AND c.chqflg <> 0"));
    q.add(QStringLiteral(" ORDER BY ") + dateColumn + QStringLiteral(", a.receiptno, a.sn"));
    q.open();
    QVector<HeldCheque> out;
    for (; !q.eof(); q.next()) {
        HeldCheque h;
        h.customerName = q.field(0).asString();
        h.date = q.field(1).asDate();
        h.dueDate = q.field(2).asDate();
        h.receiptNo = q.field(3).asInt64();
        h.toacc = q.field(4).asString().trimmed();
        h.fracc = q.field(5).asString().trimmed();
        h.officeId = q.field(6).asInteger();
        h.currency = q.field(7).asString().trimmed();
        h.bank = q.field(8).asString();
        h.clientBankAccno = q.field(9).asString();
        h.chequeNo = q.field(10).asString();
        h.xmoney = Amount::of(q.field(11));
        h.name = q.field(12).asString();
        h.description = q.field(13).asString();
        h.payType = q.field(14).asInteger();
        h.glaccno = q.field(15).asString().trimmed();
        h.held = q.field(16).asInteger() != 0;
        h.seqsn = q.field(17).asInt64();
        h.sn = q.field(18).asInt64();
        out.append(h);
    }
    core::WriteTrace(ctx, QStringLiteral("الصكوك المعلقة"), s.boxText, s.from.toString(kDay), s.to.toString(kDay),
                     QStringLiteral("0"));
    return out;
}

core::Outcome<> approveCheque(const core::Context& ctx, const HeldCheque& row)
{
    if (const std::optional<R> refused = noRight(ctx, row))
        return *refused;
    if (!row.held)
        return R::refuse(HeldRefusal::Already, QStringLiteral("هذه المعاملة معتمدة سابقاً"));
    const core::Context* c = &ctx;
    return R::ask(QStringLiteral("هل ترغب فعلاً في اعتماد الصك في حساب الجهة"), [c, row](bool yes) {
        if (!yes)
            return R::refuse(HeldRefusal::Declined, QString());
        return setMark(*c, row, false, QStringLiteral("تم اعتماد هذه المعاملة بنجاح"), [c, &row] {
            core::WriteTrace(*c, QStringLiteral("اعتماد صكوك"), row.docno(), row.currency,
                             QString::number(row.officeId), QStringLiteral("0"));
        });
    });
}

core::Outcome<> withdrawApproval(const core::Context& ctx, const HeldCheque& row)
{
    if (const std::optional<R> refused = noRight(ctx, row))
        return *refused;
    if (row.held)
        return R::refuse(HeldRefusal::Already, QStringLiteral("هذه المعاملة غير معتمدة اصلاً"));
    const core::Context* c = &ctx;
    return R::ask(QStringLiteral("هل ترغب فعلاً في الغاء اعتماد هذه المعاملة"), [c, row](bool yes) {
        if (!yes)
            return R::refuse(HeldRefusal::Declined, QString());
        return setMark(*c, row, true, QStringLiteral("تم الغاء اعتماد هذه المعاملة بنجاح"), [c, &row] {
            core::WriteTrace(*c, QStringLiteral("الغاء اعتماد"), QStringLiteral("المعاملات المصرفية"), row.docno(),
                             row.currency, QString::number(row.officeId));
        });
    });
}

QStringList heldExportHeaders()
{
    return {QStringLiteral("Date"),      QStringLiteral("Due Date"),          QStringLiteral("receiptNo"),
            QStringLiteral("Amount"),    QStringLiteral("To Acc"),            QStringLiteral("From Acc"),
            QStringLiteral("Office ID"), QStringLiteral("Curr"),              QStringLiteral("Bank"),
            QStringLiteral("client Bank Accno"), QStringLiteral("Cheque No"), QStringLiteral("Name"),
            QStringLiteral("description"), QStringLiteral("Pay Type"),        QStringLiteral("GL AccNo"),
            QStringLiteral("Chq Flag")};
}

QVariantList heldExportRow(const HeldCheque& h, int places)
{
    return {h.date.toString(kDay),
            h.dueDate.toString(kDay),
            QString::number(h.receiptNo),
            h.xmoney.rounded(places).toString(),
            h.toacc,
            h.fracc,
            QString::number(h.officeId),
            h.currency,
            h.bank,
            h.clientBankAccno,
            h.chequeNo,
            h.name,
            h.description,
            QString::number(h.payType),
            h.glaccno,
            h.held ? QStringLiteral("True") : QStringLiteral("False")};
}

} // namespace cash
