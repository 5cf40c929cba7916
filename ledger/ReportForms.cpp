/*
 * Supplies the parts that the ledger's movement windows share: a currency box, journal-line
 * columns, buttons with totals, and the day book's print. A window makes its parts first, lays
 * them out, and gives the grid columns that read straight from its own list. After a search it
 * refills that list, resets the grid's row count and has the totals written into the boxes. The
 * print works from its own copy of the list, while the grid depends on the window's list staying
 * where it is.
 */
#include "ledger/ReportForms.h"

#include "ledger/LedgerForms.h"
#include "ledger/core/TrialBalance.h"
#include "platform/clock/Clock.h"
#include "platform/ui/Dates.h"
#include "refdata/core/Currencies.h"
#include "shell/MF.h"
#include "shell/StatusBar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace reportui {

QComboBox* currencyBox(QWidget* form, const char* name)
{
    auto* box = new QComboBox(form);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    TMF::Guarded([box] { box->addItems(currencies::codes(company("a report window"))); });
    // Filling an empty combo box selects its first item, so the selection and text are cleared
    // afterwards; otherwise the first currency would look like the user's choice.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    return box;
}

} // namespace reportui

#include "platform/report/ListReport.h"
#include "platform/ui/Dates.h"

namespace reportui {

// Looks the name up in the text columns first, then in one of two amount tables chosen by
// `masked`. The names are compared with case, so "Madeen" is found and "madeen" is not.
LineColumn lineColumn(const QString& name, const QString& caption, bool masked)
{
    using L = journallists::Line;
    // The lambdas capture nothing, which lets them be stored as the plain function pointers
    // LineColumn holds. The names are string literals, so the pointer handed back stays valid
    // after the call.
    static const QList<std::pair<const char*, QString (*)(const L&)>> texts{
        {"sn", [](const L& l) { return QString::number(l.sn); }},
        {"mon", [](const L& l) { return l.mon; }},
        {"yr", [](const L& l) { return l.yr; }},
        {"EntityNo", [](const L& l) { return QString::number(l.entityNo); }},
        {"XDate", [](const L& l) { return vui::formatDate(l.xdate); }},
        {"AccNo", [](const L& l) { return l.accNo; }},
        {"AName", [](const L& l) { return l.accName; }},
        {"moredesc", [](const L& l) { return l.moredesc; }},
        {"description", [](const L& l) { return l.description; }},
        {"docno", [](const L& l) { return l.docno; }},
        {"xcurr", [](const L& l) { return l.xcurr; }},
        {"xrate", [](const L& l) { return l.xrate.toString(); }},
    };
    static const QList<std::pair<const char*, QString (*)(const L&)>> masks{
        {"Madeen", [](const L& l) { return money::shown(l.debit, 3, money::Shown::NoLeadingZero); }},
        {"Daeen", [](const L& l) { return money::shown(l.credit, 3, money::Shown::NoLeadingZero); }},
        {"amount", [](const L& l) { return money::shown(l.amount, 3, money::Shown::NoLeadingZero); }},
    };
    static const QList<std::pair<const char*, QString (*)(const L&)>> plain{
        {"Madeen", [](const L& l) { return money::shown(l.debit, 3); }},
        {"Daeen", [](const L& l) { return money::shown(l.credit, 3); }},
        {"amount", [](const L& l) { return money::shown(l.amount, 3); }},
    };
    for (const auto& t : texts)
        if (name == QLatin1String(t.first))
            return {t.first, caption, t.second, false};
    for (const auto& t : masked ? masks : plain)
        if (name == QLatin1String(t.first))
            return {t.first, caption, t.second, true};
    // A misspelt column name is a programming mistake, so it throws while the columns are being
    // built instead of giving an empty column.
    throw std::logic_error("no journal-line column " + name.toStdString());
}

void setLineColumns(vui::RowGrid* grid, const journallists::List& list, const QList<LineColumn>& columns)
{
    // The getters hold a reference to `list`, not a copy: it must outlive the grid's columns.
    // Assigning new lines to the same object needs no new columns, but the model's row count must
    // then be reset, since `list.lines[r]` relies on the row being within the list.
    QList<vui::RowGridModel::Column> cols;
    for (const LineColumn& c : columns) {
        // Copied out of the loop variable because the getter is called long after the loop has
        // ended.
        auto text = c.text;
        cols.append({QLatin1String(c.name), c.caption, [&list, text](int r) { return text(list.lines[r]); },
                     c.amount});
    }
    grid->gridModel()->setColumns(cols);
}

void JournalListParts::makeParts(QWidget* form, const std::function<void()>& beforeClose)
{
    B1 = button(form, "B1", QStringLiteral("عرض"));
    B3 = button(form, "B3", QStringLiteral("طباعة"));
    if (beforeClose)
        beforeClose();
    // Made after the `beforeClose` widgets so that whatever a window adds there comes ahead of the
    // close button in tab order.
    B4 = button(form, "B4", QStringLiteral("اغلاق"));
    DBGrid2 = grid(form, "DBGrid2");
    ledgerui::makeTotals(this, form);
}

void JournalListParts::layOut(QWidget* form, const QList<std::pair<QString, QWidget*>>& fields,
                              const QList<QPushButton*>& buttons)
{
    // A window that already has its column (a ReportWindow) keeps it.
    auto* layout = qobject_cast<QVBoxLayout*>(form->layout());
    if (!layout)
        layout = new QVBoxLayout(form);
    addTopRow(form, layout, fields, buttons);
    layout->addWidget(DBGrid2, 1);
    addBalanceTotals(form, layout, Edit1, Edit2, Edit3, lblSide);
}

void showCreditBalance(const JournalListParts& parts, int places, money::Shown style)
{
    const journallists::Totals& t = parts.list().totals;
    auto format = [places, style](const money::Amount& a) { return money::shown(a, places, style); };
    parts.Edit1->setText(format(t.debit));
    parts.Edit2->setText(format(t.credit));
    // With debit 100 and credit 250 the balance is 150 on the "دائن" side; with the figures
    // swapped the difference is -150 and the side is "مدين". Equal totals give zero and count as
    // "دائن".
    parts.Edit3->setText(format(t.credit - t.debit));
    parts.lblSide->setText(t.credit >= t.debit ? QStringLiteral("دائن") : QStringLiteral("مدين"));
}

QString printedLine(bool withOperator)
{
    QString line = vrep::printedAt(vclock::nowLocal(),
                                   QStringLiteral("تاريخ الطباعة"), QStringLiteral("yyyy/MM/dd"),
                                   QStringLiteral("الوقت"));
    // The operator is left out when there is no main window or status bar, so the line can still
    // be built without them.
    if (withOperator && MF && MF->SB1)
        line += QStringLiteral("    المستخدم: ") + MF->SB1->panelText(6);
    return line;
}

vrep::Report dayBookReport(const QString& title, const journallists::List& list, const QString& debit,
                           const QString& credit)
{
    // Widths, headings and the cells of each row are matched by position: ten of each, in the same
    // order. A column added or moved in one must be changed in the others too.
    const vrep::Columns columns{{12, Qt::AlignCenter}, {14, Qt::AlignCenter}, {22, Qt::AlignCenter},
                                {27, vrep::AlignAmount}, {27, vrep::AlignAmount}, {22}, {45}, {45}, {25}, {38}};
    vrep::Report report = vrep::listReport(
        {.office = MF ? MF->PrnOfficeName : QString(),
         .title = title,
         .lines = {{printedLine(false)}},
         .columns = columns,
         .headings = {QStringLiteral("ر.م"), QStringLiteral("ر.القيد"), QStringLiteral("التاريخ"),
                      QStringLiteral("مدين"), QStringLiteral("دائن"), QStringLiteral("ر.الحساب"),
                      QStringLiteral("اسم الحساب"), QStringLiteral("شرح القيد"), QStringLiteral("ر.المستند"),
                      QStringLiteral("البيان")}},
        static_cast<int>(list.lines.size()), [list](int r) -> QList<vrep::Cell> {
            // The callback has its own copy of the list, so the report does not change if the
            // window searches again.
            const journallists::Line& l = list.lines[r];
            return {QString::number(r + 1), QString::number(l.entityNo), vui::formatDate(l.xdate), money::shown(l.debit, 3),
                    money::shown(l.credit, 3), l.accNo, l.accName, l.description, l.docno, l.moredesc};
        });
    report.setLandscape();
    report.summary = [columns, debit, credit](vrep::Band& b) {
        // Five cells are given for ten columns: the label, two blanks to pass the entry number and
        // date, then the two totals under their amount columns.
        b.row(columns, {QStringLiteral("المجموع"), QString(), QString(), debit, credit}, vrep::totalStyle());
    };
    return report;
}

} // namespace reportui
