// The first consistency check: registered services (not voided) against the
// customer ledger and the vendor ledger, over a period, each written to its
// log file in the "VantoroDC" folder on the desktop.
#pragma once

#include "ledger/core/ConsistencyChecks.h"
#include "platform/ui/Form.h"

class QPushButton;
namespace vui {
class DateEdit;
}

class TDoubleCheck3 : public vui::Form {
    Q_OBJECT
public:
    explicit TDoubleCheck3(QWidget* parent = nullptr);
    ~TDoubleCheck3() override;

    vui::DateEdit *DTP1, *DTP2;
    QPushButton *BitBtn1, *BitBtn5, *BitBtn3;

    QString folderOverride;  // where the log files go instead of the desktop (tests)
    QString lastLog;

    void BitBtn1Click();
    void BitBtn5Click();

protected:
    void FormShow() override;
};

extern vui::FormRef<TDoubleCheck3> DoubleCheck3;
