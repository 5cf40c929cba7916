// The sales-policy screen: a policy name, a kind of service, a vendor and a
// customer to put a policy together from. It keeps its lists current and
// opens the policy-name editor; it stores nothing itself.
#pragma once

#include "platform/ui/Form.h"

class QComboBox;
class QToolButton;

class TSalesPolicy : public vui::Form {
    Q_OBJECT
public:
    explicit TSalesPolicy(QWidget* parent = nullptr);
    ~TSalesPolicy() override;

    // Boxes of one list belong together by position.
    QComboBox* SPCB1;  // active policy names
    QComboBox* SPCB2;  // their ids (hidden)
    QComboBox* CB1;    // vendor codes
    QComboBox* CB2;    // vendor names
    QComboBox* CB3;    // vendor ledger accounts
    QComboBox* EE1;    // customer numbers
    QComboBox* EE2;    // customer names
    QComboBox* EE3;    // customer ledger accounts
    QComboBox* E2;     // "نوع الخدمة": service names
    QComboBox* E22;    // service codes (hidden)
    QToolButton* SpeedButton1;  // opens the policy-name editor

    void loadPolicies();
    void loadLists();
    void SPCB1Change();
    void SpeedButton1Click();

protected:
    void FormShow() override;
};

extern vui::FormRef<TSalesPolicy> SalesPolicy;
