/*
 * Builds one SELECT for whichever of three sources the radio buttons pick and loads the result
 * into a read-only grid. Leaving a number box looks up the name beside it, and B1Click filters by
 * that number when the name was found. The three statements return the same seven column names in
 * the same order, which the captions, the amount delegate, the printout and the spreadsheet rows
 * rely on. Printing and exporting read the grid and not the database, so B1Click has to run first
 * for them to have rows.
 */
#include "ledger/OpenBaList.h"
#include "platform/clock/Clock.h"
#include "platform/ui/Boxes.h"
#include "shell/core/AmountText.h"

#include "platform/db/Db.h"
#include "platform/report/ListReport.h"
#include "platform/report/Output.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"
#include "shell/ReportWindow.h"
#include "shell/core/Lookups.h"
#include "shell/core/Money.h"
#include "refdata/core/Lookups.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

vui::FormRef<TOpenBaList> OpenBaList;

namespace {

// Shared by the grid's delegate and the printout, so that an amount reads the same on screen and
// on paper.
QString money3(const QVariant& v) { return money::shown(money::Amount::of(v), 3); }

// Debit and credit with three decimals, whatever the company keeps.
class MoneyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Changes the painted text and leaves the cell's stored value alone. The view's locale is
    // ignored, so the format is decided by money3.
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        Q_UNUSED(locale);
        return money3(value);
    }
};

} // namespace

// Makes the widgets, lays them out, then connects them. Nothing is read from the database here;
// the currency list waits for FormShow. The widgets are children of the window, so Qt deletes them
// with it and the destructor has nothing to do.
TOpenBaList::TOpenBaList(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("OpenBaList"));
    setWindowTitle(QStringLiteral("قائمة بالارصدة الافتتاحية"));
    auto radio = [this](const char* name, const QString& text) {
        auto* r = new QRadioButton(text, this);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    auto check = [this](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto edit = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        return e;
    };
    auto button = [this](const char* name, const QString& text) { return vui::namedButton(this, name, text); };
    RB1 = radio("RB1", QStringLiteral("ارصدة افتتاحية عملاء"));
    RB2 = radio("RB2", QStringLiteral("ارصدة افتتاحية مزودين"));
    RB3 = radio("RB3", QStringLiteral("ارصدة افتتاحية حسابات اخرى"));
    // The three radio buttons share one parent, so Qt keeps them exclusive without a button group.
    // Checking RB1 here means that a kind is chosen from the start.
    RB1->setChecked(true);
    CB5 = check("CB5", QStringLiteral("الجهة"));
    Edit4 = edit("Edit4", false);
    Edit5 = edit("Edit5", true);
    chk1 = check("chk1", QStringLiteral("المزود"));
    edt1 = edit("edt1", false);
    edt2 = edit("edt2", true);
    chk2 = check("chk2", QStringLiteral("حسابات"));
    edt3 = edit("edt3", false);
    edt4 = edit("edt4", true);
    chk3 = check("chk3", QStringLiteral("العملة"));
    cbb1 = new QComboBox(this);
    cbb1->setObjectName(QStringLiteral("cbb1"));
    B1 = button("B1", QStringLiteral("عرض"));
    B2 = button("B2", QStringLiteral("طباعة"));
    BitBtn1 = button("BitBtn1", QStringLiteral("الى الاكسل"));
    B3 = button("B3", QStringLiteral("خروج"));
    DB2 = new vui::Grid(this);
    DB2->setObjectName(QStringLiteral("DB2"));
    DB2->setReadOnly();
    DB2->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Every kind lists debit and credit as its fifth and sixth columns.
    auto* money = new MoneyDelegate(DB2);
    // Columns count from zero, so 4 and 5 are the fifth and sixth. A view does not take ownership
    // of a delegate, which is why it was made a child of DB2. Moving the amounts in B1Click's
    // statements means changing these two numbers as well.
    DB2->setItemDelegateForColumn(4, money);
    DB2->setItemDelegateForColumn(5, money);

    auto* top = new QHBoxLayout;
    for (QRadioButton* r : {RB1, RB2, RB3})
        top->addWidget(r);
    auto* filters = new QGridLayout;
    int row = 0;
    // Each tuple is one filter line: tick box, number box, name box. The row goes up in the last
    // addWidget, so after three passes it is 3 and the currency filter lands on the fourth line.
    for (auto [c, a, b] : {std::tuple<QCheckBox*, QLineEdit*, QLineEdit*>{CB5, Edit4, Edit5}, {chk1, edt1, edt2},
                           {chk2, edt3, edt4}}) {
        filters->addWidget(c, row, 0);
        filters->addWidget(a, row, 1);
        filters->addWidget(b, row++, 2);
    }
    filters->addWidget(chk3, row, 0);
    filters->addWidget(cbb1, row, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {B1, B2, BitBtn1, B3})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(DB2, 1);

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(Qt::Key_Escape);
    // The action is added to the window as well as to the menu, so that Esc works while the menu
    // is closed.
    addAction(N1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    vui::connect(N1, &QAction::triggered, this, [this] { Close(); });

    vui::connect(CB5, &QCheckBox::clicked, this, [this] { Edit4->setFocus(); });
    // Customer and vendor numbers are turned into integers by B1Click, so their boxes take digits
    // only. The account box edt3 has no such filter, because its number is compared as text.
    vui::allowDigitsOnly(Edit4);
    vui::allowDigitsOnly(edt1);
    vui::onExit(Edit4, [this] { Edit4Exit(); });
    vui::onExit(edt1, [this] { edt1Exit(); });
    vui::onExit(edt3, [this] { edt3Exit(); });
    // Moving the focus to B1 also takes it out of the box, which runs the name lookup before the
    // operator presses the button.
    vui::onEnter(Edit4, [this] { B1->setFocus(); });
    vui::onEnter(edt1, [this] { B1->setFocus(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
}

TOpenBaList::~TOpenBaList() = default;

void TOpenBaList::FormShow()
{
    // The window can be shown more than once, so the old codes are cleared before the list is
    // filled again. Index -1 leaves no currency chosen.
    cbb1->clear();
    cbb1->addItems(lookups::currencyCodes(MF->MyConnection1));
    cbb1->setCurrentIndex(-1);
}

// True for Delete while Ctrl is held, whatever other modifiers are down with it; Delete by itself
// gives false.
bool TOpenBaList::FormKeyDown(QKeyEvent* event)
{
    // No grid of the program deletes rows by itself.
    return event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier);
}

namespace {

// The name of a party by its number, or empty when the number is not one.
QString lookUp(const QString& sql, const QVariant& key)
{
    // The statement passed in must call its parameter :x1 and select the name as its first column.
    // Just the first row is read.
    vdb::Query q(MF->MyConnection1);
    q.setSql(sql);
    q.bind(QStringLiteral("x1"), key);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

} // namespace

void TOpenBaList::Edit4Exit()
{
    bool ok = false;
    // An empty box, or a number too long for 64 bits, leaves ok false, and the name is then
    // cleared without a query. The comparison is between integers, so "007" finds customer 7.
    const qint64 no = Edit4->text().trimmed().toLongLong(&ok);
    QString sql = QStringLiteral("Select Agency from agencies where CAST(AgencyID AS SIGNED) = :x1");
    // For an operator below level 2, an agency whose isnotclient is 1 is treated like an unknown
    // number: its name stays empty.
    if (MF->OperatorLevel < 2)
        sql += QStringLiteral(" and  isnotclient<>1");
    Edit5->setText(ok ? lookUp(sql, no) : QString());
}

void TOpenBaList::edt1Exit()
{
    // A number without a vendor empties edt2, so the name of the vendor typed before does not stay
    // beside it.
    const auto vendor = lookups::vendorNumbered(MF->MyConnection1, edt1->text());
    edt2->setText(vendor ? vendor->name : QString());
}

void TOpenBaList::edt3Exit()
{
    edt4->setText(lookups::accountName(MF->MyConnection1, edt3->text().trimmed()));
}

namespace {

// A balance is listed in its own currency, under its code: the local
// columns for the local currency (or none), the currency columns for any
// other. Ledger rows saved before their currency columns were filled keep
// the currency amount only in `amount`; it stands in for a zero there.
const QString kLocalRow = QStringLiteral("COALESCE(a.xcurr, '') IN ('', :local)");

// Gives the debit and credit columns for agentmove and vendorstatment, which share these column
// names. Take a foreign row with debit 350, xdebit 0 and amount -100: NULLIF turns the 0 into
// NULL, COALESCE moves on to ABS(amount), and 100 is listed. Its credit is 0, so the inner IF
// gives 0 there; without that test the same 100 would appear on both sides. One arg() call fills
// both places marked %1.
QString partyAmounts()
{
    return QStringLiteral("IF(%1, a.debit, IF(a.debit = 0, 0, COALESCE(NULLIF(a.xdebit, 0), ABS(a.amount)))) as debit, "
                          "IF(%1, a.credit, IF(a.credit = 0, 0, COALESCE(NULLIF(a.xcredit, 0), ABS(a.amount)))) "
                          "as credit")
        .arg(kLocalRow);
}

} // namespace

void TOpenBaList::B1Click()
{
    vdb::Query q(MF->MyConnection1);
    // The three statements below all contain :local through kLocalRow, so it is bound once for
    // whichever is built.
    q.bind(QStringLiteral("local"), MF->GenxCurr);
    QString party;
    QVariant partyValue;
    if (RB2->isChecked()) {
        // Rows are joined on the vendor's ledger account, and that account is what the id column
        // shows. The filter below goes by the vendor's code instead, the number typed in edt1.
        q.add(QStringLiteral("Select a.xdate, a.vendorid as id, b.vendorName as name, a.xcurr, %1, "
                             "a.description from vendorstatment a join vendors b on a.vendorid = b.GLaccno")
                  .arg(partyAmounts()));
        q.add(QStringLiteral("where a.srvstype = 22"));
        if (chk1->isChecked() && !edt2->text().isEmpty()) {
            party = QStringLiteral("and b.code = :party");
            partyValue = edt1->text().trimmed().toLongLong();
        }
    } else if (RB3->isChecked()) {
        // The table details has its own pair of currency columns, so this branch chooses between
        // local and currency amounts directly, without the fallback to amount that partyAmounts
        // has. The aliases debit and credit bring its names in line with the other two statements.
        q.add(QStringLiteral("Select a.xdate, a.accno as id, b.aname as name, a.xcurr, "
                             "IF(%1, a.madeen, a.xmadeen) as debit, IF(%1, a.daeen, a.xdaeen) as credit, "
                             "a.description from details a join acclist b on a.accno = b.ano")
                  .arg(kLocalRow));
        q.add(QStringLiteral("where a.srvcode = 22"));
        // A box's opening is its movement: shown only to who may see the box.
        core::SeenCasaAccountsOnly(MF->context(), q, QStringLiteral("a.accno"));
        if (chk2->isChecked() && !edt4->text().isEmpty()) {
            party = QStringLiteral("and b.ano = :party");
            partyValue = edt3->text().trimmed();
        }
    } else {
        // The agency number is cast because agentid is compared as an integer. Here paxname takes
        // the place of the description, under that alias, so that the later code can ask for one
        // name.
        q.add(QStringLiteral("Select a.xdate, a.agentid as id, b.agency as name, a.xcurr, %1, "
                             "a.paxname as description from agentmove a "
                             "join agencies b on a.agentid = CAST(b.agencyid AS SIGNED)")
                  .arg(partyAmounts()));
        q.add(QStringLiteral("where a.srvcode = 22"));
        if (CB5->isChecked() && !Edit5->text().isEmpty()) {
            party = QStringLiteral("and a.agentid = :party");
            partyValue = Edit4->text().trimmed().toLongLong();
        }
    }
    // The party condition begins with "and", so it has to follow the where clause added above. It
    // stays empty when the box is not ticked or the number has no name, and then the rows of every
    // party in the chosen source are listed.
    if (!party.isEmpty()) {
        q.add(party);
        q.bind(QStringLiteral("party"), partyValue);
    }
    if (chk3->isChecked()) {
        // With no currency chosen the text is empty, and COALESCE makes that match the rows saved
        // without a code.
        q.add(QStringLiteral("and COALESCE(a.xcurr, '') = :xcurr"));
        q.bind(QStringLiteral("xcurr"), cbb1->currentText());
    }
    // The order clause must be added last, after every condition. Rows are grouped by party and
    // follow sn within one party.
    q.add(RB2->isChecked() ? QStringLiteral("order by b.code, a.sn")
                           : RB3->isChecked() ? QStringLiteral("order by b.ano, a.sn")
                                              : QStringLiteral("order by a.agentid, a.sn"));
    q.open();
    DB2->reload(q);
    // Captions go by position, in the order of the SELECT columns: date, id, name, currency,
    // debit, credit, description.
    DB2->queryModel()->setCaptions({QStringLiteral("التاريخ"), QStringLiteral("ر. الجهة"), QStringLiteral("الجهــــــة"),
                                    QStringLiteral("العملة"), QStringLiteral("مدين"), QStringLiteral("دائن"),
                                    QStringLiteral("البيان")});
}

void TOpenBaList::B2Click()
{
    const QString title = RB2->isChecked()   ? QStringLiteral("ارصدة افتتاحية مزودون")
                          : RB3->isChecked() ? QStringLiteral("ارصدة افتتاحية حسابات اخرى")
                                             : QStringLiteral("ارصدة افتتاحية عملاء");
    // Only the customers' list prints a party name under its title; for the other kinds the line
    // is empty.
    const QString subtitle = RB1->isChecked() && CB5->isChecked() ? Edit5->text() : QString();
    const QDateTime now = vclock::nowLocal();
    const int count = DB2->rowCount();
    // Widths, headings and cells must stay eight each and in one order: the seven grid columns
    // with a row number in front. The widths add up to 190.
    const vrep::Report report = vrep::listReport(
        {.office = MF->PrnOfficeName,
         .title = title,
         .lines = {{subtitle, true},
                   {vrep::printedAt(now, QStringLiteral("التاريخ"), QStringLiteral("dd/MM/yyyy"),
                                    QStringLiteral("الوقت"))}},
         .columns = {{8, Qt::AlignCenter}, {20, Qt::AlignCenter}, {18, Qt::AlignCenter}, {45}, {10, Qt::AlignCenter},
                     {22, Qt::AlignRight}, {22, Qt::AlignRight}, {45}},
         .headings = {QStringLiteral("ر.م"), QStringLiteral("التاريخ"), QStringLiteral("رقم الجهة"),
                      QStringLiteral("الجهة"), QStringLiteral("العملة"), QStringLiteral("مدين"),
                      QStringLiteral("دائن"), QStringLiteral("البيــــــــان")}},
        count, [this](int r) -> QList<vrep::Cell> {
            // Cells are fetched by column name, so the printout does not depend on the grid's
            // column positions. The row number starts at 1.
            return {QString::number(r + 1),
                    DB2->value(r, QStringLiteral("xdate")).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                    DB2->value(r, QStringLiteral("id")).toString(), DB2->value(r, QStringLiteral("name")).toString(),
                    DB2->value(r, QStringLiteral("xcurr")).toString(), money3(DB2->value(r, QStringLiteral("debit"))),
                    money3(DB2->value(r, QStringLiteral("credit"))),
                    DB2->value(r, QStringLiteral("description")).toString()};
        });
    vrep::preview(vrep::render(report), this);
}

void TOpenBaList::BitBtn1Click()
{
    // With nothing listed no export is made, and lastExport keeps the result of the one before.
    if (DB2->isEmpty())
        return;
    QVector<QVariantList> rows;
    for (int r = 0; r < DB2->rowCount(); ++r) {
        // The id comes before the date here, unlike in the grid, so the date is column 1 and the
        // amounts are columns 4 and 5, counted from zero. The sheet description below names those
        // positions and must change with this order. The amounts do not pass through money3 and so
        // are not cut to three decimals.
        rows.append({DB2->value(r, QStringLiteral("id")).toString(),
                     DB2->value(r, QStringLiteral("xdate")).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                     DB2->value(r, QStringLiteral("name")).toString(), DB2->value(r, QStringLiteral("xcurr")).toString(),
                     DB2->value(r, QStringLiteral("debit")).toString(), DB2->value(r, QStringLiteral("credit")).toString(),
                     DB2->value(r, QStringLiteral("description")).toString()});
    }
    // The day as a date and the amounts as numbers, so that the clerk can sum them.
    reportui::exportRows(rows,
                         reportui::listSheet(QStringLiteral("OpeningBalances"),
                                             {QStringLiteral("رقم"), QStringLiteral("التاريخ"), QStringLiteral("الاسم"),
                                              QStringLiteral("العملة"), QStringLiteral("مدين"), QStringLiteral("دائن"),
                                              QStringLiteral("البيان")},
                                             2, {1}, {4, 5}),
                         lastExport);
}
