#include "refdata/NewEduLevel.h"

#include <QLineEdit>

vui::FormRef<TNewEduLevel> NewEduLevel;

TNewEduLevel::TNewEduLevel(QWidget* parent)
    : NameLookupForm(parent,
                     {"NewEduLevel", QStringLiteral("اضافة مستوى تعليمي"), personlookups::Kind::Education, QStringLiteral("المستوى التعليمي"), "edt2",
                      QStringLiteral("Education"), QStringLiteral("eduname"), QStringLiteral("EduEName"), QStringLiteral("المستوى التعليمي"), QStringLiteral("Education"),
                      false, true, false},
                     {{QStringLiteral("يجب ادخال المستوى التعليمي")}, QStringLiteral("تم اضافة هذا المستوى التعليمي  بنجاح"), QStringLiteral("تم تعديل هذا المستوى التعليمي بنجاح"), QStringLiteral("هل ترغب فعلاً في حذف هذا المستوى التعليمي"), QStringLiteral("تم الغاء هذا المستوى التعليمي بنجاح")})
{
    edt2 = english_;
}

TNewEduLevel::~TNewEduLevel() = default;

QString TNewEduLevel::listSql(bool) const
{
    return QStringLiteral("select eduid, eduname, EduEName from uxindx_education where Status = 1 order by eduid");
}
