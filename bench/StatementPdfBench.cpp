// A customer statement of many lines (10,000 unless the first argument or
// STATEMENT_PDF_LINES says otherwise) to PDF through the statement layout
// and the print frame, against a bare QPainter loop that draws the same
// texts row by row onto a PDF writer. Target: under 1 s for 10,000 lines.
// Prints both times (the best of a few runs each), the pages per second and
// the ratio. Both are wall-clock times: the print frame writes a long PDF
// in parts on several threads (as many as the machine offers, at most four),
// the bare loop in one. The bare loop runs in the same process, after the
// frame's first PDF, so it profits from the allocator setting the report
// layer makes for Qt's page buffers as the frame does.
#include "statements/StatementPrints.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int lines = qEnvironmentVariableIntValue("STATEMENT_PDF_LINES");
    if (argc > 1)
        lines = QString::fromLocal8Bit(argv[1]).toInt();
    if (lines <= 0)
        lines = 10000;

    core::Context ctx;
    core::CompanySettings s;
    s.GenAT1 = QStringLiteral("شركة فانتورو للسياحة والسفر");
    s.GenET1 = QStringLiteral("Vantoro Travel");
    s.GenURL = QStringLiteral("https://vantoro.example.ly");
    s.GenxCurr = QStringLiteral("LYD");
    s.GenDecimalplaces = QStringLiteral("0.000");
    ctx.setSettings(s);

    statements::Statement st;
    st.texts = {{QStringLiteral("docno"), {}}, {QStringLiteral("paxname"), {}}, {QStringLiteral("triproute"), {}}};
    money::Amount balance = money::Amount::fromInt(-70);
    st.opening = balance;
    for (int i = 0; i < lines; ++i) {
        statements::Line l;
        l.sn = i + 1;
        l.date = QDate(2026, 1, 1).addDays(i % 365);
        l.serviceName = QStringLiteral("تذاكر");
        l.debit = money::Amount::fromInt(100 + i % 7);
        l.shownCredit = l.credit = money::Amount::fromInt(i % 3 == 0 ? 50 : 0);
        balance += l.credit - l.debit;
        l.balance = balance;
        l.texts = {QStringLiteral("148-%1").arg(1000000 + i), QStringLiteral("محمد علي الهادي"),
                   QStringLiteral("TIP IST TIP")};
        st.lines.append(l);
        st.debit += l.debit;
        st.credit += l.credit;
    }
    statements::CustomerStatementPdf request;
    request.party = {QStringLiteral("15"), QStringLiteral("شركة النور للسياحة"), QStringLiteral("1130015"),
                     QString(), QString(), {}};
    request.currency = QStringLiteral("LYD");
    request.from = QDate(2026, 1, 1);
    request.to = QDate(2026, 12, 31);

    QTemporaryDir dir;
    // The statement through the print frame: laid out, then written.
    int pages = 0;
    auto frame = [&](qint64& layoutMs) {
        QElapsedTimer t;
        t.start();
        const vrep::Document doc = vrep::render(statements::customerStatementReport(ctx, request, st, {}));
        layoutMs = t.elapsed();
        if (!doc.writePdf(dir.filePath(QStringLiteral("frame.pdf"))))
            return qint64(-1);
        pages = doc.pageCount();
        return t.elapsed();
    };

    // The same texts drawn bare: one row of nine cells after another.
    const statements::StatementPrint p = statements::customerStatementPrint(ctx, request, st, {});
    auto bare = [&] {
        QElapsedTimer t;
        t.start();
        QPdfWriter w(dir.filePath(QStringLiteral("bare.pdf")));
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setResolution(300);
        QPainter painter(&w);
        painter.setFont(QFont(QStringLiteral("Noto Sans Arabic"), 9));
        const double dpmm = 300 / 25.4;
        const int rowH = qRound(5 * dpmm);
        const int colW = qRound(21 * dpmm);
        int y = 0;
        for (int r = 0; r < p.rowCount; ++r) {
            if (y + rowH > qRound(277 * dpmm)) {
                w.newPage();
                y = 0;
            }
            const QStringList cells = p.row(r);
            for (int c = 0; c < cells.size(); ++c)
                painter.drawText(QRect(c * colW, y, colW, rowH), Qt::AlignCenter, cells[c]);
            y += rowH;
        }
        painter.end();
        return t.elapsed();
    };

    // On a machine other work shares, one run of either can be slowed by
    // seconds: the two take turns (STATEMENT_PDF_RUNS times, 3 unless told)
    // and the best run of each counts.
    int runs = qEnvironmentVariableIntValue("STATEMENT_PDF_RUNS");
    if (runs <= 0)
        runs = 3;
    qint64 frameMs = -1, layoutMs = 0, bareMs = -1;
    for (int i = 0; i < runs; ++i) {
        qint64 layout = 0;
        const qint64 f = frame(layout);
        if (f < 0)
            return 1;
        if (frameMs < 0 || f < frameMs) {
            frameMs = f;
            layoutMs = layout;
        }
        const qint64 b = bare();
        if (bareMs < 0 || b < bareMs)
            bareMs = b;
    }
    std::printf("statement of %d lines: %d pages through the print frame in %lld ms (layout %lld ms, %.1f pages/s); "
                "bare QPainter %lld ms; ratio %.2f (best of %d runs each)\n",
                lines, pages, static_cast<long long>(frameMs), static_cast<long long>(layoutMs),
                frameMs > 0 ? pages * 1000.0 / frameMs : 0.0, static_cast<long long>(bareMs),
                bareMs > 0 ? double(frameMs) / double(bareMs) : 0.0, runs);
    return 0;
}
