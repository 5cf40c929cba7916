/*
 * Sets up the titles form by giving NameLookupForm its boxes, columns and messages. The query in
 * listSql has to select the columns named in shape(), titleName and titleEName.
 */
#include "refdata/NewTitle.h"

#include <QLineEdit>

vui::FormRef<TNewTitle> NewTitle;

namespace {

NameLookupForm::Shape shape()
{
    NameLookupForm::Shape s;
    s.formName = "NewTitle";
    s.title = QStringLiteral("اضافة صفة");
    s.kind = personlookups::Kind::Titles;
    s.arabicCaption = QStringLiteral("الصفة");
    s.englishBox = "edt1";
    s.englishCaption = QStringLiteral("Title");
    s.arabicColumn = QStringLiteral("titleName");
    s.englishColumn = QStringLiteral("titleEName");
    s.arabicHeading = QStringLiteral("الصفة");
    s.englishHeading = QStringLiteral("Title");
    s.clearEnglishOnChange = true;
    s.englishKeyboard = false;
    s.focusOnShow = true;
    return s;
}

PersonLookupForm::Texts texts()
{
    // missing name, added, changed, delete question, deleted
    return {{QStringLiteral("يجب ادخال اسم الصفة")},
            QStringLiteral("تم اضافة هذه الصفة  بنجاح"),
            QStringLiteral("تم تعديل هذه الصفة  بنجاح"),
            QStringLiteral("هل ترغب فعلاً في حذف هذه الصفة"),
            QStringLiteral("تم الغاء هذه الصفة  بنجاح")};
}

} // namespace

TNewTitle::TNewTitle(QWidget* parent) : NameLookupForm(parent, shape(), texts())
{
    // A second pointer to the base form's English box, which exists once the base constructor has
    // run.
    edt1 = english_;
}

TNewTitle::~TNewTitle() = default;

// The flag is ignored: one list serves before and after a change. Row 1 is kept out by its key,
// whatever its status.
QString TNewTitle::listSql(bool) const
{
    return QStringLiteral("select titleid, titleName, titleEName from uxindx_titles where titleid <> 1 and Status = 1 order by titleid");
}
