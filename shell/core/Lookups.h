// Database lookups that postings and forms share, on the context's company
// connection.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

// The operator as `casarights` names him: his number written with four
// digits ("0001"), whatever the context's id looks like. The box lists and
// every check of a box right ask with this one key.
QString casaRightsUser(const Context& ctx);

// Whether an operator may use a cash box or bank account: kind "V" view,
// "R" receipt, "P" payment; any other kind is always granted. While
// `casarights` has no row at all nothing is restricted.
bool HasCasaRight(const Context& ctx, const QString& userId, const QString& casaId, const QString& kind);

// The same question asked of the server at once (vdb::Query::sendAhead,
// with the reads kept for the connection's next read) and answered when
// granted() is called: a save builds what needs no answer meanwhile.
class CasaRightAhead {
public:
    CasaRightAhead(const Context& ctx, const QString& userId, const QString& casaId, const QString& kind);
    bool granted();

private:
    const Context& ctx_;
    QString userId_, casaId_, flag_;
    std::optional<vdb::Query> inUse_;  // none for a kind always granted
};

// Whether the operator may see the vouchers and the movement of a cash box
// or bank account: from level 3 every box; below it only a box he holds the
// view right on (HasCasaRight "V"). Every list, report and export of box
// rows asks this one rule, of one box or, over many, by SeenCasasOnly.
bool MaySeeCasa(const Context& ctx, const QString& casaId);

// Whether the rule leaves the operator no box unseen: from level 3, or
// while `casarights` has no row.
bool MaySeeEveryCasa(const Context& ctx);

// The same rule for a read over many boxes: adds to `q` a condition
// (" AND ...") that keeps only the rows whose box, the column `boxColumn`,
// the operator may see; nothing from level 3 or while `casarights` has no
// row.
void SeenCasasOnly(const Context& ctx, vdb::Query& q, const QString& boxColumn);

// Whether the account is a cash box or bank account: one under the
// settings' cash or bank account (`GenCashAcc`, `GenBankAcc`; an empty
// setting names none).
bool IsCasaAccount(const Context& ctx, const QString& accNo);

// SeenCasasOnly for a read over accounts of every kind: adds to `q` a
// condition (" AND ...") that keeps the rows whose account, the column
// `accountColumn`, is not a cash box or bank account (IsCasaAccount) or is
// one the operator may see; nothing from level 3 or while `casarights` has
// no row.
void SeenCasaAccountsOnly(const Context& ctx, vdb::Query& q, const QString& accountColumn);

// SeenCasaAccountsOnly's condition as text (" AND (...)", its parameters
// bound on `q`; empty where the rule leaves nothing out), for a statement
// that needs it inside, such as in a subquery.
QString SeenCasaAccountsCondition(const Context& ctx, vdb::Query& q, const QString& accountColumn);

// The same rule as HasCasaRight for a read over many boxes: adds to `q` a
// condition (" AND ...") that keeps only the rows whose box, the column
// `boxColumn`, the operator `userId` is granted for `kind`; nothing while
// `casarights` has no row or for a kind always granted.
void GrantedCasasOnly(const Context& ctx, vdb::Query& q, const QString& boxColumn, const QString& userId,
                      const QString& kind);

// The heads whose accounts a list of boxes takes: the cash boxes and the
// bank accounts, or the bank accounts alone.
enum class CasaHeads { CashAndBank, Banks };

// The cash boxes and bank accounts of the chart's detail level (the
// accounts under `GenCashAcc` and `GenBankAcc`, an empty setting naming
// none) that HasCasaRight grants the operator `userId` for `kind` ("R"
// receipt, "P" payment, "V" view; any other kind every box), by account
// number. Every list of boxes an operator chooses from comes from here,
// with the right its save or its read asks (a list under the view rule of
// MaySeeCasa asks "V" below level 3 and every box from it), so that the
// list a form offers is the one its save or its read accepts.
struct CasaBox {
    QString account;   // acclist.ano
    QString name;      // acclist.aname
    QString currency;  // acclist.xcurr
};
QList<CasaBox> CasaBoxes(const Context& ctx, const QString& userId, const QString& kind,
                         CasaHeads heads = CasaHeads::CashAndBank);

// The box of that account number as CasaBoxes lists it for any kind (a
// cash box or bank account of the detail level); none for any other
// account.
std::optional<CasaBox> CasaBoxOf(const Context& ctx, const QString& account);

// The rate of the ordered pair (amount of `toCurr` per one `fromCurr`); a
// zero rate when the pair has no rate.
money::Rate GetExchangeRate(const Context& ctx, const QString& fromCurr, const QString& toCurr);

// The name of a posting account (a number longer than three characters);
// empty for a main account or an unknown number.
QString GetAccountName(const Context& ctx, const QString& accNo);

} // namespace core

// The lists the login and the main window read before any subsystem's form
// is open; the reference data's own lists (refdata/core/Lookups.h) add to
// this namespace.
namespace lookups {

// ---- branches (`branches` of the operators database), by number
struct Branch {
    int bid = 0;
    QString bname;
};
QList<Branch> branches(vdb::Connection& operators);

// ---- the chart
// The name of an account of any level; empty for an unknown number.
QString accountName(vdb::Connection& company, const QString& accno);

// ---- currencies (`currnsz` of the company database), in the list's order
struct Currency {
    QString code;               // xcurr
    int decimals = 0;           // decimalplace (0 when the list leaves it empty)
    QString name;               // name: the unit's word
    QString minor;              // xcurrx: the minor unit's word
    bool decimalsGiven = true;  // decimalplace is not empty
};
QList<Currency> currencies(vdb::Connection& company);
// The one currency of that code; none when the list has no such code.
std::optional<Currency> currency(vdb::Connection& company, const QString& code);
// Their codes alone, for the currency boxes.
QStringList currencyCodes(vdb::Connection& company);
// The places amounts in the currency keep: the company's for the local
// currency (and an empty code), for a code the list does not know and for
// one it knows without its places; the list's otherwise, 0 to
// money::kMaxPlaces.
int currencyPlaces(const core::Context& ctx, const QString& code);
// The same for a currency already read.
int currencyPlaces(const core::Context& ctx, const Currency& currency);

} // namespace lookups
