#include "ledger/AccountPick.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QVariant>
#include <QWidget>
#include <QtDebug>

namespace accountpick {

namespace {

struct ChartCode {
    int code;
    std::optional<Target> tree;
    std::optional<Target> button;
    std::optional<Target> list;
};

Target boxes(const char* formClass, QStringList numberBoxes, QStringList nameBoxes, const char* currencyBox = "")
{
    return {QLatin1String(formClass), std::move(numberBoxes), std::move(nameBoxes), QLatin1String(currencyBox)};
}

const QList<ChartCode>& chartCodes()
{
    static const QList<ChartCode> codes = [] {
        const Target agency = boxes("TAgency", {"CB1"}, {"CB2"});
        const Target vendor = boxes("TNewVendor", {"CB1"}, {"CB2"});
        const Target receiptAccount = boxes("TGLreceipt", {"EE1", "EE0"}, {"EE2"});
        const Target paymentAccount = boxes("TGLPaidoutCA", {"EE1", "EE0"}, {"EE2"});
        const Target receiptCash = boxes("TGLreceipt", {"EE6"}, {"EE7"});
        const Target paymentCash = boxes("TGLPaidoutCA", {"EE6"}, {"EE7"});
        Target receiptCashWithCurrency = receiptCash;
        receiptCashWithCurrency.currencyBox = QStringLiteral("cbbxcurr");
        Target paymentCashWithCurrency = paymentCash;
        paymentCashWithCurrency.currencyBox = QStringLiteral("cbbxcurr");
        const Target ledger = boxes("TAnalysis_Acc_Move", {"E1"}, {"Edit4"});
        const Target ledgerWithCurrency = boxes("TAnalysis_Acc_Move", {"E1"}, {"Edit4"}, "cbb2");
        const Target cashInvoice = boxes("TGLproforma", {"EE6"}, {"EE7"});
        const Target entry = boxes("TGLEntry", {"E3"}, {"E4"});
        const Target ledger2 = boxes("TAnalysis_Acc_Move2", {"E1"}, {"Edit4"});
        const Target ledger3 = boxes("TAnalysis_Acc_Move3", {"E1"}, {"Edit4"});
        const Target modifyReceipt = boxes("TGLModifyRecepit", {"EE1", "EE0"}, {"EE2"});
        const Target modifyPayment = boxes("TModifypaidout", {"EE1", "EE0"}, {"EE2"});
        return QList<ChartCode>{
            {1, agency, agency, agency},
            {2, vendor, vendor, vendor},
            {3, receiptAccount, receiptAccount, receiptAccount},
            {4, paymentAccount, paymentAccount, paymentAccount},
            {5, receiptCashWithCurrency, receiptCash, receiptCash},
            {6, paymentCashWithCurrency, paymentCash, paymentCash},
            {9, ledgerWithCurrency, ledger, cashInvoice},
            {10, entry, entry, std::nullopt},
            {11, ledger2, ledger2, std::nullopt},
            {12, modifyReceipt, std::nullopt, std::nullopt},
            {13, modifyPayment, std::nullopt, std::nullopt},
            {14, ledger3, ledger3, std::nullopt},
        };
    }();
    return codes;
}

const QHash<int, Target>& searchCodes()
{
    static const QHash<int, Target> codes{
        {4, boxes("TBankFeesFr", {"cbb1", "cbb5"}, {"cbb2"})},
        {5, boxes("TBankFeesFr", {"cbb3"}, {"cbb4"})},
        {8, boxes("TPostingPettyCash", {"EE1"}, {"EE2"})},
        {9, boxes("TAnalysis_Acc_Move", {"E1"}, {"Edit4"})},
        {11, boxes("TvouchersRep", {"Edit4"}, {"Edit5"})},
    };
    return codes;
}

QHash<QString, FormVariable>& receivers()
{
    static QHash<QString, FormVariable> forms;
    return forms;
}

QWidget* box(QWidget* form, const QString& name)
{
    if (form->objectName() == name)
        return form;
    QWidget* found = form->findChild<QWidget*>(name);
    if (!found)
        qWarning("account pick: %s has no box %s", form->metaObject()->className(), qPrintable(name));
    return found;
}

void writeText(QWidget* target, const QString& value)
{
    if (auto* combo = qobject_cast<QComboBox*>(target))
        combo->setCurrentText(value);
    else if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->setText(value);
    else
        target->setProperty("text", value);
}

} // namespace

std::optional<Target> chartTarget(int callerId, ChartView view)
{
    for (const ChartCode& c : chartCodes()) {
        if (c.code != callerId)
            continue;
        switch (view) {
        case ChartView::Tree: return c.tree;
        case ChartView::Button: return c.button;
        case ChartView::List: return c.list;
        }
    }
    return std::nullopt;
}

std::optional<Target> searchTarget(int place)
{
    const auto it = searchCodes().constFind(place);
    if (it == searchCodes().cend())
        return std::nullopt;
    return *it;
}

void registerReceiver(const QString& formClass, FormVariable variable)
{
    receivers().insert(formClass, std::move(variable));
}

void unregisterReceiver(const QString& formClass) { receivers().remove(formClass); }

QWidget* receiver(const QString& formClass)
{
    const auto it = receivers().constFind(formClass);
    return it == receivers().cend() || !*it ? nullptr : (*it)();
}

bool deliver(const Target& target, const Account& account)
{
    QWidget* form = receiver(target.formClass);
    if (!form)
        return false;
    for (const QString& name : target.numberBoxes)
        if (QWidget* b = box(form, name))
            writeText(b, account.number);
    for (const QString& name : target.nameBoxes)
        if (QWidget* b = box(form, name))
            writeText(b, account.name);
    if (!target.currencyBox.isEmpty())
        if (auto* list = qobject_cast<QComboBox*>(box(form, target.currencyBox)))
            list->setCurrentIndex(account.currency.isEmpty() ? -1 : list->findText(account.currency));
    return true;
}

} // namespace accountpick
