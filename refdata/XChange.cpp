/*
 * Adds currency pairs with a rate and changes the rate of an existing pair, from two separate
 * groups of boxes. A double-click in the grid fills the update group, which B1Click saves through
 * updateRate. The add group feeds B3Click and addPair. Both turn the typed text into a money::Rate
 * first and let showRefusal explain a result other than Saved. A saved rate ends in openGrid, so
 * the grid shows what the table now holds.
 */
#include "refdata/XChange.h"

#include "platform/ui/Boxes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/Currencies.h"
#include "shell/MF.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>

vui::FormRef<TXChange> XChange;

namespace {

QComboBox* comboBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// The add box rounds a typed rate to four decimals.
constexpr int kAddPlaces = 4;

// Shows why a rate was not saved; false when it was.
bool showRefusal(currencies::RateResult result)
{
    switch (result) {
    case currencies::RateResult::Saved:
        return false;
    case currencies::RateResult::NotPositive:
        reflist::showError(QStringLiteral("يجب ان يكون سعر الصرف اكبر من صفر"));
        break;
    case currencies::RateResult::TooLarge:
        reflist::showError(QStringLiteral("سعر الصرف غير صحيح"));
        break;
    case currencies::RateResult::SameCurrencyNotOne:
        vui::messageDlg(QStringLiteral("يجب ان يكون سعر الصرف يساوي 1 في حال تشابه العملتين"), vui::MsgType::Warning,
                        vui::mbOK);
        break;
    case currencies::RateResult::PairExists:
        reflist::showError(QStringLiteral("هذه العملة موجودة مسبقاً، يمكنك تحديث السعر"));
        break;
    case currencies::RateResult::NoSuchPair:
        reflist::showError(QStringLiteral("لا يوجد سعر مسجل لهذا الزوج من العملات"));
        break;
    }
    return true;
}

} // namespace

TXChange::TXChange(QWidget* parent)
    : RefListForm(parent, QStringLiteral("XChange"), QStringLiteral("اسعار العملات"), "the rate form")
{
    DBGrid1 = addGrid({QStringLiteral("ر.م"), QStringLiteral("من عملة"), QStringLiteral("الى عملة"),
                       QStringLiteral("سعر التحويل")});

    QGridLayout* update = addBoxes();
    E3 = lineEdit("E3");
    E4 = lineEdit("E4");
    E5 = lineEdit("E5");
    // E4 and E5 are the key by which updateRate finds the pair, so they are filled from a grid row
    // and not typed.
    for (QLineEdit* shown : {E3, E4, E5})
        shown->setReadOnly(true);
    E1 = lineEdit("E1");
    B1 = button("B1", QStringLiteral("تحديث"));
    addLabelled(update, 0, QStringLiteral("ر.م"), E3);
    addLabelled(update, 1, QStringLiteral(" من عملة"), E4);
    addLabelled(update, 2, QStringLiteral("الى عملة"), E5);
    addLabelled(update, 3, QStringLiteral("سعر الصرف"), E1);
    update->addWidget(B1, 1, 4);

    QGridLayout* add = addBoxes();
    CB3 = comboBox(this, "CB3");
    CB4 = comboBox(this, "CB4");
    E2 = lineEdit("E2");
    B3 = button("B3", QStringLiteral("اضافة"));
    addLabelled(add, 0, QStringLiteral(" من عملة"), CB3);
    addLabelled(add, 1, QStringLiteral("الى عملة"), CB4);
    addLabelled(add, 2, QStringLiteral("سعر الصرف"), E2);
    add->addWidget(B3, 1, 3);

    B2 = button("B2", QStringLiteral("خروج"));
    addButtonRow({B2});

    std::tie(PopupMenu1, Close1) = addCloseMenu("Close1");

    // ---- keys and boxes
    reflist::enterMovesOn({E1, B1});
    reflist::enterMovesOn({CB3, CB4, E2, B3});
    vui::applyKeyFilter(E2, vui::KeyFilter::Decimal);
    vui::onExit(E2, [this] { E2Exit(); });

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });
}

TXChange::~TXChange() = default;

void TXChange::FormShow()
{
    // The lists are read again at each showing, so a currency added in the meantime can be picked.
    TMF::Guarded([this] { openTables(); });
}

void TXChange::openTables()
{
    const QStringList codes = currencies::codes(companyConnection());
    for (QComboBox* box : {CB3, CB4}) {
        box->clear();
        box->addItems(codes);
        // Adding items to an empty combo box selects the first one. Without this reset both boxes
        // would start on the same currency, and B3Click would take it for a choice.
        box->setCurrentIndex(-1);
    }
    openGrid();
}

void TXChange::openGrid()
{
    reloadGrid(DBGrid1, QStringLiteral("select sn, fcurr, tcurr, xrate from exchangecurr order by fcurr, tcurr"));
}

void TXChange::E2Exit()
{
    if (E2->text().trimmed().isEmpty())
        E2->setText(QStringLiteral("0"));
    // Text that is not a number stays as typed; the add refuses it.
    if (const std::optional<money::Rate> rate = money::Rate::parse(E2->text(), kAddPlaces))
        E2->setText(rate->toString());
}

void TXChange::B3Click()
{
    // A box without a chosen item gives an empty string, and the check below then returns without
    // a message.
    const QString from = CB3->currentIndex() < 0 ? QString() : CB3->currentText();
    const QString to = CB4->currentIndex() < 0 ? QString() : CB4->currentText();
    if (from.isEmpty() || to.isEmpty() || E2->text().trimmed().isEmpty())
        return;
    // The rate as the box shows it once left, also when the button is
    // reached without leaving the box.
    const std::optional<money::Rate> rate = money::Rate::parse(E2->text(), kAddPlaces);
    // The rate is empty when the text is not a number; this must be ruled out before *rate is
    // used.
    if (!rate) {
        reflist::showError(QStringLiteral("سعر الصرف غير صحيح"));
        E2->setFocus();
        return;
    }
    // After a refusal the pair and the rate stay in the boxes for correction; they are emptied
    // only once the pair is saved.
    if (showRefusal(currencies::addPair(mainContext(), from, to, *rate))) {
        E2->setFocus();
        return;
    }

    reflist::showDone(QStringLiteral("تم اضافة العملة بنجاح"));
    CB3->setCurrentIndex(-1);
    CB4->setCurrentIndex(-1);
    E2->clear();
    CB3->setFocus();
    openGrid();
}

void TXChange::B1Click()
{
    // The three read-only boxes are empty until a row has been double-clicked, so the button does
    // nothing before a pair is picked.
    if (E3->text().isEmpty() || E4->text().isEmpty() || E5->text().isEmpty() || E1->text().trimmed().isEmpty())
        return;
    // No number of places is passed here, so kAddPlaces applies to the add box alone.
    const std::optional<money::Rate> rate = money::Rate::parse(E1->text());
    if (!rate) {
        reflist::showError(QStringLiteral("سعر الصرف غير صحيح"));
        E1->setFocus();
        return;
    }
    // The pair comes from the boxes, not from the grid's current row: moving to another row after
    // the double-click does not change which rate is updated.
    const currencies::RateResult result =
        currencies::updateRate(mainContext(), E4->text(), E5->text(), *rate);
    if (showRefusal(result)) {
        E1->setFocus();
        // A pair that vanished leaves the grid.
        if (result == currencies::RateResult::NoSuchPair)
            openGrid();
        return;
    }
    // The boxes keep the pair, so its rate can be changed again without picking it anew.
    openGrid();
}

void TXChange::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    E3->setText(DBGrid1->value(row, QStringLiteral("sn")).toString());
    E4->setText(DBGrid1->value(row, QStringLiteral("fcurr")).toString());
    E5->setText(DBGrid1->value(row, QStringLiteral("tcurr")).toString());
    const QString stored = DBGrid1->value(row, QStringLiteral("xrate")).toString();
    const std::optional<money::Rate> rate = money::Rate::parse(stored);
    // A stored value that cannot be read as a rate is shown as it is, so the user sees what the
    // table holds.
    E1->setText(rate ? rate->toString() : stored);
    E1->setFocus();
}

void TXChange::B2Click() { Close(); }
