#include "refdata/NewTitle.h"

#include <QLineEdit>

vui::FormRef<TNewTitle> NewTitle;

TNewTitle::TNewTitle(QWidget* parent)
    : NameLookupForm(parent,
                     {"NewTitle", QStringLiteral("اضافة صفة"), personlookups::Kind::Titles, QStringLiteral("الصفة"), "edt1",
                      QStringLiteral("Title"), QStringLiteral("titleName"), QStringLiteral("titleEName"), QStringLiteral("الصفة"), QStringLiteral("Title"),
                      true, false, true},
                     {{QStringLiteral("يجب ادخال اسم الصفة")}, QStringLiteral("تم اضافة هذه الصفة  بنجاح"), QStringLiteral("تم تعديل هذه الصفة  بنجاح"), QStringLiteral("هل ترغب فعلاً في حذف هذه الصفة"), QStringLiteral("تم الغاء هذه الصفة  بنجاح")})
{
    edt1 = english_;
}

TNewTitle::~TNewTitle() = default;

QString TNewTitle::listSql(bool) const
{
    return QStringLiteral("select titleid, titleName, titleEName from uxindx_titles where titleid <> 1 and Status = 1 order by titleid");
}
