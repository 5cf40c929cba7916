/*
 * Turns a NotePrintData into a document of two copies and sends it to the printer. notePrint fills
 * in what comes from the company settings, the caller adds the note's own values, and printNote
 * passes the result through noteReport, render and printDirect. noteReport describes the frame and
 * gives body as the drawer of the copies, so both show the same content. The audit row comes last,
 * once the print has succeeded.
 */
#include "settlements/NotePrint.h"

#include "platform/report/DocumentReport.h"
#include "platform/report/Output.h"
#include "settlements/core/NoteRegister.h"
#include "shell/core/Audit.h"

namespace settlements {

namespace {

void body(vrep::Band& b, const NotePrintData& n)
{
    const double w = b.width();
    vrep::Style caption;
    caption.size = 12;
    caption.bold = true;
    vrep::Style value = caption;
    value.family = QStringLiteral("Times New Roman");
    value.borders = vrep::BottomBorder;
    vrep::Style title = value;
    title.size = 16;
    title.align = Qt::AlignHCenter;
    title.borders = vrep::BoxBorder;

    // Starts below what the band already holds. Everything after is placed relative to y, so the
    // cancelled mark pushes the whole note down by 9.
    double y = b.height() + 2;
    if (n.cancelled) {
        vrep::Style mark = title;
        mark.color = Qt::red;
        mark.borders = vrep::NoBorder;
        b.text(QRectF(w / 2 - 20, y, 40, 8), cancelledWord(), mark);
        y += 9;
    }
    b.text(QRectF(w / 2 - 35, y, 70, 8), noteTitle(n.kind) + QLatin1Char(' ') + vrep::ltr(n.number), title);
    b.text(QRectF(w - 60, y, 18, 7), QStringLiteral("التاريخ"), caption);
    b.text(QRectF(w - 42, y, 39, 7), vrep::ltr(n.date.toString(QStringLiteral("dd/MM/yyyy"))), value);
    // Steps down before drawing, so after a call y is still the top of the row just drawn; the 11
    // added after the last row leaves 4 below its height of 7.
    auto row = [&](const QString& cap, const QString& text) {
        y += 9;
        b.text(QRectF(3, y, 28, 7), cap, caption);
        b.text(QRectF(31, y, w - 34, 7), text, value);
    };
    y += 2;
    row(QStringLiteral("اسم الجهـة"), n.partyNo + QStringLiteral(" - ") + n.partyName + QStringLiteral(" - ") + n.account);
    if (n.kind == NoteKind::Debit)
        row(QStringLiteral("الاســـم"), n.partyName);
    // At the note currency's places, without grouping, as the amount box shows it.
    row(QStringLiteral("القيمة"), vrep::ltr(n.amount.format(money::formatOf(n.amount.places()))));
    row(QStringLiteral("بالحروف"), n.words);
    row(QStringLiteral("وذلك عن"), n.statement);
    y += 11;
    b.text(QRectF(w / 2 - 40, y, 80, 6), QStringLiteral("الادارة الماليــــــة"), caption);
    b.text(QRectF(w / 2 - 40, y + 6, 80, 6), n.operatorLine, caption);
    vrep::Style stamp = caption;
    stamp.size = 9;
    stamp.bold = false;
    if (n.printedAt.isValid())
        b.text(QRectF(w / 2 - 40, y + 12, 80, 5),
               vrep::ltr(n.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))), stamp);
    b.text(QRectF(3, y + 6, 40, 6), QStringLiteral("نسخة"), caption);
    // Covers the time line, which ends at y + 17. From a band 40 high, a credit note without the
    // mark ends with y at 91 and a height of 109; a debit note's extra row makes it 118, and the
    // mark adds 9 to either.
    b.setHeight(y + 18);
}

} // namespace

QString noteTitle(NoteKind kind)
{
    return kind == NoteKind::Credit ? QStringLiteral("اشعار دائن") : QStringLiteral("اشعار مدين");
}

NotePrintData notePrint(const core::Context& ctx, NoteKind kind)
{
    const core::CompanySettings& s = ctx.settings;
    NotePrintData n;
    n.kind = kind;
    n.arabicLines = {s.GenAT1, s.GenAT2, s.GenAT3, s.GenAT4};
    n.arabicFonts = {s.GenAF1, s.GenAF2, s.GenAF3, s.GenAF4};
    n.englishLines = {s.GenET1, s.GenET2, s.GenET3, s.GenET4};
    n.englishFonts = {s.GenEF1, s.GenEF2, s.GenEF3, s.GenEF4};
    n.office = s.PrnOfficeName;
    n.footer = s.PrnOfficeFooter;
    n.logo = vrep::logoFile({QStringLiteral("C:\\logo.bmp")});
    n.auditOperation = kind == NoteKind::Credit ? QStringLiteral("طباعة اشعار دائن") : QStringLiteral("طباعة اشعار مدين");
    return n;
}

vrep::Report noteReport(const NotePrintData& n)
{
    static const double sizes[] = {16, 12, 8, 6};
    vrep::DocumentFrame f;
    f.title = noteTitle(n.kind) + QLatin1Char(' ') + n.number;
    for (int i = 0; i < 4; ++i) {
        f.letterhead.arabic.append({n.arabicLines.value(i), n.arabicFonts.value(i), sizes[i], i > 0});
        f.letterhead.english.append({n.englishLines.value(i), n.englishFonts.value(i), sizes[i], i < 3});
    }
    f.letterhead.logo = n.logo;
    f.letterhead.logoHeight = 25;
    f.letterhead.office = n.office;
    f.footer = n.footer;
    f.copies = 2;
    f.boxed = true;
    // The lambda keeps its own copy of the note, so drawing does not depend on the caller's object
    // still existing.
    f.copyBody = [n](vrep::Band& b, int) { body(b, n); };
    return vrep::documentReport(f);
}

bool printNote(const core::Context& ctx, NotePrintData n)
{
    // Stamps only this function's copy: a caller that tries again after a failure with no time set
    // gets the time of the new attempt.
    if (!n.printedAt.isValid())
        n.printedAt = ctx.workstationNow();
    if (!vrep::printDirect(vrep::render(noteReport(n))))
        return false;
    core::WriteTrace(ctx, n.auditOperation, n.number, n.partyName, n.amount.toString(), QStringLiteral("0"));
    return true;
}

} // namespace settlements
