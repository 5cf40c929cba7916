// What the customer form and the vendor form share: the type lists with the
// number proposal, the account and contact boxes, the grid with its type
// filter, the buttons and popup keys, the print, the spreadsheet import and
// the chart-of-accounts picker. Each form adds its own boxes and its saves.
#pragma once

#include "platform/sheet/Sheet.h"
#include "platform/ui/Form.h"
#include "refdata/PartyImport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QAction;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

namespace vdb {
class Connection;
}
namespace vui {
class Grid;
}

class PartyForm : public vui::Form {
    Q_OBJECT
public:
    enum class Kind { Customer, Vendor };
    ~PartyForm() override;

    // ---- shared components
    QComboBox* CB1;  // type numbers
    QComboBox* CB2;  // type names, in step with CB1
    QLineEdit* Edit1;  // account number: digits, up to 10
    QLineEdit* E0;     // party number
    QLineEdit* E1;     // name
    QLineEdit *E2, *E3, *E4, *E5, *E6, *E7;  // representative, tel1, tel2, fax, email, web site
    QLineEdit* Edit2;  // IATA number
    QLineEdit* Edit3;  // reservation-system office id
    vui::Grid* DBGrid1;
    QPushButton* B1;       // save a new party
    QPushButton* BB2;      // save the loaded party
    QPushButton* B2;       // delete
    QPushButton* BitBtn4;  // new
    QPushButton* BitBtn2;  // print
    QPushButton* BitBtn1;  // filter by type
    QPushButton* B3;       // close
    QProgressBar* pbImport;  // an import's rows checked and written, shown while it runs
    QMenu* PopupMenu1;
    QAction* Save1;   // "حفظ" (F8)
    QAction* Modify1; // "تعديل" (F11)
    QAction* Chart1;  // "دليل الحسابات" (F4)
    QAction* I1;      // "Import From Excel"
    QAction* Exit1;   // "خروج" (Esc)

    // The `sn` of the party loaded for modification; 0 when none.
    int GenSn = 0;
    // The last spreadsheet export, for whoever wants to look at it.
    vsheet::ExportResult lastExport;

    Kind kind() const { return kind_; }
    bool modifyMode() const;

    // Fills the grid with every party, or only those of one type.
    virtual void openGrid(const QString& type = QString()) = 0;
    // Proposes the account and the party number for the type in CB1 (the
    // focus leaving CB1 or CB2).
    void proposeNumbers();

    virtual void B1Click() = 0;
    virtual void BB2Click() = 0;
    virtual void B2Click() = 0;
    virtual void BitBtn4Click() = 0;
    virtual void BitBtn1Click() = 0;
    virtual void DBGrid1DblClick() = 0;
    // Preview of the printed list of the grid's rows.
    virtual void BitBtn2Click() = 0;
    // The chart-of-accounts picker with this form's caller code.
    void openChartPicker();
    // Administrators only: a workbook the operator picks.
    void I1Click();
    // Imports the parties of the workbook; true when its rows were stored.
    bool XlsChartOfAccounts_To_MySQL(const QString& AXLSFile);

protected:
    PartyForm(Kind kind, QWidget* parent);

    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
    // The form's own lists after the type lists are filled.
    virtual void fillLists() {}

    vdb::Connection& company() const;
    // The signed-in operator's context: the saves write their audit rows on it.
    const core::Context& context() const;
    parties::ChartPlace chartPlace() const;
    QString branchCode() const;

    // Layout areas the forms fill; the boxes are placed by each form's table
    // (vui::buildBoxes).
    QHBoxLayout* filterBar;
    QGridLayout* boxes;
    QHBoxLayout* buttonBar;

    // Error box with OK; the focus goes to `focus` when given.
    static void refuse(const QString& message, QWidget* focus = nullptr);
    // A deletion refused for the party's moves, worded alike for every party.
    static void refuseDeletion(parties::Refusal refusal);
    // The form's message for a refused save, modification or deletion.
    virtual void showRefusal(parties::Refusal refusal) = 0;
    // A save's outcome: the refusal shown (false), or the grid read again
    // and `saved` confirmed (true).
    bool stored(const parties::SaveOutcome& outcome, const QString& saved);
    // The party number and name are filled; else refused (false).
    bool numberAndNamePresent();
    // The account number is usable (see accountPresent); else refused (false).
    bool accountUsable(const QString& account, bool newParty);
    // The type in CB1 is a type; else refused with `message` (false).
    bool typeUsable(const QString& message);
    // The operator's yes to deleting.
    static bool confirmDelete();
    // A new party: nothing loaded, saving allowed, modifying not.
    void startNew();
    // A party loaded: modifying allowed, saving not.
    void startModify();

    // A box of `maxLength` characters (no limit for 0).
    static QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength);
    // A typed-in list that only picks its own entries.
    static QComboBox* editableList(QWidget* parent, const char* name);
    // The type lists again in a filter pair: numbers and names.
    void copyTypeLists(QComboBox* numbers, QComboBox* names) const;
    // Reads the grid from `select`, only the type in `typeColumn` when
    // `type` is given, in `orderBy`, and hides the `hidden` columns.
    void loadGrid(const QString& select, const char* typeColumn, const QString& type, const char* orderBy,
                  std::initializer_list<const char*> hidden);
    // A type or group list pair: choosing in one chooses the same position
    // in the other.
    static void linkLists(QComboBox* a, QComboBox* b);
    // Shows the text in the list, choosing its entry when it has one.
    static void showText(QComboBox* list, const QString& text);
    static void emptyList(QComboBox* list);
    // An empty box becomes "0", then the value is written with the format;
    // false (the box unchanged) for a text that is no number.
    static bool normaliseDecimal(QLineEdit* box, const QString& format);
    // The account box holds a usable number: not empty, not "0", at least
    // nine digits for a new party; the second check: not all zeros.
    static bool accountPresent(const QString& account, bool newParty);
    static bool readsAsZero(const QString& text);

    // The printed list: one line per grid row with the running number and
    // the values of `columns` (number, name, account, tel1, tel2, email).
    void printList(const QString& title, bool withOperator, const QStringList& columns);
    // Workbook of the grid rows: headings in row 5, rows from 6, the
    // columns in order from `firstColumn`.
    void exportList(const QString& title, const QStringList& headings, const QStringList& columns, int firstColumn);

private:
    Kind kind_;
};
