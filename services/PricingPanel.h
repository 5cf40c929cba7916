// The pricing boxes of a service form: the amounts, the four entries that
// are a fixed amount or a percentage of the base fare with their mode
// boxes, the sale rate, the rates to local currency (Prate, Srate) and the
// local amounts. The registration form and the modify form show it, and the
// issue form will; what differs between them is handed in as a Layout:
//
//  - the table of boxes (their places, captions and Enter chains; a form
//    may put its own boxes of the price rows, the currency lists, in the
//    same table and finds them through boxes());
//  - how a mode is picked: a button showing "=" or "%" that flips when
//    pressed, or a list of the kind symbols;
//  - which boxes zero() clears.
//
// The boxes keep their object names, so the form's members, its tests and
// its handlers reach them as before; texts() reads them for the pricing
// core in one go.
#pragma once

#include "platform/ui/Boxes.h"
#include "services/core/Pricing.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace services {

// The panel's boxes by name. The forms that show the panel hold them too
// (they derive from this and copy the panel's), so that their handlers and
// tests name the boxes as members of the form.
struct PricingBoxes {
    QLineEdit *CE1 = nullptr, *CE14 = nullptr, *CE2 = nullptr, *CE22 = nullptr, *CE13 = nullptr, *CE33 = nullptr,
              *AMZ = nullptr, *CE3 = nullptr, *CE4 = nullptr, *Edit1 = nullptr, *CE5 = nullptr, *Edit2 = nullptr,
              *CE6 = nullptr;
    QLineEdit *Edit4 = nullptr, *CE15 = nullptr, *CE16 = nullptr, *CE17 = nullptr;
    QLineEdit *Prate = nullptr, *Srate = nullptr, *CE9 = nullptr, *CE10 = nullptr, *CE11 = nullptr, *CE12 = nullptr,
              *CE18 = nullptr, *CE19 = nullptr;
    // One set of these is made, as the layout's ModeBoxes says; the other is null.
    QPushButton *CE2Btn = nullptr, *CE13Btn = nullptr, *CE4Btn = nullptr, *CE5Btn = nullptr;
    QComboBox *CE2Type = nullptr, *CE13Type = nullptr, *CE4Type = nullptr, *CE5Type = nullptr;
};

class PricingPanel : public QWidget, public PricingBoxes {
    Q_OBJECT
public:
    enum class ModeBoxes {
        Buttons,  // CE2Btn, CE13Btn, CE4Btn, CE5Btn: "=" / "%", flipped by a press
        Lists,    // CE2Type, CE13Type, CE4Type, CE5Type: the kind symbols to pick from
    };
    struct Layout {
        // The panel's grid. The rates to local currency and the local
        // amounts (Prate, Srate, CE9..CE12, CE18, CE19) are kept hidden by
        // the panel itself.
        QList<vui::BoxSpec> boxes;
        ModeBoxes modes = ModeBoxes::Buttons;
        QStringList zeroed;         // the boxes zero() clears
        // Where a `next` that is not in the panel is looked up (the form).
        QWidget* scope = nullptr;
        // What may be typed into Prate and Srate.
        vui::KeyFilter rateFilter = vui::KeyFilter::None;
    };

    PricingPanel(QWidget* form, const Layout& layout);

    // The four entries with a mode, in the order of BoxTexts.
    enum Entry { VendorCommission, VendorDiscount, CustomerExtra, CustomerDiscount };
    Mode mode(Entry entry) const;
    void setMode(Entry entry, Mode mode);
    // The mode box of an entry (a button or a list).
    QWidget* modeBox(Entry entry) const { return modes_[entry]; }
    // A button press flips the mode and then runs `changed`; a list runs it
    // when picked from or left.
    void onModeChanged(std::function<void()> changed);

    // The Enter walk of the price rows that the registration and the issue
    // forms share: from the vendor taxes on to the vendor commission; from
    // the sale currency to its extras when they are open (pricing on the
    // way) or else to the sale rate, where typing into the sale currency
    // goes too; from the rate to the extras or else to `afterRate`; through
    // the extras to the local sale extra.
    void walkSaleRows(QComboBox* saleCurrency, QWidget* afterRate, std::function<void()> price);

    // Every amount, rate and mode as typed, for readBoxes.
    BoxTexts texts() const;
    // Writes `zeroText` (a zero at the company's decimals) into the layout's
    // zeroed boxes, or into the boxes `names`.
    void zero(const QString& zeroText) const { zero(zeroed_, zeroText); }
    void zero(const QStringList& names, const QString& zeroText) const;

    // Writes a pricing into the result boxes, each amount at its own
    // decimals written with `zeroText` (the company's amount format); a
    // fixed entry's amount box shows the entry as typed.
    void show(const Pricing& pricing, const QString& zeroText) const;
    // The refusal of the box `name` (one readBoxes named), with its text.
    QString badAmountMessage(const QString& name) const;

    // Every box the table made, the form's own ones included.
    const vui::Boxes& boxes() const { return boxes_; }

private:
    vui::Boxes boxes_;
    ModeBoxes modeKind_;
    QWidget* modes_[4] = {};
    QStringList zeroed_;
};

} // namespace services
