/*
 * Builds the widgets, grid columns, totals and report headings that ledger forms share, as free
 * functions that work on the form or widgets passed in and keep no state of their own. Amounts are
 * formatted at places(), read at the moment of display. For printing, reportHeading gathers the
 * texts into a Heading, and headedReport turns that into the report's opening lines.
 */
#include "ledger/LedgerForms.h"

#include "platform/clock/Clock.h"
#include "platform/report/ListReport.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QKeyEvent>

#include <stdexcept>
#include <string>

namespace ledgerui {

QPushButton* addButton(QWidget* form, QHBoxLayout* row, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, form);
    b->setObjectName(QLatin1String(name));
    row->addWidget(b);
    return b;
}

// Each column holds a reference to B, not a copy, so B must outlive the grid model that uses the
// columns. The cell functions index B.lines with no range check of their own, so the grid's row
// count must follow B.lines whenever it is refilled or emptied.
QList<vui::RowGridModel::Column> balanceColumns(const accountledger::Balances& B, money::Shown style)
{
    auto amount = [style](const money::Amount& a) { return money::shown(a, places(), style); };
    using Col = vui::RowGridModel::Column;
    return {
        Col{"EntityNo", "ر. القيد", [&B](int r) { return QString::number(B.lines[r].entityNo); }},
        Col{"XDate", "التاريخ", [&B](int r) { return vui::formatDate(B.lines[r].xdate); }},
        Col{"Madeen", "مدين", [&B, amount](int r) { return amount(B.lines[r].debit); }, true},
        Col{"Daeen", "دائن", [&B, amount](int r) { return amount(B.lines[r].credit); }, true},
        Col{"Balance", "الرصيد", [&B, amount](int r) { return amount(B.lines[r].balance); }, true},
        Col{"moredesc", "البيان", [&B](int r) { return B.lines[r].moredesc; }},
        Col{"description", "شرح القيد", [&B](int r) { return B.lines[r].description; }},
        Col{"docno", "ر.المستند", [&B](int r) { return B.lines[r].docno; }},
    };
}

QAction* addSearchMenu(vui::Form* form, QMenu*& menu, const char* name, std::function<void()> f41Click)
{
    menu = new QMenu(form);
    menu->setObjectName(QLatin1String(name));
    QAction* f41 = menu->addAction(QStringLiteral("بحث في الدليل"));
    f41->setObjectName(QStringLiteral("F41"));
    // Shown in the menu; the key itself is taken by the form's key handler.
    f41->setShortcut(QKeySequence(Qt::Key_F4));
    // With this context the shortcut fires only while the menu itself has the focus, so F4 pressed
    // in the form reaches the key handler and does not run the search twice.
    f41->setShortcutContext(Qt::WidgetShortcut);
    form->setContextMenuPolicy(Qt::CustomContextMenu);
    // `menu` refers to the caller's pointer and the lambda copies its value, so it must be
    // assigned before this connect.
    vui::connect(form, &QWidget::customContextMenuRequested, form,
                 [form, menu](const QPoint& at) { menu->popup(form->mapToGlobal(at)); });
    vui::connect(f41, &QAction::triggered, form, f41Click);
    QAction* close = menu->addAction(QStringLiteral("اغلاق"));
    close->setObjectName(QStringLiteral("Esc1"));
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    vui::connect(close, &QAction::triggered, form, [form] { form->Close(); });
    return f41;
}

void chainEnter(std::initializer_list<QWidget*> widgets)
{
    const QList<QWidget*> chain(widgets);
    // The last widget gets no handler, and a list of none or one connects nothing. With three
    // widgets i takes 0 and 1: first to second, second to third.
    for (int i = 0; i + 1 < chain.size(); ++i) {
        QWidget* next = chain[i + 1];
        vui::onEnter(chain[i], [next] { next->setFocus(); });
    }
}

bool takeF4(QKeyEvent* event, const std::function<void()>& f41Click)
{
    // Combinations such as Alt+F4 return false before anything runs, so the caller can pass them
    // on.
    if (event->key() != Qt::Key_F4 || event->modifiers() != Qt::NoModifier)
        return false;
    TMF::Guarded(f41Click);
    return true;
}

void clearTotals(const TotalBoxes& boxes)
{
    const QString zero = zeroText();
    boxes.debit->setText(zero);
    boxes.credit->setText(zero);
    boxes.balance->setText(zero);
    boxes.side->clear();
}

void showTotals(const TotalBoxes& boxes, const accountledger::Totals& t)
{
    using namespace accountledger;
    boxes.debit->setText(money::shown(t.debit, ledgerui::places()));
    boxes.credit->setText(money::shown(t.credit, ledgerui::places()));
    boxes.balance->setText(money::shown(t.balance(), ledgerui::places()));
    applyLook(boxes.debit, amountLook(t.debit));
    applyLook(boxes.credit, amountLook(t.credit));
    applyLook(boxes.balance, balanceLook(t));
    boxes.side->setText(sideCaption(balanceSide(t)));
}

vrep::Style ruled() { return vrep::ruledStyle(); }

vrep::Style headStyle() { return vrep::headingStyle(); }

vrep::Style boldRuled() { return vrep::totalStyle(); }

// The zero test comes first, so that blankIfZero sees the text exactly as the caller formatted it.
QString blankCell(const QString& text) { return vrep::ltr(blankIfZero(text)); }

// The operator's name stays empty unless it is asked for and both MF and its SB1 exist;
// headedReport then leaves that part off. The printing time is taken here, when the heading is
// made.
Heading reportHeading(const QString& title, const QString& name, const QString& accNo,
                      const accountledger::Period& period, bool withOperator)
{
    return {MF ? MF->PrnOfficeName : QString(),
            title + QStringLiteral(" - حساب ") + name,
            accNo,
            periodLine(period.from, period.to),
            vclock::nowLocal(),
            withOperator && MF && MF->SB1 ? MF->SB1->panelText(6) : QString()};
}

vrep::Report headedReport(const Heading& heading)
{
    QString printed = vrep::printedAt(heading.printed, QStringLiteral("تاريخ الطباعة"), QStringLiteral("yyyy/MM/dd"),
                                      QStringLiteral("الوقت"));
    if (!heading.operatorName.isEmpty())
        printed += QStringLiteral("    المستخدم: ") + heading.operatorName;
    return vrep::listReport({.office = heading.office,
                             .title = heading.title,
                             .lines = {{QStringLiteral("رقم الحساب") + QStringLiteral(" : ") + vrep::ltr(heading.accNo), true},
                                       {heading.period, true},
                                       {printed}}});
}

} // namespace ledgerui
