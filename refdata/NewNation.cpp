/*
 * Keeps countries together with their nationality, using six boxes of its own in place of the name
 * pair that NameLookupForm offers. PersonLookupForm is given the messages and the list query, and
 * the overrides here move data between a grid row, the boxes and an Entry. The order code,
 * country, nationality links the messages in the constructor to requiredBox, so the two have to
 * change together.
 */
#include "refdata/NewNation.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Handlers.h"

#include <QLineEdit>
#include <QPushButton>

vui::FormRef<TNewNation> NewNation;

// The three messages for a missing value stand in the order code, country, nationality;
// requiredBox counts them from 1.
TNewNation::TNewNation(QWidget* parent)
    : PersonLookupForm(parent, QStringLiteral("NewNation"), QStringLiteral("اضافة دولة و جنسية"),
                       personlookups::Kind::Countries,
                       {{QStringLiteral("يجب ادخال الرمز"), QStringLiteral("يجب ادخال الدولة"),
                         QStringLiteral("يجب ادخال الجنسية")},
                        QStringLiteral("تم اضافة هذه الجنسية  بنجاح"),
                        QStringLiteral("تم تعديل هذه الجنسية  بنجاح"),
                        QStringLiteral("هل ترغب فعلاً في حذف هذه الجنسية"),
                        QStringLiteral("تم الغاء هذه الجنسية  بنجاح")})
{
    // Six captions for the columns that follow Countryid in listSql, in the same order.
    addGridWithCaptions({QStringLiteral("الرقم الدولي"), QStringLiteral("الدولة"), QStringLiteral("الدولة بالانجليزي"),
                         QStringLiteral("الرمز2"), QStringLiteral("الرمز3"), QStringLiteral("الجنسية")});
    QGridLayout* boxes = addBoxes();
    edtCode = lineEdit("edtCode", 3);
    edtCode->setToolTip(QStringLiteral("الكود الدولي"));
    edtCountry = lineEdit("edtCountry", 75);
    edtCountryEn = lineEdit("edtCountryEn", 75);
    edtalpha2 = lineEdit("edtalpha2", 2);
    edtalpha3 = lineEdit("edtalpha3", 3);
    edtNation = lineEdit("edtNation", 75);
    addLabelled(boxes, 0, QStringLiteral("الرقم الدولي"), edtCode);
    addLabelled(boxes, 1, QStringLiteral("الدولة"), edtCountry);
    addLabelled(boxes, 2, QStringLiteral("الدولة بالانجليزية"), edtCountryEn);
    addLabelled(boxes, 3, QStringLiteral("الرمز2"), edtalpha2);
    addLabelled(boxes, 4, QStringLiteral("الرمز3"), edtalpha3);
    addLabelled(boxes, 5, QStringLiteral("الجنسية"), edtNation);
    addButtons();

    reflist::arabicBox(edtCountry);
    reflist::arabicBox(edtNation);
    reflist::englishBox(edtCountryEn);
    reflist::englishBox(edtalpha2);
    reflist::englishBox(edtalpha3);
    // The letter codes turn to capitals when their box is left, so "sa" becomes "SA".
    for (QLineEdit* box : {edtalpha2, edtalpha3})
        vui::onExit(box, [box] { box->setText(box->text().toUpper()); });
    reflist::enterMovesOn({edtCode, edtCountry, edtCountryEn, edtalpha2, edtalpha3, edtNation, B1});
}

TNewNation::~TNewNation() = default;

QString TNewNation::listSql(bool) const
{
    return QStringLiteral("select Countryid, InterCode, Countryname, CountryEname, Code2, Code3, Nation"
                          " from uxindx_countries where Status = 1 order by Countryid");
}

personlookups::Entry TNewNation::fromBoxes() const
{
    // The boxes hold no row key, so the first value is 0. The rest follows the order of Entry and
    // not that of the form: the code comes after both country names.
    return {0, edtCountry->text(), edtCountryEn->text(), edtCode->text(), edtalpha2->text(), edtalpha3->text(),
            edtNation->text()};
}

// Cells are read by column name, so the order in listSql may change but the names may not.
void TNewNation::fillBoxes(int row)
{
    edtCode->setText(DBGrid1->value(row, QStringLiteral("InterCode")).toString());
    edtCountry->setText(DBGrid1->value(row, QStringLiteral("Countryname")).toString());
    edtCountryEn->setText(DBGrid1->value(row, QStringLiteral("CountryEname")).toString());
    edtalpha2->setText(DBGrid1->value(row, QStringLiteral("Code2")).toString());
    edtalpha3->setText(DBGrid1->value(row, QStringLiteral("Code3")).toString());
    edtNation->setText(DBGrid1->value(row, QStringLiteral("Nation")).toString());
}

QWidget* TNewNation::requiredBox(int which) const
{
    // 2 gives the country and 3 the nationality; 1, like any other number, falls to the code box.
    return which == 2 ? edtCountry : which == 3 ? edtNation : edtCode;
}

// The three required boxes are emptied in each case; the other three only when the cause is not a
// delete.
void TNewNation::clearBoxes(After after)
{
    edtCode->clear();
    edtCountry->clear();
    edtNation->clear();
    // A delete leaves the English name and the letter codes for the next entry.
    if (after == After::Delete)
        return;
    edtCountryEn->clear();
    edtalpha2->clear();
    edtalpha3->clear();
}

void TNewNation::focusFirst() { edtCode->setFocus(); }
