#include "refdata/NewVendor.h"

#include "platform/db/Db.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

vui::FormRef<TNewVendor> NewVendor;

namespace {

// The IATA number is digits; copy, paste and cut still work.
bool iataKeyDropped(const QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int key = event->key();
        return key != Qt::Key_C && key != Qt::Key_V && key != Qt::Key_X;
    }
    return !vui::isDigitKey(event);
}

} // namespace

TNewVendor::TNewVendor(QWidget* parent) : PartyForm(Kind::Vendor, parent)
{
    setObjectName(QStringLiteral("NewVendor"));
    setWindowTitle(QStringLiteral("اضافة مزود"));

    CheckBox1 = new QCheckBox(QStringLiteral("غير فعالة"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Edit7 = lineEdit(this, "Edit7", 3);
    Edit4 = lineEdit(this, "Edit4", 8);
    Edit5 = lineEdit(this, "Edit5", 8);
    Edit6 = lineEdit(this, "Edit6", 8);
    edt1 = lineEdit(this, "edt1", 8);
    edt2 = lineEdit(this, "edt2", 8);
    edtcasaNo = lineEdit(this, "edtcasaNo", 8);
    edtcasaNo->setToolTip(QStringLiteral("رقم الخزينة"));
    edtcasaNo->setPlaceholderText(QStringLiteral("رقم الخزينة"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setVisible(false);
    Edit8 = lineEdit(this, "Edit8", 90);
    Edit8->setReadOnly(true);
    E0->setMaxLength(10);

    ExporttoExcel1 = new QAction(QStringLiteral("Export to Excel"), this);
    ExporttoExcel1->setObjectName(QStringLiteral("ExporttoExcel1"));
    PopupMenu1->insertAction(I1, ExporttoExcel1);
    vui::connect(ExporttoExcel1, &QAction::triggered, this, [this] { ExporttoExcel1Click(); });
    buttonBar->addStretch();

    filterBar->addWidget(new QLabel(QStringLiteral("نوع المزود"), this));
    filterBar->addWidget(ComboBox1);
    filterBar->addWidget(Edit8, 1);
    filterBar->addWidget(BitBtn1);
    filterBar->addStretch();
    vui::connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        Edit8->setText(index >= 0 ? ComboBox2->itemText(index) : QString());
    });

    addBox(0, 0, QStringLiteral("نوع المزود"), CB1);
    addBox(0, 1, QString(), CB2);
    addBox(0, 2, QStringLiteral("رقم الحساب"), Edit1);
    addBox(0, 3, QString(), CheckBox1);
    addBox(1, 0, QStringLiteral("رقم المزود"), E0);
    addBox(1, 1, QString(), Edit7);
    addBox(1, 2, QString(), E1);
    addBox(1, 3, QStringLiteral("اسم الممثل"), E2);
    addBox(2, 0, QStringLiteral("هــــــــاتف1"), E3);
    addBox(2, 1, QStringLiteral("هاتف2"), E4);
    addBox(2, 2, QStringLiteral("فاكـــــــــــس"), E5);
    addBox(2, 3, QStringLiteral("بريد الكتروني"), E6);
    addBox(3, 0, QStringLiteral("موقع انترنت"), E7);
    addBox(3, 1, QStringLiteral("اصدارات دولية - عمولة من المزود"), Edit4);
    addBox(3, 2, QStringLiteral("عمولة ممنوحة للعملاء"), Edit5);
    addBox(3, 3, QStringLiteral("اصدارات داخلية - عمولة من المزود"), Edit6);
    addBox(4, 0, QStringLiteral("عمولة ممنوحة للعملاء"), edt1);
    addBox(4, 1, QStringLiteral("IATA NO"), Edit2);
    addBox(4, 2, QStringLiteral("amadeus id"), Edit3);
    addBox(4, 3, QStringLiteral("نسبة الدفع النقدي"), edt2);
    addBox(5, 0, QString(), edtcasaNo);

    auto* model = DBGrid1->queryModel();
    const char* const captions[][2] = {
        {"code", "الرقم"},          {"GLaccno", "رقم الحساب"},        {"Unicode", "الرمز"},
        {"vendortype", "نوع المزود"}, {"vendorName", "اسم المزود"},     {"cashprcnt", "نسبة النقدي"},
        {"officecomm", "ع. الشركة"}, {"agentcomm", "ع. ممنوحة"},       {"domcomm", "ع. داخلية للشركة"},
        {"domagentcomm", "عمولة داخلية ممنوحة"},
    };
    for (const auto& c : captions)
        model->setCaption(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]));

    vui::allowDigitsOnly(E0);
    vui::allowDigitsOnly(edtcasaNo);
    vui::onKeyPress(Edit2, iataKeyDropped);
    for (QLineEdit* box : percentBoxes())
        allowDecimal(box);
    for (QLineEdit* box : {Edit4, Edit6})
        vui::onExit(box, [box] { normaliseDecimal(box, QStringLiteral("0.00")); });
    vui::onExit(Edit7, [this] { Edit7->setText(Edit7->text().toUpper()); });

    chainEnter({E0, Edit7, E1, E5, E7, B1});
    chainEnter({E3, E4, E6, Edit4, Edit5, Edit6, edt1, Edit2, Edit3, edt2, edtcasaNo, E2, E5});

    for (QLineEdit* box : percentBoxes())
        box->setText(QStringLiteral("0"));
}

TNewVendor::~TNewVendor() = default;

QList<QLineEdit*> TNewVendor::percentBoxes() const { return {Edit4, Edit5, Edit6, edt1, edt2}; }

void TNewVendor::fillLists()
{
    copyTypeLists(ComboBox1, ComboBox2);
    ComboBox1->setCurrentIndex(-1);
    Edit8->clear();
}

void TNewVendor::openGrid(const QString& type)
{
    loadGrid(QStringLiteral("select code, Cast(GLaccno as signed) as GLaccno, unicode, vendortype, vendorName,"
                            " cashprcnt, officecomm, agentcomm, domcomm, domagentcomm, inactive, tel1, tel2, fax,"
                            " website, email, contactperson, iatano, amadeusid, Sn, casaNo from vendors"),
             "vendortype", type, "vendortype, code", {"Sn", "casaNo"});
}

parties::Vendor TNewVendor::gather() const
{
    parties::Vendor v;
    v.code = E0->text().trimmed();
    v.unicode = Edit7->text().toUpper();
    v.vendorName = E1->text().trimmed();
    v.officecomm = Edit4->text();
    v.agentcomm = Edit5->text();
    v.domcomm = Edit6->text();
    v.domagentcomm = edt1->text();
    v.cashprcnt = edt2->text();
    v.GLaccno = Edit1->text().trimmed();
    v.inactive = CheckBox1->isChecked();
    v.tel1 = E3->text();
    v.tel2 = E4->text();
    v.fax = E5->text();
    v.website = E7->text();
    v.email = E6->text();
    v.contactperson = E2->text();
    v.iatano = Edit2->text().isEmpty() ? QStringLiteral("0") : Edit2->text();
    v.amadeusid = Edit3->text().isEmpty() ? QStringLiteral("0") : Edit3->text();
    v.vendortype = CB1->currentText().trimmed();
    v.casaNo = edtcasaNo->text();
    return v;
}

bool TNewVendor::normalisePercents(const QList<QLineEdit*>& formatted)
{
    for (QLineEdit* box : percentBoxes()) {
        if (box->text().trimmed().isEmpty())
            box->setText(QStringLiteral("0"));
        const QString format = formatted.contains(box) ? MF->GenDecimalplaces : QString();
        if (!normaliseDecimal(box, format)) {
            refuse(QStringLiteral("نسبة العمولة غير صحيحة"), box);
            return false;
        }
    }
    return true;
}

void TNewVendor::showRefusal(parties::Refusal refusal)
{
    switch (refusal) {
    case parties::Refusal::AccountOfAnother: refuse(QStringLiteral("يوجد  مزود بنفس الرقم")); break;
    case parties::Refusal::NumberTaken: refuse(QStringLiteral("يوجد مزود بنفس رقم المزود"), E0); break;
    case parties::Refusal::AccountInChart: break;  // a vendor may take an account the chart holds
    case parties::Refusal::NotFound: refuse(QStringLiteral("هذا المزود غير موجود")); break;
    case parties::Refusal::HasLedgerRows:
    case parties::Refusal::HasJournalLines: refuseDeletion(refusal); break;
    case parties::Refusal::None: break;
    }
}

void TNewVendor::emptyAfterSave()
{
    for (QLineEdit* box : {E0, E1, E2, E3, E4, E5, E6, E7, Edit1, Edit7, edtcasaNo})
        box->clear();
    emptyList(CB1);
    emptyList(CB2);
    const QString zero = parties::formatDecimal(QStringLiteral("0"), MF->GenDecimalplaces).value_or("0");
    for (QLineEdit* box : percentBoxes())
        box->setText(zero);
    Edit2->setText(QStringLiteral("0"));
    Edit3->setText(QStringLiteral("0"));
    CheckBox1->setChecked(false);
    E0->setFocus();
}

void TNewVendor::B1Click()
{
    const QString account = Edit1->text();
    if (CB1->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("يجب تحديد نوع المزود بصورة صحيحة"));
    if (E0->text().trimmed().isEmpty())
        return refuse(QStringLiteral("يجب تحديد رقم المزود بصورة صحيحة"), E0);
    if (E1->text().trimmed().isEmpty())
        return refuse(QStringLiteral("يجب تحديد اسم المزود بصورة صحيحة"), E1);
    if (!accountUsable(account, true))
        return;
    if (E3->text().isEmpty() && E6->text().isEmpty())
        return refuse(QStringLiteral("يجب ادخال رقم هاتف او بريد الكتروني للتواصل مع المزود"), E1);
    if (!parties::isDigits(E0->text().trimmed()))
        return refuse(QStringLiteral("يجب تحديد رقم المزود بصورة صحيحة"), E0);
    if (!normalisePercents(percentBoxes()))
        return;

    if (stored(parties::addVendor(company(), gather(), chartPlace(), audit()), QStringLiteral("تم تسجيل المزود بنجاح")))
        emptyAfterSave();
}

void TNewVendor::DBGrid1DblClick()
{
    for (QLineEdit* box : {E0, E1, E2, E3, E4, E5, E6, E7, Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, edt1,
                           edt2, edtcasaNo})
        box->clear();
    emptyList(CB1);
    emptyList(CB2);
    CheckBox1->setChecked(false);
    startModify();
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    const int sn = DBGrid1->value(row, QStringLiteral("Sn")).toInt();
    const std::optional<parties::Vendor> v = parties::loadVendor(company(), sn);
    if (!v)
        return showRefusal(parties::Refusal::NotFound);
    GenSn = sn;
    E0->setText(v->code);
    Edit7->setText(v->unicode);
    E1->setText(v->vendorName);
    auto percent = [](const QString& value) {
        return parties::formatDecimal(value, MF->GenDecimalplaces).value_or(value);
    };
    edt2->setText(percent(v->cashprcnt));
    Edit4->setText(percent(v->officecomm));
    Edit5->setText(percent(v->agentcomm));
    Edit6->setText(percent(v->domcomm));
    edt1->setText(percent(v->domagentcomm));
    Edit1->setText(v->GLaccno);
    showText(CB1, v->vendortype);
    CB2->setCurrentIndex(CB1->findText(v->vendortype, Qt::MatchExactly));
    CheckBox1->setChecked(v->inactive);
    E2->setText(v->contactperson);
    E3->setText(v->tel1);
    E4->setText(v->tel2);
    E5->setText(v->fax);
    E6->setText(v->email);
    E7->setText(v->website);
    Edit2->setText(v->iatano);
    Edit3->setText(v->amadeusid);
    edtcasaNo->setText(v->casaNo);
    E0->setFocus();
}

void TNewVendor::BB2Click()
{
    if (!numberAndNamePresent() || !normalisePercents({Edit4, Edit5, Edit6}) || !accountUsable(Edit1->text(), false)
        || !typeUsable(QStringLiteral("يجب ادخال نوع المزود  بصورة صحيحة")))
        return;
    if (!parties::isDigits(E0->text().trimmed()))
        return refuse(QStringLiteral("يجب تحديد رقم الشركة بصورة صحيحة"), E0);

    if (stored(parties::modifyVendor(company(), GenSn, gather(), chartPlace(), audit()),
               QStringLiteral("تم تعديل المزود بنجاح")))
        emptyAfterSave();
}

void TNewVendor::B2Click()
{
    if (!confirmDelete())
        return;
    if (GenSn == 0)
        return;
    const parties::Refusal refusal = parties::deleteVendor(company(), GenSn);
    if (refusal != parties::Refusal::None && refusal != parties::Refusal::NotFound)
        return showRefusal(refusal);
    GenSn = 0;
    openGrid();
}

void TNewVendor::BitBtn4Click()
{
    for (QLineEdit* box : {E0, E1, E2, E3, E4, E5, E6, E7, edt1, edt2, edtcasaNo, Edit7, Edit1, Edit2, Edit3})
        box->clear();
    emptyList(CB1);
    emptyList(CB2);
    CheckBox1->setChecked(false);
    startNew();
}

void TNewVendor::BitBtn1Click()
{
    if (Edit8->text().isEmpty())
        return;
    openGrid(ComboBox1->currentText());
}

void TNewVendor::BitBtn2Click()
{
    printList(QStringLiteral("قائمة باسماء المزودين"), false, {"code", "vendorName", "GLaccno", "tel1", "tel2", "email"});
}

void TNewVendor::ExporttoExcel1Click()
{
    exportList(QStringLiteral("Vendors"),
               {"Code", "GL Accno", "UniCode", "Vendortype", "Vendorname", "Officecomm", "AgentComm", "domcomm",
                "domagentcomm", "inactive", "tel1", "tel2", "fax", "website", "email", "contactperson", "iatano",
                "amadeusid", "Cash %", "CasaNO"},
               {"code", "GLaccno", "unicode", "vendortype", "vendorName", "officecomm", "agentcomm", "domcomm",
                "domagentcomm", "inactive", "tel1", "tel2", "fax", "website", "email", "contactperson", "iatano",
                "amadeusid", "cashprcnt", "casaNo"},
               2);
}
