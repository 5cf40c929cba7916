/*
 * Builds the price boxes of a service form from a layout table and moves text between them and the
 * pricing core. The constructor makes the boxes, looks them up by object name and stores the four
 * mode widgets in modes_, which the mode methods index by Entry whether they are buttons or lists.
 * A pricing goes out through texts(), is worked out elsewhere and comes back through show(). The
 * mode of an entry is kept nowhere but in the caption its widget displays. onModeChanged() and
 * walkSaleRows() add handlers that hold copies of the caller's callbacks.
 */
#include "services/PricingPanel.h"

#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

namespace services {

PricingPanel::PricingPanel(QWidget* form, const Layout& layout)
    : QWidget(form), modeKind_(layout.modes), zeroed_(layout.zeroed)
{
    setObjectName(QStringLiteral("PricingPanel"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    QList<vui::BoxSpec> specs = layout.boxes;
    using vui::BoxKind;
    using vui::KeyFilter;
    // The two rates and the local amounts join the layout's own table, so they too are found by
    // name, and texts() and show() use them although they are hidden.
    for (const char* rate : {"Prate", "Srate"})
        specs.append({rate, {}, BoxKind::Edit, vui::kHidden, 0, 1, 0, nullptr, layout.rateFilter});
    for (const char* local : {"CE10", "CE11", "CE9", "CE18", "CE19", "CE12"})
        specs.append({local, {}, BoxKind::Edit, vui::kHidden, 0, 1, 0, nullptr, KeyFilter::None, 0, true});
    boxes_ = vui::buildBoxes(this, grid, specs, layout.scope ? layout.scope : form);
    // The long captions ("تخفيض للعميل بعملة البيع") fold onto a second line
    // where the screen is narrow, so that the panel, and the form around it,
    // fit a window of 800 points without scrolling sideways; on a wider
    // screen each stays on one line.
    for (QLabel* caption : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        caption->setWordWrap(true);

    auto line = [this](const char* name) { return boxes_.get<QLineEdit>(QLatin1String(name)); };
    CE1 = line("CE1"); CE14 = line("CE14"); CE2 = line("CE2"); CE22 = line("CE22"); CE13 = line("CE13");
    CE33 = line("CE33"); AMZ = line("AMZ"); CE3 = line("CE3"); CE4 = line("CE4"); Edit1 = line("Edit1");
    CE5 = line("CE5"); Edit2 = line("Edit2"); CE6 = line("CE6");
    Edit4 = line("Edit4"); CE15 = line("CE15"); CE16 = line("CE16"); CE17 = line("CE17");
    Prate = line("Prate"); Srate = line("Srate"); CE9 = line("CE9"); CE10 = line("CE10"); CE11 = line("CE11");
    CE12 = line("CE12"); CE18 = line("CE18"); CE19 = line("CE19");
    // Both kinds of mode widget end up in modes_ under the same Entry index. The set of pointers
    // that is not made stays null, so shared code goes through modes_ and not through CE2Btn or
    // CE2Type.
    if (modeKind_ == ModeBoxes::Buttons) {
        auto button = [this](const char* name) { return boxes_.get<QPushButton>(QLatin1String(name)); };
        CE2Btn = button("CE2Btn"); CE13Btn = button("CE13Btn"); CE4Btn = button("CE4Btn"); CE5Btn = button("CE5Btn");
        modes_[VendorCommission] = CE2Btn; modes_[VendorDiscount] = CE13Btn;
        modes_[CustomerExtra] = CE4Btn; modes_[CustomerDiscount] = CE5Btn;
        for (QPushButton* b : {CE2Btn, CE13Btn, CE4Btn, CE5Btn})
            b->setText(captionOf(Mode::Fixed));
    } else {
        auto list = [this](const char* name) { return boxes_.get<QComboBox>(QLatin1String(name)); };
        CE2Type = list("CE2Type"); CE13Type = list("CE13Type"); CE4Type = list("CE4Type"); CE5Type = list("CE5Type");
        modes_[VendorCommission] = CE2Type; modes_[VendorDiscount] = CE13Type;
        modes_[CustomerExtra] = CE4Type; modes_[CustomerDiscount] = CE5Type;
    }
    // Checked here so that a misspelt name in the layout stops the form when it is built, not when
    // zero() first runs. The cast gives null for a missing box and for one that is no line edit,
    // so both throw.
    for (const QString& name : zeroed_)
        if (!qobject_cast<QLineEdit*>(boxes_[name]))
            throw std::logic_error("the pricing panel has no box " + name.toStdString() + " to zero");
}

// The static cast relies on modes_ holding nothing but push buttons and combo boxes, as the
// constructor fills it.
static QString modeText(const QWidget* box)
{
    if (auto* b = qobject_cast<const QPushButton*>(box))
        return b->text();
    return static_cast<const QComboBox*>(box)->currentText();
}

Mode PricingPanel::mode(Entry entry) const
{
    return modeOfCaption(modeText(modes_[entry]));
}

// Setting the mode from code does not run the onModeChanged() callback: neither setText() nor
// setCurrentIndex() emits the clicked or activated signal. A caller that needs new amounts has to
// price again itself.
void PricingPanel::setMode(Entry entry, Mode mode)
{
    if (auto* b = qobject_cast<QPushButton*>(modes_[entry])) {
        b->setText(captionOf(mode));
        return;
    }
    auto* list = static_cast<QComboBox*>(modes_[entry]);
    // findText() gives -1 for a caption the list lacks, which leaves the list with nothing
    // selected.
    list->setCurrentIndex(list->findText(captionOf(mode)));
}

void PricingPanel::walkSaleRows(QComboBox* saleCurrency, QWidget* afterRate, std::function<void()> price)
{
    vui::onEnter(CE14, [this] {
        if (vui::canFocus(CE2))
            CE2->setFocus();
    });
    // The focus moves first and price() runs after it, so a callback that moves the focus itself
    // has the last word. With the extras closed no pricing is run here.
    vui::onEnter(saleCurrency, [this, price] {
        if (vui::canFocus(CE15)) {
            CE15->setFocus();
            price();
        } else {
            Edit4->setFocus();
        }
    });
    // Typing into the sale currency moves on to the rate, as Enter does
    // when the sale-currency extras are closed.
    vui::onKeyPress(saleCurrency, [this](QKeyEvent* event) {
        // Enter is left to the handler above. Keys without text, such as the arrows, and control
        // characters below 0x20, such as Tab (0x09) or Escape (0x1B), do not move the focus; a
        // letter such as "U" (0x55) does.
        const QString text = event->text();
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || text.isEmpty()
            || text[0].unicode() < 0x20)
            return false;
        Edit4->setFocus();
        return false;
    });
    vui::onEnter(Edit4, [this, afterRate] {
        if (vui::canFocus(CE15))
            CE15->setFocus();
        else
            afterRate->setFocus();
    });
    vui::onEnter(CE15, [this] {
        if (vui::canFocus(CE16))
            CE16->setFocus();
        else
            CE10->setFocus();
    });
    vui::onEnter(CE16, [this] {
        if (vui::canFocus(CE10))
            CE10->setFocus();
    });
}

// Call this once for a panel: a second call connects the buttons again, and one press would then
// flip "=" to "%" and straight back.
void PricingPanel::onModeChanged(std::function<void()> changed)
{
    for (QWidget* box : modes_) {
        if (auto* b = qobject_cast<QPushButton*>(box)) {
            vui::connect(b, &QPushButton::clicked, this, [b, changed] {
                // The new caption is set before the callback runs, so that mode() and texts()
                // already give the new mode inside it. Any caption that does not read as a
                // percentage flips to one.
                b->setText(captionOf(modeOfCaption(b->text()) == Mode::Percent ? Mode::Fixed : Mode::Percent));
                changed();
            });
        } else {
            auto* list = static_cast<QComboBox*>(box);
            vui::connect(list, &QComboBox::activated, this, [changed] { changed(); });
            // Picking from a list and then leaving it runs the callback twice, so it must bear
            // being repeated with nothing changed.
            vui::onExit(list, changed);
        }
    }
}

BoxTexts PricingPanel::texts() const
{
    BoxTexts t;
    t.baseFare = CE1->text();
    t.taxes = CE14->text();
    t.vendorCommission = CE2->text();
    t.vendorDiscount = CE13->text();
    t.vendorFixed = AMZ->text();
    t.customerExtra = CE4->text();
    t.customerDiscount = CE5->text();
    t.saleExtra = CE15->text();
    t.saleDiscount = CE16->text();
    t.saleRate = Edit4->text();
    t.purchaseRate = Prate->text();
    t.saleLocalRate = Srate->text();
    t.vendorCommissionMode = modeText(modes_[VendorCommission]);
    t.vendorDiscountMode = modeText(modes_[VendorDiscount]);
    t.customerExtraMode = modeText(modes_[CustomerExtra]);
    t.customerDiscountMode = modeText(modes_[CustomerDiscount]);
    return t;
}

void PricingPanel::show(const Pricing& p, const QString& zeroText) const
{
    auto shown = [&zeroText, &p](const money::Amount& a) { return a.rounded(p.places).format(zeroText); };
    // The mode and the entry are read from the widgets now, not from the pricing. Modes or entries
    // changed between texts() and show() would put a text beside amounts that were worked out from
    // other input.
    auto entered = [&](QLineEdit* amount, const QLineEdit* entry, Entry kind, const money::Amount& a) {
        amount->setText(amountBoxText(mode(kind), entry->text(), shown(a)));
    };
    entered(CE22, CE2, VendorCommission, p.vendorCommissionBox);
    entered(CE33, CE13, VendorDiscount, p.vendorDiscountBox);
    entered(Edit1, CE4, CustomerExtra, p.customerExtraBox);
    entered(Edit2, CE5, CustomerDiscount, p.customerDiscountBox);
    CE3->setText(shown(p.vendorDue));
    CE6->setText(shown(p.customerDue));
    CE17->setText(shown(p.netDue));
    CE9->setText(shown(p.vendorDueLocal));
    CE10->setText(shown(p.saleExtraLocal));
    CE11->setText(shown(p.saleDiscountLocal));
    CE12->setText(shown(p.netDueLocal));
    CE18->setText(shown(p.customerExtraLocal));
    CE19->setText(shown(p.customerDiscountLocal));
}

// The services:: prefix is needed because this method hides the free function of the same name.
// For a name that is no line edit, the name itself stands in for the text.
QString PricingPanel::badAmountMessage(const QString& name) const
{
    const auto* box = qobject_cast<const QLineEdit*>(boxes_[name]);
    return services::badAmountMessage(boxCaption(name), box ? box->text() : name);
}

// The constructor checks the layout's zeroed names only; names handed in here must be line edits
// of the panel's table.
void PricingPanel::zero(const QStringList& names, const QString& zeroText) const
{
    for (const QString& name : names)
        boxes_.get<QLineEdit>(name)->setText(zeroText);
}

} // namespace services
