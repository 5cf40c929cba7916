/*
 * Reads the operators, the accounts and the existing rights, then grants, changes or removes one
 * right at a time, or grants over the whole account list at once. Showing the form fills the
 * operator boxes, the account boxes and the grid, in that order. The boxes of a group hold one
 * record at the same index, and syncing_ keeps them from answering each other's changes. Adding
 * and double-clicking hand their values to casarights and reload the grid only once showOutcome
 * has let the result through. Operators are read over MF->MyConnection2, accounts and rights over
 * companyConnection().
 */
#include "refdata/CasaRights2.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/MF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

vui::FormRef<TCasaRights2> CasaRights2;

namespace {

// Stands in the account number box as item 0 and is compared again in btnAddClick; it is not in
// accounts_, so box index i is accounts_[i - 1].
const QString kAllAccounts = QStringLiteral("*");

} // namespace

TCasaRights2::TCasaRights2(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("CasaRights2"));
    setWindowTitle(QStringLiteral("صلاحيات الخزائن"));

    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QGridLayout;
    layout->addLayout(boxes);
    // NoInsert keeps typed text out of the list when Enter is pressed. The findText checks below
    // depend on it: an item found there was put in by FillOperators or FillAccounts.
    auto combo = [this](const char* name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(editable);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    cbb1 = combo("cbb1", true);
    cbb2 = combo("cbb2", true);
    cbb3 = combo("cbb3", false);
    cbb4 = combo("cbb4", true);
    cbb5 = combo("cbb5", true);
    for (QComboBox* c : {cbb4, cbb5})
        c->setToolTip(QStringLiteral("حساب الخزينة أو المصرف"));
    boxes->addWidget(new QLabel(QStringLiteral("المشغل "), this), 0, 0);
    boxes->addWidget(cbb1, 0, 1);
    boxes->addWidget(cbb2, 0, 2);
    boxes->addWidget(cbb3, 0, 3);
    boxes->addWidget(new QLabel(QStringLiteral("الحساب"), this), 1, 0);
    boxes->addWidget(cbb4, 1, 1);
    boxes->addWidget(cbb5, 1, 2, 1, 2);

    auto* flags = new QHBoxLayout;
    layout->addLayout(flags);
    chkReceipt = new QCheckBox(QStringLiteral("قبض"), this);
    chkReceipt->setObjectName(QStringLiteral("chkReceipt"));
    chkPaidout = new QCheckBox(QStringLiteral("صرف"), this);
    chkPaidout->setObjectName(QStringLiteral("chkPaidout"));
    chkView = new QCheckBox(QStringLiteral("عرض"), this);
    chkView->setObjectName(QStringLiteral("chkView"));
    flags->addWidget(chkReceipt);
    flags->addWidget(chkPaidout);
    flags->addWidget(chkView);
    flags->addStretch();

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    btnShow = new QPushButton(QStringLiteral("عرض"), this);
    btnShow->setObjectName(QStringLiteral("btnShow"));
    btnAdd = new QPushButton(QStringLiteral("اضافة"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnClose = new QPushButton(QStringLiteral("اغلاق"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnShow);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnClose);
    buttons->addStretch();

    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1, 1);
    // The captions go by position, so they must keep the column order of the select in OpenGrid.
    DBGrid1->queryModel()->setCaptions({QStringLiteral("رقم المشغل"), QStringLiteral("اسم المشغل"),
                                        QStringLiteral("رقم الحساب"), QStringLiteral("اسم الحساب"),
                                        QStringLiteral("قبض"), QStringLiteral("صرف"), QStringLiteral("عرض")});
    DBGrid1->setReadOnly();

    // Picking item 2 in one box moves the other two to index 2. Their own change signals arrive
    // while syncing_ is set and end at once in SyncIndex.
    for (QComboBox* c : {cbb1, cbb2, cbb3})
        vui::connect(c, &QComboBox::currentIndexChanged, this, [this, c] {
            SyncIndex(c, {cbb1, cbb2, cbb3});
        });
    for (QComboBox* c : {cbb4, cbb5})
        vui::connect(c, &QComboBox::currentIndexChanged, this, [this, c] { SyncIndex(c, {cbb4, cbb5}); });
    // A typed text that is not one of the list empties both account boxes.
    for (QComboBox* c : {cbb4, cbb5})
        vui::onExit(c, [this, c] {
            if (c->findText(c->currentText()) < 0) {
                // Both boxes are emptied here by hand, so the flag holds SyncIndex back for the
                // two index changes. An index of -1 also clears the edit text.
                syncing_ = true;
                cbb4->setCurrentIndex(-1);
                cbb5->setCurrentIndex(-1);
                syncing_ = false;
            }
        });
    // A typed operator number or sign picks the operator it names.
    for (QComboBox* c : {cbb1, cbb2})
        vui::onExit(c, [this, c] {
            // Typing alone does not move the index. Setting it here, with syncing_ off, raises the
            // change signal that brings the other operator boxes along; a text not found stays in
            // the box and btnAddClick refuses it.
            const int i = c->findText(c->currentText());
            if (i >= 0 && i != c->currentIndex())
                c->setCurrentIndex(i);
        });

    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });
    vui::connect(btnShow, &QPushButton::clicked, this, [this] { btnShowClick(); });
    vui::connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    vui::connect(btnClose, &QPushButton::clicked, this, [this] { Close(); });
}

TCasaRights2::~TCasaRights2() = default;

// Copies the index of the changed box to the rest of its group. This is right only while the
// group's boxes are filled in the same order with the same number of items.
void TCasaRights2::SyncIndex(QComboBox* from, std::initializer_list<QComboBox*> others)
{
    if (syncing_)
        return;
    syncing_ = true;
    for (QComboBox* c : others)
        if (c != from)
            c->setCurrentIndex(from->currentIndex());
    syncing_ = false;
}

void TCasaRights2::FillOperators()
{
    vdb::Query q(MF->MyConnection2);
    q.setSql(QStringLiteral("select UserID, UserSign, Username from login order by userid"));
    q.open();
    // An empty combo box makes its first added item current and signals it. With the flag set,
    // that signal does not reach boxes that are still being filled.
    syncing_ = true;
    for (QComboBox* c : {cbb1, cbb2, cbb3})
        c->clear();
    for (; !q.eof(); q.next()) {
        cbb1->addItem(q.field(QStringLiteral("UserID")).asString());
        cbb2->addItem(q.field(QStringLiteral("UserSign")).asString());
        cbb3->addItem(q.field(QStringLiteral("Username")).asString());
    }
    // Undoes the automatic choice of the first item, so the form starts with no operator and
    // OpenGrid(false) would list every row.
    for (QComboBox* c : {cbb1, cbb2, cbb3})
        c->setCurrentIndex(-1);
    syncing_ = false;
}

void TCasaRights2::FillAccounts()
{
    // The list is kept because choosing "*" hands all of it to grantMissing. The boxes are filled
    // from the same list, so what is offered singly is also what is granted together.
    accounts_ = casarights::grantableAccounts(companyConnection(), mainContext().settings.GenAccLevel, mainContext().settings.GenCashAcc, mainContext().settings.GenBankAcc);
    syncing_ = true;
    cbb4->clear();
    cbb5->clear();
    cbb4->addItem(kAllAccounts);
    cbb5->addItem(QStringLiteral("كل الخزائن والمصارف"));
    for (const casarights::Account& a : accounts_) {
        cbb4->addItem(a.ano);
        cbb5->addItem(a.aname);
    }
    cbb4->setCurrentIndex(-1);
    cbb5->setCurrentIndex(-1);
    syncing_ = false;
}

// Both joins are left joins: a right whose operator or account no longer exists still gets a row,
// with an empty name, and can be double-clicked away.
void TCasaRights2::OpenGrid(bool allRows)
{
    // The operators' names are in the operators database; its name comes
    // from the connection and is pasted only when it is a plain name.
    const QString opsDb = MF->MyConnection2.database;
    QString login = QStringLiteral("login");
    // With a plain database name such as ops the join reads `ops`.login, which lets one query on
    // the company connection span both databases. Otherwise the bare table name is used on that
    // connection.
    if (!opsDb.isEmpty() && vdb::isSafeName(opsDb))
        login = QStringLiteral("`%1`.login").arg(opsDb);
    vdb::Query q(companyConnection());
    q.add(QStringLiteral("select c.userid, l.username, c.casaid, a.aname, c.xreceipt, c.xpaidout, c.xview"));
    q.add(QStringLiteral("from casarights c left join acclist a on a.ano = c.casaid"));
    q.add(QStringLiteral("left join %1 l on l.userid = c.userid").arg(login));
    // The text is read rather than the index, so a typed number filters too. An empty box lists
    // every row even when allRows is false.
    const QString userid = cbb1->currentText().trimmed();
    if (!allRows && !userid.isEmpty()) {
        q.add(QStringLiteral("where c.userid = :x1"));
        q.bind(QStringLiteral("x1"), userid);
    }
    q.add(QStringLiteral("order by c.userid, c.casaid"));
    DBGrid1->reload(q);
}

void TCasaRights2::FormShow()
{
    TMF::Guarded([this] {
        FillOperators();
        FillAccounts();
        OpenGrid(true);
    });
    showEveryColumn();
    cbb1->setFocus();
}

void TCasaRights2::showEveryColumn()
{
    // The window, shown modally, opens as wide as the rights' seven columns
    // need (the box's name among them), as far as its screen allows: the
    // grid gets its width only once its rows are read, after the window took
    // the size of its empty grid.
    QWidget* w = window();
    if (w != this && !qobject_cast<QScrollArea*>(w))
        return;  // inside another window, which keeps its own size
    // The scroll bar's width is counted even when it is hidden, so that it does not cover a column
    // once it appears. With columns of 700, a frame of 1 and a bar of 16, need is 718; a grid 500
    // wide then asks for 218 more.
    int need = DBGrid1->horizontalHeader()->length() + 2 * DBGrid1->frameWidth() +
               DBGrid1->verticalScrollBar()->sizeHint().width();
    if (DBGrid1->verticalHeader()->isVisible())
        need += DBGrid1->verticalHeader()->width();
    const int more = need - DBGrid1->width();
    if (more <= 0)
        return;
    int width = w->width() + more;
    // resize() sets the size without the window frame, so the frame's share is taken off the
    // screen first: 1366 available and a frame adding 16 leave at most 1350.
    if (const QScreen* screen = w->screen())
        width = std::min(width, screen->availableGeometry().width() - (w->frameGeometry().width() - w->width()));
    // The screen limit can bring the width below the present one; the window is then left alone,
    // never narrowed.
    if (width > w->width())
        w->resize(width, w->height());
}

bool TCasaRights2::FormKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    Close();
    return true;
}

void TCasaRights2::btnShowClick() { OpenGrid(false); }

void TCasaRights2::btnAddClick()
{
    const QString userid = cbb1->currentText().trimmed();
    const QString casaid = cbb4->currentText().trimmed();
    if (userid.isEmpty() || casaid.isEmpty())
        return;
    // A typed number that is no operator or account would still fill the
    // table, and a table with any row restricts every operator.
    if (cbb1->findText(userid) < 0) {
        vui::messageDlg(QStringLiteral("يجب تحديد المشغل بصورة صحيحة"), vui::MsgType::Error, vui::mbOK);
        cbb1->setFocus();
        return;
    }
    if (cbb4->findText(casaid) < 0) {
        vui::messageDlg(QStringLiteral("يجب تحديد الحساب بصورة صحيحة"), vui::MsgType::Error, vui::mbOK);
        cbb4->setFocus();
        return;
    }
    // The order here is view, receipt, payment, while the grid and the check boxes show receipt,
    // payment, view. A swapped pair of booleans would compile and grant the wrong right.
    const casarights::Flags flags{chkView->isChecked(), chkReceipt->isChecked(), chkPaidout->isChecked()};
    if (!flags.any()) {
        vui::messageDlg(QStringLiteral("يجب اختيار احد الصلاحيات علي الاقل"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // A refusal keeps the boxes as they are, to be put right.
    if (casaid == kAllAccounts) {
        // Works from accounts_ as FillAccounts last read it, not from a fresh reading of the
        // accounts.
        auto r = casarights::grantMissing(mainContext(), userid, accounts_, flags);
        if (!vui::showOutcome(this, r))
            return;
        OpenGrid(true);
    } else {
        auto r = casarights::grant(mainContext(), userid, casaid, flags);
        if (!vui::showOutcome(this, r))
            return;
        // A changed right narrows the grid to that operator. A new one lists every row and empties
        // only the account boxes, so the next account can be granted to the same operator.
        if (r.numbers == casarights::GrantResult::Updated) {
            OpenGrid(false);
            vui::messageDlg(QStringLiteral("تم تعديل صلاحية الخزينة بنجاح"), vui::MsgType::Information, vui::mbOK);
        } else {
            OpenGrid(true);
            vui::messageDlg(QStringLiteral("تم تحديد صلاحية الخزينة بنجاح"), vui::MsgType::Information, vui::mbOK);
            syncing_ = true;
            cbb4->setCurrentIndex(-1);
            cbb5->setCurrentIndex(-1);
            syncing_ = false;
            cbb4->setFocus();
        }
    }
    // Reached only after a grant went through; the early returns above leave the ticks for another
    // try.
    chkView->setChecked(false);
    chkReceipt->setChecked(false);
    chkPaidout->setChecked(false);
}

void TCasaRights2::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في حذف هذه الصلاحية "), vui::MsgType::Warning, vui::mbYesNo) !=
        vui::mrYes)
        return;
    // The row's values are copied before anything is removed, because they fill the boxes
    // afterwards and the reload replaces the grid's rows.
    const QString userid = DBGrid1->value(row, QStringLiteral("userid")).toString();
    const QString casaid = DBGrid1->value(row, QStringLiteral("casaid")).toString();
    const bool view = DBGrid1->value(row, QStringLiteral("xview")).toInt() != 0;
    const bool receipt = DBGrid1->value(row, QStringLiteral("xreceipt")).toInt() != 0;
    const bool paidout = DBGrid1->value(row, QStringLiteral("xpaidout")).toInt() != 0;
    auto r = casarights::remove(mainContext(), userid, casaid);
    if (!vui::showOutcome(this, r))
        return;
    chkView->setChecked(view);
    chkReceipt->setChecked(receipt);
    chkPaidout->setChecked(paidout);
    // The boxes take the row's account and operator, or its texts when they
    // are no longer in the lists.
    auto put = [](QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        if (i >= 0)
            box->setCurrentIndex(i);
        else if (box->isEditable())
            box->setCurrentText(text);
    };
    put(cbb4, casaid);
    put(cbb1, userid);
    // Must follow put(cbb1, userid): the filter reads that box, so the grid now shows the
    // remaining rights of the operator whose row was removed.
    OpenGrid(false);
}
