// The ticket-issue form: one sold service (as a rule an air ticket) with its
// issue request (TR), sold to a customer and bought from a vendor that are
// both picked from the chart of accounts, priced in a purchase and a sale
// currency, saved and posted in one transaction, and its TR printed.
//
// The form gathers boxes and shows answers; the pricing, the save and the
// lists are the window-free routines of tickets/core (IssuePricing.h,
// IssueSave.h, IssueLists.h) and of the service registration they share.
//
// Two hooks are kept for the ticket texts: BB1Click (the paste button) and
// E4Exit (leaving the status box, which loads a sold ticket for an
// exchange, void or refund). Both are wired here; what they read is theirs.
#pragma once

#include "platform/ui/Boxes.h"
#include "platform/ui/Form.h"
#include "services/PricingPanel.h"
#include "services/core/SaveService.h"
#include "tickets/TRPrint.h"

class QAction;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace vui {
class DateEdit;
}

class TUnitedform2 : public vui::Form, public services::PricingBoxes {
    Q_OBJECT
public:
    explicit TUnitedform2(QWidget* parent = nullptr);
    ~TUnitedform2() override;

    // ---- parties and document
    QComboBox *CB1, *CB2, *CB3;           // vendor account as a number, name, account
    QLineEdit* E1;                        // the TR number proposed
    QPushButton* SpeedButton1;            // advances the TR counter
    QComboBox *EE1, *EE2, *EE3, *EE4;     // customer account, name, account, hidden twin
    QComboBox *cbb1, *cbb2;               // payment type, hidden payid
    vui::DateEdit* DTP1;
    QComboBox *E2, *E22;                  // service, hidden code
    QLineEdit *Edit3, *E3;                // carrier, document number
    QPushButton* BB1;                     // paste
    QComboBox *E4, *E5;                   // status, age group
    QLineEdit* E6;                        // passenger
    vui::DateEdit *DTP2, *DTP3;
    QLineEdit *E9, *edt1, *E10, *E7;      // description, exchanged ticket, booking, remarks
    QComboBox* Edit5;                     // issuing employee
    // ---- prices; the pricing boxes are the panel's (services::PricingBoxes)
    QComboBox *E8, *EE8, *XE8, *XE88;
    QLineEdit* AdvEdit1;
    QPlainTextEdit* Memo1;                // the pasted text
    QPushButton *B1, *B2, *B3;
    // ---- the route panel
    QFrame* PC;
    QComboBox* xR[12];
    QComboBox *xcb1, *xcb3, *xcb4;
    QLineEdit* xcb2;
    QLineEdit *xe1, *xe2, *xe3, *xe4, *xe5, *xe6, *xe7, *xe77;
    QPushButton *SpeedButton2, *SpeedButton3;
    // the pop-up menu: "Close" (Esc)
    QMenu* PopupMenu1;
    QAction* Close1;

    qint64 GenSeqSn = 0;  // the operation serial of the last save

    // ---- handlers
    void SpeedButton1Click();
    void vendorExit(QComboBox* box);
    void customerExit(QComboBox* box);
    void E2Change();
    void E2Exit();
    void E2Enter();
    void Edit3Exit();
    void Edit5Exit();
    void E8Exit();
    void XE8Exit();
    void Edit4Exit();
    void AdvEdit1Exit();
    void taxBoxExit(QLineEdit* box, bool clearsTotal);
    void cityExit(int index);
    void DisplayComm();
    void calOp();
    void FullTaxcalc();
    void ShowPC();
    void HidePC();
    void SpeedButton2Click();  // route confirmation
    void SpeedButton3Click();  // help video
    // Esc: confirms the route while the route panel is open, otherwise
    // closes the form.
    void EscPressed();
    void B1Click();
    void B2Click();
    void Print_TR(const tickets::TRPage& page);

    // ---- the ticket-text hooks
    void BB1Click();
    void E4Exit();

    // The service chosen is the air ticket (the first of the list).
    bool ticketChosen() const;
    bool panelShown() const;
    // The route text of the twelve city boxes.
    QString routeText() const;
    // The boxes as the save takes them; a box that is no number is named in
    // `bad` (its object name) and nothing else is read.
    services::NewService gather(QString* bad = nullptr) const;
    static QString helpVideoUrl();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void buildForm();
    void wireHandlers();
    void loadLists();
    void enableSection(bool on);
    void hidePanel();
    void zeroAmounts();
    void clearParty(std::initializer_list<QComboBox*> boxes);
    QString zero() const;
    services::PricingInput pricingInput(QString* bad) const;

    vui::Boxes boxes_;
    services::PricingPanel* prices_ = nullptr;
    vui::Boxes bottom_;
    vui::Boxes panelBoxes_;
    QString lastPriceMessage_;
    bool opened_ = false;
};

extern vui::FormRef<TUnitedform2> Unitedform2;
