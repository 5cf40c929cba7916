/*
 * Moves a group of services to another customer, and to another date if asked. The filter boxes
 * fill the listed grid, a double click copies a row into a per-context table of picks, and the
 * move works on that table rather than on either grid. FormShow has to run first, because it names
 * the picks table in SVS and creates and empties it, and the other handlers pass SVS on. After a
 * change to the picks, the handlers call showPicked to read the table again, so the second grid
 * mirrors it. Each new listing drops the picks, and a successful move lists again.
 */
#include "services/NoFTConverter.h"

#include "platform/sheet/Sheet.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/MF.h"
#include "shell/ReportWindow.h"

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
#include <QVBoxLayout>

vui::FormRef<TNoFTConverter> NoFTConverter;

namespace {

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    // Typed text must not become a new item: the boxes of a triple are matched by index, and one
    // extra item in a single box would shift it against the other two.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QCheckBox* tick(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The grid of services: date, carrier, document, status, customer.
void setColumns(vui::RowGrid* grid, const QList<services::ListedService>* rows)
{
    // The column functions keep a pointer to the caller's list and index it unchecked. The list
    // object must therefore outlive the grid and stay in place, and each new content must be
    // followed by a reset of the model to the new size, as showPicked and BitBtn1Click do.
    grid->gridModel()->setColumns({
        {QStringLiteral("issuedate"), QStringLiteral("التاريخ"),
         [rows](int r) { return (*rows)[r].date.toString(QStringLiteral("dd/MM/yyyy")); }},
        {QStringLiteral("airlineid"), QStringLiteral("الناقل"), [rows](int r) { return QString::number((*rows)[r].carrier); }},
        {QStringLiteral("tktno"), QStringLiteral("رقم المستند"), [rows](int r) { return (*rows)[r].docno; }},
        {QStringLiteral("tktstatus"), QStringLiteral("الحالة"), [rows](int r) { return (*rows)[r].status; }},
        {QStringLiteral("agentid"), QStringLiteral("رقم العميل"), [rows](int r) { return QString::number((*rows)[r].agentId); }},
    });
}

// Choosing a row in one box of a triple chooses it in the other two.
void linkTriple(QComboBox* a, QComboBox* b, QComboBox* c)
{
    // Rows are matched by index and not by text, so two customers with the same name stay apart.
    // The boxes must hold the same customers in the same order, which fillCustomers sees to. The
    // activated signal comes from the operator's choice and not from setCurrentIndex, so the boxes
    // do not set each other off in a loop.
    for (QComboBox* box : {a, b, c})
        QObject::connect(box, &QComboBox::activated, box, [a, b, c](int index) {
            for (QComboBox* other : {a, b, c})
                other->setCurrentIndex(index);
        });
}

} // namespace

TNoFTConverter::TNoFTConverter(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("NoFTConverter"));
    setWindowTitle(QStringLiteral("تعديل جهة مجموعة خدمات"));
    auto* outer = new QVBoxLayout(this);
    auto* filters = new QGridLayout;
    outer->addLayout(filters);
    DTP1 = new vui::DateEdit(this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    DTP2 = new vui::DateEdit(this);
    DTP2->setObjectName(QStringLiteral("DTP2"));
    DTP3 = new vui::DateEdit(this);
    DTP3->setObjectName(QStringLiteral("DTP3"));
    DTP3->setDocumentDate(true);  // the moved services' new date
    CB2 = combo(this, "CB2");
    CB1 = combo(this, "CB1");
    CB3 = combo(this, "CB3");
    ComboBox1 = combo(this, "ComboBox1");
    ComboBox2 = combo(this, "ComboBox2");
    ComboBox3 = combo(this, "ComboBox3");
    CheckBox1 = tick(this, "CheckBox1", QStringLiteral("الحالة"));
    CheckBox2 = tick(this, "CheckBox2", QStringLiteral("الخطوط"));
    CheckBox3 = tick(this, "CheckBox3", QStringLiteral("التاريخ"));
    ComboBox4 = combo(this, "ComboBox4");
    ComboBox4->addItems({QStringLiteral("NW"), QStringLiteral("VO"), QStringLiteral("RF"), QStringLiteral("EX"),
                         QStringLiteral("CJ")});
    // Filling an empty combo box selects its first item. Without this line the form would open
    // with NW already chosen as the status.
    ComboBox4->setCurrentIndex(-1);
    ComboBox4->lineEdit()->setMaxLength(3);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(3);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    for (QWidget* digits : {static_cast<QWidget*>(CB2), static_cast<QWidget*>(CB3),
                            static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox3),
                            static_cast<QWidget*>(Edit1)})
        vui::allowDigitsOnly(digits);

    filters->addWidget(new QLabel(QStringLiteral("من تاريخ"), this), 0, 0);
    filters->addWidget(DTP1, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("الى تاريخ"), this), 0, 2);
    filters->addWidget(DTP2, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("الجهة"), this), 1, 0);
    filters->addWidget(CB2, 1, 1);
    filters->addWidget(CB1, 1, 2);
    filters->addWidget(CB3, 1, 3);
    filters->addWidget(CheckBox1, 2, 0);
    filters->addWidget(ComboBox4, 2, 1);
    filters->addWidget(CheckBox2, 2, 2);
    filters->addWidget(Edit1, 2, 3);
    filters->addWidget(Edit2, 2, 4);
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("عرض"));
    filters->addWidget(BitBtn1, 1, 4);

    auto* grids = new QHBoxLayout;
    outer->addLayout(grids, 1);
    DBGrid1 = new vui::RowGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid2 = new vui::RowGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    // Both grids read straight from the form's own lists, so a handler refreshes a grid by
    // assigning the list and then resetting the row count.
    setColumns(DBGrid1, &listed_);
    setColumns(DBGrid2, &picked_);
    grids->addWidget(DBGrid1);
    auto* pickedSide = new QVBoxLayout;
    pickedSide->addWidget(DBGrid2);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    pickedSide->addWidget(Label1);
    grids->addLayout(pickedSide);

    auto* target = new QGridLayout;
    outer->addLayout(target);
    target->addWidget(new QLabel(QStringLiteral("الجهة الجديدة"), this), 0, 0);
    target->addWidget(ComboBox1, 0, 1);
    target->addWidget(ComboBox2, 0, 2);
    target->addWidget(ComboBox3, 0, 3);
    target->addWidget(CheckBox3, 1, 0);
    target->addWidget(DTP3, 1, 1);
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("تعديل"));
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("مطالبة جديدة"));
    BitBtn4 = button(this, "BitBtn4", QStringLiteral("خروج"));
    target->addWidget(BitBtn2, 1, 2);
    target->addWidget(BitBtn3, 1, 3);
    target->addWidget(BitBtn4, 1, 4);

    PopupMenu1 = new QMenu(this);
    ExporttoExcel1 = PopupMenu1->addAction(QStringLiteral("Export to Excel"));
    ExporttoExcel1->setObjectName(QStringLiteral("ExporttoExcel1"));
    ExporttoExcel1->setShortcut(QKeySequence(Qt::Key_F12));
    N1 = PopupMenu1->addAction(QStringLiteral("خروج"));
    N1->setObjectName(QStringLiteral("N1"));
    // The menu is only a popup, so the action is added to the form as well; that lets F12 work
    // while the menu is closed.
    addActions({ExporttoExcel1});
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the position relative to the form, while popup needs screen coordinates.
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    vui::connect(ExporttoExcel1, &QAction::triggered, this, [this] { ExporttoExcel1Click(); });
    vui::connect(N1, &QAction::triggered, this, [this] { Close(); });

    linkTriple(CB2, CB1, CB3);
    linkTriple(ComboBox1, ComboBox2, ComboBox3);
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    vui::connect(BitBtn4, &QPushButton::clicked, this, [this] { Close(); });
    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });
    vui::onDblClick(DBGrid2, [this] { DBGrid2DblClick(); });
    // A number can be typed and left without choosing a row, and then linkTriple is not triggered.
    // The exit handler brings the name and account boxes in line for that case.
    vui::onExit(CB2, [this] { CB2Exit(); });
    vui::onExit(Edit1, [this] { Edit1Exit(); });
    vui::connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ComboBox4->setFocus();
    });
    // The services keep their own dates unless "التاريخ" is ticked: till
    // then the new date's box is greyed.
    DTP3->setEnabled(false);
    DTP3->setToolTip(QStringLiteral("يؤخذ هذا التاريخ عند تأشير «التاريخ»"));
    vui::connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        // The box is enabled before it gets the focus, since a disabled widget cannot take it.
        DTP3->setEnabled(on);
        if (on)
            DTP3->setFocus();
    });
    vui::onEnter(DTP1, [this] { DTP2->setFocus(); });
    vui::onEnter(DTP2, [this] { CB2->setFocus(); });
    for (QWidget* toShow : {static_cast<QWidget*>(CB2), static_cast<QWidget*>(CB1), static_cast<QWidget*>(CB3),
                            static_cast<QWidget*>(ComboBox4), static_cast<QWidget*>(Edit1),
                            static_cast<QWidget*>(ComboBox2)})
        vui::onEnter(toShow, [this] { BitBtn1->setFocus(); });
    // Enter in these boxes only brings the operator to the move button; nothing is moved until
    // that button is clicked.
    for (QWidget* toMove : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox3),
                            static_cast<QWidget*>(DTP3)})
        vui::onEnter(toMove, [this] { BitBtn2->setFocus(); });
}

void TNoFTConverter::FormShow()
{
    const QDate today = reportui::today();
    DTP1->setDate(today);
    DTP2->setDate(today);
    DTP3->setDate(today);
    const core::Context& ctx = MF->context();
    // The name comes from the context's scratch suffix and must be set before the next calls,
    // which create and empty the table under it. Picks left from an earlier showing are dropped
    // here.
    SVS = services::pickedTableName(ctx.scratchSuffix);
    services::ensurePickedTable(ctx.company(), SVS);
    services::clearPicked(ctx, SVS);
    fillCustomers();
    showPicked();
}

void TNoFTConverter::fillCustomers()
{
    customers_ = services::moveCustomers(MF->context());
    for (QComboBox* box : {CB2, CB1, CB3, ComboBox1, ComboBox2, ComboBox3})
        box->clear();
    // One pass adds each customer to all six boxes, so a given index means the same customer in
    // both triples. linkTriple and CB2Exit rely on this.
    for (const services::CustomerChoice& c : customers_) {
        CB2->addItem(c.number);
        CB1->addItem(c.name);
        CB3->addItem(c.account);
        ComboBox1->addItem(c.number);
        ComboBox2->addItem(c.name);
        ComboBox3->addItem(c.account);
    }
    // Adding the first item to an empty box selects it. If that stayed, the listing would be
    // narrowed to the first customer and a move would take that customer as its target without
    // anyone having chosen it.
    for (QComboBox* box : {CB2, CB1, CB3, ComboBox1, ComboBox2, ComboBox3}) {
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

void TNoFTConverter::showPicked()
{
    // The table is read again instead of editing picked_ in place, so the grid shows what a move
    // or an export will work on.
    picked_ = services::pickedServices(MF->context(), SVS);
    DBGrid2->gridModel()->reset(int(picked_.size()));
}

void TNoFTConverter::BitBtn1Click()
{
    const core::Context& ctx = MF->context();
    // The picks were made from the previous listing, so they are emptied before the new one is
    // read. Pressing the button again with the same filter also loses them.
    services::clearPicked(ctx, SVS);
    services::MoveFilter f;
    f.from = DTP1->date();
    f.to = DTP2->date();
    // The customer counts only when both the number and the name are filled in. With a number but
    // an empty name, customerNo keeps its default.
    if (!CB1->currentText().trimmed().isEmpty() && !CB2->currentText().trimmed().isEmpty())
        f.customerNo = CB2->currentText().trimmed();
    // Status and carrier each need their tick as well as some text; a ticked box with nothing
    // typed leaves the field at its default.
    if (CheckBox1->isChecked() && !ComboBox4->currentText().trimmed().isEmpty())
        f.status = ComboBox4->currentText().trimmed();
    if (CheckBox2->isChecked() && !Edit1->text().trimmed().isEmpty())
        f.carrier = Edit1->text().trimmed().toInt();
    listed_ = services::listServices(ctx, f);
    DBGrid1->gridModel()->reset(int(listed_.size()));
    showPicked();
}

void TNoFTConverter::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    // There may be no current row, for example in an empty grid. The grid row is used directly as
    // the index into listed_, so the grid must keep the list's order.
    if (row < 0 || row >= listed_.size())
        return;
    core::Outcome<> r = services::pickService(MF->context(), SVS, listed_[row]);
    vui::showOutcome(this, r);
    // Runs after a refusal too, so the second grid shows the table as it stands whatever the
    // outcome.
    showPicked();
}

void TNoFTConverter::DBGrid2DblClick()
{
    const int row = DBGrid2->currentRow();
    if (row < 0 || row >= picked_.size())
        return;
    // Only the pick is taken back. The service stays in listed_ and can be picked again with a
    // double click.
    services::unpickDocument(MF->context(), SVS, picked_[row]);
    showPicked();
}

void TNoFTConverter::BitBtn2Click()
{
    services::MoveTarget t;
    t.customerNo = ComboBox1->currentText().trimmed();
    // This name is that of the customer in the filter, not of the new customer, whose number is
    // taken from ComboBox1.
    t.listedName = CB1->currentText();
    // Without the tick the date stays unset, even though DTP3 always displays one.
    if (CheckBox3->isChecked())
        t.date = DTP3->date();
    services::MoveOutcome r = services::moveServices(MF->context(), SVS, t);
    // A refused move returns here with the picks, the listing and the entered target untouched, so
    // the operator can correct the entry and try again.
    if (!vui::showOutcome(this, r))
        return;
    DTP3->setDate(reportui::today());
    // Listing again with the same filter empties the picks, so the same group is not moved twice
    // by a second click. The completion message comes last, when the grids already show the new
    // state. CheckBox3 keeps its tick, so a following move would take today's date, just set in
    // DTP3, unless it is changed.
    BitBtn1Click();
    vui::showCompletion(r);
}

void TNoFTConverter::BitBtn3Click()
{
    if (picked_.isEmpty())
        return;
    // Any answer other than yes keeps the picks. After a yes only the table of picks is emptied;
    // the listed grid keeps its rows.
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في حذف جميع التذاكر واعداد مطالبة جديدة "), vui::MsgType::Error,
                        vui::mbYesNo) != vui::mrYes)
        return;
    services::clearPicked(MF->context(), SVS);
    Label1->setText(MF->context().settings.GenDecimalplaces);
    showPicked();
}

void TNoFTConverter::CB2Exit()
{
    const QString number = CB2->currentText().trimmed();
    // An empty number is allowed and means no customer filter, because BitBtn1Click needs the
    // number and the name together.
    if (number.isEmpty())
        return;
    // findText matches the whole text exactly, so "07" does not find customer "7".
    const int index = CB2->findText(number);
    if (index < 0) {
        vui::messageDlg(QStringLiteral("هذا الرقم غير موجود"), vui::MsgType::Error, vui::mbOK);
        for (QComboBox* box : {CB2, CB1}) {
            box->setCurrentIndex(-1);
            box->setEditText(QString());
        }
        return;
    }
    // setCurrentIndex does not emit activated, so linkTriple will not follow and all three boxes
    // are set here.
    for (QComboBox* box : {CB2, CB1, CB3})
        box->setCurrentIndex(index);
}

void TNoFTConverter::Edit1Exit()
{
    if (Edit1->text().trimmed().isEmpty())
        return;
    // Edit2 only displays the name; the listing takes the carrier from Edit1 itself.
    Edit2->setText(services::vendorNameOfCode(MF->context(), Edit1->text()));
}

void TNoFTConverter::ExporttoExcel1Click()
{
    // The export covers the picked services, not the listed ones, and reads them from the table
    // because it needs passenger, route and total, which the grids do not hold. With no picks
    // nothing is exported and lastExport_ keeps its value.
    const QList<services::PickedExportRow> rows = services::pickedForExport(MF->context(), SVS);
    if (rows.isEmpty())
        return;
    QVector<QVariantList> table;
    for (const services::PickedExportRow& r : rows)
        table.append({r.ticket, r.passenger, r.date, r.route, money::Amount::fromDecimalText(r.total).toString()});
    vsheet::ExportOptions o;
    o.title = QStringLiteral("Services");
    o.headingRow = 0;
    o.firstRow = 6;
    o.firstColumn = 2;
    // One kind for each of the five values appended above, in the same order. A column added to
    // the rows needs its kind here at the same position.
    o.kinds = {vsheet::ColumnKind::Text, vsheet::ColumnKind::Text, vsheet::ColumnKind::Date,
               vsheet::ColumnKind::Text, vsheet::ColumnKind::Number};
    vsheet::ExportResult result;
    reportui::exportRows(table, o, result);
    lastExport_ = result.path;
}

bool TNoFTConverter::FormKeyDown(QKeyEvent* event)
{
    // Ctrl or Alt with Escape is left alone, while Shift with Escape still closes the form.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Close();
        return true;
    }
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier))
        return true;  // the grids' rows are never deleted from here
    return false;
}
