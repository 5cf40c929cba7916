// TReprintCompromise "طباعة تسوية سابقة": the lines of a saved customer or
// vendor settlement, found by its number and currency, and a copy of its
// letter. Opened empty from the menu, or on a settlement by a form that
// shows one (the statements' "عرض التسوية"):
//     auto* f = createForm("TReprintCompromise");
//     QMetaObject::invokeMethod(f, "openSettlement", Q_ARG(QString, "agentmove"),
//                               Q_ARG(QString, currency), Q_ARG(QString, number));
// A currency the opener chose is never replaced when the form shows.
#pragma once

#include "platform/ui/Form.h"
#include "settlements/SettlementLetter.h"
#include "settlements/core/SettlementReprint.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vui {
class RowGrid;
}

class TReprintCompromise : public vui::Form {
    Q_OBJECT
    Q_PROPERTY(QString XTableName MEMBER XTableName)
    Q_PROPERTY(int callerID MEMBER callerID)
public:
    explicit TReprintCompromise(QWidget* parent = nullptr);

    QString XTableName;  // "agentmove", "vendorstatment"; empty: nothing loads
    int callerID = 0;    // 1: the opener set the currency

    QComboBox* ComboBox1;  // "حساب عميل", "حساب مزود"
    QLineEdit* Edit4;      // the number
    QComboBox* ComboBox2;  // the currency
    QLineEdit* Edit2;      // the first line's date
    QLineEdit *EE1, *EE2, *EE0;
    vui::RowGrid* DBGrid1;
    QPushButton *B3, *B4;

    Q_INVOKABLE void openSettlement(const QString& table, const QString& currency, const QString& number);
    void ComboBox1Exit();
    void Edit4Exit();
    void B3Click();
    // The copy of the letter of what is loaded.
    settlements::SettlementLetterData letter() const;
    const settlements::SettlementCopy& loaded() const { return copy_; }

protected:
    void FormShow() override;

private:
    void layoutColumns();
    settlements::SettlementCopy copy_;
};

extern vui::FormRef<TReprintCompromise> ReprintCompromise;
