/*
 * Supplies the shared pieces of the claim windows: the printed claim letter, the customer lists,
 * and the wiring of the boxes and the popup menu. The functions keep no state of their own and
 * work on the widgets and values the caller passes in. The customer's number and name boxes are
 * treated as one pair throughout, filled from one query and then kept in step.
 */
#include "settlements/ClaimFormParts.h"

#include "cash/ListFormParts.h"
#include "platform/db/Db.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"
#include "shell/ReportWindow.h"
#include "tickets/TicketFormParts.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

namespace claims {

vrep::Report claimLetterReport(const ClaimLetter& l)
{
    vrep::DocumentFrame f;
    f.title = QStringLiteral("مطالبة رقم ") + l.number;
    f.letterhead = l.letterhead;
    f.heading = [l](vrep::Band& b) {
        const double w = b.width();
        // Starts 4 below what the band already holds, so the fixed positions that follow do not
        // cover it.
        double y = b.height() + 4;
        const vrep::Style bold{.size = 12, .bold = true};
        auto pair = [&](const QString& caption, const QString& value) {
            b.text(QRectF(0, y, 30, 7), caption, bold);
            b.text(QRectF(30, y, w - 30, 7), value);
            y += 7;
        };
        pair(QStringLiteral("مطالبة رقم"), vrep::ltr(l.number));
        pair(QStringLiteral("الســادة"), l.addressee);
        pair(QStringLiteral("رقم الحساب"), vrep::ltr(l.account));
        pair(QStringLiteral("تاريخ المطالبة"), vrep::ltr(l.date));
        y += 2;
        b.text(QRectF(0, y, 40, 7), QStringLiteral("بعد التحيــــــة"), bold);
        b.text(QRectF(40, y, 20, 7), QStringLiteral("،،،"), bold);
        y += 8;
        b.text(QRectF(0, y, w, 7), l.intro, {.size = 11, .bold = true});
        y += 7;
        if (!l.remarks.isEmpty())
            b.text(QRectF(0, y, w, 7), l.remarks, {.wrap = true});
        // Leaves room for the 7-high remarks line plus 2, even when there are no remarks. From the
        // starting y the lines above add 28 + 2 + 8 + 7 = 45, so the band ends at 54.
        b.setHeight(y + 9);
    };
    f.columns = l.columns;
    f.headings = l.headings;
    f.rowCount = int(l.rows.size());
    f.row = [rows = l.rows](int r) { return rows[r]; };
    f.closing = [l](vrep::Band& b) {
        // Uses the same column widths as the lines, so the totals stand under their columns.
        b.row(l.columns, l.totals, {.bold = true, .borders = vrep::BoxBorder});
        b.space(3);
        if (!l.words.isEmpty())
            vrep::amountInWords(b, QStringLiteral("المبلغ"), l.words);
        b.space(4);
        b.paragraph(QStringLiteral("ولكم منا جزيل الشكر"), {.size = 11, .bold = true});
        b.space(8);
        const double w = b.width();
        const double y = b.height();
        b.text(QRectF(w - 60, y, 60, 7), QStringLiteral("الادارة المالية"), {.bold = true, .align = Qt::AlignHCenter});
        b.text(QRectF(w - 60, y + 8, 60, 7), QStringLiteral("........................"), {.align = Qt::AlignHCenter});
        // Text placed by position needs the height set by hand: the dotted line starts at y + 8
        // and is 7 high, so 16 covers it.
        b.setHeight(y + 16);
    };
    return vrep::documentReport(f);
}

// A printed name of spaces alone counts as missing. "Accounts" and "Customer One" give "Accounts /
// Customer One".
QString addresseeLine(const QString& printedName, const QString& customerName)
{
    return printedName.trimmed().isEmpty() ? customerName : printedName + QStringLiteral(" / ") + customerName;
}

// The cast sorts by number, so 9 comes before 10. Below level 2 the filter also drops rows whose
// `isnotclient` is null, since a comparison with null is not true in SQL. The two selected columns
// match the order of the boxes given to fillLists.
void fillClaimCustomers(QComboBox* number, QComboBox* name, int operatorLevel)
{
    vdb::Query q(MF->MyConnection1);
    q.add(QStringLiteral("SELECT CAST(AgencyID AS SIGNED), Agency FROM agencies"));
    if (operatorLevel < 2)
        q.add(QStringLiteral("WHERE isnotclient <> 1"));
    q.add(QStringLiteral("ORDER BY CAST(AgencyID AS SIGNED)"));
    q.open();
    tickets::fillLists({number, name}, q);
}

QComboBox* customerBox(QWidget* form, const char* name, int minimumWidth)
{
    auto* box = new QComboBox(form);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setMinimumWidth(minimumWidth);
    return box;
}

void wireClaimBoxes(QComboBox* number, QComboBox* name, vui::DateEdit* from, vui::DateEdit* to,
                    vui::DateEdit* claimDate, QWidget* show)
{
    // The claim's own date is a document's; the period boxes are filters.
    claimDate->setDocumentDate(true);
    tickets::keepInStep({number, name}, tickets::UnknownPick::Own);
    // An unknown number brings a message, while an empty box is accepted. An unknown name passes
    // silently.
    vui::onExit(number, [number, name] {
        if (!number->currentText().trimmed().isEmpty() && !tickets::pickTyped(number, {number, name}))
            vui::messageDlg(QStringLiteral("هذا الرقم غير موجود"), vui::MsgType::Error, vui::mbOK);
    });
    vui::onExit(name, [number, name] { tickets::pickTyped(name, {number, name}); });
    vui::onEnter(from, [to] { to->setFocus(); });
    vui::onEnter(to, [number] { number->setFocus(); });
    vui::onEnter(claimDate, [to] { to->setFocus(); });
    vui::onEnter(name, [show] { show->setFocus(); });
    vui::onEnter(number, [show] { show->setFocus(); });
}

void startClaimWindow(vui::DateEdit* from, vui::DateEdit* to, vui::DateEdit* claimDate, QComboBox* number,
                      QComboBox* name, int operatorLevel)
{
    // Read once, so the three dates agree even if midnight passes in between.
    const QDate today = reportui::today();
    for (vui::DateEdit* d : {from, to, claimDate})
        d->setDate(today);
    fillClaimCustomers(number, name, operatorLevel);
}

// The form owns the menu and the menu owns its actions, so the returned pointers last no longer
// than the form. Both callbacks must be set, as calling an empty std::function throws.
ClaimMenu claimMenu(vui::Form* form, QWidget* grid, const QString& clearCaption, std::function<void()> clearMark,
                    std::function<void()> exportLines)
{
    ClaimMenu m;
    m.menu = new QMenu(form);
    auto item = [&m](const QString& caption, const char* name, QKeySequence key) {
        QAction* a = m.menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        return a;
    };
    m.close = item(QStringLiteral("خروج"), "N1", QKeySequence(Qt::Key_Escape));
    m.clearMark = item(clearCaption, "N2", QKeySequence(Qt::Key_F8));
    m.exportLines = item(QStringLiteral("Export to Excel"), "ExporttoExcel1", QKeySequence(Qt::Key_F12));
    cash::wirePopup(form, m.menu, grid);
    vui::connect(m.close, &QAction::triggered, form, [form] { form->Close(); });
    vui::connect(m.clearMark, &QAction::triggered, form, std::move(clearMark));
    vui::connect(m.exportLines, &QAction::triggered, form, std::move(exportLines));
    return m;
}

} // namespace claims
