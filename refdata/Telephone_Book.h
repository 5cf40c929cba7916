// The phone book: the agency's contacts by group, searched by name within a
// group, and added, changed and deleted in an editing panel.
#pragma once

#include "platform/ui/Form.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace vui {
class Grid;
}

class TTelephone_Book : public vui::Form {
    Q_OBJECT
public:
    explicit TTelephone_Book(QWidget* parent = nullptr);
    ~TTelephone_Book() override;

    // search bar
    QLineEdit* Edit1;
    QRadioButton *CB1, *CB2, *CB3;  // contains, starts with, ends with
    QComboBox* ComboBox2;           // group names
    QComboBox* ComboBox1;           // hidden: their ids
    QPushButton* sBitBtn5;          // "اضافة"
    QPushButton* sBitBtn4;          // "خروج"
    vui::Grid* DBGrid1;
    // editing panel
    QWidget* Panel1;
    QLineEdit* E1;    // name
    QComboBox* EE1;   // group names
    QComboBox* EE2;   // hidden: their ids
    QLineEdit *E2, *E3, *E4, *E5;  // phones
    QLineEdit* EE5;   // mobile
    QLineEdit* E6;    // fax
    QLineEdit* E7;    // web site
    QLineEdit* E8;    // e-mail
    QLineEdit* E9;    // address
    QLineEdit* E10;   // remarks
    QCheckBox* CheckBox1;  // "رقم خاص", not stored
    QPushButton* sBitBtn2;  // "جديد"
    QPushButton* sBitBtn1;  // "حفظ"
    QPushButton* sBitBtn6;  // "تعديل"
    QPushButton* B2;        // "حذف"
    QPushButton* B3;        // "خروج"
    QPushButton* sBitBtn3;  // "مجموعة"
    QMenu* PopupMenu1;
    QAction *N1, *N3, *N5;

    // The contact whose data the panel holds (opened from the list); 0 when
    // none, so that a change or a delete has nothing to address.
    int GenSn = 0;
    // The group last chosen in the search bar; 0 until one is chosen.
    int GenCat = 0;

    void Edit1Change();
    void ComboBox2Change();
    void DBGrid1DblClick();
    void sBitBtn5Click();
    void sBitBtn2Click();
    void B1Click();
    void sBitBtn6Click();
    void B2Click();
    void B3Click();
    void sBitBtn3Click();
    void N1Click();
    void N3Click();
    void sBitBtn4Click();

    void Load_Telephone_Catagory(QComboBox* CatID, QComboBox* CatName);
    QString Get_Catagory_From_CatID(int CatID);
    void Clear_Form();
    // Every contact of every group.
    void listAll();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void refillGroups();
    void listWhere(const QString& where, const QList<std::pair<QString, QVariant>>& params);
};

extern vui::FormRef<TTelephone_Book> Telephone_Book;
