// The services an opener chose for a cash or credit invoice: the rows of the
// workstation's scratch table (ctx.tempProforma, made LIKE `temproforma`),
// one per chosen line, as the cashier file or a customer statement put them
// there (core::AddTempProforma). The invoice forms read them, list them,
// print them and empty the table with the save that invoices them.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace invoicing {

struct ChosenService {
    qint64 id = 0;             // the scratch row's key
    QDate xdate;
    int srvcode = 0;
    QString servname;          // services.servname
    int custid = 0;
    QString custname;
    QString docno;
    QString fulldoc;           // the carrier, "-" and the document
    money::Amount amount;      // in the invoice's currency
    QString opid;
    QString description, paxname, remarks;
    QString airlineid;
    QString tr;
    QString status;
    qint64 usn = 0;            // the service (foreigntrans.sn); 0: not a service
    qint64 seqsn = 0;          // the service's operation serial
};

// Which scratch rows an invoice lists: those of a known service code, and
// for the cash sales invoice only those with a document number.
enum class ChosenFilter { KnownService, WithDocument };

// The scratch table's name, checked for use in SQL text; the table is made
// from its template when the workstation has none yet (outside any
// transaction: DDL would end it).
QString chosenTable(const core::Context& ctx);
// Its name only, checked, for a caller that has just read the table.
QString chosenTableName(const core::Context& ctx);

// The listed rows, in the order they were chosen.
QList<ChosenService> chosenServices(const core::Context& ctx, ChosenFilter filter);
// The scratch table read once for an invoice's save: its listed rows (as
// chosenServices lists them), how many of its rows name no service (as
// chosenWithoutService counts them), and the services its rows name (as
// servicesListedIn gives them).
struct ChosenRead {
    QList<ChosenService> lines;
    int withoutService = 0;
    QList<qint64> services;
    // Each service's amount on its first chosen row (listed or not; empty
    // when that row has none): what the service is paid when sold.
    QHash<qint64, std::optional<money::Amount>> firstAmounts;
    // The customers the rows naming a service stand on (custid), each once,
    // in the order first met.
    QList<qint64> parties;
};
ChosenRead readChosen(const core::Context& ctx, ChosenFilter filter);
// The same read asked of the server with the connection's next read
// (vdb::Query::sendWithNextRead: a save's first check carries it, no round
// trip of its own) and taken when the save comes to it.
class ChosenReadAhead {
public:
    explicit ChosenReadAhead(const core::Context& ctx);
    ~ChosenReadAhead();
    ChosenRead take(ChosenFilter filter);

private:
    const core::Context& ctx_;
    std::unique_ptr<vdb::Query> query_;
};

// The sum of the listed amounts at the company's decimals.
money::Amount sumOf(const QList<ChosenService>& lines, int places);

// Rows of the scratch table (listed or not) that name no service: the
// invoice saves refuse them, since they would reach no cashier or ledger row
// of their own.
int chosenWithoutService(const core::Context& ctx);

// The services (usn above zero) that the rows of the scratch table `table`
// name, listed or not, each once: the rows a save of the invoice settles.
QList<qint64> servicesListedIn(const core::Context& ctx, const QString& table);

// Empties the scratch table (inside the save's transaction); the statement
// that does it, for a save that sends it with its last statement.
void clearChosen(const core::Context& ctx);
QString clearChosenStatement(const core::Context& ctx);

// Writes the invoice lines of `lines` under `invno` in `invdetails`, in one
// insert; the insert itself, for a save that sends it with its last
// statement.
void writeChosenLines(const core::Context& ctx, const QList<ChosenService>& lines, qint64 invno);
vdb::Insert chosenLinesInsert(const core::Context& ctx, const QList<ChosenService>& lines, qint64 invno);

} // namespace invoicing
