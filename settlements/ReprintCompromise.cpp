/*
 * Loads a saved settlement into a grid and previews a copy of its letter. XTableName picks the
 * customer or vendor book; it is set by leaving ComboBox1 or by openSettlement. Edit4Exit then
 * reads the book, the number and the currency, and stores the result in copy_. The grid, the party
 * boxes and the letter are all fed from copy_, so nothing can be previewed until a load has found
 * lines.
 */
#include "settlements/ReprintCompromise.h"

#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "refdata/core/Lookups.h"
#include "shell/MF.h"
#include "shell/StatusBar.h"
#include "vouchers/CashFormParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

vui::FormRef<TReprintCompromise> ReprintCompromise;

using ledger::SettlementBook;
namespace form = vouchers::form;

namespace {

const core::Context& context() { return MF->context(); }

QLineEdit* readOnly(QWidget* parent, const char* name)
{
    QLineEdit* e = form::edit(parent, name);
    e->setReadOnly(true);
    return e;
}

} // namespace

// MF must exist before the form is built, because layoutColumns reads the decimal places through
// context(). DBGrid1 has to be created before that call too, as its model receives the columns.
TReprintCompromise::TReprintCompromise(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("ReprintCompromise"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("طباعة تسوية سابقة"));
    resize(860, 520);
    ComboBox1 = form::combo(this, "ComboBox1", false);
    ComboBox1->addItems({QStringLiteral("حساب عميل"), QStringLiteral("حساب مزود")});
    // No kind is chosen at first, so XTableName stays empty and Edit4Exit does nothing until the
    // user picks one or an opener sets it.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setMinimumWidth(120);
    Edit4 = form::edit(this, "Edit4");
    ComboBox2 = form::combo(this, "ComboBox2");
    Edit2 = readOnly(this, "Edit2");
    EE1 = readOnly(this, "EE1");
    EE1->setToolTip(QStringLiteral("الشركة أو الوكالة"));
    EE2 = readOnly(this, "EE2");
    EE0 = readOnly(this, "EE0");
    B3 = form::button(this, "B3", QStringLiteral("طباعة"));
    B4 = form::button(this, "B4", QStringLiteral("خروج"));
    B4->setShortcut(QKeySequence(Qt::Key_Escape));
    DBGrid1 = new vui::RowGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layoutColumns();

    auto* grid = new QGridLayout;
    auto label = [this](const QString& t) { return new QLabel(t, this); };
    grid->addWidget(label(QStringLiteral("نوع التسوية")), 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(label(QStringLiteral("رقم التسوية")), 0, 2);
    grid->addWidget(Edit4, 0, 3);
    grid->addWidget(label(QStringLiteral("العملة")), 0, 4);
    grid->addWidget(ComboBox2, 0, 5);
    grid->addWidget(label(QStringLiteral("التاريخ")), 0, 6);
    grid->addWidget(Edit2, 0, 7);
    grid->addWidget(label(QStringLiteral("الجهـــة")), 1, 0);
    grid->addWidget(EE1, 1, 1);
    grid->addWidget(EE2, 1, 2, 1, 4);
    grid->addWidget(EE0, 1, 6, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B3);
    buttons->addWidget(B4);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(DBGrid1, 1);
    column->addLayout(buttons);

    vui::onExit(ComboBox1, [this] { ComboBox1Exit(); });
    vui::onExit(Edit4, [this] { Edit4Exit(); });
    // Enter loads the settlement indirectly: moving the focus to EE1 leaves Edit4, and leaving it
    // runs Edit4Exit.
    vui::onEnter(Edit4, [this] { EE1->setFocus(); });
    vui::onEnter(Edit2, [this] { EE1->setFocus(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
}

// Chooses the columns by copy_.foreign: one amount column for a foreign settlement, otherwise
// debit and credit. The cell functions read copy_ by row index at the time they are called, so the
// model's row count must match copy_.lines. The decimal places are captured by value and change
// only when the columns are laid out again.
void TReprintCompromise::layoutColumns()
{
    const int places = context().places;
    QList<vui::RowGridModel::Column> columns{
        {QStringLiteral("xdate"), QStringLiteral("التاريخ"),
         [this](int r) { return copy_.lines[r].xdate.toString(QStringLiteral("dd/MM/yyyy")); }},
        {QStringLiteral("docno"), QStringLiteral("ر.المستند"), [this](int r) { return copy_.lines[r].docno; }},
        {QStringLiteral("servname"), QStringLiteral("الخدمة"), [this](int r) { return copy_.lines[r].servname; }},
        {QStringLiteral("paxname"), QStringLiteral("الاسم"), [this](int r) { return copy_.lines[r].paxname; }},
    };
    if (copy_.foreign) {
        columns.append({QStringLiteral("amount"), QStringLiteral("القيمة"),
                        [this, places](int r) { return copy_.lines[r].amount.format(money::formatOf(places)); }, true});
    } else {
        columns.append({QStringLiteral("debit"), QStringLiteral("مدين"),
                        [this, places](int r) { return copy_.lines[r].debit.format(money::formatOf(places)); }, true});
        columns.append({QStringLiteral("Credit"), QStringLiteral("دائن"),
                        [this, places](int r) { return copy_.lines[r].credit.format(money::formatOf(places)); }, true});
    }
    DBGrid1->gridModel()->setColumns(columns);
}

void TReprintCompromise::FormShow()
{
    if (callerID == 1)
        return;
    // The list of currencies; a currency an opener already chose stays.
    const QString chosen = ComboBox2->currentText().trimmed();
    // The text has to be read before this call, since clearing the list drops the current choice.
    // With nothing chosen, the local currency is selected.
    ComboBox2->clear();
    ComboBox2->addItems(lookups::currencyCodes(context().company()));
    ComboBox2->setCurrentText(chosen.isEmpty() ? context().localCurrency : chosen);
}

// Sets the table, currency and number first, because Edit4Exit reads all three. XTableName is
// assigned directly, as selecting an index in code does not run the combo's exit handler. The form
// is shown after the load, and FormShow then keeps the currency set here.
void TReprintCompromise::openSettlement(const QString& table, const QString& currency, const QString& number)
{
    XTableName = table;
    ComboBox1->setCurrentIndex(table == QLatin1String("vendorstatment") ? 1 : 0);
    ComboBox2->setCurrentText(currency);
    Edit4->setText(number);
    Edit4Exit();
    showEmbedded();
}

// Index -1, with no kind chosen, empties XTableName, which stops Edit4Exit from loading. A new
// table is used the next time Edit4Exit runs.
void TReprintCompromise::ComboBox1Exit()
{
    switch (ComboBox1->currentIndex()) {
    case 0: XTableName = QStringLiteral("agentmove"); break;
    case 1: XTableName = QStringLiteral("vendorstatment"); break;
    default: XTableName.clear();
    }
}

// Loads the settlement named by the boxes. Without a table or a number, or with a number that
// cannot be read, it returns early and leaves copy_ and the grid as they were.
void TReprintCompromise::Edit4Exit()
{
    if (XTableName.isEmpty() || Edit4->text().trimmed().isEmpty())
        return;
    try {
        // Writes the number back in its settled form, so the lookup below and the letter use the
        // same text. Input that is not a number throws and is reported with the text as typed.
        Edit4->setText(settlements::settlementNumberText(Edit4->text()));
    } catch (const std::invalid_argument&) {
        vui::messageDlg(QStringLiteral("'%1' is not a valid integer value").arg(Edit4->text()), vui::MsgType::Error,
                        vui::mbOK);
        return;
    }
    const SettlementBook book =
        XTableName == QLatin1String("vendorstatment") ? SettlementBook::Vendor : SettlementBook::Customer;
    copy_ = settlements::loadSettlement(context(), book, Edit4->text(), ComboBox2->currentText());
    // The columns depend on the foreign flag just loaded, so they are laid out anew before the row
    // count is reset to the new lines.
    layoutColumns();
    DBGrid1->gridModel()->reset(static_cast<int>(copy_.lines.size()));
    // The date box stays blank when no lines were found.
    Edit2->setText(copy_.lines.isEmpty() ? QString() : copy_.date.toString(QStringLiteral("dd/MM/yyyy")));
    EE1->setText(copy_.partyNo);
    EE2->setText(copy_.partyName);
    EE0->setText(copy_.account);
}

// Builds the letter from copy_ and from the boxes Edit4Exit filled, so it is meant to be called
// after a load. The account shown on the letter is the party number in EE1, not the account in
// EE0.
settlements::SettlementLetterData TReprintCompromise::letter() const
{
    const core::Context& ctx = context();
    settlements::SettlementLetterData l;
    l.copy = true;
    l.office = ctx.settings.PrnOfficeName;
    l.number = Edit4->text();
    l.date = copy_.date;
    l.addressee = EE2->text();
    l.account = EE1->text();
    l.places = ctx.places;
    // The operator's user name, as the main window's status bar shows it.
    l.operatorName = MF && MF->SB1 ? MF->SB1->panelText(6) : QString();
    l.printedAt = ctx.workstationNow();
    if (copy_.foreign) {
        // One amount column with its sum; the second column is for remarks.
        l.firstHeading = QStringLiteral("القيمة");
        l.secondHeading = QStringLiteral("ملاحظات");
        l.secondSum = false;
    }
    // A local line with debit 50 and credit 0 gives 50 and 0; a foreign line with amount 70 gives
    // 70 and a default amount under the remarks heading. The letter takes fulldoc, where the grid
    // shows docno.
    for (const settlements::ReprintLine& x : copy_.lines)
        l.lines << settlements::LetterLine{x.fulldoc, x.xdate, x.paxname, copy_.foreign ? x.amount : x.debit,
                                           copy_.foreign ? money::Amount() : x.credit};
    return l;
}

void TReprintCompromise::B3Click()
{
    // With no lines loaded there is no letter to copy, so the button does nothing.
    if (copy_.lines.isEmpty())
        return;
    vrep::preview(vrep::render(settlements::settlementLetter(letter())), this);
}
