// The person file: names in Arabic and English, personal data, the passport,
// a face picture and five scanned pages, saved through the server procedure
// that writes the person's three rows; below, the persons the operator has
// entered, opened again by a double click.
#pragma once

#include "platform/ui/Form.h"
#include "refdata/core/Persons.h"

#include <QByteArray>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vui {
class DateEdit;
class Grid;
} // namespace vui

class TPersonInfo : public vui::Form {
    Q_OBJECT
public:
    explicit TPersonInfo(QWidget* parent = nullptr);
    ~TPersonInfo() override;

    QTabWidget* tabs;
    // personal data
    QComboBox *cbbTitleName, *cbbTitleid;
    QLineEdit* edtpassno;
    QLineEdit *edtaname, *edtfname, *edtgfname, *edtsurname, *edtmother;        // Arabic names
    QLineEdit *edtEname, *edtEFathername, *edtEGFname, *edtEsurname, *edtEmother;  // English names
    QComboBox *cbbGender, *cbbxGender;
    QComboBox *cbbNation, *cbbxnation;
    vui::DateEdit* dtp1BD;
    QComboBox *cbbBCountry, *cbbxBCountry;
    QLineEdit* edtBcity;
    QComboBox *cbbMaritals, *cbbxMaritals;
    QComboBox *cbbeducation, *cbbxeducation;
    QComboBox *cbbrelationid, *cbbxrelationid;
    QLineEdit *edtTEL1, *edtTEL2;
    QPushButton* btn2;  // save
    QPushButton* btn3;  // close
    // passport
    QLineEdit* edtpassno2;
    QComboBox *cbbpasstype, *cbbxpasstype;
    vui::DateEdit* dtpassissuedate;
    QComboBox *cbbpassissuecountry, *cbbxpassissuecountry;
    QLineEdit* edtpassissuecity;
    vui::DateEdit* dtpassvalidto;
    QLineEdit* edtMRZ;
    vui::Grid* dbgrd1;

    // The six picture slots: face, pages 1 to 5. Each has its frame, its
    // label (the file's name), its load and clear buttons, and its content
    // and type code.
    QLabel* frame[persons::SlotCount];
    QLabel* label[persons::SlotCount];
    QPushButton* loadButton[persons::SlotCount];
    QPushButton* clearButton[persons::SlotCount];
    QByteArray stream[persons::SlotCount];
    int typ[persons::SlotCount];

    void btn2Click();
    void btn3Click();
    // Fills the form from the person under the list's cursor after a Yes.
    void dbgrd1DblClick();
    void loadPicture(int slot);
    void clearPicture(int slot);
    void imgxpage3DblClick();
    // Rereads the operator's persons.
    void openList();

private:
    void fillLists();
    persons::Person gather() const;
    // The person opened from the list, until the next save: it may keep its
    // own passport number.
    int openedPerson_ = 0;
    // A stored picture shows only by its type; a file just chosen shows
    // whatever its type.
    void showPicture(int slot, const QByteArray& bytes, int type, bool guessFormat);
    int operatorId() const;
};

extern vui::FormRef<TPersonInfo> PersonInfo;
