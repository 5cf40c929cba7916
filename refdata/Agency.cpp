#include "refdata/Agency.h"

#include "platform/db/Db.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Guard.h"
#include "shell/MF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyledItemDelegate>

vui::FormRef<TAgency> Agency;

namespace {

const QString kSaved = QStringLiteral("تم تسجيل الشركة او الوكالة بنجاح");

// Customers with commission on light green, inactive ones on light red
// (which wins), both in blue; the focused cell of such a row on black. The
// maximum debt shows with thousands and two decimals.
class CustomerRows : public QStyledItemDelegate {
public:
    explicit CustomerRows(vui::Grid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const vui::QueryModel* m = grid_->queryModel();
        const int row = index.row();
        if (m->columnName(index.column()).compare(QLatin1String("maxdebit"), Qt::CaseInsensitive) == 0) {
            const QVariant v = m->value(row, index.column());
            if (!v.isNull())
                option->text = QLocale(QLocale::English).toString(v.toString().toDouble(), 'f', 2);
        }
        const bool inactive = m->value(row, QStringLiteral("comp_status")).toInt() == 1;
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

QCheckBox* check(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

} // namespace

TAgency::TAgency(QWidget* parent) : PartyForm(Kind::Customer, parent)
{
    setObjectName(QStringLiteral("Agency"));
    setWindowTitle(QStringLiteral("اضافة عميل"));

    CheckBox1 = check(this, "CheckBox1", QStringLiteral("بدون عمولة"));
    CheckBox2 = check(this, "CheckBox2", QStringLiteral("حساب خاص VIP"));
    CheckBox3 = check(this, "CheckBox3", QStringLiteral("Inactive"));
    ComboBox1 = editableList(this, "ComboBox1");
    ComboBox1->addItems({"LYD", "USD", "EUR", "GBP", "TND"});
    ComboBox1->setCurrentIndex(0);
    Edit4 = lineEdit(this, "Edit4", 50);
    Edit5 = lineEdit(this, "Edit5", 50);
    Edit6 = lineEdit(this, "Edit6", 50);
    Edit6->setReadOnly(true);
    E8 = lineEdit(this, "E8", 50);
    E9 = lineEdit(this, "E9", 20);
    cbb1 = editableList(this, "cbb1");
    cbb2 = editableList(this, "cbb2");
    linkLists(cbb1, cbb2);
    CB11 = editableList(this, "CB11");
    CB22 = editableList(this, "CB22");
    linkLists(CB11, CB22);
    BitBtn3 = new QPushButton(QStringLiteral("الى الاكسل"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    buttonBar->insertWidget(buttonBar->count() - 1, BitBtn3);
    buttonBar->addStretch();

    filterBar->addWidget(new QLabel(QStringLiteral("نوع العميل"), this));
    filterBar->addWidget(CB11);
    filterBar->addWidget(CB22, 1);
    filterBar->addWidget(BitBtn1);
    filterBar->addStretch();

    addBox(0, 0, QStringLiteral("نوع العميل"), CB1);
    addBox(0, 1, QString(), CB2);
    addBox(0, 2, QStringLiteral("رقم الحساب"), Edit1);
    addBox(0, 3, QStringLiteral("الحالة"), CheckBox3);
    addBox(1, 0, QStringLiteral("رقم العميل"), E0);
    addBox(1, 1, QString(), E1);
    addBox(1, 2, QStringLiteral("المجموعة"), cbb1);
    addBox(1, 3, QString(), cbb2);
    addBox(2, 0, QStringLiteral("اسم المندوب"), E2);
    addBox(2, 1, QStringLiteral("Name"), Edit5);
    addBox(2, 2, QStringLiteral("عملة الحساب"), ComboBox1);
    addBox(2, 3, QStringLiteral("حساب LYD"), Edit4);
    addBox(3, 0, QStringLiteral("هــــــــاتف1"), E3);
    addBox(3, 1, QStringLiteral("هـاتف2"), E4);
    addBox(3, 2, QStringLiteral("فاكـــــــــــس"), E5);
    addBox(3, 3, QStringLiteral("الموظف"), Edit6);
    addBox(4, 0, QStringLiteral("بريد الكتروني"), E6);
    addBox(4, 1, QStringLiteral("موقع انترنت"), E7);
    addBox(4, 2, QStringLiteral("ملاحظــــــــات"), E8);
    addBox(4, 3, QStringLiteral("أقصى مديونية"), E9);
    addBox(5, 0, QStringLiteral("IATA NO"), Edit2);
    addBox(5, 1, QStringLiteral("amadeus id"), Edit3);
    addBox(5, 2, QString(), CheckBox2);
    addBox(5, 3, QString(), CheckBox1);

    auto* model = DBGrid1->queryModel();
    const char* const captions[][2] = {
        {"Comp_Status", "غير فعالة"}, {"Agencyid", "رقم الشركة"},  {"Agency", "اسم الشركة"},
        {"GenAccNo", "رقم الحساب"},   {"NAME", "المندوب"},         {"TEL1", "هاتف1"},
        {"EMAIL", "بريد الكتروني"},   {"ename", "English Name"},   {"maxdebit", "اقصى مديونية"},
        {"TEL2", "هاتف2"},            {"FAX", "فاكس"},             {"SITE", "موقع انترنت"},
        {"NOTES", "ملاحظات"},         {"xcurr", "العملة"},         {"LYDagencyID", "حساب LYD"},
        {"custype", "نوع العميل"},    {"sn", "ر.م"},               {"isnotclient", "VIP"},
    };
    for (const auto& c : captions)
        model->setCaption(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]));
    DBGrid1->setItemDelegate(new CustomerRows(DBGrid1));

    allowDecimal(E9);
    vui::onExit(E9, [this] { normaliseDecimal(E9, MF->GenDecimalplaces); });
    vui::onExit(cbb1, [this] { groupBoxExit(cbb1); });
    vui::onExit(cbb2, [this] { groupBoxExit(cbb2); });

    // Enter walks the boxes in the order of the paper form.
    chainEnter({E0, E1, cbb2, cbb1, E2, Edit5, E5, E3, E4, E7, E6, E8, Edit2, Edit3, E9, B1});
    vui::onEnter(Edit4, [this] { Edit5->setFocus(); });

    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
}

TAgency::~TAgency() = default;

void TAgency::fillLists()
{
    copyTypeLists(CB11, CB22);
    emptyList(CB11);
    emptyList(CB22);

    cbb1->clear();
    cbb2->clear();
    vdb::Query q(company());
    q.add(QStringLiteral("select groupid, groupname from groups where status<>0 order by groupid"));
    q.open();
    for (; !q.eof(); q.next()) {
        cbb2->addItem(q.field(0).asString());
        cbb1->addItem(q.field(1).asString());
    }
    emptyList(cbb1);
    emptyList(cbb2);
    Edit6->setText(MF->GenUserSign);
}

void TAgency::openGrid(const QString& type)
{
    loadGrid(QStringLiteral("select comp_Status, cast(AgencyID as signed) as agencyid, Agency, GenAccNo, Name, Tel1,"
                            " Email, ename, maxdebit, Tel2, Fax, Site, Notes, xcurr, LYDAgencyID, custype, sn,"
                            " isnotclient, nocomm, iatano, amadeusid, groupid from agencies"),
             "custype", type, "AgencyID", {"nocomm", "iatano", "amadeusid", "groupid"});
}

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
    box->setCurrentIndex(index);
}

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

bool TAgency::normaliseAmounts()
{
    if (!normaliseDecimal(E9, MF->GenDecimalplaces)) {
        refuse(QStringLiteral("أقصى مديونية غير صحيحة"), E9);
        return false;
    }
    for (QLineEdit* box : {Edit2, Edit3})
        if (box->text().isEmpty())
            box->setText(QStringLiteral("0"));
    return true;
}

void TAgency::showRefusal(parties::Refusal refusal)
{
    switch (refusal) {
    case parties::Refusal::AccountOfAnother: refuse(QStringLiteral("توجد شركة بنفس رقم الحساب"), Edit1); break;
    case parties::Refusal::NumberTaken: refuse(QStringLiteral("توجد شركة بنفس الرقم"), E0); break;
    case parties::Refusal::AccountInChart:
        refuse(QStringLiteral("يوجد حساب سابق بنفس الرقم في دليل الحسابات"));
        break;
    case parties::Refusal::NotFound: refuse(QStringLiteral("هذا العميل غير موجود")); break;
    case parties::Refusal::HasLedgerRows:
    case parties::Refusal::HasJournalLines: refuseDeletion(refusal); break;
    case parties::Refusal::None: break;
    }
}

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

void TAgency::B1Click()
{
    if (!numberAndNamePresent() || !accountUsable(Edit1->text(), true))
        return;
    if (E3->text().isEmpty() && E6->text().isEmpty())
        return refuse(QStringLiteral("يجب ادخال رقم هاتف او بريد الكتروني للتواصل مع الجهة"), E1);
    if (!normaliseAmounts())
        return;
    if (ComboBox1->currentText().isEmpty())
        ComboBox1->setEditText(MF->GenxCurr);

    if (stored(parties::addCustomer(company(), gather(), chartPlace(), audit()), kSaved))
        emptyAfterSave(false);
}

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
    GenSn = sn;
    E0->setText(c->agencyid);
    E1->setText(c->agency);
    E2->setText(c->name);
    E3->setText(c->tel1);
    E4->setText(c->tel2);
    E5->setText(c->fax);
    E6->setText(c->email);
    E7->setText(c->site);
    E8->setText(c->notes);
    E9->setText(c->maxdebit);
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
    CB2->setCurrentIndex(CB1->findText(c->custype, Qt::MatchExactly));
    showText(cbb2, QString::number(c->groupid));
    const int group = cbb2->findText(QString::number(c->groupid), Qt::MatchExactly);
    cbb1->setCurrentIndex(group);
    startModify();
    if (c->GenAccNo.isEmpty() || c->GenAccNo == QLatin1String("0"))
        E0->setFocus();
}

void TAgency::BB2Click()
{
    if (!numberAndNamePresent() || !normaliseAmounts() || !accountUsable(Edit1->text(), false)
        || !typeUsable(QStringLiteral("يجب ادخال نوع العميل  بصورة صحيحة")))
        return;
    if (ComboBox1->currentText().isEmpty())
        ComboBox1->setEditText(MF->GenxCurr);

    if (!stored(parties::modifyCustomer(company(), GenSn, gather(), chartPlace(), audit()), kSaved))
        return;
    emptyAfterSave(true);
    E0->setFocus();
}

void TAgency::B2Click()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (!confirmDelete())
        return;
    const parties::Refusal refusal = parties::deleteCustomer(company(), DBGrid1->value(row, QStringLiteral("sn")).toInt());
    if (refusal != parties::Refusal::None && refusal != parties::Refusal::NotFound)
        return showRefusal(refusal);
    openGrid();
}

void TAgency::BitBtn4Click()
{
    for (QLineEdit* box : {E0, E1, E2, E3, E4, E5, E6, E7, E8, E9, Edit1, Edit4, Edit5})
        box->clear();
    emptyList(ComboBox1);
    Edit2->setText(QStringLiteral("0"));
    Edit3->setText(QStringLiteral("0"));
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    CheckBox3->setChecked(true);
    startNew();
}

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
    exportList(QStringLiteral("Customers"),
               {"GenAccNo", "FT", "Agency", "Ename", "tel1", "tel2", "fax", "email", "site", "Notes", "maxdebit",
                "comp_Status", "nocomm", "iatano", "amadeusid", "xcurr", "LYDAgencyID", "custype", "isnotclient"},
               {"GenAccNo", "agencyid", "Agency", "ename", "tel1", "tel2", "fax", "email", "site", "Notes", "maxdebit",
                "comp_Status", "nocomm", "iatano", "amadeusid", "xcurr", "LYDAgencyID", "custype", "isnotclient"},
               1);
}
