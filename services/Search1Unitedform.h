// The search of sold services in any company database of the server: the
// database box, the filter panel, and the found services one at a time,
// read only, with their amounts worked out again
// (services/core/ServiceSearch.h). It changes, prints and exports nothing.
#pragma once

#include "platform/ui/Form.h"
#include "services/core/ServiceSearch.h"

#include <QHash>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace vui {
class DateEdit;
}

class TSearch1Unitedform : public vui::Form {
    Q_OBJECT
public:
    explicit TSearch1Unitedform(QWidget* parent = nullptr);

    QComboBox* cbbDatabase;  // "قاعدة البيانات"

    // ---- the filter panel
    QCheckBox *CheckBox4, *CheckBox2, *CHB2, *CHB3, *CHB7, *CHB5, *CHB6, *CheckBox1, *CheckBox3, *CHB4, *CheckBox5;
    vui::DateEdit *DTP11, *DTP22;
    QComboBox* ComboBox2;                     // currency
    QLineEdit *Edit8, *Edit5, *Edit6, *Edit7;  // document; customer number, name, account
    QLineEdit* Edit12;                        // description
    QComboBox *CB11, *CB22, *CB33;            // vendor code, name, account
    QComboBox *ComboBox3, *ComboBox1;         // service names, their codes (hidden)
    QListWidget* CheckListEdit1;              // statuses
    QLineEdit *Edit10, *Edit9, *Edit11;       // carrier, passenger, booking
    QPushButton *BB1, *BB2, *BB4;             // "عرض", "تراجع", "خروج"

    // ---- the current service: its columns' boxes, and the amounts
    QHash<QString, QLineEdit*> details;       // by column ("docno", "vendorname", "xrate", ...)
    QLineEdit* EE4;                           // the service's name in the chosen database
    QLineEdit *VendorNo, *VendorName;         // vendor of the connected company
    QLineEdit *CustomerNo, *CustomerName;     // customer of the connected company
    QLineEdit *CE14, *CE22, *CE33, *CE44, *CE55, *CE3, *CE6, *CE17;  // T, VCa, VDa, CXa, CDa, V, C, N
    QCheckBox* isclosed;

    // ---- the navigator
    QPushButton *nbFirst, *nbPrior, *nbNext, *nbLast, *nbPost, *nbRefresh;

    QMenu* PopupMenu1;
    QAction *N1, *N2, *Close1;  // vendor pick-list, customer pick-list, close

    void cbbDatabaseExit();
    void Edit5Exit();
    void BB1Click();
    void BB2Click();
    void N1Click();
    void N2Click();
    bool moveTo(int row);

    const QStringList& databases() const { return databases_; }
    const services::FoundServices& found() const { return found_; }
    int currentRow() const { return current_; }
    // The filter panel as the search takes it.
    services::SearchFilter filter() const;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void buildForm();
    void showRow(int row);
    void zeroAmounts();
    std::optional<services::CompanyDatabase> chosen() const;

    std::unique_ptr<vdb::Connection> schemas_;  // the form's own connection, to information_schema
    QStringList databases_;
    services::SearchLists lists_;
    services::SearchLookups lookups_;
    services::FoundServices found_;
    std::optional<services::SearchFilter> lastFilter_;
    std::optional<services::CompanyDatabase> lastDb_;
    int current_ = -1;
};

extern vui::FormRef<TSearch1Unitedform> Search1Unitedform;
