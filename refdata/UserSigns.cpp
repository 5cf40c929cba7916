/*
 * Lists the ticket issuing staff in a grid that can be edited in place, and adds new members with
 * a branch, number, sign and name. Showing the form fills the two branch boxes and opens the grid.
 * An add is normalised and checked here, written through staff::addStaff, and followed by a fresh
 * OpenGrid; a change in a cell goes through staff::editStaff instead. The two branch boxes must
 * hold the same branch on the same row.
 */
#include "refdata/UserSigns.h"

#include "platform/ui/Boxes.h"
#include "refdata/OperatorList.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/SpecialCommission.h"
#include "refdata/VIDECOMFr.h"
#include "refdata/core/IssuingStaff.h"
#include "shell/MF.h"
#include "shell/RefListForm.h"
#include "shell/ReportWindow.h"
#include "refdata/core/Lookups.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TUserSigns> UserSigns;

TUserSigns::TUserSigns(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("UserSigns"));
    setWindowTitle(QStringLiteral("اضافة موظف اصدار "));
    auto* layout = new QVBoxLayout(this);

    auto* boxes = new QGridLayout;
    layout->addLayout(boxes);
    // The length limits go with the checks in btnAddClick, four digits and two letters; change
    // them together.
    auto edit = [this](const char* name, int maxLength, const QString& hint) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        e->setToolTip(hint);
        e->setPlaceholderText(hint);
        return e;
    };
    edtNo = edit("edtNo", 4, QStringLiteral("رقم الموظف"));
    edtSign = edit("edtSign", 2, QStringLiteral("رمز الموظف"));
    edtName = edit("edtName", 40, QStringLiteral("اسم الموظف"));
    cbbBid = spcomm::comboBox(this, "cbbBid", true);
    cbbBname = spcomm::comboBox(this, "cbbBname", true);
    boxes->addWidget(new QLabel(QStringLiteral("الفرع"), this), 0, 0);
    boxes->addWidget(cbbBid, 0, 1);
    boxes->addWidget(cbbBname, 0, 2);
    boxes->addWidget(edtNo, 1, 0);
    boxes->addWidget(edtSign, 1, 1);
    boxes->addWidget(edtName, 1, 2);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [this, buttons](const char* name, const QString& caption) { return vui::namedButton(this, name, caption, buttons); };
    btnAdd = button("btnAdd", QStringLiteral("اضافة"));
    btnClose = button("btnClose", QStringLiteral("اغلاق"));
    btnVidecom = button("btnVidecom", QStringLiteral("اضافة مشغل VIDECOM "));
    buttons->addStretch();

    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1, 1);
    // Captions are tied to the column names of the query in OpenGrid, so renaming a column there
    // loses its caption here.
    vui::QueryModel* model = DBGrid1->queryModel();
    model->setCaption(QStringLiteral("officeID"), QStringLiteral("الفرع"));
    model->setCaption(QStringLiteral("userid"), QStringLiteral("userID"));
    model->setCaption(QStringLiteral("usersign"), QStringLiteral("الرمز"));
    model->setCaption(QStringLiteral("username"), QStringLiteral("الاسم"));

    PopupMenu1 = new QMenu(this);
    ExportToExcel1 = PopupMenu1->addAction(QStringLiteral("تصدير للإكسل"));
    ExportToExcel1->setObjectName(QStringLiteral("ExportToExcel1"));
    Close1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid reports the position relative to its viewport, not its frame or headers, so the
    // viewport does the mapping to the screen.
    vui::connect(DBGrid1, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    vui::connect(ExportToExcel1, &QAction::triggered, this, [this] { ExportToExcel1Click(); });
    vui::connect(Close1, &QAction::triggered, this, [this] { Close(); });

    spcomm::linkBoxes(this, {cbbBid, cbbBname}, QStringLiteral("لا توجد جهة بهذا الاسم"));
    vui::allowDigitsOnly(edtNo);
    reflist::englishBox(edtNo);
    reflist::englishBox(edtSign);
    reflist::arabicBox(edtName);
    // An empty box is left empty on exit, which keeps its hint visible.
    vui::onExit(edtNo, [this] {
        if (!edtNo->text().isEmpty())
            edtNo->setText(staff::fourDigits(edtNo->text()));
    });
    vui::onExit(edtSign, [this] { edtSign->setText(edtSign->text().toUpper()); });
    // Enter leads from branch to number, sign and name, and from the name it adds the member, so a
    // whole entry can be made without the mouse.
    vui::onEnter(edtNo, [this] { edtSign->setFocus(); });
    vui::onEnter(edtSign, [this] { edtName->setFocus(); });
    vui::onEnter(edtName, [this] { btnAddClick(); });
    vui::onEnter(cbbBid, [this] { edtNo->setFocus(); });

    vui::connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    vui::connect(btnClose, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(btnVidecom, &QPushButton::clicked, this, [this] { btnVidecomClick(); });
}

TUserSigns::~TUserSigns() = default;

void TUserSigns::FormShow()
{
    TMF::Guarded([this] {
        FillBranches();
        OpenGrid();
    });
    edtNo->setFocus();
}

bool TUserSigns::FormKeyDown(QKeyEvent* event)
{
    // Esc closes the form; any other key is reported as not handled.
    if (event->key() != Qt::Key_Escape)
        return false;
    Close();
    return true;
}

// Signals stay blocked while the boxes are cleared and refilled, so that neither reacts to the
// other while their rows do not yet match.
void TUserSigns::FillBranches()
{
    for (QComboBox* c : {cbbBid, cbbBname}) {
        QSignalBlocker block(c);
        c->clear();
    }
    for (const lookups::Branch& b : lookups::branches(operatorsConnection())) {
        QSignalBlocker b1(cbbBid), b2(cbbBname);
        // Number and name are added in the same pass, so row i of both boxes is the same branch.
        cbbBid->addItem(QString::number(b.bid));
        cbbBname->addItem(b.bname);
    }
    for (QComboBox* c : {cbbBid, cbbBname}) {
        QSignalBlocker block(c);
        // The first branch is preselected, which is why FormShow can put the focus straight on the
        // number. With no branches the row is -1 and btnAddClick stops.
        c->setCurrentIndex(c->count() > 0 ? 0 : -1);
    }
}

// Runs at each showing and after each add. The editable columns and the cell writer are set before
// the reload.
void TUserSigns::OpenGrid()
{
    vdb::Connection& ops = operatorsConnection();
    vdb::Query q(ops);
    q.setSql(QStringLiteral("Select id, userid, usersign, username, officeID, vrsyl, vrsuz From operators order by id"));
    DBGrid1->setLiveEdit(ops, QStringLiteral("operators"), QStringLiteral("id"),
                         {QStringLiteral("userid"), QStringLiteral("usersign"), QStringLiteral("username"),
                          QStringLiteral("officeID"), QStringLiteral("vrsyl"), QStringLiteral("vrsuz")});
    // A number or sign checked as the add checks it, and every change
    // audited: the sign is whom the issued tickets name.
    DBGrid1->queryModel()->setCellWriter([this](int row, const QString& column, const QVariant& value) {
        // The grid knows only its row, so the operator is found through that row's id; the outcome
        // is shown to the user and its result handed back to the grid.
        core::Outcome<> r = staff::editStaff(operatorsConnection(), MF->context(),
                                             DBGrid1->value(row, QStringLiteral("id")).toInt(), column, value);
        return vui::showOutcome(this, r);
    });
    DBGrid1->reload(q);
    // The id is hidden, not left out of the query, because live editing and the cell writer need
    // it as the key.
    DBGrid1->setColumnHidden(DBGrid1->queryModel()->columnIndex(QStringLiteral("id")), true);
}

void TUserSigns::btnAddClick()
{
    // Normalises again rather than relying on the exit handlers, so the checks below see the final
    // form: a sign typed as "ab" is tested and stored as "AB".
    const QString number = staff::fourDigits(edtNo->text());
    const QString sign = edtSign->text().trimmed().toUpper();
    const QString name = edtName->text().trimmed();
    // Text in the branch box counts only if a row is selected; otherwise the branch is empty.
    const QString branch = cbbBid->currentIndex() >= 0 ? cbbBid->currentText().trimmed() : QString();
    // A missing entry ends the add silently, with no message and the focus unchanged.
    if (number.isEmpty() || sign.isEmpty() || name.isEmpty() || branch.isEmpty())
        return;
    edtNo->setText(number);
    edtSign->setText(sign);
    // Matches exactly four digits, so "12a4" is refused. Being static, the expression is built
    // once and kept for later clicks.
    static const QRegularExpression digits(QStringLiteral("^\\d{4}$"));
    if (!digits.match(number).hasMatch()) {
        reflist::showError(QStringLiteral("يجب ان يتكون رقم المشغل من 4 ارقام"));
        edtNo->setFocus();
        return;
    }
    // Accepts only Latin capitals, so "A1" and Arabic letters are refused.
    static const QRegularExpression letters(QStringLiteral("^[A-Z]{2}$"));
    if (!letters.match(sign).hasMatch()) {
        reflist::showError(QStringLiteral("يجب ان يتكون رمز المشغل من حرفين"));
        edtSign->setFocus();
        return;
    }
    bool ok = false;
    const int officeId = branch.toInt(&ok);
    if (!ok) {
        reflist::showError(QStringLiteral("لا توجد جهة بهذا الاسم"));
        cbbBid->setFocus();
        return;
    }
    // On a duplicate the entries stay in the boxes for correction and the grid is not reloaded.
    if (staff::addStaff(operatorsConnection(), MF->context(), {number, sign, name, officeId}) ==
        staff::AddResult::Duplicate) {
        reflist::showError(QStringLiteral("يوجد موظف اصدار  بنفس الرقم والرمز"));
        return;
    }
    OpenGrid();
    reflist::showDone(QStringLiteral("تم اضافة هذا الموظف  بنجاح"));
    edtNo->clear();
    edtSign->clear();
    edtName->clear();
    // Both boxes are emptied with signals blocked, so neither answers the other's change. The next
    // add then needs a branch chosen anew, hence the focus on cbbBid.
    for (QComboBox* c : {cbbBid, cbbBname}) {
        QSignalBlocker block(c);
        c->setCurrentIndex(-1);
        c->setCurrentText(QString());
    }
    cbbBid->setFocus();
}

void TUserSigns::btnVidecomClick()
{
    // An existing form is shown again instead of a second one being made.
    if (!VIDECOMFr) {
        // Created without a parent, so its lifetime has to be tied to this form by the connection
        // below. The new form is also the connection's context object: if it goes first, Qt drops
        // the connection and the lambda never sees a dangling pointer.
        auto* form = new TVIDECOMFr;
        // Freed with the staff form; closing only hides it.
        connect(this, &QObject::destroyed, form, [form] { form->deleteLater(); });
        VIDECOMFr = form;
    }
    VIDECOMFr->showEmbedded();
}

void TUserSigns::ExportToExcel1Click()
{
    // With an empty grid the menu item does nothing.
    if (!DBGrid1->isEmpty())
        reportui::exportAndTell([this] { return exportStaff(DBGrid1, QStringLiteral("IssuingStaff")); }, lastExport);
}
