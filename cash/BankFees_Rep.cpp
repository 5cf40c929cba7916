/*
 * Lists the bank fees of a period in one currency, prints them, exports them and deletes one of
 * them. B1Click reads the fees into rows_ and notes their period in from_ and to_; the grid, the
 * print and the export then work from that one list, so they agree until the next read. The grid's
 * columns keep no copy but look into rows_ by row number when asked for a cell. A delete goes
 * through the window-free core and then reads the list again. bankFeesReport knows nothing of the
 * window and takes what it prints as arguments.
 */
#include "cash/BankFees_Rep.h"

#include "cash/ListFormParts.h"
#include "ledger/Acc_Search_Frm.h"
#include "platform/report/ListReport.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/core/Lookups.h"
#include "shell/MF.h"
#include "shell/StatusBar.h"
#include "shell/core/AmountText.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

using cash::BankFeeRow;
using money::Amount;

vui::FormRef<TBankFees_Rep> BankFees_Rep;

namespace cash {

// Built in three parts: the frame with titles and columns, a function that gives the cells of row
// i, and a summary band with the sums. Widths, headings and cells match by position, fifteen of
// each, so a column added or moved must change in all three and in the summary's indexes.
vrep::Report bankFeesReport(const QList<BankFeeRow>& rows, const QString& office, const QString& operatorName,
                            const QDate& from, const QDate& to, const QDateTime& printedAt)
{
    const QString day = QStringLiteral("dd/MM/yyyy");
    vrep::ListFrame f;
    f.office = office;
    f.title = QStringLiteral("قائمة بالعمولات المصرفية");
    f.lines = {{reportui::periodLine(from, to, day), true},
               {vrep::printedAt(printedAt, QStringLiteral("التاريخ"), day, QStringLiteral("الوقت"))},
               {operatorName}};
    f.columns = vrep::Columns{{6, Qt::AlignHCenter},  {10, Qt::AlignHCenter}, {20, Qt::AlignHCenter},
                              {22, Qt::AlignHCenter}, {30},                   {22, Qt::AlignHCenter},
                              {28},                   {10, Qt::AlignHCenter}, {18, vrep::AlignAmount},
                              {16, vrep::AlignAmount}, {24},                  {14},
                              {14},                   {30},                   {14, Qt::AlignHCenter}}
                    .fitted(277);
    f.headings = {"ر.م",  "ر.م",    "التاريخ", "من حساب", "الاسم",      "الى حساب", "الاسم",  "عملة",
                  "القيمة", "الاضافي", "اسم المصرف", "ر. الصك", "الايصال", "البيان", "الموظف"};
    const vrep::Columns columns = f.columns;
    const QString zero = reportui::zeroText();
    // Empties a cell whose text equals the zero text. It is used for the two amounts and also for
    // the charged account and its name; the credited side is printed as it stands.
    auto shown = [zero](const QString& text) { return text == zero ? QString() : text; };
    // The rows are captured by value because the report may ask for its cells after this function
    // has returned and the caller's list has changed.
    vrep::Report r = vrep::listReport(f, int(rows.size()), [rows, day, shown](int i) {
        const BankFeeRow& v = rows[i];
        // Two numbers open the line: the position in this print, from 1, and the fee's own id,
        // which is what a delete goes by.
        return QList<vrep::Cell>{QString::number(i + 1),
                                 QString::number(v.id),
                                 vrep::ltr(v.xdate.toString(day)),
                                 shown(v.frAcc),
                                 shown(v.madeenName),
                                 v.toAcc,
                                 v.daeenName,
                                 v.xcurr,
                                 vrep::ltr(shown(cash::feeText(v.xmoney))),
                                 vrep::ltr(shown(cash::feeText(v.xadd))),
                                 v.bankName,
                                 v.chequeNo,
                                 v.receiptNo,
                                 v.description,
                                 v.userSign};
    });
    r.setLandscape();
    // The sums take no notice of xcurr, so the rows handed in must be of one currency, as those
    // read by B1Click are.
    Amount fees = Amount::fromInt(0), added = Amount::fromInt(0);
    for (const BankFeeRow& v : rows) {
        fees += v.xmoney;
        added += v.xadd;
    }
    const QString mask = QStringLiteral("###,###,##0.000");
    const QString feesText = vrep::ltr(fees.format(mask)), addedText = vrep::ltr(added.format(mask));
    // Index 8 is the ninth column, the fee, and index 9 the tenth, the added amount; the other
    // thirteen cells stay empty. The sums do not pass through shown, so a sum of zero is still
    // printed. Everything the band needs is captured by value, since it is drawn after the locals
    // here are gone.
    r.summary = [columns, feesText, addedText](vrep::Band& b) {
        QList<vrep::Cell> cells(15);
        cells[8] = feesText;
        cells[9] = addedText;
        b.row(columns, cells, vrep::totalStyle());
    };
    return r;
}

} // namespace cash

TBankFees_Rep::TBankFees_Rep(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("BankFees_Rep"));
    setWindowTitle(QStringLiteral("تقرير العمولات المصرفية"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1022, 648);
    DTP1 = makeDateBox("DTP1");
    DTP2 = makeDateBox("DTP2");
    XE7 = new QComboBox(this);
    XE7->setObjectName(QStringLiteral("XE7"));
    B1 = makeButton("B1", QStringLiteral("عرض"));
    B2 = makeButton("B2", QStringLiteral("طباعة"));
    btn3 = makeButton("btn3", QStringLiteral("الى الاكسل"));
    B3 = makeButton("B3", QStringLiteral("خروج"));
    DB2 = makeGrid("DB2");
    DB2->setFocusPolicy(Qt::StrongFocus);
    addTopRow({{QStringLiteral("من"), DTP1}, {QStringLiteral("الى"), DTP2}, {QStringLiteral("العملة"), XE7}},
              {B1, B2, btn3, B3});
    addBody(DB2);

    const QString day = QStringLiteral("dd/MM/yyyy");
    // Returns a reference into rows_ as it is at the time of the call. The columns can therefore
    // be set once, before any fee is read, but the row count given to the grid must follow every
    // change of rows_.
    auto at = [this](int r) -> const BankFeeRow& { return rows_[r]; };
    DB2->gridModel()->setColumns({
        {QStringLiteral("id"), QStringLiteral("الرقم"), [at](int r) { return QString::number(at(r).id); }},
        {QStringLiteral("xdate"), QStringLiteral("التاريخ"), [at, day](int r) { return at(r).xdate.toString(day); }},
        {QStringLiteral("FrAcc"), QStringLiteral("من حساب"), [at](int r) { return at(r).frAcc; }},
        {QStringLiteral("MadeenName"), QStringLiteral("الجهــــــة"), [at](int r) { return at(r).madeenName; }},
        {QStringLiteral("ToAcc"), QStringLiteral("الى حساب"), [at](int r) { return at(r).toAcc; }},
        {QStringLiteral("DaeenName"), QStringLiteral("الاسم"), [at](int r) { return at(r).daeenName; }},
        {QStringLiteral("xcurr"), QStringLiteral("العملة"), [at](int r) { return at(r).xcurr; }},
        {QStringLiteral("xmoney"), QStringLiteral("المبلغ"), [at](int r) { return cash::feeText(at(r).xmoney); }, true},
        {QStringLiteral("xadd"), QStringLiteral("الاصافي"), [at](int r) { return cash::feeText(at(r).xadd); }, true},
        {QStringLiteral("bankName"), QStringLiteral("اسم المصرف"), [at](int r) { return at(r).bankName; }},
        {QStringLiteral("chequeno"), QStringLiteral("رقم الصك"), [at](int r) { return at(r).chequeNo; }},
        {QStringLiteral("receiptno"), QStringLiteral("ر. المستند"), [at](int r) { return at(r).receiptNo; }},
        {QStringLiteral("description"), QStringLiteral("البيان"), [at](int r) { return at(r).description; }},
        {QStringLiteral("usersign"), QStringLiteral("الموظف"), [at](int r) { return at(r).userSign; }},
    });

    PopupMenu1 = new QMenu(this);
    copytoExtmovement1 = PopupMenu1->addAction(QStringLiteral("حذف معاملة"));
    copytoExtmovement1->setObjectName(QStringLiteral("copytoExtmovement1"));
    ExporttoExcel1 = PopupMenu1->addAction(QStringLiteral("Export to Excel"));
    ExporttoExcel1->setObjectName(QStringLiteral("ExporttoExcel1"));
    ExporttoExcel1->setShortcut(QKeySequence(Qt::Key_F12));
    N5 = PopupMenu1->addAction(QStringLiteral("بحث في دليل الحسابات"));
    N5->setObjectName(QStringLiteral("N5"));
    N5->setShortcut(QKeySequence(Qt::Key_F4));
    N1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::Key_Escape));
    cash::wirePopup(this, PopupMenu1, DB2);
    vui::connect(copytoExtmovement1, &QAction::triggered, this, [this] { copytoExtmovement1Click(); });
    // The menu entry, its F12 key and the button btn3 end in the same handler, so the check for an
    // empty list holds for all of them.
    vui::connect(ExporttoExcel1, &QAction::triggered, this, [this] { btn3Click(); });
    vui::connect(N5, &QAction::triggered, this, [this] { N5Click(); });
    vui::connect(N1, &QAction::triggered, this, [this] { Close(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(btn3, &QPushButton::clicked, this, [this] { btn3Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    // Enter leads from the first date to the second and on to the show button; the currency is
    // passed over because FormShow has already chosen one.
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { B1->setFocus(); });
}

// Fills the boxes anew at each show; the clear keeps the currency codes from being added twice.
// rows_ and the noted period are not touched here.
void TBankFees_Rep::FormShow()
{
    const core::Context& ctx = context();
    XE7->clear();
    XE7->addItems(lookups::currencyCodes(ctx.company()));
    // If the local currency is not among the codes, findText gives -1 and nothing is chosen;
    // B1Click then asks for a currency.
    XE7->setCurrentIndex(XE7->findText(ctx.localCurrency));
    DTP1->setDate(reportui::today());
    DTP2->setDate(reportui::today());
    DTP1->setFocus();
}

void TBankFees_Rep::B1Click()
{
    if (XE7->currentText().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد العملة المطلوبة"), vui::MsgType::Error, vui::mbOK);
        XE7->setFocus();
        return;
    }
    // The period is noted together with the rows, so that a later change of the date boxes does
    // not alter the print's heading. With 1 to 31 January listed and the first box then moved to
    // the 10th, the print still says 1 to 31.
    from_ = DTP1->date();
    to_ = DTP2->date();
    rows_ = cash::listBankFees(context(), from_, to_, XE7->currentText());
    reportui::showRows(DB2, rows_.size());
}

void TBankFees_Rep::B2Click()
{
    // Before the first list from_ and to_ are null dates, hence not valid, and the boxes stand in
    // for them.
    const QDate from = from_.isValid() ? from_ : DTP1->date();
    const QDate to = to_.isValid() ? to_ : DTP2->date();
    const core::Context& ctx = context();
    // The operator's name comes from the main window's status bar; without that window or its bar
    // the user's sign from the context is printed.
    const QString operatorName = MF && MF->SB1 ? MF->SB1->panelText(6) : ctx.userSign;
    print(cash::bankFeesReport(rows_, ctx.settings.PrnOfficeName, operatorName, from, to, ctx.workstationNow()));
}

void TBankFees_Rep::btn3Click()
{
    if (rows_.isEmpty())
        return;
    // The day as a date and the amounts as numbers, so that the clerk can sum them.
    vsheet::ExportOptions options = cash::textSheet(QStringLiteral("BankFees"), cash::bankFeeExportHeadings());
    // These indexes follow the order of bankFeeExportHeadings, not of the grid, where the date is
    // column 1. A change in the order of the exported columns must be carried over here.
    options.kinds[5] = vsheet::ColumnKind::Date;
    options.kinds[7] = options.kinds[8] = vsheet::ColumnKind::Number;
    exportRows(cash::bankFeeExportRows(rows_), options);
}

// Deletes the fee on the grid's current row. A refused delete leaves the list as it was; a
// successful one reads it again with what the boxes now hold, and only then reports completion, so
// the message appears over the new list.
void TBankFees_Rep::copytoExtmovement1Click()
{
    const int r = DB2->currentRow();
    // Without a current row, or with one past the end of the list, there is nothing to delete.
    if (r < 0 || r >= rows_.size())
        return;
    cash::BankFeeDelete d = cash::deleteBankFee(context(), rows_[r].id);
    if (!vui::showOutcome(this, d))
        return;
    B1Click();
    vui::showCompletion(d);
}

void TBankFees_Rep::N5Click()
{
    // A look-up only: the report has no account box for a pick to fill, and
    // the code of the receipts and payments list would write into that
    // window if it were open.
    TAcc_Search_Frm::ShowPicker(0, this);
}
