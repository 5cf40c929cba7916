/*
 * Keeps the links between issuing staff and carriers, each with an agent name. Showing the form
 * fills two groups of linked combo boxes, the staff from the operators table and the carriers from
 * airlines, and then lists the links. Adding checks the chosen numbers and the agent text, hands
 * them to staff::addLink and lists again. Deleting and exporting work from the grid, so both
 * depend on the column names that ListLinks selects.
 */
#include "refdata/VIDECOMFr.h"

#include "platform/ui/Boxes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/SpecialCommission.h"
#include "refdata/core/IssuingStaff.h"
#include "shell/MF.h"
#include "shell/RefListForm.h"
#include "shell/ReportWindow.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TVIDECOMFr> VIDECOMFr;

namespace {

// Runs mainWindow() for its effect and drops the result. FillLists, ListLinks and btnAddClick call
// it before they read MF.
void requireMainWindow()
{
    mainWindow();
}

// The chosen item's number; 0 when none is chosen or it is not a number.
int chosenNumber(const QComboBox* box)
{
    if (box->currentIndex() < 0)
        return 0;
    bool ok = false;
    // toInt clears ok for text that is not a whole number: "17" gives 17, "17a" gives 0. The
    // callers treat 0 as nothing chosen.
    const int n = box->currentText().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

TVIDECOMFr::TVIDECOMFr(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("VIDECOMFr"));
    setWindowTitle(QStringLiteral("اضافة موظف VIDECOM"));
    // Closing hides the form; the issuing-staff form frees it.
    setFreeOnClose(false);
    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QGridLayout;
    layout->addLayout(boxes);

    // The hint is both tooltip and placeholder because no label is laid out beside these boxes;
    // edtAgent alone gets one.
    auto combo = [this](const char* name, const QString& hint, bool editable = false) {
        QComboBox* c = spcomm::comboBox(this, name, editable);
        c->setToolTip(hint);
        c->setPlaceholderText(hint);
        return c;
    };
    cbStaffName = combo("cbStaffName", QStringLiteral("اسم الموظف"));
    cbStaffNo = combo("cbStaffNo", QStringLiteral("رقم الموظف"));
    cbStaffSign = combo("cbStaffSign", QStringLiteral("رمز الموظف"));
    cbStaffId = combo("cbStaffId", QStringLiteral("الرقم الآلي"));
    cbStaffBranch = combo("cbStaffBranch", QStringLiteral("الفرع"));
    // The branch is not picked by hand: it is filled and linked with the other staff boxes, and
    // btnAddClick still reads it from this disabled box.
    cbStaffBranch->setEnabled(false);
    cbCarrierName = combo("cbCarrierName", QStringLiteral("اسم  الشركة"));
    cbCarrierCode = combo("cbCarrierCode", QStringLiteral("رمز الخطوط"));
    cbCompID = combo("cbCompID", QStringLiteral("رقم الخطوط"), true);
    cbCarrierId = combo("cbCarrierId", QStringLiteral("الرقم الآلي"));
    edtAgent = new QLineEdit(this);
    edtAgent->setObjectName(QStringLiteral("edtAgent"));
    // The limit also cuts pasted text, so at most 50 characters reach staff::addLink.
    edtAgent->setMaxLength(50);
    edtAgent->setPlaceholderText(QStringLiteral("اسم المشغل"));

    auto small = [this](const char* name, const QString& hint) {
        auto* b = new QPushButton(QStringLiteral("..."), this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        return b;
    };
    btnByStaff = small("btnByStaff", QStringLiteral("حركات الموظف"));
    btnByCarrier = small("btnByCarrier", QStringLiteral("حركات الشركة"));

    boxes->addWidget(cbStaffName, 0, 0);
    boxes->addWidget(cbStaffNo, 0, 1);
    boxes->addWidget(cbStaffSign, 0, 2);
    boxes->addWidget(cbStaffId, 0, 3);
    boxes->addWidget(cbStaffBranch, 0, 4);
    boxes->addWidget(btnByStaff, 0, 5);
    boxes->addWidget(cbCarrierName, 1, 0);
    boxes->addWidget(cbCarrierCode, 1, 1);
    boxes->addWidget(cbCompID, 1, 2);
    boxes->addWidget(cbCarrierId, 1, 3);
    boxes->addWidget(btnByCarrier, 1, 5);
    boxes->addWidget(new QLabel(QStringLiteral("اسم المشغل"), this), 2, 0);
    boxes->addWidget(edtAgent, 2, 1, 1, 2);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [this, buttons](const char* name, const QString& caption) { return vui::namedButton(this, name, caption, buttons); };
    btnShowAll = button("btnShowAll", QStringLiteral("عرض"));
    btnShowAll->setToolTip(QStringLiteral("عرض الكل"));
    btnAdd = button("btnAdd", QStringLiteral("اضافة"));
    btnDelete = button("btnDelete", QStringLiteral("حذف"));
    btnExit = button("btnExit", QStringLiteral("خروج"));
    buttons->addStretch();

    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1, 1);
    vui::QueryModel* model = DBGrid1->queryModel();
    // Captions are tied to the column names and aliases of the select in ListLinks; an alias
    // renamed there has to be renamed here too.
    model->setCaption(QStringLiteral("username"), QStringLiteral("المشغل"));
    model->setCaption(QStringLiteral("carriername"), QStringLiteral("الشركة الناقلة"));
    model->setCaption(QStringLiteral("operator"), QStringLiteral("مشغل VIDECOM"));
    DBGrid1->setReadOnly();

    PopupMenu1 = new QMenu(this);
    ExportToExcel1 = PopupMenu1->addAction(QStringLiteral("تصدير للإكسل"));
    ExportToExcel1->setObjectName(QStringLiteral("ExportToExcel1"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt gives this point in viewport coordinates for a scrolling view, so it is mapped from the
    // viewport. Mapping it from the grid would shift the menu by whatever surrounds the viewport.
    vui::connect(DBGrid1, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    vui::connect(ExportToExcel1, &QAction::triggered, this, [this] { ExportToExcel1Click(); });

    // The boxes of one group hold the columns of one query, so a position stands for the same row
    // in all of them. Staff and carrier are separate groups and are chosen independently.
    spcomm::linkBoxes(this, {cbStaffName, cbStaffNo, cbStaffSign, cbStaffId, cbStaffBranch});
    spcomm::linkBoxes(this, {cbCarrierName, cbCarrierCode, cbCompID, cbCarrierId});

    vui::connect(btnShowAll, &QPushButton::clicked, this, [this] { ListLinks(); });
    // With no carrier chosen the number is 0, and ListLinks(0, 0) lists every link. The staff
    // button below behaves the same way.
    vui::connect(btnByCarrier, &QPushButton::clicked, this, [this] { ListLinks(chosenNumber(cbCarrierId), 0); });
    vui::connect(btnByStaff, &QPushButton::clicked, this, [this] { ListLinks(0, chosenNumber(cbStaffId)); });
    vui::connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    vui::connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    vui::connect(btnExit, &QPushButton::clicked, this, [this] { Close(); });
}

TVIDECOMFr::~TVIDECOMFr() = default;

void TVIDECOMFr::FormShow()
{
    // An exception in FillLists leaves the lambda before ListLinks runs, so the grid is then not
    // reloaded.
    TMF::Guarded([this] {
        FillLists();
        ListLinks();
    });
}

bool TVIDECOMFr::FormKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    Close();
    return true;
}

void TVIDECOMFr::FillLists()
{
    requireMainWindow();
    // The columns stand in the order of the boxes: username for cbStaffName through officeID for
    // cbStaffBranch. Changing one order without the other would make chosenNumber read a wrong
    // column as the row number. The staff come over MyConnection2, the carriers over
    // MyConnection1.
    spcomm::fillBoxes(MF->MyConnection2, {cbStaffName, cbStaffNo, cbStaffSign, cbStaffId, cbStaffBranch},
                      QStringLiteral("select username, userid, usersign, id, officeID from operators order by id"));
    spcomm::fillBoxes(MF->MyConnection1, {cbCarrierName, cbCarrierCode, cbCompID, cbCarrierId},
                      QStringLiteral("select name, code, CompID, id from airlines order by id"));
}

// Only numbers above 0 filter, and the carrier goes first: (5, 0) lists carrier 5, (0, 9) lists
// staff member 9, (5, 9) lists carrier 5 alone, and the defaults list everything.
void TVIDECOMFr::ListLinks(int carrierId, int staffId)
{
    requireMainWindow();
    // The staff are in the operators database; its name is pasted only when
    // it is a plain name.
    const QString opsDb = MF->MyConnection2.database;
    QString operatorsTable = QStringLiteral("operators");
    // The query runs on MyConnection1, so a staff table in another database needs its database in
    // front: "ops" gives `ops`.operators. A database name cannot be a bound parameter, hence the
    // check before it is pasted. Otherwise the plain table name is looked up in the database of
    // MyConnection1.
    if (!opsDb.isEmpty() && vdb::isSafeName(opsDb))
        operatorsTable = QStringLiteral("`%1`.operators").arg(opsDb);
    vdb::Query q(MF->MyConnection1);
    q.add(QStringLiteral("select v.id, a.code, v.carrierid, o.username, a.name as carriername, v.operator,"
                         " v.UserSign"));
    // videcom.id holds the staff row number, not a number of the link. The left joins keep a link
    // whose staff or carrier row is gone, with empty names. A filter on a.id or o.id drops such
    // links, since null equals nothing.
    q.add(QStringLiteral("from videcom v left join %1 o on o.id = v.id").arg(operatorsTable));
    q.add(QStringLiteral("left join airlines a on a.id = v.carrierid"));
    if (carrierId > 0) {
        q.add(QStringLiteral("where a.id = :x1"));
        q.bind(QStringLiteral("x1"), carrierId);
    } else if (staffId > 0) {
        q.add(QStringLiteral("where o.id = :x1"));
        q.bind(QStringLiteral("x1"), staffId);
    }
    q.add(QStringLiteral("order by v.sn"));
    DBGrid1->reload(q);
    // Hiding has to follow the reload, because the positions are looked up in the loaded columns.
    // Hidden columns stay readable: btnDeleteClick needs id, and the export needs code.
    for (const char* hidden : {"id", "code", "UserSign"})
        DBGrid1->setColumnHidden(DBGrid1->queryModel()->columnIndex(QLatin1String(hidden)), true);
}

void TVIDECOMFr::btnAddClick()
{
    requireMainWindow();
    const int staffId = chosenNumber(cbStaffId);
    // The number comes from cbStaffId, but the focus goes to the name box, which is linked to it.
    // The carrier check below does the same.
    if (staffId <= 0) {
        reflist::showError(QStringLiteral("يجب اختيار الموظف"));
        cbStaffName->setFocus();
        return;
    }
    const int carrierId = chosenNumber(cbCarrierId);
    if (carrierId <= 0) {
        reflist::showError(QStringLiteral("يجب اختيار الشركة الناقلة"));
        cbCarrierName->setFocus();
        return;
    }
    const QString agent = edtAgent->text().trimmed();
    if (agent.isEmpty()) {
        reflist::showError(QStringLiteral("يجب ادخال اسم المشغل"));
        edtAgent->setFocus();
        return;
    }
    // The values are matched to the fields by position, so their order must follow the struct.
    // cbCompID is editable, so its text may be typed and match no item. A branch that is not a
    // number goes in as 0.
    const staff::VidecomLink link{staffId, carrierId, agent, cbCompID->currentText(), cbStaffSign->currentText(),
                                  chosenNumber(cbStaffBranch)};
    // A duplicate returns with the boxes untouched, so the agent name can be corrected and added
    // again.
    if (staff::addLink(MF->MyConnection1, link) == staff::LinkResult::Duplicate) {
        reflist::showError(QStringLiteral("هذا المشغل مسجل لنفس الشركة الناقلة"));
        edtAgent->setFocus();
        return;
    }
    ListLinks();
    // Only the agent is cleared; the staff member and carrier stay chosen for a further link.
    edtAgent->clear();
}

void TVIDECOMFr::btnDeleteClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في حذف هذا المشغل"), vui::MsgType::Warning, vui::mbYesNo) !=
        vui::mrYes)
        return;
    // The link is named by staff number and carrier number, both taken from the row and not from
    // the boxes above the grid.
    staff::removeLinks(MF->MyConnection1, DBGrid1->value(row, QStringLiteral("id")).toInt(),
                       DBGrid1->value(row, QStringLiteral("carrierid")).toInt());
    ListLinks();
}

void TVIDECOMFr::ExportToExcel1Click()
{
    if (DBGrid1->isEmpty())
        return;
    // Takes the rows now listed, so after a carrier or staff filter only those are exported. The
    // values, headings and kinds below are three lists matched by position and must keep the same
    // order and length.
    QVector<QVariantList> rows;
    for (int r = 0; r < DBGrid1->rowCount(); ++r)
        rows.append({DBGrid1->value(r, QStringLiteral("code")), DBGrid1->value(r, QStringLiteral("operator"))});
    vsheet::ExportOptions options;
    options.title = QStringLiteral("VIDECOM");
    options.headings = {QStringLiteral("CarrierCode"), QStringLiteral("OperatorSign")};
    options.firstColumn = 2;  // B
    options.kinds = {vsheet::ColumnKind::Text, vsheet::ColumnKind::Text};
    reportui::exportRows(rows, options, lastExport);
}
