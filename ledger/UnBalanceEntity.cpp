/*
 * Lists journal entries that do not balance or have one side only, and receipt or payment vouchers
 * that have no entry. The four modes share one grid: the show button loads either `entries_` or
 * `vouchers_`, empties the other, and rebuilds the columns for the mode. The column getters read
 * those two members directly, so list, columns and row count have to change together. A double
 * click opens the entry of the current row and has an effect only in the entry modes, since it
 * looks at `entries_` alone.
 */
#include "ledger/UnBalanceEntity.h"

#include "ledger/Analysis_Acc_Move.h"
#include "ledger/LedgerForms.h"
#include "ledger/ReportForms.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/Currencies.h"
#include "shell/MF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


vui::FormRef<TUnBalanceEntity> UnBalanceEntity;

TUnBalanceEntity::TUnBalanceEntity(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("UnBalanceEntity"));
    setWindowTitle(QStringLiteral("قيود غير متوازنة"));
    resize(900, 600);
    auto radio = [this](const char* name, const QString& text) {
        auto* r = new QRadioButton(text, this);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    // Radio buttons with one parent exclude each other, so at most one mode is on. None is checked
    // at first, and the show button does nothing until one is picked.
    rb1 = radio("rb1", QStringLiteral("قيود غير متوازنة"));
    rb2 = radio("rb2", QStringLiteral("قيود طرف واحد"));
    rb3 = radio("rb3", QStringLiteral("ايصالات قبض بدون قيد"));
    rb4 = radio("rb4", QStringLiteral("ايصالات دفع بدون قيد"));
    CheckBox1 = new QCheckBox(QStringLiteral("حسب التاريخ"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    DTP1 = new vui::DateEdit(this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    DTP2 = new vui::DateEdit(this);
    DTP2->setObjectName(QStringLiteral("DTP2"));
    cbb2 = new QComboBox(this);
    cbb2->setObjectName(QStringLiteral("cbb2"));
    cbb2->setEditable(true);
    B1 = reportui::button(this, "B1", QStringLiteral("عرض"));
    B4 = reportui::button(this, "B4", QStringLiteral("اغلاق"));
    DBGrid2 = reportui::grid(this, "DBGrid2");

    auto* layout = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    for (QRadioButton* r : {rb1, rb2, rb3, rb4})
        modes->addWidget(r);
    layout->addLayout(modes);
    auto* top = new QHBoxLayout;
    top->addWidget(CheckBox1);
    top->addWidget(new QLabel(QStringLiteral("من"), this));
    top->addWidget(DTP1);
    top->addWidget(new QLabel(QStringLiteral("الى"), this));
    top->addWidget(DTP2);
    top->addWidget(new QLabel(QStringLiteral("العملة"), this));
    top->addWidget(cbb2);
    top->addWidget(B1);
    top->addWidget(B4);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(DBGrid2, 1);

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { Close(); });
    vui::onDblClick(DBGrid2, [this] { DBGrid2DblClick(); });
    ledgerui::chainEnter({DTP1, DTP2, cbb2, B1});
}

TUnBalanceEntity::~TUnBalanceEntity() = default;

void TUnBalanceEntity::FormShow()
{
    // A currency must be picked: the box starts empty.
    cbb2->clear();
    // The codes are read at each showing, so currencies added since then appear; without the clear
    // above they would be listed once more every time.
    TMF::Guarded([this] { cbb2->addItems(currencies::codes(reportui::company("the unbalanced entries"))); });
    // Adding items to the emptied box selects the first one, so the selection is taken off again
    // here.
    cbb2->setCurrentIndex(-1);
    cbb2->setEditText(QString());
    // The period is set anew at each showing and reaches 30 days ahead: opened on 10 March, it
    // runs to 9 April.
    DTP1->setDate(ledgerui::today());
    DTP2->setDate(ledgerui::today().addDays(30));
}

void TUnBalanceEntity::B1Click()
{
    using Col = vui::RowGridModel::Column;
    const core::Context& ctx = reportui::context();
    // The getters stored in the grid model outlive this method, so they must refer to the members
    // and not to local lists. These short names are bound to the members for that purpose.
    const auto& E = entries_;
    const auto& V = vouchers_;
    // Left empty when the date box is unchecked, which passes the entry checks no period at all.
    std::optional<entrychecks::Period> period;
    if (CheckBox1->isChecked())
        period = entrychecks::Period{DTP1->date(), DTP2->date()};
    // The leading columns common to both entry modes; each mode then adds its own, and the
    // difference comes last.
    auto head = [&E] {
        return QList<Col>{
            Col{"entityno", QStringLiteral("ر. القيد"), [&E](int r) { return QString::number(E[r].entityNo); }},
            Col{"mon", QStringLiteral("الشهر"), [&E](int r) { return E[r].mon; }},
            Col{"xdate", QStringLiteral("التاريخ"), [&E](int r) { return vui::formatDate(E[r].xdate); }},
            Col{"Docno", QStringLiteral("رقم المستند"), [&E](int r) { return E[r].docno; }},
        };
    };
    auto debit = Col{"Madeen", QStringLiteral("مدين"), [&E](int r) { return money::shown(E[r].debit, 3); }, true};
    auto credit = Col{"Daeen", QStringLiteral("دائن"), [&E](int r) { return money::shown(E[r].credit, 3); }, true};
    auto diff = Col{"diff", QStringLiteral("الفرق"), [&E](int r) { return money::shown(E[r].diff(), 3); }, true};

    if (rb1->isChecked() || rb2->isChecked()) {
        // Only one of the two lists holds rows at a time; the one not in use is emptied.
        vouchers_.clear();
        QList<Col> cols = head();
        if (rb1->isChecked()) {
            entries_ = entrychecks::unbalancedEntries(ctx, cbb2->currentText(), period);
            // The local currency lists the credit first, any other the debit.
            if (cbb2->currentText().trimmed().compare(ctx.localCurrency, Qt::CaseInsensitive) == 0)
                cols << credit << debit;
            else
                cols << debit << credit;
        } else {
            // This mode shows the number of lines and the debit but has no credit column; the
            // difference is still added at the end.
            entries_ = entrychecks::oneSidedEntries(ctx, cbb2->currentText(), period);
            cols << Col{"count(entityno)", QStringLiteral("عدد الاسطر"), [&E](int r) { return QString::number(E[r].lines); }}
                 << debit;
        }
        cols << diff;
        // Columns are set before the row count, so the rows announced are read by getters that
        // belong to the list just loaded.
        DBGrid2->gridModel()->setColumns(cols);
        DBGrid2->gridModel()->reset(static_cast<int>(entries_.size()));
    } else if (rb3->isChecked() || rb4->isChecked()) {
        // Emptying the entries also turns off the double click for vouchers: its bounds check then
        // fails for any row.
        entries_.clear();
        // The voucher modes always take the dates; the currency plays no part.
        const bool receipts = rb3->isChecked();
        vouchers_ = receipts ? entrychecks::receiptsWithoutEntry(ctx, DTP1->date(), DTP2->date())
                             : entrychecks::paymentsWithoutEntry(ctx, DTP1->date(), DTP2->date());
        // The number column is named differently for receipts and payments, though both read the
        // same `number` field.
        const char* number = receipts ? "receiptNo" : "returnNo";
        // The entry-number column returns an empty text for each row, because the vouchers listed
        // here are those without an entry.
        DBGrid2->gridModel()->setColumns({
            Col{"fracc", QStringLiteral("رقم الحساب"), [&V](int r) { return V[r].fracc; }},
            Col{number, receipts ? QStringLiteral("رقم الايصال") : QStringLiteral("رقم ايصال الدفع"), [&V](int r) { return QString::number(V[r].number); }},
            Col{"entityno", QStringLiteral("ر. القيد"), [](int) { return QString(); }},
        });
        DBGrid2->gridModel()->reset(static_cast<int>(vouchers_.size()));
    } else {
        return;
    }
    // Selects the first row, or none (-1) when the search found nothing.
    DBGrid2->setCurrentRow(DBGrid2->rowCount() ? 0 : -1);
}

void TUnBalanceEntity::DBGrid2DblClick()
{
    const int row = DBGrid2->currentRow();
    // Stops on no selection (-1) and in the voucher modes, where `entries_` is empty and even row
    // 0 is out of range.
    if (row < 0 || row >= entries_.size())
        return;
    const entrychecks::Entry& e = entries_[row];
    // The journal-entry form finds the entry by the month and year of the
    // date it is given; a date whose month disagrees with the entry's own
    // gives way to the entry's month.
    QDate d = e.xdate;
    // The month and year are kept as text in the entry and are converted to compare with the date.
    // An entry dated 2 April whose month is "3" is opened with 1 March of its year; day 1 is used
    // because each month has it.
    const int mon = e.mon.toInt(), yr = e.yr.toInt();
    if (!d.isValid() || d.month() != mon || d.year() != yr)
        d = QDate(yr, mon, 1);
    ledgerui::openJournalEntry(d, e.entityNo);
}
