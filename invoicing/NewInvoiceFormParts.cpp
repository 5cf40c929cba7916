/*
 * Makes the boxes that the invoice-building windows share, wires their events to the window's
 * virtual steps, and carries out the common parts of those steps. The make functions fill the
 * pointers, so they run before headLayout, headEnterOrder and connectSteps, which use them. After
 * that an event calls the window's step, and the step calls back here to move text between the
 * boxes and the structures that are saved, loaded or printed. The boxes themselves hold the state
 * of the head between these calls.
 */
#include "invoicing/NewInvoiceFormParts.h"

#include "invoicing/InvoiceFormParts.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Form.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/core/Numbers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace invoicing::form {

// ---------------------------------------------------------------- making the boxes

void NewInvoiceBoxes::makeCustomerBoxes(bool nameReadOnly)
{
    EE1 = edit(form_, "EE1");
    EE2 = edit(form_, "EE2", nameReadOnly);
    EE0 = edit(form_, "EE0", true);
}

void NewInvoiceBoxes::makeNumberBoxes()
{
    Edit4 = edit(form_, "Edit4", true);
    Edit10 = edit(form_, "Edit10", true);
    // Click focus keeps both boxes out of the Tab order, while a click can still enter them and
    // leaving them still runs Edit4Exit.
    for (QLineEdit* b : {Edit4, Edit10})
        b->setFocusPolicy(Qt::ClickFocus);
    auto* date = new vui::DateEdit(form_);
    date->setObjectName(QStringLiteral("DTP1"));
    date->setDocumentDate(true);
    DTP1 = date;
    Edit3 = edit(form_, "Edit3");
    Edit1 = edit(form_, "Edit1");
}

void NewInvoiceBoxes::makePanel(const PanelBoxes& o)
{
    Panel1 = new QWidget(form_);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    cb11 = new QComboBox(Panel1);
    cb11->setObjectName(QStringLiteral("cb11"));
    CB22 = new QComboBox(Panel1);
    CB22->setObjectName(QStringLiteral("CB22"));
    CB22->hide();
    SE1 = edit(Panel1, "SE1");
    SE2 = edit(Panel1, "SE2", o.dateReadOnly);
    // A date that cannot be typed is passed over by Tab as well.
    if (o.dateReadOnly)
        SE2->setFocusPolicy(Qt::NoFocus);
    SE3 = edit(Panel1, "SE3");
    SE4 = edit(Panel1, "SE4");
    SE5 = edit(Panel1, "SE5", o.valueReadOnly);
    SE6 = edit(Panel1, "SE6");
    SE7 = edit(Panel1, "SE7", o.totalReadOnly);
    // CB22 holds the codes row for row with the names in cb11, so each change of name moves it
    // along; index -1 clears both choices.
    vui::connect(cb11, &QComboBox::currentIndexChanged, Panel1, [this](int i) { CB22->setCurrentIndex(i); });
}

void NewInvoiceBoxes::finishPanel(const QList<QPair<QString, QWidget*>>& boxes)
{
    // B2 is made here and not in makePanel, so that boxes a window adds to the panel in between
    // come before it in the Tab order.
    B2 = button(Panel1, "B2", QStringLiteral("اضافة"));
    auto* panel = new QGridLayout(Panel1);
    int col = 0;
    // Each caption sits in row 0 over its box in row 1. Eleven boxes take columns 0 to 10, which
    // leaves col at 11 for B2.
    for (const auto& [caption, box] : boxes) {
        panel->addWidget(new QLabel(caption, Panel1), 0, col);
        panel->addWidget(box, 1, col++);
    }
    panel->addWidget(B2, 1, col);
    Panel1->hide();
}

void NewInvoiceBoxes::makeMenu()
{
    PopupMenu1 = new QMenu(form_);
    N1 = PopupMenu1->addAction(QStringLiteral("بحث خدمات"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::Key_F3));
    N4 = PopupMenu1->addAction(QStringLiteral("الغاء الفوترة"));
    N4->setObjectName(QStringLiteral("N4"));
    N4->setShortcut(QKeySequence(Qt::Key_F9));
    Esc1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    Esc1->setObjectName(QStringLiteral("Esc1"));
    Esc1->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction* a : {N1, N4, Esc1}) {
        // The shortcuts work while the window or one of its children has the focus. For that the
        // actions must belong to the form too, as the menu alone would not offer them there.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        form_->addAction(a);
    }
    form_->setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(form_, &QWidget::customContextMenuRequested, form_,
                 [this](const QPoint& pos) { PopupMenu1->popup(form_->mapToGlobal(pos)); });
    // Only Esc1 gets a handler here; N1 and N4 are left to the window.
    vui::connect(Esc1, &QAction::triggered, form_, [this] { form_->Close(); });
}

QGridLayout* NewInvoiceBoxes::headLayout(QWidget* third, QWidget* currency)
{
    // Rows 0 to 2 are used, so a window can add its own from row 3. The layout comes back without
    // a parent and must be put into the window's layout. EE0 is not placed here: the window places
    // it or hides it.
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("الجهـــة"), form_), 0, 0);
    head->addWidget(EE1, 0, 1);
    head->addWidget(EE2, 0, 2);
    head->addWidget(third, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("رقم الفاتورة"), form_), 0, 4);
    head->addWidget(Edit4, 0, 5);
    head->addWidget(Edit10, 0, 6);
    head->addWidget(new QLabel(QStringLiteral("السادة"), form_), 1, 0);
    head->addWidget(Edit3, 1, 1, 1, 2);
    head->addWidget(new QLabel(QStringLiteral("التاريخ"), form_), 1, 4);
    head->addWidget(DTP1, 1, 5);
    head->addWidget(new QLabel(QStringLiteral("ملاحظات"), form_), 2, 0);
    head->addWidget(Edit1, 2, 1, 1, 2);
    head->addWidget(new QLabel(QStringLiteral("العملة"), form_), 2, 4);
    head->addWidget(currency, 2, 5);
    return head;
}

void NewInvoiceBoxes::headEnterOrder()
{
    vui::allowDigitsOnly(EE1);
    moveOnEnter(EE1, DTP1);
    moveOnEnter(DTP1, Edit3);
    moveOnEnter(Edit4, EE1);
    moveOnEnter(Edit10, EE1);
    moveOnEnter(cb11, SE1);
}

void NewInvoiceBoxes::connectSteps(const Buttons& b)
{
    // The lambdas call the virtual steps when the event comes, so the window's own versions run
    // although the wiring is done while it is being constructed. B2 must already exist, so
    // finishPanel comes first.
    vui::connect(b.typedLines, &QCheckBox::clicked, form_, [this] { CheckBox1Click(); });
    vui::connect(B2, &QPushButton::clicked, form_, [this] { B2Click(); });
    vui::connect(b.save, &QPushButton::clicked, form_, [this] { sBitBtn1Click(); });
    vui::connect(b.add, &QPushButton::clicked, form_, [this] { BitBtn1Click(); });
    vui::connect(b.exit, &QPushButton::clicked, form_, [this] { form_->Close(); });
    vui::connect(b.print, &QPushButton::clicked, form_, [this] { B3Click(); });
    vui::onExit(EE1, [this] { EE1Exit(); });
    vui::onExit(Edit4, [this] { Edit4Exit(); });
    vui::onExit(Edit10, [this] { Edit4Exit(); });
}

// ---------------------------------------------------------------- the steps

void NewInvoiceBoxes::showNextNumbers()
{
    // These numbers are a forecast for the customer in EE1; savedWantsPrint later replaces them
    // with the ones really taken.
    const NextNumbers n = nextInvoiceNumbers(context(), EE1->text());
    Edit4->setText(n.invno);
    Edit10->setText(n.subinvno);
}

void NewInvoiceBoxes::takeCustomer(QLineEdit* localNumber)
{
    if (EE1->text().trimmed().isEmpty())
        return;
    showNextNumbers();
    const std::optional<Customer> c = showCustomer(EE1, EE2, EE0);
    if (localNumber)
        localNumber->setText(c ? c->localId : QString());
}

void NewInvoiceBoxes::refuseUnknownCurrency(QComboBox* box, const QString& message, vui::MsgType type)
{
    // An empty box is accepted; the message comes only for text that equals no entry of the list.
    if (box->currentText().isEmpty() || box->findText(box->currentText(), Qt::MatchExactly) >= 0)
        return;
    vui::messageDlg(message, type, vui::mbOK);
    // In an editable box the text can differ from the chosen entry, so the index and the text are
    // reset separately.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

bool NewInvoiceBoxes::escapeCloses(QKeyEvent* event)
{
    // Shift is not tested, so Shift+Escape closes the window too. True tells the caller that the
    // key has been used.
    if (event->key() != Qt::Key_Escape || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    form_->Close();
    return true;
}

void NewInvoiceBoxes::showTypedPanel(bool shown, bool registeredOnly)
{
    if (!shown) {
        Panel1->hide();
        return;
    }
    cb11->clear();
    CB22->clear();
    for (const LineService& s : typedLineServices(context(), registeredOnly)) {
        // The code goes in before its name: the first name added to the empty cb11 becomes current
        // at once, and the handler from makePanel then moves CB22 to a row that must already be
        // there.
        CB22->addItem(s.code);
        cb11->addItem(s.name);
    }
    // Undoes that automatic choice, so the user has to pick a service himself.
    cb11->setCurrentIndex(-1);
    SE2->setText(vui::formatDate(context().serverNow().date()));
    Panel1->show();
}

void NewInvoiceBoxes::showLineTotal()
{
    // Empty boxes are filled visibly before they are read: a value of 100 with no services puts a
    // zero in SE6 and makes the total 100.
    for (QLineEdit* b : {SE5, SE6})
        if (b->text().trimmed().isEmpty())
            b->setText(zeroText());
    SE7->setText(shown(read(SE5) + read(SE6)));
}

int NewInvoiceBoxes::typedService() const
{
    // The code is read at the row of cb11, not at CB22's own current row. A code that is no number
    // also gives 0.
    return cb11->currentIndex() >= 0 ? CB22->itemText(cb11->currentIndex()).toInt() : 0;
}

void NewInvoiceBoxes::gatherTypedLine(TypedLineBoxes& l) const
{
    // SE2 and SE7 are not gathered: the date and the total of the panel are for display as far as
    // this step goes.
    l.srvcode = typedService();
    l.docno = SE1->text();
    l.paxname = SE3->text();
    l.description = SE4->text();
    l.amount = read(SE5);
    l.srvsmony = read(SE6);
}

bool NewInvoiceBoxes::typedLineRefused(core::Outcome<> r)
{
    return !vui::showOutcome(form_, r);
}

void NewInvoiceBoxes::typedLineAdded(const QList<QLineEdit*>& more)
{
    cb11->setCurrentIndex(-1);
    for (QLineEdit* b : {SE1, SE3, SE4, SE5, SE6, SE7})
        b->clear();
    for (QLineEdit* b : more)
        b->clear();
    SE2->setText(vui::formatDate(context().serverNow().date()));
    cb11->setFocus();
}

bool NewInvoiceBoxes::savedWantsPrint(qint64 invno, qint64 subinvno)
{
    // The saved numbers must be in the boxes before the question is answered, because
    // fillPrintHead reads them from there for the print.
    Edit4->setText(core::sixDigits(invno));
    Edit10->setText(subInvoiceText(subinvno));
    return vui::messageDlg(QStringLiteral("هل ترغب في طباعة الفاتورة"), vui::MsgType::Warning, vui::mbYesNo) ==
           vui::mrYes;
}

void NewInvoiceBoxes::showLoadedHead(const LoadedInvoice& inv, QComboBox* currency)
{
    Edit3->setText(inv.company);
    Edit1->setText(inv.remarks);
    DTP1->setDate(inv.xdate);
    // Setting the text does not run takeCustomer, which hangs on leaving the box. The name and the
    // running number therefore stay those of the saved invoice. Edit4 and EE0 are not touched.
    EE1->setText(QString::number(inv.custid));
    EE2->setText(inv.custname);
    // An invoice without a currency leaves the one now in the box.
    if (!inv.xcurr.isEmpty())
        currency->setEditText(inv.xcurr);
    Edit10->setText(subInvoiceText(inv.subinvno));
}

void NewInvoiceBoxes::fillPrintHead(InvoicePrintData& d, const QString& currency) const
{
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // function of the namespace.
    form::fillPrintHead(d, {Edit4, Edit10, DTP1, Edit3, EE1, EE2}, false);
    d.currency = currency;
    d.remarks = Edit1->text();
}

void NewInvoiceBoxes::gatherHead(TypedInvoiceHead& h, const QString& currency) const
{
    h.xdate = DTP1->date();
    h.custNo = EE1->text();
    h.custname = EE2->text();
    h.company = Edit3->text();
    h.remarks = Edit1->text();
    h.xcurr = currency;
    h.shownNumber = Edit4->text();
}

void NewInvoiceBoxes::clearHead(const QList<QLineEdit*>& more)
{
    // The date comes from the server's clock, not the workstation's. The number boxes and the
    // currency are left for the window to deal with.
    DTP1->setDate(context().serverNow().date());
    for (QLineEdit* b : {EE1, EE2, EE0, Edit1, Edit3})
        b->clear();
    for (QLineEdit* b : more)
        b->clear();
}

} // namespace invoicing::form
