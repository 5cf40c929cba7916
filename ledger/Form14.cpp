/*
 * Gives administrators buttons that post missing customer ledger rows again, and one that opens
 * the test bench. Each button handler asks administrator() first, then leaves the work to the
 * repair functions and reports through showOutcome(). The name box is there for the operator to
 * read; no handler takes its customer from it.
 */
#include "ledger/Form14.h"

#include "platform/ui/Boxes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Rights.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/MF.h"
#include "ledger/core/LedgerRepair.h"
#include "shell/core/Text.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

vui::FormRef<TForm14> Form14;

TForm14::TForm14(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral("Form14"));
    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QFormLayout;
    layout->addLayout(boxes);
    Edit4 = new QLineEdit(this);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    vui::allowDigitsOnly(Edit4);
    boxes->addRow(QStringLiteral("رقم الجهة"), Edit4);
    Edit5 = new QLineEdit(this);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Edit5->setReadOnly(true);
    boxes->addRow(QStringLiteral("اسم الجهة"), Edit5);
    auto button = [&](const char* name, const QString& caption) { return vui::namedButton(this, name, caption, layout); };
    Button1 = button("Button1", QStringLiteral("ضيط القيمة الدائنة"));
    Button2 = button("Button2", QStringLiteral("hotel"));
    Button3 = button("Button3", QStringLiteral("insurance"));
    btnTestBench = button("btnTestBench", QStringLiteral("Form1"));
    layout->addStretch();

    vui::onExit(Edit4, [this] { Edit4Exit(); });
    // Moving the focus to Button1 also leaves the number box, so Enter sets off the name lookup as
    // well.
    vui::onEnter(Edit4, [this] { Button1->setFocus(); });
    vui::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    vui::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    vui::connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    vui::connect(btnTestBench, &QPushButton::clicked, this, [this] { btnTestBenchClick(); });
}

TForm14::~TForm14() = default;

// Shows the refusal itself, so callers just return on false. A main window that does not exist yet
// counts as no administrator.
bool TForm14::administrator()
{
    if (MF && MF->IsVantoroAdmin)
        return true;
    vui::messageDlg(vui::administratorOnlyText(), vui::MsgType::Error, vui::mbOK);
    return false;
}

void TForm14::Edit4Exit()
{
    // Cleared before the lookup, so that an unknown number does not stand beside the name of the
    // previous customer.
    Edit5->clear();
    const QString no = Edit4->text().trimmed();
    if (!vtext::isDigits(no))
        return;
    if (const auto c = repair::findCustomer(MF->context(), no.toLongLong()))
        Edit5->setText(c->name);
}

void TForm14::Button1Click()
{
    if (!administrator())
        return;
    // The customer is looked up again from the number, whatever the name box shows. Text that is
    // not all digits and a number nobody has both end in the same message.
    const QString no = Edit4->text().trimmed();
    const auto customer = vtext::isDigits(no) ? repair::findCustomer(MF->context(), no.toLongLong()) : std::nullopt;
    if (!customer) {
        vui::messageDlg(QStringLiteral("يجب تحديد الجهة بشكل صحيح"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    auto done = repair::repostReceipts(MF->context(), *customer);
    if (!vui::showOutcome(this, done))
        return;
    vui::showMessage(QStringLiteral("OK"));
}

void TForm14::Button2Click()
{
    if (!administrator())
        return;
    // The count is information and not a question: the posting follows once the message has been
    // shown, so this is no place to turn back.
    vui::showMessage(QString::number(repair::countHotelBookings(MF->context())));
    auto done = repair::postHotelBookings(MF->context());
    if (!vui::showOutcome(this, done))
        return;
    vui::showMessage(QStringLiteral("OK"));
}

// Goes through the same steps as Button2Click(), for insurance: count shown, posting, outcome.
void TForm14::Button3Click()
{
    if (!administrator())
        return;
    vui::showMessage(QString::number(repair::countInsurance(MF->context())));
    auto done = repair::postInsurance(MF->context());
    if (!vui::showOutcome(this, done))
        return;
    vui::showMessage(QStringLiteral("OK"));
}

void TForm14::btnTestBenchClick()
{
    // No else is needed, since administrator() has already told the operator why nothing opens.
    if (administrator())
        MF->OpenForm(QStringLiteral("TForm1"), true);
}
