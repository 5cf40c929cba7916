/*
 * Carries out what an operator asks of the lines of a customer statement: settle them, undo a
 * settlement, delete a line, show a settlement, or bill the lines on a new invoice. Each function
 * takes the statement as already read plus line indexes into s.lines, checks rights and state,
 * asks where data would be lost, and only then calls the ledger or opens a window. They do not
 * refresh the caller's grid; those that return a bool tell it whether the action went through.
 */
#include "statements/LineActions.h"

#include "invoicing/NewInvoice.h"
#include "invoicing/core/InvoiceBuilder.h"
#include "ledger/core/Settlements.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/FormTable.h"
#include "shell/core/Numbers.h"
#include "statements/StatementFormParts.h"
#include "statements/core/StatementActions.h"

#include <QComboBox>
#include <QMetaObject>

namespace statements {

// One settled line among the chosen refuses the whole selection, before anything is handed over.
// True means that the settlement window was asked to open, not that a settlement was made.
bool settleLines(const core::Context& ctx, const Statement& s, const QList<int>& chosen, const QString& currency,
                 const PartyEntry& customer, int whoCallMe, int places)
{
    if (chosen.isEmpty())
        return false;
    for (int i : chosen)
        if (s.lines[i].settled) {
            vui::messageDlg(QStringLiteral("لا يمكن اختيار فاتورة سبق فوترتها"), vui::MsgType::Error, vui::mbOK);
            return false;
        }
    ledger::handLines(ctx, ledger::SettlementBook::Customer, handedLines(s, chosen));
    vui::Form* f = createForm(QStringLiteral("TtktcompromiseFr"));
    // The method is found by name at run time, so the number, types and order of these arguments
    // have to match its declaration; the compiler does not check them.
    QMetaObject::invokeMethod(f, "openFromStatement", Q_ARG(QString, currency), Q_ARG(QString, customer.number),
                              Q_ARG(QString, customer.name), Q_ARG(QString, customer.account),
                              Q_ARG(int, whoCallMe), Q_ARG(int, places));
    return true;
}

// Needs level 3 or higher and a settled line; a negative line, meaning none is current, returns
// false without a message. The undo goes by the settlement number, so it reaches beyond the one
// line passed in.
bool undoSettlementOf(QWidget* form, const core::Context& ctx, const Statement& s, int line,
                      const QString& customerName, int places)
{
    if (ctx.operatorLevel < 3) {
        vui::messageDlg(QString::fromUtf8(ledger::kNoLevel), vui::MsgType::Error, vui::mbOK);
        return false;
    }
    if (line < 0)
        return false;
    if (!s.lines[line].settled) {
        vui::messageDlg(QString::fromUtf8(ledger::kNotSettled), vui::MsgType::Error, vui::mbOK);
        return false;
    }
    const QString number = s.text(line, QStringLiteral("compromise")).trimmed();
    if (vui::messageDlg(QStringLiteral("هل انت متأكد من الغاء عملية التسوية"), vui::MsgType::Confirmation,
                        vui::mbYesNo) != vui::mrYes)
        return false;
    auto o = ledger::undoSettlement(ctx, ledger::SettlementBook::Customer, number, customerName, places);
    return vui::showOutcome(form, o);
}

bool deleteLine(QWidget* form, const core::Context& ctx, const Statement& s, int line, const QString& customerName)
{
    // Both conditions have to hold: an operator of level 3 without the GenDeleteRecord right is
    // refused just like one of level 2.
    if (ctx.operatorLevel <= 2 || !ctx.rights.GenDeleteRecord) {
        vui::messageDlg(QString::fromUtf8(ledger::kNoLevel), vui::MsgType::Error, vui::mbOK);
        return false;
    }
    if (line < 0)
        return false;
    if (vui::messageDlg(QStringLiteral("هل انت متأكد من الغاء هذا السجل"), vui::MsgType::Warning, vui::mbYesNo) !=
        vui::mrYes)
        return false;
    const ledger::ShownLine shown{s.party, s.text(line, QStringLiteral("docnox")), s.lines[line].amount};
    auto o = ledger::deleteLedgerLine(ctx, ledger::SettlementBook::Customer, s.lines[line].sn, shown,
                                      QStringLiteral("حذف من كشف حساب"), customerName,
                                      s.text(line, QStringLiteral("docno")));
    return vui::showOutcome(form, o);
}

// A blank number and "0" both mean that the line has no settlement, and nothing is opened. The
// currency passed on is the line's own xcurr.
void showSettlementOf(const Statement& s, int line)
{
    if (line < 0)
        return;
    const QString number = s.text(line, QStringLiteral("compromise")).trimmed();
    if (number.isEmpty() || number == QLatin1String("0"))
        return;
    vui::Form* f = createForm(QStringLiteral("TReprintCompromise"));
    QMetaObject::invokeMethod(f, "openSettlement", Q_ARG(QString, QStringLiteral("agentmove")),
                              Q_ARG(QString, s.text(line, QStringLiteral("xcurr"))),
                              Q_ARG(QString, core::sixDigits(number.toLongLong())));
}

void invoiceLines(const core::Context& ctx, const Statement& s, const QList<int>& chosen, qint64 customer,
                  const QString& name, const QString& currency, const InvoiceHandOver& how)
{
    // The workstation's invoice rows are other windows' too: they go only
    // when the operator says so.
    if (invoicing::scratchHasRows(ctx) &&
        vui::messageDlg(QStringLiteral("توجد خدمات لم يتم حفظها في هذه الفاتورة، هل ترغب في استبعادها؟"),
                        vui::MsgType::Warning, vui::mbYesNo) != vui::mrYes)
        return;
    // Comes after the question, so a "no" leaves the waiting rows as they are, and before the
    // window is created. The currency is then set in the window before servicesAdded is called.
    handToInvoice(ctx, s, chosen, customer, name, currency == ctx.localCurrency, how);
    auto* f = new TNewInvoice;
    NewInvoice = f;
    f->showEmbedded();
    f->E8->setCurrentText(currency);
    f->servicesAdded(QString::number(customer), name);
}

// Splits a document number from its right end: the last six characters are the number, the one
// before them is a separator that is dropped, and the rest is the box. "AB-000123" gives box "AB"
// and number 123. With seven characters or fewer the box is empty, and a tail that is not numeric
// gives 0.
VoucherDoc voucherDoc(const QString& docno)
{
    VoucherDoc d;
    d.box = docno.size() > 7 ? docno.left(docno.size() - 7) : QString();
    d.number = docno.right(6).toLongLong();
    return d;
}

void openDebitNote(const QString& docno, const QString& currency, int places)
{
    vui::Form* f = createForm(QStringLiteral("TModifyDebitNote"));
    f->showEmbedded();
    QMetaObject::invokeMethod(f, "openFromStatement", Q_ARG(QString, docno), Q_ARG(QString, currency),
                              Q_ARG(int, places));
}

} // namespace statements
