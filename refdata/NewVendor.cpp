/*
 * Edits vendors on top of PartyForm, which supplies the boxes shared with the customer form. A
 * save runs from the checks through normalisePercents to gather, which reads the boxes into a
 * Vendor for the parties functions; the outcome is then shown and the boxes emptied. A double
 * click on the grid loads a vendor and keeps its key in GenSn, and both change and delete work on
 * that key. The percent boxes have to be normalised before gather, since it takes their texts as
 * they stand.
 */
#include "refdata/NewVendor.h"

#include "platform/db/Db.h"
#include "platform/ui/Boxes.h"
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

// The IATA number is digits; select all, copy, paste and cut still work.
bool iataKeyDropped(const QKeyEvent* event)
{
    // True means the key is dropped. With Ctrl held just A, C, V and X get through, so Ctrl+Z is
    // dropped; without Ctrl the digit test decides.
    if (event->modifiers() & Qt::ControlModifier) {
        const int key = event->key();
        return key != Qt::Key_A && key != Qt::Key_C && key != Qt::Key_V && key != Qt::Key_X;
    }
    return !vui::isDigitKey(event);
}

} // namespace

// The table makes and places the boxes first; the pointers, menu entry, filter bar and handlers
// below depend on them.
TNewVendor::TNewVendor(QWidget* parent) : PartyForm(Kind::Vendor, parent)
{
    setObjectName(QStringLiteral("NewVendor"));
    setWindowTitle(QStringLiteral("اضافة مزود"));

    using vui::BoxKind;
    using vui::KeyFilter;
    // The boxes in the order of the paper form; those without a row are the
    // grid filter's. The boxes the customer and vendor forms share are made
    // by PartyForm and only placed and chained here. Enter walks E0, Edit7,
    // E1, E5, E7 to the save button, and E3, E4, E6, the commissions, the
    // IATA and amadeus numbers, the cash share, the cash box and E2 to E5.
    // clang-format off
    const vui::Boxes made = vui::buildBoxes(this, boxes, {
        // name        caption                                          kind            row col span width next
        {"CB1",       QStringLiteral("نوع المزود"),                       BoxKind::Combo, 0, 0},
        {"CB2",       {},                                                 BoxKind::Combo, 0, 1},
        {"Edit1",     QStringLiteral("رقم الحساب"),                       BoxKind::Edit,  0, 2},
        {"CheckBox1", QStringLiteral("غير فعالة"),                        BoxKind::Check, 0, 3},
        {"E0",        QStringLiteral("رقم المزود"),                       BoxKind::Edit,  1, 0, 1, 0, "Edit7", KeyFilter::Digits},
        {"Edit7",     {},                                                 BoxKind::Edit,  1, 1, 1, 0, "E1", KeyFilter::None, 3},
        {"E1",        {},                                                 BoxKind::Edit,  1, 2, 1, 0, "E5"},
        {"E2",        QStringLiteral("اسم الممثل"),                       BoxKind::Edit,  1, 3, 1, 0, "E5"},
        {"E3",        QStringLiteral("هــــــــاتف1"),                     BoxKind::Edit,  2, 0, 1, 0, "E4"},
        {"E4",        QStringLiteral("هاتف2"),                            BoxKind::Edit,  2, 1, 1, 0, "E6"},
        {"E5",        QStringLiteral("فاكـــــــــــس"),                    BoxKind::Edit,  2, 2, 1, 0, "E7"},
        {"E6",        QStringLiteral("بريد الكتروني"),                    BoxKind::Edit,  2, 3, 1, 0, "Edit4"},
        {"E7",        QStringLiteral("موقع انترنت"),                      BoxKind::Edit,  3, 0, 1, 0, "B1"},
        {"Edit4",     QStringLiteral("اصدارات دولية - عمولة من المزود"),  BoxKind::Edit,  3, 1, 1, 0, "Edit5", KeyFilter::Decimal, 8},
        {"Edit5",     QStringLiteral("عمولة ممنوحة للعملاء"),             BoxKind::Edit,  3, 2, 1, 0, "Edit6", KeyFilter::Decimal, 8},
        {"Edit6",     QStringLiteral("اصدارات داخلية - عمولة من المزود"), BoxKind::Edit,  3, 3, 1, 0, "edt1", KeyFilter::Decimal, 8},
        {"edt1",      QStringLiteral("عمولة ممنوحة للعملاء"),             BoxKind::Edit,  4, 0, 1, 0, "Edit2", KeyFilter::Decimal, 8},
        {"Edit2",     QStringLiteral("IATA NO"),                          BoxKind::Edit,  4, 1, 1, 0, "Edit3"},
        {"Edit3",     QStringLiteral("amadeus id"),                       BoxKind::Edit,  4, 2, 1, 0, "edt2"},
        {"edt2",      QStringLiteral("نسبة الدفع النقدي"),                BoxKind::Edit,  4, 3, 1, 0, "edtcasaNo", KeyFilter::Decimal, 8},
        {"edtcasaNo", {},                                                 BoxKind::Edit,  5, 0, 1, 0, "E2", KeyFilter::Digits, 8},
        {"ComboBox1", {},                                                 BoxKind::List},
        {"ComboBox2", {},                                                 BoxKind::List},
        {"Edit8",     {},                                                 BoxKind::Edit, -1, 0, 1, 0, nullptr, KeyFilter::None, 90, true},
    });
    // clang-format on
    CheckBox1 = made.get<QCheckBox>("CheckBox1");
    // Each box is fetched by its name in the table, so a renamed row needs the same change here.
    Edit7 = made.get<QLineEdit>("Edit7");
    Edit4 = made.get<QLineEdit>("Edit4");
    Edit5 = made.get<QLineEdit>("Edit5");
    Edit6 = made.get<QLineEdit>("Edit6");
    edt1 = made.get<QLineEdit>("edt1");
    edt2 = made.get<QLineEdit>("edt2");
    edtcasaNo = made.get<QLineEdit>("edtcasaNo");
    edtcasaNo->setToolTip(QStringLiteral("رقم الخزينة"));
    edtcasaNo->setPlaceholderText(QStringLiteral("رقم الخزينة"));
    ComboBox1 = made.get<QComboBox>("ComboBox1");
    ComboBox2 = made.get<QComboBox>("ComboBox2");
    // Stays hidden: it runs parallel to ComboBox1 and is read by index to fill Edit8.
    ComboBox2->setVisible(false);
    Edit8 = made.get<QLineEdit>("Edit8");
    E0->setMaxLength(10);

    ExporttoExcel1 = new QAction(QStringLiteral("Export to Excel"), this);
    ExporttoExcel1->setObjectName(QStringLiteral("ExporttoExcel1"));
    // Qt inserts the new entry ahead of I1, so the export stands above it in the menu.
    PopupMenu1->insertAction(I1, ExporttoExcel1);
    vui::connect(ExporttoExcel1, &QAction::triggered, this, [this] { ExporttoExcel1Click(); });
    buttonBar->addStretch();

    filterBar->addWidget(new QLabel(QStringLiteral("نوع المزود"), this));
    filterBar->addWidget(ComboBox1);
    filterBar->addWidget(Edit8, 1);
    filterBar->addWidget(BitBtn1);
    filterBar->addStretch();
    vui::connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 means that no type is chosen; Edit8 is then emptied, which also makes
        // BitBtn1Click do nothing.
        Edit8->setText(index >= 0 ? ComboBox2->itemText(index) : QString());
    });

    auto* model = DBGrid1->queryModel();
    const char* const captions[][2] = {
        {"code", "الرقم"},          {"GLaccno", "رقم الحساب"},        {"Unicode", "الرمز"},
        {"vendortype", "نوع المزود"}, {"vendorName", "اسم المزود"},     {"cashprcnt", "نسبة النقدي"},
        {"officecomm", "ع. الشركة"}, {"agentcomm", "ع. ممنوحة"},       {"domcomm", "ع. داخلية للشركة"},
        {"domagentcomm", "عمولة داخلية ممنوحة"},
    };
    // Captions are tied to column names and not to positions; a column without a pair here, such
    // as tel1, gets no caption from this loop.
    for (const auto& c : captions)
        model->setCaption(QString::fromUtf8(c[0]), QString::fromUtf8(c[1]));

    vui::onKeyPress(Edit2, iataKeyDropped);
    // The two commissions taken from the vendor are put into the 0.00 pattern on leaving the box.
    // The result is not looked at here; a text that is no number is refused by normalisePercents
    // on saving.
    for (QLineEdit* box : {Edit4, Edit6})
        vui::onExit(box, [box] { normaliseDecimal(box, QStringLiteral("0.00")); });
    // gather puts this text in capitals as well; doing it here lets the operator see the stored
    // form.
    vui::onExit(Edit7, [this] { Edit7->setText(Edit7->text().toUpper()); });


    // The percentages start as 0, so a box nobody touches already holds a number.
    for (QLineEdit* box : percentBoxes())
        box->setText(QStringLiteral("0"));
}

TNewVendor::~TNewVendor() = default;

// The order counts: normalisePercents walks this list and refuses at the first bad box.
QList<QLineEdit*> TNewVendor::percentBoxes() const { return {Edit4, Edit5, Edit6, edt1, edt2}; }

// Both type lists are filled in one call, which keeps their indexes in step. Edit8 is cleared by
// hand because Qt sends no index change when the index was -1 already.
void TNewVendor::fillLists()
{
    copyTypeLists(ComboBox1, ComboBox2);
    ComboBox1->setCurrentIndex(-1);
    Edit8->clear();
}

// Sn has to stay in the select, as DBGrid1DblClick finds the vendor by it; casaNo is needed by the
// export. The cast gives the grid a number for the account.
void TNewVendor::openGrid(const QString& type)
{
    loadGrid(QStringLiteral("select code, Cast(GLaccno as signed) as GLaccno, unicode, vendortype, vendorName,"
                            " cashprcnt, officecomm, agentcomm, domcomm, domagentcomm, inactive, tel1, tel2, fax,"
                            " website, email, contactperson, iatano, amadeusid, Sn, casaNo from vendors"),
             "vendortype", type, "vendortype, code", {"Sn", "casaNo"});
}

// Number, name, account and type are trimmed; phones, addresses and percentages go in as the boxes
// hold them.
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
    // An empty IATA or amadeus number is stored as "0", the same value emptyAfterSave puts in the
    // boxes.
    v.iatano = Edit2->text().isEmpty() ? QStringLiteral("0") : Edit2->text();
    v.amadeusid = Edit3->text().isEmpty() ? QStringLiteral("0") : Edit3->text();
    v.vendortype = CB1->currentText().trimmed();
    v.casaNo = edtcasaNo->text();
    return v;
}

// Only the boxes in the formatted list get the decimals setting; the others are normalised with an
// empty pattern. The walk stops at the first box that fails, and those before it stay normalised.
bool TNewVendor::normalisePercents(const QList<QLineEdit*>& formatted)
{
    for (QLineEdit* box : percentBoxes()) {
        // A blank percentage counts as 0 and is not refused.
        if (box->text().trimmed().isEmpty())
            box->setText(QStringLiteral("0"));
        const QString format = formatted.contains(box) ? mainContext().settings.GenDecimalplaces : QString();
        if (!normaliseDecimal(box, format)) {
            refuse(QStringLiteral("نسبة العمولة غير صحيحة"), box);
            return false;
        }
    }
    return true;
}

// Turns a refusal into its message and, where one box is to blame, hands that box along. The two
// deletion refusals go on to refuseDeletion.
void TNewVendor::showRefusal(parties::Refusal refusal)
{
    switch (refusal) {
    case parties::Refusal::AccountOfAnother: refuse(QStringLiteral("يوجد  مزود بنفس الرقم")); break;
    case parties::Refusal::NumberTaken: refuse(QStringLiteral("يوجد مزود بنفس رقم المزود"), E0); break;
    case parties::Refusal::AccountInChart: break;  // a vendor may take an account the chart holds
    case parties::Refusal::NotFound: refuse(QStringLiteral("هذا المزود غير موجود")); break;
    case parties::Refusal::AccountNotDigits:
        refuse(QStringLiteral("يجب ادخال رقم الحساب بصورة صحيحة"), Edit1);
        break;
    case parties::Refusal::AccountOutsideHeading:
        // This message is built from the typed account and the vendor heading in the settings, so
        // it can name both.
        refuse(parties::outsideHeading(Edit1->text().trimmed(), mainContext().settings.GenVendorCode, true), Edit1);
        break;
    case parties::Refusal::HasLedgerRows:
    case parties::Refusal::HasJournalLines: refuseDeletion(refusal); break;
    case parties::Refusal::None: break;
    }
}

// Runs after a successful add or change and leaves the form ready for the next vendor, with the
// focus on the number.
void TNewVendor::emptyAfterSave()
{
    for (QLineEdit* box : {E0, E1, E2, E3, E4, E5, E6, E7, Edit1, Edit7, edtcasaNo})
        box->clear();
    emptyList(CB1);
    emptyList(CB2);
    // Formatted once for all the percent boxes; a plain "0" is used if the setting gives no
    // result.
    const QString zero = parties::formatDecimal(QStringLiteral("0"), mainContext().settings.GenDecimalplaces).value_or("0");
    for (QLineEdit* box : percentBoxes())
        box->setText(zero);
    Edit2->setText(QStringLiteral("0"));
    Edit3->setText(QStringLiteral("0"));
    CheckBox1->setChecked(false);
    E0->setFocus();
}

// Adds a vendor. The checks run one by one and the first that fails ends the save with its
// message, so nothing is written before all have passed.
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
    // One way of contact is enough, the first phone or the email; the second phone in E4 does not
    // count.
    if (E3->text().isEmpty() && E6->text().isEmpty())
        return refuse(QStringLiteral("يجب ادخال رقم هاتف او بريد الكتروني للتواصل مع المزود"), E1);
    if (!parties::isDigits(E0->text().trimmed()))
        return refuse(QStringLiteral("يجب تحديد رقم المزود بصورة صحيحة"), E0);
    // All five percentages get the decimals setting here, unlike in BB2Click. It has to come
    // before gather, which copies the box texts.
    if (!normalisePercents(percentBoxes()))
        return;

    // The boxes are emptied only when stored reports success; otherwise the typed texts stay for
    // another try.
    if (stored(parties::addVendor(context(), gather(), chartPlace()), QStringLiteral("تم تسجيل المزود بنجاح")))
        emptyAfterSave();
}

// Opens the current row for changing. Everything is cleared first, so when there is no row or the
// vendor is gone no texts of the one shown before are left.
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
    // The vendor is read from the database by its key and not from the grid cells, so changes made
    // since the list was filled show up. No value means that the row no longer exists.
    const std::optional<parties::Vendor> v = parties::loadVendor(company(), sn);
    if (!v)
        return showRefusal(parties::Refusal::NotFound);
    // The key is kept only after the vendor was found; BB2Click and B2Click act on it.
    GenSn = sn;
    E0->setText(v->code);
    Edit7->setText(v->unicode);
    E1->setText(v->vendorName);
    // A stored value that cannot be formatted is shown as it is, so it can be seen and corrected.
    auto percent = [](const QString& value) {
        return parties::formatDecimal(value, mainContext().settings.GenDecimalplaces).value_or(value);
    };
    edt2->setText(percent(v->cashprcnt));
    Edit4->setText(percent(v->officecomm));
    Edit5->setText(percent(v->agentcomm));
    Edit6->setText(percent(v->domcomm));
    edt1->setText(percent(v->domagentcomm));
    Edit1->setText(v->GLaccno);
    showText(CB1, v->vendortype);
    // CB2 runs parallel to CB1 and takes the index of the same type. A type that is not in the
    // list gives -1, which leaves CB2 without a choice.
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

// Saves the loaded vendor. The checks are joined with ||, so the first failing one ends the chain
// and the later ones show nothing.
void TNewVendor::BB2Click()
{
    if (!numberAndNamePresent() || !normalisePercents({Edit4, Edit5, Edit6}) || !accountUsable(Edit1->text(), false)
        || !typeUsable(QStringLiteral("يجب ادخال نوع المزود  بصورة صحيحة")))
        return;
    if (!parties::isDigits(E0->text().trimmed()))
        return refuse(QStringLiteral("يجب تحديد رقم الشركة بصورة صحيحة"), E0);

    // GenSn picks the row to change, while the number typed in E0 is part of the data and may
    // differ from the old one.
    if (stored(parties::modifyVendor(context(), GenSn, gather(), chartPlace()),
               QStringLiteral("تم تعديل المزود بنجاح")))
        emptyAfterSave();
}

void TNewVendor::B2Click()
{
    if (!confirmDelete())
        return;
    // 0 means that no vendor is loaded, so there is nothing to delete.
    if (GenSn == 0)
        return;
    const parties::Refusal refusal = parties::deleteVendor(context(), GenSn);
    // NotFound is treated like a success: the vendor is gone either way, and reloading the grid
    // removes its row.
    if (refusal != parties::Refusal::None && refusal != parties::Refusal::NotFound)
        return showRefusal(refusal);
    // The key is dropped, so another click does not ask for the same vendor again.
    GenSn = 0;
    openGrid();
}

// Empties the form for a new vendor. Edit4, Edit5 and Edit6 are left out, so those commissions
// carry over, while edt1 and edt2 become blank and are saved as 0 unless filled.
void TNewVendor::BitBtn4Click()
{
    for (QLineEdit* box : {E0, E1, E2, E3, E4, E5, E6, E7, edt1, edt2, edtcasaNo, Edit7, Edit1, Edit2, Edit3})
        box->clear();
    emptyList(CB1);
    emptyList(CB2);
    CheckBox1->setChecked(false);
    startNew();
}

// Edit8 serves as the sign that a type was picked; the filter itself uses the text of ComboBox1.
// Without a pick the list stays as it is.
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

// The two lists run parallel, 20 headings over 20 columns, so an entry added to one needs its
// partner at the same place in the other. The cash percentage comes second to last here, though
// the query selects it sixth.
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
