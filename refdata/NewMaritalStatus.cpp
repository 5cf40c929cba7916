#include "refdata/NewMaritalStatus.h"

#include <QLineEdit>

vui::FormRef<TNewMaritalStatus> NewMaritalStatus;

TNewMaritalStatus::TNewMaritalStatus(QWidget* parent)
    : NameLookupForm(parent,
                     {"NewMaritalStatus", QStringLiteral("اضافة الحالة الاجتماعية"), personlookups::Kind::MaritalStatus, QStringLiteral("الحالة الاجتماعية"), "edt2",
                      QStringLiteral("Marital Status"), QStringLiteral("MaritalStatus"), QStringLiteral("EMaritalStatus"), QStringLiteral("الحالة الاجتماعية "), QStringLiteral("Marital Status"),
                      false, true, false},
                     {{QStringLiteral("يجب ادخال اسم الحالة الاجتماعية")}, QStringLiteral("تم اضافة هذه الحالة  بنجاح"), QStringLiteral("تم تعديل هذه الحالة الاجتماعية بنجاح"), QStringLiteral("هل ترغب فعلاً في حذف هذه الحالة الاجتماعية"), QStringLiteral("تم الغاء هذه الحالة الاجتماعية بنجاح")})
{
    edt2 = english_;
}

TNewMaritalStatus::~TNewMaritalStatus() = default;

QString TNewMaritalStatus::listSql(bool) const
{
    return QStringLiteral("select msid, MaritalStatus, EMaritalStatus from uxindx_maritalstatus where msid <> 1 and Status = 1 order by msid");
}
