// Where a pick of the account pick-lists lands. A caller code names a
// receiving form by its form variable and the boxes that get the account's
// number, its name and, for some codes, its currency; the pick goes into
// whatever form that variable holds at that moment, whichever form opened
// the pick-list (shell/PickList.h: writePick). A variable that holds no
// open form receives nothing.
//
// The code tables hold every code with its boxes. The receiving forms'
// variables are those of the table of forms (shell/FormTable.h), where every
// form is registered with its variable.
#pragma once

#include "shell/PickList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace accountpick {

struct Account {
    QString number;
    QString name;
    QString currency;  // needed only by targets with a currency list
};

// The boxes of one receiving form for one code.
struct Target {
    QString variable;  // the receiving form's variable
    QStringList numberBoxes;
    QStringList nameBoxes;
    // A list in which the entry equal to the account's currency is selected
    // (none when the currency is not in it); empty: no currency is shown.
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

QList<PickBox> boxesFor(const Target& target, const Account& account);

// Writes the account into the target's boxes; false, writing nothing, when
// the target's variable holds no open form.
bool deliver(const Target& target, const Account& account);

// What the operator is told when the receiving form is not open.
QString receiverClosedText();

} // namespace accountpick
