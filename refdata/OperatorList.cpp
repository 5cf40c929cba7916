/*
 * Shows issuing staff, operators or both in one grid, and prints or exports what the grid holds.
 * btnShowClick drives the rest: it opens the query for the ticked choice, sets how cells may be
 * edited, loads the rows and records the view in shownView_. Printing and exporting read the grid
 * and not the database, so they follow the last list shown even if another choice has been ticked
 * since. Cell edits go to the staff or the operators functions, depending on the view.
 */
#include "refdata/OperatorList.h"
#include "platform/clock/Clock.h"

#include "platform/report/ListReport.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/core/IssuingStaff.h"
#include "shell/MF.h"
#include "shell/ReportWindow.h"
#include "shell/Trace.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TOperatorList> OperatorList;

TOperatorList::TOperatorList(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("OperatorList"));
    setWindowTitle(QStringLiteral("موظفي الاصدار والمشغلين"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    // The three buttons share the group box as parent, which makes them exclude one another
    // without a button group. The first is ticked at once, so one choice is in force from the
    // start.
    auto* choices = new QHBoxLayout(RadioGroup1);
    rbAll = new QRadioButton(QStringLiteral("الكل"), RadioGroup1);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbStaff = new QRadioButton(QStringLiteral("موظفي الاصدار"), RadioGroup1);
    rbStaff->setObjectName(QStringLiteral("rbStaff"));
    rbOperators = new QRadioButton(QStringLiteral("مشغلي فانتورو"), RadioGroup1);
    rbOperators->setObjectName(QStringLiteral("rbOperators"));
    choices->addWidget(rbAll);
    choices->addWidget(rbStaff);
    choices->addWidget(rbOperators);
    rbAll->setChecked(true);
    top->addWidget(RadioGroup1);

    btnShow = new QPushButton(QStringLiteral("عرض"), this);
    btnShow->setObjectName(QStringLiteral("btnShow"));
    btnPrint = new QPushButton(QStringLiteral("طباعة"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnClose = new QPushButton(QStringLiteral("اغلاق"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    top->addWidget(btnShow);
    top->addWidget(btnPrint);
    top->addWidget(btnClose);
    top->addStretch();

    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1, 1);
    // Captions are given by column name and not by position, so they hold for all three views,
    // whose queries differ.
    vui::QueryModel* model = DBGrid1->queryModel();
    model->setCaption(QStringLiteral("optype"), QStringLiteral("موظف"));
    model->setCaption(QStringLiteral("userid"), QStringLiteral("الرقم"));
    model->setCaption(QStringLiteral("usersign"), QStringLiteral("الرمز"));
    model->setCaption(QStringLiteral("username"), QStringLiteral("الاسم"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ExportToExcel1 = PopupMenu1->addAction(QStringLiteral("تصدير للإكسل"));
    ExportToExcel1->setObjectName(QStringLiteral("ExportToExcel1"));
    QAction* close1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid is a scroll area, so the signal gives the position relative to its viewport.
    // Mapping from the grid itself would shift the menu by the height of the header.
    vui::connect(DBGrid1, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    vui::connect(ExportToExcel1, &QAction::triggered, this, [this] { ExportToExcel1Click(); });
    vui::connect(close1, &QAction::triggered, this, [this] { Close(); });

    vui::connect(btnShow, &QPushButton::clicked, this, [this] { btnShowClick(); });
    vui::connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    vui::connect(btnClose, &QPushButton::clicked, this, [this] { Close(); });
}

TOperatorList::~TOperatorList() = default;

// Returning true marks Escape as handled; other keys are left to their usual course.
bool TOperatorList::FormKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    Close();
    return true;
}

operators::ListView TOperatorList::chosenView() const
{
    if (rbStaff->isChecked())
        return operators::ListView::IssuingStaff;
    if (rbOperators->isChecked())
        return operators::ListView::Operators;
    // All is the fallback, so it also answers if no button is ticked.
    return operators::ListView::All;
}

// The order matters: the edit mode and the cell writer are set for the new view before its rows
// are loaded, and the columns are hidden afterwards, when the query has supplied them.
void TOperatorList::btnShowClick()
{
    vdb::Connection& ops = operatorsConnection();
    const operators::ListView view = chosenView();
    vdb::Query q(ops);
    operators::openOperatorList(q, view);
    // Each single-table view writes a changed cell back to its own row,
    // through that table's own rules; the combined view cannot tell which
    // table a row belongs to, so it is read-only.
    vui::QueryModel* model = DBGrid1->queryModel();
    switch (view) {
    case operators::ListView::All:
        // The writer has to be removed as well as the grid made read-only. The model lives through
        // all views, so the one set for the staff or operators view would otherwise still be in
        // place.
        DBGrid1->setReadOnly();
        model->setCellWriter({});
        break;
    case operators::ListView::IssuingStaff:
        DBGrid1->setLiveEdit(ops, QStringLiteral("operators"), QStringLiteral("id"),
                             {QStringLiteral("userid"), QStringLiteral("usersign"), QStringLiteral("username"),
                              QStringLiteral("vrsyl"), QStringLiteral("vrsuz")});
        // A number or sign checked as the staff form's add checks it, and
        // every change audited.
        model->setCellWriter([this](int row, const QString& column, const QVariant& value) {
            // A staff row is found by its id, read from a column that is hidden but still loaded.
            // The number cannot serve as the key here, because it is itself editable in this view.
            core::Outcome<> r = staff::editStaff(operatorsConnection(), MF->context(),
                                                 DBGrid1->value(row, QStringLiteral("id")).toInt(), column, value);
            return vui::showOutcome(this, r);
        });
        break;
    case operators::ListView::Operators:
        // An operator's number stays: its rights rows hang on it.
        DBGrid1->setLiveEdit(ops, QStringLiteral("login"), QStringLiteral("id"),
                             {QStringLiteral("usersign"), QStringLiteral("username"), QStringLiteral("vrsyl"),
                              QStringLiteral("vrsuz")});
        // The sign and the name say who did what on every audit and
        // document row: they change under the operators' own rules (no row
        // above one's own level, one's own sign kept below the highest
        // level), each change audited.
        model->setCellWriter([this](int row, const QString& column, const QVariant& value) {
            // An operator is found by number, not by id. That is possible because userid is
            // missing from this view's editable columns. The actor is built at each edit, so the
            // current level applies.
            core::Outcome<> r = operators::editOperator(
                operatorsConnection(), {MF->OperatorIDNo, MF->OperatorLevel},
                DBGrid1->value(row, QStringLiteral("userid")).toString(), column, value, MF->context());
            return vui::showOutcome(this, r);
        });
        break;
    }
    DBGrid1->reload(q);
    // Recorded after the reload, so that it names the rows now in the grid; btnPrintClick takes
    // its title from it.
    shownView_ = view;
    // Runs over all columns and not just id, because a column hidden for the previous view may sit
    // at a position that holds a visible one now; passing false shows it again.
    for (int c = 0; c < DBGrid1->queryModel()->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, DBGrid1->queryModel()->columnName(c) == QLatin1String("id"));

    WriteTrace(QStringLiteral("عرض"), QStringLiteral("قائمة باسماء المشغلين"), QString(), QStringLiteral("0"),
               QStringLiteral("0"));
}

void TOperatorList::btnPrintClick()
{
    // The title names the list as it was shown, whichever choice is ticked now.
    QString title;
    // Before the first show there is no recorded view, and the ticked choice supplies the title.
    switch (shownView_.value_or(chosenView())) {
    case operators::ListView::All: title = QStringLiteral("قائمة بارقام واسماء موظفي ومشغلي نظام فانتورو"); break;
    case operators::ListView::IssuingStaff: title = QStringLiteral("قائمة بارقام واسماء موظفي الاصدار"); break;
    case operators::ListView::Operators: title = QStringLiteral("قائمة بارقام واسماء مشغلي نظام فانتورو"); break;
    }

    struct Line {
        QString optype, userid, username, usersign, vrsyl, vrsuz;
    };
    QList<Line> lines;
    // The rows are copied out of the grid, so the report needs neither the grid nor another query
    // once this loop is done.
    for (int r = 0; r < DBGrid1->rowCount(); ++r) {
        auto text = [&](const char* column) { return DBGrid1->value(r, QLatin1String(column)).toString(); };
        lines.append({text("optype"), text("userid"), text("username"), text("usersign"), text("vrsyl"),
                      text("vrsuz")});
    }

    const QDateTime now = vclock::nowLocal();
    const QString office = mainContext().settings.PrnOfficeName;
    // Seven columns, in the same order as the headings and the cells returned for each row below.
    // A column added in one place must be added in all three.
    const vrep::Columns columns{{12, Qt::AlignCenter}, {28}, {16, Qt::AlignCenter}, {60}, {14, Qt::AlignCenter},
                                {25, Qt::AlignCenter}, {25, Qt::AlignCenter}};
    const vrep::Report report = vrep::listReport(
        {.office = office,
         .title = title,
         .lines = {{vrep::printedAt(now, QStringLiteral("التاريخ"), QStringLiteral("dd/MM/yyyy"),
                                    QStringLiteral("الــوقت"))}},
         .columns = columns,
         .headings = {QStringLiteral("ر. م"), QStringLiteral("الموظف"), QStringLiteral("الرقم"), QStringLiteral("الاسم"),
                      QStringLiteral("الرمز"), QStringLiteral("VRS YL"), QStringLiteral("VRS UZ")}},
        static_cast<int>(lines.size()), [lines](int row) -> QList<vrep::Cell> {
            // The lambda holds its own copy of the lines, which stays cheap because QList shares
            // its data. The first cell is a running number, so row 0 prints as 1.
            const Line& l = lines[row];
            return {QString::number(row + 1), l.optype, l.userid, l.username, l.usersign, l.vrsyl, l.vrsuz};
        });
    const vrep::Document document = vrep::render(report);

    WriteTrace(QStringLiteral("طباعة"), QStringLiteral("قائمة باسماء المشغلين"), QString(), QStringLiteral("0"),
               QStringLiteral("0"));
    vrep::preview(document, this);
}

void TOperatorList::ExportToExcel1Click()
{
    // An empty grid starts no export at all, so lastExport keeps its earlier value.
    if (!DBGrid1->isEmpty())
        reportui::exportAndTell([this] { return exportStaff(DBGrid1, QStringLiteral("Operators")); }, lastExport);
}

// Works from the grid it is given and uses no state of the form. It reads three columns by name,
// so any grid with userid, username and usersign will do, whatever their order.
vsheet::ExportResult exportStaff(const vui::Grid* grid, const QString& title)
{
    // Nothing to export gives a default result, and no sheet is written.
    if (grid->isEmpty())
        return {};
    QVector<QVariantList> rows;
    rows.reserve(grid->rowCount());
    for (int r = 0; r < grid->rowCount(); ++r) {
        // A number made of digits goes to the sheet as a number: "0042" becomes 42, and the "0000"
        // format below shows it as 0042 again. Text that does not convert, such as "A12", is
        // exported unchanged as text.
        const QString userid = grid->value(r, QStringLiteral("userid")).toString();
        bool numeric = false;
        const int number = userid.toInt(&numeric);
        rows.append({numeric ? QVariant(number) : QVariant(userid), grid->value(r, QStringLiteral("username")),
                     grid->value(r, QStringLiteral("usersign"))});
    }
    vsheet::ExportOptions options;
    options.title = title;
    options.headings = {QStringLiteral("OperatorNo"), QStringLiteral("OperatorName"), QStringLiteral("OperatorSign")};
    options.firstColumn = 2;  // B
    // Kinds and headings follow the order of the cells appended above. The number column is left
    // on Auto because it can hold either a number or text, while name and sign are declared as
    // text.
    options.kinds = {vsheet::ColumnKind::Auto, vsheet::ColumnKind::Text, vsheet::ColumnKind::Text};
    options.numberFormats = {QStringLiteral("0000")};
    return vsheet::exportRows(rows, options);
}
