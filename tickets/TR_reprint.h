// The reprint of a registered service's issue record (TR): the service found
// by its TR number, shown as a one-page printout in the report preview.
#pragma once

#include "platform/report/Report.h"
#include "platform/ui/Form.h"
#include "tickets/core/TrReprint.h"

#include <QByteArray>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace tickets {

// What the page prints besides the service: the company's names, its logo
// and its footer.
struct TrPageFrame {
    QString officeName;     // PrnOfficeName
    QString englishName;    // GencompEName
    QByteArray logo;
    QString footer;         // PrnOfficeFooter
};

// The one Letter page of the reprint; `typedNo` is the TR number as typed.
vrep::Report trReprintReport(const TrService& service, const QString& typedNo, const TrPageFrame& frame);

} // namespace tickets

class TTR_reprint : public vui::Form {
    Q_OBJECT
public:
    explicit TTR_reprint(QWidget* parent = nullptr);

    QLineEdit* L1;          // the TR number
    QRadioButton* RB2;      // "تسجيل خدمة": services of the registration and issue forms
    QRadioButton* RB1;      // "تذاكر المكتب": kept out of sight
    QPushButton *B3, *B4;   // print, exit
    QMenu* PopupMenu1;
    QAction* Esc1;

    void B3Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
};

extern vui::FormRef<TTR_reprint> TR_reprint;
