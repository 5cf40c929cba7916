// The tag editor: tags in three categories, each with a number, a name and a
// colour. A tag is changed by deleting it (it comes back into the boxes)
// and adding it again.
#pragma once

#include "shell/RefListForm.h"

class QComboBox;

class TAdd_tags : public RefListForm {
    Q_OBJECT
public:
    explicit TAdd_tags(QWidget* parent = nullptr);
    ~TAdd_tags() override;

    vui::Grid* DBGrid1;   // every tag by category and number, read-only
    QComboBox* cbb1;      // "فئة الوسم": the three categories
    QLineEdit* E1;        // "رقم الوسم"
    QLineEdit* E2;        // tag name
    QPushButton* pnl1;    // "اللون": the panel; a click chooses the colour
    QPushButton* B1;      // "اضافة"
    QPushButton* B2;      // "حذف": only asks
    QPushButton* B3;      // "خروج"
    QPushButton* btnBB2;  // "تعديل": no action
    QMenu* PopupMenu1;
    QAction* N1;          // "اغلاق" (Esc)

    // The colour a new tag gets: red, green, blue in the low three bytes.
    int colorcode = 0xFFFFFF;

    void openGrid() override;
    void B1Click();
    void B2Click();
    void B3Click();
    void DBGrid1DblClick();
    // Opens the colour dialog; the chosen colour goes to setColour.
    void pnl1Click();
    void setColour(int code);

private:
    void paintPanel(bool withColour);
};

extern vui::FormRef<TAdd_tags> Add_tags;
