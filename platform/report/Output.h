// Where a document goes: the preview window (print and save as PDF from it),
// the default printer, and in tests a recorder that keeps every document as
// a PDF file instead.
#pragma once

#include "platform/report/Report.h"

#include <QList>
#include <QPrintPreviewDialog>
#include <QString>
#include <QTemporaryDir>

class QAction;

namespace vrep {

// The preview window: pages, zoom, page navigation, print, and "save as PDF".
class PreviewDialog : public QPrintPreviewDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(const Document& document, QWidget* parent = nullptr);
    const Document& document() const { return document_; }
    QAction* savePdfAction() const { return savePdf_; }
    // Writes the document to `path`; a failure is shown in an error box.
    bool saveAsPdf(const QString& path);
    // Pages shown by the preview.
    int previewPageCount() const;

private:
    void askAndSavePdf();

    Document document_;
    QAction* savePdf_ = nullptr;
};

// Shows the preview modally.
void preview(const Document& document, QWidget* parent = nullptr);
// The same with the window's own actions on the preview's tool bar (a
// statement's mail); a recorder records the document as above.
void preview(const Document& document, QWidget* parent, const QList<QAction*>& actions);
// How a print on the default printer ended.
enum class Printout {
    Printed,    // on the printer
    Shown,      // no printer: the print the operator asked for went to the preview
    NoPrinter,  // no printer: nothing to print on (said once a run)
    Failed,     // the printer failed (said in an error box)
};
// Prints on the default printer without a dialog. Without a printer it
// says so once a run, in an information box with noPrinterText(); a print
// the operator asked for (AskedPrint) is shown in the preview instead, each
// time, to be printed elsewhere or saved as PDF. A printer that fails is
// shown in an error box each time.
Printout printDocument(const Document& document);
// The same, true only when the document printed.
bool printDirect(const Document& document);
// Only a printer that failed leaves a document to be printed again: without
// a printer there is nothing to wait for (a reprint form prints it
// elsewhere), and one asked for was shown.
inline bool printedOrNoPrinter(Printout p) { return p != Printout::Failed; }
QString noPrinterText();
// Tests: the next print without a printer says so again.
void resetNoPrinterNotice();

// While one lives, the direct prints are ones the operator asked for (a
// print button, a "yes" to printing), not the prints a save makes by itself.
class AskedPrint {
public:
    AskedPrint();
    ~AskedPrint();
    AskedPrint(const AskedPrint&) = delete;
    AskedPrint& operator=(const AskedPrint&) = delete;
};

// One document sent to the preview or the printer while a recorder lived.
struct Output {
    enum Kind { Preview, Print };
    Kind kind;
    QString title;
    QString pdfPath;
    int pageCount = 0;
};

// While a recorder is alive, preview() and printDirect() show and print
// nothing: each writes the document as a PDF file into the recorder's
// temporary folder and records it. Recorders nest; the innermost records.
// Main thread only.
class OutputRecorder {
public:
    OutputRecorder();
    ~OutputRecorder();
    OutputRecorder(const OutputRecorder&) = delete;
    OutputRecorder& operator=(const OutputRecorder&) = delete;

    const QList<Output>& outputs() const { return outputs_; }
    void clear() { outputs_.clear(); }
    // The machine as one without a printer: direct prints take the way they
    // take there, and only what reaches the preview is recorded.
    void withoutPrinter() { printer_ = Printer::None; }
    // A printer that fails every print (out of paper, switched off): each
    // print is told in its error box and nothing is recorded.
    void failingPrinter() { printer_ = Printer::Fails; }

private:
    friend void preview(const Document&, QWidget*);
    friend void preview(const Document&, QWidget*, const QList<QAction*>&);
    friend Printout printDocument(const Document&);
    static OutputRecorder* current();
    void add(Output::Kind kind, const Document& document);

    QTemporaryDir dir_;
    QList<Output> outputs_;
    OutputRecorder* outer_;
    enum class Printer { Works, None, Fails };
    Printer printer_ = Printer::Works;
};

} // namespace vrep
