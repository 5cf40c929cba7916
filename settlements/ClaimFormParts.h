// What the two claim windows (of services and of invoices) share: the claim
// letter's frame (the heading with the claim's number, addressee, account
// and date, the greeting and introduction, the lines, then the totals, the
// amount in words, the thanks and the finance department's signature), and
// the customer boxes kept in step.
#pragma once

#include "platform/report/DocumentReport.h"

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QWidget;

namespace vui {
class DateEdit;
class Form;
} // namespace vui

namespace claims {

struct ClaimLetter {
    vrep::Letterhead letterhead;  // empty: the letter goes on the office's printed paper
    QString number;               // six digits
    QString addressee;            // "الســادة"
    QString account;              // the customer's number
    QString date;                 // the claim's date as printed
    QString intro;                // the introduction line
    QString remarks;
    vrep::Columns columns;
    QList<vrep::Cell> headings;
    QList<QList<vrep::Cell>> rows;
    QList<vrep::Cell> totals;     // under the columns
    QString words;                // the total in words; empty: none
};
vrep::Report claimLetterReport(const ClaimLetter& letter);

// The addressee of a claim: the printed name, " / " and the customer's name,
// or the customer's name alone.
QString addresseeLine(const QString& printedName, const QString& customerName);

// Fills the customer number and name boxes (number, name, kept in step);
// an operator below level 2 does not see the special customers.
void fillClaimCustomers(QComboBox* number, QComboBox* name, int operatorLevel);

// A typed-in customer box of a claim window.
QComboBox* customerBox(QWidget* form, const char* name, int minimumWidth);

// The boxes of the top of a claim window kept together: the number and the
// name in step (a number not among them says "هذا الرقم غير موجود" and
// empties both), and Enter from the first date to the second, to the
// customer and to the show button, and from the claim date to the second
// date.
void wireClaimBoxes(QComboBox* number, QComboBox* name, vui::DateEdit* from, vui::DateEdit* to,
                    vui::DateEdit* claimDate, QWidget* show);

// The three dates of a claim window set to today and its customers listed.
void startClaimWindow(vui::DateEdit* from, vui::DateEdit* to, vui::DateEdit* claimDate, QComboBox* number,
                      QComboBox* name, int operatorLevel);

// The pop-up menu of a claim window, its keys working anywhere on it:
// "خروج" (Esc) closing it, the item clearing a claimed mark (F8) and
// "Export to Excel" (F12).
struct ClaimMenu {
    QMenu* menu;
    QAction *close, *clearMark, *exportLines;
};
ClaimMenu claimMenu(vui::Form* form, QWidget* grid, const QString& clearCaption, std::function<void()> clearMark,
                    std::function<void()> exportLines);

} // namespace claims
