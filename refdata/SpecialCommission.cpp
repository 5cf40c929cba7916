/*
 * Lets an operator grant a customer a special percentage on a vendor's sales, and lists, prints or
 * deletes such grants. The vendor and the customer each have three linked boxes holding parallel
 * columns of one query, so one row index stands for the same record across the group. Showing the
 * form fills both groups; saving checks the choices, builds one record from the boxes' current
 * texts, hands it to the core functions and reads the grid again. The rate lists officeComm_ and
 * agentComm_ follow the row order of the vendor boxes and must be refilled together with them. The
 * box helpers in the spcomm namespace do not depend on this form.
 */
#include "refdata/SpecialCommission.h"
#include "platform/clock/Clock.h"

#include "platform/report/ListReport.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/SpecialCommissions.h"
#include "shell/MF.h"
#include "shell/core/Text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

vui::FormRef<TSpecialCommission> SpecialCommission;

namespace spcomm {

QComboBox* comboBox(QWidget* parent, const char* name, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    // By default, Enter in an editable combo box appends the typed text as a new item. That would
    // lengthen one box alone and put its rows out of step with the boxes linked to it.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// Passes a bare row index between the boxes, so they must hold the same number of rows in the same
// order. The connections are made with the owner as context and end when it is destroyed.
void linkBoxes(QObject* owner, std::initializer_list<QComboBox*> boxes, const QString& unknown)
{
    const QList<QComboBox*> all(boxes);
    // Setting the index of another box emits its own currentIndexChanged, which would come back
    // here. Picking row 3 in T444 sets T4 and CB3 to 3, and their handlers return at once because
    // the flag is up. It is shared through a pointer because the handlers outlive this call.
    auto busy = std::make_shared<bool>(false);
    for (QComboBox* box : all) {
        QObject::connect(box, &QComboBox::currentIndexChanged, owner, [all, box, busy](int index) {
            if (*busy)
                return;
            *busy = true;
            for (QComboBox* other : all)
                if (other != box)
                    other->setCurrentIndex(index);
            *busy = false;
        });
        // A typed text that is one of the items picks it; any other text
        // leaves every box empty, so that no stale item is saved.
        if (box->isEditable())
            vui::onExit(box, [all, box, unknown] {
                // An empty text goes straight to -1, so it clears the group without a search.
                // Otherwise findText wants the whole item in the same case; a part of a name does
                // not pick it.
                const int i = box->currentText().isEmpty() ? -1 : box->findText(box->currentText());
                if (i >= 0) {
                    box->setCurrentIndex(i);
                    return;
                }
                // Read before the boxes are reset, because the reset empties the very text this
                // looks at and the error would then not be shown.
                const bool typed = !box->currentText().isEmpty();
                for (QComboBox* other : all)
                    other->setCurrentIndex(-1);
                box->setCurrentText(QString());
                if (typed && !unknown.isEmpty())
                    reflist::showError(unknown);
            });
    }
}

// Takes fields by position: with three boxes and five columns, fields 0 to 2 become items and
// fields 3 and 4 are left for eachRow. A query with fewer columns than boxes does not fit.
void fillBoxes(vdb::Query& q, std::initializer_list<QComboBox*> boxes, const std::function<void(vdb::Query&)>& eachRow)
{
    for (QComboBox* b : boxes) {
        // Clearing a box, or adding the first item to an empty one, changes its index. Unblocked,
        // that signal would move the linked boxes while their row counts still differ.
        QSignalBlocker block(b);
        b->clear();
    }
    q.open();
    for (; !q.eof(); q.next()) {
        int c = 0;
        for (QComboBox* b : boxes) {
            QSignalBlocker block(b);
            b->addItem(q.field(c++).asString());
        }
        // Runs before the query moves on, so whatever eachRow appends to a list gets the same
        // index as the items just added.
        if (eachRow)
            eachRow(q);
    }
    // A combo box selects its first item when it stops being empty, so that choice is taken back
    // here. Listeners are not told, and a caller that shows something derived from the choice has
    // to refresh it itself.
    for (QComboBox* b : boxes) {
        QSignalBlocker block(b);
        b->setCurrentIndex(-1);
    }
}

void fillBoxes(vdb::Connection& db, std::initializer_list<QComboBox*> boxes, const QString& sql)
{
    vdb::Query q(db);
    q.setSql(sql);
    fillBoxes(q, boxes);
}

// Signals stay on here, unlike in fillBoxes, so handlers tied to the choice run and see it become
// empty.
void clearBoxes(std::initializer_list<QComboBox*> boxes)
{
    for (QComboBox* b : boxes) {
        b->setCurrentIndex(-1);
        if (b->isEditable())
            b->setCurrentText(QString());
    }
}

} // namespace spcomm

namespace {

// Offers the vendors not marked inactive. The two rate lists are optional and are emptied first,
// so that a second filling replaces the old rates instead of adding to them.
void fillVendors(vdb::Connection& company, QComboBox* code, QComboBox* name, QComboBox* account,
                 QStringList* officeComm = nullptr, QStringList* agentComm = nullptr)
{
    if (officeComm)
        officeComm->clear();
    if (agentComm)
        agentComm->clear();
    vdb::Query q(company);
    q.setSql(QStringLiteral("select code, vendorName, GLaccno, officecomm, agentcomm from vendors"
                            " where inactive = 0 order by code"));
    // One entry is appended per row, whatever the rate is, so entry i of a list belongs to row i
    // of the boxes. Skipping a vendor here would shift the rates of those after it.
    spcomm::fillBoxes(q, {code, name, account}, [officeComm, agentComm](vdb::Query& row) {
        if (officeComm)
            officeComm->append(money::Amount::of(row.field(QStringLiteral("officecomm")), spcomm::kPercentPlaces).toString());
        if (agentComm)
            agentComm->append(money::Amount::of(row.field(QStringLiteral("agentcomm")), spcomm::kPercentPlaces).toString());
    });
}

} // namespace

TSpecialCommission::TSpecialCommission(QWidget* parent)
    : RefListForm(parent, QStringLiteral("SpecialCommission"), QStringLiteral("عمولات خاصة للعملاء"),
                  "the customers' special commissions")
{
    DBGrid1 = addGrid();
    vui::QueryModel* model = DBGrid1->queryModel();
    model->setCaption(QStringLiteral("AgencyID"), QStringLiteral("رقم الجهة"));
    model->setCaption(QStringLiteral("AgencyName"), QStringLiteral("اسم الجهة"));
    model->setCaption(QStringLiteral("Airlineid"), QStringLiteral("رقم الخطوط"));
    model->setCaption(QStringLiteral("AgencyComm"), QStringLiteral("العمولة الخاصة"));
    DBGrid1->setReadOnly();

    QGridLayout* boxes = addBoxes();
    // Number and name can be typed as well as picked, while the account box is a plain list.
    // linkBoxes therefore gives exit handling to the first two and lets the account follow them.
    T444 = spcomm::comboBox(this, "T444", true);
    T4 = spcomm::comboBox(this, "T4", true);
    CB3 = spcomm::comboBox(this, "CB3", false);
    E1 = lineEdit("E1");
    E2 = lineEdit("E2");
    E1->setReadOnly(true);
    E2->setReadOnly(true);
    E1->setToolTip(QStringLiteral("قيمة العمولة من شركة الخطوط"));
    E2->setToolTip(QStringLiteral("قيمة العمولة الممنوحة للوكالات من شركتنا"));
    EE1 = spcomm::comboBox(this, "EE1", true);
    EE2 = spcomm::comboBox(this, "EE2", true);
    EE0 = spcomm::comboBox(this, "EE0", false);
    Edit1 = lineEdit("Edit1", 10);
    SpeedButton1 = button("SpeedButton1", QStringLiteral("..."));
    addLabelled(boxes, 0, QStringLiteral("رقم المزود"), T444);
    addLabelled(boxes, 1, QStringLiteral("شركة الطيران"), T4);
    addLabelled(boxes, 2, QStringLiteral("الحساب"), CB3);
    addLabelled(boxes, 3, QStringLiteral("%"), E1);
    addLabelled(boxes, 4, QStringLiteral("%"), E2);
    boxes->addWidget(EE1, 2, 0);
    boxes->addWidget(EE2, 2, 1);
    boxes->addWidget(EE0, 2, 2);
    boxes->addWidget(SpeedButton1, 2, 3);
    addLabelled(boxes, 5, QStringLiteral("عمولة الوكالات "), Edit1);

    B1 = button("B1", QStringLiteral("حفظ"));
    BitBtn2 = button("BitBtn2", QStringLiteral("طباعة"));
    B2 = button("B2", QStringLiteral("خروج"));
    addButtonRow({B1, BitBtn2, B2});
    addCloseMenu("N1");

    spcomm::linkBoxes(this, {T444, T4, CB3});
    spcomm::linkBoxes(this, {EE1, EE2, EE0});
    // Watching T444 alone is enough: a pick in T4 or CB3 moves T444 through the link, and that
    // refreshes the rates.
    vui::connect(T444, &QComboBox::currentIndexChanged, this, [this] { ShowVendorRates(); });
    // The point is allowed so that a fraction such as 2.5 can be typed. Whether the whole text is
    // a percentage is decided in B1Click.
    vui::allowDigitsOnly(Edit1, QStringLiteral("."));
    reflist::englishBox(Edit1);
    // Enter walks through the entries a grant needs, vendor, customer and percentage, and ends on
    // the save button; the linked boxes supply the rest.
    vui::onEnter(T444, [this] { EE1->setFocus(); });
    vui::onEnter(EE1, [this] { Edit1->setFocus(); });
    vui::onEnter(Edit1, [this] { B1->setFocus(); });
    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });

    vui::connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { Close(); });
}

TSpecialCommission::~TSpecialCommission() = default;

void TSpecialCommission::FormShow()
{
    // The boxes are read anew at each showing, so vendors and customers changed in the meantime
    // are picked up.
    TMF::Guarded([this] { FillLists(); });
    RefListForm::FormShow();
    T444->setFocus();
}

void TSpecialCommission::FillLists()
{
    fillVendors(companyConnection(), T444, T4, CB3, &officeComm_, &agentComm_);
    vdb::Query q(companyConnection());
    // `agency` is the customer's name; `name` is its representative.
    q.add(QStringLiteral("select agencyid, agency, GenAccNo from agencies"));
    // Below level 2 an operator may not pick the parties that are not customers.
    if (MF->OperatorLevel < 2)
        q.add(QStringLiteral("where isnotclient <> 1"));
    // The number is sorted by value; as text, 10 would come before 9.
    q.add(QStringLiteral("order by cast(agencyid as signed)"));
    spcomm::fillBoxes(q, {EE1, EE2, EE0});
    // The boxes were filled silently with nothing chosen, so E1 and E2 would otherwise keep the
    // rates of an earlier choice.
    ShowVendorRates();
}

void TSpecialCommission::ShowVendorRates()
{
    const int i = T444->currentIndex();
    // value() gives an empty text for an index beyond the list instead of failing.
    E1->setText(i >= 0 ? officeComm_.value(i) : QString());
    E2->setText(i >= 0 ? agentComm_.value(i) : QString());
}

void TSpecialCommission::openGrid()
{
    reloadGrid(DBGrid1, QStringLiteral("select AgencyID, AgencyName, Airlineid, AgencyComm, Vglaccno, Agencygl"
                                       " from spcomm order by cast(AgencyID as signed), Airlineid"));
    // These two accounts are of no use to the operator but must stay in the query: DBGrid1DblClick
    // identifies the row to delete by them.
    for (const char* hidden : {"Vglaccno", "Agencygl"})
        DBGrid1->setColumnHidden(DBGrid1->queryModel()->columnIndex(QLatin1String(hidden)), true);
}

void TSpecialCommission::SpeedButton1Click()
{
    // A typed text that has not picked an item counts as no customer, and the whole list is shown.
    const QString agency = EE1->currentIndex() >= 0 ? EE1->currentText() : QString();
    if (agency.isEmpty()) {
        openGrid();
        return;
    }
    vdb::Query q(companyConnection());
    // Selects the same fields as openGrid, because deleting and printing read them by name from
    // whichever listing the grid holds.
    q.add(QStringLiteral("select AgencyID, AgencyName, Airlineid, AgencyComm, Vglaccno, Agencygl from spcomm"
                         " where ") + vtext::partyNumberSql(QStringLiteral("AgencyID")) +
          QStringLiteral(" = :x1 order by Airlineid"));
    // A row written before numbers were kept in one form ("0002") is the
    // customer's too.
    q.bind(QStringLiteral("x1"), vtext::partyNumber(agency));
    DBGrid1->reload(q);
}

// Stops at the first entry that does not hold and leaves the boxes as they are, so the operator
// corrects that entry alone.
void TSpecialCommission::B1Click()
{
    // The index is tested besides the text, since an editable box can show typed text while no
    // item is chosen.
    if (T444->currentIndex() < 0 || T444->currentText().isEmpty()) {
        reflist::showError(QStringLiteral("ادخال غير صحيح للشركة الناقلة"));
        T444->setFocus();
        return;
    }
    // The name is tested but the focus goes to the number, EE1, which heads the customer's linked
    // boxes. A name made of blanks is refused too.
    if (EE2->currentIndex() < 0 || EE2->currentText().trimmed().isEmpty()) {
        reflist::showError(QStringLiteral("يجب ادخال اسم الجهة"));
        EE1->setFocus();
        return;
    }
    // A text that does not read as a percentage gets the same answer as an
    // empty one, instead of an error of the conversion.
    const std::optional<money::Amount> commission = spcomm::parsePercent(Edit1->text());
    if (!commission) {
        reflist::showError(QStringLiteral("يجب تحديد قيمة العمولةالخاصة بصورة صحيحة"));
        Edit1->setFocus();
        return;
    }
    spcomm::CustomerCommission c{.vendorAccount = CB3->currentText(),
                                 .vendorCode = T444->currentText(),
                                 .vendorName = T4->currentText(),
                                 .agencyAccount = EE0->currentText(),
                                 .agencyId = EE1->currentText(),
                                 .agencyName = EE2->currentText(),
                                 .commission = *commission};
    if (c.vendorAccount.isEmpty() || c.agencyAccount.isEmpty()) {
        // A vendor or customer without a ledger account cannot carry a rate.
        reflist::showError(c.vendorAccount.isEmpty() ? QStringLiteral("ادخال غير صحيح للشركة الناقلة")
                                                     : QStringLiteral("يجب ادخال اسم الجهة"));
        return;
    }
    // A duplicate leaves the entries in place, so another vendor or customer can be chosen without
    // typing the rate again.
    if (spcomm::addCustomer(MF->context(), c) == spcomm::AddResult::Duplicate) {
        reflist::showError(QStringLiteral("تم تحديد عمولة خاصة لنفس الجهة على نفس الخطوط"));
        return;
    }
    reflist::showDone(QStringLiteral("تم تحديد عمولة خاصة لهذه الجهة بنجاح"));
    spcomm::clearBoxes({T444, T4, CB3, EE1, EE2, EE0});
    Edit1->clear();
    E1->clear();
    E2->clear();
    // Reads the whole list, so the new row appears even if the grid was narrowed to another
    // customer.
    openGrid();
    T444->setFocus();
}

void TSpecialCommission::DBGrid1DblClick()
{
    // The row is negative when the grid has no current row, as in an empty list.
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في حذف هذه الجهة من قائمة العمولات الخاصة"),
                        vui::MsgType::Warning, vui::mbYesNo) != vui::mrYes)
        return;
    spcomm::removeCustomer(MF->context(), DBGrid1->value(row, QStringLiteral("Vglaccno")).toString(),
                           DBGrid1->value(row, QStringLiteral("Agencygl")).toString());
    // Returns to the full list, also when the deletion was made in the rows of one customer.
    openGrid();
}

// Prints what the grid holds at the moment: after SpeedButton1Click has narrowed it, the report
// has that customer's rows alone.
void TSpecialCommission::BitBtn2Click()
{
    QList<QList<vrep::Cell>> lines;
    for (int r = 0; r < DBGrid1->rowCount(); ++r) {
        auto text = [&](const char* column) { return DBGrid1->value(r, QLatin1String(column)).toString(); };
        // The five cells must stay in the order of the columns and headings below; the first is a
        // running number from 1, not a stored field.
        lines.append({QString::number(r + 1), text("AgencyID"), text("AgencyName"), text("Airlineid"),
                      spcomm::percentText(money::Amount::of(DBGrid1->value(r, QStringLiteral("AgencyComm")), spcomm::kPercentPlaces))});
    }
    const QDateTime now = vclock::nowLocal();
    // The row callback carries its own copy of the lines, so it does not depend on this function's
    // local list.
    const vrep::Report report = vrep::listReport(
        {.office = mainContext().settings.PrnOfficeName,
         .title = QStringLiteral("قائمة باسماء الجهات التي تتمتع بعمولة خاصة"),
         .lines = {{vrep::printedAt(now, QStringLiteral("التاريخ"), QStringLiteral("dd/MM/yyyy"),
                                    QStringLiteral("الوقت"))}},
         .columns = {{12, Qt::AlignCenter}, {22, Qt::AlignCenter}, {70}, {22, Qt::AlignCenter},
                     {22, Qt::AlignCenter}},
         .headings = {QStringLiteral("ر.م"), QStringLiteral("رقم الجهة"), QStringLiteral("اسم الجهة"),
                      QStringLiteral("رقم الخطوط"), QStringLiteral("النسبة")}},
        static_cast<int>(lines.size()), [lines](int row) { return lines[row]; });
    vrep::preview(vrep::render(report), this);
}
