#include "refdata/NewSponser.h"

#include <QLineEdit>

vui::FormRef<TNewSponser> NewSponser;

TNewSponser::TNewSponser(QWidget* parent)
    : NameLookupForm(parent,
                     {"NewSponser", QStringLiteral("اضافة صلة قرابة"), personlookups::Kind::Relations, QStringLiteral("صلة القرابة"), nullptr,
                      QStringLiteral(""), QStringLiteral("RelationName"), QStringLiteral(""), QStringLiteral("اسم صلة القرابة"), QStringLiteral(""),
                      true, false, true},
                     {{QStringLiteral("يجب ادخال اسم صلة القرابة")}, QStringLiteral("تم اضافة هذه الصلة  بنجاح"), QStringLiteral("تم تعديل هذه الصلة  بنجاح"), QStringLiteral("هل ترغب فعلاً في حذف هذه الصلة"), QStringLiteral("تم الغاء هذه الصلة  بنجاح")})
{
}

TNewSponser::~TNewSponser() = default;

QString TNewSponser::listSql(bool afterChange) const
{
    // Rows of another status than 0 and 1 are listed until the first change.
    return afterChange ? QStringLiteral("select relationid, RelationName from uxindx_relations where Status = 1"
                                        " order by relationid")
                       : QStringLiteral("select relationid, RelationName from uxindx_relations where Status <> 0"
                                        " order by relationid");
}
