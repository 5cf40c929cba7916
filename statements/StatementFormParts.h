// What the statement windows share in their boxes: the parallel lists of a
// party (number, name, account, phone, e-mail ...) kept on one index, the
// currency list with its decimals beside it, the grid columns over a shown
// statement (the figures at the currency's places, the texts by name), the
// status filter of the shown lines and the title of the sorted column.
#pragma once

#include "ledger/core/Settlements.h"
#include "platform/ui/RowGrid.h"
#include "shell/MailSender.h"
#include "statements/core/Statement.h"
#include "statements/core/StatementLists.h"

#include <QHBoxLayout>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>

class QAction;
class QCheckBox;
class QColor;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QWidget;
namespace vui {
class DateEdit;
}

namespace statements {

// Lists filled in one order and kept on one index: choosing an entry in any
// selects the same entry in the others.
class PartyBoxes {
public:
    // What one box shows of a party.
    using Part = QString PartyEntry::*;
    void add(QComboBox* box, Part part);
    void fill(const QList<PartyEntry>& parties);
    // Selects the entry whose `part` reads `value` in every box (none when
    // none does); returns its index, -1 when none.
    int selectBy(Part part, const QString& value);
    void select(int index);
    int index() const { return index_; }
    const QList<PartyEntry>& parties() const { return parties_; }
    // The chosen party; none when no entry is chosen.
    const PartyEntry* chosen() const;

private:
    QList<std::pair<QComboBox*, Part>> boxes_;
    QList<PartyEntry> parties_;
    int index_ = -1;
    bool moving_ = false;
};

// A list box of a statement window (editable: the operator may type in it).
QComboBox* listBox(QWidget* form, const char* name, bool editable = true);

// The three views: "عرض الكل" (RB2, chosen), the unsettled (RB1) and the
// settled (RB3), with the captions of the window.
struct ViewButtons {
    QRadioButton *all, *unsettled, *settled;
    View view() const;
};
ViewButtons makeViews(QWidget* form, const QString& unsettled, const QString& settled);

// The airline's number (Edit1, three digits) and its name (E2, read only);
// leaving the number looks the name up.
struct AirlineBoxes {
    QLineEdit *number, *name;
};
AirlineBoxes makeAirlineBoxes(QWidget* form, const std::function<const core::Context&()>& context);

// The branch names and their hidden twin of numbers, from the operators database.
void fillBranches(const core::Context& ctx, QComboBox* names, QComboBox* numbers);

// The currency box and its hidden twin of decimals.
void fillCurrencies(const core::Context& ctx, QComboBox* codes, QComboBox* decimals);
// The decimals of the code chosen in `codes` (the twin's entry); `fallback`
// when the code is not in the list.
int decimalsOf(QComboBox* codes, QComboBox* decimals, int fallback);

// Leaving the currency box: a code not in the list is refused ("هذه العملة
// غير موجودة") and emptied; otherwise the twin follows, `places` takes the
// currency's decimals and the code is shown in capitals.
void leaveCurrency(QComboBox* codes, QComboBox* decimals, int& places);

// An amount as the statements show it: at the currency's places, "-120.000".
QString shownAmount(const Amount& value, int places);

// A grid column over the window's statement: a figure, the date, the code,
// the settled tick, or a text column of the statement, by its name.
struct ColumnSpec {
    const char* name;
    QString caption;
};
// The columns over `statement` (kept by the window), whose shown rows are
// the lines `rows` names, at `places`.
QList<vui::RowGridModel::Column> statementColumns(const QList<ColumnSpec>& specs, const Statement* statement,
                                                  const QVector<int>* rows, const int* places);

// The rows of the shown lines whose status is `status`; all of them for an
// empty status.
QVector<int> linesWithStatus(const Statement& s, const QString& status);

// The statement's index of the grid's current line, and of its selected
// lines in grid order, when the grid shows the lines `rows` names; -1 /
// empty when none.
int currentLine(const vui::RowGrid* grid, const QVector<int>& rows);
QList<int> selectedLines(const vui::RowGrid* grid, const QVector<int>& rows);

// Deletes a statement's line after the question "هل انت متأكد من الغاء هذا
// السجل", with its audit row (ledger::deleteLedgerLine); true when deleted,
// the refusal shown otherwise. The line is deleted only as the statement
// showed it (`shown`): one another workstation moved or rewrote since is
// refused, nothing deleted.
bool deleteLineAsked(QWidget* form, const core::Context& ctx, ledger::SettlementBook book, qint64 sn,
                     const ledger::ShownLine& shown, const QString& operation, const QString& details,
                     const QString& more1);

// Shows the lines of `status` (all of them for an empty one) in the grid,
// standing on the last; `rows` keeps which lines they are.
void showStatusRows(vui::RowGrid* grid, const Statement& s, const QString& status, QVector<int>& rows);

// The pop-up's submenu "الحالة" before `before`: one item per status code
// (with its object name), each handing its code to `pick`; the items in
// their order, after the submenu's own action.
struct StatusMenu {
    QAction* menu;
    QList<QAction*> items;
};
StatusMenu addStatusMenu(QWidget* form, QMenu* popup, QAction* before,
                              const QList<std::pair<QString, const char*>>& items,
                              const std::function<void(const QString& code)>& pick);

// A shown line drawn by its marks: settled on light green, a line the data
// flags ("1") on red.
vui::RowGridModel::RowKind lineKind(const Statement& s, int line, const QString& flagColumn);

// A named tick box, a named caption and a figure box of a statement window
// (a total under its lines: framed, read left to right, in `colour`,
// "0.000" until a show).
QCheckBox* tickBox(QWidget* form, const char* name, const QString& caption);
QLabel* captionLabel(QWidget* form, const char* name, const QString& caption);
QLabel* figureLabel(QWidget* form, const char* name, const QColor& colour);

// The first row of a customer's statement window: "من" and `from`, "الى"
// and `to`, the currency's tick and box (`currency`), the customer's
// number box, "اسم الجهة" and the name box (which takes the room left),
// then `after` (the window's buttons) in that order.
QHBoxLayout* periodAndPartyRow(QWidget* form, QWidget* from, QWidget* to, const QList<QWidget*>& currency,
                               QWidget* number, QWidget* name, const QList<QWidget*>& after);

} // namespace statements

namespace statements {

// The boxes a customer statement chooses its lines with, under the object
// names both customer statements give them: the period (DTP1, DTP2), the
// currency tick, list and hidden decimals (CheckBox3, ComboBox1, cbbXE73),
// the customer's parallel lists (CB2 number, CB1 name, hidden CB3 account,
// CB4 phone, CB5 e-mail), and the service (CB44, ComboBox2, hidden
// ComboBox3), branch (CheckBox2, CB66, hidden CB77) and airline (CheckBox1,
// Edit1, E2) filters. make() wires what they do alike: unticking the
// currency empties and disables its list, a currency chosen moves its
// decimals, a service its code, a typed number or name puts every list on
// that customer (a name not in the list is refused), Enter walks from the
// dates to the currency, the number and the name.
struct CustomerBoxes {
    vui::DateEdit *from = nullptr, *to = nullptr;
    QCheckBox* currencyTick = nullptr;
    QComboBox *currency = nullptr, *decimals = nullptr;
    QComboBox *number = nullptr, *name = nullptr, *account = nullptr, *phone = nullptr, *email = nullptr;
    QCheckBox* serviceTick = nullptr;
    QComboBox *service = nullptr, *serviceCode = nullptr;
    QCheckBox* branchTick = nullptr;
    QComboBox *branch = nullptr, *branchNumber = nullptr;
    QCheckBox* airlineTick = nullptr;
    AirlineBoxes airline{};
    PartyBoxes parties;

    void make(QWidget* form, const std::function<const core::Context&()>& context);
    // Fills the lists (the customers the operator may see, the branches, the
    // services, the currencies on the local one) and answers the customers.
    QList<PartyEntry> fill(const core::Context& ctx);
    // Leaving a box of the customer: a name not in the list is refused
    // ("لا توجد جهة بهذا الاسم") and the lists left on no customer.
    void leaveName();
    // The lines the boxes choose: the chosen customer, the ticked currency
    // in capitals, the period, the filters whose boxes are filled.
    Request request(View view) const;
};

// What a statement window does once its mail has gone or failed: a mail
// the server did not take is told to the clerk in an error box naming what
// failed; `sent` runs only once the server has taken it.
TSender::TDoneCallBack mailOutcome(std::function<void()> sent = {});

} // namespace statements
