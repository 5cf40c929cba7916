// Where a pick of the account pick-lists lands. A caller code names a
// receiving form and the boxes that get the account's number, its name and,
// for some codes, its currency; the pick reaches that form through its form
// variable, whichever form opened the pick-list. A pick whose receiving form
// is closed, or not built, writes nothing.
//
// The code tables below hold every code with its boxes. A receiving form
// takes part by registering its form variable once, beside its line in the
// table of forms:
//     accountpick::registerReceiver("TGLreceipt", GLReceipt);
// Its boxes are found by their component names (their object names).
#pragma once

#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace accountpick {

struct Account {
    QString number;
    QString name;
    QString currency;  // read only for targets with a currency box
};

// The boxes of one receiving form for one code.
struct Target {
    QString formClass;
    QStringList numberBoxes;
    QStringList nameBoxes;
    // A list whose item equal to the account's currency is selected (none
    // when the currency is not in it); empty: the currency is not shown.
    QString currencyBox;
};

// The three views of the chart of accounts that pick, each with its own
// column of the code table.
enum class ChartView {
    Tree,    // double-click on a node of the deepest level
    Button,  // the pick button, any level
    List,    // double-click or Enter on a row of the deepest level
};

// The chart's code table; nullopt when the view picks nothing for the code.
std::optional<Target> chartTarget(int callerId, ChartView view);
// The account search's code table (`PLACE`).
std::optional<Target> searchTarget(int place);

// The form variable of a receiving form: the open form, or null.
using FormVariable = std::function<QWidget*()>;
void registerReceiver(const QString& formClass, FormVariable variable);
template <class F>
void registerReceiver(const QString& formClass, vui::FormRef<F>& variable)
{
    registerReceiver(formClass, [&variable]() -> QWidget* { return variable.data(); });
}
void unregisterReceiver(const QString& formClass);
// The open form of the class's form variable; null when it is closed or the
// class takes no picks.
QWidget* receiver(const QString& formClass);

// Writes the account into the target's boxes; false, writing nothing, when
// the receiving form is not open.
bool deliver(const Target& target, const Account& account);

} // namespace accountpick
