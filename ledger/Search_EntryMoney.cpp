/*
 * Finds journal lines whose amount is greater than, smaller than or equal to a typed figure and
 * lists them in a grid. The constructor ties the grid's columns to the form's result list once;
 * each search then replaces the list's contents and resets the row count. Input is checked in
 * steps, and a step that fails returns before the previous results are touched. Showing the form
 * empties both list and grid.
 */
#include "ledger/Search_EntryMoney.h"

#include "ledger/Analysis_Acc_Move.h"
#include "ledger/LedgerForms.h"
#include "ledger/ReportForms.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

vui::FormRef<TSearch_EntryMoney> Search_EntryMoney;

TSearch_EntryMoney::TSearch_EntryMoney(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Search_EntryMoney"));
    setWindowTitle(QStringLiteral("بحث عن قيد حسب القيمة المالية"));
    resize(900, 600);

    E1 = new QLineEdit(this);
    E1->setObjectName(QStringLiteral("E1"));
    auto radio = [this](const char* name, const QString& text) {
        auto* r = new QRadioButton(text, this);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    rb1 = radio("rb1", QStringLiteral("القيمة اكبر من "));
    rb2 = radio("rb2", QStringLiteral("القيمة اصغر من"));
    rb3 = radio("rb3", QStringLiteral("القيمة تساوي"));
    BitBtn3 = reportui::button(this, "BitBtn3", QStringLiteral("عرض"));
    B3 = reportui::button(this, "B3", QStringLiteral("خروج"));
    DBGrid1 = reportui::grid(this, "DBGrid1");

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("القيمة"), this));
    top->addWidget(E1);
    for (QRadioButton* r : {rb1, rb2, rb3})
        top->addWidget(r);
    top->addWidget(BitBtn3);
    top->addWidget(B3);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);

    using reportui::lineColumn;
    // The columns refer to the member `list_` itself, so later assignments to it are seen without
    // setting them again. The two amount columns ask for the unmasked format by passing false.
    reportui::setLineColumns(DBGrid1, list_,
                             {lineColumn("XDate", QStringLiteral("التاريخ")),
                              lineColumn("EntityNo", QStringLiteral("رقم القيد")),
                              lineColumn("Madeen", QStringLiteral("مدين"), false),
                              lineColumn("Daeen", QStringLiteral("دائن"), false),
                              lineColumn("AccNo", QStringLiteral("ر. الحساب")),
                              lineColumn("AName", QStringLiteral("البيــــــــــان"))});
    // Debit lines stand out.
    DBGrid1->gridModel()->highlighted = [this](int r) { return !list_.lines[r].debit.isZero(); };

    // Digits, one decimal point, backspace and Enter.
    vui::applyKeyFilter(E1, vui::KeyFilter::Decimal);
    // Enter only moves the focus to the show button; the search itself waits for the click.
    vui::onEnter(E1, [this] { BitBtn3->setFocus(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
}

TSearch_EntryMoney::~TSearch_EntryMoney() = default;

void TSearch_EntryMoney::FormShow()
{
    // The list and the row count are cleared together, because the getters index `list_` by grid
    // row.
    list_ = {};
    DBGrid1->gridModel()->reset(0);
}

void TSearch_EntryMoney::BitBtn3Click()
{
    // An empty or blank box is ignored silently and the earlier results stay on view.
    if (E1->text().trimmed().isEmpty())
        return;
    // The parse yields no value for text that is not an acceptable amount. The key filter limits
    // single keys, not the finished text, so this check is still needed.
    const std::optional<money::Amount> amount = money::Amount::parse(E1->text().trimmed(), money::kMaxPlaces);
    if (!amount) {
        vui::messageDlg(QStringLiteral("القيمة غير صحيحة"), vui::MsgType::Warning, vui::mbOK);
        E1->setFocus();
        return;
    }
    // Without a comparison there is nothing to search for.
    if (!rb1->isChecked() && !rb2->isChecked() && !rb3->isChecked()) {
        vui::messageDlg(QStringLiteral("يجب تحديد نوع المقارنة"), vui::MsgType::Warning, vui::mbOK);
        return;
    }
    // Equal needs no test of its own: the check above has already returned unless one of the three
    // buttons is on, so only rb3 is left here.
    const auto compare = rb1->isChecked()   ? journallists::Compare::Greater
                         : rb2->isChecked() ? journallists::Compare::Less
                                            : journallists::Compare::Equal;
    // The list is replaced before the row count is reset, so the rows announced to the grid
    // already exist in it.
    list_ = journallists::linesByAmount(reportui::context(), compare, *amount);
    DBGrid1->gridModel()->reset(static_cast<int>(list_.lines.size()));
    // Row -1 means no current row, the right state for an empty result.
    DBGrid1->setCurrentRow(list_.lines.isEmpty() ? -1 : 0);
}
