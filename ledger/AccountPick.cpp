/*
 * Translates a caller code into the form and boxes that receive a picked account, then writes the
 * account there. Two fixed tables, one for the chart's views and one for the account search, turn
 * a code into a `Target`; `boxesFor` pairs that target's boxes with the account's values, and
 * `deliver` passes the pairs to `writePick`. The tables are built on first use and not changed
 * afterwards.
 */
#include "ledger/AccountPick.h"

#include <QHash>

namespace accountpick {

namespace {

// One code can lead to different boxes, or to none, depending on the view that picks; nullopt
// means that view ignores the code.
struct ChartCode {
    int code;
    std::optional<Target> tree;
    std::optional<Target> button;
    std::optional<Target> list;
};

Target boxes(const char* variable, QStringList numberBoxes, QStringList nameBoxes, const char* currencyBox = "")
{
    return {QLatin1String(variable), std::move(numberBoxes), std::move(nameBoxes), QLatin1String(currencyBox)};
}

const QList<ChartCode>& chartCodes()
{
    static const QList<ChartCode> codes = [] {
        const Target customer = boxes("Agency", {"CB1"}, {"CB2"});
        const Target vendor = boxes("NewVendor", {"CB1"}, {"CB2"});
        const Target receiptAccount = boxes("GLReceipt", {"EE1", "EE0"}, {"EE2"});
        const Target paymentAccount = boxes("GLPaidoutCA", {"EE1", "EE0"}, {"EE2"});
        const Target receiptCash = boxes("GLReceipt", {"EE6"}, {"EE7"});
        const Target paymentCash = boxes("GLPaidoutCA", {"EE6"}, {"EE7"});
        const Target receiptCashCurrency = boxes("GLReceipt", {"EE6"}, {"EE7"}, "cbbxcurr");
        const Target paymentCashCurrency = boxes("GLPaidoutCA", {"EE6"}, {"EE7"}, "cbbxcurr");
        const Target ledger = boxes("Analysis_Acc_Move", {"E1"}, {"Edit4"});
        const Target ledgerCurrency = boxes("Analysis_Acc_Move", {"E1"}, {"Edit4"}, "cbb2");
        const Target cashInvoice = boxes("GLproforma", {"EE6"}, {"EE7"});
        const Target entry = boxes("GLEntry", {"E3"}, {"E4"});
        const Target ledger2 = boxes("Analysis_Acc_Move2", {"E1"}, {"Edit4"});
        const Target ledger3 = boxes("Analysis_Acc_Move3", {"E1"}, {"Edit4"});
        const Target modifyReceipt = boxes("GLModifyRecepit", {"EE1", "EE0"}, {"EE2"});
        const Target modifyPayment = boxes("Modifypaidout", {"EE1", "EE0"}, {"EE2"});
        const std::nullopt_t none = std::nullopt;
        // Columns are tree, button, list. Code 9 shows why they are separate: the tree fills `E1`,
        // `Edit4` and the currency list `cbb2` of `Analysis_Acc_Move`, the button fills the same
        // form without the currency, and the list fills `EE6` and `EE7` of `GLproforma`.
        return QList<ChartCode>{
            {1, customer, customer, customer},
            {2, vendor, vendor, vendor},
            {3, receiptAccount, receiptAccount, receiptAccount},
            {4, paymentAccount, paymentAccount, paymentAccount},
            {5, receiptCashCurrency, receiptCash, receiptCash},
            {6, paymentCashCurrency, paymentCash, paymentCash},
            {9, ledgerCurrency, ledger, cashInvoice},
            {10, entry, entry, none},
            {11, ledger2, ledger2, none},
            {12, modifyReceipt, none, none},
            {13, modifyPayment, none, none},
            {14, ledger3, ledger3, none},
        };
    }();
    return codes;
}

// These codes are numbered apart from the chart's: 4 means `BankFeesFr` here but `GLPaidoutCA` in
// the chart table, so a code must be looked up in the table of its own pick-list.
const QHash<int, Target>& searchCodes()
{
    static const QHash<int, Target> codes{
        {4, boxes("BankFeesFr", {"cbb1", "cbb5"}, {"cbb2"})},
        {5, boxes("BankFeesFr", {"cbb3"}, {"cbb4"})},
        {8, boxes("PostingPettyCash", {"EE1"}, {"EE2"})},
        {9, boxes("Analysis_Acc_Move", {"E1"}, {"Edit4"})},
        {11, boxes("vouchersRep", {"Edit4"}, {"Edit5"})},
    };
    return codes;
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

// Gives one entry per box. Chart code 3 yields three: the number for `EE1` and for `EE0`, the name
// for `EE2`. A currency box is added last and is selected from its list, not typed into.
QList<PickBox> boxesFor(const Target& target, const Account& account)
{
    QList<PickBox> out;
    for (const QString& box : target.numberBoxes)
        out.append({box, account.number});
    for (const QString& box : target.nameBoxes)
        out.append({box, account.name});
    if (!target.currencyBox.isEmpty())
        out.append({target.currencyBox, account.currency, PickBox::Way::SelectEntry});
    return out;
}

bool deliver(const Target& target, const Account& account)
{
    return writePick(target.variable, boxesFor(target, account));
}

QString receiverClosedText() { return QStringLiteral("النموذج الذي يستقبل الاختيار غير مفتوح"); }

} // namespace accountpick
