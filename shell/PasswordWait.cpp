/*
 * Checks a password in three steps: takeTurn counts the attempt and gives the seconds to wait,
 * countDown passes them in a local event loop, and checkTurn compares the password. The order
 * matters, as an attempt abandoned during the wait has then already been counted. Because events
 * run during the wait, the form can be closed or deleted under the code, so countDown watches it
 * through a QPointer.
 */
#include "shell/PasswordWait.h"

#include "platform/ui/Application.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace shell {

QString passwordWaitText(int seconds)
{
    return QStringLiteral("محاولات دخول خاطئة: يتم التحقق من كلمة المرور بعد %1 ثانية").arg(seconds);
}

QLabel* makePasswordWaitLabel(QWidget* form)
{
    auto* label = new QLabel(form);
    label->setObjectName(QStringLiteral("lblWait"));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel { color: #b00000; }"));
    label->hide();
    return label;
}

namespace {

// Waits `seconds` with the event loop running, the form's inputs closed and
// the seconds left shown; false when the form went meanwhile.
bool countDown(QWidget* form, int seconds, const QList<QWidget*>& stayOpen)
{
    QPointer<QWidget> alive(form);
    QList<QPointer<QWidget>> closed;
    const auto inputs = form->findChildren<QWidget*>();
    for (QWidget* w : inputs) {
        const bool input = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                           qobject_cast<QComboBox*>(w);
        // Only inputs that are enabled now are closed and remembered, so one disabled beforehand
        // stays so afterwards. A button inside a line edit is skipped, since it follows the edit's
        // own state.
        if (input && w->isEnabled() && !stayOpen.contains(w) && !qobject_cast<QLineEdit*>(w->parentWidget())) {
            w->setEnabled(false);
            closed << w;
        }
    }
    auto* label = form->findChild<QLabel*>(QStringLiteral("lblWait"));
    int left = seconds;
    if (label) {
        label->setText(passwordWaitText(left));
        label->show();
    }
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(1000);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // The decrement comes last, so it runs only while the form is still there. With 3 seconds
        // the line shows 3, 2, 1 and the third tick ends the loop.
        if (!alive || !alive->isVisible() || vui::terminated() || --left <= 0) {
            loop.quit();
            return;
        }
        if (label)
            label->setText(passwordWaitText(left));
    });
    tick.start();
    loop.exec();
    // Leave before touching the label: it is a raw pointer to a child that went with the form.
    if (!alive || vui::terminated())
        return false;
    if (label)
        label->hide();
    for (const QPointer<QWidget>& w : closed)
        if (w)
            w->setEnabled(true);
    // A form that was only hidden has its inputs opened again, but still counts as closed.
    return alive->isVisible();
}

} // namespace

// An empty result can mean that the form is already deleted, so the caller must test it before
// using the form.
std::optional<passwords::Check> checkPasswordOnForm(QWidget* form, vdb::Connection& ops, const QString& userid,
                                                    const QString& password, const QList<QWidget*>& stayOpen)
{
    const std::optional<int> wait = passwords::takeTurn(ops, userid);
    if (!wait)
        return passwords::Check::NoSuchOperator;
    if (*wait > 0) {
        // A set override replaces the countdown altogether, and the password check follows it
        // directly.
        if (passwords::waitOverride())
            passwords::waitOverride()(*wait);
        else if (!countDown(form, *wait, stayOpen))
            return std::nullopt;
    }
    return passwords::checkTurn(ops, userid, password);
}

} // namespace shell
