// "اعداد مطالبةبالخدمات": a customer's ledger lines gathered into a
// numbered claim of services, saved, loaded again, modified, printed as a
// claim letter with the total in words and exported. The lines, the checks
// and the saves are settlements/core/ServiceClaims.h; the form gathers and
// shows.
#pragma once

#include "platform/report/Report.h"
#include "settlements/core/ServiceClaims.h"
#include "shell/ReportWindow.h"

#include <QList>

class QAction;
class QCheckBox;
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

// The claim letter of services: addressed to `addressee`, the lines with
// their service, document, date, passenger, route and amount, the total and
// the total in words.
struct ServiceClaimPrint {
    QString number;  // six digits
    QString addressee, account;
    QDate date;
    QString remarks;
    QList<ClaimLine> lines;
    QString total;  // as the total box shows it
    int places = 3;  // the lines' amounts, at the company's places
    QString words;
};
vrep::Report serviceClaimReport(const ServiceClaimPrint& print);

} // namespace claims

class TComp_Request : public reportui::ReportWindow {
    Q_OBJECT
public:
    explicit TComp_Request(QWidget* parent = nullptr);

    vui::DateEdit *DTP1, *DTP2, *DTP3;
    QComboBox *CB2, *CB1;  // customer number, name
    QCheckBox* CB44;
    QComboBox* ComboBox2;  // the service
    QLineEdit *Edit2, *E1, *Edit3;
    QPushButton *B1, *B2, *B5, *B4, *BitBtn2, *BitBtn1, *BitBtn3, *B3;
    vui::RowGrid *DBGrid1, *DBGrid2;
    QLabel* Label4;
    QMenu* PopupMenu1;
    QAction *N1, *N2, *ExporttoExcel1;  // close, clear a claimed mark, export

    qint64 GenOldRequestNo = 0;

    void B1Click();
    void DBGrid1DblClick();
    void DBGrid2DblClick();
    void B4Click();
    void B5Click();
    void BitBtn2Click();
    void BitBtn1Click();
    void BitBtn3Click();
    void N2Click();
    void ExporttoExcel1Click();

    const QList<claims::LedgerLine>& ledgerLines() const { return ledger_; }
    const QList<claims::ClaimLine>& claimLines() const { return lines_; }

protected:
    void FormShow() override;

private:
    void showClaimLines();
    claims::ClaimHeader header() const;
    qint64 customer() const;

    QList<claims::LedgerLine> ledger_;
    QList<claims::ClaimLine> lines_;
};

extern vui::FormRef<TComp_Request> Comp_Request;
