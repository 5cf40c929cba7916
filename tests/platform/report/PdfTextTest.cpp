// A report's PDF reads back as the letters it shows: Arabic names as letters
// in logical order (not presentation forms), spaces as spaces, pages drawn
// exactly as before the text maps were rewritten.
#include "platform/report/PdfText.h"
#include "platform/report/Report.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

const QStringList kNames = {QStringLiteral("محمد علي الهادي"), QStringLiteral("شركة النخيل للسفر والسياحة"),
                            QStringLiteral("عبد الله لالا سلام")};

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every page rendered to pixels, one digest per page.
QStringList renderedPages(const QString& pdf, const QString& prefix)
{
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), pdf, prefix});
    const QFileInfo base(prefix);
    QStringList out;
    for (const QString& f : QDir(base.path()).entryList({base.fileName() + QStringLiteral("*.ppm")}, QDir::Files,
                                                        QDir::Name))
        out << QString::fromLatin1(
            QCryptographicHash::hash(fileBytes(base.path() + QLatin1Char('/') + f), QCryptographicHash::Sha1).toHex());
    return out;
}

// A page drawn by Qt's PDF writer alone, before any rewrite.
void drawPlain(const QString& path, const QStringList& lines,
               const QStringList& families = {QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans")})
{
    QPdfWriter writer(path);
    writer.setResolution(150);
    QPainter painter(&writer);
    QFont font(families);
    font.setPointSize(12);
    painter.setFont(font);
    int y = 100;
    for (const QString& line : lines) {
        painter.drawText(QRect(50, y, 1100, 60), Qt::AlignRight, line);
        y += 80;
    }
}

bool hasPresentationForms(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF))
            return true;
    }
    return false;
}

class PdfTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vtest::ensureApp();
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

TEST_F(PdfTextTest, ArabicReadsBackAsLettersInLogicalOrderAndPagesStayTheSame)
{
    const QString plain = dir.filePath("plain.pdf");
    const QString fixed = dir.filePath("fixed.pdf");
    QStringList lines = kNames;
    lines << QStringLiteral("التاريخ 15/03/2025 المبلغ 1,250.500");
    drawPlain(plain, lines);
    // Qt's own file shows the fault this layer mends.
    ASSERT_TRUE(hasPresentationForms(run("pdftotext", {plain, "-"})));

    QFile::copy(plain, fixed);
    const vrep::PdfTextFix fix = vrep::fixPdfText(fixed);
    ASSERT_TRUE(fix.ok) << fix.error.toStdString();
    EXPECT_GE(fix.mapsChanged, 1);

    const QString text = run("pdftotext", {fixed, "-"});
    EXPECT_FALSE(hasPresentationForms(text)) << text.toStdString();
    for (const QString& name : kNames)
        EXPECT_TRUE(text.contains(name)) << name.toStdString() << " in " << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('\t')));
    EXPECT_TRUE(text.contains(QStringLiteral("15/03/2025")));
    EXPECT_FALSE(run("pdfgrep", {QStringLiteral("محمد"), fixed}).isEmpty());
    EXPECT_TRUE(run("pdfgrep", {QStringLiteral("محمد"), plain}).isEmpty());

    // The mended maps are added to the file as an update: what Qt wrote
    // stays byte for byte before it, and a second pass finds nothing to mend.
    const QByteArray written = fileBytes(plain);
    EXPECT_TRUE(fileBytes(fixed).startsWith(written));
    EXPECT_GT(fileBytes(fixed).size(), written.size());
    const QByteArray mended = fileBytes(fixed);
    const vrep::PdfTextFix again = vrep::fixPdfText(fixed);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.mapsChanged, 0);
    EXPECT_EQ(fileBytes(fixed), mended);

    // The pages are drawn exactly as Qt drew them.
    const QStringList before = renderedPages(plain, dir.filePath("before"));
    const QStringList after = renderedPages(fixed, dir.filePath("after"));
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(before, after);
}

TEST_F(PdfTextTest, EveryReportPdfIsRewrittenAndAFileWithoutArabicStaysAsItIs)
{
    vrep::Report r;
    r.rowCount = kNames.size();
    r.detail = [](vrep::Band& b, int row) { b.paragraph(kNames[row]); };
    const QString path = dir.filePath("report.pdf");
    QString error;
    ASSERT_TRUE(vrep::render(r).writePdf(path, &error)) << error.toStdString();
    const QString text = run("pdftotext", {path, "-"});
    EXPECT_FALSE(hasPresentationForms(text));
    EXPECT_TRUE(text.contains(kNames[1])) << text.toStdString();

    const QString latin = dir.filePath("latin.pdf");
    // Qt maps the space glyph of every face to TAB, which is mended in every
    // file with a blank: a file whose maps need nothing has none.
    drawPlain(latin, {QStringLiteral("Invoice-12"), QStringLiteral("Total:1,250.500")}, {QStringLiteral("Noto Sans")});
    const QByteArray before = fileBytes(latin);
    const vrep::PdfTextFix fix = vrep::fixPdfText(latin);
    EXPECT_TRUE(fix.ok);
    EXPECT_EQ(fix.mapsChanged, 0);
    EXPECT_EQ(fileBytes(latin), before);

    EXPECT_FALSE(vrep::fixPdfText(dir.filePath("missing.pdf")).ok);
}

TEST_F(PdfTextTest, PartsJoinIntoOneFileOfTheirPagesWithTheTextMended)
{
    const QString a = dir.filePath("a.pdf"), b = dir.filePath("b.pdf");
    drawPlain(a, {kNames[0]});
    drawPlain(b, {kNames[1], QStringLiteral("Invoice-12")});
    const QByteArray partB = fileBytes(b);
    ASSERT_FALSE(partB.isEmpty());

    const QString joined = dir.filePath("joined.pdf");
    const vrep::PdfTextFix fix = vrep::joinPdfs({fileBytes(a), partB, fileBytes(a)}, joined);
    ASSERT_TRUE(fix.ok) << fix.error.toStdString();
    EXPECT_GE(fix.mapsChanged, 2);

    QStringList pages = run("pdftotext", {joined, "-"}).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(kNames[0])) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(kNames[1])) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Invoice-12")));
    EXPECT_TRUE(pages[2].contains(kNames[0]));
    EXPECT_FALSE(hasPresentationForms(pages.join(QString())));

    // Each page drawn as in its part.
    const QStringList partA = renderedPages(a, dir.filePath("ra"));
    EXPECT_EQ(renderedPages(joined, dir.filePath("rj")), partA + renderedPages(b, dir.filePath("rb")) + partA);

    // A part that is not a PDF fails the join and leaves no file.
    const QString broken = dir.filePath("broken.pdf");
    EXPECT_FALSE(vrep::joinPdfs({fileBytes(a), QByteArray("not a PDF")}, broken).ok);
    EXPECT_FALSE(QFile::exists(broken));
    EXPECT_FALSE(vrep::joinPdfs({}, broken).ok);
}

// Every PDF the program writes is the operator's alone (0600) under the
// usual umask, whether written whole, written in parts and joined, or
// written over a file that others could read.
TEST_F(PdfTextTest, EveryPdfIsReadableByItsOwnerOnly)
{
    const mode_t was = ::umask(022);
    const auto restore = qScopeGuard([was] { ::umask(was); });
    const auto mode = [](const QString& path) { return QFileInfo(path).permissions() & QFileDevice::Permissions(0x0777); };
    const QFileDevice::Permissions ownerOnly(0x0600);

    vrep::Report few;
    few.rowCount = kNames.size();
    few.detail = [](vrep::Band& b, int row) { b.paragraph(kNames[row]); };
    const QString whole = dir.filePath("whole.pdf");
    QString error;
    ASSERT_TRUE(vrep::render(few).writePdf(whole, &error)) << error.toStdString();
    EXPECT_EQ(mode(whole), ownerOnly);

    // Written over a file all could read.
    const QString over = dir.filePath("over.pdf");
    {
        QFile f(over);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QFile::setPermissions(over, QFileDevice::Permissions(0x0644));
    ASSERT_TRUE(vrep::render(few).writePdf(over, &error)) << error.toStdString();
    EXPECT_EQ(mode(over), ownerOnly);
    ASSERT_TRUE(vrep::render(few).writePdf(over, &error, true)) << error.toStdString();
    EXPECT_EQ(mode(over), ownerOnly);

    // A long document is written in parts and joined.
    vrep::Report many;
    many.rowCount = 4000;
    many.detail = [](vrep::Band& b, int row) { b.paragraph(kNames[row % kNames.size()]); };
    const vrep::Document long_ = vrep::render(many);
    ASSERT_GE(long_.pageCount(), 48);
    const QString joined = dir.filePath("joined.pdf");
    ASSERT_TRUE(long_.writePdf(joined, &error)) << error.toStdString();
    EXPECT_EQ(mode(joined), ownerOnly);

    const QString a = dir.filePath("a.pdf");
    drawPlain(a, {kNames[0]});
    const QString parts = dir.filePath("parts.pdf");
    ASSERT_TRUE(vrep::joinPdfs({fileBytes(a), fileBytes(a)}, parts).ok);
    EXPECT_EQ(mode(parts), ownerOnly);
}

TEST(PdfTextMap, EntriesAndRangesAreNormalised)
{
    const QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
                            "2 beginbfchar\n<0003> <0009>\n<0010> <FEFB>\nendbfchar\n"
                            "1 beginbfrange\n<0020> <0021> <FE8D>\nendbfrange\n"
                            "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    bool changed = false;
    const QByteArray out = vrep::normaliseToUnicodeMap(cmap, &changed);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(out.startsWith("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                               "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"));
    EXPECT_TRUE(out.contains("<0003> <0020>"));      // TAB is a space
    // lam-alef: its two letters, in the order a reader turns into lam, alef
    EXPECT_TRUE(out.contains("<0010> <06270644>"));
    EXPECT_TRUE(out.contains("<0020> <0627>"));      // alef, isolated form
    EXPECT_TRUE(out.contains("<0021> <0627>"));      // alef, final form (FE8E)
    EXPECT_TRUE(out.endsWith("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n"));

    const QByteArray latin = "1 beginbfchar\n<0001> <0041>\nendbfchar\n";
    EXPECT_EQ(vrep::normaliseToUnicodeMap(latin, &changed), latin);
    EXPECT_FALSE(changed);
}

TEST(PdfTextFont, TheReportFontHasACodePointForEveryShapedGlyph)
{
    vtest::ensureApp();
    const QStringList missing = vrep::unmappedArabicGlyphs(QStringLiteral("Noto Sans Arabic"));
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

} // namespace
