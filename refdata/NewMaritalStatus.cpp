/*
 * Sets up the marital status form from a description of its boxes and columns and a set of
 * messages, both handed to NameLookupForm. The query in listSql selects the columns that shape()
 * names, so a renamed column has to be changed in both places.
 */
#include "refdata/NewMaritalStatus.h"

#include <QLineEdit>

vui::FormRef<TNewMaritalStatus> NewMaritalStatus;

namespace {

NameLookupForm::Shape shape()
{
    NameLookupForm::Shape s;
    s.formName = "NewMaritalStatus";
    s.title = QStringLiteral("اضافة الحالة الاجتماعية");
    s.kind = personlookups::Kind::MaritalStatus;
    s.arabicCaption = QStringLiteral("الحالة الاجتماعية");
    s.englishBox = "edt2";
    s.englishCaption = QStringLiteral("Marital Status");
    s.arabicColumn = QStringLiteral("MaritalStatus");
    s.englishColumn = QStringLiteral("EMaritalStatus");
    s.arabicHeading = QStringLiteral("الحالة الاجتماعية ");
    s.englishHeading = QStringLiteral("Marital Status");
    s.clearEnglishOnChange = false;
    s.englishKeyboard = true;
    s.focusOnShow = false;
    return s;
}

PersonLookupForm::Texts texts()
{
    // missing name, added, changed, delete question, deleted
    return {{QStringLiteral("يجب ادخال اسم الحالة الاجتماعية")},
            QStringLiteral("تم اضافة هذه الحالة  بنجاح"),
            QStringLiteral("تم تعديل هذه الحالة الاجتماعية بنجاح"),
            QStringLiteral("هل ترغب فعلاً في حذف هذه الحالة الاجتماعية"),
            QStringLiteral("تم الغاء هذه الحالة الاجتماعية بنجاح")};
}

} // namespace

TNewMaritalStatus::TNewMaritalStatus(QWidget* parent) : NameLookupForm(parent, shape(), texts())
{
    // Points at the English box the base constructor made, so this line has to stay in the
    // constructor's body.
    edt2 = english_;
}

TNewMaritalStatus::~TNewMaritalStatus() = default;

// The flag is ignored, as both cases use the same list. Row 1 is left out by its key, whatever its
// status.
QString TNewMaritalStatus::listSql(bool) const
{
    return QStringLiteral("select msid, MaritalStatus, EMaritalStatus from uxindx_maritalstatus where msid <> 1 and Status = 1 order by msid");
}
