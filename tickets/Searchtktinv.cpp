/*
 * Finds the customer and the invoice of a ticket number. Both leaving the number box and the show
 * button end in lookUp, which writes the customer into the boxes first and the invoice number
 * last, and stops with a message at the first of the two that is not found. The customer can also
 * be picked in a separate search window, which reports back through a callback. Both ways out of
 * the form raise closing_ before they close it, so that losing the focus starts no look-up.
 */
#include "tickets/Searchtktinv.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/Search_Agency.h"
#include "services/core/MoveServices.h"
#include "shell/MF.h"
#include "shell/core/Audit.h"
#include "tickets/TicketFormParts.h"
#include "tickets/core/TicketLookup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

vui::FormRef<TSearchtktinv> Searchtktinv;

namespace {

QLineEdit* lineBox(QWidget* form, const char* name)
{
    auto* box = new QLineEdit(form);
    box->setObjectName(QLatin1String(name));
    return box;
}

QComboBox* listBox(QWidget* form, const char* name)
{
    auto* box = new QComboBox(form);
    box->setObjectName(QLatin1String(name));
    // Editable, so that lookUp can show a customer the list does not hold.
    box->setEditable(true);
    return box;
}

} // namespace

TSearchtktinv::TSearchtktinv(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Searchtktinv"));
    setWindowTitle(QStringLiteral("بحث عن تذكرة في الفواتير"));

    Edit2 = lineBox(this, "Edit2");
    Edit2->setToolTip(QStringLiteral("رقم الخطوط"));
    L1 = lineBox(this, "L1");
    EE1 = listBox(this, "EE1");
    EE2 = listBox(this, "EE2");
    EE0 = listBox(this, "EE0");
    // Hidden but still filled and linked with the other two, so that the account follows the
    // customer chosen.
    EE0->hide();
    Edit1 = lineBox(this, "Edit1");
    B3 = new QPushButton(QStringLiteral("عرض"), this);
    B3->setObjectName(QStringLiteral("B3"));
    B4 = new QPushButton(QStringLiteral("خروج"), this);
    B4->setObjectName(QStringLiteral("B4"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("الخطوط"), this), 0, 0);
    grid->addWidget(Edit2, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("رقم التذكرة"), this), 0, 2);
    grid->addWidget(L1, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("اسم الجهة"), this), 1, 0);
    grid->addWidget(EE1, 1, 1);
    grid->addWidget(EE2, 1, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("رقم الفاتورة"), this), 2, 0);
    grid->addWidget(Edit1, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B3);
    buttons->addWidget(B4);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch(1);

    for (QLineEdit* box : {Edit2, L1, Edit1})
        vui::allowDigitsOnly(box);
    vui::onEnter(Edit2, [this] { L1->setFocus(); });
    // Enter does not look up by itself: it moves the focus on, and leaving L1 runs the look-up
    // through L1Exit.
    vui::onEnter(L1, [this] { B3->setFocus(); });
    vui::onEnter(Edit1, [this] { B3->setFocus(); });
    vui::onExit(L1, [this] { L1Exit(); });
    tickets::keepInStep({EE1, EE2, EE0}, tickets::UnknownPick::NumberFirst);
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] {
        // The flag goes up before Close, since closing can take the focus from L1 and so call
        // L1Exit.
        closing_ = true;
        Close();
    });

    // Esc1 has no value until this call, and insertAction below needs it to place N1 ahead of it.
    PopupMenu1 = tickets::closeMenu(this, Esc1);
    N1 = new QAction(QStringLiteral("بحث عن جهة"), PopupMenu1);
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::Key_F3));
    PopupMenu1->insertAction(Esc1, N1);
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });
}

void TSearchtktinv::FormShow()
{
    const QList<services::CustomerChoice> customers = services::moveCustomers(MF->context());
    for (QComboBox* box : {EE1, EE2, EE0}) {
        const QSignalBlocker quiet(box);
        // The lists are emptied first, so that showing the form again does not list the customers
        // twice. Signals are held back here and below because the boxes are linked and would react
        // while their lists differ in length.
        box->clear();
    }
    for (const services::CustomerChoice& c : customers) {
        // One item in each box for each customer keeps the row numbers equal across the three
        // lists.
        for (auto [box, text] : {std::pair{EE1, c.number}, {EE2, c.name}, {EE0, c.account}}) {
            const QSignalBlocker quiet(box);
            box->addItem(text);
        }
    }
    for (QComboBox* box : {EE1, EE2, EE0}) {
        const QSignalBlocker quiet(box);
        // Filling an empty box makes its first item current; this takes that choice back.
        box->setCurrentIndex(-1);
    }
    L1->setFocus();
}

bool TSearchtktinv::FormKeyDown(QKeyEvent* event)
{
    // F3 with Ctrl or Alt is left alone, while Shift+F3 still opens the customer search. Returning
    // true marks the key as handled.
    if (event->key() == Qt::Key_F3 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        N1Click();
        return true;
    }
    // Raised before closeOnEsc, for the same reason as in the exit button: the focus may leave L1
    // during the close.
    if (event->key() == Qt::Key_Escape)
        closing_ = true;
    return tickets::closeOnEsc(this, event);
}

// Leaving the ticket number looks the ticket up, but not on the way out:
// "خروج" and Esc close the form without a look-up and its messages.
void TSearchtktinv::L1Exit()
{
    // A mouse press on the exit button moves the focus to it before the click is reported, so
    // closing_ is still false at that moment. The test on B4 covers this case.
    if (closing_ || QApplication::focusWidget() == B4)
        return;
    lookUp();
}

void TSearchtktinv::B3Click() { lookUp(); }

void TSearchtktinv::lookUp()
{
    if (L1->text().isEmpty())
        return;
    // Cleared before the search, so that the invoice of an earlier ticket does not stay on show
    // when this one is not found or not billed.
    Edit1->clear();
    const tickets::TicketLookup found = tickets::lookUpTicket(MF->context(), Edit2->text(), L1->text());
    if (!found.customerNo) {
        vui::messageDlg(QStringLiteral("لا توجد تذكرة بهذا الرقم في كشف حساب بالتذاكر"), vui::MsgType::Error,
                        vui::mbOK);
        L1->setFocus();
        return;
    }
    // The customer is selected in the lists when they hold him (so that his
    // account goes with him), and shown as found in either case.
    const int index = EE1->findText(*found.customerNo);
    // The index is set before the texts, because selecting a row writes that row's text into the
    // box. The texts from the ledger come last and so have the final word; for a customer not in
    // the list they are all that is shown.
    if (index >= 0)
        EE1->setCurrentIndex(index);
    EE1->setEditText(*found.customerNo);
    EE2->setEditText(*found.customerName);
    if (!found.invoiceNo) {
        vui::messageDlg(QStringLiteral("لا توجد تذكرة بهذا الرقم في الفواتير"), vui::MsgType::Error, vui::mbOK);
        L1->setFocus();
        return;
    }
    Edit1->setText(QString::number(*found.invoiceNo));
}

void TSearchtktinv::N1Click()
{
    core::WriteTrace(MF->context(), QStringLiteral("بحث وكالة"), QString(), QStringLiteral("0"), QStringLiteral("0"),
                     QStringLiteral("0"));
    Search_Agency = new TSearch_Agency;
    // PLACE and the callback are both set before showEmbedded, so that they are ready before the
    // user can pick.
    Search_Agency->PLACE = 3;
    // A customer picked there is selected here, with his name and account.
    QPointer<TSearchtktinv> self(this);
    Search_Agency->onPick = [self](const QString& number, const QString&, const QString&) {
        if (!self)
            return;
        // Only the number is used. A customer missing from the list leaves the boxes as they were.
        const int index = self->EE1->findText(number.trimmed());
        if (index >= 0)
            self->EE1->setCurrentIndex(index);
    };
    Search_Agency->showEmbedded();
}
