// "تقرير الخدمات": the registered services of a period under the issue kind
// and the check-box filters, with the vendor, customer and service names
// and the amounts computed per service (reports/core/ServicesReport.h).
// The rows listed are what every action of the window works on: they sort
// by any column title, open in the modify-service form, trace to the audit
// rows of their operation, print with their sums per currency and export
// to a workbook.
#pragma once

#include "reports/core/SalesImport.h"
#include "reports/ServicesReportPrint.h"
#include "reports/core/ServiceActions.h"
#include "reports/core/ServicesReport.h"
#include "shell/ReportWindow.h"

#include <QList>

class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

class TUnitedRep : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TUnitedRep(QWidget* parent = nullptr);
    ~TUnitedRep() override;

    // ---- form state
    QString GenStatusin1;   // the ticked statuses of the last run, "'NW' , 'RF'"
    QString GenStatusin2;   // the same of the ages
    // 1 once shown; an import sets 2. Kept for the imports to mark their
    // run; the batch posting key asks and needs level 3 whatever it holds
    // (an import posts through VndorClient1Click(BatchCaller::Import)).
    int MSWhoCallMe = 0;
    int PrevCoIndex = 0;    // the grid column last sorted by

    // ---- filters
    QRadioButton *RB1, *RB2, *RB3;   // all issues, office issues, registrations
    vui::DateEdit *DTP1, *DTP2;
    QCheckBox* CB5;                  // vendor currency
    QComboBox* E7;
    QCheckBox* CHB2;                 // document number
    QLineEdit* E2;
    QCheckBox* CHB3;                 // customer: number, name, account
    QLineEdit *CB1, *CB2, *CB3;
    QCheckBox* CHB5;                 // vendor: code, name, account, in step
    QComboBox *CB11, *CB22, *CB33, *cbbCasaNo;
    QCheckBox* CHB4;                 // passenger name
    QLineEdit* E3;
    QCheckBox* CHB6;                 // service: names, codes in step
    QComboBox *EE2, *E22;
    QCheckBox* CheckBox1;            // status
    QListWidget* CheckListEdit1;
    QCheckBox* CheckBox2;            // staff
    QListWidget* edt1;
    QCheckBox* CheckBox3;            // airline
    QLineEdit* Edit1;
    QCheckBox* CheckBox4;            // customer currency
    QComboBox* ComboBox1;
    QCheckBox* CheckBox5;            // issue type
    QComboBox* ComboBox2;
    QCheckBox* CheckBox6;            // branch: names, numbers in step
    QComboBox *CB66, *CB77;
    QCheckBox* CheckBox7;            // age
    QListWidget* CheckListEdit2;
    QCheckBox* CheckBox8;            // booking reference
    QLineEdit* Edit2;
    QCheckBox* CheckBox9;            // description
    QLineEdit* Edit3;
    QCheckBox* chk1;                 // settlement
    QComboBox* cbbE4;
    QCheckBox* chk2;                 // show the invoice number

    QPushButton *B1, *BitBtn2, *B3;  // show, print, exit
    vui::RowGrid* DBGrid1;
    QMenu* PopupMenu1;
    QAction *N14, *N10, *ExporttoExcel1, *Esc1;

    // ---- handlers
    void B1Click();
    virtual void BitBtn2Click();
    virtual void ExporttoExcel1Click();
    virtual void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    void N10Click();
    void N14Click();
    void CB1Exit();

    // ---- the working set of the window's actions
    const QList<reports::ServiceRow>& rows() const { return rows_; }
    // The filter the rows were listed under; none before the first run.
    const std::optional<reports::ServicesFilter>& listedFilter() const { return listed_; }
    // The rows selected in the grid, by index into rows(), in the grid's order.
    QList<int> selectedRows() const;

    // ---- the imports of a sales report (UnitedRepImports.cpp)
    QString GLNoFT;               // the customer account of an unknown customer number
    QPushButton* SpeedButton1 = nullptr;  // import a vendor's tickets and post them
    QProgressBar* pb1 = nullptr;
    QAction *N9 = nullptr, *N19 = nullptr, *h1 = nullptr, *I1 = nullptr;
    // False when the sheet was refused for a missing column (the command
    // that ran it ends there too).
    bool N9Click();
    void N19Click();
    void h1Click();
    void I1Click();  // the consolidator's daily report
    void SpeedButton1Click();
    // ---- postings, invoice, cash report, deletion and repairs
    // (UnitedRepActions.cpp). Each acts on the rows listed, then lists them
    // again when it changed data.
    QPushButton *btn1, *btn2;  // "فاتورة"; the cash report's button (kept off screen)
    QAction *N18, *N4, *N6, *VndorClient1, *N7, *CashReport1;
    QAction *Delete1, *UpdateSingleTicketForetax1, *updateforetax1, *q1;
    void N18Click();
    void N4Click();
    void N6Click();
    // The batch posting of every row listed. The key asks first and needs
    // level 3; an import's own last step passes BatchCaller::Import and
    // posts without asking.
    virtual void VndorClient1Click(reports::actions::BatchCaller caller = reports::actions::BatchCaller::Interactive);
    void N7Click();
    void btn1Click();
    void CashReport1Click();
    void btn2Click();
    void Delete1Click();
    void UpdateSingleTicketForetax1Click();
    virtual void updateforetax1Click();
    void q1Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
    // What a variant of the report adds to every filter it runs (the staff
    // sales report: the operator's own sign); the services report nothing.
    virtual void restrictFilter(reports::ServicesFilter& filter) const { (void)filter; }
    // The keys of every row listed, in the grid's order.
    QList<qint64> listedKeys() const;
    // The head of the print of the rows listed.
    reports::ServicesPrintHead printHead() const;

private:
    // The filter of the boxes as they stand; false (told, nothing listed)
    // when a ticked filter's list holds no choice for its text.
    bool gather(reports::ServicesFilter& filter);
    void list(const reports::ServicesFilter& filter);
    void clearRows();
    QStringList ticked(const QListWidget* list) const;
    // The import actions, their button and progress bar (UnitedRepImports.cpp).
    void makeImportActions();
    bool importSalesReport(int installation, reports::salesimport::Layout layout, bool postAfter);
    // What the last import of the window registered (none after a refused or
    // abandoned one): the import button's end tells by it.
    reports::salesimport::ImportSummary lastImport_;
    // The action items and buttons of UnitedRepActions.cpp.
    void buildActionItems(QBoxLayout* buttons);
    // The current row, by index into rows(); -1 for none.
    int currentIndex() const;
    // Lists the rows again under the filter they were listed by.
    void listAgain();

    QList<reports::ServiceRow> rows_;
    std::optional<reports::ServicesFilter> listed_;
    reports::ServicesReportLists lists_;
};

extern vui::FormRef<TUnitedRep> UnitedRep;
