/*
 * Runs the migration imports behind five buttons. Each import first asks administrator(), then
 * reads a fixed workbook into cell texts with readCells, hands these with the main form's context
 * to a migration function, and shows the outcome through report(). Nothing is read or written for
 * a user who is refused. The chart import goes one step further and refreshes the account depth
 * and default accounts held by the main form MF, which other code goes on using.
 */
#include "ledger/ImportFromExcel.h"

#include "platform/ui/Boxes.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/win/Win.h"
#include "platform/ui/Rights.h"
#include "shell/LogThread.h"
#include "shell/MF.h"
#include "ledger/core/MigrationImport.h"

#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

vui::FormRef<TImportFromExcel> ImportFromExcel;

namespace {

// Written as Windows paths because that is what the user is shown; vwin::mapPath turns them into
// the real location. The public path functions and the imports share these constants, so both name
// the same file.
const QString ChartXlsx = QStringLiteral("C:\\warehouse\\acclist.xlsx");
const QString ChartXls = QStringLiteral("C:\\warehouse\\acclist.xls");
const QString CustomersXlsx = QStringLiteral("C:\\clients2.xlsx");
const QString WorkTableXlsx = QStringLiteral("C:\\ksa0.xlsx");

// The first worksheet as texts; none (with the reason shown) when the file is
// missing or cannot be read.
std::optional<migration::Cells> readCells(const QString& windowsPath)
{
    // The mapped path is used for the file access, while the message below names the Windows path
    // the user knows.
    const QString path = vwin::mapPath(windowsPath);
    if (!QFileInfo(path).isFile()) {
        vui::messageDlg(QStringLiteral("File not found in ") + windowsPath, vui::MsgType::Error, vui::mbOK);
        return std::nullopt;
    }
    vsheet::Sheet sheet;
    try {
        sheet = vsheet::readSheet(path);
    } catch (const vsheet::SheetError& e) {
        // The user has been told the reason by the time nullopt is returned, so callers just stop
        // and show nothing more.
        vui::reportError(e.message());
        return std::nullopt;
    }
    return sheet.texts();
}

bool report(const migration::Outcome& outcome, const QString& success)
{
    // Returns true on success alone, so a caller can make its follow-up steps depend on it. The
    // server's own text goes to the log and not to the user, who sees the outcome's message.
    if (!outcome.ok()) {
        if (!outcome.serverText.isEmpty())
            WriteLog(QStringLiteral("Import From Excel Error, ") + outcome.message() + QStringLiteral(" ==> ") +
                     outcome.serverText);
        vui::reportError(outcome.message());
        return false;
    }
    vui::showMessage(success);
    return true;
}

} // namespace

TImportFromExcel::TImportFromExcel(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("ImportFromExcel"));
    setWindowTitle(QStringLiteral("ImportFromExcel"));
    setLeftToRight();
    auto* layout = new QVBoxLayout(this);
    auto button = [&](const char* name, const QString& caption) { return vui::namedButton(this, name, caption, layout); };
    Button1 = button("Button1", QStringLiteral("Import AccList From Excel File 2010"));
    Button2 = button("Button2", QStringLiteral("Import AccList From Excel File 2007"));
    Button4 = button("Button4", QStringLiteral("Import Clients From Excel File"));
    Button3 = button("Button3", QStringLiteral("import OpenBalance from excel"));
    Button5 = button("Button5", QStringLiteral("Button5"));
    layout->addStretch();
    vui::connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    vui::connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    vui::connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    vui::connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    vui::connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
}

TImportFromExcel::~TImportFromExcel() = default;

QString TImportFromExcel::chartFile2010() { return vwin::mapPath(ChartXlsx); }
QString TImportFromExcel::chartFile2007() { return vwin::mapPath(ChartXls); }
QString TImportFromExcel::customersFile() { return vwin::mapPath(CustomersXlsx); }
QString TImportFromExcel::workTableFile() { return vwin::mapPath(WorkTableXlsx); }

bool TImportFromExcel::administrator()
{
    // MF is tested before it is used, so without a main form the answer is a refusal. The handlers
    // rely on this: once this method has returned true they use MF without testing it again.
    if (MF && MF->IsVantoroAdmin)
        return true;
    vui::messageDlg(vui::administratorOnlyText(), vui::MsgType::Error, vui::mbOK);
    return false;
}

void TImportFromExcel::Button1Click() { importChart(ChartXlsx); }

void TImportFromExcel::Button2Click() { importChart(ChartXls); }

void TImportFromExcel::importChart(const QString& windowsPath)
{
    if (!administrator())
        return;
    const auto cells = readCells(windowsPath);
    if (!cells)
        return;
    // The depth passed here is the one in force before the import. A failed import returns at
    // once, leaving MF's depth and defaults as they were.
    if (!report(migration::importChart(MF->context(), *cells, MF->GenAccLevel),
                QStringLiteral("Table has been exported!")))
        return;
    // The chart's depth decides the numbering and the fixed accounts of the
    // whole program: take the new chart's.
    vdb::Query q(MF->MyConnection1);
    // The depth is read back from the table, so it reflects the rows actually stored and not the
    // workbook.
    q.setSql(QStringLiteral("Select max(acclevel) as maxAccLevel from acclist"));
    q.open();
    MF->GenAccLevel = q.field(0).asInteger();
    q.close();
    // Comes after the new depth is known, because the defaults are set for that depth.
    MF->setChartDefaults(MF->MyConnection1, MF->GenAccLevel);
}

void TImportFromExcel::Button4Click()
{
    if (!administrator())
        return;
    const auto cells = readCells(CustomersXlsx);
    if (cells)
        report(migration::importCustomers(MF->context(), *cells), QStringLiteral("Table has been Imported!"));
}

void TImportFromExcel::Button5Click()
{
    if (!administrator())
        return;
    const auto cells = readCells(WorkTableXlsx);
    if (cells)
        report(migration::importWorkTable(MF->context(), *cells), QStringLiteral("Table has been exported!"));
}
