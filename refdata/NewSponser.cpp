/*
 * Sets up the kinship form on NameLookupForm for a lookup with a single name. The English parts of
 * shape() are empty, and listSql accordingly selects just the key and the Arabic name.
 */
#include "refdata/NewSponser.h"

#include <QLineEdit>

vui::FormRef<TNewSponser> NewSponser;

namespace {

NameLookupForm::Shape shape()
{
    NameLookupForm::Shape s;
    s.formName = "NewSponser";
    s.title = QStringLiteral("اضافة صلة قرابة");
    s.kind = personlookups::Kind::Relations;
    s.arabicCaption = QStringLiteral("صلة القرابة");
    // No English box is asked for, which is why this class keeps no pointer to one and its
    // constructor body is empty.
    s.englishBox = nullptr;
    s.englishCaption = QStringLiteral("");
    s.arabicColumn = QStringLiteral("RelationName");
    s.englishColumn = QStringLiteral("");
    s.arabicHeading = QStringLiteral("اسم صلة القرابة");
    s.englishHeading = QStringLiteral("");
    s.clearEnglishOnChange = true;
    s.englishKeyboard = false;
    s.focusOnShow = true;
    return s;
}

PersonLookupForm::Texts texts()
{
    // missing name, added, changed, delete question, deleted
    return {{QStringLiteral("يجب ادخال اسم صلة القرابة")},
            QStringLiteral("تم اضافة هذه الصلة  بنجاح"),
            QStringLiteral("تم تعديل هذه الصلة  بنجاح"),
            QStringLiteral("هل ترغب فعلاً في حذف هذه الصلة"),
            QStringLiteral("تم الغاء هذه الصلة  بنجاح")};
}

} // namespace

TNewSponser::TNewSponser(QWidget* parent) : NameLookupForm(parent, shape(), texts())
{
}

TNewSponser::~TNewSponser() = default;

// A row with status 2 passes the first condition (2 <> 0) but not the later one (2 = 1), so it
// drops out of the list after a change. A row whose status is NULL meets neither.
QString TNewSponser::listSql(bool afterChange) const
{
    // Rows of another status than 0 and 1 are listed until the first change.
    return afterChange ? QStringLiteral("select relationid, RelationName from uxindx_relations where Status = 1"
                                        " order by relationid")
                       : QStringLiteral("select relationid, RelationName from uxindx_relations where Status <> 0"
                                        " order by relationid");
}
