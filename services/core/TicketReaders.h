// Readers of the ticket texts an operator pastes into the service
// registration form: the reservation system's ticket display, a carrier's
// booking confirmation mail, and the English and French itinerary receipts
// of an e-ticket. Each reader is a plain function from the pasted text to a
// fresh set of fields; nothing here touches a window or the database.
//
// A paste goes like this:
//
//     const tickets::TicketReading r = tickets::readTicketText(clipboardText);
//     const QString why = r ? tickets::missingForPaste(*r.fields) : r.problem;
//     if (!why.isEmpty()) {              // nothing is written into the form
//         vui::messageDlg(tickets::kUnreadableMessage + why, vui::MsgType::Warning, vui::mbOK);
//         return;
//     }
//     ... clear the form ...
//     const QString sign = tickets::staffSignForAgent(ops, r.fields->xagentname);   // TicketPaste.h
//     for (const tickets::BoxFill& b : tickets::pasteBoxes(*r.fields, MF->context().places, sign))
//         set the box named b.box: its text, or for Fill::ListItem the item
//         equal to b.text ignoring case (none when no item is);
//     ... then the form's own steps: customer emptied, the vendor by
//     tickets::vendorByIata(ctx, r.fields->xIATANo), default commissions,
//     pricing ...
//
// Every reading starts from empty fields and either gives all of them or
// none: a text that is not laid out as its reader expects, or whose amounts
// do not convert, is refused with the reason, so a paste never fills some
// boxes from shifted columns nor keeps values of an earlier paste. The
// booking mail alone is read label by label: a label it does not print
// leaves its field empty, and an issue date that does not convert leaves
// the date empty, the rest of the mail read; the forms' pastes then refuse
// a reading without its date, fare or total (missingForPaste) before any
// box is written.
#pragma once

#include "shell/core/Money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tickets {

enum class Layout {
    Unknown,
    TicketDisplay,   // the reservation system's ticket display (fixed columns, "LOC-", "IOI-", "/FC ")
    BookingMail,     // a carrier's booking confirmation mail, read at fixed positions
    IssueBookingMail,  // the same mail as the ticket-issue form reads it, at its own positions
    Receipt,         // the English passenger itinerary receipt of an e-ticket
    FrenchReceipt,   // its French version
};

// "ticket-display", "booking-mail", "issue-booking-mail", "receipt",
// "receipt-fr"; "unknown".
QString layoutName(Layout layout);

// One flight of a receipt. Departures and arrivals are listed separately on
// the receipt; the n-th of each make flight n.
struct Segment {
    QString cityFrom;
    QString airportFrom;
    QString terminalFrom;
    QString flight;          // 4 characters
    QString bookingClass;    // 1 character
    QString departureDate;   // "20JAN"
    QString departureTime;   // "0830"
    QString fareBasis;
    QString notValidBefore;
    QString notValidAfter;
    QString baggage;
    QString status;          // "OK"
    QString cityTo;
    QString airportTo;
    QString terminalTo;
    QString arrivalTime;
    QString arrivalDate;
};

// What a reader found. Names of the form's paste fields are kept where the
// field is one of them.
struct TicketFields {
    Layout layout = Layout::Unknown;

    QDate xissuedatex;          // issue date
    QString xtktype;            // status: "NW", "EX", "RF", "VO", or an unmapped coupon letter
    QString xcarriercode;       // the airline's three-digit ticketing code
    QString xtktno;             // ticket number without the airline code
    QString xamadeuspnr;        // booking reference
    QString xpaxname;
    QString xpaxage;            // "ADT", "CHD" or "INF"
    QString xIATANo;            // IATA number of the issuing agent; finds the vendor

    // Base fare, and the fare in the currency paid when the ticket shows
    // one. A base fare not printed as a number (an inclusive-tour "IT") is
    // empty; the equivalent fare then stands in for it.
    QString xcurr1;
    std::optional<money::Amount> xfare;
    QString xEquivcurr;
    std::optional<money::Amount> xEquivamount;
    QString xcurr2;             // currency of the total
    std::optional<money::Amount> xtotalprice;   // none when the text prints no total

    QStringList xxroute;        // route points in travel order, at most 12

    // Receipts only.
    QString xcarrierSymbole;    // two-letter airline code
    QString xcarrierpnr;        // the airline's own record locator (also the issue form's booking mail)
    QString xphoneno;
    QString xrate;              // exchange rate as printed
    QList<Segment> segments;    // at most 12

    // Booking mail only: the agent's sign in the carrier's system, from
    // which the paste finds the issuing staff member (staffSignForAgent).
    QString xagentname;

    // The fare the service is bought at: the equivalent fare when the
    // ticket shows one, else the base fare (none when neither is printed);
    // and its currency.
    std::optional<money::Amount> purchaseFare() const { return xEquivamount ? xEquivamount : xfare; }
    QString purchaseCurrency() const { return xEquivamount ? xEquivcurr : xcurr1; }
    // The ticket's taxes: the total less the purchase fare; none unless
    // both are printed, so a missing fare never turns the whole total into
    // taxes.
    std::optional<money::Amount> totalTax() const
    {
        const std::optional<money::Amount> fare = purchaseFare();
        if (!fare || !xtotalprice)
            return std::nullopt;
        return *xtotalprice - *fare;
    }
};

// The outcome of one reading: the fields, or nothing and the reason.
struct TicketReading {
    Layout layout = Layout::Unknown;     // the layout the text was taken for
    std::optional<TicketFields> fields;  // empty when the text cannot be read
    QString problem;                     // why, when it cannot (English, for the log and the message)

    explicit operator bool() const { return fields.has_value(); }
};

// Shown before `problem` when a paste is refused.
extern const QString kUnreadableMessage;

// The pasted text as the original read positions in it: a leading byte
// order mark dropped and every line break (CR LF, LF or a lone CR) written
// as CR LF, the breaks that the Windows clipboard held.
QString normalizeBreaks(const QString& text);
// The text's lines without their break characters.
QStringList splitLines(const QString& text);

// Which layout a pasted text is, by its markers: the French receipt
// "ITINERAIRE DU PASSAGER", the English one "PASSENGER ITINERARY RECEIPT"
// (or "PASSENGER ITINERARY receipt"),
// the booking mail "We have made the following booking for you", a ticket
// display by its "LOC-" element; Unknown otherwise.
Layout recognize(const QString& text);

// The readers. Each takes the text as pasted; line breaks of any kind.
// The receipt reader takes a receipt under either of its titles,
// "PASSENGER ITINERARY RECEIPT" or "PASSENGER ITINERARY receipt".
// The reservation system's ticket display.
TicketReading ReadTWD(const QString& text);
// The e-mail layouts, each by its marker: the booking mail (layout A), the
// English receipt (B) and the French receipt (C).
TicketReading readBookingMail(const QString& text);
TicketReading readReceipt(const QString& text);
TicketReading readFrenchReceipt(const QString& text);
// An e-mail text of any of the three layouts, read by its own reader; a
// text of none of them is refused.
TicketReading ReadEmailTicket3(const QString& text);

// Recognises the layout and reads the text with its reader (the e-mail
// layouts through ReadEmailTicket3, a display through ReadTWD); a text of no
// known layout is refused. The registration form pastes through it.
TicketReading readTicketText(const QString& text);
// The clipboard's bytes, UTF-8.
TicketReading readTicketText(const QByteArray& utf8);

// The ticket-issue form's readings. Its booking mail is laid out otherwise
// than the registration form's, and is read at its own positions, in this
// order: the carrier's record locator (positions 115 to 120, refused when
// it is no locator), the issue date (138 to 148: day, month and year, the
// month a number or an abbreviation; left empty when it is no date), the
// passenger (222 to 244, trimmed, refused when empty), the total and the
// fare after their "LYD" labels as in the other mail (their currency LYD),
// the agent's sign, and the ticket number (the ten characters after "ETKT",
// the airline code and a blank). It gives no airline code, status,
// passenger type or booking reference: the operator fills those.
TicketReading readIssueBookingMail(const QString& text);
// The issue form's layout of a text: its booking mail when the text holds
// the mail's marker, else the French receipt, else the English receipt
// under either title, else a ticket display by its "LOC-" element.
Layout recognizeIssue(const QString& text);
// The issue form's e-mail reader: the receipts and its own booking mail.
TicketReading ReadEmailTicket(const QString& text);
// What the issue form's paste reads: its e-mail layouts through
// ReadEmailTicket, a display through ReadTWD; a text of no known layout is
// refused.
TicketReading readIssueTicketText(const QString& text);

// Why a reading cannot be pasted into a form although its reader took it:
// a booking mail leaves a date that is no date, a fare or a total it does
// not print empty, and the forms refuse such a text whole rather than
// fill a total of 0 or keep the date they show. Empty when it can be.
QString missingForPaste(const TicketFields& fields);

// The route as one text: the twelve route boxes joined with "-" (empty
// boxes included), every "--" removed in one pass from the left, the last
// character dropped when the length is even, and a lone "-" made empty.
// Three-letter codes in the first boxes give "TIP-IST-TIP".
QString routeText(const QStringList& points);

// Whether a text is a run of capital letters A to Z: false for a text that
// is empty when trimmed or that begins with "0" and is longer than one
// character; a blank anywhere makes it false. The route of a fare
// calculation is read with it one character at a time.
bool IsLetterCode(const QString& text);

// How a box takes its value.
enum class Fill {
    Text,      // the text as it stands
    ListItem,  // the item of the box's list equal to the text, ignoring case; none when no item is
};

struct BoxFill {
    QString box;   // the box's name on the registration form
    QString text;
    Fill fill = Fill::Text;
};

// The registration form's boxes that a reading fills, in the order the
// paste writes them: the twelve route boxes xR1..xR12 (upper case, empty
// ones included), the date dtp1 ("dd/MM/yyyy"), cbbstatus, edtcarrier,
// edtdocno, edtrefno, cbbpaxgae, edtPaxname, edtdescription (the route
// text), the purchase fare CE1 and its currency cbbxcurr with its mirror EE8,
// the total AdvEdit1 (grouped), the taxes CE14, xe4 and xe6, and the issuing
// staff sign cbbusersign (`staffSign`, found for a booking mail by
// staffSignForAgent; empty otherwise). Amounts are written at `places`
// decimals; an amount the text does not give, and the date, are written
// empty.
QList<BoxFill> pasteBoxes(const TicketFields& fields, int places, const QString& staffSign = {});

} // namespace tickets
