/*
 * Turns statements into printed reports, PDF files, mails and workbook rows. Each print fills a
 * `StatementPrint` with its heading fields, columns, row function and totals, and
 * statementReport() lays them out as a report. The PDF path checks the request, loads the lines
 * from the ledger, renders and writes the file; the mail path puts the customer's address check
 * before that and the sending after it. Window prints and previews work on a `ShownStatement`
 * instead, whose `rows` say which lines of its statement are shown. Columns and cells are matched
 * by position alone, so a change to one needs the same change to the other.
 */
#include "statements/StatementPrints.h"

#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "platform/files/OwnerOnly.h"
#include "platform/report/ListReport.h"
#include "shell/ReportWindow.h"
#include "shell/core/AmountText.h"
#include "statements/core/Ledgers.h"
#include "statements/core/InstallationStatement.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <memory>

namespace statements {

namespace {

// The fixed pattern keeps printed dates independent of the workstation's regional settings. An
// invalid date prints as empty text, as Qt defines it.
QString day(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QString amountText(const Amount& a, int places) { return money::shown(a, places, money::Shown::Plain); }
QString groupedText(const Amount& a, int places) { return money::shown(a, places, money::Shown::Grouped); }

// A figure left blank where it prints as the currency's zero.
QString blankZero(const QString& text, int places) { return text == money::formatOf(places) ? QString() : text; }

const Line& lineOf(const ShownStatement& s, int row) { return s.statement->lines[s.rows[row]]; }

// A figure summed over the shown lines.
Amount shownSum(const ShownStatement& s, Amount Line::*figure)
{
    // With no rows shown the answer is this default amount.
    Amount sum;
    for (int r = 0; r < s.rows.size(); ++r)
        sum += lineOf(s, r).*figure;
    return sum;
}

QString partyLine(const ShownStatement& s) { return s.party.number + QStringLiteral(" - ") + s.party.name; }

} // namespace

// ---------------------------------------------------------------- the layout

vrep::Report statementReport(const StatementPrint& p)
{
    vrep::DocumentFrame f;
    f.title = p.title;
    f.letterhead = p.letterhead;
    f.leftToRight = p.english;
    f.footer = p.footer;
    // The heading, row and closing functions each hold a copy of `p`, because they run when the
    // report is rendered, after this function has returned.
    f.heading = [p](vrep::Band& b) {
        vrep::Style title{.size = 14, .bold = true, .align = Qt::AlignHCenter};
        b.paragraph(p.title, title);
        const double top = b.height();
        // Room for the code at the side of the fields: 20 for the square and 2 for the gap.
        // Without a text nothing is reserved and the fields take the whole width.
        const double qr = p.qrText.isEmpty() ? 0 : 22;
        const double w = b.width() - qr;
        vrep::Style caption{.size = 9, .bold = true};
        vrep::Style value{.size = 9};
        // The fields two to a line, each caption before its value.
        double y = top;
        for (int i = 0; i < p.fields.size(); i += 2) {
            for (int k = 0; k < 2 && i + k < p.fields.size(); ++k) {
                // The first field of a pair starts at 0, the second at half of the width left. On
                // a band 190 wide with a code, `w` is 168, so the second starts at 84, its value
                // at 112 with 54 of room.
                const double x = k * w / 2;
                b.text(QRectF(x, y, 28, 5.5), p.fields[i + k].first, caption);
                b.text(QRectF(x + 28, y, w / 2 - 30, 5.5), p.fields[i + k].second, value);
            }
            // Moves down once per pair, so an odd number of fields still gets a line for the last:
            // five fields take three lines, 16.5 high.
            y += 5.5;
        }
        if (qr > 0) {
            b.qrCode(QRectF(b.width() - 20, top, 20, 20), p.qrText);
            // The band must reach below the code even when the fields are few. Three lines end at
            // `top` + 16.5 and are raised to `top` + 21; four lines end at `top` + 22 and stay
            // there.
            y = std::max(y, top + 21);
        }
        b.setHeight(y + 1.5);
    };
    // The given widths are proportions, not sizes: they are added up first and then scaled to fill
    // 190 together. In the ordinary customer statement they add up to 193, so a column of 8
    // becomes about 7.9.
    double total = 0;
    for (const PrintColumn& c : p.columns)
        total += c.width;
    const double page = 190;
    for (const PrintColumn& c : p.columns) {
        // The test on `total` keeps a print without usable widths from dividing by zero.
        f.columns.add({c.width * page / (total > 0 ? total : 1), c.amount ? vrep::AlignAmount : Qt::AlignLeading,
                       c.wrap});
        f.headings.append(vrep::Cell(c.caption));
    }
    f.rowCount = p.rowCount;
    // The cells come in the order of `p.columns`; nothing here checks that a row has as many texts
    // as there are columns.
    f.row = [p](int r) {
        const QStringList texts = p.row(r);
        QList<vrep::Cell> cells;
        cells.reserve(texts.size());
        for (const QString& t : texts)
            cells.append(vrep::Cell(t));
        return cells;
    };
    f.closing = [p](vrep::Band& b) {
        b.space(2);
        vrep::Style caption{.bold = true, .borders = vrep::BoxBorder, .fill = QColor(235, 235, 235)};
        vrep::Style value{.bold = true, .align = vrep::AlignAmount, .borders = vrep::BoxBorder};
        const vrep::Columns cols{{45}, {40}};
        // The values are wrapped left to right here, so callers hand totals over bare, whereas
        // fields and row cells are wrapped by the callers themselves.
        for (const auto& [cap, val] : p.totals)
            b.row(cols, {vrep::Cell(cap, 1, caption), vrep::Cell(vrep::ltr(val), 1, value)});
        for (const QString& line : p.closingLines) {
            b.space(2);
            b.paragraph(line, {.bold = true, .align = Qt::AlignHCenter});
        }
    };
    vrep::Report r = vrep::documentReport(f);
    // A page format or a signature calls for a page footer of its own. It replaces the one
    // documentReport() made, so it has to print the footer text again itself; prints with neither
    // keep the frame's footer.
    if (!p.pageFormat.isEmpty() || !p.printedBy.isEmpty()) {
        r.pageFooter = [footer = p.footer, format = p.pageFormat, by = p.printedBy](vrep::Band& b,
                                                                                   const vrep::PageInfo&) {
            if (!footer.isEmpty())
                b.paragraph(footer, {.size = 9, .align = Qt::AlignHCenter});
            // Read after the footer text has been added, so the signature and page number land
            // below it instead of over it. The line is split into thirds, the signature in the
            // first and the page number in the middle.
            const double y = b.height();
            const double w = b.width();
            vrep::Style small{.size = 8};
            b.text(QRectF(0, y, w / 3, 5), by, small);
            if (!format.isEmpty())
                b.pageNumber(QRectF(w / 3, y, w / 3, 5), format, {.size = 8, .align = Qt::AlignHCenter});
            b.setHeight(y + 5);
        };
    }
    return r;
}

// Builds the Arabic and the English block from four setting lines each, paired by position with a
// font name and a size. Text, font and size must stay in the same order in all the arrays; the
// last value of an entry is true for the first line alone. An empty `logo` is passed on as it is.
vrep::Letterhead companyLetterhead(const core::Context& ctx, const QByteArray& logo)
{
    static const double sizes[] = {14, 11, 9, 8};
    const core::CompanySettings& s = ctx.settings;
    const QString arabic[] = {s.GenAT1, s.GenAT2, s.GenAT3, s.GenAT4};
    const QString arabicFonts[] = {s.GenAF1, s.GenAF2, s.GenAF3, s.GenAF4};
    const QString english[] = {s.GenET1, s.GenET2, s.GenET3, s.GenET4};
    const QString englishFonts[] = {s.GenEF1, s.GenEF2, s.GenEF3, s.GenEF4};
    vrep::Letterhead h;
    for (int i = 0; i < 4; ++i) {
        h.arabic.append({arabic[i], arabicFonts[i], sizes[i], i == 0});
        h.english.append({english[i], englishFonts[i], sizes[i], i == 0});
    }
    h.logo = logo;
    h.logoHeight = 18;
    return h;
}

// Takes the logo with the highest id from the operators database, and empty bytes when the table
// has no row.
QByteArray companyLogo(const core::Context& ctx)
{
    vdb::Query q(ctx.operators());
    q.add(QStringLiteral("select complogo from complogo order by id desc limit 1"));
    q.open();
    return q.eof() ? QByteArray() : q.field(0).asBytes();
}

// ---------------------------------------------------------------- the statement report

StatementPrint customerStatementPrint(const core::Context& ctx, const CustomerStatementPdf& request,
                                      const Statement& st, const QByteArray& logo)
{
    // The company's decimals, not those of a chosen currency: the saved PDF is refused for any
    // currency but the local one.
    const int places = ctx.places;
    StatementPrint p;
    p.title = QStringLiteral("Statment");
    p.letterhead = companyLetterhead(ctx, logo);
    p.qrText = ctx.settings.GenURL;
    const PartyEntry& c = request.party;
    // The ordinary statement gets three more heading fields and a route column. The same flag adds
    // the route cell to each row below; the two must go together.
    const bool ordinary = request.variant == Variant::Ordinary;
    p.fields = {{QStringLiteral("اسم الجهة"), reportPartyName(c.number, c.name)},
                {QStringLiteral("رقم الهاتف"), c.phone},
                {QStringLiteral("بريد الكتروني"), c.email},
                {QStringLiteral("رقم الحساب"), c.account},
                {QStringLiteral("رصيد ماقبله"), vrep::ltr(amountText(st.opening, places))}};
    if (ordinary)
        p.fields += {{QStringLiteral("عملة الحساب"), request.currency},
                     {QStringLiteral("من تاريخ"), vrep::ltr(day(request.from))},
                     {QStringLiteral("الى تاريخ"), vrep::ltr(day(request.to))}};
    p.columns = {{QStringLiteral("ر.م"), 8},          {QStringLiteral("الخدمة"), 20},
                 {QStringLiteral("التاريخ"), 20},     {QStringLiteral("رقم المستند"), 24},
                 {QStringLiteral("البيــــــــــان"), 40, false, true}, {QStringLiteral("مدين"), 19, true},
                 {QStringLiteral("دائن"), 19, true},  {QStringLiteral("الرصيد"), 20, true}};
    if (ordinary)
        p.columns.append({QStringLiteral("المسار"), 23});
    p.rowCount = static_cast<int>(st.lines.size());
    // The report keeps its own copy of the statement: the caller's may go
    // before the report is rendered.
    auto s = std::make_shared<const Statement>(st);
    // Holds the statement by shared pointer, so the copies of `p` that statementReport() takes
    // share one statement instead of duplicating its lines. `r` serves as the line index directly,
    // so the statement handed in must contain exactly the lines to print.
    p.row = [s, places, ordinary](int r) {
        const Line& l = s->lines[r];
        QStringList cells{QString::number(r + 1),
                          l.serviceName,
                          vrep::ltr(day(l.date)),
                          vrep::ltr(s->text(r, QStringLiteral("docno"))),
                          s->text(r, QStringLiteral("paxname")),
                          vrep::ltr(amountText(l.debit, places)),
                          vrep::ltr(amountText(l.shownCredit, places)),
                          vrep::ltr(groupedText(l.balance, places))};
        if (ordinary)
            cells << s->text(r, QStringLiteral("triproute"));
        return cells;
    };
    // The balances and the sums are grouped in thousands; the debit and the
    // credit of a line are not, nor the opening, which shows as the window
    // shows it.
    p.totals = {{QStringLiteral("مجموع المدين"), groupedText(st.debit, places)},
                {QStringLiteral("مجموع الدائن"), groupedText(st.credit, places)},
                {QStringLiteral("رصيد الفترة"), groupedText(st.movement(), places)},
                {QStringLiteral("رصيد ماقبله"), amountText(st.opening, places)},
                {QStringLiteral("الرصيد الاجمالي"), groupedText(st.closing(), places)}};
    // Being set, this makes statementReport() install its own page footer, which also carries the
    // time and the operator's sign from the next line.
    p.pageFormat = QStringLiteral("Page %1 of %2");
    p.printedBy = vrep::ltr(ctx.workstationNow().toString(QStringLiteral("dd/MM/yyyy hh:mm"))) + QStringLiteral("  ")
                  + request.userSign;
    return p;
}

vrep::Report customerStatementReport(const core::Context& ctx, const CustomerStatementPdf& request,
                                     const Statement& statement, const QByteArray& logo)
{
    return statementReport(customerStatementPrint(ctx, request, statement, logo));
}

// Writes a customer's statement to `path` and answers that path. The order matters: the refusals
// come before any work, stored balances are repaired before they are read, and the logo is fetched
// and the report rendered once the ledger has answered. A blank customer number is refused without
// a message, the other refusals carry one.
core::Outcome<QString> saveCustomerStatementPdf(const core::Context& ctx, const CustomerStatementPdf& request,
                                                const QString& path)
{
    using Result = core::Outcome<QString>;
    if (request.party.number.trimmed().isEmpty())
        return Result::refuse({});
    const QString refusal = pdfRefusal(ctx, request.currency, request.view);
    if (!refusal.isEmpty())
        return Result::refuse(refusal, {}, core::Severity::Error);
    // The installation's variant prints balances kept in the ledger, while the other path computes
    // them for the request. The repair therefore has to run first, or the statement would be read
    // with balances not yet brought up to date.
    const bool storedBalances = request.variant == Variant::Pelmar;
    if (storedBalances)
        repairInstallationBalances(ctx, request.party.number, ctx.localCurrency, View::All,
                                   ledger::RepairRun::Incremental);
    // The ledger is asked with the company's own spelling of the currency: the check above ignores
    // case and outer spaces, so the request's text may differ from it. No filters are set, so the
    // file covers the customer's whole period.
    Request r;
    r.party = request.party.number.trimmed();
    r.currency = ctx.localCurrency;
    r.from = request.from;
    r.to = request.to;
    r.view = View::All;
    r.amounts = Amounts::Local;
    auto computedStatement = storedBalances ? stored(ctx, customerPdfLedger(), r) : computed(ctx, customerPdfLedger(), r);
    if (computedStatement.refused())
        return Result::refuse(computedStatement.message, {}, computedStatement.severity);
    const Statement st = std::move(computedStatement.numbers);
    const vrep::Document doc = vrep::render(customerStatementReport(ctx, request, st, companyLogo(ctx)));
    QString error;
    if (!doc.writePdf(path, &error))
        return Result::refuse(QStringLiteral("تعذر حفظ الملف") + QLatin1Char('\n') + path, {}, core::Severity::Error);
    return Result::done(path);
}

// Answers the reason for a refusal, or an empty text when the file may be made. With USD as the
// local currency " usd" passes; an empty currency does not. The currency is tested before the
// view, so when both are wrong the currency's message is the one shown.
QString pdfRefusal(const core::Context& ctx, const QString& currency, View view)
{
    if (currency.trimmed().compare(ctx.localCurrency, Qt::CaseInsensitive) != 0)
        return QString::fromUtf8(kOnlyLocalCurrency);
    if (view != View::All)
        return QString::fromUtf8(kOnlyAllLines);
    return QString();
}

// Qt answers an empty path when it can't determine the location; dayFilePath() turns that into a
// refusal.
QString desktopFolder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

namespace {

// The file of a customer's statement in the day's folder, the folder made.
core::Outcome<QString> dayFilePath(const core::Context& ctx, const PartyEntry& party, const QString& desktop)
{
    using Result = core::Outcome<QString>;
    // An empty `desktop` stands for the operator's own desktop.
    const QString base = desktop.isEmpty() ? desktopFolder() : desktop;
    // One reading of the clock gives both the folder's date and the file's time. Two readings
    // around midnight could put a file just after midnight into the folder of the day before.
    const QDateTime now = ctx.workstationNow();
    const QString folder = statementDayFolder(base, now.date());
    // The statements hold the customers' books: the day's folder is the
    // operator's alone, as each file written into it.
    if (base.isEmpty() || !QFileInfo(vfiles::ownerOnlyFolder(folder)).isDir())
        return Result::refuse(QStringLiteral("تعذر انشاء المجلد") + QLatin1Char('\n') + folder, {},
                              core::Severity::Error);
    // The name is made from the customer's number and name and the time of day, so the path is
    // settled here, before anything is written to it.
    return Result::done(QDir(folder).filePath(statementFileName(party.number.trimmed(), party.name, now.time())));
}

} // namespace

// Chooses the file in the day's folder, then leaves the writing to saveCustomerStatementPdf(). The
// customer and the refusal are tested here as well as there, because this function makes the
// folder first and the other can also be called with a path of the caller's.
core::Outcome<QString> exportCustomerStatementPdf(const core::Context& ctx, const CustomerStatementPdf& request,
                                                  const QString& desktop)
{
    using Result = core::Outcome<QString>;
    if (request.party.number.trimmed().isEmpty())
        return Result::refuse({});
    // No folder is made for a statement that makes no file.
    const QString refusal = pdfRefusal(ctx, request.currency, request.view);
    if (!refusal.isEmpty())
        return Result::refuse(refusal, {}, core::Severity::Error);
    const core::Outcome<QString> path = dayFilePath(ctx, request.party, desktop);
    // When no path could be made its refusal goes back unchanged, message and severity included.
    return path.saved() ? saveCustomerStatementPdf(ctx, request, path.numbers) : path;
}

namespace {

// One mail of a statement file to the customer from the operator's account.
void sendStatement(const core::Context& ctx, const TEmailRec& account, const PartyEntry& party, const QString& path,
                   const QString& subject, const QString& body, QObject* receiver, TSender::TCallBack callBack,
                   TSender::TDoneCallBack done)
{
    // Starts from a copy of the operator's account, which brings the sending details, and then
    // sets what belongs to this mail. The caller's record stays untouched.
    TEmailRec mail = account;
    mail.To_ = party.email.trimmed();
    // Emptied so that copy addresses held in the account record don't receive a customer's
    // statement.
    mail.CC.clear();
    mail.BCC.clear();
    mail.Subject = subject;
    mail.Priority = mpNormal;
    mail.CharSet = QStringLiteral("utf-8");
    // Assigned and not appended, so the statement file is the one attachment whatever the account
    // record carried.
    mail.Attachments = QStringList{path};
    mail.Body = body;
    mail.isHTML = false;
    mail.Agencyid = party.number.trimmed();
    mail.UserSign = ctx.userSign;
    mail.RType = QString::fromUtf8(kReminderKind);
    TSender::SendEmail(mail, receiver, std::move(callBack), std::move(done));
}

} // namespace

// Checks the address, writes the file, then sends it. The answer tells about the file: it holds
// the path once the PDF is written and says nothing about delivery, whose result goes to `done`.
// Callers that need to act on a sent mail must do so there.
core::Outcome<QString> mailCustomerStatement(const core::Context& ctx, const TEmailRec& account,
                                             const CustomerStatementPdf& request, const QString& desktop,
                                             QObject* receiver, TSender::TCallBack callBack,
                                             TSender::TDoneCallBack done)
{
    using Result = core::Outcome<QString>;
    // Tested before the export, so a customer without an address leaves no folder and no file
    // behind.
    if (request.party.email.trimmed().isEmpty())
        return Result::refuse(noEmailMessage(request.party.name), {}, core::Severity::Error);
    const core::Outcome<QString> written = exportCustomerStatementPdf(ctx, request, desktop);
    if (!written.saved())
        return written;
    sendStatement(ctx, account, request.party, written.numbers, QString::fromUtf8(kReminderSubject),
                  coveringLetter(request.party.name, ctx.settings), receiver, std::move(callBack), std::move(done));
    return written;
}

// Mails a document that is already rendered, so the customer gets the pages the operator previewed
// and the ledger is not read again. Currency, view and customer number are not tested here; both
// callers below run previewMailRefusal() first.
core::Outcome<QString> mailPreviewedStatement(const core::Context& ctx, const TEmailRec& account,
                                              const PartyEntry& party, const vrep::Document& document,
                                              const QString& desktop, QObject* receiver, TSender::TCallBack callBack,
                                              TSender::TDoneCallBack done)
{
    using Result = core::Outcome<QString>;
    if (party.email.trimmed().isEmpty())
        return Result::refuse(noEmailMessage(party.name), {}, core::Severity::Error);
    const core::Outcome<QString> made = dayFilePath(ctx, party, desktop);
    if (!made.saved())
        return made;
    const QString path = made.numbers;
    // A file that could not be written ends here, before any mail goes out.
    if (!document.writePdf(path))
        return Result::refuse(QStringLiteral("تعذر حفظ الملف") + QLatin1Char('\n') + path, {}, core::Severity::Error);
    sendStatement(ctx, account, party, path, QStringLiteral("كشف حساب جهة - ") + party.name,
                  coveringLetter(party.name, ctx.settings, 1), receiver, std::move(callBack), std::move(done));
    return Result::done(path);
}

namespace {

// Why a previewed statement is not mailed; empty when it may go.
core::Outcome<QString> previewMailRefusal(const core::Context& ctx, const ShownStatement& shown)
{
    using Result = core::Outcome<QString>;
    // Without a customer or a statement there is nothing to mail, and the refusal is silent.
    // Testing the pointer here also protects pelmarStatementReport(), which reads through it
    // without a test of its own.
    if (shown.party.number.trimmed().isEmpty() || !shown.statement)
        return Result::refuse({});
    const QString refusal = pdfRefusal(ctx, shown.currency, shown.view);
    if (!refusal.isEmpty())
        return Result::refuse(refusal, {}, core::Severity::Error);
    // "Done" with an empty value means no objection; callers go by saved(), not by the text.
    return Result::done({});
}

} // namespace

core::Outcome<QString> mailPreviewedCustomerStatement(const core::Context& ctx, const TEmailRec& account,
                                                      const ShownStatement& shown, const vrep::Document& document,
                                                      const QString& desktop, QObject* receiver,
                                                      TSender::TCallBack callBack, TSender::TDoneCallBack done)
{
    // Despite its name, `refused` holds either answer: saved() true means the mail may go, false
    // carries the refusal that is handed back.
    const core::Outcome<QString> refused = previewMailRefusal(ctx, shown);
    if (!refused.saved())
        return refused;
    return mailPreviewedStatement(ctx, account, shown.party, document, desktop, receiver, std::move(callBack),
                                  std::move(done));
}

// ---------------------------------------------------------------- installation 172

namespace {

// Rebuilds a request from what the window shows, so its preview can use the same print as the
// saved file. The variant is fixed here, whatever `shown.variant` says.
CustomerStatementPdf pelmarRequest(const ShownStatement& shown)
{
    CustomerStatementPdf r;
    r.party = shown.party;
    r.currency = shown.currency;
    r.from = shown.from;
    r.to = shown.to;
    r.view = shown.view;
    r.userSign = shown.userSign;
    r.variant = Variant::Pelmar;
    return r;
}

} // namespace

// Prints the shown lines alone, in the order of `shown.rows`. The customer print counts its lines
// straight from 0, so the lines are first gathered into a copy; with `rows` holding 4 and 7 the
// copy has two lines, numbered 1 and 2 on paper. `shown.statement` must be set.
vrep::Report pelmarStatementReport(const core::Context& ctx, const ShownStatement& shown)
{
    // The copy keeps the opening, debit and credit figures of the full statement; the line list
    // alone is replaced. Under a status filter those figures still speak for the full statement.
    Statement lines = *shown.statement;
    lines.lines.clear();
    for (int r : shown.rows)
        lines.lines.append(shown.statement->lines[r]);
    return customerStatementReport(ctx, pelmarRequest(shown), lines, companyLogo(ctx));
}

core::Outcome<QString> mailPreviewedPelmarStatement(const core::Context& ctx, const TEmailRec& account,
                                                    const ShownStatement& shown, const QString& desktop,
                                                    QObject* receiver, TSender::TCallBack callBack,
                                                    TSender::TDoneCallBack done)
{
    const core::Outcome<QString> refused = previewMailRefusal(ctx, shown);
    if (!refused.saved())
        return refused;
    // The report is built from the shown lines at this moment and not taken from a preview's
    // document. It comes after the refusal test because building it reads the statement.
    return mailPreviewedStatement(ctx, account, shown.party, vrep::render(pelmarStatementReport(ctx, shown)), desktop,
                                  receiver, std::move(callBack), std::move(done));
}

// The reminder sent without a preview: it covers a fixed first day up to today on the
// workstation's clock. The currency and view are passed on as chosen, so the export can still
// refuse them. Because of the variant set here the balances are repaired and read as stored.
core::Outcome<QString> mailPelmarStatement(const core::Context& ctx, const TEmailRec& account,
                                           const PartyEntry& party, const QString& currency, View view,
                                           const QString& desktop, QObject* receiver, TSender::TCallBack callBack,
                                           TSender::TDoneCallBack done)
{
    CustomerStatementPdf r;
    r.party = party;
    r.currency = currency.trimmed().toUpper();
    r.from = kPelmarReminderFrom;
    r.to = ctx.workstationNow().date();
    r.view = view;
    r.userSign = ctx.userSign;
    r.variant = Variant::Pelmar;
    return mailCustomerStatement(ctx, account, r, desktop, receiver, std::move(callBack), std::move(done));
}

// ---------------------------------------------------------------- customer printouts

vrep::Report customerArabicStatement(const core::Context& ctx, const ShownStatement& s)
{
    const core::CompanySettings& cs = ctx.settings;
    // This one flag decides the title, whether the opening balance is shown, whether the last
    // column is the balance or the notes, and where the totals come from. A change to one of these
    // usually concerns the others.
    const bool all = s.view == View::All;
    StatementPrint p;
    p.title = all ? QStringLiteral("كشف حساب")
                  : s.view == View::Settled ? QStringLiteral("كشف بالتذاكر المسواة")
                                            : QStringLiteral("كشف بالتذاكر الغير مسواة");
    p.letterhead = companyLetterhead(ctx, {});
    p.letterhead.office = s.office;
    p.fields = {{QStringLiteral("اســم الجهـــــة"), partyLine(s)},
                {QStringLiteral("تاريخ الكشف"), vrep::ltr(day(s.printedAt.date()))},
                {QStringLiteral("رصيد ماقبله"), all ? vrep::ltr(s.opening) : QString()},
                {QStringLiteral("بريدالكتروني"), s.party.email},
                {QStringLiteral("هاتف الجهــــة"), s.party.phone},
                {QString(), QStringLiteral("عن  الفترة من ") + day(s.from) + QStringLiteral(" الى ") + QStringLiteral(" ")
                                + day(s.to)}};
    // The last column depends on the view: the running balance for all lines, the `compromise`
    // text otherwise. The last cell of each row below makes the same choice.
    p.columns = {{QStringLiteral("ر.م"), 8},         {QStringLiteral("نوع الخدمة"), 18},
                 {QStringLiteral("الاســــــــــــم"), 34, false, true}, {QStringLiteral("التاريخ"), 20},
                 {QStringLiteral("TR"), 10},         {QStringLiteral("الحالة"), 13},
                 {QStringLiteral("رقم المستند"), 24}, {QStringLiteral("مدين"), 19, true},
                 {QStringLiteral("دائن"), 19, true},
                 all ? PrintColumn{QStringLiteral("الرصيد"), 20, true} : PrintColumn{QStringLiteral("ملاحظات"), 20}};
    p.rowCount = static_cast<int>(s.rows.size());
    // Added up over the shown rows, so a filter in the window changes them. They feed the period
    // balance in every view, and the debit and credit totals when the view is not that of all
    // lines.
    const Amount debit = shownSum(s, &Line::debit);
    const Amount credit = shownSum(s, &Line::shownCredit);
    // The row function copies `s`, but the statement inside it is held by pointer and not
    // duplicated, so it must still be there when the report is rendered.
    p.row = [s, all](int r) {
        const Line& l = lineOf(s, r);
        const int i = s.rows[r];
        return QStringList{
            QString::number(r + 1),
            l.serviceName,
            s.statement->text(i, QStringLiteral("paxname")),
            vrep::ltr(day(l.date)),
            s.statement->text(i, QStringLiteral("tr")),
            l.status,
            vrep::ltr(s.statement->text(i, QStringLiteral("docno"))),
            vrep::ltr(blankZero(amountText(l.debit, s.places), s.places)),
            vrep::ltr(blankZero(amountText(l.shownCredit, s.places), s.places)),
            all ? vrep::ltr(blankZero(amountText(l.balance, s.places), s.places))
                : blankZero(s.statement->text(i, QStringLiteral("compromise")), s.places)};
    };
    // For all lines the totals are the texts the window already shows; for the other views they
    // are formatted here from the sums, with three decimals whatever the currency's places.
    if (all)
        p.totals = {{QStringLiteral("مدين"), s.debit}, {QStringLiteral("دائن"), s.credit},
                    {QStringLiteral("الرصيد"), s.closing}};
    else
        p.totals = {{QStringLiteral("مدين"), debit.format(QStringLiteral("###,###,##0.000"))},
                    {QStringLiteral("دائن"), credit.format(QStringLiteral("###,###,##0.000"))}};
    // Credit less debit, so a customer who owes shows a negative figure: 500 credited against 620
    // debited gives minus 120.
    p.totals.append({QStringLiteral("رصيد الفترة"), (credit - debit).format(QStringLiteral("0.000"))});
    p.closingLines = {QStringLiteral("القسم المالي")};
    p.footer = cs.PrnOfficeFooter;
    return statementReport(p);
}

namespace {

// The heading of the English prints of a customer.
void englishHeading(StatementPrint& p, const core::Context& ctx, const ShownStatement& s, const QString& title)
{
    // Sets the parts the English customer prints share; the caller adds columns, rows and totals.
    // It assigns `english`, the title and the fields, so anything a caller wants different must be
    // set after this call.
    p.english = true;
    p.title = title;
    p.letterhead.english = {{ctx.settings.GencompEName, {}, 14, true}};
    p.letterhead.logo = vrep::logoFile({s.variant == Variant::Pelmar ? QStringLiteral("C:\\logo.bmp")
                                                                      : QStringLiteral("C:\\Vantoro\\logo.bmp")});
    // The period follows the date format of the workstation's system, while the time of printing
    // below has a fixed pattern.
    const QString shortDate = QLocale::system().dateFormat(QLocale::ShortFormat);
    p.fields = {{QStringLiteral("Client's Name"), partyLine(s)},
                {QStringLiteral("Client's Email"), s.party.email},
                {QString(), QStringLiteral("From ") + s.from.toString(shortDate) + QStringLiteral(" To: ")
                                + s.to.toString(shortDate)},
                {QString(), s.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm")) + QStringLiteral("  ")
                                + s.userSign}};
}

} // namespace

vrep::Report customerEnglishStatement(const core::Context& ctx, const ShownStatement& s)
{
    StatementPrint p;
    // The installation's statement keeps the title it has always printed.
    const bool ordinary = s.variant == Variant::Ordinary;
    englishHeading(p, ctx, s, ordinary ? QStringLiteral("Client Statement") : QStringLiteral("Cliet Statement"));
    p.columns = {{QStringLiteral("sn"), 8},          {QStringLiteral("Date"), 20},  {QStringLiteral("Service"), 20},
                 {QStringLiteral("Doc. No."), 24},   {QStringLiteral("Route"), 22}, {QStringLiteral("Status"), 13},
                 {QStringLiteral("Ref. No"), 10},    {QStringLiteral("Description"), 34, false, true},
                 {QStringLiteral("curr"), 10},       {QStringLiteral("amount"), 20, true}};
    // Position 4 is the route, which the installation's print leaves out. The row function removes
    // its cell at the same position, so inserting a column before it means changing both numbers.
    if (!ordinary)
        p.columns.removeAt(4);
    p.rowCount = static_cast<int>(s.rows.size());
    // The sum runs over the shown rows in the amounts of the lines, not over their debit and
    // credit.
    const Amount sum = shownSum(s, &Line::amount);
    p.row = [s, ordinary](int r) {
        const Line& l = lineOf(s, r);
        const int i = s.rows[r];
        const Statement& st = *s.statement;
        QStringList cells{QString::number(r + 1),
                          day(l.date),
                          st.text(i, QStringLiteral("servename")),
                          st.text(i, QStringLiteral("docno")),
                          st.text(i, QStringLiteral("triproute")),
                          l.status,
                          st.text(i, QStringLiteral("tr")),
                          st.text(i, QStringLiteral("paxname")),
                          st.text(i, QStringLiteral("xcurr")),
                          amountText(l.amount, s.places)};
        if (!ordinary)
            cells.removeAt(4);
        return cells;
    };
    // What the customer owed before the period, whichever show filled the
    // window's boxes: never the period's debit total.
    p.totals = {{QStringLiteral("Current Period Due"), sum.format(s.periodDueMask)},
                {QStringLiteral("previous Due"), s.opening},
                {QStringLiteral("Total Due:"), s.closing}};
    p.footer = ctx.settings.PrnOfficeFooter;
    return statementReport(p);
}

vrep::Report registrationSummary(const core::Context& ctx, const ShownStatement& s,
                                 const QList<RegistrationSum>& rows)
{
    StatementPrint p;
    englishHeading(p, ctx, s, QStringLiteral("Cliet Statement"));
    // Put back after englishHeading() set it: the heading has English captions, but the table is
    // Arabic and runs from right to left.
    p.english = false;
    p.columns = {{QStringLiteral("ر.م"), 10}, {QStringLiteral("رقم التسجيل"), 60}, {QStringLiteral("القيمة"), 40, true}};
    p.rowCount = static_cast<int>(rows.size());
    // Both the rows and the decimals are copied into the function, so it doesn't depend on the
    // caller's list at rendering.
    p.row = [rows, places = s.places](int r) {
        return QStringList{QString::number(r + 1), vrep::ltr(rows[r].refno), vrep::ltr(amountText(rows[r].amount, places))};
    };
    // The total has two decimals by its mask, while the rows above it follow the statement's
    // places.
    p.totals = {{QStringLiteral("الاجمالي"), totalOf(rows).format(QStringLiteral("###,###,###,##0.00"))}};
    p.footer = ctx.settings.GenET3 + QLatin1Char(' ') + ctx.settings.GenET4;
    return statementReport(p);
}

// Answers nothing when the customer has no registrations in the period and currency, so the caller
// can tell an empty result from a report. The trace is made after that test and so goes with an
// actual summary.
std::optional<vrep::Report> registrationSummaryOf(const core::Context& ctx, const ShownStatement& s)
{
    const QList<RegistrationSum> rows = summaryByRegistration(ctx, s.party.number, s.currency, s.from, s.to);
    if (rows.isEmpty())
        return std::nullopt;
    traceStatement(ctx, s.party.name, s.party.number, s.currency);
    return registrationSummary(ctx, s, rows);
}

QStringList customerSheetHeadings(Variant variant)
{
    // The installation's workbook has no route column.
    if (variant == Variant::Pelmar)
        return customerSheetHeadings().mid(0, 13);
    // Fourteen headings, the route last; the shorter workbook above keeps the first thirteen.
    // Adding a heading before the route therefore means raising that 13 and moving the positions
    // in customerSheet().
    return {QStringLiteral("Sn"),    QStringLiteral("Date"),       QStringLiteral("Service"), QStringLiteral("DocNo"),
            QStringLiteral("Pax Name"), QStringLiteral("Debit"),   QStringLiteral("Credit"),  QStringLiteral("Balance"),
            QStringLiteral("compromise"), QStringLiteral("TR"),    QStringLiteral("Curr"),    QStringLiteral("xrate"),
            QStringLiteral("amount"), QStringLiteral("Route")};
}

// One workbook row for each shown line, with the cells in the order of customerSheetHeadings().
// The date goes out as a date value, the figures as texts at the statement's places.
QVector<QVariantList> customerSheetRows(const ShownStatement& s)
{
    QVector<QVariantList> out;
    for (int r = 0; r < s.rows.size(); ++r) {
        const Line& l = lineOf(s, r);
        const int i = s.rows[r];
        const Statement& st = *s.statement;
        out.append({QString::number(l.sn), l.date, l.serviceName, st.text(i, QStringLiteral("docno")),
                    st.text(i, QStringLiteral("paxname")), amountText(l.debit, s.places),
                    amountText(l.shownCredit, s.places), amountText(l.balance, s.places),
                    st.text(i, QStringLiteral("compromise")), st.text(i, QStringLiteral("tr")),
                    st.text(i, QStringLiteral("xcurr")), l.rate.toString(), amountText(l.amount, s.places)});
        // Added at the end so that the positions of the other cells are the same with and without
        // it.
        if (s.variant == Variant::Ordinary)
            out.last().append(st.text(i, QStringLiteral("triproute")));
    }
    return out;
}

vsheet::ExportOptions customerSheet(Variant variant)
{
    // Date; debit, credit, balance; rate and amount.
    return reportui::listSheet(QStringLiteral("Statement"), customerSheetHeadings(variant), 1, {1}, {5, 6, 7, 11, 12});
}

// ---------------------------------------------------------------- vendor printouts

vrep::Report vendorArabicStatement(const core::Context& ctx, const ShownStatement& s)
{
    StatementPrint p;
    p.title = QStringLiteral("كشف حساب مزود");
    p.letterhead.office = ctx.settings.PrnOfficeName;
    p.fields = {{QStringLiteral("اســم الجهـــــة"), partyLine(s)},
                {QStringLiteral("تاريخ الكشف"), vrep::ltr(day(s.printedAt.date()))},
                {QStringLiteral("بريدالكتروني"), s.party.email},
                {QStringLiteral("هاتف الجهــــة"), QStringLiteral("***")},
                {QStringLiteral("رصيد ماقبله"), vrep::ltr(s.opening)},
                {QStringLiteral("عملة الحساب"), s.currency},
                {QString(), QStringLiteral("عن  الفترة من ") + day(s.from) + QStringLiteral(" الى ") + QStringLiteral(" ")
                                + day(s.to)}};
    const bool ordinary = s.variant == Variant::Ordinary;
    // Position 5 is the account currency, counted from 0 in the list just above. A field inserted
    // before it would make this remove the wrong one.
    if (!ordinary)
        p.fields.removeAt(5);
    p.columns = {{QStringLiteral("ر.م"), 8},          {QStringLiteral("نوع الخدمة"), 18},
                 {QStringLiteral("الاســــــــــــم"), 34, false, true}, {QStringLiteral("التاريخ"), 20},
                 {QStringLiteral("الناقل"), 13},      {QStringLiteral("رقم المستند"), 24},
                 {QStringLiteral("الحالة"), 13},      {QStringLiteral("مدين"), 19, true},
                 {QStringLiteral("دائن"), 19, true},  {QStringLiteral("الرصيد"), 20, true}};
    p.rowCount = static_cast<int>(s.rows.size());
    // The name column takes the `description` text here, where the customer's print takes
    // `paxname`. The cells must keep the order of the ten columns above.
    p.row = [s](int r) {
        const Line& l = lineOf(s, r);
        const int i = s.rows[r];
        const Statement& st = *s.statement;
        return QStringList{QString::number(r + 1),
                           l.serviceName,
                           st.text(i, QStringLiteral("description")),
                           vrep::ltr(day(l.date)),
                           st.text(i, QStringLiteral("airlineid")),
                           vrep::ltr(st.text(i, QStringLiteral("docno"))),
                           l.status,
                           vrep::ltr(amountText(l.debit, s.places)),
                           vrep::ltr(amountText(l.shownCredit, s.places)),
                           vrep::ltr(amountText(l.balance, s.places))};
    };
    // Texts taken over from the window as they stand; no sum over the printed rows is made here,
    // unlike in the English vendor statement.
    p.totals = {{QStringLiteral("مدين"), s.debit}, {QStringLiteral("دائن"), s.credit},
                {QStringLiteral("الرصيد"), s.closing}};
    p.closingLines = {s.userSign + QStringLiteral("   ") + vrep::ltr(s.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm")))};
    if (ordinary)
        p.footer = ctx.settings.PrnOfficeFooter;
    return statementReport(p);
}

vrep::Report vendorEnglishStatement(const core::Context& ctx, const ShownStatement& s)
{
    StatementPrint p;
    p.english = true;
    p.title = QStringLiteral("Vendor Statement");
    p.letterhead.english = {{ctx.settings.GencompEName, {}, 14, true}};
    p.letterhead.logo = vrep::logoFile({QStringLiteral("C:\\logo.bmp")});
    p.fields = {{QStringLiteral("Vendor's Name"), partyLine(s)},
                {QStringLiteral("Vendor's Email"), s.party.email},
                {QString(), QStringLiteral("From: ") + day(s.from) + QStringLiteral(" To: ") + QStringLiteral(" ") + day(s.to)},
                {QString(), s.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm")) + QStringLiteral("  ") + s.userSign}};
    p.columns = {{QStringLiteral("sn"), 8},        {QStringLiteral("Date"), 20},        {QStringLiteral("Service"), 20},
                 {QStringLiteral("Doc. No."), 24}, {QStringLiteral("Status"), 13},      {QStringLiteral("Description"), 40, false, true},
                 {QStringLiteral("curr"), 10},     {QStringLiteral("amount"), 20, true}};
    // Replaces the whole list of eight columns by one of eleven. The row function has a matching
    // branch with eleven cells, so a column added to one list belongs in that branch too.
    if (s.variant == Variant::Pelmar)
        // The sold service's registration number, days and nights in place
        // of the status.
        p.columns = {{QStringLiteral("sn"), 8},        {QStringLiteral("Date"), 18},    {QStringLiteral("Service"), 18},
                     {QStringLiteral("Doc. No."), 22}, {QStringLiteral("Ref. No"), 14}, {QStringLiteral("From"), 15},
                     {QStringLiteral("To"), 15},       {QStringLiteral("Ngt"), 8},
                     {QStringLiteral("Description"), 34, false, true},
                     {QStringLiteral("curr"), 10},     {QStringLiteral("amount"), 20, true}};
    p.rowCount = static_cast<int>(s.rows.size());
    // Runs over the shown rows, so the total agrees with the lines on the paper when the window
    // filters them.
    const Amount sum = shownSum(s, &Line::amount);
    p.row = [s](int r) {
        const Line& l = lineOf(s, r);
        const int i = s.rows[r];
        const Statement& st = *s.statement;
        if (s.variant == Variant::Pelmar)
            return QStringList{QString::number(r + 1),
                               day(l.date),
                               st.text(i, QStringLiteral("servename")),
                               st.text(i, QStringLiteral("docno")),
                               st.text(i, QStringLiteral("refno")),
                               st.text(i, QStringLiteral("xfrom")),
                               st.text(i, QStringLiteral("xto")),
                               st.text(i, QStringLiteral("Nights")),
                               st.text(i, QStringLiteral("description")),
                               st.text(i, QStringLiteral("xcurr")),
                               amountText(l.amount, s.places)};
        // The general layout, with eight cells; the status stands fifth, where the branch above
        // starts its registration number and stay.
        return QStringList{QString::number(r + 1),      day(l.date),
                           st.text(i, QStringLiteral("servename")), st.text(i, QStringLiteral("docno")),
                           l.status,                    st.text(i, QStringLiteral("description")),
                           st.text(i, QStringLiteral("xcurr")),     amountText(l.amount, s.places)};
    };
    // The only total, printed without a caption, three decimals by its mask.
    p.totals = {{QString(), sum.format(QStringLiteral("###,###,###,##0.000"))}};
    p.footer = ctx.settings.PrnOfficeFooter;
    return statementReport(p);
}

QStringList vendorSheetHeadings(Variant variant)
{
    // The installation's workbook has no airline column.
    if (variant == Variant::Pelmar) {
        QStringList h = vendorSheetHeadings();
        // Removes AirlineID, third in the list. vendorSheetRows() removes its cell at the same
        // position, and vendorSheet() counts its figure columns without it.
        h.removeAt(2);
        return h;
    }
    return {QStringLiteral("Date"),   QStringLiteral("Service"), QStringLiteral("AirlineID"),
            QStringLiteral("DocNo"),  QStringLiteral("Debit"),   QStringLiteral("Credit"),
            QStringLiteral("Balance"), QStringLiteral("description"), QStringLiteral("Currency"),
            QStringLiteral("Amount"), QStringLiteral("Ex Rate")};
}

vsheet::ExportOptions vendorSheet(Variant variant)
{
    // Date; debit, credit, balance; amount and rate (the installation's
    // workbook has no airline column, one to the left from the debit on).
    if (variant == Variant::Pelmar)
        return reportui::listSheet(QStringLiteral("VendorStatement"), vendorSheetHeadings(variant), 2, {0}, {3, 4, 5, 8, 9});
    // Counted from 0 over the eleven headings: 4 to 6 are the debit, credit and balance, 9 and 10
    // the amount and the rate. In the shorter workbook the amount moves from 9 to 8 in the same
    // way.
    return reportui::listSheet(QStringLiteral("VendorStatement"), vendorSheetHeadings(variant), 2, {0}, {4, 5, 6, 9, 10});
}

// Goes through the statement's lines directly and not through `s.rows`, so a status filter doesn't
// shorten the workbook as it does with customerSheetRows(). A printed vendor statement can
// therefore hold fewer lines than the workbook made beside it.
QVector<QVariantList> vendorSheetRows(const ShownStatement& s)
{
    QVector<QVariantList> out;
    const Statement& st = *s.statement;
    // Every line of the statement from its first, whatever the grid shows.
    for (int i = 0; i < st.lines.size(); ++i) {
        const Line& l = st.lines[i];
        out.append({l.date, l.serviceName, st.text(i, QStringLiteral("airlineid")),
                    st.text(i, QStringLiteral("docno")), amountText(l.debit, s.places),
                    amountText(l.shownCredit, s.places), amountText(l.balance, s.places),
                    st.text(i, QStringLiteral("description")), st.text(i, QStringLiteral("xcurr")),
                    amountText(l.amount, s.places), l.rate.toString()});
        // The row is built in full and then loses its airline cell, third in order, to fit the
        // shorter headings. Without this the cells after it would stand one column too far to the
        // right.
        if (s.variant == Variant::Pelmar)
            out.last().removeAt(2);
    }
    return out;
}

} // namespace statements
