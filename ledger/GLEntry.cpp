/*
 * Enters new journal entries and changes saved ones. The lines typed so far live in scratch tables
 * of the company database, one per mode, and modeTable() names the one in use; the boxes hold a
 * single line. addLine() checks and stores a line, then CalcTotals() reads totals and grid back.
 * ShowSteps() has to run first, as it sets the table names. In modification, E1Exit() loads an
 * entry and records its key in loaded_, without which saveModified() refuses. Both saves end in
 * BitBtn3Click(), which empties the form.
 */
#include "ledger/GLEntry.h"

#include "platform/ui/Boxes.h"
#include "ledger/GLEntryPrint.h"
#include "platform/report/DocumentReport.h"
#include "ledger/tvAcc_Chart.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/Numbers.h"
#include "refdata/core/Lookups.h"
#include "shell/core/Lookups.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>
#include <utility>

vui::FormRef<TGLEntry> GLEntry;

namespace {

vdb::Connection& company() { return mainWindow().MyConnection1; }
const core::Context& ctx() { return mainWindow().context(); }

void error(const QString& text) { vui::messageDlg(text, vui::MsgType::Error, vui::mbOK); }
void confirm(const QString& text) { vui::messageDlg(text, vui::MsgType::Confirmation, vui::mbOK); }

const QString kWrongValue = QStringLiteral("يجب تحديد القيمة بصورة صحيحة");
const QString kNoLines = QStringLiteral("لم يتم تسجيل اي بيانات ");
const QString kNoEntry = QStringLiteral("يجب تحديد القيد");

// Two lists kept on the same position: choosing in one chooses in the other.
void pairLists(QComboBox* a, QComboBox* b)
{
    auto follow = [](QComboBox* from, QComboBox* to) {
        vui::connect(from, &QComboBox::currentIndexChanged, to, [to](int i) {
            // The comparison and the blocker stop the two lists from answering each other without
            // end. An index of -1 is not passed on, so code that clears one list has to clear the
            // other too.
            if (i >= 0 && i < to->count() && to->currentIndex() != i) {
                const QSignalBlocker block(to);
                to->setCurrentIndex(i);
            }
        });
    };
    follow(a, b);
    follow(b, a);
}

// Removes the choice and also any text that was typed without choosing an item.
void clearList(QComboBox* box)
{
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

QComboBox* makeList(QWidget* parent, const char* name, bool editable = true)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    // Typing a text and pressing Enter must not add it to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// A maxLength of 0 leaves the line edit's own default limit in place.
QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength = 0, bool readOnly = false)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    box->setReadOnly(readOnly);
    return box;
}

// Moves the focus with the box's text selected, as Tab leaves it, so that
// typing replaces it ("0.000" left in the amount box is not typed after).
// The focus is the form's to give, not the clerk's Tab: a list it lands in
// is not stepped by the wheel until he enters it himself.
void focusBox(QWidget* box)
{
    box->setFocus();
    auto* line = qobject_cast<QLineEdit*>(box);
    if (auto* list = qobject_cast<QComboBox*>(box))
        line = list->lineEdit();
    if (line)
        line->selectAll();
}

} // namespace

// MyQuery1 is tied to the company connection here and reused by ListLines() for the grid.
TGLEntry::TGLEntry(QWidget* parent) : vui::Form(parent), MyQuery1(company())
{
    // The exit handlers run as the operator leaves a box, not while the
    // form is being freed.
    auto leave = [this](std::function<void()> handler) {
        // dying_ is read when the box is left, not when the handler is connected, so setting it in
        // the destructor silences all the exit handlers at once.
        if (!dying_)
            TMF::Guarded(handler);
    };
    setObjectName(QStringLiteral("GLEntry"));
    setWindowTitle(QStringLiteral("تسجيل قيد"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    layout->addLayout(top);
    auto label = [this](const QString& text) { return new QLabel(text, this); };

    // ---- mode, branch, date, number
    RB1 = new QRadioButton(QStringLiteral("جديد"), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    // Ticked before the toggled handlers are connected further down, so that building the form
    // does not start SwitchModeTo() and its database work.
    RB1->setChecked(true);
    RB2 = new QRadioButton(QStringLiteral("تعديل"), this);
    RB2->setObjectName(QStringLiteral("RB2"));
    Edit6 = makeList(this, "Edit6");
    Edit6->setMaximumWidth(80);
    Edit7 = makeList(this, "Edit7");
    E8 = new vui::DateEdit(this);
    E8->setObjectName(QStringLiteral("E8"));
    E8->setDocumentDate(true);
    E1 = makeEdit(this, "E1");
    E1->setMaximumWidth(90);
    top->addWidget(RB1, 0, 0);
    top->addWidget(RB2, 0, 1);
    top->addWidget(label(QStringLiteral("مركز التكلفة")), 0, 2);
    top->addWidget(Edit6, 0, 3);
    top->addWidget(Edit7, 0, 4);
    top->addWidget(label(QStringLiteral("التاريخ")), 0, 5);
    top->addWidget(E8, 0, 6);
    top->addWidget(label(QStringLiteral("رقم القيد")), 0, 7);
    top->addWidget(E1, 0, 8);

    // ---- the line
    XE7 = makeList(this, "XE7");
    XE7->setMaximumWidth(80);
    XE77 = makeList(this, "XE77", false);
    // Hidden on purpose: XE77 holds the rate of the currency at the same position in XE7 and
    // serves as a lookup list, not as a box for the operator.
    XE77->setVisible(false);
    Edit8 = makeEdit(this, "Edit8", 0, true);
    E2 = makeEdit(this, "E2");
    Edit9 = makeEdit(this, "Edit9", 0, true);
    top->addWidget(label(QStringLiteral("العملة")), 1, 0);
    top->addWidget(XE7, 1, 1);
    top->addWidget(Edit8, 1, 2);
    top->addWidget(label(QStringLiteral("المبلغ")), 1, 3);
    top->addWidget(E2, 1, 4);
    top->addWidget(label(QStringLiteral("القيمة د.ل")), 1, 5);
    top->addWidget(Edit9, 1, 6);

    E3 = makeList(this, "E3");
    E4 = makeList(this, "E4");
    E4->setMinimumWidth(220);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("بحث في الدليل"));
    top->addWidget(label(QStringLiteral("رقم الحساب")), 2, 0);
    top->addWidget(E3, 2, 1, 1, 2);
    top->addWidget(label(QStringLiteral("الوصف")), 2, 3);
    top->addWidget(E4, 2, 4, 1, 3);
    top->addWidget(SpeedButton1, 2, 7);

    Edit5 = makeEdit(this, "Edit5", 20);
    Edit3 = makeEdit(this, "Edit3", 30);
    BitBtn1 = new QPushButton(QStringLiteral("F8 - مدين"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("F9 - دائن"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    top->addWidget(label(QStringLiteral("رقم المستند")), 3, 0);
    top->addWidget(Edit5, 3, 1, 1, 2);
    top->addWidget(label(QStringLiteral("البيــــان")), 3, 3);
    top->addWidget(Edit3, 3, 4, 1, 3);
    top->addWidget(BitBtn1, 3, 7);
    top->addWidget(BitBtn2, 3, 8);

    // ---- the lines
    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    vui::QueryModel* model = DBGrid1->queryModel();
    model->setCaption(QStringLiteral("madeen"), QStringLiteral("مدين"));
    model->setCaption(QStringLiteral("daeen"), QStringLiteral("دائن"));
    model->setCaption(QStringLiteral("xcurr"), QStringLiteral("العملة"));
    model->setCaption(QStringLiteral("xrate"), QStringLiteral("س. الصرف"));
    model->setCaption(QStringLiteral("AccNo"), QStringLiteral("ر.الحساب"));
    model->setCaption(QStringLiteral("aname"), QStringLiteral("اسم الحســــــــاب"));
    model->setCaption(QStringLiteral("moredesc"), QStringLiteral("البيــــــــــــــــان"));
    model->setCaption(QStringLiteral("docno"), QStringLiteral("المستند"));
    layout->addWidget(DBGrid1, 1);

    // ---- the entry
    auto* bottom = new QGridLayout;
    layout->addLayout(bottom);
    E7 = makeEdit(this, "E7", 150);
    bottom->addWidget(label(QStringLiteral("شرح القيد")), 0, 0);
    bottom->addWidget(E7, 0, 1, 1, 5);
    Edit1 = makeEdit(this, "Edit1", 0, true);
    Edit2 = makeEdit(this, "Edit2", 0, true);
    Edit4 = makeEdit(this, "Edit4", 0, true);
    Edit4->setToolTip(QStringLiteral("المبلغ الباقي لتساوي جانبي القيد"));
    // AlignAbsolute keeps the figures on the right even in a right-to-left layout, where Qt would
    // otherwise mirror the alignment.
    for (QLineEdit* total : {Edit1, Edit2, Edit4})
        total->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    bottom->addWidget(label(QStringLiteral("مجموع المدين")), 1, 0);
    bottom->addWidget(Edit1, 1, 1);
    bottom->addWidget(label(QStringLiteral("مجموع الدائن")), 1, 2);
    bottom->addWidget(Edit2, 1, 3);
    bottom->addWidget(Edit4, 1, 4);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](const char* name, const QString& caption) { return vui::namedButton(this, name, caption, buttons); };
    B1 = button("B1", QStringLiteral("F12 - حفظ"));
    B2 = button("B2", QStringLiteral("طباعة"));
    BitBtn3 = button("BitBtn3", QStringLiteral("تراجع"));
    btn1 = button("btn1", QStringLiteral("حذف"));
    B3 = button("B3", QStringLiteral("خروج"));
    buttons->addStretch();

    // ---- popup menu; its keys are handled in FormKeyDown
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption, const char* key, std::function<void()> run) {
        // The key after the tab is just text that the menu shows in its shortcut column. Giving
        // the action a real shortcut would add a second route beside FormKeyDown() for the same
        // key.
        QAction* a = PopupMenu1->addAction(caption + QLatin1Char('\t') + QLatin1String(key));
        a->setObjectName(QLatin1String(name));
        vui::connect(a, &QAction::triggered, this, run);
        return a;
    };
    N_Debit = item("N_Debit", QStringLiteral("تسجيل مدين"), "F8", [this] { BitBtn1Click(); });
    N_Credit = item("N_Credit", QStringLiteral("تسجيل دائن"), "F9", [this] { BitBtn2Click(); });
    N_Save = item("N_Save", QStringLiteral("حفظ"), "F12", [this] { B1Click(); });
    N_Chart = item("N_Chart", QStringLiteral("دليل الحسابات"), "F5", [this] { ChartClick(); });
    N_Search = item("N_Search", QStringLiteral("بحث في الدليل"), "F4", [this] { SpeedButton1Click(); });
    N_Switch = item("N_Switch", QStringLiteral("تبديل"), "F2", [this] { SwitchMode(); });
    N_Exit = item("N_Exit", QStringLiteral("خروج"), "Esc", [this] { B3Click(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    // ---- boxes
    pairLists(Edit6, Edit7);
    pairLists(E3, E4);
    // XE7 is not paired through pairLists() because the rate shown in Edit8 has to follow as well.
    vui::connect(XE7, &QComboBox::currentIndexChanged, this, [this] { XE7Change(); });
    vui::allowDigitsOnly(Edit6);
    vui::allowDigitsOnly(E1);
    vui::allowDigitsOnly(E3);
    vui::applyKeyFilter(E2, vui::KeyFilter::Decimal);

    vui::onExit(E1, [this, leave] { leave([this] { E1Exit(); }); });
    vui::onExit(E8, [this, leave] { leave([this] { E8Exit(); }); });
    vui::onExit(XE7, [this, leave] { leave([this] { XE7Exit(); }); });
    vui::onExit(E2, [this, leave] { leave([this] { E2Exit(); }); });
    vui::onExit(E3, [this, leave] { leave([this] { E3Exit(); }); });
    vui::onExit(E4, [this, leave] { leave([this] { E4Exit(); }); });

    // Enter passes over the name lists Edit7 and E4, which follow their number lists by
    // themselves; the tab order set below does stop at them. Enter in Edit3 leads nowhere, as the
    // operator chooses debit or credit next.
    const std::pair<QWidget*, QWidget*> enterOrder[] = {{Edit6, E8}, {E8, E1},  {E1, XE7},   {XE7, E2},
                                                        {E2, E3},    {E3, Edit5}, {Edit5, Edit3}};
    for (const auto& [from, to] : enterOrder)
        vui::onEnter(from, [to] { focusBox(to); });

    for (QWidget* box : std::initializer_list<QWidget*>{Edit6, E1, XE7, E2, E3, Edit5})
        vui::onFocusIn(box, [box] { Convert_To_English(box); });
    for (QWidget* box : std::initializer_list<QWidget*>{Edit7, E4, Edit3, E7})
        vui::onFocusIn(box, [box] { Convert_To_Arabic(box); });

    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });

    // Ticking either button (also from code, as the openers do) switches
    // the mode; only the button that became ticked acts.
    vui::connect(RB1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            TMF::Guarded([this] { SwitchModeTo(false); });
    });
    vui::connect(RB2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            TMF::Guarded([this] { SwitchModeTo(true); });
    });

    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    vui::connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    setTabOrder(Edit6, Edit7);
    setTabOrder(Edit7, E8);
    setTabOrder(E8, E1);
    setTabOrder(E1, XE7);
    setTabOrder(XE7, E2);
    setTabOrder(E2, E3);
    setTabOrder(E3, E4);
    setTabOrder(E4, Edit5);
    setTabOrder(Edit5, Edit3);
    setTabOrder(Edit3, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, DBGrid1);
    setTabOrder(DBGrid1, E7);
}

TGLEntry::~TGLEntry()
{
    // Freeing the boxes moves the focus out of them; that is no operator
    // leaving a box, and the handlers must not run on a half-freed form.
    dying_ = true;
    // Done while the form is still whole and dying_ is already set, so the exit handler that this
    // sets off returns without doing anything.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

// ---------------------------------------------------------------- state

bool TGLEntry::modificationMode() const { return RB2->isChecked(); }

// The scratch table of the current mode. Both names come from ShowSteps(), so the result is of no
// use before that has run.
QString TGLEntry::modeTable() const { return modificationMode() ? SVSModify : SVS; }

int TGLEntry::places() const { return money::placesOf(mainWindow().GenDecimalplaces); }

// Takes the server's date, so that entries do not depend on the workstation's clock; the server is
// asked again only when no valid date is held yet.
QDate TGLEntry::today() const
{
    const TMF& mf = mainWindow();
    return mf.ServerDate.isValid() ? mf.ServerDate.date() : mf.GetServerDateTime().date();
}

// Takes the date and the explanation from the boxes at the moment of saving; the lines are not
// part of it, since they are already in the scratch table.
journal::Posting TGLEntry::posting() const
{
    journal::Posting p;
    p.date = E8->date();
    p.explanation = E7->text();
    return p;
}

// ---------------------------------------------------------------- show and modes

void TGLEntry::FormShow()
{
    TMF::Guarded([this] { ShowSteps(); });
}

namespace {

// Takes out of the account lists the cash boxes and bank accounts the
// operator may neither receive into nor pay out of: a line on them is
// refused by the save (journal::saveNewEntry), so they are not offered.
void dropUnusableBoxes(const core::Context& ctx, QComboBox* codes, QComboBox* names)
{
    // With boxes A, B and C, of which A can be received into and A and B paid out of, usable is A
    // and B, and C leaves the lists. An account that is no cash box or bank account is in neither
    // set and stays.
    const QString user = core::casaRightsUser(ctx);
    QSet<QString> boxes, usable;
    for (const core::CasaBox& box : core::CasaBoxes(ctx, user, QString()))
        boxes.insert(box.account);
    for (const char* kind : {"R", "P"})
        for (const core::CasaBox& box : core::CasaBoxes(ctx, user, QLatin1String(kind)))
            usable.insert(box.account);
    // Comparing the sizes is enough as long as usable holds nothing that is missing from boxes.
    if (usable.size() == boxes.size())
        return;
    const QSignalBlocker blockCodes(codes);
    const QSignalBlocker blockNames(names);
    // Runs from the end so that a removal does not shift the items still to be looked at. The same
    // index goes from both lists, which keeps number and name paired.
    for (int i = codes->count() - 1; i >= 0; --i) {
        const QString account = codes->itemText(i);
        if (boxes.contains(account) && !usable.contains(account)) {
            codes->removeItem(i);
            names->removeItem(i);
        }
    }
    // Removing items can leave some other item chosen, and with the signals blocked the lists
    // would not correct each other, so both are set to no choice.
    codes->setCurrentIndex(-1);
    names->setCurrentIndex(-1);
}

} // namespace

// Runs on showing and on a change of mode. The order matters: the account lists are filled before
// they are thinned out, and the scratch tables are named and made before CalcTotals() reads them.
void TGLEntry::ShowSteps()
{
    FillAccountCombos(E3, E4);
    dropUnusableBoxes(ctx(), E3, E4);
    fillBranches();
    fillCurrencies();
    const journal::Scratch scratch = journal::scratchNames(mainWindow().GenTempFileNo);
    SVS = scratch.lines;
    SVSModify = scratch.modify;
    journal::ensureScratchTables(company(), scratch);
    if (!modificationMode()) {
        // The date comes before the number, because the proposed number depends on the month and
        // year of the date.
        E8->setDate(today());
        proposeNumber();
    }
    CalcTotals();
    // Comes last because CalcTotals() moves the focus itself, to the explanation or to the amount.
    focusBox(Edit6);
}

// Called from the toggled signals, when the radio buttons already show the new state, so
// ShowSteps() and modeTable() work in the right mode.
void TGLEntry::SwitchModeTo(bool modification)
{
    B1->setText(modification ? QStringLiteral("تعديل") : QStringLiteral("حفظ"));
    if (modification) {
        // Lines left in the modification scratch by an earlier session
        // belong to no entry loaded here; saving them would replace nothing.
        const journal::Scratch scratch = journal::scratchNames(mainWindow().GenTempFileNo);
        journal::ensureScratchTables(company(), scratch);
        journal::clearLines(ctx(), scratch.modify);
        // The entry's key goes together with its lines: a key left here would let saveModified()
        // take the emptied table for the lines of that entry.
        loaded_ = {};
        MohSajEntityNo.clear();
        MohSaj1.clear();
        MohSaj2.clear();
    }
    ShowSteps();
}

// Only ticks the other button and leaves the rest to its toggled handler, so that F2, the menu and
// a mouse click take the same path.
void TGLEntry::SwitchMode()
{
    if (modificationMode())
        RB1->setChecked(true);
    else
        RB2->setChecked(true);
}

void TGLEntry::fillBranches()
{
    // While the lists are being filled they have different lengths, so their pairing is switched
    // off and both indexes are set by hand at the end.
    const QSignalBlocker b6(Edit6), b7(Edit7);
    Edit6->clear();
    Edit7->clear();
    for (const lookups::Branch& b : lookups::branches(operatorsConnection())) {
        Edit6->addItem(QString::number(b.bid));
        Edit7->addItem(b.bname);
    }
    // The first branch is chosen at the start; with no branches both lists stay without a choice.
    Edit6->setCurrentIndex(Edit6->count() > 0 ? 0 : -1);
    Edit7->setCurrentIndex(Edit7->count() > 0 ? 0 : -1);
}

void TGLEntry::fillCurrencies()
{
    const QString local = mainWindow().GenxCurr;
    const QStringList codes = lookups::currencyCodes(company());
    const QSignalBlocker b7(XE7), b77(XE77);
    XE7->clear();
    XE77->clear();
    for (const QString& code : codes) {
        // The local currency is worth 1 whatever the table of rates says.
        const money::Rate rate = code.compare(local, Qt::CaseInsensitive) == 0 ? money::Rate::one()
                                                                               : GetExchangeRate(code, local);
        XE7->addItem(code);
        XE77->addItem(rate.toString());
    }
    XE7->setCurrentIndex(XE7->count() > 0 ? 0 : -1);
    XE77->setCurrentIndex(XE77->count() > 0 ? 0 : -1);
    // Set by hand, because the blocked XE7 did not call XE7Change().
    Edit8->setText(XE77->currentText());
}

// Sets the currency back to the local one at rate 1. If the list lacks the local currency its code
// is still shown as text, but computeLine() then refuses the line, since it wants a listed
// currency.
void TGLEntry::selectLocalCurrency()
{
    const QString local = mainWindow().GenxCurr;
    const int i = XE7->findText(local, Qt::MatchFixedString);
    {
        const QSignalBlocker block(XE7);
        if (i >= 0)
            XE7->setCurrentIndex(i);
        else
            XE7->setEditText(local);
    }
    if (i >= 0)
        XE77->setCurrentIndex(i);
    Edit8->setText(money::Rate::one().toString());
}

// Merely a proposal, taken for the month and year in the date box; the number that counts is the
// one the save returns.
void TGLEntry::proposeNumber()
{
    const QDate d = E8->date();
    E1->setText(NextEntryNo(journal::monthOf(d), journal::yearOf(d)));
}

// ---------------------------------------------------------------- totals and lines

void TGLEntry::setTotalsColour(bool balanced)
{
    // An empty palette gives the boxes their inherited colours back, so no earlier colour has to
    // be remembered.
    for (QLineEdit* box : {Edit1, Edit2}) {
        if (balanced) {
            QPalette pal = box->palette();
            pal.setColor(QPalette::Base, QColor(0, 255, 0));
            box->setPalette(pal);
        } else {
            box->setPalette(QPalette());
        }
    }
}

// Reads the totals from the scratch table and shows them with the grid. With three decimals, a
// debit of 100 and a credit of 60 leave 40 in Edit4, and the focus goes to the amount box for the
// next line. Rounding is for display; whether the entry balances is judged on the totals as read.
void TGLEntry::CalcTotals()
{
    const int p = places();
    const journal::Totals t = journal::totals(ctx(), modeTable());
    Edit1->setText(t.debit.rounded(p).formatted(true));
    Edit2->setText(t.credit.rounded(p).formatted(true));
    Edit4->setText((t.debit - t.credit).rounded(p).formatted(true));
    // An entry without lines has 0 on both sides and would pass as balanced, so a debit of zero is
    // ruled out.
    const bool balanced = t.balanced() && !t.debit.isZero();
    setTotalsColour(balanced);
    ListLines();
    // Every call moves the focus, to the explanation once the entry balances and to the amount
    // until then. A caller that wants another box has to focus it afterwards.
    if (balanced)
        focusBox(E7);
    else
        focusBox(E2);
}

void TGLEntry::ListLines()
{
    const QString table = modeTable();
    // A table name cannot be bound as a query parameter and goes into the SQL as text, so it is
    // checked before it is used.
    if (!vdb::isSafeName(table))
        throw std::invalid_argument("unsafe scratch table name");
    const QString p = QString::number(places());
    MyQuery1.clear();
    // The one argument fills all three %1, giving the money columns the office's number of
    // decimals; the rate keeps six whatever that number is.
    MyQuery1.add(QStringLiteral("SELECT t.sn, CAST(t.madeen AS DECIMAL(18,%1)) AS madeen, "
                                "CAST(t.daeen AS DECIMAL(18,%1)) AS daeen, t.xcurr, "
                                "CAST(t.xrate AS DECIMAL(18,6)) AS xrate, t.AccNo, a.aname, t.moredesc, t.docno, "
                                "CAST(t.amount AS DECIMAL(18,%1)) AS amount")
                     .arg(p));
    // This is an inner join: a line whose account is not in acclist does not appear in the grid.
    MyQuery1.add(QStringLiteral("FROM %1 t JOIN acclist a ON a.ano = t.AccNo ORDER BY t.sn").arg(table));
    DBGrid1->reload(MyQuery1);
    MyQuery1.close();
    vui::QueryModel* model = DBGrid1->queryModel();
    // Hidden but still selected, because DBGrid1DblClick() reads both: sn names the line to
    // remove, and amount is the figure in the line's own currency. The columns are found by name
    // and hidden again after each reload.
    DBGrid1->setColumnHidden(model->columnIndex(QStringLiteral("sn")), true);
    DBGrid1->setColumnHidden(model->columnIndex(QStringLiteral("amount")), true);
}

// ---------------------------------------------------------------- boxes

void TGLEntry::XE7Change()
{
    // With no currency chosen, or one beyond the list of rates, the rate shown stays as it was.
    const int i = XE7->currentIndex();
    if (i < 0 || i >= XE77->count())
        return;
    XE77->setCurrentIndex(i);
    Edit8->setText(XE77->currentText());
}

// Settles a typed currency: "usd" finds "USD", since this match ignores case. An unknown code is
// refused, and currency, rate and value are emptied. An empty box goes straight to E2Exit(), which
// falls back on the local currency if there is no rate either.
void TGLEntry::XE7Exit()
{
    const QString code = XE7->currentText().trimmed();
    if (!code.isEmpty()) {
        const int i = XE7->findText(code, Qt::MatchFixedString);
        if (i < 0) {
            error(QStringLiteral("هذه العملة غير موجودة"));
            clearList(XE7);
            Edit8->clear();
            Edit9->clear();
            return;
        }
        {
            const QSignalBlocker block(XE7);
            XE7->setCurrentIndex(i);
        }
        XE77->setCurrentIndex(i);
        const QString local = mainWindow().GenxCurr;
        const QString listed = XE7->itemText(i);
        // The rate is asked for again here, so it may be newer than the one stored in XE77 when
        // the list was filled.
        const money::Rate rate = listed.compare(local, Qt::CaseInsensitive) == 0 ? money::Rate::one()
                                                                                 : GetExchangeRate(listed, local);
        Edit8->setText(rate.toString());
    }
    // The value in local currency depends on the rate just set, so it is worked out anew.
    E2Exit();
}

void TGLEntry::E2Exit()
{
    const int p = places();
    if (E2->text().trimmed().isEmpty())
        E2->setText(QStringLiteral("0"));
    const std::optional<money::Amount> amount = money::Amount::parse(E2->text(), p);
    if (amount)
        E2->setText(amount->toString());
    // No rate means that no currency has been settled yet, so the local one is taken before the
    // multiplication.
    if (Edit8->text().trimmed().isEmpty())
        selectLocalCurrency();
    const std::optional<money::Rate> rate = money::Rate::parse(Edit8->text());
    if (amount && rate)
        Edit9->setText(amount->times(*rate, p).toString());
    else
        Edit9->clear();
}

// The number must match a listed account in full. An unknown one empties both boxes, so that a
// number does not stand beside the name of another account; an empty one empties the name.
void TGLEntry::E3Exit()
{
    const QString text = E3->currentText().trimmed();
    if (text.isEmpty()) {
        clearList(E4);
        return;
    }
    const int i = E3->findText(text, Qt::MatchExactly);
    if (i < 0) {
        error(QStringLiteral("هذا الاسم غير موجود"));
        clearList(E3);
        clearList(E4);
        return;
    }
    // Both lists are set, because choosing the index that E3 already holds sends no signal and
    // would leave E4 behind.
    E3->setCurrentIndex(i);
    E4->setCurrentIndex(i);
}

// The counterpart of E3Exit(): the name is looked up and the number follows it.
void TGLEntry::E4Exit()
{
    const QString text = E4->currentText().trimmed();
    if (text.isEmpty()) {
        clearList(E3);
        return;
    }
    const int i = E4->findText(text, Qt::MatchExactly);
    if (i < 0) {
        error(QStringLiteral("هذا الاسم غير موجود"));
        clearList(E3);
        clearList(E4);
        return;
    }
    E4->setCurrentIndex(i);
    E3->setCurrentIndex(i);
}

// A new entry gets a new proposal, as the date may now lie in another month. In modification the
// number is what the operator asked for and must stay.
void TGLEntry::E8Exit()
{
    if (!modificationMode())
        proposeNumber();
}

// Loads the entry to modify. The key is the number with the month and year of the date box, so
// number 12 with a date in March 2024 means entry 12 of that month; the date therefore has to be
// right before the number box is left.
void TGLEntry::E1Exit()
{
    if (!modificationMode() || E1->text().trimmed().isEmpty())
        return;
    const journal::EntryKey key = journal::EntryKey::of(E1->text().trimmed().toLongLong(), E8->date());
    // Leaving the number box without changing the entry keeps the changes
    // made to the lines so far.
    if (loaded_.valid() && key == loaded_)
        return;
    MohSaj1 = key.mon;
    MohSaj2 = key.yr;
    MohSajEntityNo = E1->text().trimmed();
    GenEntityMonth = key.mon;
    const journal::LoadedEntry e = journal::loadEntry(ctx(), SVSModify, key);
    if (e.unseenBox) {
        // Nothing of the entry is shown, and nothing is loaded to modify.
        loaded_ = {};
        loadedLines_ = 0;
        E1->clear();
        E7->clear();
        CalcTotals();
        error(journal::unseenBoxMessage());
        focusBox(E1);
        return;
    }
    // The key is recorded even when no lines were found; loadedLines_ then holds 0, and
    // saveModified() passes that difference on.
    loaded_ = key;
    loadedLines_ = e.lines;
    if (e.lines > 0) {
        E7->setText(e.explanation);
        E8->setDate(e.date);
    } else {
        E7->clear();
    }
    CalcTotals();
}

// ---------------------------------------------------------------- lines

bool TGLEntry::computeLine(money::Amount& amount, money::Rate& rate, money::Amount& local)
{
    // The value is computed again from the amount and the rate: a value
    // left over from an earlier line (F8 pressed without leaving the
    // amount box) would post an amount that is not amount × rate.
    E2Exit();
    // From here on the three results are filled in step by step, so callers may use them only when
    // the function returns true.
    const int p = places();
    const std::optional<money::Amount> a = money::Amount::parse(E2->text(), p);
    const std::optional<money::Rate> r = money::Rate::parse(Edit8->text());
    if (!a || !r || XE7->findText(XE7->currentText().trimmed(), Qt::MatchFixedString) < 0)
        return false;
    amount = *a;
    rate = *r;
    local = amount.times(rate, p);
    // The rounded value is tested as well as its factors: 0.001 at a rate of 0.1 comes to 0.000
    // with three decimals, and such a line would post nothing.
    return amount.sign() > 0 && rate.isPositive() && local.sign() > 0;
}

// Checks the value first and the account second, and stores the line only when both hold, so a
// refused line leaves the boxes as they are for correcting.
void TGLEntry::addLine(journal::Side side)
{
    money::Amount amount, local;
    money::Rate rate;
    if (!computeLine(amount, rate, local)) {
        error(kWrongValue);
        focusBox(Edit9);
        return;
    }
    // The pair follows whichever box holds a listed account (F8 may come
    // before the box was left).
    const QString number = E3->currentText().trimmed();
    const QString name = E4->currentText().trimmed();
    // The number decides when both boxes are filled, and the name is used only when the number is
    // empty. A text that is not in its list gives -1 just as two empty boxes do.
    const int account = !number.isEmpty() ? E3->findText(number, Qt::MatchExactly)
                        : !name.isEmpty() ? E4->findText(name, Qt::MatchExactly)
                                          : -1;
    if (account < 0) {
        error(QStringLiteral("يجب تحديد الحساب"));
        focusBox(E3);
        return;
    }
    E3->setCurrentIndex(account);
    E4->setCurrentIndex(account);

    journal::LineInput line;
    line.side = side;
    line.entityNo = E1->text().trimmed().toLongLong();
    line.date = E8->date();
    line.accno = E3->itemText(account);
    line.moredesc = Edit3->text();
    line.docno = Edit5->text();
    line.costcenter = Edit6->currentText().trimmed().toInt();
    // Stores the code as the list spells it, not as it was typed. The search cannot fail here,
    // because computeLine() has already required a listed currency.
    line.xcurr = XE7->itemText(XE7->findText(XE7->currentText().trimmed(), Qt::MatchFixedString));
    line.rate = rate;
    line.amount = amount;
    line.local = local;
    journal::addLine(ctx(), modeTable(), line, modificationMode() ? mainWindow().GenxCurr : QString());

    CalcTotals();
    // Read again because CalcTotals() keeps no result; the totals decide below which boxes are
    // emptied.
    const journal::Totals t = journal::totals(ctx(), modeTable());
    // Currency and rate are left alone, so the next line starts in the currency of this one.
    E2->clear();
    clearList(E3);
    clearList(E4);
    Edit3->clear();
    if (t.balanced() && !t.debit.isZero()) {
        Edit9->clear();
        if (modificationMode() || side != journal::Side::Debit)
            Edit5->clear();
    } else {
        Edit5->clear();
        Edit9->setText(money::Amount::fromInt(0, places()).toString());
    }
}

void TGLEntry::BitBtn1Click() { addLine(journal::Side::Debit); }

void TGLEntry::BitBtn2Click() { addLine(journal::Side::Credit); }

// Copies the line into the boxes before asking whether to remove it. After a yes the boxes still
// hold it, so the operator can correct it and add it again; after a no the line stays in the table
// and the boxes are merely a copy.
void TGLEntry::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    const int p = places();
    const QString sn = DBGrid1->value(row, QStringLiteral("sn")).toString();
    const money::Amount none = money::Amount::fromInt(0, p);
    const money::Amount madeen =
        money::Amount::parse(DBGrid1->value(row, QStringLiteral("madeen")).toString(), p).value_or(none);
    const money::Amount daeen =
        money::Amount::parse(DBGrid1->value(row, QStringLiteral("daeen")).toString(), p).value_or(none);
    E2->setText(DBGrid1->value(row, QStringLiteral("amount")).toString());
    // With one side at zero the sum is the line's value whichever side it is on: 485 debit and 0
    // credit give 485.
    Edit9->setText((madeen + daeen).toString());
    const int account = E3->findText(DBGrid1->value(row, QStringLiteral("AccNo")).toString(), Qt::MatchExactly);
    E3->setCurrentIndex(account);
    E4->setCurrentIndex(account);
    Edit3->setText(DBGrid1->value(row, QStringLiteral("moredesc")).toString());
    Edit5->setText(DBGrid1->value(row, QStringLiteral("docno")).toString());
    const int currency = XE7->findText(DBGrid1->value(row, QStringLiteral("xcurr")).toString(), Qt::MatchFixedString);
    XE7->setCurrentIndex(currency);
    const std::optional<money::Rate> rate = money::Rate::parse(DBGrid1->value(row, QStringLiteral("xrate")).toString());
    // Has to follow the choice of currency: that choice runs XE7Change(), which puts the listed
    // rate in the box, and this line replaces it with the rate stored with the line.
    Edit8->setText(rate ? rate->toString() : QString());
    if (vui::messageDlg(QStringLiteral("هل ترغب في حذف الحساب رقم ") + sn + QStringLiteral(" من القيد"),
                        vui::MsgType::Error, vui::mbYesNo) == vui::mrYes)
        journal::removeLine(ctx(), modeTable(), sn.toLongLong());
    CalcTotals();
}

// Leaves currency and rate to selectLocalCurrency(), which BitBtn3Click() calls as well.
void TGLEntry::clearLineBoxes()
{
    E2->clear();
    Edit9->clear();
    clearList(E3);
    clearList(E4);
    Edit3->clear();
    Edit5->clear();
}

// Drops what has been typed in the current mode and makes the form ready for the next entry. Both
// saves use it too, so whatever must outlast a save has to be kept elsewhere, as GenEntityNo is.
void TGLEntry::BitBtn3Click()
{
    journal::clearLines(ctx(), modeTable());
    clearLineBoxes();
    E7->clear();
    const QString zero = money::Amount::fromInt(0, places()).toString();
    // Written by hand and not through CalcTotals(), which would also move the focus to the amount
    // box.
    Edit1->setText(zero);
    Edit2->setText(zero);
    Edit4->setText(zero);
    setTotalsColour(false);
    selectLocalCurrency();
    if (modificationMode()) {
        E8->setDate(today());
        E1->clear();
        // With the key gone, E1Exit() loads the next number given, even if it is the same entry
        // again.
        loaded_ = {};
        MohSajEntityNo.clear();
        MohSaj1.clear();
        MohSaj2.clear();
    } else {
        proposeNumber();
    }
    ListLines();
}

// ---------------------------------------------------------------- save, delete, print

bool TGLEntry::saveNew()
{
    // A refusal leaves scratch table and boxes untouched, so the operator can correct the entry
    // and save again.
    const journal::Outcome r = journal::saveNewEntry(ctx(), SVS, posting());
    if (!r.saved()) {
        error(r.message);
        return false;
    }
    // Kept before the form is emptied, because B2Click() prints this number after the save. In the
    // message below, the reference stands between the Unicode marks U+2066 and U+2069, which keep
    // its parts in left-to-right order inside the Arabic sentence.
    GenEntityNo = r.numbers.key.entityNo;
    GenEntityMonth = r.numbers.key.mon;
    // The number proposed on the form may have been taken by another
    // workstation meanwhile: the operator is told the number saved.
    confirm(QStringLiteral("تم تسجيل القيد بنجاح") + QLatin1Char('\n') + QStringLiteral("رقم القيد ") +
            QChar(0x2066) + journal::reference(r.numbers.key) + QChar(0x2069));
    BitBtn3Click();
    return true;
}

bool TGLEntry::saveModified()
{
    // Nothing is loaded, so there is no entry to replace. The message depends on the scratch
    // table: no lines at all, or lines without an entry they belong to.
    if (!loaded_.valid()) {
        const journal::Totals t = journal::totals(ctx(), SVSModify);
        error(t.lines == 0 ? kNoLines : kNoEntry);
        return false;
    }
    // loaded_ says which entry is being replaced, while posting() carries the date now in the box,
    // so the two can differ when the operator has changed the date. The last argument tells
    // whether the entry had lines when it was loaded.
    const journal::Outcome r = journal::saveModifiedEntry(ctx(), SVSModify, loaded_, posting(), loadedLines_ > 0);
    if (!r.saved()) {
        error(r.message);
        return false;
    }
    GenEntityNo = r.numbers.key.entityNo;
    GenEntityMonth = r.numbers.key.mon;
    // A modified entry that was not the last of its month moves to the next
    // number of its month: the operator is told the number it has now.
    confirm(QStringLiteral("تم تعديل القيد بنجاح") + QLatin1Char('\n') + QStringLiteral("رقم القيد ") +
            QChar(0x2066) + journal::reference(r.numbers.key) + QChar(0x2069));
    BitBtn3Click();
    // Comes after the form has been emptied, leaving the operator in the number box for the next
    // entry.
    focusBox(E1);
    return true;
}

void TGLEntry::B1Click()
{
    if (modificationMode())
        saveModified();
    else
        saveNew();
}

// Returns without a message when the number is empty or the user is no administrator. It works in
// both modes; without a loaded entry the number and date on the form name the one to delete.
void TGLEntry::btn1Click()
{
    if (E1->text().trimmed().isEmpty() || !mainWindow().IsVantoroAdmin)
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في حذف هذا القيد"), vui::MsgType::Warning, vui::mbYesNo) !=
        vui::mrYes)
        return;
    // The entry deleted is the one on the screen: the loaded one, even when
    // the date box was changed after loading it.
    const journal::EntryKey key = modificationMode() && loaded_.valid()
                                      ? loaded_
                                      : journal::EntryKey::of(E1->text().trimmed().toLongLong(), E8->date());
    MohSaj1 = key.mon;
    MohSaj2 = key.yr;
    MohSajEntityNo = QString::number(key.entityNo);
    GenEntityMonth = key.mon;
    const journal::DeleteResult deleted = journal::deleteEntry(ctx(), key);
    // Checked before anything is cleared, so a refused deletion leaves the loaded entry and its
    // lines on the form.
    if (deleted.refused()) {
        error(deleted.refusal());
        return;
    }
    const int lines = deleted.lines;
    // Clears the modification table in either mode, so lines typed for a new entry are not lost by
    // deleting another one.
    journal::clearLines(ctx(), SVSModify);
    if (modificationMode()) {
        loaded_ = {};
        E7->clear();
        CalcTotals();
    }
    if (lines == 0) {
        error(QStringLiteral("لا يوجد قيد بهذا الرقم"));
        return;
    }
    confirm(QStringLiteral("تمت عملية الحذف بنجاح"));
}

// Prints the entry on the form; a new one is saved on the way. Both sides have to balance in
// either mode, and a new entry also needs at least one line.
void TGLEntry::B2Click()
{
    if (E1->text().trimmed().isEmpty()) {
        error(QStringLiteral("يجب تحديد رقم القيد"));
        return;
    }
    const int p = places();
    const journal::Totals t = journal::totals(ctx(), modeTable());
    if (!modificationMode() && t.lines == 0) {
        error(QStringLiteral("لم يتم تسجيل اي بيانات بالقيد"));
        return;
    }
    if (!t.balanced()) {
        error(QStringLiteral("لا يمكن طباعة قيد غير متساوي الطرفين"));
        return;
    }
    const TMF& mf = mainWindow();
    glprint::Voucher v;
    v.officeName = mf.PrnOfficeName;
    v.officeFooter = mf.PrnOfficeFooter;
    v.date = E8->date();
    v.explanation = E7->text();
    // Lines, totals, date and explanation are gathered before the save, because saveNew() ends in
    // BitBtn3Click(), which clears the scratch table and the boxes. Read afterwards, the voucher
    // would be empty.
    v.lines = glprint::readLines(company(), modeTable(), p);
    v.debitTotal = Edit1->text();
    v.creditTotal = Edit2->text();
    v.logo = vrep::logoFile({QStringLiteral("C:\\logo.bmp")});
    if (modificationMode()) {
        v.entityNo = E1->text().trimmed().toLongLong();
    } else {
        // The voucher carries the number the entry was saved under, so the
        // entry is saved before it is printed.
        if (!saveNew())
            return;
        // E1 is of no use here: after the save it already shows the proposal for the next entry.
        v.entityNo = GenEntityNo;
    }
    glprint::printVoucher(v);
}

void TGLEntry::B3Click() { Close(); }

// ---------------------------------------------------------------- chart

void TGLEntry::openChart(int callerId)
{
    // The picker writes into the form that the global names: this one.
    GLEntry = this;
    // Caller 10 is the search that brings an account back into the boxes. Any other caller returns
    // right after the picker, and the account boxes are left as they are.
    TtvAcc_Chart::ShowPicker(callerId, this);
    if (callerId != 10)
        return;
    // The picker writes the boxes' texts; the pair follows the number.
    int i = E3->findText(E3->currentText().trimmed(), Qt::MatchExactly);
    if (i < 0)
        i = E4->findText(E4->currentText().trimmed(), Qt::MatchExactly);
    if (i >= 0) {
        // Both are set for the same reason as in E3Exit(): an unchanged index would not make the
        // other list follow.
        E3->setCurrentIndex(i);
        E4->setCurrentIndex(i);
    }
}

void TGLEntry::SpeedButton1Click() { openChart(10); }

void TGLEntry::ChartClick() { openChart(0); }

// ---------------------------------------------------------------- keys

namespace {

// A key pressed with Ctrl, Alt or Shift is not the form's, so Alt+F4 stays free for closing the
// window while F4 alone opens the account search. The keys listed here have to agree with the
// switch in FormKeyDown(), since event() claims them from the main window on the strength of this
// list.
bool isFormKey(const QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_F2:
    case Qt::Key_F4:
    case Qt::Key_F5:
    case Qt::Key_F8:
    case Qt::Key_F9:
    case Qt::Key_F12:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TGLEntry::event(QEvent* event)
{
    // The main window answers F2 (ticket issue) and Esc (end of the
    // program) with shortcuts of its own; while the focus is in this form
    // its own keys win, as they would on the form's popup menu.
    if (event->type() == QEvent::ShortcutOverride && isFormKey(static_cast<QKeyEvent*>(event))) {
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead
        // of firing a shortcut; nothing is carried out yet, that is left to FormKeyDown().
        event->accept();
        return true;
    }
    return vui::Form::event(event);
}

// Returns true for a key it has handled and false for one that should travel on. The switch only
// picks the action, so that the single guarded call at the end covers all of them.
bool TGLEntry::FormKeyDown(QKeyEvent* event)
{
    if (!isFormKey(event))
        return false;
    std::function<void()> run;
    switch (event->key()) {
    case Qt::Key_F8: run = [this] { BitBtn1Click(); }; break;
    case Qt::Key_F9: run = [this] { BitBtn2Click(); }; break;
    case Qt::Key_F12: run = [this] { B1Click(); }; break;
    case Qt::Key_F5: run = [this] { ChartClick(); }; break;
    case Qt::Key_F4: run = [this] { SpeedButton1Click(); }; break;
    case Qt::Key_F2: run = [this] { SwitchMode(); }; break;
    case Qt::Key_Escape: run = [this] { B3Click(); }; break;
    default: return false;
    }
    TMF::Guarded(run);
    return true;
}
