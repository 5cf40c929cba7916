// The custody settlement ("تسوية عهدة"): the operator picks a custody
// account and one of its custodies, sees its balance, adds up to five
// lines of what was spent (the account it went to, the amount in a
// currency, a description and a document number), and saves them as one
// settlement (cash/core/CustodySettlement.h). The voucher "اذن صرف مؤقت من
// العهدة المستديمة" goes straight to the default printer after the save; a
// print that fails leaves the settlement saved, and the reprint button
// prints it again.
#pragma once

#include "cash/core/CustodySettlement.h"
#include "platform/report/DocumentReport.h"
#include "platform/ui/Form.h"

#include <QDateTime>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

namespace custody {

// The voucher as it prints, with what the form adds to the saved settlement.
struct VoucherPrint {
    Voucher voucher;
    vrep::Letterhead letterhead;  // the company's Arabic and English lines
    QString operatorText;  // the operator's number and name, " - " between
    QDateTime printedAt;
    int places = 3;
};

vrep::Report voucherReport(const VoucherPrint& print);

} // namespace custody

class TPostingPettyCash : public vui::Form {
    Q_OBJECT
public:
    explicit TPostingPettyCash(QWidget* parent = nullptr);

    QComboBox *Edit22, *Edit2;   // custody account number, name
    QComboBox* ComboBox1;        // custody number
    QLineEdit* Edit3;            // custody balance
    vui::DateEdit* dtp1;
    QLineEdit* E3;               // amount
    QComboBox* XE7;              // currency
    QLineEdit* Edit8;            // rate
    QLineEdit *EE1, *EE2;        // spent-to account number, name
    QPushButton* SpeedButton1;   // account search
    QLineEdit* e5;               // description
    QLineEdit* Edit1;            // document number
    QPushButton* B0;             // add the line
    vui::RowGrid* DBGrid1;
    QLabel* TOTLabel;
    QPushButton *b1, *b2, *b3;   // save, undo, close
    QPushButton* b4;             // print the last settlement again
    QLineEdit* L1;               // settlement number, out of sight

    void custodyAccountExit();
    void ComboBox1Exit();
    void E3Exit();
    void XE7Exit();
    void EE1Exit();
    void SpeedButton1Click();
    void B0Click();
    void b1Click();
    void b2Click();
    void b3Click();
    void b4Click();

    const QList<custody::Line>& lines() const { return lines_; }
    // The settlement saved last from this form; 0 none.
    qint64 lastSettlement() const { return last_; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void refreshLines();
    void clearLineBoxes();
    bool print(qint64 number);

    QList<custody::Line> lines_;
    qint64 last_ = 0;
};

extern vui::FormRef<TPostingPettyCash> PostingPettyCash;
