// The frame of the program's printed documents (journal vouchers, receipt
// and payment vouchers, invoices), beside the list reports' frame: the
// company's letterhead (its Arabic header lines at the reading start, its
// English lines at the other side, each in its own font, the logo between
// them and the office's name under them), the document's own heading, its
// ruled lines, what closes it (totals, the amount in words, signatures) and
// the footer; once per page, or twice on each page, one copy above the
// other, for the vouchers that hand one copy over and keep the other.
// Preview, PDF and printing are the report layer's (Output.h).
#pragma once

#include "platform/report/Report.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vrep {

// A header line in the font the company chose for it (empty: the report's).
struct LetterLine {
    QString text;
    QString font{};
    double size = 0;   // points; 0: the report's
    bool bold = true;
};

struct Letterhead {
    QList<LetterLine> arabic{};    // at the reading start
    QList<LetterLine> english{};   // at the other side, read left to right
    QByteArray logo{};             // between them; empty: its place stays empty
    Qt::AspectRatioMode logoMode = Qt::KeepAspectRatio;
    double logoHeight = 20;        // mm
    QString office{};              // a centred line under them
};

// The logo among `windowsPaths` ("C:\logo.bmp", "C:\logo.png"), found
// through the program's "C:" folder: the last one that exists wins, as a
// later file replaces an earlier one. Empty when none exists.
QByteArray logoFile(const QStringList& windowsPaths);

struct DocumentFrame {
    QString title{};               // the document's name (PDF title, print job)
    Letterhead letterhead{};
    QString footer{};              // centred at the foot of each copy
    int copies = 1;                // 1, or 2 on each page (a short document)
    // With one copy on a page: the whole document this many times, each
    // copy from a new page with its own closing (a receipt handed over in
    // several copies).
    int repeat = 1;
    bool landscape = false;
    bool leftToRight = false;      // an English document

    // The document's own parts. `heading` goes under the letterhead on every
    // page (title, number, date, party); the lines are ruled rows under
    // their shaded headings (none: no table); `closing` follows the last
    // line (totals, amount in words, signatures).
    std::function<void(Band&)> heading{};
    Columns columns{};
    QList<Cell> headings{};
    int rowCount = 0;
    std::function<QList<Cell>(int row)> row{};
    std::function<void(Band&)> closing{};

    // With two copies on a page whose copies differ (a voucher's office copy
    // adds the box and the entry): the document's own part of each copy,
    // drawn under the letterhead in place of `heading`; `copy` is 0 for the
    // copy handed over and 1 for the one the office keeps.
    std::function<void(Band&, int copy)> copyBody{};
    bool boxed = false;            // each copy in a ruled box
};

// The amount in words in a ruled box under its caption: "فقط ... لا غير".
void amountInWords(Band& band, const QString& caption, const QString& words);

Report documentReport(const DocumentFrame& frame);

} // namespace vrep
