// The settlement forms: TtktcompromiseFr settles lines of the customer
// ledger, TvendorcompromiseFr lines of the vendor ledger, TcompromiseFr
// lines of the customer ledger by invoices (which may also carry a
// difference forward as one open line, "ترحيل الفرق"). A statement hands
// the chosen lines over in the workstation's scratch table
// (ledger::handLines) and opens the form by name with the party and the
// currency:
//     auto* f = createForm("TtktcompromiseFr");
//     QMetaObject::invokeMethod(f, "openFromStatement", Q_ARG(QString, currency),
//         Q_ARG(QString, number), Q_ARG(QString, name), Q_ARG(QString, account), Q_ARG(int, whoCallMe));
// The form shows the handed lines and totals them itself from the ledger
// rows behind them, counted as the statement counts them; the save settles
// whatever the scratch table holds at that moment, and only a difference of
// exactly zero.
#pragma once

#include "ledger/core/Settlements.h"
#include "platform/ui/Form.h"
#include "settlements/SettlementLetter.h"

#include <QList>
#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

namespace settlements {

class SettlementForm : public vui::Form {
    Q_OBJECT
public:
    SettlementForm(ledger::SettlementBook book, QWidget* parent);

    QLineEdit* Edit4;   // the settlement number
    QToolButton* SpeedButton1;
    QLineEdit* Edit5;   // the currency
    vui::DateEdit* DTP1;
    QLineEdit *EE1, *EE2, *EE0;  // party number, name, account
    vui::RowGrid* DBGrid1;
    QLineEdit *Edit1, *Edit2, *Edit3;  // total debit, total credit, credit less debit
    QPushButton *B1, *B4;
    QLabel* currencyLabel;

    QString SVS;
    qint64 GenSeqSn = 0;
    // 1: local currency, debit and credit; 2: a foreign currency, one
    // signed amount column; anything else: debit and credit.
    int WhoCallme = 0;

    // `places`: the decimals the caller shows the amounts at (its currency's);
    // -1: the company's.
    Q_INVOKABLE void openFromStatement(const QString& currency, const QString& partyNo, const QString& partyName,
                                       const QString& account, int whoCallMe, int places = -1);
    void B1Click();
    void SpeedButton1Click();
    // Reads the scratch lines and their totals again.
    void refresh();
    // The letter of the lines shown.
    SettlementLetterData letter() const;
    // The settlement just saved ("" before one).
    QString saved() const { return saved_; }

protected:
    void FormShow() override;
    // The difference of the lines shown, as the ledger rows count it.
    const ledger::SettlementTotals& totals() const { return totals_; }
    const QList<ledger::HandedLine>& lines() const { return lines_; }
    void setSaved(const QString& number) { saved_ = number; }
    QHBoxLayout* buttonRow = nullptr;  // the totals and the buttons
    ledger::SettlementValue value() const;

private:
    void layoutColumns();
    // The day the box shows: the day of the save, greyed where the
    // settlement takes no other.
    void showDay();
    int places() const;

    ledger::SettlementBook book_;
    QList<ledger::HandedLine> lines_;
    ledger::SettlementTotals totals_;
    QString saved_;
    int callerPlaces_ = -1;  // the caller's decimals; -1: the company's
};

} // namespace settlements

class TtktcompromiseFr : public settlements::SettlementForm {
    Q_OBJECT
public:
    explicit TtktcompromiseFr(QWidget* parent = nullptr);
};

class TvendorcompromiseFr : public settlements::SettlementForm {
    Q_OBJECT
    Q_PROPERTY(int CallerID READ callerId WRITE setCallerId)
public:
    explicit TvendorcompromiseFr(QWidget* parent = nullptr);
    int callerId() const { return WhoCallme; }
    void setCallerId(int id) { WhoCallme = id; }
};

extern vui::FormRef<TtktcompromiseFr> tktcompromiseFr;
extern vui::FormRef<TvendorcompromiseFr> vendorcompromiseFr;

// The settlement by invoices: no currency and no number skip; its grid shows
// the description first; B2 carries a difference that is not zero.
class TcompromiseFr : public settlements::SettlementForm {
    Q_OBJECT
public:
    explicit TcompromiseFr(QWidget* parent = nullptr);

    QPushButton* B2;  // "ترحيل الفرق"

    void B2Click();
};

extern vui::FormRef<TcompromiseFr> compromiseFr;
