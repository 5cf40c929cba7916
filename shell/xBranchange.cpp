/*
 * Moves the running program to another branch. The constructor builds the form and ends with
 * FormCreate, which shows the current branch and fills cbb1 with numbers and cbb4 with names from
 * one list, so a position means the same branch in both. The pairing handlers keep the two boxes
 * on one position, with syncing_ stopping them from answering each other. B1Click checks the
 * number, writes the audit row and then changes the main window's state, in that order.
 */
#include "shell/xBranchange.h"

#include "platform/db/Db.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"
#include "shell/core/Audit.h"
#include "shell/core/Lookups.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

vui::FormRef<TxBranchange> xBranchange;

TxBranchange::TxBranchange(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("xBranchange"));
    setWindowTitle(QStringLiteral("تغيير من فرع الى آخر"));
    Label1 = new QLabel(QStringLiteral("من الفرع"), this);
    Label2 = new QLabel(QStringLiteral("الفرع الى "), this);
    auto line = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    edt1 = line("edt1");
    edt3 = line("edt3");
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    cbb1 = combo("cbb1");
    cbb4 = combo("cbb4");
    B1 = new QPushButton(QStringLiteral("تغيير"), this);
    B1->setObjectName(QStringLiteral("B1"));
    B2 = new QPushButton(QStringLiteral("خروج"), this);
    B2->setObjectName(QStringLiteral("B2"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(edt1, 0, 1);
    grid->addWidget(edt3, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(cbb1, 1, 1);
    grid->addWidget(cbb4, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B1);
    buttons->addWidget(B2);
    grid->addLayout(buttons, 2, 0, 1, 3);

    auto pair = [this](QComboBox* from, QComboBox* to) {
        // currentIndexChanged also fires when code sets the index, so moving one box calls the
        // other's handler, which would come straight back; syncing_ breaks that circle. A negative
        // index, as after clearing a box, is not passed on.
        connect(from, &QComboBox::currentIndexChanged, this, [this, to](int index) {
            if (syncing_ || index < 0)
                return;
            syncing_ = true;
            to->setCurrentIndex(index);
            syncing_ = false;
        });
    };
    pair(cbb1, cbb4);
    pair(cbb4, cbb1);
    vui::onExit(cbb1, [this] { BoxExit(cbb1); });
    vui::onExit(cbb4, [this] { BoxExit(cbb4); });
    vui::onKeyPress(cbb1, [this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        B1->setFocus();
        return true;
    });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    // Comes last because it writes into edt1, edt3 and both boxes, which must exist by then.
    vui::runGuarded([this] { FormCreate(); }, this);
}

TxBranchange::~TxBranchange() = default;

void TxBranchange::FormCreate()
{
    edt1->setText(QString::number(MF->GenOfficeID));
    edt3->setText(MF->GenBranchName);
    // Qt makes the first item added to an empty box current, so filling cbb1 would fire the
    // pairing while cbb4 has no items yet. The flag also covers the clearing below.
    syncing_ = true;
    for (const lookups::Branch& b : lookups::branches(MF->MyConnection2)) {
        cbb1->addItem(QString::number(b.bid));
        cbb4->addItem(b.bname);
    }
    cbb1->setCurrentIndex(-1);
    cbb4->setCurrentIndex(-1);
    cbb1->setEditText(QString());
    cbb4->setEditText(QString());
    syncing_ = false;
}

void TxBranchange::BoxExit(QComboBox* box)
{
    const QString text = box->currentText();
    if (text.isEmpty())
        return;
    // The text is matched as typed: " 1" does not find the item "1" and is cleared.
    const int index = box->findText(text, Qt::MatchExactly);
    if (index < 0) {
        vui::messageDlg(QStringLiteral("هذا الاختيار غير موجود"), vui::MsgType::Error, vui::mbOK);
        box->setEditText(QString());
        return;
    }
    // A typed entry of the list selects its pair as a chosen one does.
    if (box->currentIndex() != index)
        box->setCurrentIndex(index);
}

void TxBranchange::B1Click()
{
    const QString number = cbb1->currentText().trimmed();
    if (number.isEmpty())
        return;
    if (number == edt1->text()) {
        vui::messageDlg(QStringLiteral("قمت باختيار نفس الفرع"), vui::MsgType::Error, vui::mbOK);
        cbb1->setFocus();
        return;
    }
    TMF& mf = *MF;
    // Level 3 and above passes with any sign; below that the sign must be "0000". Otherwise the
    // click ends here without a message.
    if (mf.OperatorLevel < 3 && mf.GenUserSign != QLatin1String("0000"))
        return;
    // Only an entry of the list is a branch.
    const int index = cbb1->findText(number, Qt::MatchExactly);
    // The list holds numbers as QString::number writes them, so "05" converts to 5 but is still
    // refused, since no item reads "05".
    bool ok = false;
    const int bid = number.toInt(&ok);
    if (index < 0 || !ok) {
        vui::messageDlg(QStringLiteral("هذا الاختيار غير موجود"), vui::MsgType::Error, vui::mbOK);
        cbb1->setEditText(QString());
        cbb1->setFocus();
        return;
    }
    // The name is taken by the number's position, which holds because FormCreate adds to both
    // boxes in the same loop.
    const QString name = cbb4->itemText(index);
    // The branch is stamped on every row written from now on: who moved to
    // which branch is audited before the move, and a failed audit row
    // leaves the operator where he was.
    core::WriteTrace(mf.context(), QStringLiteral("تغيير الفرع"), name, QString::number(mf.GenOfficeID),
                     QString::number(bid));
    mf.GenOfficeID = bid;
    // The branch's name follows its number wherever it is shown: this form,
    // the status bar, and the next opening of this form.
    mf.GenBranchName = name;
    // The next click is compared with this text: after a move from 3 to 5, choosing 5 again is
    // refused as the same branch.
    edt1->setText(QString::number(bid));
    edt3->setText(name);
    mf.SB2->setPanelText(5, name);
    mf.ShowBranchMenus();
    mf.RefreshContext();
    vui::messageDlg(QStringLiteral("تم تغيير الفرع بنجاح") + QStringLiteral("\n") + QString(5, QLatin1Char(' ')) +
                        name,
                    vui::MsgType::Information, vui::mbOK);
    syncing_ = true;
    cbb1->setCurrentIndex(-1);
    cbb4->setCurrentIndex(-1);
    cbb1->setEditText(QString());
    cbb4->setEditText(QString());
    syncing_ = false;
    cbb1->setFocus();
}

void TxBranchange::B2Click() { Close(); }
