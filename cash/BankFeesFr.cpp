/*
 * Lets the user enter a bank fee charged from a customer's account to a bank account, and keep the
 * list of bank names the entry offers. Each showing of the entry form reads its lists afresh from
 * the cash functions; boxes that describe the same party are kept on the same line through one
 * shared flag, syncing_. The form itself does little checking: on save it hands the texts of the
 * boxes to cash::saveBankFee and empties itself only when the outcome is good. The names form
 * works on the same stored list, so the entry form reads its bank names again after that form
 * closes.
 */
#include "cash/BankFeesFr.h"

#include "ledger/Acc_Search_Frm.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/core/Lookups.h"
#include "shell/MF.h"
#include "shell/ReportWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using money::Amount;

vui::FormRef<TBankFeesFr> BankFeesFr;

namespace {

// Typing is allowed, but NoInsert keeps the typed text from becoming a new line. Linked boxes
// depend on this: an extra line in one of them would shift its indexes against the others. A width
// of 0 leaves the minimum width alone.
QComboBox* combo(QWidget* form, const char* name, int width = 0)
{
    auto* c = new QComboBox(form);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    if (width)
        c->setMinimumWidth(width);
    return c;
}

QLineEdit* edit(QWidget* form, const char* name, int maxLength = 0)
{
    QLineEdit* e = vui::namedEdit(form, name, maxLength);
    return e;
}

QToolButton* searchButton(QWidget* form, const char* name)
{
    auto* b = new QToolButton(form);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    // Without focus of its own the button is skipped by Tab, and a click on it leaves the focus in
    // the box where the user was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

const QString kZero = QStringLiteral("0.000");
const QString kDescription = QStringLiteral("عمولة تحصيل صكوك");

} // namespace

TBankFeesFr::TBankFeesFr(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("BankFeesFr"));
    setWindowTitle(QStringLiteral("عمولات مصرفية"));
    setLayoutDirection(Qt::RightToLeft);
    resize(864, 288);

    cbb1 = combo(this, "cbb1", 90);
    cbb2 = combo(this, "cbb2", 260);
    cbb5 = combo(this, "cbb5", 110);
    btn1 = searchButton(this, "btn1");
    // Made in the order they stand, row by row, so that Tab walks them so:
    // the date of the first row before the account of the second.
    dtp1 = new vui::DateEdit(this);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    dtp1->setDocumentDate(true);
    cbb3 = combo(this, "cbb3", 110);
    cbb4 = combo(this, "cbb4", 260);
    btn2 = searchButton(this, "btn2");
    cbb7 = combo(this, "cbb7", 70);
    edt4 = edit(this, "edt4");
    edt1 = edit(this, "edt1");
    edt2 = edit(this, "edt2");
    // The total is worked out by showTotal from edt4 and edt1, never typed.
    edt2->setReadOnly(true);
    edt2->setFocusPolicy(Qt::ClickFocus);  // skipped by Tab
    for (QLineEdit* e : {edt4, edt1, edt2}) {
        // The form runs right to left, where Qt would turn AlignLeft into right alignment;
        // AlignAbsolute keeps the figures at the real left edge.
        e->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        e->setText(kZero);
    }
    vui::applyKeyFilter(edt4, vui::KeyFilter::Decimal);
    vui::applyKeyFilter(edt1, vui::KeyFilter::Decimal);
    cbb8 = combo(this, "cbb8", 200);
    // The same limit as Edit1 in TBankNames, so any name that can be typed there also fits here.
    cbb8->lineEdit()->setMaxLength(150);
    edt9 = edit(this, "edt9", 45);
    edt5 = edit(this, "edt5", 255);
    edt5->setText(kDescription);
    edt3 = edit(this, "edt3", 45);
    sbtbtn1 = vui::namedButton(this, "sbtbtn1", QStringLiteral("حفظ"));
    sbtbtn2 = vui::namedButton(this, "sbtbtn2", QStringLiteral("خروج"));
    btnBanks = vui::namedButton(this, "btnBanks", QStringLiteral("قائمة المصارف"));

    auto* layout = new QVBoxLayout(this);
    // Eight columns, with column 0 at the right edge because of the layout direction. The last two
    // arguments of the longer calls are row and column spans: cbb2 starts at column 2 and takes
    // two, so cbb5 follows at column 4.
    auto* g = new QGridLayout;
    layout->addLayout(g);
    auto label = [this](const QString& t) { return new QLabel(t, this); };
    g->addWidget(label(QStringLiteral("من حساب")), 0, 0);
    g->addWidget(cbb1, 0, 1);
    g->addWidget(cbb2, 0, 2, 1, 2);
    g->addWidget(cbb5, 0, 4);
    g->addWidget(btn1, 0, 5);
    g->addWidget(label(QStringLiteral("التاريخ")), 0, 6);
    g->addWidget(dtp1, 0, 7);
    g->addWidget(label(QStringLiteral("الى حساب")), 1, 0);
    g->addWidget(cbb3, 1, 1);
    g->addWidget(cbb4, 1, 2, 1, 2);
    g->addWidget(btn2, 1, 5);
    g->addWidget(label(QStringLiteral("العملة")), 1, 6);
    g->addWidget(cbb7, 1, 7);
    g->addWidget(label(QStringLiteral("عمولة المصرف")), 2, 0);
    g->addWidget(edt4, 2, 1);
    g->addWidget(label(QStringLiteral("مبلغ اضافي")), 2, 2);
    g->addWidget(edt1, 2, 3);
    g->addWidget(label(QStringLiteral("الاجمالي")), 2, 4);
    g->addWidget(edt2, 2, 5, 1, 3);
    g->addWidget(label(QStringLiteral("المصرف")), 3, 0);
    g->addWidget(cbb8, 3, 1, 1, 3);
    g->addWidget(label(QStringLiteral("رقم الصك")), 3, 4);
    g->addWidget(edt9, 3, 5, 1, 3);
    g->addWidget(label(QStringLiteral("البيــان")), 4, 0);
    g->addWidget(edt5, 4, 1, 1, 3);
    g->addWidget(label(QStringLiteral("رقم الايصال")), 4, 4);
    g->addWidget(edt3, 4, 5, 1, 3);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addWidget(btnBanks);
    buttons->addStretch(1);
    buttons->addWidget(sbtbtn1);
    buttons->addWidget(sbtbtn2);
    layout->addStretch(1);

    // Each group shows one party per line: code, name and account for the charged side, code and
    // name for the bank side. FormShow must fill the boxes of a group in step.
    link({cbb1, cbb2, cbb5});
    link({cbb3, cbb4});
    vui::connect(btn1, &QToolButton::clicked, this, [this] { btn1Click(); });
    vui::connect(btn2, &QToolButton::clicked, this, [this] { btn2Click(); });
    vui::connect(sbtbtn1, &QPushButton::clicked, this, [this] { sbtbtn1Click(); });
    vui::connect(sbtbtn2, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(btnBanks, &QPushButton::clicked, this, [this] { btnBanksClick(); });
    // A number typed into a list takes its line, and the linked lists follow.
    for (QComboBox* c : {cbb1, cbb2, cbb5, cbb3, cbb4})
        vui::onExit(c, [c] {
            // Typing alone does not move the index, so it is looked up here; setCurrentIndex then
            // fires the signal that link listens to. A text found on no line stays as typed and
            // moves nothing.
            const int at = c->findText(c->currentText(), Qt::MatchExactly);
            if (at >= 0 && at != c->currentIndex())
                c->setCurrentIndex(at);
        });
    vui::onExit(cbb7, [this] { cbb7Exit(); });
    vui::onExit(edt4, [this] { edt4Exit(); });
    vui::onExit(edt1, [this] { edt1Exit(); });
    vui::onExit(edt2, [this] { edt2Exit(); });
    // The Enter walk through the boxes.
    const QList<std::pair<QWidget*, QWidget*>> walk = {
        {cbb1, dtp1}, {cbb5, dtp1}, {dtp1, cbb3}, {cbb3, cbb7}, {cbb7, edt4}, {edt4, edt1},
        {edt1, cbb8}, {cbb8, edt9}, {edt9, edt5}, {edt5, edt3}, {edt3, sbtbtn1}};
    for (const auto& [from, to] : walk)
        vui::onEnter(from, [to] { to->setFocus(); });
}

void TBankFeesFr::link(const QList<QComboBox*>& boxes)
{
    for (QComboBox* box : boxes)
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, boxes](int index) {
            if (syncing_)
                return;
            syncing_ = true;
            // The list includes the box that sent the signal; it already stands at this index, so
            // setting it again changes nothing.
            for (QComboBox* other : boxes)
                other->setCurrentIndex(index);
            syncing_ = false;
        });
}

void TBankFeesFr::FormShow()
{
    const core::Context& ctx = mainContext();
    dtp1->setDate(reportui::today());
    // Clearing and filling move the indexes too. With the flag up, a half-filled group is not
    // synchronised against boxes that have no lines yet.
    syncing_ = true;
    cbb7->clear();
    cbb7->addItems(lookups::currencyCodes(ctx.company()));
    // QComboBox makes the first line added to an empty list the current one; -1 takes that back,
    // so no currency is chosen for the user. The party boxes get the same treatment below.
    cbb7->setCurrentIndex(-1);
    for (QComboBox* c : {cbb1, cbb2, cbb5, cbb3, cbb4})
        c->clear();
    // Every party adds exactly one line to each of the three boxes, even if one of its texts is
    // empty; skipping one would pair codes with the wrong accounts.
    for (const cash::FeeParty& p : cash::feeCustomers(ctx)) {
        cbb1->addItem(p.code);
        cbb2->addItem(p.name);
        cbb5->addItem(p.account);
    }
    for (const cash::FeeParty& p : cash::feeBankAccounts(ctx)) {
        cbb3->addItem(p.code);
        cbb4->addItem(p.name);
    }
    for (QComboBox* c : {cbb1, cbb2, cbb5, cbb3, cbb4})
        c->setCurrentIndex(-1);
    syncing_ = false;
    fillBankNames();
    btnBanks->setVisible(cash::mayEditBankNames(ctx));
    cbb1->setFocus();
}

// Refills the list without losing what stands in the box, since clear() empties the text as well.
// A name still listed is selected again. For any other, findText gives -1, which blanks the box,
// and the text is put back by hand; an empty box thus stays empty instead of showing the first
// bank.
void TBankFeesFr::fillBankNames()
{
    const QString typed = cbb8->currentText();
    cbb8->clear();
    cbb8->addItems(cash::bankNames(mainContext()));
    cbb8->setCurrentIndex(cbb8->findText(typed));
    if (cbb8->currentIndex() < 0)
        cbb8->setEditText(typed);
}

bool TBankFeesFr::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return false;
}

void TBankFeesFr::btn1Click() { TAcc_Search_Frm::ShowPicker(4, this); }

void TBankFeesFr::btn2Click() { TAcc_Search_Frm::ShowPicker(5, this); }

// An empty currency passes here. A text that is not in the list is reported and removed.
void TBankFeesFr::cbb7Exit()
{
    if (cbb7->currentText().isEmpty() || cbb7->findText(cbb7->currentText(), Qt::MatchExactly) >= 0)
        return;
    vui::messageDlg(QStringLiteral("هذا الاختيار غير موجود"), vui::MsgType::Error, vui::mbOK);
    cbb7->setCurrentIndex(-1);
    // The index may have been -1 all along while the user typed, so the text is emptied
    // explicitly.
    cbb7->setEditText(QString());
}

// Adds the two amounts into edt2: 5 and 1.25 give 6.25, written by cash::feeText. With
// rewriteAmounts each box that parses is also rewritten in that form, while one that does not
// keeps its text for the user to correct.
void TBankFeesFr::showTotal(bool rewriteAmounts)
{
    const std::optional<Amount> fee = cash::feeAmount(edt4->text());
    const std::optional<Amount> added = cash::feeAmount(edt1->text());
    if (rewriteAmounts) {
        if (fee)
            edt4->setText(cash::feeText(*fee));
        if (added)
            edt1->setText(cash::feeText(*added));
    }
    // A box that holds no number leaves the total empty: the save refuses it.
    edt2->setText(fee && added ? cash::feeText(*fee + *added) : QString());
}

void TBankFeesFr::edt4Exit() { showTotal(true); }
void TBankFeesFr::edt1Exit() { showTotal(true); }
void TBankFeesFr::edt2Exit() { showTotal(false); }

void TBankFeesFr::sbtbtn1Click()
{
    // The amounts go over as typed text, and the total shown in edt2 is not passed on. The names
    // in cbb2 and cbb4 are left out too; codes and the charged account identify the parties.
    cash::NewBankFee n;
    n.chargedCode = cbb1->currentText();
    n.chargedAccount = cbb5->currentText();
    n.bankAccount = cbb3->currentText();
    n.date = dtp1->date();
    n.currency = cbb7->currentText();
    n.feeText = edt4->text();
    n.addedText = edt1->text();
    n.bankName = cbb8->currentText();
    n.chequeNo = edt9->text();
    n.description = edt5->text();
    n.receiptNo = edt3->text();
    cash::BankFeeResult r = cash::saveBankFee(mainContext(), n);
    // On a bad outcome the boxes keep their contents, so the entry can be corrected and saved
    // again.
    if (!vui::showOutcome(this, r))
        return;
    saved_ = r.numbers;
    // The completion needs only r, so the boxes can be emptied before it is shown.
    clearAll();
    vui::showCompletion(r);
}

void TBankFeesFr::clearAll()
{
    // Ready for the next fee: the amounts start at zero again and the
    // description at its usual text; the date stays.
    syncing_ = true;
    for (QComboBox* c : {cbb1, cbb2, cbb5, cbb3, cbb4, cbb7, cbb8}) {
        // Both calls are needed in effect: the first drops the chosen line, the second any typed
        // text that matched none. The flag is up because every linked box is reset here directly.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    syncing_ = false;
    for (QLineEdit* e : {edt4, edt1, edt2})
        e->setText(kZero);
    edt9->clear();
    edt3->clear();
    edt5->setText(kDescription);
}

void TBankFeesFr::btnBanksClick()
{
    // FormShow already hides the button from users without this right; the check is repeated at
    // the moment of use.
    if (!cash::mayEditBankNames(mainContext()))
        return;
    auto* f = new TBankNames(this);
    // The form must outlive its own closing, because it is deleted here after ShowModal returns.
    f->setFreeOnClose(false);
    f->ShowModal();
    delete f;
    fillBankNames();
}

// ---------------------------------------------------------------- the bank names

TBankNames::TBankNames(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("BankNames"));
    setWindowTitle(QStringLiteral("قائمة المصارف"));
    setLayoutDirection(Qt::RightToLeft);
    resize(360, 420);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    Edit1 = vui::namedEdit(this, "Edit1", 150);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addWidget(Edit1);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    B1 = vui::namedButton(this, "B1", QStringLiteral("اضافة"), row);
    B2 = vui::namedButton(this, "B2", QStringLiteral("حذف"), row);
    B3 = vui::namedButton(this, "B3", QStringLiteral("خروج"), row);
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    vui::onEnter(Edit1, [this] { B1Click(); });
}

void TBankNames::FormShow() { reload(); }

// clear() deletes the list's items, so a QListWidgetItem pointer taken before this call must not
// be used after it.
void TBankNames::reload()
{
    List1->clear();
    List1->addItems(cash::bankNames(mainContext()));
}

// Trimming serves only the test for a blank name; the text is handed over as typed. If the name is
// refused it stays in Edit1 for changing, and only a successful add empties the box.
void TBankNames::B1Click()
{
    if (Edit1->text().trimmed().isEmpty())
        return;
    if (!cash::addBankName(mainContext(), Edit1->text())) {
        vui::messageDlg(QStringLiteral("هذا الاسم موجود في القائمة"), vui::MsgType::Warning, vui::mbOK);
        return;
    }
    Edit1->clear();
    reload();
}

void TBankNames::B2Click()
{
    const QListWidgetItem* item = List1->currentItem();
    if (!item)
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب في حذف ") + item->text() + QStringLiteral(" من القائمة؟"),
                        vui::MsgType::Confirmation, vui::mbYesNo) != vui::mrYes)
        return;
    // The item's text is read before reload() destroys the item.
    cash::removeBankName(mainContext(), item->text());
    reload();
}
