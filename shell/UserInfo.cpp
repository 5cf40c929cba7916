/*
 * Completes an operator's profile: the number typed in E1 is looked up for the name shown in E2,
 * then phone, mail address and mail password are saved through login::SaveProfile on the main
 * window's MyConnection2. The constructor builds the widgets and ties Enter and the buttons to the
 * handlers. SB1Click depends on an earlier E1Enter, since an empty E2 stops the save. A successful
 * save closes the form; a refused or failed one leaves it open with its entries. ShowUserInfoModal
 * runs the form, together with the test driver when one is set.
 */
#include "shell/UserInfo.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/Login.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/core/MailSecrets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

vui::FormRef<TUserInfo> UserInfo;
std::function<void(TUserInfo&)> TUserInfo::modalDriver;

namespace {

} // namespace

TUserInfo::TUserInfo(TMF* mainWindow, QWidget* parent) : vui::Form(parent), mf_(mainWindow)
{
    setObjectName(QStringLiteral("UserInfo"));
    setWindowTitle(QStringLiteral("تحديث بيانات المشغلين"));
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::WindowStaysOnTopHint);

    auto box = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    E1 = box("E1", 4);
    E2 = box("E2", 50);
    E2->setReadOnly(true);
    E3 = box("E3", 20);
    E3->setToolTip(QStringLiteral("يجب ان يكون رقم النقال يبدأ بـ 09"));
    E4 = box("E4", 50);
    E4->setToolTip(QStringLiteral("يجب ادخال بريد الكتروني صحيح لاسنعماله في المراسلات وتفعيل الحساب"));
    E5 = box("E5", mailsecrets::kTypedPasswordMax);
    E5->setEchoMode(QLineEdit::Password);
    E5->setToolTip(QStringLiteral("كلمة المرور الخاصة بالبريد الالكتروني "));

    auto label = [this](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Label1 = label("Label1", QStringLiteral("اســـم المشغــل"));
    Label2 = label("Label2", QStringLiteral("رقم الهاتف النقال"));
    Label3 = label("Label3", QStringLiteral("البريد الالكتروني"));
    Label4 = label("Label4", QStringLiteral("كلمة المرور البريد"));

    SB1 = new QPushButton(QStringLiteral("حفظ"), this);
    SB1->setObjectName(QStringLiteral("SB1"));
    SB2 = new QPushButton(QStringLiteral("اغلاق"), this);
    SB2->setObjectName(QStringLiteral("SB2"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    auto* who = new QHBoxLayout;
    E1->setMaximumWidth(60);
    who->addWidget(E1);
    who->addWidget(E2, 1);
    grid->addLayout(who, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(E3, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(E4, 2, 1);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(E5, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SB1);
    buttons->addWidget(SB2);
    grid->addLayout(buttons, 4, 0, 1, 2);
    setTabOrder(E1, E2);
    setTabOrder(E2, E3);
    setTabOrder(E3, E4);
    setTabOrder(E4, E5);
    setTabOrder(E5, SB1);
    setTabOrder(SB1, SB2);
    resize(460, 200);

    // This limits the characters only; the number as a whole is tested by MobileNumberValid when
    // saving.
    vui::allowDigitsOnly(E3);
    // Enter walks the form: E1 moves on to E2 only when the operator is found, E2 to E4 pass the
    // focus along, and E5 saves just as SB1 does.
    vui::onEnter(E1, [this] { E1Enter(); });
    vui::onEnter(E2, [this] { E3->setFocus(); });
    vui::onEnter(E3, [this] { E4->setFocus(); });
    vui::onEnter(E4, [this] { E5->setFocus(); });
    vui::onEnter(E5, [this] { SB1Click(); });
    vui::connect(SB1, &QPushButton::clicked, this, [this] { SB1Click(); });
    vui::connect(SB2, &QPushButton::clicked, this, [this] { SB2Click(); });
}

TUserInfo::~TUserInfo() = default;

void TUserInfo::E1Enter()
{
    if (E1->text().isEmpty())
        return;
    const std::optional<QString> name = login::OperatorName(mf_->MyConnection2, E1->text());
    // Emptying both boxes keeps the name of an earlier lookup from standing beside an unknown
    // number, and SB1Click does nothing while either is empty.
    if (!name) {
        vui::messageDlg(QStringLiteral("لا يوجد مشغل بهذا الرقم"), vui::MsgType::Error, vui::mbOK);
        E1->clear();
        E2->clear();
        return;
    }
    E2->setText(*name);
    E2->setFocus();
}

void TUserInfo::SB1Click()
{
    // E5 is left out of this test, so an empty mail password still reaches SaveProfile. The return
    // is silent.
    if (E1->text().isEmpty() || E2->text().isEmpty() || E3->text().isEmpty() || E4->text().isEmpty())
        return;
    if (!login::MobileNumberValid(E3->text())) {
        vui::messageDlg(QStringLiteral("رقم الهاتف النقال غير صحيح"), vui::MsgType::Error, vui::mbOK);
        E3->setFocus();
        return;
    }
    core::Outcome<> saved;
    try {
        // Failure comes in two ways: an exception goes to the program's handler, a refusal comes
        // back in the outcome for showOutcome. Neither gets as far as the clearing and Close
        // below.
        saved = login::SaveProfile(mf_->MyConnection2, E1->text(), E3->text(), E4->text(), GetPCName(), E5->text());
    } catch (const std::exception& e) {
        TMF::ApplicationException(e);
        return;
    }
    if (!vui::showOutcome(this, saved))
        return;
    vui::messageDlg(QStringLiteral("تم تحديث بيانات  هذا المشغل بنجاح"), vui::MsgType::Information, vui::mbOK);
    E1->clear();
    E2->clear();
    E3->clear();
    E4->clear();
    Close();
}

void TUserInfo::SB2Click() { Close(); }

// Alt is tested as one bit among the modifiers, so Alt+Shift+F4 matches as well as plain Alt+F4.
bool TUserInfo::FormKeyDown(QKeyEvent* event)
{
    // The form is left by its buttons only.
    return event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier);
}

int ShowUserInfoModal(TUserInfo* form)
{
    // The timer has to be queued before ShowModal, which returns only after the modal loop ends;
    // with no delay it fires once events are processed.
    if (TUserInfo::modalDriver) {
        QPointer<TUserInfo> f(form);
        QTimer::singleShot(0, form, [f] {
            if (!f || !f->inModalLoop())
                return;
            TUserInfo::modalDriver(*f);
            // The driver may have closed or destroyed the form, so the guarded pointer is tested
            // again before use.
            if (f && f->isVisible())
                f->SB2Click();
        });
    }
    return form->ShowModal();
}
