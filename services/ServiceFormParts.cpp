#include "services/ServiceFormParts.h"

#include "platform/ui/Dialogs.h"
#include "shell/core/Money.h"
#include "shell/MF.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace services::formparts {

void selectFirst(QComboBox* box)
{
    box->setCurrentIndex(box->count() ? 0 : -1);
    box->setEditText(box->itemText(box->currentIndex()));
}

void focusAndDrop(QComboBox* box)
{
    box->setFocus();
    box->showPopup();
}

QDate serverDate()
{
    if (MF && MF->ServerDate.isValid())
        return MF->ServerDate.date();
    return MF ? MF->GetServerDateTime().date() : QDate::currentDate();
}

bool checkInList(QComboBox* box, const QString& message, bool emptyAllowed)
{
    const QString text = box->currentText();
    if (text.isEmpty() ? emptyAllowed : box->findText(text) >= 0) {
        if (!text.isEmpty())
            box->setCurrentIndex(box->findText(text));
        return true;
    }
    vui::messageDlg(message, vui::MsgType::Error, vui::mbOK);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    return false;
}

void emptyBoxes(QWidget* form, std::initializer_list<const QWidget*> keep)
{
    for (QLineEdit* box : form->findChildren<QLineEdit*>()) {
        if (qobject_cast<QComboBox*>(box->parentWidget()) || qobject_cast<QAbstractSpinBox*>(box->parentWidget()) ||
            std::find(keep.begin(), keep.end(), box) != keep.end())
            continue;
        box->clear();
    }
    for (QComboBox* box : form->findChildren<QComboBox*>()) {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->setEditText(QString());
    }
}

QString taxBoxText(const QString& text, const QString& zeroText)
{
    const QString t = text.trimmed().isEmpty() ? QStringLiteral("0") : text.trimmed();
    const auto amount = money::Amount::parse(t, money::placesOf(zeroText), {true, true});
    return amount ? amount->format(zeroText) : text;
}

void staffSignExit(QComboBox* box, const std::function<QString(const QString& sign)>& findStaff)
{
    const QString typed = box->currentText();
    if (typed.isEmpty())
        return;
    box->setEditText(typed.toUpper());
    const QString found = findStaff(typed.toUpper());
    if (!found.isEmpty()) {
        box->setToolTip(found);
        return;
    }
    vui::messageDlg(QStringLiteral("لا يوجد موظف اصدار بهذا الرمز"), vui::MsgType::Error, vui::mbOK);
    box->setToolTip(QString());
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

} // namespace services::formparts
