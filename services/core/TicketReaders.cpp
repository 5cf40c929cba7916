#include "services/core/TicketReaders.h"

#include "shell/core/Text.h"

#include <QRegularExpression>

namespace tickets {

const QString kUnreadableMessage = QStringLiteral("لا يمكن قراءة النص الملصوق، لم يتغير شيء في الشاشة: ");

namespace {

// A reading that found its layout but cannot give fields.
TicketReading refuse(Layout layout, const QString& why)
{
    TicketReading r;
    r.layout = layout;
    r.problem = why;
    return r;
}

TicketReading accept(TicketFields f)
{
    TicketReading r;
    r.layout = f.layout;
    r.fields = std::move(f);
    return r;
}

// Characters `from` to `to` of a text, counted from 1 as the layouts are
// printed; a cut-out never runs past the end.
QString cut(const QString& s, int from, int to)
{
    if (from < 1 || to < from || from > s.size())
        return {};
    return s.mid(from - 1, to - from + 1);
}

QString lineAt(const QStringList& lines, qsizetype index)
{
    return index >= 0 && index < lines.size() ? lines[index] : QString();
}

// The first word of a text, blanks and line breaks ending it.
QString firstWord(const QString& s)
{
    static const QRegularExpression blank(QStringLiteral("\\s"));
    const QString t = s.trimmed();
    const qsizetype end = t.indexOf(blank);
    return end < 0 ? t : t.left(end);
}

// The rest of the line of a whole text from `pos` on.
QString restOfLine(const QString& s, qsizetype pos)
{
    const qsizetype end = s.indexOf(u'\r', pos);
    return end < 0 ? s.mid(pos) : s.mid(pos, end - pos);
}

bool allDigits(const QString& s) { return vtext::isDigits(s); }

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// "JAN" .. "DEC" (any case) as 1..12; the French receipt also prints its
// own abbreviations where they differ. 0 for anything else.
int monthNumber(const QString& text, bool french)
{
    static const char* const english[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const QString m = text.toUpper();
    for (int i = 0; i < 12; ++i)
        if (m == QLatin1String(english[i]))
            return i + 1;
    if (french) {
        if (m == QLatin1String("FEV"))
            return 2;
        if (m == QLatin1String("AVR"))
            return 4;
        if (m == QLatin1String("MAI"))
            return 5;
        if (m == QLatin1String("AOU"))
            return 8;
    }
    return 0;
}

// A date from its day, month abbreviation and year texts; invalid when they
// do not make a date.
QDate dateOf(const QString& day, const QString& month, const QString& year, bool french = false)
{
    if (!allDigits(day) || day.size() != 2 || !allDigits(year) || year.size() != 4)
        return {};
    const int m = monthNumber(month, french);
    if (m == 0)
        return {};
    return QDate(year.toInt(), m, day.toInt());
}

// An amount as the tickets print it ("1500.000", "1,500.00"), kept at the
// decimals printed (at most four). nullopt for anything else, a sign
// included: a ticket has no negative fare.
std::optional<money::Amount> amountOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !(t[0].isDigit() || t[0] == u'.'))
        return std::nullopt;
    const qsizetype dot = t.indexOf(u'.');
    const int decimals = dot < 0 ? 0 : int(t.size() - dot - 1);
    money::ParseOptions options;
    options.allowGrouping = true;
    return money::Amount::parse(t, std::min(decimals, money::kMaxPlaces), options);
}

// Reads a value that must convert; the problem text when it does not.
QString needAmount(const QString& what, const QString& text, std::optional<money::Amount>& out)
{
    out = amountOf(text);
    if (out)
        return {};
    return text.trimmed().isEmpty() ? QStringLiteral("the %1 is missing").arg(what)
                                    : QStringLiteral("the %1 %2 is not an amount").arg(what, quoted(text.trimmed()));
}

// The amounts of a reading must be in one currency for the taxes to be the
// total less the fare.
QString checkCurrencies(const TicketFields& f)
{
    const QString base = f.purchaseCurrency();
    if (!base.isEmpty() && !f.xcurr2.isEmpty() && base.compare(f.xcurr2, Qt::CaseInsensitive) != 0)
        return QStringLiteral("the total is in %1 but the fare paid is in %2").arg(f.xcurr2, base);
    if (const std::optional<money::Amount> tax = f.totalTax(); tax && tax->isNegative())
        return QStringLiteral("the total %1 is less than the fare %2")
            .arg(f.xtotalprice->toString(), f.purchaseFare()->toString());
    return {};
}

// The total, and the fare paid: the equivalent where the ticket has one (the
// fare then is kept as it reads, or left empty), else the fare. The
// problem text when one of them does not convert or they disagree.
QString takeAmounts(TicketFields& f, const QString& fareText, const QString& equivText, bool haveEquiv,
                    const QString& totalText)
{
    std::optional<money::Amount> total;
    if (QString why = needAmount(QStringLiteral("total"), totalText, total); !why.isEmpty())
        return why;
    f.xtotalprice = *total;
    if (haveEquiv) {
        if (QString why = needAmount(QStringLiteral("equivalent fare"), equivText, f.xEquivamount); !why.isEmpty())
            return why;
        f.xfare = amountOf(fareText);
    } else if (QString why = needAmount(QStringLiteral("fare"), fareText, f.xfare); !why.isEmpty()) {
        return why;
    }
    return checkCurrencies(f);
}

// "(INF)" and "(CHD)" mark an infant's and a child's ticket anywhere in a receipt.
QString ageOf(const QString& text)
{
    if (text.contains(QLatin1String("(INF)")))
        return QStringLiteral("INF");
    if (text.contains(QLatin1String("(CHD)")))
        return QStringLiteral("CHD");
    return QStringLiteral("ADT");
}

// The route points of a fare calculation: each run of capital letters that
// reaches three letters gives its first three, in order, at most twelve.
QStringList routeOfFareCalculation(const QString& calc)
{
    QStringList points;
    QString run;
    for (QChar c : calc) {
        if (!IsLetterCode(QString(c))) {
            run.clear();
            continue;
        }
        run += c;
        if (run.size() == 3 && points.size() < 12)
            points.append(run);
    }
    return points;
}

} // namespace

QString layoutName(Layout layout)
{
    switch (layout) {
    case Layout::TicketDisplay:
        return QStringLiteral("ticket-display");
    case Layout::BookingMail:
        return QStringLiteral("booking-mail");
    case Layout::IssueBookingMail:
        return QStringLiteral("issue-booking-mail");
    case Layout::Receipt:
        return QStringLiteral("receipt");
    case Layout::FrenchReceipt:
        return QStringLiteral("receipt-fr");
    case Layout::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString normalizeBreaks(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 32);
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += QStringLiteral("\r\n");
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

QStringList splitLines(const QString& text)
{
    const QString t = normalizeBreaks(text);
    if (t.isEmpty())
        return {};
    QStringList lines = t.split(QStringLiteral("\r\n"));
    // A break after the last line ends it; it does not start another.
    if (t.endsWith(QStringLiteral("\r\n")))
        lines.removeLast();
    return lines;
}

namespace {

const QString kBookingMarker = QStringLiteral("We have made the following booking for you");
const QString kReceiptMarker = QStringLiteral("PASSENGER ITINERARY RECEIPT");
// The receipt as some offices print it, its last word in lower case.
const QString kLowerReceiptMarker = QStringLiteral("PASSENGER ITINERARY receipt");
const QString kFrenchMarker = QStringLiteral("ITINERAIRE DU PASSAGER");

} // namespace

Layout recognize(const QString& text)
{
    // A receipt may quote a booking and a French receipt may keep the
    // English title beside its own; the most specific marker decides.
    if (text.contains(kFrenchMarker))
        return Layout::FrenchReceipt;
    if (text.contains(kReceiptMarker) || text.contains(kLowerReceiptMarker))
        return Layout::Receipt;
    if (text.contains(kBookingMarker))
        return Layout::BookingMail;
    if (text.contains(QLatin1String("LOC-")))
        return Layout::TicketDisplay;
    return Layout::Unknown;
}

// ---------------------------------------------------------------- ticket display

TicketReading ReadTWD(const QString& text)
{
    const Layout layout = Layout::TicketDisplay;
    const QStringList lines = splitLines(text);
    if (lines.size() < 4)
        return refuse(layout, QStringLiteral("a ticket display has at least four lines, this text has %1")
                                  .arg(lines.size()));

    TicketFields f;
    f.layout = layout;
    qsizetype fareLine = -1;
    qsizetype calcLine = -1;
    bool haveIssue = false, haveDoi = false, haveLoc = false;
    QString issueDate;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& l = lines[i];
        if (l.contains(QLatin1String("FARE  ")))
            fareLine = i;
        if (const qsizetype p = l.indexOf(QLatin1String("IOI-")); p >= 0) {
            haveIssue = true;
            f.xIATANo = l.mid(p + 4, 8).trimmed();
            const qsizetype d = l.indexOf(QLatin1String("DOI-"));
            haveDoi = d >= 0;
            issueDate = haveDoi ? l.mid(d + 4, 7) : QString();
        }
        if (const qsizetype p = l.indexOf(QLatin1String("LOC-")); p >= 0) {
            haveLoc = true;
            f.xamadeuspnr = l.mid(p + 4, 6).trimmed();
            f.xcarriercode = cut(l, 5, 7).trimmed();
            f.xtktno = cut(l, 8, 23).trimmed();
        }
        if (l.contains(QLatin1String("/FC "))) {
            calcLine = i;
            break;
        }
    }

    if (!haveLoc)
        return refuse(layout, QStringLiteral("no LOC- element: the ticket number is missing"));
    if (f.xcarriercode.size() != 3 || !allDigits(f.xcarriercode))
        return refuse(layout, QStringLiteral("the airline code %1 in columns 5 to 7 of the ticket line is not three digits")
                                  .arg(quoted(f.xcarriercode)));
    if (!allDigits(f.xtktno))
        return refuse(layout, QStringLiteral("the ticket number %1 in columns 8 to 23 of the ticket line is not a number")
                                  .arg(quoted(f.xtktno)));
    if (!haveIssue || !haveDoi)
        return refuse(layout, QStringLiteral("no DOI- element on the IOI- line: the issue date is missing"));
    // DDMMMYY
    f.xissuedatex = dateOf(cut(issueDate, 1, 2), cut(issueDate, 3, 5), QStringLiteral("20") + cut(issueDate, 6, 7));
    if (!f.xissuedatex.isValid())
        return refuse(layout, QStringLiteral("the issue date %1 is not a date").arg(quoted(issueDate)));

    // The passenger is on the third line, the first coupon on the fourth;
    // a text that does not have them there is not read at shifted columns.
    const QString nameLine = lines[2];
    const qsizetype one = nameLine.indexOf(QLatin1String("1."));
    if (one < 0)
        return refuse(layout, QStringLiteral("the third line holds no passenger \"1.\""));
    f.xpaxname = nameLine.mid(one + 2, 26).trimmed();
    f.xpaxage = cut(nameLine, 32, 34).trimmed();
    if (f.xpaxname.isEmpty())
        return refuse(layout, QStringLiteral("the passenger's name is missing"));

    const QString couponLine = lines[3];
    if (couponLine.size() < 47 || couponLine[46].isSpace())
        return refuse(layout, QStringLiteral("the fourth line has no coupon status in column 47"));
    const QChar coupon = couponLine[46];
    if (QStringLiteral("OACFE").contains(coupon))
        f.xtktype = QStringLiteral("NW");
    else if (coupon == u'R')
        f.xtktype = QStringLiteral("RF");
    else if (coupon == u'V')
        f.xtktype = QStringLiteral("VO");
    else
        f.xtktype = QString(coupon);
    if (text.contains(QLatin1String("FO ")))
        f.xtktype = QStringLiteral("EX");

    // The scan ends at the fare calculation, so a fare line found comes
    // before it.
    if (fareLine < 0)
        return refuse(layout, QStringLiteral("no FARE line before the /FC line: the fare is missing"));
    if (calcLine < 0)
        return refuse(layout, QStringLiteral("no /FC line: the amounts end nowhere"));

    QString fareText, equivText, totalText;
    bool haveEquiv = false;
    for (qsizetype i = fareLine; i <= calcLine; ++i) {
        const QString& l = lines[i];
        if (l.contains(QLatin1String("FARE   "))) {
            f.xcurr1 = cut(l, 10, 12).trimmed();
            fareText = cut(l, 13, 25).trimmed();
        }
        if (l.contains(QLatin1String("EQUIV    "))) {
            haveEquiv = true;
            f.xEquivcurr = cut(l, 10, 12).trimmed();
            equivText = cut(l, 13, 25).trimmed();
        }
        if (l.contains(QLatin1String("TOTAL    "))) {
            f.xcurr2 = cut(l, 10, 12).trimmed();
            totalText = cut(l, 13, 25).trimmed();
        }
    }
    if (QString why = takeAmounts(f, fareText, equivText, haveEquiv, totalText); !why.isEmpty())
        return refuse(layout, why);

    // One route point per coupon line, from the fourth line to the fare line.
    if (fareLine >= 3) {
        for (qsizetype i = 3; i <= fareLine && f.xxroute.size() < 12; ++i) {
            if (lines[i].contains(QLatin1String("FARE ")))
                break;
            f.xxroute.append(cut(lines[i], 5, 7));
        }
    }
    return accept(std::move(f));
}

// ---------------------------------------------------------------- booking mail

namespace {

// The amounts and the agent's sign of a booking mail, read after their
// labels; the empty text, or why the mail is refused. The mail prices in
// the local currency, as its labels say. A label the mail does not print
// leaves its amount empty (never the characters at the start of the text),
// while a label followed by something that is not an amount refuses the
// mail.
QString readMailAmounts(const QString& s, TicketFields& f)
{
    f.xcurr1 = f.xcurr2 = QStringLiteral("LYD");
    const QString totalLabel = QStringLiteral("Total Price LYD ");
    const QString fareLabel = QStringLiteral("Price LYD ");
    if (const qsizetype t = s.indexOf(totalLabel); t >= 0) {
        if (QString why = needAmount(QStringLiteral("total"), firstWord(restOfLine(s, t + totalLabel.size())),
                                     f.xtotalprice);
            !why.isEmpty())
            return why + QStringLiteral(" (\"Total Price LYD\")");
    }
    // The fare's label is the tail of the total's: the first one that does
    // not belong to "Total ".
    qsizetype p = s.indexOf(fareLabel);
    while (p >= 0 && p >= 6 && s.mid(p - 6, 6) == QLatin1String("Total "))
        p = s.indexOf(fareLabel, p + 1);
    if (p >= 0) {
        if (QString why = needAmount(QStringLiteral("fare"), firstWord(restOfLine(s, p + fareLabel.size())), f.xfare);
            !why.isEmpty())
            return why + QStringLiteral(" (\"Price LYD\")");
    }
    if (QString why = checkCurrencies(f); !why.isEmpty())
        return why;
    if (const qsizetype a = s.indexOf(QLatin1String("Agent ID: ")); a >= 0)
        f.xagentname = firstWord(restOfLine(s, a + 10).left(8));
    return {};
}

// A booking reference: six capitals or digits.
bool isLocator(const QString& s)
{
    static const QRegularExpression locator(QStringLiteral("^[A-Z0-9]{6}$"));
    return locator.match(s).hasMatch();
}

} // namespace

TicketReading readBookingMail(const QString& text)
{
    const Layout layout = Layout::BookingMail;
    // The mail is read at fixed positions of the whole text, counted with
    // the CR LF breaks of the Windows clipboard whatever breaks it came with.
    const QString s = normalizeBreaks(text);
    const QStringList lines = splitLines(s);
    if (!s.contains(kBookingMarker))
        return refuse(layout, QStringLiteral("the text is not a booking confirmation"));

    TicketFields f;
    f.layout = layout;
    f.xamadeuspnr = cut(s, 64, 69);
    if (!isLocator(f.xamadeuspnr))
        return refuse(layout, QStringLiteral("positions 64 to 69 hold %1, not a booking reference")
                                  .arg(quoted(f.xamadeuspnr)));
    // A date that does not convert is left empty and the rest of the mail
    // read; the paste refuses a mail without its date (missingForPaste).
    f.xissuedatex = dateOf(cut(s, 87, 88), cut(s, 90, 92), cut(s, 94, 97));
    f.xtktype = QStringLiteral("NW");
    f.xpaxage = QStringLiteral("ADT");
    f.xpaxname = lineAt(lines, 4).trimmed();
    if (f.xpaxname.isEmpty())
        return refuse(layout, QStringLiteral("the fifth line, the passenger's name, is empty"));

    if (QString why = readMailAmounts(s, f); !why.isEmpty())
        return refuse(layout, why);

    // "ETKT" (or "ELFT") with the airline code, a blank and the ticket
    // number; a mail without one (a booking not ticketed yet) leaves both
    // empty.
    static const QRegularExpression etkt(QStringLiteral("ETKT(\\d{3}) (\\d{1,10})"));
    static const QRegularExpression elft(QStringLiteral("ELFT(\\d{3}) (\\d{1,10})"));
    QRegularExpressionMatch m = etkt.match(s);
    if (!m.hasMatch())
        m = elft.match(s);
    if (m.hasMatch()) {
        f.xcarriercode = m.captured(1);
        f.xtktno = m.captured(2);
    }
    return accept(std::move(f));
}

namespace {

// Characters `from` to `to` of a whole text, stopping at the end of their
// line.
QString cutInLine(const QString& s, int from, int to)
{
    const QString part = cut(s, from, to);
    const qsizetype end = part.indexOf(u'\r');
    return end < 0 ? part : part.left(end);
}

// A date printed as day, month and year with blanks, dashes, slashes or
// points between them ("15/01/2024", "15 Jan 2024", "5-JAN-2024"): the
// month a number or an abbreviation, the year four digits. Invalid for
// anything else.
QDate dateOfText(const QString& text)
{
    static const QRegularExpression parts(QStringLiteral("^(\\d{1,2})[ ./-]+([0-9]{1,2}|[A-Za-z]{3})[ ./-]+(\\d{4})$"));
    const QRegularExpressionMatch m = parts.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QString month = m.captured(2);
    const int number = month[0].isDigit() ? month.toInt() : monthNumber(month, false);
    return QDate(m.captured(3).toInt(), number, m.captured(1).toInt());
}

} // namespace

TicketReading readIssueBookingMail(const QString& text)
{
    const Layout layout = Layout::IssueBookingMail;
    // Positions of the whole text with CR LF breaks, as for the other mail.
    const QString s = normalizeBreaks(text);
    if (!s.contains(kBookingMarker))
        return refuse(layout, QStringLiteral("the text is not a booking confirmation"));

    TicketFields f;
    f.layout = layout;
    // The carrier's own record locator; this mail gives no other booking
    // reference.
    f.xcarrierpnr = cutInLine(s, 115, 120);
    if (!isLocator(f.xcarrierpnr))
        return refuse(layout, QStringLiteral("positions 115 to 120 hold %1, not a booking reference")
                                  .arg(quoted(f.xcarrierpnr)));
    // A date that does not convert is left empty; the paste refuses the
    // mail then (missingForPaste).
    f.xissuedatex = dateOfText(cutInLine(s, 138, 148));
    f.xpaxname = cutInLine(s, 222, 244).trimmed();
    if (f.xpaxname.isEmpty())
        return refuse(layout, QStringLiteral("positions 222 to 244, the passenger's name, are empty"));

    if (QString why = readMailAmounts(s, f); !why.isEmpty())
        return refuse(layout, why);

    // The ticket number after "ETKT", its airline code and a blank; the
    // airline, the status and the passenger type are the operator's to
    // give, as this mail does not print them where they can be read.
    static const QRegularExpression etkt(QStringLiteral("ETKT\\d{3} "));
    if (const QRegularExpressionMatch m = etkt.match(s); m.hasMatch())
        f.xtktno = cutInLine(s, int(m.capturedStart()) + 9, int(m.capturedStart()) + 18).trimmed();
    return accept(std::move(f));
}

// ---------------------------------------------------------------- receipts

namespace {

// The labels of a receipt, and where its values stand after them (offsets
// from the label's first character).
struct ReceiptLabels {
    Layout layout;
    bool french;
    QString date;
    QString name;
    QString iata;
    QString phone;
    QString ticket;
    QString rate;
    int rateAt;
    QString booking;
    int pnrAt, symbolAt, carrierPnrAt;
    QString fare, equiv, total, calc;
    QString header, end, arrival;
};

const ReceiptLabels& englishLabels()
{
    static const ReceiptLabels l{
        Layout::Receipt, false,
        QStringLiteral("  DATE: "), QStringLiteral("NAME: "), QStringLiteral("IATA       : "),
        QStringLiteral("TELEPHONE  : "), QStringLiteral("TICKET NUMBER                          : "),
        QStringLiteral("EXCHANGE RATE : "), 16,
        QStringLiteral("BOOKING REF : AMADEUS: "), 23, 40, 43,
        QStringLiteral("AIR FARE           : "), QStringLiteral("EQUIV FARE PAID    : "),
        QStringLiteral("TOTAL              : "), QStringLiteral("FARE CALCULATION   :"),
        QStringLiteral("FROM /TO "), QStringLiteral("AT CHECK-IN,"), QStringLiteral("ARRIVAL TIME:")};
    return l;
}

const ReceiptLabels& frenchLabels()
{
    static const ReceiptLabels l{
        Layout::FrenchReceipt, true,
        QStringLiteral("DATE: "), QStringLiteral("NOM: "), QStringLiteral("IATA       : "),
        QStringLiteral("TELEPHONE  : "), QStringLiteral("NUMERO DE BILLET                       : "),
        QStringLiteral("TAUX DE'CHANGE "), 15,
        QStringLiteral("REFERENCE DU DOSSIER : "), 32, 49, 52,
        QStringLiteral("TARIF AERIEN       : "), QStringLiteral("TARIF EQUIVALENT   : "),
        QStringLiteral("TOTAL              : "), QStringLiteral("CALCUL DU TARIF    :"),
        QStringLiteral("DE /A "), QStringLiteral("ENREGISTREMENT, "), QStringLiteral("HEURE D")};
    return l;
}

// The fare calculation that starts after the label on line `i` and may run
// on over the next two lines up to "NUC". A continuation line stands under
// the calculation (from column 22) as the system prints it, or wherever its
// text starts when the blanks before it were lost in the copy: it is read
// from its first character either way.
QString fareCalculation(const QStringList& lines, qsizetype i, qsizetype after)
{
    auto continued = [](const QString& line) {
        qsizetype start = 0;
        while (start < line.size() && line[start].isSpace())
            ++start;
        return line.mid(start);
    };
    const QString first = lineAt(lines, i).mid(after);
    if (const qsizetype n = first.indexOf(QLatin1String("NUC")); n >= 0)
        return first.left(n);
    const QString second = continued(lineAt(lines, i + 1));
    if (const qsizetype n = second.indexOf(QLatin1String("NUC")); n >= 0)
        return first + QLatin1Char(' ') + second.left(n);
    const QString third = continued(lineAt(lines, i + 2));
    if (const qsizetype n = third.indexOf(QLatin1String("NUC")); n >= 0)
        return first + QLatin1Char(' ') + second + QLatin1Char(' ') + third.left(n);
    return {};
}

// The flights between the header and the check-in note: each long line is
// a departure or, with the arrival label, an arrival; the short lines under
// it name the airport and the terminal.
QList<Segment> segmentsOf(const QStringList& lines, qsizetype from, qsizetype to, const QString& arrivalLabel)
{
    auto isShort = [&](const QString& l) { return l.size() < 42 && !l.contains(arrivalLabel); };
    const QString terminal = QStringLiteral("TERMINAL:");
    // The airport name and the terminal stand on the short lines right under
    // a flight line, in either order.
    auto underLine = [&](const QString& next, const QString& after, QString& airport, QString& term) {
        for (const QString& l : {next, after}) {
            if (!isShort(l))
                break;
            if (l.contains(terminal))
                term = (term + QLatin1Char(' ') + cut(l, 11, 11)).trimmed();
            else
                airport = (airport + QLatin1Char(' ') + cut(l, 1, 15)).trimmed();
        }
    };
    QList<Segment> segments;
    int departures = 0, arrivals = 0;
    auto slot = [&](int n) -> Segment& {
        while (segments.size() < n)
            segments.append(Segment());
        return segments[n - 1];
    };
    for (qsizetype i = from; i <= to; ++i) {
        const QString& l = lineAt(lines, i);
        const QString next = lineAt(lines, i + 1);
        const QString after = lineAt(lines, i + 2);
        if (l.size() <= 70)
            continue;
        if (!l.contains(arrivalLabel)) {
            if (departures == 12)
                continue;
            Segment& s = slot(++departures);
            s.cityFrom = cut(l, 1, 15).trimmed();
            underLine(next, after, s.airportFrom, s.terminalFrom);
            s.flight = cut(l, 21, 24);
            s.bookingClass = cut(l, 26, 26);
            s.departureDate = cut(l, 29, 33);
            s.departureTime = cut(l, 36, 39);
            s.fareBasis = cut(l, 45, 53).trimmed();
            s.notValidBefore = cut(l, 59, 63).trimmed();
            s.notValidAfter = cut(l, 65, 69).trimmed();
            s.baggage = cut(l, 71, 73).trimmed();
            s.status = cut(l, 76, 77);
        } else {
            if (arrivals == 12)
                continue;
            Segment& s = slot(++arrivals);
            s.cityTo = cut(l, 1, 15).trimmed();
            s.arrivalTime = cut(l, 49, 52);
            s.arrivalDate = cut(l, 70, 74);
            underLine(next, after, s.airportTo, s.terminalTo);
        }
    }
    return segments;
}

TicketReading readReceiptWith(const QString& text, const ReceiptLabels& L)
{
    const Layout layout = L.layout;
    const QStringList lines = splitLines(text);
    TicketFields f;
    f.layout = layout;

    bool haveTicket = false;
    QString dateText;
    bool haveDate = false;
    QString fareText, equivText, totalText;
    bool haveFare = false, haveEquiv = false, haveTotal = false;
    qsizetype header = -1, end = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& l = lines[i];
        // A value runs to the end of its line, the last character included
        // also when its label starts the line.
        auto at = [&](const QString& label) { return l.indexOf(label); };
        if (const qsizetype p = at(L.date); p >= 0) {
            haveDate = true;
            dateText = l.mid(p + L.date.size()).trimmed();
        }
        if (const qsizetype p = at(L.name); p >= 0)
            f.xpaxname = l.mid(p + L.name.size()).trimmed();
        if (const qsizetype p = at(L.iata); p >= 0)
            f.xIATANo = l.mid(p + 13).trimmed();
        if (const qsizetype p = at(L.phone); p >= 0)
            f.xphoneno = l.mid(p + 13).trimmed();
        if (const qsizetype p = at(L.ticket); p >= 0) {
            haveTicket = true;
            f.xcarriercode = l.mid(p + 46, 3).trimmed();
            f.xtktno = firstWord(l.mid(p + 50));
        }
        if (const qsizetype p = at(L.rate); p >= 0)
            f.xrate = l.mid(p + L.rateAt, 7).trimmed();
        if (const qsizetype p = at(L.booking); p >= 0) {
            f.xamadeuspnr = l.mid(p + L.pnrAt, 6).trimmed();
            f.xcarrierSymbole = l.mid(p + L.symbolAt, 2).trimmed();
            f.xcarrierpnr = l.mid(p + L.carrierPnrAt, 6).trimmed();
        }
        // The currency right after the label, the amount after it.
        auto money = [&](const QString& label, QString& curr, QString& amount, bool& found) {
            if (const qsizetype p = at(label); p >= 0) {
                found = true;
                curr = l.mid(p + 21, 3).trimmed();
                amount = firstWord(l.mid(p + 24));
            }
        };
        money(L.fare, f.xcurr1, fareText, haveFare);
        money(L.equiv, f.xEquivcurr, equivText, haveEquiv);
        money(L.total, f.xcurr2, totalText, haveTotal);
        if (const qsizetype p = at(L.calc); p >= 0)
            f.xxroute = routeOfFareCalculation(fareCalculation(lines, i, p + L.calc.size()));
        if (at(L.header) >= 0)
            header = i;
        if (at(L.end) >= 0)
            end = i - 2;
    }

    if (!haveTicket)
        return refuse(layout, QStringLiteral("no %1 line: the ticket number is missing").arg(quoted(L.ticket.simplified())));
    if (f.xcarriercode.size() != 3 || !allDigits(f.xcarriercode))
        return refuse(layout, QStringLiteral("the airline code %1 of the ticket number is not three digits")
                                  .arg(quoted(f.xcarriercode)));
    if (f.xtktno.isEmpty())
        return refuse(layout, QStringLiteral("the ticket number is missing"));
    if (!haveDate)
        return refuse(layout, QStringLiteral("no %1 line: the issue date is missing").arg(quoted(L.date.simplified())));
    f.xissuedatex = dateOf(cut(dateText, 1, 2), cut(dateText, 4, 6), cut(dateText, 8, 11), L.french);
    if (!f.xissuedatex.isValid())
        return refuse(layout, QStringLiteral("the issue date %1 is not a date").arg(quoted(dateText)));

    if (QString why = takeAmounts(f, fareText, equivText, haveEquiv, totalText); !why.isEmpty())
        return refuse(layout, why);

    if (end >= 0)
        f.segments = segmentsOf(lines, std::max<qsizetype>(header, 0) + 2, end, L.arrival);
    f.xtktype = QStringLiteral("NW");
    f.xpaxage = ageOf(text);
    return accept(std::move(f));
}

} // namespace

TicketReading readReceipt(const QString& text)
{
    if (!text.contains(kReceiptMarker) && !text.contains(kLowerReceiptMarker))
        return refuse(Layout::Receipt, QStringLiteral("the text is not a passenger itinerary receipt"));
    return readReceiptWith(text, englishLabels());
}

TicketReading readFrenchReceipt(const QString& text)
{
    if (!text.contains(kFrenchMarker))
        return refuse(Layout::FrenchReceipt, QStringLiteral("the text is not an itinerary receipt (ITINERAIRE DU PASSAGER)"));
    return readReceiptWith(text, frenchLabels());
}

// ---------------------------------------------------------------- dispatch

Layout recognizeIssue(const QString& text)
{
    // The issue form takes its own booking mail over a receipt, and the
    // French receipt over the English one: the last of these three it finds.
    if (text.contains(kBookingMarker))
        return Layout::IssueBookingMail;
    if (text.contains(kFrenchMarker))
        return Layout::FrenchReceipt;
    if (text.contains(kReceiptMarker) || text.contains(kLowerReceiptMarker))
        return Layout::Receipt;
    if (text.contains(QLatin1String("LOC-")))
        return Layout::TicketDisplay;
    return Layout::Unknown;
}

namespace {

// Reads a text with the reader of the layout it was taken for: the e-mail
// layouts only, or a ticket display too.
TicketReading readAs(Layout layout, const QString& text, bool displayToo)
{
    switch (layout) {
    case Layout::FrenchReceipt:
        return readFrenchReceipt(text);
    case Layout::Receipt:
        return readReceipt(text);
    case Layout::BookingMail:
        return readBookingMail(text);
    case Layout::IssueBookingMail:
        return readIssueBookingMail(text);
    case Layout::TicketDisplay:
        if (displayToo)
            return ReadTWD(text);
        break;
    case Layout::Unknown:
        break;
    }
    if (!displayToo)
        return refuse(Layout::Unknown, QStringLiteral("not an e-ticket receipt or a booking mail"));
    return refuse(Layout::Unknown, text.trimmed().isEmpty()
                                       ? QStringLiteral("the clipboard holds no text")
                                       : QStringLiteral("not a ticket display, an e-ticket receipt or a booking mail"));
}

} // namespace

TicketReading ReadEmailTicket3(const QString& text) { return readAs(recognize(text), text, false); }

TicketReading readTicketText(const QString& text) { return readAs(recognize(text), text, true); }

TicketReading readTicketText(const QByteArray& utf8)
{
    return readTicketText(QString::fromUtf8(utf8));
}

TicketReading ReadEmailTicket(const QString& text) { return readAs(recognizeIssue(text), text, false); }

TicketReading readIssueTicketText(const QString& text) { return readAs(recognizeIssue(text), text, true); }

QString missingForPaste(const TicketFields& f)
{
    if (!f.xissuedatex.isValid())
        return QStringLiteral("the issue date is missing or not a date");
    if (!f.purchaseFare())
        return QStringLiteral("the fare is missing");
    if (!f.xtotalprice)
        return QStringLiteral("the total is missing");
    return {};
}

// ---------------------------------------------------------------- the form's boxes

QString routeText(const QStringList& points)
{
    QStringList twelve = points.mid(0, 12);
    while (twelve.size() < 12)
        twelve.append(QString());
    QString route = twelve.join(QLatin1Char('-'));
    route.replace(QStringLiteral("--"), QString());
    if (route.size() % 2 == 0)
        route.chop(1);
    if (route == QLatin1String("-"))
        route.clear();
    return route;
}

bool IsLetterCode(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.size() > 1 && t.startsWith(u'0'))
        return false;
    for (QChar c : text)
        if (c < u'A' || c > u'Z')
            return false;
    return true;
}

namespace {

// Only "a" to "z" change, as the route boxes upper-case.
QString asciiUpper(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

} // namespace

QList<BoxFill> pasteBoxes(const TicketFields& f, int places, const QString& staffSign)
{
    QList<BoxFill> boxes;
    auto text = [&](const char* box, const QString& value) {
        boxes.append(BoxFill{QString::fromLatin1(box), value, Fill::Text});
    };
    auto item = [&](const char* box, const QString& value) {
        boxes.append(BoxFill{QString::fromLatin1(box), value, Fill::ListItem});
    };
    QStringList route;
    for (int k = 0; k < 12; ++k) {
        route.append(asciiUpper(f.xxroute.value(k)));
        boxes.append(BoxFill{QStringLiteral("xR%1").arg(k + 1), route.last(), Fill::Text});
    }
    text("dtp1", f.xissuedatex.toString(QStringLiteral("dd/MM/yyyy")));
    text("cbbstatus", f.xtktype);
    text("edtcarrier", f.xcarriercode);
    text("edtdocno", f.xtktno);
    text("edtrefno", f.xamadeuspnr);
    text("cbbpaxgae", f.xpaxage);
    text("edtPaxname", f.xpaxname);
    text("edtdescription", routeText(route));
    text("cbbusersign", staffSign);
    auto amount = [places](const std::optional<money::Amount>& a, bool grouped) {
        return a ? a->rounded(places).formatted(grouped) : QString();
    };
    text("CE1", amount(f.purchaseFare(), false));
    item("cbbxcurr", f.purchaseCurrency());
    item("EE8", f.purchaseCurrency());
    text("AdvEdit1", amount(f.xtotalprice, true));
    const QString tax = amount(f.totalTax(), false);
    text("CE14", tax);
    text("xe4", tax);
    text("xe6", tax);
    return boxes;
}

} // namespace tickets
