/*
 * Builds a dialog that turns a typed administrator account and a new name into a database on the
 * company server. Its connection is optional preparation: listing the existing databases opens it,
 * and creating reuses it when it still belongs to the typed account, or else opens it itself. The
 * name is checked first, then the account, and only then does newdb::createDatabase run. Once that
 * returns, the password is forgotten and the connection closed, so another creation needs the
 * password typed again. The connecting, forgetting and box-building steps are free functions that
 * take the connection and boxes as arguments, so they do not depend on this dialog.
 */
#include "shell/Portfolio.h"

#include "platform/ui/Boxes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/core/NewDatabase.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TPortfolio> Portfolio;

namespace {

// A database error gives the text it carries in message(); for another exception what() is read as
// UTF-8, so non-Latin text survives.
QString errorText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const vdb::DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

} // namespace

TPortfolio::TPortfolio(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Portfolio"));
    setWindowTitle(QStringLiteral("انشاء جهة او سنة مالية جديدة"));

    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QFormLayout;
    layout->addLayout(boxes);

    // Sets edtUser and edt1 through reference parameters. The two pointers have no value before
    // this call, so nothing may use them earlier.
    addAdministratorBoxes(this, boxes, edtUser, edt1);

    CCB1 = new QComboBox(this);
    CCB1->setObjectName(QStringLiteral("CCB1"));
    // Only a listed name can be picked here; a new name is typed into EE2.
    CCB1->setEditable(false);
    boxes->addRow(QStringLiteral("الجهة المراد نسخ البيانات منها"), CCB1);

    EE2 = latinBox(this, "EE2");
    EE2->setMaxLength(64);
    boxes->addRow(QStringLiteral("اسم قاعدة البيانات الجديدة"), EE2);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](const char* name, const QString& caption) { return vui::namedButton(this, name, caption, buttons); };
    SB1 = button("SB1", QStringLiteral("انشاء اتصال"));
    SB2 = button("SB2", QStringLiteral("قاعدة بيانات جديدة"));
    SB3 = button("SB3", QStringLiteral("خروج"));
    layout->addStretch();

    vui::connect(SB1, &QPushButton::clicked, this, [this] { SB1Click(); });
    vui::connect(SB2, &QPushButton::clicked, this, [this] { SB2Click(); });
    vui::connect(SB3, &QPushButton::clicked, this, [this] { SB3Click(); });
    // activated comes from the operator's choice, not from filling the list, so SB1Click does not
    // overwrite EE2 when it adds the names.
    vui::connect(CCB1, &QComboBox::activated, this, [this](int) { CCB1Exit(); });
    // Leaving the list also copies its current entry. After filling, the first entry is current
    // without having been picked, so tabbing through the list puts that name into EE2.
    vui::onExit(CCB1, [this] { CCB1Exit(); });
    vui::onEnter(CCB1, [this] { EE2->setFocus(); });
}

// edt1 still exists here: Qt deletes child widgets in the base destructor, which runs after this
// body.
TPortfolio::~TPortfolio() { forgetPassword(); }

// Both boxes are checked before the connection is touched, so an empty account or password leaves
// an open connection as it was. Server, port and charset come from the company connection; only
// the account, password and database differ.
bool connectAsAdministrator(vdb::Connection& connection, QLineEdit* user, QLineEdit* password,
                            const QString& database)
{
    const QString account = user->text().trimmed();
    if (account.isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد حساب مدير قاعدة البيانات"), vui::MsgType::Warning, vui::mbOK);
        user->setFocus();
        return false;
    }
    if (password->text().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد كلمة مرور مدير قاعدة البيانات"), vui::MsgType::Warning, vui::mbOK);
        password->setFocus();
        return false;
    }
    const vdb::Connection& company = companyConnection();
    // Closed before its settings change, so that open() starts a session under the new account
    // instead of meeting the old one.
    connection.close();
    connection.server = company.server;
    connection.port = company.port;
    connection.charset = company.charset;
    connection.userName = account;
    // Unlike the account, the password is not trimmed: spaces may belong to it.
    connection.password = password->text();
    connection.database = database;
    try {
        connection.open();
    } catch (const std::exception& e) {
        // Forgotten before the message is shown, so the password does not stay in the box while
        // the dialog waits. The operator must type it again to retry.
        forgetAdministratorPassword(connection, password);
        vui::messageDlg(QStringLiteral("فشل في الاتصال — ") + errorText(e), vui::MsgType::Error, vui::mbOK);
        return false;
    }
    return true;
}

QLineEdit* latinBox(QWidget* form, const char* name)
{
    auto* e = new QLineEdit(form);
    e->setObjectName(QLatin1String(name));
    vui::onFocusIn(e, [e] { Convert_To_English(e); });
    return e;
}

void addAdministratorBoxes(QWidget* form, QFormLayout* boxes, QLineEdit*& user, QLineEdit*& password)
{
    user = latinBox(form, "edtUser");
    // The administrator's account that the program's own server setup
    // makes (scripts/db); an agency's own server may name another.
    user->setText(QStringLiteral("vantoro_admin"));
    boxes->addRow(QStringLiteral("حساب مدير قاعدة البيانات"), user);
    password = latinBox(form, "edt1");
    password->setEchoMode(QLineEdit::Password);
    boxes->addRow(QStringLiteral("كلمة المرور"), password);
}

// `password` may be null; then only the connection is closed and cleared.
void forgetAdministratorPassword(vdb::Connection& connection, QLineEdit* password)
{
    connection.close();
    connection.password.fill(QLatin1Char('\0'));
    connection.password.clear();
    if (password)
        password->clear();
}

bool TPortfolio::connectAsAdministrator()
{
    // The leading :: picks the free function; information_schema is present on a MySQL server
    // whether or not a company database exists yet.
    return ::connectAsAdministrator(MyConnection2, edtUser, edt1, QStringLiteral("information_schema"));
}

void TPortfolio::forgetPassword() { forgetAdministratorPassword(MyConnection2, edt1); }

void TPortfolio::SB1Click()
{
    if (!connectAsAdministrator())
        return;
    // The names are read before the box is cleared, so an error while reading leaves the earlier
    // list in place. Clearing then keeps a second click from doubling the entries. The connection
    // stays open for SB2Click.
    const QStringList names = newdb::companyDatabases(MyConnection2);
    CCB1->clear();
    CCB1->addItems(names);
    vui::messageDlg(QStringLiteral("تم تأسيس الاتصال بنجاح"), vui::MsgType::Information, vui::mbOK);
}

void TPortfolio::SB2Click()
{
    // The name is checked before anything reaches the server.
    const QString name = EE2->text().trimmed();
    const newdb::NameCheck check = newdb::checkName(name);
    if (check != newdb::NameCheck::Ok) {
        vui::messageDlg(newdb::nameMessage(check), vui::MsgType::Error, vui::mbOK);
        EE2->setFocus();
        return;
    }
    // A connection opened for the list under another account than the one
    // typed now is not the one to create with: the typed account connects.
    if (MyConnection2.connected() && MyConnection2.userName != edtUser->text().trimmed())
        MyConnection2.close();
    // A connection left open by SB1Click is reused without reading the password box again.
    if (!MyConnection2.connected() && !connectAsAdministrator())
        return;

    newdb::Request request;
    request.name = name;
    request.programAccount = newdb::currentAccount(companyConnection());
    // The program's own account may not set the audit trail's triggers nor
    // make the stored routines, and may not drop what it began: with it the
    // creation would stop halfway and leave a database nobody at the
    // workstations can remove. It is refused before anything is made.
    if (newdb::sameUser(newdb::currentAccount(MyConnection2), request.programAccount)) {
        // This also closes the connection, so the next click connects with whatever account is
        // typed then.
        forgetPassword();
        vui::messageDlg(ProgramAccountRefusal(), vui::MsgType::Error, vui::mbOK);
        edtUser->setFocus();
        return;
    }
    request.scriptsDir = newdb::scriptsDir();
    request.operatorsDatabase = operatorsConnection().database;
    const newdb::Outcome outcome = newdb::createDatabase(MyConnection2, request);
    forgetPassword();

    if (outcome.created) {
        // The new name joins the list unless it is already there, so it can be the starting point
        // for the next one.
        if (CCB1->findText(outcome.name) < 0)
            CCB1->addItem(outcome.name);
        vui::messageDlg(outcome.report(), vui::MsgType::Information, vui::mbOK);
    } else {
        // The focus returns to the name only for a refusal with no steps reported; a creation that
        // got further leaves it alone.
        vui::messageDlg(outcome.report(), vui::MsgType::Error, vui::mbOK);
        if (!outcome.refusal.isEmpty() && outcome.steps.isEmpty())
            EE2->setFocus();
    }
}

QString TPortfolio::ProgramAccountRefusal()
{
    return QStringLiteral("لا تنشأ قاعدة بيانات بحساب البرنامج الذي تعمل به الاجهزة: ادخل حساب مدير قاعدة "
                          "البيانات وكلمة مروره");
}

void TPortfolio::SB3Click() { Close(); }

void TPortfolio::CCB1Exit()
{
    // With an empty list the index is -1 and a name already typed in EE2 is kept.
    if (CCB1->currentIndex() >= 0)
        EE2->setText(CCB1->currentText());
}
