/*
 * Fills a drawing statement with the draws and texts that a voucher's rows refer to by variable,
 * and reads the numbers back from its answer. drawVoucherNumbers adds the serial and leaves the
 * rest to drawBoxNumber; the index it returns is the one drawnVoucher needs later. entryKept looks
 * an entry number up in the saved voucher row instead.
 */
#include "vouchers/core/VoucherNumbers.h"

#include <stdexcept>

namespace vouchers {

QString sixDigitsOf(const QString& variable)
{
    // The name goes into the SQL unquoted, so only a plain name may pass.
    if (!vdb::isSafeName(variable))
        throw std::invalid_argument("sixDigitsOf: the variable is no plain name");
    // LPAD cuts a text longer than its width, so the width grows with the number: 42 gives 000042,
    // while 1234567 stays whole.
    return QStringLiteral("LPAD(%1, GREATEST(6, CHAR_LENGTH(%1)), '0')").arg(variable);
}

int drawVoucherNumbers(const core::Context& ctx, ledger::DrawingStatement& statement, core::NumberSequence seq,
                       const QString& currency, const QString& box, int branch)
{
    // Taken before the append, so it is the serial's index even when the statement already holds
    // other draws.
    const int at = int(statement.draws.size());
    statement.draws << ledger::DrawingStatement::Draw{ledger::kDrawnSerial, QStringLiteral("BIGINT"),
                                                      core::serialStatement(ledger::kDrawnSerial)};
    // The kept serial is 0 because the serial was just added as a draw; a text under the same
    // variable would define it twice.
    drawBoxNumber(ctx, statement, seq, currency, box, 0, branch);
    return at;
}

int drawBoxNumber(const core::Context& ctx, ledger::DrawingStatement& statement, core::NumberSequence seq,
                  const QString& currency, const QString& box, qint64 keptSerial, int branch)
{
    if (keptSerial > 0)
        statement.texts << ledger::DrawingStatement::Text{ledger::kDrawnSerial, QString::number(keptSerial)};
    // Counts draws only: a kept serial is a text and does not shift this index.
    const int at = int(statement.draws.size());
    statement.draws << ledger::DrawingStatement::Draw{
        kDrawnBoxNo, QStringLiteral("BIGINT"),
        core::drawStatement(ctx, seq, core::NumberScope::cashAccount(branch > 0 ? branch : ctx.officeId, currency.trimmed(), box.trimmed()),
                            kDrawnBoxNo)};
    // The document number below is built from this variable, so this text is added first. Box
    // 111011001 with number 42 ends as 111011001-000042.
    statement.texts << ledger::DrawingStatement::Text{kDrawnSixDigits, sixDigitsOf(kDrawnBoxNo)};
    statement.texts << ledger::DrawingStatement::Text{
        ledger::kDrawnDocno,
        QStringLiteral("CONCAT(%1, %2)").arg(ctx.company().quote(box.trimmed() + QLatin1Char('-')), kDrawnSixDigits)};
    // Rows that cannot be found again without their numbers.
    statement.numbersOnlyInAnswer = true;
    return at;
}

ledger::DrawingStatement::Text numberedText(const core::Context& ctx, const QString& variable, const QString& prefix)
{
    // Refers to the six digits text, so it belongs in a statement that drawBoxNumber has filled.
    return {variable, QStringLiteral("CONCAT(%1, %2)").arg(ctx.company().quote(prefix), kDrawnSixDigits)};
}

ledger::EntryKey entryKept(const core::Context& ctx, const QString& table, qint64 seqsn, const QString& mon,
                           const QString& yr)
{
    // The table name is pasted into the query, so nothing but these two names gets that far.
    if (table != QLatin1String("receipt") && table != QLatin1String("paidout"))
        throw std::invalid_argument("entryKept: a voucher table");
    vdb::Query q(ctx.company());
    q.setSql(QStringLiteral("SELECT invoce_no FROM %1 WHERE seqsn = :s").arg(table));
    q.bind(QStringLiteral("s"), seqsn);
    q.open();
    // Only the entry number is read; the month and year are the caller's, handed back unchanged.
    return {q.field(0).asInt64(), mon, yr};
}

DrawnVoucher drawnVoucher(const QList<qint64>& drawn, int at, const QString& box)
{
    DrawnVoucher v;
    // Both numbers must be there: with `at` 0 the list needs two entries. Otherwise the result
    // keeps its zeros and an empty document number.
    if (at < 0 || drawn.size() < at + 2)
        return v;
    v.serial = drawn[at];
    v.number = drawn[at + 1];
    v.docno = box.trimmed() + QLatin1Char('-') + core::sixDigits(v.number);
    return v;
}

} // namespace vouchers
