/*
 * Keeps the customers: a grid filtered by type, a set of boxes for one customer, and buttons to
 * add, modify, delete, print and export. Adding and modifying run the checks first, then gather
 * packs the boxes into a parties::Customer for the parties functions, and showRefusal words the
 * reasons they give for refusing. A double click goes the other way: it loads the stored row by
 * its sn, fills the boxes and sets GenSn, which tells a later modification which row to change.
 * Deletion takes its sn from the grid's current row instead.
 */
#include "refdata/Agency.h"

#include "platform/db/Db.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"
#include "shell/core/Money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

vui::FormRef<TAgency> Agency;

namespace {

// Shared by adding and modifying, which both report success with this text.
const QString kSaved = QStringLiteral("تم تسجيل الشركة او الوكالة بنجاح");

// Customers with commission on light green, inactive ones on light red
// (which wins), both in blue; the focused cell of such a row on black. The
// maximum debt shows with thousands and two decimals.
class CustomerRows : public QStyledItemDelegate {
public:
    // The grid is passed as parent as well, because a view does not own its delegate: as a child
    // the delegate is destroyed together with the grid that grid_ points to.
    explicit CustomerRows(vui::Grid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    // Runs for a cell each time it is painted, so it works from the values the model already holds
    // and makes no query. The base class fills the option first; the text, palette and background
    // set here would otherwise be overwritten.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const vui::QueryModel* m = grid_->queryModel();
        const int row = index.row();
        // A null debt keeps the text the base class gave it, and so does one that does not parse
        // as an amount, so a bad value stays visible as stored.
        if (m->columnName(index.column()).compare(QLatin1String("maxdebit"), Qt::CaseInsensitive) == 0) {
            const QVariant v = m->value(row, index.column());
            if (!v.isNull()) {
                if (const std::optional<money::Amount> a = money::Amount::parse(v.toString(), money::kMaxPlaces))
                    option->text = a->format(QStringLiteral("###,###,##0.00"));
            }
        }
        const bool inactive = m->value(row, QStringLiteral("comp_status")).toInt() == 1;
        // The column says "no commission", so 0 means the customer has it. For example comp_status
        // 0 with nocomm 0 gives green, 1 with 0 gives red, and 0 with 1 leaves through the return
        // below with the normal colours.
        const bool withCommission = m->value(row, QStringLiteral("nocomm")).toInt() == 0;
        if (!inactive && !withCommission)
            return;
        const QColor back = inactive ? QColor(255, 204, 204) : QColor(204, 255, 204);
        option->palette.setColor(QPalette::Text, Qt::blue);
        option->backgroundBrush = (option->state & QStyle::State_HasFocus) ? QBrush(Qt::black) : QBrush(back);
    }

private:
    vui::Grid* grid_;
};

} // namespace

// Builds the boxes from one table, then adds what is particular to customers around the bars and
// grid of PartyForm. The lists that come from the database are filled later by fillLists; the
// currencies are fixed and filled here.
TAgency::TAgency(QWidget* parent) : PartyForm(Kind::Customer, parent)
{
    setObjectName(QStringLiteral("Agency"));
    setWindowTitle(QStringLiteral("اضافة عميل"));

    using vui::BoxKind;
    using vui::KeyFilter;
    // The boxes in the order of the paper form; those without a row are the
    // grid filter's. The boxes the customer and vendor forms share (CB1, E0,
    // E1 ...) are made by PartyForm and only placed and chained here. Enter
    // walks E0, E1, cbb2, cbb1, E2, Edit5, E5, E3, E4, E7, E6, E8, Edit2,
    // Edit3, E9 and ends on the save button.
    // clang-format off
    const vui::Boxes made = vui::buildBoxes(this, boxes, {
        // name        caption                       kind             row col span width next
        {"CB1",       QStringLiteral("نوع العميل"),   BoxKind::Combo,  0, 0},
        {"CB2",       {},                             BoxKind::Combo,  0, 1},
        {"Edit1",     QStringLiteral("رقم الحساب"),   BoxKind::Edit,   0, 2},
        {"CheckBox3", QStringLiteral("Inactive"),     BoxKind::Check,  0, 3},
        {"E0",        QStringLiteral("رقم العميل"),   BoxKind::Edit,   1, 0, 1, 0, "E1"},
        {"E1",        {},                             BoxKind::Edit,   1, 1, 1, 0, "cbb2"},
        {"cbb1",      QStringLiteral("المجموعة"),     BoxKind::Combo,  1, 2, 1, 0, "E2"},
        {"cbb2",      {},                             BoxKind::Combo,  1, 3, 1, 0, "cbb1"},
        {"E2",        QStringLiteral("اسم المندوب"),  BoxKind::Edit,   2, 0, 1, 0, "Edit5"},
        {"Edit5",     QStringLiteral("Name"),         BoxKind::Edit,   2, 1, 1, 0, "E5", KeyFilter::None, 50},
        {"ComboBox1", QStringLiteral("عملة الحساب"),  BoxKind::Combo,  2, 2},
        {"Edit4",     QStringLiteral("حساب LYD"),     BoxKind::Edit,   2, 3, 1, 0, "Edit5", KeyFilter::None, 50},
        {"E3",        QStringLiteral("هــــــــاتف1"), BoxKind::Edit,   3, 0, 1, 0, "E4"},
        {"E4",        QStringLiteral("هـاتف2"),       BoxKind::Edit,   3, 1, 1, 0, "E7"},
        {"E5",        QStringLiteral("فاكـــــــــــس"), BoxKind::Edit, 3, 2, 1, 0, "E3"},
        {"Edit6",     QStringLiteral("الموظف"),       BoxKind::Edit,   3, 3, 1, 0, nullptr, KeyFilter::None, 50, true},
        {"E6",        QStringLiteral("بريد الكتروني"), BoxKind::Edit,  4, 0, 1, 0, "E8"},
        {"E7",        QStringLiteral("موقع انترنت"),  BoxKind::Edit,   4, 1, 1, 0, "E6"},
        {"E8",        QStringLiteral("ملاحظــــــــات"), BoxKind::Edit, 4, 2, 1, 0, "Edit2", KeyFilter::None, 50},
        {"E9",        QStringLiteral("أقصى مديونية"), BoxKind::Edit,   4, 3, 1, 0, "B1", KeyFilter::Decimal, 20},
        {"Edit2",     QStringLiteral("IATA NO"),      BoxKind::Edit,   5, 0, 1, 0, "Edit3"},
        {"Edit3",     QStringLiteral("amadeus id"),   BoxKind::Edit,   5, 1, 1, 0, "E9"},
        {"CheckBox2", QStringLiteral("حساب خاص VIP"), BoxKind::Check,  5, 2},
        {"CheckBox1", QStringLiteral("بدون عمولة"),   BoxKind::Check,  5, 3},
        {"CB11",      {},                             BoxKind::Combo},
        {"CB22",      {},                             BoxKind::Combo},
    });
    // clang-format on
    CheckBox1 = made.get<QCheckBox>("CheckBox1");
    CheckBox2 = made.get<QCheckBox>("CheckBox2");
    CheckBox3 = made.get<QCheckBox>("CheckBox3");
    ComboBox1 = made.get<QComboBox>("ComboBox1");
    ComboBox1->addItems({"LYD", "USD", "EUR", "GBP", "TND"});
    ComboBox1->setCurrentIndex(0);
    Edit4 = made.get<QLineEdit>("Edit4");
    Edit5 = made.get<QLineEdit>("Edit5");
    Edit6 = made.get<QLineEdit>("Edit6");
    E8 = made.get<QLineEdit>("E8");
    E9 = made.get<QLineEdit>("E9");
    cbb1 = made.get<QComboBox>("cbb1");
    cbb2 = made.get<QComboBox>("cbb2");
    // The pairing rests on equal indexes: item i of one list must belong to item i of the other,
    // which is why fillLists adds to both in the same pass.
    linkLists(cbb1, cbb2);
    CB11 = made.get<QComboBox>("CB11");
    CB22 = made.get<QComboBox>("CB22");
    linkLists(CB11, CB22);
    BitBtn3 = new QPushButton(QStringLiteral("الى الاكسل"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // Goes in before the item that is last in the bar at this moment, so with four items it lands
    // at index 3 and the old last one moves to 4. The stretch must be added afterwards, or it
    // would count as that last item.
    buttonBar->insertWidget(buttonBar->count() - 1, BitBtn3);
    buttonBar->addStretch();

    filterBar->addWidget(new QLabel(QStringLiteral("نوع العميل"), this));
    filterBar->addWidget(CB11);
    filterBar->addWidget(CB22, 1);
    filterBar->addWidget(BitBtn1);
    filterBar->addStretch();

    auto* model = DBGrid1->queryModel();
    const char* const captions[][2] = {
        {"Comp_Status", "غير فعالة"}, {"Agencyid", "رقم الشركة"},  {"Agency", "اسم الشركة"},
        {"GenAccNo", "رقم الحساب"},   {"NAME", "المندوب"},         {"TEL1", "هاتف1"},
        {"EMAIL", "بريد الكتروني"},   {"ename", "English Name"},   {"maxdebit", "اقصى مديونية"},
        {"TEL2", "هاتف2"},            {"FAX", "فاكس"},             {"SITE", "موقع انترنت"},
        {"NOTES", "ملاحظات"},         {"xcurr", "العملة"},         {"LYDagencyID", "حساب LYD"},
        {"custype", "نوع العميل"},    {"sn", "ر.م"},               {"isnotclient", "VIP"},
    };
    // Captions are set by column name and not by position, so this table need not follow the order
    // of the select in openGrid.
    for (const auto& c : captions)
        model->setCaption(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]));
    DBGrid1->setItemDelegate(new CustomerRows(DBGrid1));

    // The result is ignored on leaving the box, so a wrong amount does not hold the user there;
    // normaliseAmounts repeats the call before a save and refuses then.
    vui::onExit(E9, [this] { normaliseDecimal(E9, mainContext().settings.GenDecimalplaces); });
    vui::onExit(cbb1, [this] { groupBoxExit(cbb1); });
    vui::onExit(cbb2, [this] { groupBoxExit(cbb2); });


    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
}

TAgency::~TAgency() = default;

// Fills the filter's type lists from the form's own and reads the groups from the database. The
// group lists are cleared first, so a second call does not double them.
void TAgency::fillLists()
{
    copyTypeLists(CB11, CB22);
    emptyList(CB11);
    emptyList(CB22);

    cbb1->clear();
    cbb2->clear();
    vdb::Query q(company());
    // Groups with status 0 are left out and so cannot be chosen for a customer.
    q.add(QStringLiteral("select groupid, groupname from groups where status<>0 order by groupid"));
    q.open();
    // Number and name are added in the same pass, so a group has the same index in cbb2 and cbb1.
    // DBGrid1DblClick looks up the number in cbb2 and uses that index on cbb1.
    for (; !q.eof(); q.next()) {
        cbb2->addItem(q.field(0).asString());
        cbb1->addItem(q.field(1).asString());
    }
    // A combo box makes its first item current when it is filled, so the choice is emptied after
    // the loop; otherwise a new customer would start in the first group.
    emptyList(cbb1);
    emptyList(cbb2);
    Edit6->setText(MF->GenUserSign);
}

// Two columns are needed by code and not just for display: CustomerRows reads nocomm for the row
// colour, and sn is the key that a double click and a deletion take from the grid. The cast makes
// the customer number a number, so a stored "007" shows as 7.
void TAgency::openGrid(const QString& type)
{
    loadGrid(QStringLiteral("select comp_Status, cast(AgencyID as signed) as agencyid, Agency, GenAccNo, Name, Tel1,"
                            " Email, ename, maxdebit, Tel2, Fax, Site, Notes, xcurr, LYDAgencyID, custype, sn,"
                            " isnotclient, nocomm, iatano, amadeusid, groupid from agencies"),
             "custype", type, "AgencyID", {"nocomm", "iatano", "amadeusid", "groupid"});
}

// Turns typed text into a real choice when the user leaves one of the group boxes. Empty text is
// accepted as "no group". Text that is not in the list is reported and both boxes are emptied, so
// number and name cannot disagree.
void TAgency::groupBoxExit(QComboBox* box)
{
    const QString text = box->currentText();
    if (text.isEmpty())
        return;
    const int index = box->findText(text, Qt::MatchExactly);
    if (index < 0) {
        vui::messageDlg(QStringLiteral("هذا النوع غير موجود"), vui::MsgType::Warning, vui::mbOK);
        emptyList(cbb1);
        emptyList(cbb2);
        return;
    }
    // Typing alone may leave the index at -1, and gather counts a group only when cbb2 has an
    // index. With "5" typed and found at index 2, the box now stands on item 2.
    box->setCurrentIndex(index);
}

// Copies the boxes as they stand and checks nothing. The callers must run normaliseAmounts first,
// since maxdebit, iatano and amadeusid go into the record as text. The customer number, name,
// account and type are trimmed here, so stray spaces do not become part of them.
parties::Customer TAgency::gather() const
{
    parties::Customer c;
    c.agencyid = E0->text().trimmed();
    c.agency = E1->text().trimmed();
    c.name = E2->text();
    c.tel1 = E3->text();
    c.tel2 = E4->text();
    c.fax = E5->text();
    c.email = E6->text();
    c.site = E7->text();
    c.notes = E8->text();
    c.maxdebit = E9->text();
    c.comp_status = CheckBox3->isChecked();
    c.nocomm = CheckBox1->isChecked();
    c.isnotclient = CheckBox2->isChecked();
    c.GenAccNo = Edit1->text().trimmed();
    c.iatano = Edit2->text();
    c.amadeusid = Edit3->text();
    c.custype = CB1->currentText().trimmed();
    c.xcurr = ComboBox1->currentText();
    c.LYDAgencyID = Edit4->text();
    c.ename = Edit5->text();
    // A group counts only when it was chosen from the list.
    c.groupid = !cbb2->currentText().isEmpty() && cbb2->currentIndex() >= 0 ? cbb2->currentText().toInt() : 0;
    return c;
}

// Changes the boxes themselves, so the user sees the values that gather will read next. The
// maximum debt is brought to the company's number of decimals, and a failure there stops before
// Edit2 and Edit3 are touched.
bool TAgency::normaliseAmounts()
{
    if (!normaliseDecimal(E9, mainContext().settings.GenDecimalplaces)) {
        refuse(QStringLiteral("أقصى مديونية غير صحيحة"), E9);
        return false;
    }
    // These two are stored as "0" when nothing was entered, the same value emptyAfterSave puts
    // into them.
    for (QLineEdit* box : {Edit2, Edit3})
        if (box->text().isEmpty())
            box->setText(QStringLiteral("0"));
    return true;
}

// Where one box is to blame it is passed along with the message; the refusals without a box
// concern the customer or the chart as a whole. The two deletion reasons go on to refuseDeletion.
void TAgency::showRefusal(parties::Refusal refusal)
{
    switch (refusal) {
    case parties::Refusal::AccountOfAnother: refuse(QStringLiteral("توجد شركة بنفس رقم الحساب"), Edit1); break;
    case parties::Refusal::NumberTaken: refuse(QStringLiteral("توجد شركة بنفس الرقم"), E0); break;
    case parties::Refusal::AccountInChart:
        refuse(QStringLiteral("يوجد حساب سابق بنفس الرقم في دليل الحسابات"));
        break;
    case parties::Refusal::NotFound: refuse(QStringLiteral("هذا العميل غير موجود")); break;
    case parties::Refusal::AccountNotDigits:
        refuse(QStringLiteral("يجب ادخال رقم الحساب بصورة صحيحة"), Edit1);
        break;
    case parties::Refusal::AccountOutsideHeading:
        // This text is built and not fixed, because it depends on the number typed and on the
        // heading set for customers in the settings.
        refuse(parties::outsideHeading(Edit1->text().trimmed(), mainContext().settings.GenClientCode, false), Edit1);
        break;
    case parties::Refusal::HasLedgerRows:
    case parties::Refusal::HasJournalLines: refuseDeletion(refusal); break;
    case parties::Refusal::None: break;
    }
}

// Edit6 is not in the list because it shows the operator's sign and not a value of the customer.
// The currency is emptied too, which is why B1Click and BB2Click put in the default before they
// save.
void TAgency::emptyAfterSave(bool alsoTypes)
{
    for (QLineEdit* box : {E0, E1, E2, E3, E4, E5, E6, E7, E8, E9, Edit1, Edit4, Edit5})
        box->clear();
    emptyList(ComboBox1);
    emptyList(cbb1);
    emptyList(cbb2);
    Edit2->setText(QStringLiteral("0"));
    Edit3->setText(QStringLiteral("0"));
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3})
        box->setChecked(false);
    if (alsoTypes) {
        emptyList(CB1);
        emptyList(CB2);
    }
}

// Adds a customer. The checks stop at the first refusal, so one message appears at a time and
// nothing is written until they have passed.
void TAgency::B1Click()
{
    if (!numberAndNamePresent() || !accountUsable(Edit1->text(), true))
        return;
    // One way to reach the customer is enough: E3 or E6. The second phone in E4 does not count, so
    // a customer with just that one is refused.
    if (E3->text().isEmpty() && E6->text().isEmpty())
        return refuse(QStringLiteral("يجب ادخال رقم هاتف او بريد الكتروني للتواصل مع الجهة"), E1);
    if (!normaliseAmounts())
        return;
    // An empty currency becomes the company's own. This has to happen before gather, which reads
    // the text of the box.
    if (ComboBox1->currentText().isEmpty())
        ComboBox1->setEditText(mainContext().settings.GenxCurr);

    // The boxes are emptied after a successful save only, so a refused customer can be corrected
    // without typing it again. The type stays chosen, ready for the next customer of the same
    // type.
    if (stored(parties::addCustomer(context(), gather(), chartPlace()), kSaved))
        emptyAfterSave(false);
}

// Opens the grid's current customer for modification. The boxes are emptied before anything else,
// so if there is no row or the customer is gone, no values of an earlier one remain on screen.
void TAgency::DBGrid1DblClick()
{
    emptyAfterSave(true);
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    const int sn = DBGrid1->value(row, QStringLiteral("sn")).toInt();
    // The stored row, not the grid's display of it: the grid shows the
    // customer number as a number.
    const std::optional<parties::Customer> c = parties::loadCustomer(company(), sn);
    if (!c)
        return showRefusal(parties::Refusal::NotFound);
    // Set only once the row has been loaded; BB2Click writes to the customer with this sn.
    GenSn = sn;
    E0->setText(c->agencyid);
    E1->setText(c->agency);
    E2->setText(c->name);
    E3->setText(c->tel1);
    E4->setText(c->tel2);
    E5->setText(c->fax);
    E6->setText(c->email);
    E7->setText(c->site);
    // If the stored amount cannot be formatted, its text is shown unchanged instead of an empty
    // box.
    E8->setText(c->notes);
    // Shown at the company's decimals, as the box itself writes it.
    E9->setText(parties::formatDecimal(c->maxdebit, mainContext().settings.GenDecimalplaces).value_or(c->maxdebit));
    Edit1->setText(c->GenAccNo);
    Edit5->setText(c->ename);
    showText(ComboBox1, c->xcurr);
    Edit4->setText(c->LYDAgencyID);
    Edit2->setText(c->iatano);
    Edit3->setText(c->amadeusid);
    CheckBox1->setChecked(c->nocomm);
    CheckBox2->setChecked(c->isnotclient);
    CheckBox3->setChecked(c->comp_status);
    showText(CB1, c->custype);
    // The index comes from the number list and is used on the name list. A type that is no longer
    // listed gives -1, which leaves the name without a choice.
    CB2->setCurrentIndex(CB1->findText(c->custype, Qt::MatchExactly));
    showText(cbb2, QString::number(c->groupid));
    const int group = cbb2->findText(QString::number(c->groupid), Qt::MatchExactly);
    cbb1->setCurrentIndex(group);
    // Called when the boxes are already filled, so the form enters modification with the customer
    // complete.
    startModify();
    // Both an empty account and "0" count as having none; the cursor then goes to the customer
    // number.
    if (c->GenAccNo.isEmpty() || c->GenAccNo == QLatin1String("0"))
        E0->setFocus();
}

// Saves the changes to the customer that DBGrid1DblClick opened. The conditions run from left to
// right and stop at the first refusal, so the amounts may already be rewritten in their boxes when
// the account or the type is refused.
void TAgency::BB2Click()
{
    if (!numberAndNamePresent() || !normaliseAmounts() || !accountUsable(Edit1->text(), false)
        || !typeUsable(QStringLiteral("يجب ادخال نوع العميل  بصورة صحيحة")))
        return;
    if (ComboBox1->currentText().isEmpty())
        ComboBox1->setEditText(mainContext().settings.GenxCurr);

    // A refusal leaves the boxes and GenSn as they are, so the user can correct the entry and save
    // again.
    if (!stored(parties::modifyCustomer(context(), GenSn, gather(), chartPlace()), kSaved))
        return;
    emptyAfterSave(true);
    E0->setFocus();
}

// Deletes the customer on the grid's current row, which need not be the one open in the boxes.
void TAgency::B2Click()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (!confirmDelete())
        return;
    const parties::Refusal refusal = parties::deleteCustomer(context(), DBGrid1->value(row, QStringLiteral("sn")).toInt());
    // NotFound is treated like success: the customer is already gone, and loading the grid again
    // removes the stale row. Other refusals leave the grid as it is.
    if (refusal != parties::Refusal::None && refusal != parties::Refusal::NotFound)
        return showRefusal(refusal);
    openGrid();
}

void TAgency::BitBtn4Click()
{
    for (QLineEdit* box : {E0, E1, E2, E3, E4, E5, E6, E7, E8, E9, Edit1, Edit4, Edit5})
        box->clear();
    emptyList(ComboBox1);
    // The same "0" that normaliseAmounts would write for an empty box.
    Edit2->setText(QStringLiteral("0"));
    Edit3->setText(QStringLiteral("0"));
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    CheckBox3->setChecked(true);
    startNew();
}

// Shows the customers of the chosen type. The name list decides whether a type was chosen, while
// the number beside it goes into the query; without a choice the grid keeps its rows.
void TAgency::BitBtn1Click()
{
    if (CB22->currentText().isEmpty())
        return;
    Edit6->setText(MF->GenUserSign);
    openGrid(CB11->currentText().trimmed());
}

void TAgency::BitBtn2Click()
{
    printList(QStringLiteral("قائمة باسماء الجهات"), true,
              {"Agencyid", "Agency", "GenAccNo", "TEL1", "TEL2", "EMAIL"});
}

void TAgency::BitBtn3Click()
{
    // The two lists pair by position, with the second holding the column names of the query. "FT"
    // has no column of its own and stands in the place of agencyid. A column must be added to both
    // lists at the same position, or the names after it would no longer match.
    exportList(QStringLiteral("Customers"),
               {"GenAccNo", "FT", "Agency", "Ename", "tel1", "tel2", "fax", "email", "site", "Notes", "maxdebit",
                "comp_Status", "nocomm", "iatano", "amadeusid", "xcurr", "LYDAgencyID", "custype", "isnotclient"},
               {"GenAccNo", "agencyid", "Agency", "ename", "tel1", "tel2", "fax", "email", "site", "Notes", "maxdebit",
                "comp_Status", "nocomm", "iatano", "amadeusid", "xcurr", "LYDAgencyID", "custype", "isnotclient"},
               1);
}
