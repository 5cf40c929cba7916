// The refund request ("طلب ترجيع تذاكر"): the tickets a customer hands in
// for refund, gathered one by one, saved under one request number and
// given back as a printed receipt in as many copies as asked; a saved
// request is loaded again by its number and its receipt printed again. The
// checks, the save and the reload are tickets/core/RefundRequests.h; the
// form gathers and shows.
#pragma once

#include "platform/report/DocumentReport.h"
#include "platform/ui/Form.h"
#include "tickets/core/RefundRequests.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

namespace tickets {

// The receipt handed to the person who brought the tickets.
struct RefundReceipt {
    vrep::Letterhead letterhead;
    QString footer;
    QString number;           // six digits
    QDate date;
    QString person, idNo, tel;
    QString customer;         // "number - name"
    QString method;           // the refund method as the box shows it
    QString summary;          // " / LIBYAN-2"
    QList<RfTicketLine> lines;
    QString operatorSign, operatorName;
    QDateTime printedAt;
    int copies = 1;
};

vrep::Report refundReceiptReport(const RefundReceipt& receipt);

} // namespace tickets

class TRefundrequest : public vui::Form {
    Q_OBJECT
public:
    explicit TRefundrequest(QWidget* parent = nullptr);

    QLineEdit* Edit1;                         // request number
    QPushButton *SpeedButton1, *SpeedButton3; // reprint; the button beside it
    QSpinBox* se1;                            // print copies
    QLineEdit *T444, *T44, *T4;               // airline number, code, name
    QLineEdit* E8;                            // ticket number
    QComboBox *cbbCB1, *cbbCB2, *cbbCB3;      // vendor number, name, account
    QLineEdit* E10;                           // passenger
    vui::DateEdit* E11;                       // issue date
    QLineEdit *E9, *Edit3, *Edit2;            // route, booking reference, line remarks
    QPushButton* B0;                          // add the ticket
    vui::RowGrid* DBGrid2;
    QComboBox *EE1, *EE2, *EE3;               // customer number, name, account
    QLineEdit* E1;                            // person name
    vui::DateEdit* E2;                        // receipt date
    QLineEdit *E3, *E4, *E5, *E6;             // phone, identity document, delivery days, remarks
    QComboBox* E7;                            // refund method
    QPushButton *B1, *BitBtn1, *B3;           // save, undo, exit
    QMenu* PopupMenu1;
    QAction* Esc1;

    void Edit1Exit();
    void T444Exit();
    void T44Exit();
    void E8Exit();
    void B0Click();
    void B1Click();
    void BitBtn1Click();
    void SpeedButton1Click();
    void SpeedButton3Click();

    const QList<tickets::RfTicketLine>& lines() const { return lines_; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void loadLists();
    void showLines();
    void selectCustomerAccount(const QString& account);
    void showVendor(const QString& account, const QString& code, const QString& name);
    void print(const QString& number, const QString& summary);

    QList<tickets::RfTicketLine> lines_;
    // The operator line of the receipt: set by a save, kept by a reprint.
    QString operatorName_;
    // The request whose tickets a reprint loaded (0: none), until the undo
    // that every save ends with: saved again, they are a new request.
    qint64 reprinted_ = 0;
};

extern vui::FormRef<TRefundrequest> Refundrequest;
