// What the per-airline sales windows share: the ticket-kind buttons, the
// staff-sign buttons with their check-list, the airline number box, the
// parts of their prints (the period line, the operator's name, the page
// footer with "Page n of m") and the one-page summary sheet that the sales
// summary prints from its show button and from its three print variants.
#pragma once

#include "platform/report/Report.h"
#include "reports/core/AirlineSales.h"
#include "reports/core/TicketFilters.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QWidget;
namespace ledgerui {
class CheckListEdit;
}

namespace airlineui {

// The kind buttons "الكترونية", "ورقية", "خارجية", "داخلية" (CB1 to CB4) in
// one group, none chosen; the two paper sub-kinds are shown once "ورقية" is
// chosen and hidden again by "الكترونية".
class KindButtons {
public:
    void make(QWidget* form);
    QGroupBox* group = nullptr;
    QRadioButton *CB1 = nullptr, *CB2 = nullptr, *CB3 = nullptr, *CB4 = nullptr;
    reports::TicketKind kind() const;

private:
    void showPaperKinds(bool shown);
};

// The staff-sign buttons RB1 to RB3 (all signs chosen) and the check-list
// of the staff signs, emptied and listed again, none ticked, whenever the
// focus enters RB2 or RB3 or leaves RB1.
class StaffButtons {
public:
    void make(QWidget* form, const char* listName);
    QGroupBox* group = nullptr;
    QRadioButton *RB1 = nullptr, *RB2 = nullptr, *RB3 = nullptr;
    ledgerui::CheckListEdit* list = nullptr;
    // The staff's signs again, none ticked.
    void reload();
    // Ticks a listed sign (as the staff list holds it); false when not listed.
    bool tick(const QString& sign);
    reports::StaffFilter filter() const;

private:
    QStringList signs_;  // the signs behind the list's items, in its order
};

// The airline number: three digits at most.
QLineEdit* airlineNumberBox(QWidget* form, const char* name);
// Leaving the currency box: a currency not in its list is said and cleared,
// then an empty box is said. The focus is not held.
void checkCurrencyBox(QComboBox* box);

// "عن  الفترة من dd/mm/yyyy الى  dd/mm/yyyy".
QString periodText(const QDate& from, const QDate& to);
// The signed-in operator's name as the main window's status bar shows it.
QString userName();
// An amount at the company's places without separators; a line without
// a tax row shows none.
QString plain(const money::Amount& v, int places, bool shown = true);

// The office's footer and "Page n of m" at the foot of every page, the
// page count taken from the whole report laid out first.
void addPageFooter(vrep::Report& report, const QString& footer);

// The heading of a summary sheet.
struct SheetHeading {
    QString office, airline, period, kind, currency, user;
    QDateTime printedAt;
};
// The summary sheet on one landscape page; `variant` adds the cheque row
// and the special report's footer.
vrep::Report summarySheetReport(const reports::SummarySheet& sheet, const SheetHeading& heading, bool variant);

} // namespace airlineui
