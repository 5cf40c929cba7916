#include "Output.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QToolBar>

namespace vrep {

namespace {
OutputRecorder* current_ = nullptr;
// Whether this run has told the operator that the machine has no printer.
bool noPrinterTold_ = false;
// How many AskedPrint scopes are open.
int asked_ = 0;

// A file name from a document title: no folder separators or characters
// that file systems refuse.
QString fileNameFor(const QString& title)
{
    QString name = title.trimmed();
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : name)
        if (bad.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    return (name.isEmpty() ? QStringLiteral("report") : name) + QStringLiteral(".pdf");
}
} // namespace

// ---------------------------------------------------------------- preview

PreviewDialog::PreviewDialog(const Document& document, QWidget* parent)
    : QPrintPreviewDialog(parent), document_(document)
{
    setWindowTitle(document.title().isEmpty() ? QString::fromUtf8("معاينة قبل الطباعة") : document.title());
    printer()->setDocName(document.title());
    printer()->setPageLayout(document.pageLayout());
    // The pages were cut once; previewing and printing only paint them again.
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        QString error;
        if (!document_.print(*printer, &error))
            qWarning() << "vrep: preview:" << error;
    });

    // Opened at a readable size: most of the screen, the page as wide as
    // the window allows (not the whole page shrunk into a thin window).
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QSize size(area.width() * 9 / 10, area.height() * 9 / 10);
        resize(size);
        move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    if (auto* widget = findChild<QPrintPreviewWidget*>())
        widget->fitToWidth();

    savePdf_ = new QAction(QString::fromUtf8("حفظ كملف PDF"), this);
    savePdf_->setObjectName(QStringLiteral("savePdf"));
    connect(savePdf_, &QAction::triggered, this, [this] { askAndSavePdf(); });
    if (auto* bar = findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(savePdf_);
    } else {
        addAction(savePdf_);
    }
}

int PreviewDialog::previewPageCount() const
{
    const auto* widget = findChild<QPrintPreviewWidget*>();
    return widget ? widget->pageCount() : 0;
}

bool PreviewDialog::saveAsPdf(const QString& path)
{
    QString error;
    if (document_.writePdf(path, &error))
        return true;
    qWarning() << "vrep:" << error;
    vui::messageDlg(QString::fromUtf8("تعذر حفظ الملف") + QLatin1Char('\n') + path, vui::MsgType::Error, vui::mbOK);
    return false;
}

void PreviewDialog::askAndSavePdf()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString path = vui::saveFileName(this, savePdf_->text(), QDir(folder).filePath(fileNameFor(document_.title())),
                                     QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    saveAsPdf(path);
}

void preview(const Document& document, QWidget* parent) { preview(document, parent, {}); }

void preview(const Document& document, QWidget* parent, const QList<QAction*>& actions)
{
    if (OutputRecorder* recorder = OutputRecorder::current()) {
        recorder->add(Output::Preview, document);
        return;
    }
    if (vui::terminated())
        return;
    PreviewDialog dialog(document, parent);
    if (auto* bar = dialog.findChild<QToolBar*>())
        for (QAction* a : actions)
            bar->addAction(a);
    dialog.exec();
    // The actions belong to the window that gave them.
    if (auto* bar = dialog.findChild<QToolBar*>())
        for (QAction* a : actions)
            bar->removeAction(a);
}

QString noPrinterText()
{
    return QString::fromUtf8("لا توجد طابعة معرفة على هذا الجهاز، وقد تم حفظ المستند");
}

void resetNoPrinterNotice() { noPrinterTold_ = false; }

AskedPrint::AskedPrint() { ++asked_; }
AskedPrint::~AskedPrint() { --asked_; }

Printout printDocument(const Document& document)
{
    OutputRecorder* recorder = OutputRecorder::current();
    if (recorder && recorder->printer_ == OutputRecorder::Printer::Works) {
        recorder->add(Output::Print, document);
        return Printout::Printed;
    }
    auto failed = [](const QString& printerName) {
        vui::messageDlg(QString::fromUtf8("تعذرت الطباعة على الطابعة ") + printerName, vui::MsgType::Error,
                        vui::mbOK);
        return Printout::Failed;
    };
    if (recorder && recorder->printer_ == OutputRecorder::Printer::Fails)
        return failed(QStringLiteral("Recorder"));
    const QPrinterInfo info = recorder ? QPrinterInfo() : QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        // A print asked for that did nothing would leave the operator
        // waiting at a printer: the document is shown, each time.
        if (asked_ > 0) {
            preview(document);
            return Printout::Shown;
        }
        // Every document printed here was saved before it is printed. On a
        // machine without a printer each voucher would otherwise end in an
        // error box that reads as if the save had failed: the operator is
        // told once a run.
        if (!noPrinterTold_) {
            noPrinterTold_ = true;
            vui::messageDlg(noPrinterText(), vui::MsgType::Information, vui::mbOK);
        }
        return Printout::NoPrinter;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    QString error;
    if (!document.print(printer, &error)) {
        qWarning() << "vrep: print:" << error;
        return failed(info.printerName());
    }
    return Printout::Printed;
}

bool printDirect(const Document& document) { return printDocument(document) == Printout::Printed; }

// ---------------------------------------------------------------- recorder

OutputRecorder::OutputRecorder() : outer_(current_) { current_ = this; }

OutputRecorder::~OutputRecorder() { current_ = outer_; }

OutputRecorder* OutputRecorder::current() { return current_; }

void OutputRecorder::add(Output::Kind kind, const Document& document)
{
    Output out;
    out.kind = kind;
    out.title = document.title();
    out.pageCount = document.pageCount();
    out.pdfPath = dir_.filePath(QStringLiteral("%1-%2.pdf")
                                    .arg(outputs_.size() + 1, 3, 10, QLatin1Char('0'))
                                    .arg(kind == Output::Preview ? QStringLiteral("preview") : QStringLiteral("print")));
    QString error;
    if (!document.writePdf(out.pdfPath, &error)) {
        qWarning() << "vrep: recorder:" << error;
        out.pdfPath.clear();
    }
    outputs_.append(out);
}

} // namespace vrep
