/*
 * Searches the audit rows of a period and lists them read-only, then prints or exports what is
 * listed. Showing the form fills the operator lists and sets both dates to the server's day. The
 * show button turns the dates and the ticked boxes into a filter, runs the search, reloads the
 * grid and then orders its columns. Printing and exporting read the grid, not the database, so
 * they give the rows of the last search even when the boxes have changed since. The two grid
 * helpers also serve the form that lists a single operation.
 */
#include "refdata/TraceOp.h"

#include "platform/clock/Clock.h"
#include "platform/report/ListReport.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/AuditTrail.h"
#include "shell/MF.h"
#include "shell/ReportWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TTraceOp> TraceOp;

namespace audittrail {

// Captions are tied to column names, not positions, so this can run once in a form's constructor,
// before a query has brought any columns. The names must match those of the audit queries.
void setupGrid(vui::Grid* grid)
{
    vui::QueryModel* model = grid->queryModel();
    model->setCaption(QStringLiteral("opid"), QStringLiteral("المشغل"));
    model->setCaption(QStringLiteral("xdate"), QStringLiteral("التاريخ"));
    model->setCaption(QStringLiteral("xtime"), QStringLiteral("الوقت"));
    model->setCaption(QStringLiteral("pc"), QStringLiteral("الجهاز"));
    model->setCaption(QStringLiteral("details"), QStringLiteral("تفاصيل"));
    model->setCaption(QStringLiteral("operation"), QStringLiteral("العملية"));
    model->setCaption(QStringLiteral("more1"), QStringLiteral("ايضاحات"));
    model->setCaption(QStringLiteral("more2"), QStringLiteral("المزيد"));
    grid->setReadOnly();
}

// Shows the operation's own column order (operator, date, time, workstation,
// details, operation, more1, more2) and hides the serial.
void arrangeGrid(vui::Grid* grid)
{
    // Columns are looked up by name in the loaded result, so this has to follow the reload.
    vui::QueryModel* model = grid->queryModel();
    const int usn = model->columnIndex(QStringLiteral("usn"));
    if (usn >= 0)
        grid->setColumnHidden(usn, true);
    const char* order[] = {"opid", "xdate", "xtime", "pc", "details", "operation", "more1", "more2"};
    // The next free place from the left. It advances only when a column is found, so a missing one
    // leaves no gap: without xtime, pc takes place 2 instead of 3.
    int visual = 0;
    for (const char* name : order) {
        const int logical = model->columnIndex(QLatin1String(name));
        if (logical < 0)
            continue;
        auto* header = grid->horizontalHeader();
        // moveSection takes visual positions, hence the translation from the logical index. Each
        // move fills the next place, and the later columns come from further right, so those
        // already placed stay put. With usn, opid, xdate, moving opid from 1 to 0 pushes usn to 1,
        // then xdate moves from 2 to 1. The current order is read anew each time, so repeating
        // this after another reload gives the same result.
        header->moveSection(header->visualIndex(logical), visual++);
    }
}

} // namespace audittrail

TTraceOp::TTraceOp(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("TraceOp"));
    setWindowTitle(QStringLiteral("متابعة حركة المشغلين"));

    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QGridLayout;
    layout->addLayout(boxes);

    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    DT1 = new vui::DateEdit(this);
    DT2 = new vui::DateEdit(this);
    named(DT1, "DT1");
    named(DT2, "DT2");
    CB1 = new QComboBox(this);
    named(CB1, "CB1");
    CB11 = new QComboBox(this);
    named(CB11, "CB11");
    // Editable, so a sign can also be typed; the search reads the text of this box and not the
    // name chosen in CB1.
    CB11->setEditable(true);
    Edit1 = new QComboBox(this);
    named(Edit1, "Edit1");
    Edit1->setEditable(true);
    Edit1->addItems(audittrail::serviceModificationOperations());
    // Adding items to an empty combo box selects the first one; -1 undoes that, so no operation is
    // proposed until the operator picks or types one.
    Edit1->setCurrentIndex(-1);
    Edit2 = new QLineEdit(this);
    named(Edit2, "Edit2");
    Edit2->setPlaceholderText(QStringLiteral("أكتب التفاصيل هنا"));
    Edit2->setToolTip(QStringLiteral("أكتب التفاصيل هنا"));
    Edit3 = new QLineEdit(this);
    named(Edit3, "Edit3");
    Edit4 = new QLineEdit(this);
    named(Edit4, "Edit4");
    cbb1 = new QComboBox(this);
    named(cbb1, "cbb1");
    cbb1->setEditable(true);

    chkOperation = new QCheckBox(QStringLiteral("العملية"), this);
    named(chkOperation, "chkOperation");
    chkDetails = new QCheckBox(QStringLiteral("التفاصيل"), this);
    named(chkDetails, "chkDetails");
    chkMore1 = new QCheckBox(QStringLiteral("الايضاحات"), this);
    named(chkMore1, "chkMore1");
    chkOperator = new QCheckBox(QStringLiteral("المشغل"), this);
    named(chkOperator, "chkOperator");
    chkMore2 = new QCheckBox(QStringLiteral("المزيد"), this);
    named(chkMore2, "chkMore2");
    chkPC = new QCheckBox(QStringLiteral("الجهاز"), this);
    named(chkPC, "chkPC");

    boxes->addWidget(new QLabel(QStringLiteral("من"), this), 0, 0);
    boxes->addWidget(DT1, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("الى"), this), 0, 2);
    boxes->addWidget(DT2, 0, 3);
    boxes->addWidget(chkOperator, 1, 0);
    boxes->addWidget(CB1, 1, 1);
    boxes->addWidget(CB11, 1, 2);
    boxes->addWidget(chkOperation, 2, 0);
    boxes->addWidget(Edit1, 2, 1);
    boxes->addWidget(chkDetails, 2, 2);
    boxes->addWidget(Edit2, 2, 3);
    boxes->addWidget(chkMore1, 3, 0);
    boxes->addWidget(Edit3, 3, 1);
    boxes->addWidget(chkMore2, 3, 2);
    boxes->addWidget(Edit4, 3, 3);
    boxes->addWidget(chkPC, 4, 0);
    boxes->addWidget(cbb1, 4, 1);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    btnShow = new QPushButton(QStringLiteral("عرض"), this);
    named(btnShow, "btnShow");
    btnClose = new QPushButton(QStringLiteral("اغلاق"), this);
    named(btnClose, "btnClose");
    buttons->addWidget(btnShow);
    buttons->addWidget(btnClose);
    buttons->addStretch();

    DBGrid1 = new vui::Grid(this);
    named(DBGrid1, "DBGrid1");
    layout->addWidget(DBGrid1, 1);
    // The captions are set once here; the column order is applied after each search, when the
    // columns exist.
    audittrail::setupGrid(DBGrid1);

    PopupMenu1 = new QMenu(this);
    Export1 = PopupMenu1->addAction(QStringLiteral("تصدير للاكسل"));
    Export1->setObjectName(QStringLiteral("Export1"));
    Print1 = PopupMenu1->addAction(QStringLiteral("طباعة"));
    Print1->setObjectName(QStringLiteral("Print1"));
    Close1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    Close1->setObjectName(QStringLiteral("Close1"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the menu position in viewport coordinates, so it is the viewport that
    // maps it to the screen. Mapping through the grid itself would shift the menu by the header's
    // size.
    vui::connect(DBGrid1, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    vui::connect(Export1, &QAction::triggered, this, [this] { Export1Click(); });
    vui::connect(Print1, &QAction::triggered, this, [this] { Print1Click(); });
    vui::connect(Close1, &QAction::triggered, this, [this] { Close(); });

    // The name and the sign lists hold the same operators at the same places.
    vui::connect(CB1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (syncing_)
            return;
        syncing_ = true;
        CB11->setCurrentIndex(index);
        syncing_ = false;
    });
    vui::connect(CB11, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (syncing_)
            return;
        syncing_ = true;
        CB1->setCurrentIndex(index);
        syncing_ = false;
    });

    // Enter leads from the first date to the second, then to the operator name, then to the show
    // button; from the sign box it goes straight to the button.
    vui::onEnter(DT1, [this] { DT2->setFocus(); });
    vui::onEnter(DT2, [this] { CB1->setFocus(); });
    vui::onEnter(CB1, [this] { btnShow->setFocus(); });
    vui::onEnter(CB11, [this] { btnShow->setFocus(); });
    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });
    vui::onDblClick(Edit3, [this] { Edit1->setCurrentText(QString()); });
    vui::onDblClick(Edit4, [this] { Edit1->setCurrentText(QString()); });

    vui::connect(btnShow, &QPushButton::clicked, this, [this] { btnShowClick(); });
    vui::connect(btnClose, &QPushButton::clicked, this, [this] { Close(); });
}

TTraceOp::~TTraceOp() = default;

// Refills the operator lists and resets the period on each showing, so operators added meanwhile
// appear. The filter check boxes and text boxes are left as they were.
void TTraceOp::FormShow()
{
    TMF::Guarded([this] {
        vdb::Query q(MF->MyConnection2);
        q.setSql(QStringLiteral("Select usersign, username From login order by userid"));
        q.open();
        // Clearing and filling change the current index several times while the two lists differ
        // in length. The flag keeps the handlers from copying those passing indexes across.
        syncing_ = true;
        CB1->clear();
        CB11->clear();
        for (; !q.eof(); q.next()) {
            // Name and sign of one row are added in the same pass, which gives them the same index
            // in both boxes. Sorting or filtering just one of the lists would pair names with the
            // wrong signs.
            CB1->addItem(q.field(QStringLiteral("username")).asString());
            CB11->addItem(q.field(QStringLiteral("usersign")).asString());
        }
        CB1->setCurrentIndex(-1);
        CB11->setCurrentIndex(-1);
        syncing_ = false;
    });
    // The period starts as the server's current day, so a wrong clock on the workstation does not
    // shift it.
    const QDate today = vclock::serverNow().date();
    DT1->setDate(today);
    DT2->setDate(today);
    DT1->setFocus();
}

bool TTraceOp::FormKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    Close();
    return true;
}

// Builds the filter from the form and replaces the listed rows. The dates are taken as they stand;
// every other condition needs its check box ticked, and the text of an unticked box is ignored. A
// new condition needs a box, a filter field and a line here.
void TTraceOp::btnShowClick()
{
    audittrail::Filter filter;
    filter.from = DT1->date();
    filter.to = DT2->date();
    if (chkOperation->isChecked())
        filter.operation = Edit1->currentText();
    if (chkDetails->isChecked())
        filter.details = Edit2->text();
    if (chkMore1->isChecked())
        filter.more1 = Edit3->text();
    // The sign is passed, not the name: it comes from CB11, which follows the choice made in CB1.
    if (chkOperator->isChecked())
        filter.operatorSign = CB11->currentText();
    if (chkMore2->isChecked())
        filter.more2 = Edit4->text();
    if (chkPC->isChecked())
        filter.workstation = cbb1->currentText();
    vdb::Query q(companyConnection());
    audittrail::openSearch(q, filter);
    DBGrid1->reload(q);
    // Must come after the reload, since it finds the columns in the result just loaded.
    audittrail::arrangeGrid(DBGrid1);
}

// Copies five texts of the current row, leaving the dates, the operator and the check boxes alone.
// It starts no search: the copied workstation, for instance, narrows the list only once chkPC is
// ticked and the show button pressed.
void TTraceOp::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    auto text = [&](const char* column) { return DBGrid1->value(row, QLatin1String(column)).toString(); };
    Edit1->setCurrentText(text("operation"));
    Edit2->setText(text("details"));
    Edit3->setText(text("more1"));
    Edit4->setText(text("more2"));
    // The box is editable, so it takes a workstation name that is not among its items.
    cbb1->setCurrentText(text("pc"));
}

// Builds the report from the grid's rows in their listed order. The printed columns differ from
// the grid's: the workstation is left out and the operation stands before the details.
void TTraceOp::Print1Click()
{
    QList<QList<vrep::Cell>> lines;
    for (int r = 0; r < DBGrid1->rowCount(); ++r) {
        auto text = [&](const char* column) { return DBGrid1->value(r, QLatin1String(column)).toString(); };
        const QDate day = DBGrid1->value(r, QStringLiteral("xdate")).toDate();
        // A value that is not a valid date is printed as its plain text instead of an empty cell.
        // The cells of this list, the widths and the headings must agree in number and order:
        // seven of each.
        lines.append({text("opid"), day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : text("xdate"),
                      text("xtime"), text("operation"), text("details"), text("more1"), text("more2")});
    }
    const QDateTime now = vclock::nowLocal();
    const vrep::Columns columns{{14, Qt::AlignCenter}, {20, Qt::AlignCenter}, {16, Qt::AlignCenter}, {38}, {38},
                                {26}, {26}};
    const vrep::Report report = vrep::listReport(
        {.office = mainContext().settings.PrnOfficeName,
         .title = QStringLiteral("متابعة حركة المشغلين"),
         .lines = {{vrep::printedAt(now, QStringLiteral("التاريخ"), QStringLiteral("dd/MM/yyyy"),
                                    QStringLiteral("الوقت"))}},
         .columns = columns,
         .headings = {QStringLiteral("المشغل"), QStringLiteral("التاريخ"), QStringLiteral("الوقت"),
                      QStringLiteral("العملية"), QStringLiteral("تفاصيل"), QStringLiteral("ايضاحات"),
                      QStringLiteral("المزيد")}},
        static_cast<int>(lines.size()), [lines](int row) { return lines[row]; });
    vrep::preview(vrep::render(report), this);
}

// Exports all eight visible columns in the grid's order, workstation included; with an empty grid
// nothing happens.
void TTraceOp::Export1Click()
{
    if (DBGrid1->isEmpty())
        return;
    QVector<QVariantList> rows;
    rows.reserve(DBGrid1->rowCount());
    for (int r = 0; r < DBGrid1->rowCount(); ++r) {
        QVariantList row;
        for (const char* column : {"opid", "xdate", "xtime", "pc", "details", "operation", "more1", "more2"}) {
            const QVariant v = DBGrid1->value(r, QLatin1String(column));
            // Dates are written out as day/month/year text, so the fifth of March starts 05/03,
            // whatever the locale. Other values use their own text form.
            row.append(v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                                      : v.toString());
        }
        rows.append(row);
    }
    vsheet::ExportOptions options;
    options.title = QStringLiteral("TraceOp");
    options.headings = {QStringLiteral("Opid"),    QStringLiteral("xdate"),     QStringLiteral("xtime"),
                        QStringLiteral("PC"),      QStringLiteral("details"),   QStringLiteral("operation"),
                        QStringLiteral("more1"),   QStringLiteral("more2")};
    // One kind for each of the eight columns. A column added to the loop above also needs a
    // heading and a place in this count.
    options.kinds = QVector<vsheet::ColumnKind>(8, vsheet::ColumnKind::Text);
    reportui::exportRows(rows, options, lastExport);
}
