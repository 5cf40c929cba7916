// "اعداد مطالبةبالفواتير": a customer's invoices of a period gathered into a
// numbered claim with their service charges, saved, loaded, modified under
// the number it was loaded by, and printed as the claim of the invoices or
// of their service charges. The core is settlements/core/InvoiceClaims.h.
#pragma once

#include "platform/report/Report.h"
#include "settlements/core/InvoiceClaims.h"
#include "shell/ReportWindow.h"
#include "shell/core/CompanySettings.h"

#include <QList>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

namespace claims {

// The two letters of a claim of invoices: the invoices with their amounts,
// service charges and totals, or the service charges alone.
struct InvoiceClaimPrint {
    QString number;  // six digits
    QString customer, account, date, remarks;
    QList<InvoiceClaimLine> lines;
    InvoiceClaimTotals totals;
    int places = 3;
};
vrep::Report invoiceClaimReport(const InvoiceClaimPrint& print, const core::CompanySettings& company,
                                bool servicesOnly);

} // namespace claims

class TComp_InvRequest : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TComp_InvRequest(QWidget* parent = nullptr);

    vui::DateEdit *DTP1, *DTP2, *DTP3;
    QComboBox *CB2, *CB1;
    QLineEdit *E1, *Edit2;
    QPushButton *B1, *B2, *btn1, *B5, *B4, *BitBtn2, *BitBtn1, *BitBtn4, *BitBtn3, *B3;
    vui::RowGrid *DBGrid1, *DBGrid2;
    QLabel *Label4, *Label6, *Label7;
    QMenu* PopupMenu1;
    QAction *N1, *N2, *ExporttoExcel1;

    qint64 GenOldRequestNo = 0;
    QString GenDateLabel;

    void B1Click();
    void DBGrid1DblClick();
    void DBGrid2DblClick();
    void B4Click();
    void B5Click();
    void BitBtn2Click();
    void btn1Click();
    void BitBtn1Click();
    void BitBtn4Click();
    void BitBtn3Click();
    void N2Click();
    void ExporttoExcel1Click();

    const QList<claims::InvoiceRow>& invoices() const { return invoices_; }
    const QList<claims::InvoiceClaimLine>& claimLines() const { return lines_; }

protected:
    void FormShow() override;

private:
    void showClaimLines();
    void printLetter(bool servicesOnly);
    claims::InvoiceClaimHeader header() const;
    qint64 customer() const;
    void resetDate();

    QList<claims::InvoiceRow> invoices_;
    QList<claims::InvoiceClaimLine> lines_;
};

extern vui::FormRef<TComp_InvRequest> Comp_InvRequest;
