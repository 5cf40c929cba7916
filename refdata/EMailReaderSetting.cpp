/*
 * Builds the four boxes of a ticket mailbox and stores what is typed in them. B1Click carries the
 * whole save as a run of checks: the operator's level, blank boxes, the port, the column lengths.
 * After these the address decides the way: one that exists is changed after a Yes, a new one is
 * added. Both writes give back a SaveResult, so a level or length refusal can still come from the
 * write itself and is shown there too.
 */
#include "refdata/EMailReaderSetting.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/core/RefLists2.h"
#include "shell/MF.h"
#include "shell/RefListForm.h"
#include "shell/core/MailAccounts.h"
#include "shell/core/MailSecrets.h"

#include <QFormLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TEMailReaderSetting> EMailReaderSetting;

namespace {

// The object name repeats the member's name. The length limit cuts pasted text as well as typed
// text, so edt2 with its 6 characters can hold 999999 but not 1000000.
QLineEdit* box(QWidget* parent, const char* name, int maxLength)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QLatin1String(name));
    b->setMaxLength(maxLength);
    return b;
}

} // namespace

TEMailReaderSetting::TEMailReaderSetting(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("EMailReaderSetting"));
    setWindowTitle(QStringLiteral("Email Ticket Reader"));
    setLeftToRight();
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    edt0 = box(this, "edt0", 50);
    edt1 = box(this, "edt1", 40);
    edt2 = box(this, "edt2", 6);
    // The limit comes from mailsecrets, so the allowed password length is set there and not in
    // this form.
    edt3 = box(this, "edt3", mailsecrets::kTypedPasswordMax);
    edt3->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Email Receive Ticket"), edt0);
    form->addRow(QStringLiteral("EMail IMAP Server"), edt1);
    form->addRow(QStringLiteral("Port"), edt2);
    form->addRow(QStringLiteral("Email Password"), edt3);

    B1 = new QPushButton(QStringLiteral("Save"), this);
    B1->setObjectName(QStringLiteral("B1"));
    B2 = new QPushButton(QStringLiteral("Close"), this);
    B2->setObjectName(QStringLiteral("B2"));
    auto* row = new QHBoxLayout;
    row->addWidget(B1);
    row->addWidget(B2);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();

    vui::allowDigitsOnly(edt2);
    for (QLineEdit* b : {edt0, edt1, edt2, edt3})
        reflist::englishBox(b);
    reflist::enterMovesOn({edt0, edt1, edt2, edt3, B1});

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
}

TEMailReaderSetting::~TEMailReaderSetting() = default;

namespace {

// Set once at program start; shown both by the first check in B1Click and for a BelowAdministrator
// result.
const QString kAdministratorOnly = mailaccounts::ticketMailboxRefusal();

} // namespace

void TEMailReaderSetting::B1Click()
{
    // The mailbox takes in the whole installation's tickets: an operator
    // below the administrator changes nothing of it.
    const core::Context& ctx = mainContext();
    if (!mailreaders::keeps(ctx)) {
        reflist::showError(kAdministratorOnly);
        return;
    }
    const struct {
        QLineEdit* box;
        const char16_t* message;
    } required[] = {
        {edt0, u"يجب تحديد البريد الالكتروني  بصورة صحيحة"},
        {edt1, u"يجب تحديد البيان بصورة صحيحة"},
        {edt2, u"يجب تحديد المنفذ بصورة صحيحة"},
        {edt3, u"يجب تحديد كلمة المرور  بصورة صحيحة"},
    };
    // Boxes are tried from edt0 to edt3 and the first blank one ends the save, so one message
    // shows at a time. The text is trimmed for the test, so spaces alone count as blank.
    for (const auto& r : required) {
        if (r.box->text().trimmed().isEmpty()) {
            reflist::showError(QString::fromUtf16(r.message));
            r.box->setFocus();
            return;
        }
    }
    // A port pasted with other characters gets past no key filter here.
    if (!reflist::toNumber(edt2->text(), 999999)) {
        reflist::showError(QStringLiteral("يجب تحديد المنفذ بصورة صحيحة"));
        edt2->setFocus();
        return;
    }
    vdb::Connection& operators = operatorsConnection();
    // The values must keep the order address, host, port, password: all four are strings, so a
    // swap would still compile.
    const mailreaders::Mailbox mailbox{edt0->text(), edt1->text(), edt2->text(), edt3->text()};
    // A text longer than its column is named with its box before anything
    // is asked or written.
    const auto tooLong = [&] {
        // Gives true once a refusal has been shown. It runs before the save and again on a TooLong
        // result, so both cases show the same text and move to the same box.
        std::optional<core::Outcome<>> r = mailreaders::tooLong(operators, mailbox);
        if (!r)
            return false;
        // The refusal names the column; the form's boxes are named otherwise.
        vui::OutcomeStyle style;
        style.focus = false;
        vui::showOutcome(this, *r, style);
        const QHash<QString, QLineEdit*> boxes{
            {QStringLiteral("xmail"), edt0}, {QStringLiteral("ximap"), edt1},
            {QStringLiteral("xport"), edt2}, {QStringLiteral("xpassword"), edt3}};
        // A column missing from the map gives a null pointer, and the focus is then left alone.
        if (QLineEdit* box = boxes.value(r->focus))
            box->setFocus();
        return true;
    };
    if (tooLong())
        return;
    // The address is the key: it alone decides between a change and an add. Any answer other than
    // Yes leaves the stored mailbox untouched.
    if (mailreaders::exists(operators, mailbox.xmail)) {
        if (vui::messageDlg(QStringLiteral("هذا البريد موجود سابقاً، هل ترغب في تعديل بياناته"),
                            vui::MsgType::Error, vui::mbYesNo)
            != vui::mrYes) {
            reflist::showError(QStringLiteral("هذا المستخدم موجود سابقاً"));
            return;
        }
        // A confirmed change ends inside this branch, so the boxes keep their texts; the clearing
        // further down belongs to an add.
        switch (mailreaders::modify(operators, ctx, mailbox)) {
        case mailreaders::SaveResult::BelowAdministrator:
            reflist::showError(kAdministratorOnly);
            break;
        case mailreaders::SaveResult::TooLong:
            tooLong();
            break;
        case mailreaders::SaveResult::Saved:
        case mailreaders::SaveResult::NotSaved:
            break;
        }
        return;
    }
    // Saved is the one result that leaves the switch; the others return with the boxes still
    // filled, ready to be corrected.
    switch (mailreaders::add(operators, ctx, mailbox)) {
    case mailreaders::SaveResult::Saved:
        break;
    case mailreaders::SaveResult::NotSaved:
        reflist::showError(QStringLiteral("هذا المستخدم موجود سابقاً"));
        return;
    case mailreaders::SaveResult::BelowAdministrator:
        reflist::showError(kAdministratorOnly);
        return;
    case mailreaders::SaveResult::TooLong:
        tooLong();
        return;
    }
    reflist::showDone(QStringLiteral("تمت الاضافة بنجاح"));
    for (QLineEdit* b : {edt0, edt1, edt2, edt3})
        b->clear();
    edt0->setFocus();
}

void TEMailReaderSetting::B2Click() { Close(); }
