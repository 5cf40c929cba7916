// The sales summary of one airline for a period and a currency: what was
// issued, exchanged, refunded and voided and the balance, the analysis of
// the taxes and the counts, on a one-page sheet; and the three printed
// variants of the sheet ("- 8U", "+ 8U", "CP") with the cheque row, each
// figured anew from the boxes by its own button.
#pragma once

#include "reports/AirlineFormParts.h"
#include "reports/core/AirlineSales.h"
#include "shell/ReportWindow.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

class TTJD : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TTJD(QWidget* parent = nullptr);

    QComboBox* cbbE7;                 // currency
    vui::DateEdit *DTP1, *DTP2;
    QComboBox *E1, *E2, *E3;          // airline code, name, account, in step
    airlineui::KindButtons kinds;     // CB1..CB4
    airlineui::StaffButtons staff;    // RB1..RB3, edt1
    QLineEdit* edt2;                  // cheque amount
    QLineEdit* Edit1;                 // the balance remit of the last run
    QPushButton *B1, *B3, *BitBtn1;   // show, exit, the summary sheet again
    QPushButton *BitBtn2, *btn1, *btn2;  // "- 8U", "+ 8U", "CP"
    QMenu* PopupMenu1;

    void E1Exit();
    void cbbE7Exit();
    void edt2Exit();
    void B1Click();
    void BitBtn1Click();
    void BitBtn2Click() { printVariant(reports::PrintVariant::Minus8U); }
    void btn1Click() { printVariant(reports::PrintVariant::Plus8U); }
    void btn2Click() { printVariant(reports::PrintVariant::CP); }

    // The sheet the show button last figured (the variants keep none).
    const reports::SummarySheet& shownSheet() const { return sheet_; }
    const reports::SummarySheet& lastVariant() const { return variant_; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    reports::SummaryRequest request() const;
    airlineui::SheetHeading heading() const;
    void printVariant(reports::PrintVariant variant);
    reports::SummarySheet sheet_, variant_;
};

extern vui::FormRef<TTJD> TJD;
