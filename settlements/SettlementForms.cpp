/*
 * Runs the three settlement windows, which clear a set of ledger lines against each other under
 * one settlement number. A statement passes in the party, currency and display mode, and FormShow
 * builds the number, columns and figures from them. The shown lines and totals come from refresh,
 * which both save paths call first, so they decide on current figures rather than on those read
 * when the window opened. B1Click settles only at a zero difference, while B2Click, on the invoice
 * form alone, works only on one that is not zero.
 */
#include "settlements/SettlementForms.h"

#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/MF.h"
#include "shell/ReportWindow.h"
#include "statements/core/InvoiceStatements.h"
#include "statements/core/Ledgers.h"
#include "vouchers/CashFormParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

vui::FormRef<TtktcompromiseFr> tktcompromiseFr;
vui::FormRef<TvendorcompromiseFr> vendorcompromiseFr;
vui::FormRef<TcompromiseFr> compromiseFr;

namespace settlements {

using ledger::SettlementBook;
using money::Amount;
namespace form = vouchers::form;

namespace {

// Goes through the main form, so MF must be set before a settlement form is shown or used.
const core::Context& context() { return MF->context(); }

QLineEdit* shownBox(QWidget* parent, const char* name, const QColor& colour = Qt::black)
{
    QLineEdit* e = form::edit(parent, name);
    e->setReadOnly(true);
    QPalette p = e->palette();
    p.setColor(QPalette::Text, colour);
    e->setPalette(p);
    return e;
}

// Swallows Ctrl+Delete on the grid: no line leaves the selection there.
class NoDelete : public QObject {
public:
    using QObject::QObject;
    // Returning true stops the key before the grid sees it. Delete without Ctrl, and events other
    // than key presses, go through as usual.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        // The cast is sound only because the type was checked just above.
        auto* k = static_cast<QKeyEvent*>(e);
        return k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier);
    }
};

} // namespace

SettlementForm::SettlementForm(SettlementBook book, QWidget* parent) : vui::Form(parent), book_(book)
{
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("نموذج تسوية حساب جهة بالتذاكر"));
    resize(820, 520);
    Edit4 = shownBox(this, "Edit4");
    SpeedButton1 = form::tool(this, "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("+"));
    SpeedButton1->setToolTip(QStringLiteral("تخطي الرقم الحالي للتسوية وزيادة رقم واحد "));
    Edit5 = shownBox(this, "Edit5");
    DTP1 = new vui::DateEdit(this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    DTP1->setDocumentDate(true);  // the carried difference's line takes it
    EE1 = shownBox(this, "EE1");
    EE2 = shownBox(this, "EE2");
    EE0 = shownBox(this, "EE0");
    Edit1 = shownBox(this, "Edit1", Qt::red);
    Edit2 = shownBox(this, "Edit2", Qt::blue);
    Edit3 = shownBox(this, "Edit3");
    // Amounts read left to right: a negative difference keeps its sign in front.
    for (QLineEdit* e : {Edit1, Edit2, Edit3})
        e->setLayoutDirection(Qt::LeftToRight);
    B1 = form::button(this, "B1", QStringLiteral("تسوية"));
    B4 = form::button(this, "B4", QStringLiteral("خروج"));
    B4->setShortcut(QKeySequence(Qt::Key_Escape));
    DBGrid1 = new vui::RowGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid is the filter's parent, so the filter lives exactly as long as the grid it watches.
    DBGrid1->installEventFilter(new NoDelete(DBGrid1));
    // Here WhoCallme is still 0 and the caller's decimals are still -1. This gives the grid a
    // valid set of columns, and FormShow lays them out again once the caller's values are known.
    layoutColumns();

    auto* grid = new QGridLayout;
    auto label = [this](const QString& t) { return new QLabel(t, this); };
    grid->addWidget(label(QStringLiteral("رقم التسوية")), 0, 0);
    grid->addWidget(Edit4, 0, 1);
    grid->addWidget(SpeedButton1, 0, 2);
    currencyLabel = label(QStringLiteral("نوع العملة"));
    grid->addWidget(currencyLabel, 0, 3);
    grid->addWidget(Edit5, 0, 4);
    grid->addWidget(label(QStringLiteral("التاريخ")), 0, 5);
    grid->addWidget(DTP1, 0, 6);
    grid->addWidget(label(QStringLiteral("الجهـــة")), 1, 0);
    grid->addWidget(EE1, 1, 1);
    grid->addWidget(EE2, 1, 2, 1, 3);
    grid->addWidget(EE0, 1, 5, 1, 2);
    auto* totals = new QHBoxLayout;
    totals->addWidget(label(QStringLiteral("مجموع المدين")));
    totals->addWidget(Edit1);
    totals->addWidget(label(QStringLiteral("مجموع الدائن")));
    totals->addWidget(Edit2);
    totals->addWidget(label(QStringLiteral("الفرق")));
    totals->addWidget(Edit3);
    totals->addStretch();
    totals->addWidget(B1);
    totals->addWidget(B4);
    // Kept as a member so that a derived form can put its own button into this row.
    buttonRow = totals;
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(DBGrid1, 1);
    column->addLayout(totals);

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

// The values must be in place before showEmbedded, because FormShow picks the headings, the hidden
// column, the decimals and the ledger values from them.
void SettlementForm::openFromStatement(const QString& currency, const QString& partyNo, const QString& partyName,
                                       const QString& account, int whoCallMe, int places)
{
    callerPlaces_ = places;
    Edit5->setText(currency);
    EE1->setText(partyNo);
    EE2->setText(partyName);
    EE0->setText(account);
    WhoCallme = whoCallMe;
    showEmbedded();
}

void SettlementForm::layoutColumns()
{
    // The invoice columns keep this mask as it is now, so a later change of decimals reaches them
    // only through another call of layoutColumns. The other two ledgers ask for places() each time
    // a cell is drawn.
    const QString mask = money::formatOf(places());
    if (book_ == SettlementBook::Invoice) {
        // Each column reads lines_ by row number. The grid's row count must therefore be reset
        // whenever lines_ is replaced, or a cell could index past its end.
        DBGrid1->gridModel()->setColumns({
            {QStringLiteral("description"), QStringLiteral("البيان"), [this](int r) { return lines_[r].description; }},
            {QStringLiteral("docno"), QStringLiteral("رقم المستند"), [this](int r) { return lines_[r].docno; }},
            {QStringLiteral("debit"), QStringLiteral("مدين"), [this, mask](int r) { return lines_[r].debit.format(mask); },
             true},
            {QStringLiteral("credit"), QStringLiteral("دائن"),
             [this, mask](int r) { return lines_[r].credit.format(mask); }, true},
            {QStringLiteral("xdate"), QStringLiteral("التاريخ"),
             [this](int r) { return lines_[r].xdate.toString(QStringLiteral("dd/MM/yyyy")); }},
        });
        return;
    }
    // With WhoCallme at 2 the debit field carries the single signed amount, hence the other
    // heading. The credit column stays defined so that its position is fixed, and FormShow hides
    // it.
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("xdate"), QStringLiteral("التاريخ"),
         [this](int r) { return lines_[r].xdate.toString(QStringLiteral("dd/MM/yyyy")); }},
        {QStringLiteral("docno"), QStringLiteral("رقم المستند"), [this](int r) { return lines_[r].docno; }},
        {QStringLiteral("description"), QStringLiteral("البيان"), [this](int r) { return lines_[r].description; }},
        {QStringLiteral("debit"), WhoCallme == 2 ? QStringLiteral("القيمة بالعملة") : QStringLiteral("مدين"),
         [this](int r) { return lines_[r].debit.format(money::formatOf(places())); }, true},
        {QStringLiteral("credit"), QStringLiteral("دائن"),
         [this](int r) { return lines_[r].credit.format(money::formatOf(places())); }, true},
    });
}

void SettlementForm::showDay()
{
    // A settlement keeps no date of its own: it is made, and its letter
    // dated, on the server's day. Only the ledger by invoices takes a date
    // from the box, for the line that carries a difference.
    if (book_ == SettlementBook::Invoice)
        DTP1->setDate(context().serverNow().date());
    else
        form::showKeptDate(DTP1, true);
}

// Zero is a real choice by the caller and gives no decimals; only a negative value falls back to
// the company's.
int SettlementForm::places() const { return callerPlaces_ >= 0 ? callerPlaces_ : context().places; }

// Returns expressions as text, not figures: refresh hands them to the ledger, which evaluates them
// over the chosen rows. The save requests carry the same expressions, so the save is given the
// same way of counting as the totals shown.
ledger::SettlementValue SettlementForm::value() const
{
    // The line value of the party's statement in the settlement's currency:
    // a settled group then shows balanced there.
    if (book_ == SettlementBook::Invoice)
        return statements::invoiceSettlementValue(Edit5->text().trimmed().isEmpty()
                                                      ? statements::Amounts::Local
                                                      : statements::amountsFor(context(), Edit5->text().trimmed()));
    const statements::Descriptor& d =
        book_ == SettlementBook::Vendor ? statements::vendorLedger() : statements::customerLedger();
    // WhoCallme at 2 overrides the currency's usual choice, since the window then shows one signed
    // column.
    const statements::Amounts amounts =
        WhoCallme == 2 ? statements::Amounts::Signed : statements::amountsFor(context(), Edit5->text().trimmed());
    const statements::LineValue& v = d.value(amounts);
    // Credit comes first in this pair. Swapping the two would turn the sign of the difference.
    return {v.credit, v.debit};
}

void SettlementForm::FormShow()
{
    const core::Context& ctx = context();
    SVS = ledger::settlementScratch(ctx, book_);
    // Only a proposal: the number may be taken by the time of the save, so B1Click checks it again
    // and shows the number the save returns.
    Edit4->setText(ledger::proposedSettlementNo(ctx, book_));
    showDay();
    layoutColumns();
    // Index 4 is the credit column in the customer and vendor layout. In the invoice layout it is
    // the date, which is why that book is left out.
    DBGrid1->setColumnHidden(4, WhoCallme == 2 && book_ != SettlementBook::Invoice);
    refresh();
}

// Replaces the lines, the totals, the grid and the three boxes together, so that they describe the
// same selection. Both save paths rely on it to bring totals_ up to date before they test the
// difference.
void SettlementForm::refresh()
{
    const core::Context& ctx = context();
    lines_ = ledger::handedLines(ctx, book_);
    QList<qint64> keys;
    for (const ledger::HandedLine& l : lines_)
        keys << l.sn;
    // The totals are asked for by row key instead of being summed from lines_, so they follow the
    // ledger rows themselves and the value expressions of this mode.
    totals_ = ledger::settlementTotals(ctx, book_, keys, value());
    // Must follow the assignment to lines_, because the column functions read that list.
    DBGrid1->gridModel()->reset(static_cast<int>(lines_.size()));
    // The totals grouped; the difference plain, so that it reads back as a number.
    const QString mask = money::formatOf(places());
    // The grouping part is put in front of the plain mask: 0.000 becomes ###,###,###,##0.000.
    const QString grouped = QStringLiteral("###,###,###,##") + mask;
    if (WhoCallme == 2 && book_ != SettlementBook::Invoice) {
        // The signed amounts: the positive ones in the first box, the
        // negative ones (without their sign) in the second, their sum the
        // difference.
        const QString amount = value().credit;
        // For rows of 120, -70 and -50 the first expression gives 120, 0 and 0 and the second 0,
        // 70 and 50, so both boxes show 120. The brackets around the second %1 make the minus
        // apply to the whole expression and not just to its first term.
        const ledger::SettlementTotals split = ledger::settlementTotals(
            ctx, book_, keys,
            {QStringLiteral("greatest(%1, 0)").arg(amount), QStringLiteral("greatest(-(%1), 0)").arg(amount)});
        Edit1->setText(split.credit.format(grouped));
        Edit2->setText(split.debit.format(grouped));
    } else {
        Edit1->setText(totals_.debit.format(grouped));
        Edit2->setText(totals_.credit.format(grouped));
    }
    // Taken from totals_ in both modes, so the box shows the same figure that B1Click tests, not
    // one worked out from the split.
    Edit3->setText(totals_.difference().format(mask));
}

// Refuses in turn a difference, an empty selection and a used number, and only then asks the
// clerk. Nothing is written before ledger::settle, so each earlier return leaves the ledger as it
// was.
void SettlementForm::B1Click()
{
    const core::Context& ctx = context();
    // What the scratch table holds now, totalled again: another statement of
    // this workstation may have filled it since the form was shown.
    refresh();
    if (!totals_.difference().isZero()) {
        vui::messageDlg(QString::fromUtf8(ledger::kSettleNotZero), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // The day shown is the day of the save (the ledger by invoices keeps
    // its box for the carry).
    if (book_ != SettlementBook::Invoice)
        showDay();
    // A zero difference alone does not show that there is anything to settle, so the empty
    // selection is refused separately.
    if (lines_.isEmpty()) {
        vui::messageDlg(QString::fromUtf8(ledger::kSettleEmpty), vui::MsgType::Error, vui::mbOK);
        return;
    }
    if (ledger::settlementNumberUsed(ctx, book_, Edit4->text())) {
        vui::messageDlg(QString::fromUtf8(ledger::kSettleNumberUsed), vui::MsgType::Error, vui::mbOK);
        return;
    }
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في اجراء عملية التسوية"), vui::MsgType::Warning, vui::mbYesNo) !=
        vui::mrYes)
        return;

    ledger::SettleRequest r;
    r.book = book_;
    // The lines are named by key and document number. Their amounts are not sent; the request
    // carries the value expressions instead.
    for (const ledger::HandedLine& l : lines_)
        r.lines << ledger::SettlementLine{l.sn, l.docno};
    r.value = value();
    r.partyNo = EE1->text();
    r.partyName = EE2->text();
    r.partyAccount = EE0->text();
    r.shownNumber = Edit4->text();
    r.scratchTable = SVS;
    auto o = ledger::settle(ctx, r);
    // After a failed save the window stays open and is read again, so the clerk continues from the
    // present state of the lines.
    if (!vui::showOutcome(this, o)) {
        refresh();
        return;
    }
    // The save decides the final number. It goes into the box before letter() is called, because
    // the letter takes its number from there.
    Edit4->setText(o.numbers.number);
    GenSeqSn = o.numbers.serial;
    saved_ = o.numbers.number;
    // Its letter bears the day it was made on, as its audit row does.
    DTP1->setDate(ctx.serverNow().date());
    // Built before the question is asked, so the printout holds the lines and the number as they
    // stood right after the save.
    const SettlementLetterData printed = letter();
    if (vui::messageDlg(QStringLiteral("تم اجراء عملية التسوية بنجاح، هل ترغب في طباعتها"),
                        vui::MsgType::Confirmation, vui::mbYesNo) == vui::mrYes)
        vrep::preview(vrep::render(settlementLetter(printed)), this);
    Close();
}

// Reads the boxes and lines_, not the ledger, so it is right only while they still show the
// settlement that is to be printed.
SettlementLetterData SettlementForm::letter() const
{
    SettlementLetterData l;
    l.office = context().settings.PrnOfficeName;
    l.number = Edit4->text();
    l.date = DTP1->date();
    // A vendor's letter joins name and account, so name X with account 25 is addressed as "X -
    // 25".
    l.addressee = book_ == SettlementBook::Vendor ? EE2->text() + QStringLiteral(" - ") + EE0->text() : EE2->text();
    l.account = EE1->text();
    // Modes other than 1 and 2 leave the currency empty, and the letter then drops its currency
    // line.
    l.currency = WhoCallme == 1 || WhoCallme == 2 ? Edit5->text() : QString();
    l.oneColumn = WhoCallme == 2;
    if (l.oneColumn)
        l.firstHeading = QStringLiteral("القيمة بالعملة");
    l.places = places();
    // Debit goes to the first amount column and credit to the second. In the one-column mode the
    // credit is still passed along, but the letter does not print it.
    for (const ledger::HandedLine& x : lines_)
        l.lines << LetterLine{x.docno, x.xdate, x.description, x.debit, x.credit};
    return l;
}

void SettlementForm::SpeedButton1Click()
{
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً تخطي رقم التسوية الى الرقم التالي"), vui::MsgType::Warning,
                        vui::mbYesNo) != vui::mrYes)
        return;
    // The shown number is sent along, and the box changes only on success, to the number that
    // comes back.
    auto o = ledger::skipSettlementNo(context(), book_, Edit4->text(), EE1->text());
    if (vui::showOutcome(this, o))
        Edit4->setText(o.numbers);
}

} // namespace settlements

TtktcompromiseFr::TtktcompromiseFr(QWidget* parent) : settlements::SettlementForm(ledger::SettlementBook::Customer, parent)
{
    setObjectName(QStringLiteral("tktcompromiseFr"));
}

TvendorcompromiseFr::TvendorcompromiseFr(QWidget* parent)
    : settlements::SettlementForm(ledger::SettlementBook::Vendor, parent)
{
    setObjectName(QStringLiteral("vendorcompromiseFr"));
}

TcompromiseFr::TcompromiseFr(QWidget* parent) : settlements::SettlementForm(ledger::SettlementBook::Invoice, parent)
{
    setObjectName(QStringLiteral("compromiseFr"));
    setWindowTitle(QStringLiteral("نموذج تسوية فواتير"));
    // Hidden, not removed: openFromStatement still fills Edit5, and value() still reads it to
    // choose between local amounts and those of the currency.
    for (QWidget* w : {static_cast<QWidget*>(Edit5), static_cast<QWidget*>(currencyLabel),
                       static_cast<QWidget*>(SpeedButton1)})
        w->hide();
    B2 = settlements::form::button(this, "B2", QStringLiteral("ترحيل الفرق"));
    // Between "تسوية" and "خروج".
    buttonRow->insertWidget(buttonRow->indexOf(B4), B2);
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
}

// The counterpart of B1Click for a selection that does not balance: it settles the lines and
// carries what is left over. It uses the same scratch table and value expressions, but offers no
// letter afterwards.
void TcompromiseFr::B2Click()
{
    // What the scratch table holds now, totalled from the ledger rows.
    refresh();
    // With nothing to carry the click ends without a message.
    if (Edit3->text().trimmed().isEmpty() || totals().difference().isZero())
        return;
    if (lines().isEmpty()) {
        vui::messageDlg(QString::fromUtf8(ledger::kSettleEmptyCarry), vui::MsgType::Error, vui::mbOK);
        return;
    }
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في اجراء عملية ترحيل الرصيد"), vui::MsgType::Warning,
                        vui::mbYesNo) != vui::mrYes)
        return;
    ledger::CarryRequest c;
    // A reference into the carry request, so filling r fills c.settlement.
    ledger::SettleRequest& r = c.settlement;
    r.book = ledger::SettlementBook::Invoice;
    for (const ledger::HandedLine& l : lines())
        r.lines << ledger::SettlementLine{l.sn, l.docno};
    r.value = value();
    r.partyNo = EE1->text();
    r.partyName = EE2->text();
    r.partyAccount = EE0->text();
    r.shownNumber = Edit4->text();
    r.scratchTable = SVS;
    // The clerk's date from the box, which goes on the line that carries the difference.
    c.date = DTP1->date();
    c.account = EE0->text();
    // The difference is credit less debit: credit 300 against debit 450 gives -150, a debit
    // carried. The flag only picks the wording of the closing message and is not part of the
    // request.
    const bool debit = totals().difference().isNegative();
    auto o = ledger::carryDifference(settlements::context(), c);
    if (!vui::showOutcome(this, o)) {
        refresh();
        return;
    }
    Edit4->setText(o.numbers.number);
    setSaved(o.numbers.number);
    vui::messageDlg(QStringLiteral("تمت عملية ترحيل ") +
                        QString::fromUtf8(debit ? ledger::kCarriedDebit : ledger::kCarriedCredit) +
                        QStringLiteral(" بنجاح"),
                    vui::MsgType::Confirmation, vui::mbOK);
    Close();
}
