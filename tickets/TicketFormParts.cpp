/*
 * Holds the behaviour that ticket windows have in common: closing by menu or Esc, keeping parallel
 * lists on one record, and building the letterhead. The list functions rest on one rule, that
 * index n means the same record in each list of a row. fillLists sets this up from a query,
 * keepInStep maintains it while the user picks, and pickTyped and emptyLists restore it after
 * typing.
 */
#include "tickets/TicketFormParts.h"

#include "platform/db/Db.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Guard.h"
#include "shell/core/CompanySettings.h"
#include "shell/core/Numbers.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <memory>

namespace tickets {

QMenu* closeMenu(vui::Form* form, QAction*& closeItem)
{
    auto* menu = new QMenu(form);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    closeItem = menu->addAction(QStringLiteral("اغلاق"));
    closeItem->setObjectName(QStringLiteral("Esc1"));
    closeItem->setShortcut(QKeySequence(Qt::Key_Escape));
    // Without this policy Qt does not emit customContextMenuRequested and the menu would not open.
    // The signal gives a position inside the window, while popup needs a screen position.
    form->setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(form, &QWidget::customContextMenuRequested, form,
                 [form, menu](const QPoint& pos) { menu->popup(form->mapToGlobal(pos)); });
    vui::connect(closeItem, &QAction::triggered, form, [form] { form->Close(); });
    return menu;
}

bool closeOnEsc(vui::Form* form, const QKeyEvent* event)
{
    // Shift is not tested, so Shift+Esc closes the window too.
    if (event->key() != Qt::Key_Escape || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    form->Close();
    return true;
}

void keepInStep(const QList<QComboBox*>& lists, UnknownPick unknown)
{
    if (unknown != UnknownPick::Own)
        for (QComboBox* box : lists)
            vui::onExit(box, [box, lists, number = unknown == UnknownPick::NumberFirst && box == lists.first()] {
                if (!pickTyped(box, lists))
                    vui::messageDlg(number ? QStringLiteral("هذا الرقم غير موجود")
                                           : QStringLiteral("هذا الاختيار غير موجود"),
                                    vui::MsgType::Error, vui::mbOK);
            });
    // One flag is shared by the handlers of the whole row. With lists A, B and C, a pick in A
    // moves B, whose own handler would then move A and C again; it finds the flag set and returns.
    auto moving = std::make_shared<bool>(false);
    for (QComboBox* from : lists)
        vui::connect(from, &QComboBox::currentIndexChanged, from, [from, lists, moving] {
            if (*moving)
                return;
            *moving = true;
            for (QComboBox* other : lists)
                if (other != from)
                    other->setCurrentIndex(from->currentIndex());
            *moving = false;
        });
}

void fillLists(const QList<QComboBox*>& lists, vdb::Query& q)
{
    for (QComboBox* l : lists) {
        QSignalBlocker block(l);
        l->clear();
    }
    // Reads on from the query's current row, so it must be open already and have at least as many
    // columns as there are lists.
    for (; !q.eof(); q.next())
        for (int i = 0; i < lists.size(); ++i)
            lists[i]->addItem(q.field(i).asString());
    for (QComboBox* l : lists) {
        QSignalBlocker block(l);
        l->setCurrentIndex(-1);
    }
}

void emptyLists(const QList<QComboBox*>& lists)
{
    for (QComboBox* l : lists) {
        QSignalBlocker block(l);
        l->setCurrentIndex(-1);
        l->setEditText(QString());
    }
}

bool pickTyped(QComboBox* box, const QList<QComboBox*>& twins)
{
    const QString text = box->currentText().trimmed();
    if (text.isEmpty())
        return true;
    // MatchFixedString compares the whole text without regard to case: "ab" finds "AB" but not
    // "ABC".
    const int at = box->findText(text, Qt::MatchFixedString);
    if (at < 0) {
        emptyLists(twins);
        return false;
    }
    box->setCurrentIndex(at);
    // If the box was already at this index, no change signal was sent, so the twins are checked
    // and moved here as well.
    for (QComboBox* t : twins)
        if (t->currentIndex() != at)
            t->setCurrentIndex(at);
    return true;
}

void fillCustomerLists(const QList<QComboBox*>& lists, vdb::Connection& company, int operatorLevel)
{
    vdb::Query q(company);
    q.add(QStringLiteral("SELECT AgencyID, Agency, GenAccNo FROM agencies"));
    if (operatorLevel < 2)
        q.add(QStringLiteral("WHERE isnotclient <> 1"));
    // The cast sorts by value, so 9 comes before 10; as text it would come after.
    q.add(QStringLiteral("ORDER BY CAST(AgencyID AS SIGNED)"));
    q.open();
    fillLists(lists, q);
}

void showSixDigits(QLineEdit* box)
{
    const QString t = box->text().trimmed();
    if (!t.isEmpty())
        box->setText(core::sixDigits(t.toLongLong()));
}

vrep::Letterhead companyLetterhead(const core::CompanySettings& s)
{
    static const double sizes[] = {16, 12, 8, 6};
    const QString arabic[] = {s.GenAT1, s.GenAT2, s.GenAT3, s.GenAT4};
    const QString arabicFonts[] = {s.GenAF1, s.GenAF2, s.GenAF3, s.GenAF4};
    const QString english[] = {s.GenET1, s.GenET2, s.GenET3, s.GenET4};
    const QString englishFonts[] = {s.GenEF1, s.GenEF2, s.GenEF3, s.GenEF4};
    vrep::Letterhead l;
    for (int i = 0; i < 4; ++i) {
        l.arabic.append({arabic[i], arabicFonts[i], sizes[i], true});
        l.english.append({english[i], englishFonts[i], sizes[i], true});
    }
    l.logo = vrep::logoFile({QStringLiteral("C:\\logo.bmp")});
    return l;
}

} // namespace tickets
