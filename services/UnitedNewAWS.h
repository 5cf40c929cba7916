// The service registration form: one sold service (an airline ticket or
// any other service of the services list), sold to one customer and bought
// from one vendor, or the exchange, refund or void of a ticket sold before.
//
// The form reads every box into one services::RegistrationValues
// (gather()), turns it into the typed input of the window-free routines of
// services/core (the lists and look-ups of RegistrationLists, the pricing,
// the save, the ticket readers and the sold-ticket look-up), calls them
// itself and shows what they answer; services/RegistrationValues.h
// holds the mapping between the boxes and the core.
#pragma once

#include "platform/ui/Boxes.h"
#include "platform/ui/Form.h"
#include "services/PricingPanel.h"
#include "services/RegistrationValues.h"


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

class TUnitedNewAWS : public vui::Form, public services::PricingBoxes {
    Q_OBJECT
public:
    explicit TUnitedNewAWS(QWidget* parent = nullptr);
    ~TUnitedNewAWS() override;

    // What the form last handed on to the core: the boxes of its last
    // pricing, save and sold-ticket look-up, the moment of its last
    // commission proposal, and how many of each it made.
    struct Handed {
        services::RegistrationValues priced, saved, soldAsked;
        services::ProposedCommissions::Moment proposalMoment = services::ProposedCommissions::Moment::VendorLeft;
        int pricings = 0, saves = 0, soldLookups = 0, proposals = 0;
    };
    const Handed& handed() const { return handed_; }

    // ---- boxes the handlers and the pick-lists name (all by object name too)
    QLineEdit *CB1, *CB2, *cbbvendglaccno;
    QComboBox* xcb3;
    QLineEdit *EE1, *EE2, *cbbclientglaccno, *EE4;
    QComboBox *cbb1, *cbb2;
    vui::DateEdit* dtp1;
    QLineEdit* edttr;
    QPushButton* SpeedButton1;
    QComboBox *E2, *cbbsrvscode;
    QLineEdit *edtcarrier, *edtdocno;
    QPushButton* BB1;
    QComboBox *cbbstatus, *cbbpaxgae;
    QLineEdit* edtPaxname;
    vui::DateEdit *dtpfrom, *dtpto;
    QLineEdit *edtdescription, *edt1, *edtrefno, *edtremarks;
    QComboBox* cbbusersign;
    // prices; the pricing boxes are those of the pricing panel
    QComboBox *cbbxcurr, *EE8, *cbbsalecurr, *XE88;
    QLineEdit* AdvEdit1;
    QPlainTextEdit* Memo1;
    QPushButton *B1, *B2, *B3;
    // the route-and-tax panel
    QFrame* Panel4;
    QLineEdit* xR[12];
    QComboBox *xcb1, *xcb4;
    QLineEdit* xcb2;
    QLineEdit *xe1, *xe2, *xe3, *xe4, *xe5, *xe6, *xe7, *xe77;
    QPushButton *SpeedButton2, *SpeedButton3;
    // the pop-up menu
    QMenu* PopupMenu1;
    QAction *N1, *N3, *N6, *Close1;

    qint64 GenSeqSn = 0;  // the operation serial of the last save

    // ---- handlers
    void EE1Exit();
    void CB1Exit();
    void N1Click();   // vendor pick-list
    void N3Click();   // customer pick-list
    void SpeedButton1Click();
    void E2Change();
    void E2Exit();
    void E2Enter();
    void cbbstatusExit();
    void cbbusersignExit();
    void ShowPC();
    void HidePC();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void edtPaxnameExit();
    void cbb1Exit();
    void cbbpaxgaeExit();
    void edtdocnoExit();
    void edtcarrierExit();
    // Writes the default commissions proposed; true when they ask for a
    // new pricing.
    bool DisplayComm(services::ProposedCommissions::Moment moment);
    void cbbxcurrExit();
    void cbbsalecurrExit();
    void Edit4Exit();
    void AdvEdit1Exit();
    void taxBoxExit(QLineEdit* box, bool clearsTotal);
    void B1Click();
    void B2Click();
    void BB1Click();
    // Prices the boxes and shows the results, or the refusal.
    void calOp();

    // Every box in one struct.
    services::RegistrationValues gather() const;
    // The service kind chosen is the air ticket (the first of the list).
    bool ticketChosen() const;
    bool panelShown() const;
    // The help video of the route panel.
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
    void writeResults(const services::PriceResults& r);
    void loadSold(const services::SoldService& sold);
    void zeroPrices();
    void zeroAmounts();
    bool checkInList(QComboBox* box, bool emptyAllowed);
    void applyPaste(const services::PastedTicket& t);

    const core::Context& context() const;
    // The debit limit box's text for a limit found.
    static QString limitText(const std::optional<money::Amount>& limit);

    Handed handed_;
    vui::Boxes boxes_;
    services::PricingPanel* prices_ = nullptr;
    vui::Boxes bottom_;
    vui::Boxes panelBoxes_;
    QString lastPriceMessage_;
    bool opened_ = false;
};

extern vui::FormRef<TUnitedNewAWS> UnitedNewAWS;
