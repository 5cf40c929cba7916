// The modify-service form: finds registered services with a panel of
// filters, shows them one at a time with their route, taxes and the
// settlement numbers of their ledger rows, and lets the operator change the
// shown service in place. Amounts are recomputed by the one pricing routine
// (services/core/Pricing.h, modify-form formula) whenever an amount, rate or
// currency box is left.
//
// The form gathers its boxes into a services::ModifyValues; it finds and
// loads services through the window-free modification routine
// (services/core/ModifyService.h), and at a post applies what the operator
// changed to the core's input, calls its checks and its save and shows the
// outcome (services/ModifyServiceValues.h holds the mapping).
//
// Other forms open it on one service: they write the document number into
// Edit8 and the status into GenStatusin1 (and may write the carrier into
// Edit10 and tick CheckBox3), tick CheckBox1 and CHB2, show the form, set
// GenFlag to 1 and call BB1Click().
#pragma once

#include "platform/ui/Boxes.h"
#include "platform/ui/Form.h"
#include "services/ModifyServiceValues.h"
#include "services/PricingPanel.h"

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;

namespace vui {
class DateEdit;
}
namespace services {
struct PricingInput;
}

class TModifyUnitedform : public vui::Form, public services::PricingBoxes {
    Q_OBJECT
public:
    explicit TModifyUnitedform(QWidget* parent = nullptr);
    ~TModifyUnitedform() override;

    // The operator context new forms work on: the main window's unless
    // another is set (another workstation's connection); none: the main
    // window's again.
    static void useContext(std::optional<core::Context> context);
    // What the last post gathered and handed to the core.
    const services::ModifyRequest& lastPost() const { return lastPost_; }

    // ---- form state
    int GenFlag = 0;          // 1: another form opened the form on one service
    QString GenStatusin1;     // the caller's status code (GenFlag 1)
    int WhoCallMe = 0;        // 1: the next load tells nothing
    int IsDisplayed = 0;      // 1: the next load shows no count
    qint64 GenUSN = 0;        // sn of the shown service; 0 none

    // ---- boxes of the shown service
    QLineEdit* E1;
    QComboBox *CB1, *CB2, *CB3;
    QComboBox *EE1, *EE2, *EE3;
    vui::DateEdit* DTP1;
    QComboBox *E22, *E2;
    QLineEdit *Edit3, *E3;
    QComboBox *E4, *E5;
    QLineEdit* E6;
    vui::DateEdit *DTP2, *DTP3;
    QLineEdit *E9, *E10, *dbedtrefno, *E7, *DBEdit1, *DBEdit2;
    QComboBox *dblkcbbclientglaccno, *dblkcbbBName;
    QComboBox* E8;
    QComboBox* XE8;
    // the hidden panel (the pricing boxes are those of services::PricingBoxes)
    QComboBox* dbcbbBID;
    QLineEdit *DBEdit3, *DBEdit4;

    // ---- the tax and route panel
    QTabWidget* PageControl1;
    QLineEdit* mr[12];
    QComboBox *xcb2, *xcb4, *DBlookcb1, *DBlookcb2;
    QLineEdit *Mxe1, *Mxe2, *Mxe3, *Mxe4, *Mxe5, *Mxe6, *Mxe7, *mxe8;
    QPushButton* SpeedButton2;

    // ---- the filter panel
    QCheckBox *CheckBox4, *CheckBox2, *CHB2, *CHB3, *CHB4, *CHB5, *CHB6, *CheckBox1, *CheckBox3, *CheckBox5;
    vui::DateEdit *DTP11, *DTP22;
    QComboBox* ComboBox2;
    QLineEdit *Edit8, *Edit5, *Edit6, *Edit7, *Edit9, *Edit10, *Edit11;
    QComboBox *CB11, *CB22, *CB33;
    QComboBox *ComboBox1, *ComboBox3;
    QListWidget* CheckListEdit1;
    QPushButton *BB1, *BB2, *BB4;

    // ---- the navigator
    QWidget* DBNavigator1;
    QPushButton *nbFirst, *nbPrior, *nbNext, *nbLast, *nbPost, *nbRefresh;

    QMenu* PopupMenu1;
    QAction *N1, *N2, *Close1;

    // ---- handlers
    void BB1Click();   // load
    void BB2Click();   // reset: clears the screen, writes nothing
    void N1Click();    // vendor pick-list
    void N2Click();    // customer pick-list
    void Edit5Exit();
    void E4Exit();
    void E8Exit();
    void XE8Change();
    void XE8Exit();
    void Edit4Exit();
    void PrateExit();
    void SrateExit();
    void taxBoxExit(QLineEdit* box);
    void ShowPanel(bool fromTaxes);
    void HidePanel();
    void SpeedButton2Click();
    // The links of the shown service. The statements and the settlement
    // reprint open when the program has them (shell/FormTable.h) and the
    // operator's rights allow; the opener's values go to the new form as
    // properties (CallerCode, CallerDate, ...), which it reads when shown.
    vui::Form* CE3DblClick();      // vendor statement of the service's day
    vui::Form* CE6DblClick();      // customer statement of the service's day
    vui::Form* DBEdit3DblClick();  // vendor settlement reprint
    vui::Form* DBEdit4DblClick();  // customer settlement reprint
    void calOp();      // prices the boxes
    void FullTaxcalc();

    // The navigator. Moving away from a changed service posts it first; a
    // refused post keeps the service and its changes. Post() is the post
    // button (`postButton`), where a change a settled row forbids is
    // dropped; moveTo posts with postButton false.
    bool moveTo(int row);
    bool Post(bool postButton = true);
    int rowCount() const { return static_cast<int>(rows_.size()); }
    int currentRow() const { return current_; }
    // True when the boxes differ from the service as it was shown.
    bool modified() const;

    // Every box of the shown service in one struct; `badBox` names the first
    // amount or rate box whose text is no number.
    services::ModifyValues gather(QString* badBox = nullptr) const;
    // The filter panel as criteria.
    services::ModifyCriteria criteria() const;
    // The service as it was shown (after its pricing).
    const services::ModifyValues& shownValues() const { return shown_; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void buildForm();
    void wireHandlers();
    void loadLists();
    void showRow(int row);
    void clearRow();
    void showReply(const services::ModifyReply& reply);
    bool sameCurrencies() const;
    void zeroAmounts();
    void syncVendorBoxes(QComboBox* from);
    void syncCustomerBoxes(QComboBox* from);
    void selectService(const QString& code);
    services::PricingInput pricingInput(QString* badBox) const;

    const core::Context& context() const;
    // The service of the post as the form loaded it, with the operator's
    // changes applied to its fields: the core's input; a refusal when the
    // form's row is not the service it loaded.
    std::optional<std::pair<services::LoadedService, services::ServiceFields>> prepare(
        const services::ModifyRequest& request, services::ModifyReply& refused);

    std::optional<core::Context> own_;
    // Each found service as the core loaded it, with its row snapshot.
    QMap<qint64, services::LoadedService> loaded_;
    services::ModifyRequest lastPost_;
    services::ModifyLists lists_;
    vui::Boxes boxes_, filterBoxes_, panelBoxes_, hiddenBoxes_;
    services::PricingPanel* prices_ = nullptr;
    QList<services::ModifyValues> rows_;
    int current_ = -1;
    services::ModifyValues shown_;
    bool opened_ = false;
    bool filling_ = false;
};

extern vui::FormRef<TModifyUnitedform> ModifyUnitedform;
