// The chart of accounts form: the chart as a tree and as a list, sub-accounts
// added with numbers computed per level, renames, deletes, search, print,
// spreadsheet export and, for the administrator, the import of a whole
// chart. Opened with a caller code it is also the tree-shaped account picker
// of the program: a pick writes into the boxes of the form the code names
// (ledger/AccountPick.h); when that form is not open the operator is told
// and the chart stays open.
#pragma once

#include "ledger/AccountPick.h"
#include "ledger/Chart.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Form.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vui {
class Grid;
}

class TtvAcc_Chart : public vui::Form {
    Q_OBJECT
    // Openers that know the form only by its class name set the code as a property.
    Q_PROPERTY(int CallerID MEMBER CallerID)
public:
    explicit TtvAcc_Chart(QWidget* parent = nullptr);
    ~TtvAcc_Chart() override;

    // The opener's caller code; 0 for the chart editor.
    int CallerID = 0;
    // The node last selected; null after the tree is rebuilt.
    QTreeWidgetItem* SelectedNode = nullptr;
    // Where the next search starts.
    int SearchIndex = 0;

    QTabWidget* pgc1;
    QWidget* tsTree;  // "عرض الشجرة"
    QWidget* tsList;  // "عرض الدليل"

    // ---- page "عرض الشجرة"
    QTreeWidget* tv1;
    QLineEdit* lbledtaccno;     // read-only: number of the selected node
    QLineEdit* lbledtaccname;   // read-only: its name
    QLineEdit* lbledtacclevel;  // read-only: its level
    QPushButton* btn3;          // pick the selected node's account
    QLineEdit* lbledtSrch;
    QPushButton* btn1;          // search
    QCheckBox* chk1;            // "عرض الكل"
    QSpinBox* se1;              // show down to this level
    QPushButton* btn2;
    QLineEdit* lbledtNewAccName;
    QComboBox* cbbxcurr;        // currency codes; what is typed is kept
    QLineEdit* edtAccName_En;
    QLineEdit* edtAccNameShort;
    QComboBox* cbbgroupName;    // group names
    QComboBox* cbbgroupID;      // hidden: group numbers in step with the names
    QPushButton* btnAdd;        // "اضافة"
    QPushButton* btnUpdate;     // "تعديل"
    QPushButton* btnDelete;     // "حذف"
    QPushButton* btnPrint;      // "طباعة"
    QPushButton* btnExcel;      // "الى الاكسل"
    QPushButton* btnImport;     // "استيراد"
    QPushButton* btnExit;       // "خروج"

    // ---- page "عرض الدليل"
    vui::Grid* dbgrd1;

    // Opens the chart modally for a caller code and frees it when it closes.
    static int ShowPicker(int callerId, QWidget* parent = nullptr);
    // The same, giving the account picked in any of the chart's views back
    // to the opener instead of writing it into a form's boxes; none when the
    // chart was closed without a pick.
    static std::optional<accountpick::Account> PickAccount(int callerId, QWidget* parent = nullptr);

    // ---- handlers
    // The account list, the tree, the currencies and the groups, read again.
    void ShowChart();
    void LoadTree();
    // The list page's rows, read again.
    void OpenList();
    // Selects the node as a click on it does, and shows its account.
    void SelectNode(QTreeWidgetItem* node);
    void ShowNodeAccount(QTreeWidgetItem* node);
    void tv1DblClick();
    void btn3Click();
    void dbgrd1DblClick();
    void FindInTree();
    void btn2Click();
    void ExpandToLevel(int level);
    void chk1Click();
    void btnAddClick();
    void btnUpdateClick();
    void btnDeleteClick();
    void btnPrintClick();
    void btnExcelClick();
    void btnImportClick();

    // Every node in the order of the search (each node before its children).
    QList<QTreeWidgetItem*> nodes() const;
    QTreeWidgetItem* nodeOf(const QString& ano) const;
    static QString nodeNumber(const QTreeWidgetItem* node);
    static int nodeLevel(const QTreeWidgetItem* node);

    // Where the export writes, when set (tests); otherwise a new file.
    QString exportPath;
    vsheet::ExportResult lastExport;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void pick(accountpick::ChartView view, const QString& ano, const QString& aname);
    bool returnsPick_ = false;  // PickAccount: the pick goes back to the opener
    std::optional<accountpick::Account> picked_;
    void loadAccountValues(const QString& ano);
    chart::AccountValues boxValues() const;
    void fillCurrencies();
    void fillGroups();

    // The account whose stored values the value boxes hold (by a
    // double-click on its node); an update writes them only to that account.
    QString valuesOf_;
};

extern vui::FormRef<TtvAcc_Chart> tvAcc_Chart;
