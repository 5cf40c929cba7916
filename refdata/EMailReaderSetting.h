// The mailboxes of the separate e-ticket reader: saves one address with its
// IMAP host, port and password; an address that exists is changed after a
// Yes. The form lists no rows.
#pragma once

#include "platform/ui/Form.h"

class QLineEdit;
class QPushButton;

class TEMailReaderSetting : public vui::Form {
    Q_OBJECT
public:
    explicit TEMailReaderSetting(QWidget* parent = nullptr);
    ~TEMailReaderSetting() override;

    QLineEdit* edt0;  // "Email Receive Ticket": the address, the key
    QLineEdit* edt1;  // "EMail IMAP Server"
    QLineEdit* edt2;  // "Port": digits only
    QLineEdit* edt3;  // "Email Password", masked
    QPushButton* B1;  // "Save"
    QPushButton* B2;  // "Close"

    void B1Click();
    void B2Click();
};

extern vui::FormRef<TEMailReaderSetting> EMailReaderSetting;
