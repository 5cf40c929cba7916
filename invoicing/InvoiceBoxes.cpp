/*
 * Makes the named boxes of the invoice windows, wires their key and exit handlers, and turns
 * between typed text and money amounts. ListedLines keeps a copy of the workstation's scratch
 * rows, and the column helpers build grid columns that read it by row number. A window therefore
 * reloads the lines first and then resets its grid to the new count. Amounts are shown with the
 * decimal places of the current context.
 */
#include "invoicing/InvoiceBoxes.h"

#include "platform/db/Db.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"
#include "shell/core/AmountText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace invoicing::form {

const core::Context& context() { return MF->context(); }

QLineEdit* edit(QWidget* parent, const char* name, bool readOnly)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(readOnly);
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

void moveOnEnter(QWidget* from, QWidget* to)
{
    vui::onEnter(from, [to] {
        if (vui::canFocus(to))
            to->setFocus();
    });
}

void numericBox(QLineEdit* box)
{
    // A true result swallows the key. With "12.5" in the box a second point is refused, while
    // digit keys go through.
    vui::onKeyPress(box, [box](QKeyEvent* e) {
        if (e->text() == QLatin1String("."))
            return box->text().contains(QLatin1Char('.'));
        return !vui::isDigitKey(e);
    });
}

void figureBox(QLineEdit* box, const QString& emptyText, std::function<void()> after)
{
    numericBox(box);
    // The empty text goes in before `after` runs, so a recalculation started there reads a filled
    // box.
    vui::onExit(box, [box, emptyText, after = std::move(after)] {
        if (box->text().trimmed().isEmpty())
            box->setText(emptyText);
        if (after)
            after();
    });
}

QString shown(const money::Amount& a) { return money::shown(a, context().places, money::Shown::Plain); }

money::Amount read(const QLineEdit* box)
{
    // Grouping commas are dropped before parsing, so "1,250.500" reads as 1250.500. Text that is
    // no amount, an empty box included, reads as zero and raises no error.
    QString t = box->text();
    t.remove(QLatin1Char(','));
    return money::Amount::parse(t.trimmed(), money::kMaxPlaces, {false, true}).value_or(money::Amount::fromInt(0));
}

QString zeroText() { return money::formatOf(context().places); }

void ListedLines::reload(const core::Context& ctx)
{
    all_ = readScratch(ctx);
    // Only positions in all_ are kept here. Rows not marked listed stay in all_, so they still
    // count wherever all the rows are summed.
    listed_.clear();
    for (int i = 0; i < all_.size(); ++i)
        if (all_.at(i).listed)
            listed_ << i;
}

void ListedLines::clear()
{
    all_.clear();
    listed_.clear();
}

QList<ScratchLine> ListedLines::listed() const
{
    QList<ScratchLine> out;
    for (int i : listed_)
        out << all_.at(i);
    return out;
}

vui::RowGridModel::Column lineColumn(const ListedLines& lines, const QString& name, const QString& caption,
                                     std::function<QString(const ScratchLine&)> text)
{
    // The column holds a reference to the lines, not a copy. It shows a reload without being
    // rebuilt, but the lines must live as long as the column is in use.
    return {name, caption, [&lines, text = std::move(text)](int r) { return text(lines.at(r)); }};
}

vui::RowGridModel::Column amountColumn(const ListedLines& lines, const QString& name, const QString& caption,
                                       std::function<money::Amount(const ScratchLine&)> value)
{
    return {name, caption, [&lines, value = std::move(value)](int r) { return shown(value(lines.at(r))); }, true};
}

void listBankAccounts(QComboBox* box)
{
    vdb::Query q(context().company());
    q.setSql(QStringLiteral("Select Accname From bankdetails"));
    q.open();
    // With no accounts on file the box keeps what it held.
    if (q.isEmpty())
        return;
    box->clear();
    for (; !q.eof(); q.next())
        box->addItem(q.field(0).asString());
    // No account is preselected; the operator has to pick one.
    box->setCurrentIndex(-1);
}

} // namespace invoicing::form
