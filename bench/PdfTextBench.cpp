// A 10-page, 500-line Arabic report written to PDF, and the rewrite of its
// text maps that makes its Arabic search and copy as letters. Target: the
// rewrite costs under 15% of writing the PDF. Prints both times.
#include "platform/report/PdfText.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList names = {QStringLiteral("محمد علي الهادي"), QStringLiteral("شركة النخيل للسفر والسياحة"),
                               QStringLiteral("وكالة الواحة لخدمات الحج والعمرة"), QStringLiteral("عبد الله سالم")};
    // A statement as the program prints them: a page header, column
    // headings, ruled rows and the page number, 50 rows a page.
    vrep::Report r;
    r.rowCount = 500;
    r.fontSize = 7;
    const vrep::Columns cols{{12, Qt::AlignCenter}, {25}, {75, Qt::AlignLeading, true}, {25, Qt::AlignCenter},
                             {30, vrep::AlignAmount}};
    const vrep::Style ruled{.borders = vrep::BoxBorder};
    r.pageHeader = [](vrep::Band& b, const vrep::PageInfo&) {
        b.paragraph(QStringLiteral("شركة فانتورو للسياحة والسفر"), {.size = 12, .bold = true, .align = Qt::AlignHCenter});
        b.paragraph(QStringLiteral("كشف حساب جهة"), {.size = 11, .bold = true, .align = Qt::AlignHCenter});
    };
    r.columnHeader = [cols, ruled](vrep::Band& b, const vrep::PageInfo&) {
        vrep::Style head = ruled;
        head.bold = true;
        b.row(cols, {QStringLiteral("ر.م"), QStringLiteral("رقم المستند"), QStringLiteral("البيان"),
                     QStringLiteral("التاريخ"), QStringLiteral("المبلغ")},
              head);
    };
    r.detail = [&](vrep::Band& b, int row) {
        b.row(cols, {QString::number(row + 1), QStringLiteral("D-%1").arg(row + 1000),
                     names[row % names.size()] + QStringLiteral(" - تذكرة سفر"), QStringLiteral("15/03/2025"),
                     QStringLiteral("1,250.500")},
              ruled);
    };
    const vrep::Document doc = vrep::render(r);
    QTemporaryDir dir;
    double write = 1e9, fix = 1e9;
    for (int i = 0; i < 5; ++i) {
        const QString path = dir.filePath(QStringLiteral("r%1.pdf").arg(i));
        QElapsedTimer t;
        t.start();
        doc.writePdf(path, nullptr, true);
        write = std::min(write, t.nsecsElapsed() / 1e6);
        t.restart();
        const vrep::PdfTextFix f = vrep::fixPdfText(path);
        fix = std::min(fix, t.nsecsElapsed() / 1e6);
        if (!f.ok || f.mapsChanged == 0) {
            std::fprintf(stderr, "the rewrite failed: %s\n", qPrintable(f.error));
            return 1;
        }
    }
    std::printf("Arabic report, %d pages, 500 lines: writing the PDF %.1f ms, rewriting its text maps %.1f ms "
                "(%.0f%%, target < 15%%)\n",
                doc.pageCount(), write, fix, 100.0 * fix / write);
    return fix < 0.15 * write ? 0 : 2;
}
