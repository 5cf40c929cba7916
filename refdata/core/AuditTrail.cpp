/*
 * Supplies the operation names for service changes and runs the two lookups in the traceop table.
 * One lookup filters by date and optional fields, the other finds the rows of one operation by
 * usn. Both rebuild the caller's query from nothing and leave it open, so the caller reads the
 * rows from the same object.
 */
#include "refdata/core/AuditTrail.h"

namespace audittrail {

const QStringList& serviceModificationOperations()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList texts{
        QStringLiteral("تعديل العميل"),       QStringLiteral("تعديل المزود"),
        QStringLiteral("تعديل TR"),           QStringLiteral("تعديل التاريخ"),
        QStringLiteral("تعديل نوع الخدمة"),   QStringLiteral("تعديل ر.المستند"),
        QStringLiteral("تعديل ش.الناقلة"),    QStringLiteral("تعديل الحالة"),
        QStringLiteral("تعديل العمر"),        QStringLiteral("تعديل الاسم"),
        QStringLiteral("تعديل من تاريخ"),     QStringLiteral("تعديل الى تاريخ"),
        QStringLiteral("تعديل البيان"),       QStringLiteral("تعديل رقم الحجز"),
        QStringLiteral("تعديل الملاحظات"),    QStringLiteral("تعديل رمز الموظف"),
        QStringLiteral("تعديل عملة المزود"),  QStringLiteral("تعديل الاساسي"),
        QStringLiteral("تعديل الضرائب"),      QStringLiteral("تعديل ع.مزود"),
        QStringLiteral("تعديل نوع ع.المزود"), QStringLiteral("تعديل ت.من المزود"),
        QStringLiteral("تعديل نوع ت.المزود"), QStringLiteral("تعديل مبلغ ثابت"),
        QStringLiteral("تعديل اضافي عميل"),   QStringLiteral("تعديل نوع اضافي عميل"),
        QStringLiteral("تعديل ت. للعميل"),    QStringLiteral("تعديل نوع ت. عميل"),
        QStringLiteral("تعديل عملة بيع"),     QStringLiteral("تعديل سعر صرف"),
        QStringLiteral("تعديل اضافي عملة بيع"), QStringLiteral("تعديل تخفيض عملة بيع"),
    };
    return texts;
}

void openSearch(vdb::Query& q, const Filter& filter)
{
    // The query may have been used before. Its old text and parameters must go, or a leftover f3
    // would have no place in the new text.
    q.close();
    q.clear();
    q.clearParams();
    q.add(QStringLiteral("select ") + kColumns + QStringLiteral(" from traceop"));
    // Both ends of the range are included.
    q.add(QStringLiteral("where XDATE >= :d1 and XDate <= :d2"));
    q.bind(QStringLiteral("d1"), filter.from);
    q.bind(QStringLiteral("d2"), filter.to);
    // A typed '%' or '_' is looked for as itself, not as a wildcard.
    auto like = [&q](const std::optional<QString>& text, const char* column, const char* param) {
        if (!text)
            return;
        q.add(QStringLiteral("and %1 LIKE :%2").arg(QLatin1String(column), QLatin1String(param)));
        q.bind(QLatin1String(param), vdb::likeContaining(*text));
    };
    auto equal = [&q](const std::optional<QString>& text, const char* column, const char* param) {
        if (!text)
            return;
        q.add(QStringLiteral("and %1 = :%2").arg(QLatin1String(column), QLatin1String(param)));
        q.bind(QLatin1String(param), *text);
    };
    // With only operation and workstation set, the text gains "and operation LIKE :f1" and "and pc
    // = :f6".
    like(filter.operation, "operation", "f1");
    like(filter.details, "details", "f2");
    like(filter.more1, "more1", "f3");
    equal(filter.operatorSign, "opid", "f4");
    like(filter.more2, "more2", "f5");
    equal(filter.workstation, "pc", "f6");
    q.add(QStringLiteral("order by sn"));
    q.open();
}

bool openOperation(vdb::Query& q, qint64 seqsn)
{
    // For 0 the query is left untouched, so the caller must check the result before reading q.
    // True means the query was opened, even if it found no rows.
    if (seqsn == 0)
        return false;
    q.close();
    q.clear();
    q.clearParams();
    q.add(QStringLiteral("select ") + kColumns + QStringLiteral(" from traceop where usn = :x1 order by sn"));
    q.bind(QStringLiteral("x1"), seqsn);
    q.open();
    return true;
}

} // namespace audittrail
