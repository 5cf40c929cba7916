// Arabic text mixed with numbers and separators on a right-to-left page:
// the order an Arabic reader expects on paper (the PDF's glyph positions),
// and the same page in the print preview, which records every page as a
// picture and plays it back.
#include "platform/report/DocumentReport.h"
#include "platform/report/Report.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString Party = QStringLiteral("1 - شركة النخيل للسفر");
const QString Final = QStringLiteral("فاتورة نهائية ") + vrep::ltr(QStringLiteral("4 / 21"));

// A document as the refund notice and the invoices draw these texts: a
// centred heading, a caption beside its value, a value in a box of its own.
vrep::Document mixedDocument()
{
    vrep::DocumentFrame f;
    f.title = QStringLiteral("اشعار");
    f.heading = [](vrep::Band& b) {
        b.paragraph(Final, {.size = 15, .bold = true, .align = Qt::AlignHCenter});
        b.space(4);
        b.row(vrep::Columns{{35}, {155}}, {QStringLiteral("الســادة"), Party}, {.bold = true});
        b.space(4);
        b.text(QRectF(31, b.height(), 100, 8), Party,
               {.size = 12, .bold = true, .family = QStringLiteral("Times New Roman"), .borders = vrep::BottomBorder});
    };
    return vrep::render(vrep::documentReport(f));
}

struct Word {
    double x = 0;
    QString text;
};

// The words of the PDF's first page by line (top to bottom), each with
// where it starts from the left.
QList<QList<Word>> wordLines(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    struct Placed {
        double middle;
        Word word;
    };
    QList<Placed> words;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        words.append({(w.captured(2).toDouble() + w.captured(3).toDouble()) / 2,
                      {w.captured(1).toDouble(), w.captured(4).normalized(QString::NormalizationForm_KC)}});
    }
    std::stable_sort(words.begin(), words.end(), [](const Placed& a, const Placed& b) { return a.middle < b.middle; });
    QList<QList<Word>> lines;
    double last = -100;
    for (const Placed& p : words) {
        if (p.middle - last > 6)
            lines.append(QList<Word>());
        lines.last().append(p.word);
        last = p.middle;
    }
    return lines;
}

bool arabic(const QString& w) { return !w.isEmpty() && w.at(0).script() == QChar::Script_Arabic; }

double xOf(const QList<Word>& line, const QString& text)
{
    for (const Word& w : line)
        if (w.text == text)
            return w.x;
    ADD_FAILURE() << "no word " << text.toStdString();
    return -1;
}

// The Arabic words of a line left of `before` (a caption at the right of
// the same line left out).
std::pair<double, double> arabicSpan(const QList<Word>& line, double before = 1e9)
{
    double lo = 1e9, hi = -1;
    for (const Word& w : line)
        if (arabic(w.text) && w.x < before) {
            lo = std::min(lo, w.x);
            hi = std::max(hi, w.x);
        }
    return {lo, hi};
}

QImage page(double dpmm)
{
    QImage image(qRound(190 * dpmm), qRound(80 * dpmm), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    image.setDotsPerMeterX(qRound(dpmm * 1000));
    image.setDotsPerMeterY(qRound(dpmm * 1000));
    return image;
}

// Columns with ink, left to right, of the image's rows from top to bottom.
QString inkColumns(const QImage& image, int top, int bottom)
{
    QString out;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = top; y < bottom && !ink; ++y)
            ink = image.pixelColor(x, y).lightness() < 128;
        out.append(ink ? QLatin1Char('#') : QLatin1Char('.'));
    }
    return out;
}

} // namespace

TEST(MixedTextTest, NumbersAndSeparatorsKeepTheirPlaceOnARightToLeftPage)
{
    vtest::ensureApp();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("mixed.pdf"));
    ASSERT_TRUE(mixedDocument().writePdf(pdf));
    const QList<QList<Word>> lines = wordLines(pdf);
    QList<QList<Word>> party;
    QList<Word> heading;
    for (const QList<Word>& l : lines) {
        const auto has = [&](const QString& t) {
            return std::any_of(l.begin(), l.end(), [&](const Word& w) { return w.text == t; });
        };
        if (has(QStringLiteral("21")))
            heading = l;
        else if (has(QStringLiteral("1")))
            party.append(l);
    }
    // "1 - name": read from the right, the number, the dash, then the name.
    ASSERT_EQ(party.size(), 2);
    for (const QList<Word>& l : party) {
        const auto [nameLeft, nameRight] = arabicSpan(l, xOf(l, QStringLiteral("1")));
        EXPECT_GT(xOf(l, QStringLiteral("1")), xOf(l, QStringLiteral("-")));
        EXPECT_GT(xOf(l, QStringLiteral("-")), nameRight);
        EXPECT_GT(nameLeft, 0);
    }
    // "فاتورة نهائية 4 / 21": the caption at the right, the number after
    // it (to its left) reading left to right as it was written.
    ASSERT_FALSE(heading.isEmpty());
    const auto [captionLeft, captionRight] = arabicSpan(heading);
    EXPECT_LT(xOf(heading, QStringLiteral("4")), xOf(heading, QStringLiteral("/")));
    EXPECT_LT(xOf(heading, QStringLiteral("/")), xOf(heading, QStringLiteral("21")));
    EXPECT_LT(xOf(heading, QStringLiteral("21")), captionLeft);
    EXPECT_GT(captionRight, captionLeft);
}

TEST(MixedTextTest, ThePreviewShowsThePageAsItPrints)
{
    vtest::ensureApp();
    const vrep::Document doc = mixedDocument();
    const double dpmm = 6;
    QImage direct = page(dpmm), replayed = page(dpmm);
    {
        QPainter p(&direct);
        doc.paintPage(p, 0);
    }
    // The preview's way: the page recorded into a picture, then played.
    QPicture picture;
    {
        QPainter p(&picture);
        doc.paintPage(p, 0);
    }
    {
        // The picture keeps the page in the coordinates it was painted in.
        QPainter p(&replayed);
        picture.play(&p);
    }
    // Line by line, the same columns carry ink (a glyph may differ by its
    // edge pixels, never by where it stands).
    int compared = 0;
    for (int top = 0; top + 8 <= direct.height(); top += 8) {
        const QString a = inkColumns(direct, top, top + 8), b = inkColumns(replayed, top, top + 8);
        if (!a.contains(QLatin1Char('#')))
            continue;
        ++compared;
        int differ = 0;
        for (qsizetype x = 0; x < a.size(); ++x)
            differ += a[x] != b[x];
        EXPECT_LE(differ, a.count(QLatin1Char('#')) / 10 + 2) << "rows " << top << "\n" << a.toStdString() << "\n"
                                                             << b.toStdString();
    }
    EXPECT_GT(compared, 5);
}
