/*
 * Builds the boxes, layouts and grid columns of the invoice windows and carries values between
 * them and the invoice code. Amounts are formatted with the decimal places of the current context.
 * ListedLines keeps a copy of the scratch rows with an index of those the grid may show, and the
 * column functions read through it whenever the grid asks for a cell. A window therefore reloads
 * the lines first and then tells its grid the new row count.
 */
#include "invoicing/InvoiceFormParts.h"

#include "platform/db/Db.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"
#include "shell/core/AmountText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace invoicing::form {

// The reference comes from MF, so MF must exist before any helper that needs the company or its
// decimal places is called.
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
    return vui::namedButton(parent, name, caption);
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

void moveOnEnter(QWidget* from, QWidget* to)
{
    // The handler keeps the bare pointer `to`, so the target has to live as long as `from` can
    // receive Enter, as boxes of one window do.
    vui::onEnter(from, [to] {
        if (vui::canFocus(to))
            to->setFocus();
    });
}

void numericBox(QLineEdit* box) { vui::applyKeyFilter(box, vui::KeyFilter::Decimal); }

void figureBox(QLineEdit* box, const QString& emptyText, std::function<void()> after)
{
    numericBox(box);
    // The empty text goes in before `after` runs, so the totals are worked out from what the box
    // then shows. `after` may be an empty function.
    vui::onExit(box, [box, emptyText, after = std::move(after)] {
        if (box->text().trimmed().isEmpty())
            box->setText(emptyText);
        if (after)
            after();
    });
}

QString shown(const money::Amount& a) { return money::shown(a, context().places, money::Shown::Plain); }

money::Amount read(const QLineEdit* box) { return typedAmount(box->text()); }

// The number pattern for the company's places doubles as the text of zero, so no amount has to be
// formatted.
QString zeroText() { return money::formatOf(context().places); }

void ListedLines::reload(const core::Context& ctx)
{
    all_ = readScratch(ctx);
    listed_.clear();
    // listed_ holds positions in all_, so the two must be rebuilt together. If rows 0 and 2 of
    // three are listed, it becomes {0, 2} and grid row 1 leads to all_ row 2.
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
    // The function keeps a reference to `lines`, not a copy: that object must outlive the grid
    // model, and a reload shows without setting the columns again.
    return {name, caption, [&lines, text = std::move(text)](int r) { return text(lines.at(r)); }};
}

vui::RowGridModel::Column amountColumn(const ListedLines& lines, const QString& name, const QString& caption,
                                       std::function<money::Amount(const ScratchLine&)> value)
{
    return {name, caption, [&lines, value = std::move(value)](int r) { return shown(value(lines.at(r))); }, true};
}

void fillPrintHead(InvoicePrintData& d, const PrintedHeadBoxes& b, bool nameWhenNoAddressee)
{
    d.number = b.number->text();
    d.numberText = invoiceNumberText(b.number->text(), b.subNumber->text());
    d.date = b.date->date();
    d.addressee = nameWhenNoAddressee && b.to->text().isEmpty() ? b.custName->text() : b.to->text();
    d.custNo = b.custNo->text();
    d.custName = b.custName->text();
}

void listBankAccounts(QComboBox* box)
{
    vdb::Query q(context().company());
    q.setSql(QStringLiteral("Select Accname From bankdetails"));
    q.open();
    if (q.isEmpty())
        return;
    box->clear();
    for (; !q.eof(); q.next())
        box->addItem(q.field(0).asString());
    // Qt selects the first item added to an empty combo box, so the choice is taken back after
    // filling.
    box->setCurrentIndex(-1);
}

std::optional<QStringList> chosenBankBlock(const QCheckBox* tick, const QComboBox* list)
{
    if (!tick->isChecked() || list->currentText().isEmpty())
        return std::nullopt;
    return bankBlock(context(), list->currentText());
}

std::optional<Customer> showCustomer(const QLineEdit* custNo, QLineEdit* name, QLineEdit* account)
{
    if (custNo->text().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    // Letters, or a number too big for int, skip the lookup and end like an unknown customer, with
    // name and account emptied.
    const int cust = custNo->text().trimmed().toInt(&ok);
    const std::optional<Customer> c = ok ? findCustomer(context(), cust) : std::nullopt;
    name->setText(c ? c->name : QString());
    account->setText(c ? c->accno : QString());
    return c;
}

QGridLayout* invoiceHeadLayout(QWidget* parent, const InvoiceHead& b)
{
    // The layout is made without a parent; the caller has to add it to the window's layout, which
    // then owns it.
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("رقم الفاتورة"), parent), 0, 0);
    head->addWidget(b.number, 0, 1);
    head->addWidget(b.numberYear, 0, 2);
    head->addWidget(b.show, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("التاريخ"), parent), 0, 4);
    head->addWidget(b.date, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("الجهـــة"), parent), 1, 0);
    head->addWidget(b.customer, 1, 1);
    head->addWidget(b.customerName, 1, 2);
    head->addWidget(b.account, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("العملة"), parent), 1, 4);
    head->addWidget(b.currency, 1, 5);
    head->addWidget(new QLabel(QStringLiteral("السادة"), parent), 2, 0);
    head->addWidget(b.to, 2, 1, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("ملاحظات"), parent), 3, 0);
    head->addWidget(b.remarks, 3, 1, 1, 3);
    return head;
}

QHBoxLayout* figuresLayout(QWidget* parent, QWidget* sum, QWidget* services, QWidget* percent, QWidget* total)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("المجموع"), parent));
    row->addWidget(sum);
    row->addWidget(new QLabel(QStringLiteral("خدمات"), parent));
    row->addWidget(services);
    row->addWidget(new QLabel(QStringLiteral("%"), parent));
    row->addWidget(percent);
    row->addWidget(new QLabel(QStringLiteral("الاجمالي"), parent));
    row->addWidget(total);
    return row;
}

} // namespace invoicing::form
