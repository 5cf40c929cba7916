// The two editors of the pilgrimage menu's code lists: a list edited in
// place (names typed over in their cells), boxes to add a code with its
// name, and a delete of the row under the list's cursor.
#pragma once

#include "refdata/core/Pilgrimage.h"
#include "shell/RefListForm.h"

class UmCodeListForm : public RefListForm {
    Q_OBJECT
public:
    vui::Grid* DBGrid1;  // names edited in place
    QLineEdit* E1;       // code
    QLineEdit* E2;       // name
    QPushButton* B1;     // "جديد"
    QPushButton* B2;     // "تعديل"
    QPushButton* B3;     // "حذف"
    QPushButton* B4;     // "خروج"

    void openGrid() override;
    void B1Click();
    // Writes a name still being typed in its cell, then confirms.
    void B2Click();
    void B3Click();
    void B4Click();

protected:
    UmCodeListForm(QWidget* parent, const QString& name, const QString& title, pilgrimage::List list,
                   const QString& nameCaption, const QString& nameHeading);
    void FormShow() override;

private:
    // Ends an edit open in the list by writing it; false when the server
    // refused the value (the operator has seen why).
    bool commitOpenEdit();
    pilgrimage::List list_;
};
