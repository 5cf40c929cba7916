/*
 * Lists the settlements of one ledger, customers or vendors, with their debit, credit and balance,
 * and prints, exports or opens them. B1Click turns the controls into a filter and stores the
 * result in rows_, which the grid, the printout and the export all read. Along with the rows it
 * keeps the currency and ledger they were asked for, and a double click uses those to open the
 * right settlement. The visible currency list and the hidden cbb1 work as a pair and must stay at
 * the same index.
 */
#include "settlements/compromiseRep.h"

#include "platform/report/ListReport.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "settlements/ReprintCompromise.h"
#include "shell/core/Numbers.h"
#include "statements/StatementFormParts.h"
#include "tickets/TicketFormParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

vui::FormRef<TcompromiseRep> compromiseRep;

using ledger::SettlementBook;
using settlements::SettlementRow;

namespace settlements {

// Takes everything it prints from its arguments and touches no window. An empty party name gives
// the subtitle for all vendors or all customers.
vrep::Report settlementsListReport(const SettlementsPrint& p, const QList<SettlementRow>& rows)
{
    vrep::ListFrame f;
    f.office = p.office;
    f.title = p.unbalancedOnly ? QStringLiteral("كشف بالتسويات الغير متطابقة") : QStringLiteral("كشف بجميع التسويات");
    QString subtitle;
    if (p.vendors)
        subtitle = p.partyName.isEmpty() ? QStringLiteral("لكل المزودين") : QStringLiteral("للمزود ") + p.partyName;
    else
        subtitle = p.partyName.isEmpty() ? QStringLiteral("لكل العملاء") : QStringLiteral("للعميل ") + p.partyName;
    f.lines = {{subtitle, true},
               {vrep::printedAt(p.printedAt, QStringLiteral("التاريخ"), QStringLiteral("dd/MM/yyyy"),
                                QStringLiteral("الوقت"))}};
    f.columns = vrep::Columns{{10, Qt::AlignHCenter}, {22, Qt::AlignHCenter}, {20, Qt::AlignHCenter},
                              {58, Qt::AlignLeading},  {27, vrep::AlignAmount},  {27, vrep::AlignAmount},
                              {27, vrep::AlignAmount}}
                    .fitted(190);
    f.headings = {"ر.م", "رقم التسوية", "رقم الجهة", "اسم الجهة", "مجموع المدين", "مجموع الدائن", "الرصيد"};
    const int places = p.places;
    // The rows and the decimals are captured by value, so the report does not change if the window
    // later loads another list.
    return vrep::listReport(f, int(rows.size()), [rows, places](int i) {
        const SettlementRow& r = rows[i];
        return QList<vrep::Cell>{QString::number(i + 1),
                                 vrep::ltr(r.number),
                                 QString::number(r.party),
                                 r.name,
                                 vrep::ltr(money::shown(r.debit, places)),
                                 vrep::ltr(money::shown(r.credit, places)),
                                 vrep::ltr(money::shown(r.balance, places))};
    });
}

} // namespace settlements

TcompromiseRep::TcompromiseRep(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("compromiseRep"));
    setWindowTitle(QStringLiteral("كشف بالتسويات"));
    setLayoutDirection(Qt::RightToLeft);
    resize(900, 600);

    RB1 = new QRadioButton(QStringLiteral("زبائن"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB1->setChecked(true);
    RB3 = new QRadioButton(QStringLiteral("مزودين"), this);
    RB3->setObjectName(QStringLiteral("RB3"));
    E1 = new QLineEdit(this);
    E1->setObjectName(QStringLiteral("E1"));
    // Eight digits at most, 99999999, so B1Click can turn the text into a 64-bit number without
    // overflow.
    E1->setMaxLength(8);
    E1->setMaximumWidth(100);
    vui::allowDigitsOnly(E1);
    E2 = new QLineEdit(this);
    E2->setObjectName(QStringLiteral("E2"));
    E2->setReadOnly(true);
    E2->setMinimumWidth(220);
    ComboBox1 = statements::listBox(this, "ComboBox1");
    // A hidden companion to ComboBox1: entry i of one belongs to entry i of the other, so both
    // must be filled together and moved together.
    cbb1 = statements::listBox(this, "cbb1", false);
    cbb1->hide();
    CheckBox1 = new QCheckBox(QStringLiteral("اظهار الغير متطابق فقط"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B2 = makeButton("B2", QStringLiteral("طباعة"));
    B4 = makeButton("B4", QStringLiteral("الى الاكسل"));
    B3 = makeButton("B3", QStringLiteral("خروج"));
    DB2 = makeGrid("DB2");

    auto* ledgers = new QHBoxLayout;
    ledgers->addWidget(RB1);
    ledgers->addWidget(RB3);
    ledgers->addWidget(CheckBox1);
    ledgers->addStretch();
    column()->addLayout(ledgers);
    addTopRow({{QStringLiteral("الجهة"), E1}, {QString(), E2}, {QStringLiteral("العملة"), ComboBox1}},
              {B1, B2, B4, B3});
    addBody(DB2);

    // The return type is spelled out so that a reference comes back; without it each cell would
    // copy a whole row. The row number must lie within rows_.
    auto at = [this](int r) -> const SettlementRow& { return rows_[r]; };
    // Takes the field as a member pointer, so the three amount columns share one formatting
    // function. places() is asked for at drawing time, not fixed here.
    auto figure = [this, at](money::Amount SettlementRow::*member) {
        return [this, at, member](int r) { return money::shown(at(r).*member, places()); };
    };
    DB2->gridModel()->setColumns({
        {QStringLiteral("compromise"), QStringLiteral("رقم التسوية"), [at](int r) { return at(r).number; }},
        {QStringLiteral("agentid"), QStringLiteral("رقم الجهة"), [at](int r) { return QString::number(at(r).party); }},
        {QStringLiteral("Agency"), QStringLiteral("اسم الجهــــــــــة"), [at](int r) { return at(r).name; }},
        {QStringLiteral("Debit"), QStringLiteral("مجموع المدين"), figure(&SettlementRow::debit), true},
        {QStringLiteral("Credit"), QStringLiteral("مجموع الدائن"), figure(&SettlementRow::credit), true},
        {QStringLiteral("Balance"), QStringLiteral("الرصيد"), figure(&SettlementRow::balance), true},
    });

    // A party number means something only within its own ledger, so changing the ledger empties
    // both number and name. The clicked signal answers to the user alone; setChecked in the
    // constructor does not raise it.
    for (QRadioButton* rb : {RB1, RB3})
        vui::connect(rb, &QRadioButton::clicked, this, [this] {
            E1->clear();
            E2->clear();
            E1->setFocus();
        });
    // The name is looked up before the focus moves on, so it is already there when B1 can be
    // pressed.
    vui::onEnter(E1, [this] {
        E1Exit();
        B1->setFocus();
    });
    vui::onEnter(E2, [this] { B1->setFocus(); });
    vui::onExit(E1, [this] { E1Exit(); });
    vui::connect(ComboBox1, qOverload<int>(&QComboBox::currentIndexChanged), this,
                 [this](int i) { cbb1->setCurrentIndex(i); });
    vui::onExit(ComboBox1, [this] { ComboBox1Exit(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { B4Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(DB2, &QAbstractItemView::doubleClicked, this, [this] { DB2DblClick(); });
}

// The lists are filled first, then an entry is chosen, and the decimals are read last because they
// depend on the chosen currency.
void TcompromiseRep::FormShow()
{
    statements::fillCurrencies(context(), ComboBox1, cbb1);
    // An empty currency list gets -1, which selects nothing.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    // Set by hand as well, since ComboBox1 sends no change signal when its index was already the
    // one being set.
    cbb1->setCurrentIndex(ComboBox1->currentIndex());
    CasaDecimalp = statements::decimalsOf(ComboBox1, cbb1, places());
}

bool TcompromiseRep::FormKeyDown(QKeyEvent* event) { return tickets::closeOnEsc(this, event); }

// RB3 alone decides: whenever it is not checked, the list is of customers.
SettlementBook TcompromiseRep::book() const { return RB3->isChecked() ? SettlementBook::Vendor : SettlementBook::Customer; }

void TcompromiseRep::E1Exit()
{
    // An emptied number takes its name with it: the list is of every party again.
    if (E1->text().trimmed().isEmpty()) {
        E2->clear();
        return;
    }
    // The name comes from the ledger chosen at this moment, so the same number can give another
    // name under the other button.
    E2->setText(settlements::settlementPartyName(context(), book(), E1->text()));
}

void TcompromiseRep::ComboBox1Exit() { statements::leaveCurrency(ComboBox1, cbb1, CasaDecimalp); }

// Reads the list afresh from the controls. An empty number or an empty name sets no party in the
// filter, so typing a number narrows the list only once E1Exit has found a name for it.
void TcompromiseRep::B1Click()
{
    // The old list goes first, and the grid is reset with it because its columns read rows_ by
    // index. A failed query therefore leaves an empty list and not the previous one.
    rows_.clear();
    DB2->gridModel()->reset(0);
    settlements::SettlementsFilter f;
    f.book = book();
    f.currency = ComboBox1->currentText().trimmed().toUpper();
    // The filter and the window take the same number of decimals.
    f.places = CasaDecimalp = statements::decimalsOf(ComboBox1, cbb1, CasaDecimalp);
    // A number that names no party leaves the name empty: every party.
    if (!E2->text().isEmpty() && !E1->text().trimmed().isEmpty())
        f.party = E1->text().trimmed().toLongLong();
    f.unbalancedOnly = CheckBox1->isChecked();
    B1->setEnabled(false);
    // Enables the button again on each way out, including the early return after a failure.
    const auto enableAgain = qScopeGuard([this] { B1->setEnabled(true); });
    auto o = settlements::settlementsOf(context(), f);
    if (!vui::showOutcome(this, o)) {
        ComboBox1->setFocus();
        return;
    }
    rows_ = o.numbers;
    // Taken from the filter and only after success, so they describe the rows in the grid even if
    // the clerk changes the controls afterwards.
    shownCurrency_ = f.currency;
    shownVendors_ = f.book == SettlementBook::Vendor;
    reportui::showRows(DB2, rows_.size());
}

void TcompromiseRep::B2Click()
{
    const core::Context& ctx = context();
    settlements::SettlementsPrint p;
    p.office = ctx.settings.PrnOfficeName;
    p.vendors = RB3->isChecked();
    p.unbalancedOnly = CheckBox1->isChecked();
    p.partyName = E2->text();
    p.printedAt = ctx.workstationNow();
    p.places = places();
    // Prints the rows already loaded; nothing is queried again.
    print(settlements::settlementsListReport(p, rows_));
}

void TcompromiseRep::B4Click()
{
    if (rows_.isEmpty())
        return;
    // The sums as numbers, so that the clerk can add them up.
    QVector<QVariantList> table;
    // The plain form is chosen so that the spreadsheet gets figures it can add up.
    auto plain = [this](const money::Amount& a) { return money::shown(a, places(), money::Shown::Plain); };
    for (const SettlementRow& r : rows_)
        table << QVariantList{r.number, QString::number(r.party), r.name, plain(r.debit), plain(r.credit),
                              plain(r.balance)};
    // Positions count from zero in the rows built above: 3, 4 and 5 are debit, credit and balance.
    exportRows(table, reportui::listSheet(QStringLiteral("Settlements"), {}, 2, {}, {3, 4, 5}));
}

void TcompromiseRep::DB2DblClick()
{
    const int r = DB2->currentRow();
    // Covers a double click with no current row as well as a row number beyond the loaded list.
    if (r < 0 || r >= rows_.size())
        return;
    auto* f = new TReprintCompromise;
    ReprintCompromise = f;
    // Ledger and currency come from the values kept with the list, not from the controls. A vendor
    // list gives caller 0 and vendorstatment, a customer list caller 1 and agentmove; the two
    // choices must agree. callerID is set before openSettlement is called.
    f->callerID = shownVendors_ ? 0 : 1;
    f->openSettlement(shownVendors_ ? QStringLiteral("vendorstatment") : QStringLiteral("agentmove"), shownCurrency_,
                      core::sixDigits(rows_[r].number.toLongLong()));
}
