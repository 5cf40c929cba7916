/*
 * Shared box handling for the service forms: refusing list texts, emptying boxes, formatting
 * taxes, and describing the route-and-tax panel and carrying out its OK. The functions keep no
 * state between calls and work on the widgets handed to them. routeBoxes and taxBoxes merely
 * describe boxes, which the form then builds; routeName gives the names to fetch the route boxes
 * by. Once the panel is filled, takeRoutePanel moves its route and tax total to the price boxes
 * and tells the form whether to price again.
 */
#include "services/ServiceFormParts.h"

#include "platform/clock/Clock.h"
#include "platform/ui/Dialogs.h"
#include "shell/core/Money.h"
#include "shell/MF.h"

#include <QAbstractSpinBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

namespace services::formparts {

void selectFirst(QComboBox* box)
{
    // An empty list gives index -1, whose item text is empty, so the box ends blank instead of
    // keeping the refused text.
    box->setCurrentIndex(box->count() ? 0 : -1);
    box->setEditText(box->itemText(box->currentIndex()));
}

void focusAndDrop(QComboBox* box, bool highlightFirst)
{
    box->setFocus();
    box->showPopup();
    // A list that has nothing chosen yet opens on its first item, so that
    // Enter takes it instead of leaving the box empty.
    if (highlightFirst && box->currentIndex() < 0 && box->count() > 0)
        box->view()->setCurrentIndex(box->model()->index(0, box->modelColumn()));
}

QDate serverDate()
{
    // Without a main window, or before it holds a valid date, the clock's server time is used
    // instead.
    if (MF && MF->ServerDate.isValid())
        return MF->ServerDate.date();
    return vclock::serverNow().date();
}

bool checkInList(QComboBox* box, const QString& message, bool emptyAllowed)
{
    const QString text = box->currentText();
    // The match is exact and case-sensitive: "adt" is refused where the list holds "ADT", so
    // callers upper-case such texts first.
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
        // findChildren descends through the whole form and also meets the inner editors of lists
        // and date boxes. Clearing one of those here would wipe its text behind its owner's back.
        if (qobject_cast<QComboBox*>(box->parentWidget()) || qobject_cast<QAbstractSpinBox*>(box->parentWidget()) ||
            std::find(keep.begin(), keep.end(), box) != keep.end())
            continue;
        box->clear();
    }
    for (QComboBox* box : form->findChildren<QComboBox*>()) {
        // Handlers on a list's index change stay silent, so hidden twin lists do not follow; being
        // children of the form, they are emptied by this same loop.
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

namespace {
const char* const kRouteNames[12] = {"xR1", "xR2", "xR3", "xR4", "xR5", "xR6",
                                     "xR7", "xR8", "xR9", "xR10", "xR11", "xR12"};
} // namespace

QString routeName(int index)
{
    return QLatin1String(kRouteNames[index]);
}

QList<vui::BoxSpec> routeBoxes(vui::BoxKind kind, int width)
{
    QList<vui::BoxSpec> boxes;
    // Two rows of six: i = 7 is xR8 in row 1, column 1, and leads to xR9. Only the first box
    // carries the caption.
    for (int i = 0; i < 12; ++i)
        boxes.append({kRouteNames[i], i == 0 ? QStringLiteral("المسار") : QString(), kind, i / 6, i % 6, 1, width,
                      i < 11 ? kRouteNames[i + 1] : "xcb1", vui::KeyFilter::None, 3});
    return boxes;
}

QList<vui::BoxSpec> taxBoxes(int r)
{
    using vui::BoxKind;
    using vui::KeyFilter;
    // Enter goes from xe5 to xe7 and xe77, passing over the total xe6. With r = 3 the taxes fill
    // rows 3 and 4, the buttons row 5.
    return {
        {"xe1",  QStringLiteral("WV"),  BoxKind::Edit, r,     0, 1, 70, "xe2", KeyFilter::Decimal},
        {"xe2",  QStringLiteral("YR"),  BoxKind::Edit, r,     1, 1, 70, "xe3", KeyFilter::Decimal},
        {"xe3",  QStringLiteral("YQ"),  BoxKind::Edit, r,     2, 1, 70, "xe4", KeyFilter::Decimal},
        {"xe4",  QStringLiteral("XT"),  BoxKind::Edit, r,     3, 1, 70, "xe5", KeyFilter::Decimal},
        {"xe5",  QStringLiteral("LY"),  BoxKind::Edit, r + 1, 0, 1, 70, "xe7", KeyFilter::Decimal},
        {"xe7",  QStringLiteral("CP"),  BoxKind::Edit, r + 1, 1, 1, 70, "xe77", KeyFilter::Decimal},
        {"xe77", QStringLiteral("PE"),  BoxKind::Edit, r + 1, 2, 1, 70, nullptr, KeyFilter::Decimal},
        {"xe6",  QStringLiteral("Tax"), BoxKind::Edit, r + 1, 3, 1, 70, nullptr, KeyFilter::None, 0, true},
        {"SpeedButton2", QStringLiteral("OK"), BoxKind::Button, r + 2, 0},
        {"SpeedButton3", QStringLiteral("?"),  BoxKind::Button, r + 2, 1},
    };
}

bool takeRoutePanel(bool ticket, const QString& route, const QLineEdit* taxTotal, QLineEdit* vendorTaxes,
                    QLineEdit* description, const QString& zeroText)
{
    description->setReadOnly(ticket);
    if (ticket)
        description->setText(route);
    else
        description->clear();
    // This compares texts, not numbers: the caller must have written the total in the format of
    // zeroText, or "0" against "0.000" would count as a tax.
    if (ticket && taxTotal->text() != zeroText) {
        vendorTaxes->setText(taxTotal->text());
        vendorTaxes->setReadOnly(true);
        return true;
    }
    vendorTaxes->setText(zeroText);
    return false;
}

} // namespace services::formparts
