// How an invoice form opens the cashier-file picker and hears of its pick.
//
// The opener passes itself and a handler; when the operator adds the chosen
// services, the picker appends them to the workstation's invoice scratch
// table (invoicing/core/CashierSearch.h) and then calls the handler with
// what it appended and the grid's current row, whose customer the opener
// takes. The picker never writes into the opener's boxes: the opener reads
// the scratch table again and sets its own customer in its handler.
//
//     openCashierPicker(this, E8->currentText(), [this](const invoicing::CashierPick& pick) {
//         reloadLines();                                   // the scratch table again
//         EE1->setText(QString::number(pick.current.custid));
//         EE2->setText(pick.current.agentname);
//         EE1Exit();
//     });
//
// The handler runs only while the opener lives: the picker belongs to its
// opener and closes with it. After a pick the picker closes, or stays open
// for further adds (AfterPick::StayOpen, as the hotel invoice wants it; a
// handler may then be empty).
#pragma once

#include "invoicing/core/CashierSearch.h"

#include <QString>

#include <functional>

class QWidget;
class TSearchcashier;

namespace invoicing {

struct CashierPick {
    Appended appended;      // the rows appended (0 when none was chosen), their customer
    CashierRow current;     // the grid's current row
};

using CashierPickHandler = std::function<void(const CashierPick&)>;

enum class AfterPick { Close, StayOpen };

// Opens the picker for `opener`, the currency box preset to `currency`
// (empty: no currency, so a search finds nothing until one is chosen).
TSearchcashier* openCashierPicker(QWidget* opener, const QString& currency, CashierPickHandler onPick,
                                  AfterPick after = AfterPick::Close);

} // namespace invoicing
