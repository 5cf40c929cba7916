// The boxes the voucher forms build alike: editable lists that keep to their
// entries, line boxes, the small picker buttons, parallel lists that follow
// one another's index, and the Enter chain.
#pragma once

#include "shell/core/Context.h"
#include "shell/core/Money.h"
#include "vouchers/core/ReceiptSave.h"

#include <QList>
#include <QStringList>

#include <initializer_list>

class QAction;
class QComboBox;
class QLineEdit;
class QToolButton;
class QWidget;

namespace vouchers::formboxes {

QComboBox* combo(QWidget* parent, const char* name, bool editable = true);
QLineEdit* edit(QWidget* parent, const char* name, int maxLength = 0);
QToolButton* tool(QWidget* parent, const char* name);
// Enter in `from` moves the focus to `to` (when it can take it).
void moveOnEnter(QWidget* from, QWidget* to);
// A change of `from`'s index moves `others` to the same index; `syncing`
// stops the others' own followers while they move.
void follow(QComboBox* from, const QList<QComboBox*>& others, bool& syncing);
// Index -1 and no text.
void emptyAll(std::initializer_list<QComboBox*> boxes);
// Whether the box's text is one of its entries.
bool inList(const QComboBox* box);

// Digits, editing keys and one decimal point, for an amount box.
void amountKeys(QLineEdit* box);

// The boxes (cash and bank accounts at the chart's detail level) the
// operator `userId` may use: every one while no right is given, the granted
// ones afterwards. Number, name and, when given, currency lists, in step.
void fillCashBoxes(const core::Context& ctx, int userId, QComboBox* number, QComboBox* name,
                   QComboBox* currency = nullptr);
// The payment methods: their codes and names, in step.
void fillPaymentMethods(const core::Context& ctx, QComboBox* codes, QComboBox* names);
// The parties of a kind: code, name and account lists, in step. Customers
// hidden from the operator's level are left out, and `withoutCustomer` when
// given.
void fillParties(const core::Context& ctx, PartyKind kind, QComboBox* code, QComboBox* name, QComboBox* account,
                 const QString& withoutCustomer = {});
// The statements offered in a receipt's statement box.
QStringList receiptStatements();

// The rate an equivalent typed for an amount fixes: equivalent ÷ amount,
// six decimals, rounded half away from zero; none for a zero amount.
std::optional<money::Rate> rateOf(const money::Amount& equivalent, const money::Amount& amount);

} // namespace vouchers::formboxes
