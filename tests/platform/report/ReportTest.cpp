// Reports drawn through the band layer and read back from their PDF with
// pdftotext: pagination, groups and totals, page numbers, right-to-left and
// left-to-right text, pictures and QR codes, preview, printer and recorder.
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "support/PdfText.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

const QString Company = QString::fromUtf8("شركة السفر والسياحة");
const QString Title = QString::fromUtf8("كشف حركة الحسابات");

std::vector<std::string> toStd(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

// "###,###,##0.000" with a leading minus.
QString amountText(qint64 minor)
{
    const bool negative = minor < 0;
    const qint64 a = negative ? -minor : minor;
    return (negative ? QStringLiteral("-") : QString()) + QLocale(QLocale::English).toString(a / 1000)
        + QLatin1Char('.') + QStringLiteral("%1").arg(a % 1000, 3, 10, QLatin1Char('0'));
}

const QRegularExpression amountRe(QStringLiteral("(?<![\\d,.])-?\\d{1,3}(?:,\\d{3})*\\.\\d{3}(?![\\d])"));

// A statement of a few hundred journal lines grouped by account.
struct Line {
    QString account;
    QString docNo;
    QDate date;
    qint64 amount;   // minor units, 3 places
};

QList<Line> sampleLines(int count)
{
    QList<Line> lines;
    for (int i = 0; i < count; ++i) {
        Line l;
        l.account = QStringLiteral("110100%1").arg(i * 7 / count);
        l.docNo = QStringLiteral("D%1").arg(i, 5, 10, QLatin1Char('0'));
        l.date = QDate(2025, 1, 1).addDays(i);
        l.amount = (static_cast<qint64>(i) * 7919 % 2000000) - 600000;
        lines.append(l);
    }
    return lines;
}

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vtest::ensureApp();
        ASSERT_TRUE(dir.isValid());
    }

    static constexpr double dpmm = 300 / 25.4;

    // A plain blue logo as the PNG bytes a company keeps.
    static QByteArray logoPng(int width, int height)
    {
        QImage logo(width, height, QImage::Format_RGB32);
        logo.fill(QColor(30, 90, 160));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(logo.save(&buffer, "PNG"));
        return png;
    }

    // Page `index` painted at 300 dpi on white, `widthMm` by `heightMm`, the
    // painter's origin `offsetMm` in from the top left corner.
    static QImage pageImage(const vrep::Document& doc, int index, double widthMm, double heightMm,
                            double offsetMm = 0)
    {
        QImage page(qRound(widthMm * dpmm), qRound(heightMm * dpmm), QImage::Format_RGB32);
        page.setDotsPerMeterX(qRound(dpmm * 1000));
        page.setDotsPerMeterY(qRound(dpmm * 1000));
        page.fill(Qt::white);
        QPainter p(&page);
        p.translate(offsetMm * dpmm, offsetMm * dpmm);
        doc.paintPage(p, index);
        return page;
    }

    QString pdfOf(const vrep::Document& doc, const QString& name = QStringLiteral("out.pdf"))
    {
        const QString path = dir.filePath(name);
        QString error;
        EXPECT_TRUE(doc.writePdf(path, &error)) << error.toStdString();
        return path;
    }

    // The statement report: page header, title, column header, detail, a
    // group per account with its total, the grand total, "page N of M".
    vrep::Report statement(const QList<Line>& lines)
    {
        vrep::Report r;
        r.title = Title;
        r.rowCount = static_cast<int>(lines.size());
        const vrep::Columns cols{{10, Qt::AlignCenter},
                                 {25},
                                 {60, Qt::AlignLeading, true},
                                 {25, Qt::AlignCenter},
                                 {35, vrep::AlignAmount}};
        const vrep::Style ruled{.borders = vrep::BoxBorder};
        r.pageHeader = [this](vrep::Band& b, const vrep::PageInfo& page) {
            firstRows.push_back(page.firstRow);
            b.paragraph(Company, {.size = 14, .bold = true, .align = Qt::AlignHCenter});
        };
        r.titleBand = [](vrep::Band& b) { b.paragraph(Title, {.size = 12, .bold = true, .align = Qt::AlignHCenter}); };
        r.columnHeader = [cols, ruled](vrep::Band& b, const vrep::PageInfo&) {
            vrep::Style head = ruled;
            head.bold = true;
            head.fill = QColor(220, 220, 220);
            head.align = Qt::AlignHCenter;
            b.row(cols,
                  {QString::fromUtf8("ر.م"), QString::fromUtf8("رقم المستند"), QString::fromUtf8("البيان"),
                   QString::fromUtf8("التاريخ"), QString::fromUtf8("المبلغ")},
                  head);
        };
        r.detail = [this, lines, cols, ruled](vrep::Band& b, int row) {
            detailCalls.push_back(row);
            const Line& l = lines[row];
            groupTotal += l.amount;
            grandTotal += l.amount;
            vrep::Style s = ruled;
            if (row % 2)
                s.fill = QColor(245, 245, 245);
            b.row(cols,
                  {QString::number(row + 1), l.docNo, QString::fromUtf8("تسديد دفعة"),
                   l.date.toString(QStringLiteral("dd/MM/yyyy")), amountText(l.amount)},
                  s);
        };
        vrep::Group byAccount;
        byAccount.key = [lines](int row) { return QVariant(lines[row].account); };
        byAccount.header = [this, lines](vrep::Band& b, int first) {
            groupTotal = 0;
            b.space(2);
            b.paragraph(QString::fromUtf8("الحساب ") + vrep::ltr(lines[first].account), {.bold = true});
        };
        byAccount.footer = [this, lines, cols](vrep::Band& b, int last) {
            footerRows.push_back(last);
            b.row(cols,
                  {vrep::Cell(QString::fromUtf8("مجموع الحساب ") + vrep::ltr(lines[last].account), 4),
                   amountText(groupTotal)},
                  {.bold = true, .borders = vrep::TopBorder | vrep::BottomBorder});
        };
        r.groups = {byAccount};
        r.summary = [this, cols](vrep::Band& b) {
            b.row(cols, {vrep::Cell(QString::fromUtf8("الإجمالي"), 4), amountText(grandTotal)},
                  {.bold = true, .borders = vrep::BoxBorder});
        };
        r.pageFooter = [](vrep::Band& b, const vrep::PageInfo&) {
            b.rule();
            b.pageNumber(QRectF(0, b.height(), 0, 0), QString::fromUtf8("صفحة %1 من %2"),
                         {.align = Qt::AlignHCenter});
        };
        return r;
    }

    // The statement's lines as events: "H acc", "R n amount date",
    // "F acc total", "S total"; continuation lines of wrapped text are skipped.
    static QStringList events(const QString& text)
    {
        static const QRegularExpression docRe(QStringLiteral("D(\\d{5})"));
        static const QRegularExpression accRe(QStringLiteral("\\d{7}"));
        static const QRegularExpression dateRe(QStringLiteral("\\d{2}/\\d{2}/\\d{4}"));
        QStringList out;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const auto doc = docRe.match(line);
            if (doc.hasMatch()) {
                out << QStringLiteral("R %1 %2 %3")
                           .arg(doc.captured(1).toInt())
                           .arg(amountRe.match(line).captured(), dateRe.match(line).captured());
            } else if (line.contains(QString::fromUtf8("مجموع الحساب"))) {
                out << QStringLiteral("F %1 %2").arg(accRe.match(line).captured(), amountRe.match(line).captured());
            } else if (line.contains(QString::fromUtf8("الحساب")) && accRe.match(line).hasMatch()) {
                out << QStringLiteral("H %1").arg(accRe.match(line).captured());
            } else if (line.contains(QString::fromUtf8("الإجمالي"))) {
                out << QStringLiteral("S %1").arg(amountRe.match(line).captured());
            }
        }
        return out;
    }

    static QStringList expectedEvents(const QList<Line>& lines)
    {
        QStringList out;
        qint64 group = 0, grand = 0;
        for (int i = 0; i < lines.size(); ++i) {
            if (i == 0 || lines[i].account != lines[i - 1].account) {
                out << QStringLiteral("H %1").arg(lines[i].account);
                group = 0;
            }
            group += lines[i].amount;
            grand += lines[i].amount;
            out << QStringLiteral("R %1 %2 %3")
                       .arg(i)
                       .arg(amountText(lines[i].amount), lines[i].date.toString(QStringLiteral("dd/MM/yyyy")));
            if (i == lines.size() - 1 || lines[i].account != lines[i + 1].account)
                out << QStringLiteral("F %1 %2").arg(lines[i].account, amountText(group));
        }
        out << QStringLiteral("S %1").arg(amountText(grand));
        return out;
    }

    // The grouped statement of `count` lines, at least `fewestPages` long:
    // every row once, in order, in its group, with the right totals, and
    // every page with its headers and its number.
    void expectWholeGroupedStatement(int count, int fewestPages)
    {
        const QList<Line> lines = sampleLines(count);
        const vrep::Document doc = vrep::render(statement(lines));
        const QStringList pages = vtest::pdfPages(pdfOf(doc));

        ASSERT_GE(doc.pageCount(), fewestPages);
        ASSERT_EQ(pages.size(), doc.pageCount());

        // Each band's code ran once, in order, so the totals it added are right.
        std::vector<int> all(lines.size());
        for (int i = 0; i < lines.size(); ++i)
            all[i] = i;
        EXPECT_EQ(detailCalls, all);
        EXPECT_EQ(footerRows.size(), 7u);

        // Every row once, in order, inside its group, with its amount and date;
        // each group's total after its last row; the grand total at the end.
        QStringList seen;
        for (const QString& page : pages)
            seen << events(page);
        EXPECT_EQ(toStd(seen), toStd(expectedEvents(lines)));

        const QRegularExpression pageNo(QString::fromUtf8("صفحة\\s*(\\d+)\\s*من\\s*(\\d+)"));
        for (int p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(p + 1);
            const QString& text = pages[p];
            EXPECT_EQ(text.count(Company), 1);
            EXPECT_EQ(text.count(Title), p == 0 ? 1 : 0);
            EXPECT_EQ(text.count(QString::fromUtf8("رقم المستند")), 1);   // column header on every page
            const auto m = pageNo.match(text);
            ASSERT_TRUE(m.hasMatch());
            EXPECT_EQ(m.captured(1).toInt(), p + 1);
            EXPECT_EQ(m.captured(2).toInt(), doc.pageCount());
            // The footer is the last line of the page.
            EXPECT_TRUE(text.trimmed().split(QLatin1Char('\n')).last().contains(m.captured()));
            // No group header is left at the bottom of a page without its first row.
            const QStringList ev = events(text);
            ASSERT_FALSE(ev.isEmpty());
            EXPECT_FALSE(ev.last().startsWith(QLatin1Char('H')));
            // The page header knew the row its page goes on with (a group footer
            // at the top of a page goes with the row before the page's first).
            const auto firstRow = QRegularExpression(QStringLiteral("D(\\d{5})")).match(text);
            ASSERT_TRUE(firstRow.hasMatch());
            ASSERT_LT(p, static_cast<int>(firstRows.size()));
            EXPECT_EQ(firstRows[p], firstRow.captured(1).toInt() - (ev.first().startsWith(QLatin1Char('F')) ? 1 : 0));
        }
    }

    QTemporaryDir dir;
    std::vector<int> detailCalls;
    std::vector<int> footerRows;
    std::vector<int> firstRows;   // as the page headers were told
    qint64 groupTotal = 0;
    qint64 grandTotal = 0;
};

TEST_F(ReportTest, GroupedStatementSpansPagesWithEveryRowOnceAndRightTotals)
{
    expectWholeGroupedStatement(300, 4);
}

// A long document is written in parts side by side, each with the texts
// laid out again in a thread of its own, and the parts joined: it reads as
// one file, page for page, as a short one does.
TEST_F(ReportTest, ALongStatementWrittenInPartsReadsAsOneDocument)
{
    expectWholeGroupedStatement(2400, 60);

    // The joined file keeps the document's title, and its Arabic reads back
    // as letters (the text maps of every part mended), not as presentation
    // forms.
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path});
    ASSERT_TRUE(info.waitForFinished(30000));
    const auto title = QRegularExpression(QStringLiteral("^Title:\\s*(.*)$"), QRegularExpression::MultilineOption)
                           .match(QString::fromUtf8(info.readAllStandardOutput()));
    EXPECT_EQ(title.captured(1).trimmed(), Title);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString raw = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_GE(raw.count(QLatin1Char('\f')), 60);
    EXPECT_EQ(raw.count(Company), raw.count(QLatin1Char('\f')));
    EXPECT_FALSE(std::any_of(raw.begin(), raw.end(), [](QChar c) {
        return (c.unicode() >= 0xFB50 && c.unicode() <= 0xFDFF) || (c.unicode() >= 0xFE70 && c.unicode() <= 0xFEFF);
    }));
}

TEST_F(ReportTest, RightToLeftRowsStartAtTheRightAndKeepSignedAmountsAndDates)
{
    const QList<Line> lines = sampleLines(300);
    const QStringList pages = vtest::pdfPages(pdfOf(vrep::render(statement(lines))));
    ASSERT_FALSE(pages.isEmpty());
    // Row 1 (index 0) has a negative amount: -600.000.
    ASSERT_LT(lines[0].amount, 0);
    QString row;
    for (const QString& l : pages[0].split(QLatin1Char('\n')))
        if (l.contains(lines[0].docNo))
            row = l;
    ASSERT_FALSE(row.isEmpty());
    const qsizetype amount = row.indexOf(amountText(lines[0].amount));
    const qsizetype date = row.indexOf(QStringLiteral("01/01/2025"));
    const qsizetype docNo = row.indexOf(lines[0].docNo);
    const qsizetype text = row.indexOf(QString::fromUtf8("تسديد دفعة"));
    ASSERT_GE(amount, 0) << row.toStdString();
    // Reading order from the right: number, document, description, date, amount.
    EXPECT_LT(amount, date);
    EXPECT_LT(date, text);
    EXPECT_LT(text, docNo);
    EXPECT_TRUE(row.trimmed().endsWith(QLatin1Char('1'))) << row.toStdString();
}

TEST_F(ReportTest, AmountsLineUpOnTheirLastDigit)
{
    const QList<Line> lines = sampleLines(40);
    const QStringList pages = vtest::pdfPages(pdfOf(vrep::render(statement(lines))));
    ASSERT_FALSE(pages.isEmpty());
    std::set<qsizetype> ends;
    for (const QString& l : pages[0].split(QLatin1Char('\n')))
        if (l.contains(QRegularExpression(QStringLiteral("D\\d{5}")))) {
            const auto m = amountRe.match(l);
            ASSERT_TRUE(m.hasMatch()) << l.toStdString();
            ends.insert(m.capturedEnd());
        }
    ASSERT_FALSE(ends.empty());
    EXPECT_LE(*ends.rbegin() - *ends.begin(), 1) << "amounts ragged at their right edge";
}

TEST_F(ReportTest, ArabicTextKeepsItsDateAndNegativeAmountInReadingOrder)
{
    vrep::Report r;
    r.summary = [](vrep::Band& b) {
        b.paragraph(QString::fromUtf8("رصيد الحساب بتاريخ ") + vrep::ltr(QStringLiteral("15/03/2025"))
                    + QString::fromUtf8(" هو ") + vrep::ltr(QStringLiteral("-1,250.500")) + QString::fromUtf8(" دينار"));
        b.paragraph(QString::fromUtf8("قيد يومية رقم ") + vrep::ltr(QStringLiteral("12 / 03")));
        b.paragraph(QString::fromUtf8("لا يوجد رصيد سابق لهذا الحساب"));
    };
    const QString text = vtest::pdfText(pdfOf(vrep::render(r)));

    const QStringList words{QString::fromUtf8("رصيد الحساب بتاريخ"), QStringLiteral("15/03/2025"),
                            QString::fromUtf8("هو"), QStringLiteral("-1,250.500"), QString::fromUtf8("دينار")};
    qsizetype at = 0;
    for (const QString& w : words) {
        const qsizetype found = text.indexOf(w, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << w.toStdString() << "\n" << text.toStdString();
        at = found + w.size();
    }
    EXPECT_TRUE(text.contains(QString::fromUtf8("قيد يومية رقم"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("12 / 03"))) << text.toStdString();
    // The lam-alef ligature comes back as its two letters.
    EXPECT_TRUE(text.contains(QString::fromUtf8("لا يوجد رصيد سابق لهذا الحساب"))) << text.toStdString();
    EXPECT_EQ(vrep::ltr(QStringLiteral("-5")), QString(QChar(0x2066)) + QStringLiteral("-5") + QChar(0x2069));
}

TEST_F(ReportTest, EnglishReportRunsLeftToRightInLandscape)
{
    vrep::Report r;
    r.title = QStringLiteral("Statement");
    r.setLeftToRight();
    r.setLandscape();
    r.rowCount = 60;
    const vrep::Columns cols{{15}, {60, Qt::AlignLeading, true}, {40, vrep::AlignAmount}};
    const QString longText = QStringLiteral(
        "Return ticket Tripoli Istanbul Tripoli with one checked bag and a seat chosen in advance for the passenger");
    r.titleBand = [](vrep::Band& b) { b.paragraph(QStringLiteral("Statement of Account"), {.size = 14, .bold = true}); };
    r.detail = [&](vrep::Band& b, int row) {
        b.row(cols,
              {QStringLiteral("N%1").arg(row, 3, 10, QLatin1Char('0')),
               row == 5 ? longText : QStringLiteral("Hotel booking"), amountText((row - 30) * 1234567)},
              {.borders = vrep::BottomBorder});
    };
    r.pageFooter = [](vrep::Band& b, const vrep::PageInfo&) {
        b.pageNumber(QRectF(0, 0, 0, 0), QStringLiteral("Page %1 of %2"), {.align = Qt::AlignTrailing});
    };
    const vrep::Document doc = vrep::render(r);
    EXPECT_EQ(doc.pageLayout().orientation(), QPageLayout::Landscape);
    const QString path = pdfOf(doc);
    const QStringList pages = vtest::pdfPages(path);
    ASSERT_GE(pages.size(), 2);

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    ASSERT_TRUE(info.waitForFinished(10000));
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"))
                          .match(QString::fromUtf8(info.readAllStandardOutput()));
    ASSERT_TRUE(size.hasMatch());
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());

    EXPECT_TRUE(pages[0].contains(QStringLiteral("Statement of Account")));
    const QString all = pages.join(QLatin1Char('\n'));
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(all.count(QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0'))), 1) << i;
    // The long description wraps inside its column: every word is there,
    // over more than one line.
    QString row5;
    for (const QString& l : pages[0].split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("N005")))
            row5 = l;
    EXPECT_FALSE(row5.contains(QStringLiteral("passenger")));
    for (const QString& word : longText.split(QLatin1Char(' ')))
        EXPECT_TRUE(pages[0].contains(word)) << word.toStdString();
    // First column at the left, amounts at the right.
    QString row0;
    for (const QString& l : pages[0].split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("N000")))
            row0 = l;
    EXPECT_LT(row0.indexOf(QStringLiteral("N000")), row0.indexOf(QStringLiteral("Hotel booking")));
    EXPECT_LT(row0.indexOf(QStringLiteral("Hotel booking")), row0.indexOf(QStringLiteral("-37,037.010")))
        << row0.toStdString();
    for (int p = 0; p < pages.size(); ++p)
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size()))) << p;
}

// Groups that start pages or stay whole, against a plain grouping that
// splits a group across pages.
TEST_F(ReportTest, GroupsStartPagesOrStayWholeWhenAsked)
{
    struct Case {
        const char* name;
        bool newPage;
        bool keepTogether;
    };
    const Case cases[] = {{"plain", false, false}, {"new page", true, false}, {"keep together", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vrep::Report r;
        r.rowCount = 130;
        vrep::Group g;
        g.key = [](int row) { return row / 26; };   // five groups of 26 rows
        g.header = [](vrep::Band& b, int first) {
            b.paragraph(QStringLiteral("GROUP-%1").arg(first / 26), {.bold = true});
        };
        g.footer = [](vrep::Band& b, int last) { b.paragraph(QStringLiteral("END-%1").arg(last / 26)); };
        g.newPage = c.newPage;
        g.keepTogether = c.keepTogether;
        r.groups = {g};
        r.detail = [](vrep::Band& b, int row) {
            b.row({{30}, {30}}, {QStringLiteral("ROW-%1").arg(row), QString::fromUtf8("بند")},
                  {.borders = vrep::BoxBorder});
        };
        const QStringList pages = vtest::pdfPages(pdfOf(vrep::render(r)));
        ASSERT_GE(pages.size(), 2);

        // The page of every group's header, rows and footer.
        QList<std::set<int>> pagesOfGroup(5);
        QList<int> headerPage(5, -1);
        for (int p = 0; p < pages.size(); ++p) {
            for (int i = 0; i < 130; ++i)
                if (pages[p].contains(QRegularExpression(QStringLiteral("ROW-%1\\b").arg(i))))
                    pagesOfGroup[i / 26].insert(p);
            for (int gi = 0; gi < 5; ++gi) {
                if (pages[p].contains(QStringLiteral("GROUP-%1").arg(gi)))
                    headerPage[gi] = p;
                if (pages[p].contains(QStringLiteral("END-%1").arg(gi)))
                    pagesOfGroup[gi].insert(p);
            }
        }
        bool anySplit = false;
        for (int gi = 0; gi < 5; ++gi) {
            ASSERT_GE(headerPage[gi], 0);
            pagesOfGroup[gi].insert(headerPage[gi]);
            anySplit = anySplit || pagesOfGroup[gi].size() > 1;
            if (c.newPage) {
                // Each group's header opens its page: nothing of the group
                // before it is there.
                EXPECT_EQ(headerPage[gi], gi == 0 ? 0 : headerPage[gi - 1] + static_cast<int>(pagesOfGroup[gi - 1].size()));
                const QString& page = pages[headerPage[gi]];
                for (int other = 0; other < gi; ++other)
                    EXPECT_FALSE(page.contains(QStringLiteral("END-%1").arg(other))) << gi;
            }
        }
        if (c.keepTogether) {
            EXPECT_FALSE(anySplit);
        } else if (!c.newPage) {
            EXPECT_TRUE(anySplit) << "the plain case should split a group, or the test proves nothing";
        }
    }
}

// A band kept together moves whole to the next page when it fits there; a
// band that may break, or one taller than any page, is cut between its rows
// where it stands. Nothing of it is lost or printed twice.
TEST_F(ReportTest, BandsKeepTogetherOrBreakBetweenRows)
{
    struct Case {
        const char* name;
        bool keep;
        int lines;
        bool startsOnFirstPage;
    };
    const Case cases[] = {{"kept, fits a page", true, 10, false},
                          {"may break", false, 10, true},
                          {"kept, taller than a page", true, 90, true},
                          {"may break, taller than a page", false, 90, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vrep::Report r;
        // 25 rows of 10 mm leave 27 mm of the 277 mm page: room for a few
        // lines, not for ten.
        r.rowCount = 25;
        r.detail = [](vrep::Band& b, int row) {
            b.setHeight(10);
            b.text(QRectF(0, 0, 60, 10), QStringLiteral("ROW-%1").arg(row));
        };
        r.summary = [c](vrep::Band& b) {
            b.setKeepTogether(c.keep);
            for (int i = 0; i < c.lines; ++i)
                b.row({{40}, {40}}, {QStringLiteral("LINE-%1").arg(i), QString::fromUtf8("سطر")},
                      {.borders = vrep::BoxBorder, .vpadding = 1});
        };
        const QStringList pages = vtest::pdfPages(pdfOf(vrep::render(r)));
        ASSERT_GE(pages.size(), 2);
        EXPECT_TRUE(pages[0].contains(QStringLiteral("ROW-24")));
        const QString all = pages.join(QLatin1Char('\n'));
        for (int i = 0; i < c.lines; ++i)
            EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("LINE-%1\\b").arg(i))), 1) << i;
        EXPECT_EQ(pages[0].contains(QStringLiteral("LINE-0")), c.startsOnFirstPage);
        EXPECT_TRUE(pages.last().contains(QStringLiteral("LINE-%1").arg(c.lines - 1)));
    }
}

TEST_F(ReportTest, EmptyReportIsOnePageWithItsTitleAndSummary)
{
    vrep::Report r;
    r.titleBand = [](vrep::Band& b) { b.paragraph(Title); };
    r.detail = [](vrep::Band&, int) { ADD_FAILURE() << "no rows to print"; };
    r.summary = [](vrep::Band& b) { b.paragraph(QString::fromUtf8("لا توجد حركات")); };
    r.pageFooter = [](vrep::Band& b, const vrep::PageInfo& page) {
        EXPECT_EQ(page.firstRow, -1);
        b.pageNumber({}, QString::fromUtf8("صفحة %1 من %2"));
    };
    const vrep::Document doc = vrep::render(r);
    EXPECT_EQ(doc.pageCount(), 1);
    const QString text = vtest::pdfText(pdfOf(doc));
    EXPECT_TRUE(text.contains(Title));
    EXPECT_TRUE(text.contains(QString::fromUtf8("لا توجد حركات")));
    // pdftotext may move the blanks around the digits of an Arabic line.
    EXPECT_TRUE(vtest::withoutSpaces(text).contains(QString::fromUtf8("صفحة1من1"))) << text.toStdString();
}

// The QR code's modules as painted on the page, read back at their centres.
TEST_F(ReportTest, LogoAndQrCodeLeaveTheTextWhole)
{
    const QString qrText = QString::fromUtf8("https://example.ly/statement?acc=1101003&bal=-1250.500&name=شركة");
    const QByteArray png = logoPng(200, 100);

    bool emptyLogo = true, badLogo = true, emptyQr = true;
    vrep::Report r;
    r.rowCount = 30;
    r.pageHeader = [&](vrep::Band& b, const vrep::PageInfo&) {
        b.qrCode(QRectF(0, 0, 25, 25), qrText);
        b.picture(QRectF(150, 0, 40, 20), png);
        emptyLogo = b.picture(QRectF(100, 0, 20, 20), QByteArray());
        badLogo = b.picture(QRectF(100, 0, 20, 20), QByteArray("not a picture"));
        emptyQr = b.qrCode(QRectF(100, 0, 20, 20), QString());
        b.text(QRectF(30, 5, 110, 0), Company, {.size = 14, .bold = true, .align = Qt::AlignHCenter});
    };
    r.detail = [](vrep::Band& b, int row) {
        b.row({{20}, {80}}, {QString::number(row + 1), QString::fromUtf8("بند رقم ") + vrep::ltr(QString::number(row + 1))});
    };
    const vrep::Document doc = vrep::render(r);
    EXPECT_FALSE(emptyLogo);
    EXPECT_FALSE(badLogo);
    EXPECT_FALSE(emptyQr);
    const QString path = pdfOf(doc);
    const QString text = vtest::pdfText(path);
    EXPECT_TRUE(text.contains(Company)) << text.toStdString();
    for (int i = 1; i <= 30; ++i)
        EXPECT_TRUE(text.contains(QString::fromUtf8("بند رقم ") + QString::number(i))) << i;

    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    ASSERT_TRUE(images.waitForFinished(10000));
    const QStringList imageLines = QString::fromUtf8(images.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    EXPECT_EQ(imageLines.size(), 2 + 1) << "two heading lines and the logo";

    const QImage modules = vrep::qrModules(qrText);
    ASSERT_FALSE(modules.isNull());
    ASSERT_EQ((modules.width() - 17) % 4, 0);   // a QR version's size
    // Paint page 1 at 300 dpi and read the code where the band put it: the
    // reading start of a right-to-left page is its right margin.
    const QImage page = pageImage(doc, 0, 210, 297, 10);
    const int n = modules.width();
    const double m = 25.0 / (n + 8);
    const double left = 10 + 190 - 25, top = 10;
    int wrong = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const QPointF centre((left + (4 + x + 0.5) * m) * dpmm, (top + (4 + y + 0.5) * m) * dpmm);
            const bool dark = qGray(page.pixel(centre.toPoint())) < 128;
            if (dark != (qGray(modules.pixel(x, y)) < 128))
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    // The quiet zone is white.
    EXPECT_GT(qGray(page.pixel(QPointF((left + 2 * m) * dpmm, (top + 2 * m) * dpmm).toPoint())), 200);
}

TEST_F(ReportTest, PreviewShowsEveryPageAndSavesAndPrintsAPageRange)
{
    const QList<Line> lines = sampleLines(120);
    const vrep::Document doc = vrep::render(statement(lines));
    ASSERT_GE(doc.pageCount(), 3);

    vrep::PreviewDialog dialog(doc);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.previewPageCount(), doc.pageCount());
    auto* bar = dialog.findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->actions().contains(dialog.savePdfAction()));

    const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
    EXPECT_TRUE(dialog.saveAsPdf(saved));
    EXPECT_EQ(vtest::pdfText(saved), vtest::pdfText(pdfOf(doc)));

    {
        // "Save as PDF" asks for the file through the file layer; a name
        // without an extension gets ".pdf", a cancelled question writes nothing.
        vui::FileDialogRecorder files;
        files.answer(dir.filePath(QStringLiteral("asked")));
        dialog.savePdfAction()->trigger();
        ASSERT_EQ(files.asked().size(), 1);
        EXPECT_EQ(files.asked()[0].question, vui::FileQuestion::Save);
        EXPECT_TRUE(files.asked()[0].folder.endsWith(QStringLiteral(".pdf")));
        EXPECT_EQ(vtest::pdfText(dir.filePath(QStringLiteral("asked.pdf"))), vtest::pdfText(pdfOf(doc)));
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        dialog.savePdfAction()->trigger();
        EXPECT_EQ(files.asked().size(), 2);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
    }
    {
        vui::DialogRecorder boxes;
        EXPECT_FALSE(dialog.saveAsPdf(QStringLiteral("/nonexistent-folder/x.pdf")));
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes()[0].type, vui::MsgType::Error);
    }
    dialog.close();

    // What the print button does with a page range chosen in the print dialog.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    QString error;
    ASSERT_TRUE(doc.print(printer, &error)) << error.toStdString();
    const QStringList printed = vtest::pdfPages(printer.outputFileName());
    ASSERT_EQ(printed.size(), 2);
    const QStringList original = vtest::pdfPages(pdfOf(doc));
    EXPECT_EQ(printed[0], original[1]);
    EXPECT_EQ(printed[1], original[2]);

    printer.setFromTo(doc.pageCount() + 1, doc.pageCount() + 2);
    EXPECT_FALSE(doc.print(printer, &error));
}

TEST_F(ReportTest, RecorderKeepsPreviewsAndPrintsAsPdf)
{
    vrep::Report r;
    r.title = QString::fromUtf8("قيد يومية");
    r.summary = [](vrep::Band& b) { b.paragraph(QString::fromUtf8("اعتماد")); };
    const vrep::Document doc = vrep::render(r);

    vrep::OutputRecorder outer;
    {
        vrep::OutputRecorder recorder;
        vrep::preview(doc);
        EXPECT_TRUE(vrep::printDirect(doc));
        ASSERT_EQ(recorder.outputs().size(), 2);
        EXPECT_EQ(recorder.outputs()[0].kind, vrep::Output::Preview);
        EXPECT_EQ(recorder.outputs()[1].kind, vrep::Output::Print);
        for (const vrep::Output& out : recorder.outputs()) {
            EXPECT_EQ(out.title, r.title);
            EXPECT_EQ(out.pageCount, 1);
            EXPECT_TRUE(vtest::pdfText(out.pdfPath).contains(QString::fromUtf8("اعتماد")));
        }
    }
    EXPECT_TRUE(outer.outputs().isEmpty());
    vrep::preview(doc);
    EXPECT_EQ(outer.outputs().size(), 1);
}

// On a machine without a printer every direct print fails; the operator is
// told once a run, as information that the document was saved, not after
// every voucher in an error box.
TEST_F(ReportTest, WithoutAPrinterDirectPrintsFailAndSaySoOnceARun)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer";
    vrep::Report r;
    r.title = QString::fromUtf8("ايصال قبض");
    r.summary = [](vrep::Band& b) { b.paragraph(QString::fromUtf8("القيمة")); };
    const vrep::Document doc = vrep::render(r);

    vui::DialogRecorder boxes;
    vrep::resetNoPrinterNotice();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(vrep::printDirect(doc));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QString::fromUtf8("لا توجد طابعة معرفة على هذا الجهاز، وقد تم حفظ المستند"));
    EXPECT_EQ(boxes.boxes()[0].type, vui::MsgType::Information);
    EXPECT_EQ(boxes.boxes()[0].text, vrep::noPrinterText());
}

// A print the operator asked for is not swallowed by that notice: without a
// printer it is shown in the preview each time, before and after the notice.
TEST_F(ReportTest, WithoutAPrinterAPrintAskedForIsPreviewedEveryTime)
{
    vrep::Report r;
    r.title = QString::fromUtf8("فاتورة");
    r.summary = [](vrep::Band& b) { b.paragraph(QString::fromUtf8("القيمة")); };
    const vrep::Document doc = vrep::render(r);

    vui::DialogRecorder boxes;
    vrep::OutputRecorder shown;
    shown.withoutPrinter();
    vrep::resetNoPrinterNotice();
    const bool asked[] = {true, false, false, true, true};
    for (const bool a : asked) {
        std::optional<vrep::AskedPrint> scope;
        if (a)
            scope.emplace();
        EXPECT_FALSE(vrep::printDirect(doc));
    }
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, vrep::noPrinterText());
    ASSERT_EQ(shown.outputs().size(), 3);
    for (const vrep::Output& o : shown.outputs())
        EXPECT_EQ(o.kind, vrep::Output::Preview);
}

TEST_F(ReportTest, RepeatedTextsPrintEveryTimeAndTheLogoOfEveryPageIsStoredOnce)
{
    // A logo large enough to be scaled down for the page.
    const QByteArray png = logoPng(1600, 800);
    const QString name = QString::fromUtf8("محمد علي");
    const vrep::Columns cols{{20}, {40}, {40}};

    vrep::Report r;
    r.rowCount = 150;
    r.pageHeader = [&](vrep::Band& b, const vrep::PageInfo&) {
        b.picture(QRectF(150, 0, 40, 20), png);
        b.space(2);
        b.row(cols, {QString::fromUtf8("الرقم"), QString::fromUtf8("الاسم"), QStringLiteral("Route")},
              {.bold = true, .borders = vrep::BoxBorder, .fill = QColor(200, 200, 200)});
    };
    r.detail = [&](vrep::Band& b, int row) {
        b.row(cols, {vrep::ltr(QString::number(row + 1)), name, QStringLiteral("TIP IST")},
              {.borders = vrep::BoxBorder});
    };
    const vrep::Document doc = vrep::render(r);
    ASSERT_GE(doc.pageCount(), 3);
    const QString path = pdfOf(doc);
    const QString text = vtest::pdfText(path);
    EXPECT_EQ(text.count(name), 150);
    EXPECT_EQ(text.count(QStringLiteral("TIP IST")), 150);

    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    ASSERT_TRUE(images.waitForFinished(10000));
    // One line per page that shows a picture, after two heading lines; the
    // file's object of each in the 11th column.
    const QStringList imageLines = QString::fromUtf8(images.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(imageLines.size(), 2 + doc.pageCount());
    std::set<QString> objects;
    for (qsizetype i = 2; i < imageLines.size(); ++i)
        objects.insert(imageLines[i].simplified().section(QLatin1Char(' '), 10, 10));
    EXPECT_EQ(objects.size(), 1u) << imageLines.join(QLatin1Char('\n')).toStdString();

    // The shaded heading keeps the rules between its cells whole, and the
    // second page is laid out as the first.
    const QImage first = pageImage(doc, 0, 190, 277);
    // The heading row: 22 mm down, about 6 mm tall; columns from the right.
    const double y = 22 + 3;
    EXPECT_LT(qGray(first.pixel(QPointF((190 - 20) * dpmm, y * dpmm).toPoint())), 100) << "the rule between cells";
    EXPECT_LT(qGray(first.pixel(QPointF((190 - 60) * dpmm, y * dpmm).toPoint())), 100) << "the rule between cells";
    const int shade = qGray(first.pixel(QPointF((190 - 5) * dpmm, (22 + 1) * dpmm).toPoint()));
    EXPECT_GT(shade, 150);
    EXPECT_LT(shade, 230);
    const QImage second = pageImage(doc, 1, 190, 277);
    EXPECT_EQ(first.copy(0, 0, first.width(), qRound(30 * dpmm)), second.copy(0, 0, second.width(), qRound(30 * dpmm)));
}

TEST_F(ReportTest, ATextWiderThanItsCellStaysInsideIt)
{
    vrep::Report r;
    r.setLeftToRight();
    r.rowCount = 1;
    // 20 mm cells from the left: a text far too long for the first, then a
    // short one, neither broken into lines.
    r.detail = [](vrep::Band& b, int) {
        b.row({{20}, {20}, {20}}, {QStringLiteral("WWWWWWWWWWWWWWWWWWWW"), QString(), QStringLiteral("ok")});
    };
    const QImage page = pageImage(vrep::render(r), 0, 190, 30);
    auto inkBetween = [&](double fromMm, double toMm) {
        int dark = 0;
        for (int x = qRound(fromMm * dpmm); x < qRound(toMm * dpmm); ++x)
            for (int y = 0; y < page.height(); ++y)
                if (qGray(page.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    };
    EXPECT_GT(inkBetween(1, 19), 100) << "the long text is drawn in its cell";
    EXPECT_EQ(inkBetween(20.5, 39.5), 0) << "and not beyond it";
    EXPECT_GT(inkBetween(41, 59), 0);
}

// A figure a little wider than its column prints whole in a smaller font:
// cut at the cell's edge, a balance loses its sign or its first digits and
// reads as another amount.
TEST_F(ReportTest, AFigureTooWideForItsColumnPrintsWholeInsideIt)
{
    vrep::Report r;
    r.setLeftToRight();
    r.rowCount = 1;
    const QString figure = QStringLiteral("-1,234,567.890");
    r.detail = [&](vrep::Band& b, int) {
        b.row({{18, vrep::AlignAmount}, {40}}, {figure, QStringLiteral("next")});
    };
    const QString path = pdfOf(vrep::render(r));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression word(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)<"));
    double width = -1;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        if (w.captured(3) == figure)
            width = w.captured(2).toDouble() - w.captured(1).toDouble();
    }
    ASSERT_GT(width, 0) << qPrintable(html);
    EXPECT_LE(width, 18 * 72 / 25.4) << "the figure is drawn within its 18 mm cell";
}

TEST_F(ReportTest, UnwritablePdfIsAFailureNotASuccess)
{
    vrep::Report r;
    r.summary = [](vrep::Band& b) { b.paragraph(QStringLiteral("x")); };
    QString error;
    EXPECT_FALSE(vrep::render(r).writePdf(QStringLiteral("/nonexistent-folder/x.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(vrep::Document().writePdf(dir.filePath(QStringLiteral("empty.pdf")), &error));
}

} // namespace
