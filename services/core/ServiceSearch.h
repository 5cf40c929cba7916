// The search of sold services in any company database on the server: the
// list of company databases, the database the operator chose (only one of
// that list, and named as a quoted identifier), the lists read from it, the
// search with its filters (every value bound), the look-ups the details
// take from the connected company, and the amounts of a found service.
//
// The chosen database is read through the company connection: the program's
// account may read every company database of the server, and the search
// names each table as the chosen database's.
#pragma once

#include "services/core/SearchAmounts.h"
#include "shell/core/Context.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vdb {
class Connection;
}

namespace services {

// The company databases of the server ("qor…" and "krm…"), by name, read
// from information_schema on `server` (any connection to the server): the
// list the new-database form checks names against.
QStringList companyDatabases(vdb::Connection& server);
// Those of them in which operator `userid` has a rights row (`userights` of
// the operators database): the search reaches no company he was not given.
QStringList companyDatabases(vdb::Connection& server, vdb::Connection& operators, const QString& userid);

// A database the operator chose; made only from a name of the list.
class CompanyDatabase {
public:
    // None when `name` is not one of `listed` (exactly) or could not be
    // written as a name (a back-quote, a character beside letters, digits
    // and '_').
    static std::optional<CompanyDatabase> chosen(const QStringList& listed, const QString& name);
    const QString& name() const { return name_; }
    // "`qor2024`.`foreigntrans`"
    QString table(const QString& table) const;

private:
    explicit CompanyDatabase(QString name) : name_(std::move(name)) {}
    QString name_;
};

// The lists the details and filters take from the chosen database.
struct SearchLists {
    QStringList currencies;        // currnsz.xcurr by sn
    QStringList customerAccounts;  // agencies.GenAccNo by AgencyID (clients only below level 2)
    struct Service {
        int code = 0;
        QString name;
    };
    QList<Service> services;       // services where catag = 1, by sn
    struct Vendor {
        QString code, name, account;
    };
    QList<Vendor> vendors;         // by code
};
SearchLists searchLists(const core::Context& ctx, const CompanyDatabase& db);

// The filter panel; an optional filter applies when set.
struct SearchFilter {
    std::optional<QDate> from;
    QDate to;
    std::optional<QString> currency;         // compared in capitals; an empty one finds nothing
    std::optional<QString> docno;
    std::optional<QString> customerAccount;
    std::optional<QString> description;
    std::optional<QString> vendorAccount;
    std::optional<int> serviceCode;
    QStringList statuses;                    // "NW" or "'NW'"; empty: any
    std::optional<QString> carrier;
    std::optional<QString> paxName;          // anywhere in the name
    std::optional<QString> refno;
};

// The services found, read only: one text per column, amounts as their
// decimal text (absolute values), under the column names of the search. The
// rows are kept as the server sent them and a value is decoded when it is
// asked for: a search of thousands of services shows one at a time.
struct FoundServices {
    QStringList columns;
    int size() const { return rows; }
    QString value(int row, const QString& column) const;

    int rows = 0;
    QByteArray bytes;          // every value of every row, one after the other
    QList<qsizetype> ends;     // where each value ends in `bytes`, row by row
};
FoundServices searchServices(const core::Context& ctx, const CompanyDatabase& db, const SearchFilter& filter);
// The statement the search runs, its values written in as the client
// library escapes them: what a benchmark sends bare to compare with.
QString searchStatement(const core::Context& ctx, const CompanyDatabase& db, const SearchFilter& filter);

// What the details look up in the connected company at each search.
struct SearchLookups {
    QHash<QString, QPair<QString, QString>> vendors;    // GLaccno -> code, name
    QHash<QString, QPair<QString, QString>> customers;  // GenAccNo -> AgencyID, name
    QHash<int, QString> kinds;                          // discountypes id -> name
};
SearchLookups searchLookups(const core::Context& ctx);

// A customer of a filter panel's customer box: name and account of the
// customer `number` of the connected company (clients only below level 2);
// none when unknown. The number is a number: other text finds no one.
struct FilterCustomer {
    QString name;
    QString account;
};
std::optional<FilterCustomer> filterCustomer(const core::Context& ctx, const QString& number);

// The amounts of the found service `row`.
StoredAmounts storedAmounts(const FoundServices& found, int row, const SearchLookups& lookups);

// No database chosen. (Nothing found and the count found are the modify
// form's messages: notFoundMessage(), foundMessage().)
QString noDatabaseMessage();

} // namespace services
