#include "reports/ImportWindow.h"
#include "shell/ReportWindow.h"

#include "platform/sheet/Sheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/LogThread.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace reports {

namespace {
// The lines of a long list shown in the box; the rest go to the workbook.
constexpr int kShownLines = 15;
} // namespace

QString pickSalesReport(QWidget* parent)
{
    return vui::openFileName(parent, QStringLiteral("استيراد تذاكر من ملف اكسل"), {},
                             QStringLiteral("Excel File (*.xls *.xlsx)"));
}

core::Outcome<salesimport::ImportSummary>
runSalesImport(QProgressBar* bar, salesimport::ImportOptions options,
               const std::function<core::Outcome<salesimport::ImportSummary>(const salesimport::ImportOptions&)>& run)
{
    if (bar) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->show();
    }
    // The window paints and the bar moves between batches; the operator's
    // clicks wait until the run is over, so nothing starts a second import
    // on top of this one.
    options.progress = [bar](int done, int total) {
        if (bar)
            bar->setValue(total > 0 ? int(qint64(done) * 100 / total) : 100);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    if (!options.log && options.logDuplicates)
        options.log = [](const QString& line) { WriteLog(line); };
    // What the reading meets line by line is told as it comes, each in its
    // own box, before the summary.
    if (!options.notice)
        options.notice = [](const QString& text, core::Severity severity) {
            vui::messageDlg(text, vui::boxKind(severity), vui::mbOK);
        };
    auto r = run(options);
    if (bar) {
        bar->setValue(100);
        bar->hide();
    }
    if (!vui::showOutcome(bar ? bar->window() : nullptr, r))
        return r;
    if (!r.numbers.failureDetail.isEmpty())
        WriteLog(QStringLiteral("Import From Excel Error: ") + r.numbers.failureDetail);
    showImportSummary(r.numbers);
    return r;
}

QString importSummaryText(const salesimport::ImportSummary& s)
{
    QStringList text;
    // An import that registered nothing says so first.
    if (s.registered == 0)
        text << salesimport::nothingRegisteredMessage();
    text << QStringLiteral("Total Tickets %1").arg(s.tickets);
    text << QStringLiteral("تذاكر تم تسجيلها: %1").arg(s.registered);
    if (s.duplicates > 0) {
        text << QStringLiteral("تذاكر مسجلة من قبل: %1").arg(s.duplicates);
        for (int i = 0; i < s.logLines.size() && i < kShownLines; ++i)
            text << s.logLines[i];
        if (s.logLines.size() > kShownLines)
            text << QStringLiteral("...");
    }
    if (s.blankTickets > 0)
        text << QStringLiteral("اسطر بدون رقم تذكرة لم تستورد: %1").arg(s.blankTickets);
    if (!s.unmatched.isEmpty()) {
        text << QStringLiteral("اسطر لم تسجل: %1").arg(s.unmatched.size());
        for (int i = 0; i < s.unmatched.size() && i < kShownLines; ++i) {
            const salesimport::Unmatched& u = s.unmatched[i];
            text << QStringLiteral("%1  %2  %3").arg(u.line).arg(u.ticket, u.reason);
        }
        if (s.unmatched.size() > kShownLines)
            text << QStringLiteral("...");
    }
    for (const QString& w : s.warnings)
        text << w;
    if (!s.failure.isEmpty())
        text << QStringLiteral("توقف الاستيراد بسبب خطأ، التذاكر التي سجلت قبله محفوظة: ") + s.failure;
    return text.join(QLatin1Char('\n'));
}

void showImportSummary(const salesimport::ImportSummary& s)
{
    const QString text = importSummaryText(s);
    const vui::MsgType type = !s.failure.isEmpty()                            ? vui::MsgType::Error
                              : s.registered == 0 || salesimport::linesLeft(s) > 0 ? vui::MsgType::Warning
                                                                                  : vui::MsgType::Information;
    if (s.unmatched.isEmpty()) {
        vui::messageDlg(text, type, vui::mbOK);
        return;
    }
    const QString ask = text + QStringLiteral("\n\nهل ترغب في تصدير الاسطر التي لم تسجل الى ملف اكسل ؟");
    if (vui::messageDlg(ask, type == vui::MsgType::Error ? type : vui::MsgType::Confirmation, vui::mbYesNo) !=
        vui::mrYes)
        return;
    // Told where the workbook went, as every export is.
    vsheet::ExportResult written;
    reportui::exportAndTell([&] { return salesimport::exportUnmatched(s.unmatched); }, written);
}

} // namespace reports
