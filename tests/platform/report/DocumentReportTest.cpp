// The frame of printed documents: the letterhead in its lines and the logo
// found through the "C:" folder, the amount in words, one copy per page or
// two on each page, and the preview opening at a readable size.
#include "platform/report/DocumentReport.h"
#include "platform/report/Output.h"
#include "shell/core/MoneyWords.h"
#include "support/PdfText.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

namespace {

// Each caller picks its own format and colour, so the encoded bytes differ and comparing them
// tells which file was read.
QByteArray picture(const char* format, Qt::GlobalColor colour)
{
    return vtest::encodedPicture(format, colour, QSize(160, 60));
}

// The compatibility form turns Arabic presentation forms back into plain letters, and blanks are
// then dropped. Both sides of a comparison must go through this: "Oasis Travel" and "OasisTravel"
// come out equal.
QString flat(const QString& text) { return vtest::withoutSpaces(text.normalized(QString::NormalizationForm_KC)); }

class DocumentReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vtest::ensureApp();
        ASSERT_TRUE(root.isValid());
        oldRoot = qgetenv("VANTORO_ROOT");
        // Redirects the "C:" folder into the temporary directory for one test: a path such as
        // C:\logo.png is then looked up as c/logo.png below root.
        qputenv("VANTORO_ROOT", root.path().toUtf8());
        // Creates c as well as c/Vantoro. write() makes no folders, so its files need these to be
        // there first.
        QDir(root.path()).mkpath(QStringLiteral("c/Vantoro"));
    }
    void TearDown() override { qputenv("VANTORO_ROOT", oldRoot); }

    void write(const QString& relative, const QByteArray& bytes)
    {
        // The file is closed when this helper returns, so its bytes are on disk before logoFile
        // reads them. A failed ASSERT here leaves only the helper and the test goes on.
        QFile f(QDir(root.path()).filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A receipt as the vouchers print it: letterhead, number, the amount and
    // the amount in words.
    vrep::DocumentFrame receipt(int copies)
    {
        vrep::DocumentFrame f;
        f.title = QStringLiteral("ايصال قبض");
        f.letterhead.arabic = {{QStringLiteral("شركة الواحة للسياحة"), QStringLiteral("Noto Sans Arabic")},
                               {QStringLiteral("فرع طرابلس")}};
        f.letterhead.english = {{QStringLiteral("Oasis Travel"), QStringLiteral("Noto Sans")}, {QStringLiteral("Tripoli")}};
        // The logo is read while the frame is being built, so a test that wants one must write the
        // file before calling receipt(). With neither file there the logo is empty.
        f.letterhead.logo = vrep::logoFile({QStringLiteral("C:\\logo.bmp"), QStringLiteral("C:\\logo.png")});
        f.footer = QStringLiteral("شارع عمر المختار");
        f.copies = copies;
        f.heading = [](vrep::Band& b) {
            b.paragraph(QStringLiteral("ايصال قبض رقم 15"), {.size = 13, .bold = true, .align = Qt::AlignHCenter});
        };
        // The closing reads words through this, so the frame must be rendered while the fixture is
        // alive.
        f.closing = [this](vrep::Band& b) {
            b.paragraph(QStringLiteral("المبلغ: ") + vrep::ltr(QStringLiteral("1,250.500")));
            vrep::amountInWords(b, QStringLiteral("فقط"), words);
        };
        return f;
    }

    QTemporaryDir root, out;
    QByteArray oldRoot;
    // Set when the fixture is constructed, before SetUp runs. It is the same amount that the
    // closing prints as 1,250.500.
    const QString words = money::moneyToWords(money::Amount::fromDecimalText(QStringLiteral("1250.5")),
                                       {QStringLiteral("دينار"), QStringLiteral("درهم"), 3});
};

TEST_F(DocumentReportTest, TheLogoIsTheLastFileThatExists)
{
    const QStringList both{QStringLiteral("C:\\logo.bmp"), QStringLiteral("C:\\logo.png")};
    EXPECT_TRUE(vrep::logoFile(both).isEmpty());
    const QByteArray bmp = picture("BMP", Qt::red), png = picture("PNG", Qt::green);
    write(QStringLiteral("c/logo.bmp"), bmp);
    EXPECT_EQ(vrep::logoFile(both), bmp);
    write(QStringLiteral("c/logo.png"), png);
    // Both files exist now and the later name in the list wins, whatever the order they were
    // written in.
    EXPECT_EQ(vrep::logoFile(both), png);
    write(QStringLiteral("c/Vantoro/logo.bmp"), bmp);
    EXPECT_EQ(vrep::logoFile({QStringLiteral("C:\\Vantoro\\logo.bmp")}), bmp);
}

TEST_F(DocumentReportTest, TwoCopiesOnOnePageEachWithTheLetterheadAndTheAmountInWords)
{
    write(QStringLiteral("c/logo.png"), picture("PNG", Qt::blue));
    ASSERT_FALSE(words.isEmpty());
    for (int copies : {1, 2}) {
        SCOPED_TRACE(copies);
        const vrep::Document doc = vrep::render(vrep::documentReport(receipt(copies)));
        // Two copies must still fit on one page, so the counts below are taken from a single
        // sheet.
        ASSERT_EQ(doc.pageCount(), 1);
        const QString path = out.filePath(QStringLiteral("receipt%1.pdf").arg(copies));
        ASSERT_TRUE(doc.writePdf(path));
        const QString text = flat(vtest::pdfText(path));
        for (const QString& expected :
             {QStringLiteral("شركة الواحة للسياحة"), QStringLiteral("فرع طرابلس"), QStringLiteral("OasisTravel"),
              QStringLiteral("Tripoli"), QStringLiteral("ايصال قبض رقم 15"), QStringLiteral("1,250.500"), words,
              QStringLiteral("شارع عمر المختار")})
            EXPECT_EQ(text.count(flat(expected)), copies) << expected.toStdString() << "\n" << text.toStdString();
    }
}

TEST_F(DocumentReportTest, LinesRunOverPagesUnderTheLetterheadOfEachPage)
{
    // No logo is written in this test, so the letterhead is checked by its lines of text alone.
    vrep::DocumentFrame f = receipt(1);
    f.letterhead.office = QStringLiteral("مكتب الواحة");
    f.columns = {{30, vrep::AlignAmount}, {80}};
    f.headings = {QStringLiteral("المبلغ"), QStringLiteral("البيان")};
    // Enough rows to run past the first page, which the page count below confirms.
    f.rowCount = 90;
    // Rows count from zero: r = 0 gives "1.000" and "Line1", r = 89 gives "90.000" and "Line90".
    f.row = [](int r) -> QList<vrep::Cell> { return {QStringLiteral("%1.000").arg(r + 1), QStringLiteral("Line%1").arg(r + 1)}; };
    const vrep::Document doc = vrep::render(vrep::documentReport(f));
    ASSERT_GE(doc.pageCount(), 2);
    const QString path = out.filePath(QStringLiteral("lines.pdf"));
    ASSERT_TRUE(doc.writePdf(path));
    const QStringList pages = vtest::pdfPages(path);
    ASSERT_EQ(pages.size(), doc.pageCount());
    for (const QString& page : pages) {
        EXPECT_TRUE(flat(page).contains(flat(QStringLiteral("شركة الواحة للسياحة"))));
        EXPECT_TRUE(flat(page).contains(flat(QStringLiteral("مكتب الواحة"))));
        EXPECT_TRUE(flat(page).contains(flat(QStringLiteral("البيان"))));
    }
    // The raw text is searched here, not flat(): without blanks a row label could run into its
    // neighbour and the word boundaries would fail. With them Line1 does not match Line10, and a
    // count of one shows that a row was neither lost nor repeated at a page break.
    const QString all = pages.join(QString());
    for (const char* line : {"\\bLine1\\b", "\\bLine45\\b", "\\bLine90\\b"})
        EXPECT_EQ(all.count(QRegularExpression(QLatin1String(line))), 1) << line;
    // The amount in words closes the last page only.
    EXPECT_FALSE(flat(pages.first()).contains(flat(words)));
    EXPECT_TRUE(flat(pages.last()).contains(flat(words)));
}

TEST_F(DocumentReportTest, ThePreviewOpensOverMostOfTheScreenFittedToThePageWidth)
{
    // The dialog is never shown, so its size and zoom must already be set once it is constructed.
    const vrep::Document doc = vrep::render(vrep::documentReport(receipt(1)));
    vrep::PreviewDialog dialog(doc);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Whole-number arithmetic: an area 1080 high asks for at least 864.
    EXPECT_GE(dialog.width(), area.width() * 8 / 10);
    EXPECT_GE(dialog.height(), area.height() * 8 / 10);
    const auto* widget = dialog.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->zoomMode(), QPrintPreviewWidget::FitToWidth);
}

} // namespace
