// A saved settlement read back for its reprint: the lines of one number in
// one currency of the customer or the vendor ledger, with the party they
// belong to. Only reads.
#pragma once

#include "ledger/core/Settlements.h"
#include "shell/core/Context.h"
#include "shell/core/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace settlements {

struct ReprintLine {
    QDate xdate;
    QString docno;
    QString fulldoc;      // customer lines: airline, "-", document; vendor lines: the document
    QString servname;     // customer lines only
    QString paxname;      // the passenger, or a vendor line's description
    money::Amount debit, credit;  // local currency; a customer's credit with its extra commission
    money::Amount amount;         // foreign currency: the signed amount
};

struct SettlementCopy {
    bool foreign = false;
    QList<ReprintLine> lines;
    QDate date;           // the first line's
    QString partyNo;      // customer number / vendor code
    QString partyName;
    QString account;      // customer's account / vendor's account (its ledger rows' vendorid)
};

// "12" reads as "000012"; std::invalid_argument for a text that is not a number.
QString settlementNumberText(const QString& typed);

// The settlement's lines in `currency` (the local currency: debit and
// credit; any other: the amount). A customer hidden from the operator
// (isnotclient, below level 2) leaves the party's name and account empty.
SettlementCopy loadSettlement(const core::Context& ctx, ledger::SettlementBook book, const QString& number,
                              const QString& currency);

} // namespace settlements
