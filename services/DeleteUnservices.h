// The cancel form: the carrier, status and document number of a registered
// service, and the delete button that cancels it with the rows its
// registration wrote (services/core/CancelService.h).
#pragma once

#include "platform/ui/Form.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TDeleteUnservices : public vui::Form {
    Q_OBJECT
public:
    explicit TDeleteUnservices(QWidget* parent = nullptr);

    QLineEdit* edtcarrier;
    QComboBox* edtstatus;
    QLineEdit* edtdocno;
    QPushButton *BitBtn1, *BitBtn2;  // "حذف", "خروج"

    void BitBtn1Click();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
};

extern vui::FormRef<TDeleteUnservices> DeleteUnservices;
