/*
 * Sets up the education level form by handing NameLookupForm a description of its boxes and
 * columns and a set of messages. The query in listSql supplies the rows, and its column names are
 * the ones shape() gives, so both must be changed together.
 */
#include "refdata/NewEduLevel.h"

#include <QLineEdit>

vui::FormRef<TNewEduLevel> NewEduLevel;

namespace {

NameLookupForm::Shape shape()
{
    NameLookupForm::Shape s;
    s.formName = "NewEduLevel";
    s.title = QStringLiteral("اضافة مستوى تعليمي");
    s.kind = personlookups::Kind::Education;
    s.arabicCaption = QStringLiteral("المستوى التعليمي");
    s.englishBox = "edt2";
    s.englishCaption = QStringLiteral("Education");
    s.arabicColumn = QStringLiteral("eduname");
    s.englishColumn = QStringLiteral("EduEName");
    s.arabicHeading = QStringLiteral("المستوى التعليمي");
    s.englishHeading = QStringLiteral("Education");
    s.clearEnglishOnChange = false;
    s.englishKeyboard = true;
    s.focusOnShow = false;
    return s;
}

PersonLookupForm::Texts texts()
{
    // missing name, added, changed, delete question, deleted
    return {{QStringLiteral("يجب ادخال المستوى التعليمي")},
            QStringLiteral("تم اضافة هذا المستوى التعليمي  بنجاح"),
            QStringLiteral("تم تعديل هذا المستوى التعليمي بنجاح"),
            QStringLiteral("هل ترغب فعلاً في حذف هذا المستوى التعليمي"),
            QStringLiteral("تم الغاء هذا المستوى التعليمي بنجاح")};
}

} // namespace

TNewEduLevel::TNewEduLevel(QWidget* parent) : NameLookupForm(parent, shape(), texts())
{
    // The box belongs to the base form, which has finished its constructor by now; edt2 is a
    // second pointer to it.
    edt2 = english_;
}

TNewEduLevel::~TNewEduLevel() = default;

// The flag is ignored: the list has the same condition before and after a change.
QString TNewEduLevel::listSql(bool) const
{
    return QStringLiteral("select eduid, eduname, EduEName from uxindx_education where Status = 1 order by eduid");
}
