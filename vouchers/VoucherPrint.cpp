/*
 * Builds a voucher's printed report from a VoucherData and sends it to the printer or a preview. A
 * caller starts from the receipt or the payment factory, which fills company texts and captions,
 * then adds the voucher's own values. Both output paths go through the report overload that takes
 * a context, which stamps the print time before handing on to the layout. The layout draws the
 * same body twice, once per copy, with a flag for the office one. The two paths differ in when the
 * audit row is written: after a successful print, but before a preview opens.
 */
#include "vouchers/VoucherPrint.h"

#include "platform/report/DocumentReport.h"
#include "platform/report/Output.h"
#include "shell/core/Audit.h"

namespace vouchers {

namespace {

// The voucher's own part of one copy, under the letterhead; the office copy
// adds the box, the entry and its mark.
void body(vrep::Band& b, const VoucherData& v, bool office)
{
    const double w = b.width();
    vrep::Style caption;
    caption.size = 12;
    caption.bold = true;
    // The title, void mark, small, copy mark and stamp styles below are copied from this one,
    // directly or through another copy, so a change here reaches each property they don't
    // override.
    vrep::Style value;
    value.size = 12;
    value.bold = true;
    value.family = QStringLiteral("Times New Roman");
    value.borders = vrep::BottomBorder;
    vrep::Style title = value;
    title.size = 16;
    title.align = Qt::AlignHCenter;
    title.borders = vrep::BoxBorder;

    // Drawing starts 2 below what the band already holds. From here y is the running position:
    // each optional line adds its own step, so whatever follows moves down with it.
    double y = b.height() + 2;
    // A voided voucher's copies carry the mark on a line of their own above
    // the voucher.
    if (v.voided) {
        vrep::Style voidMark = title;
        voidMark.color = Qt::red;
        voidMark.borders = vrep::NoBorder;
        b.text(QRectF(w / 2 - 20, y, 40, 8), voidMarkText(), voidMark);
        y += 9;
    }
    b.text(QRectF(3, y, 18, 7), QStringLiteral("الفرع"), caption);
    b.text(QRectF(21, y, 50, 7), v.branch, value);
    b.text(QRectF(w / 2 - 30, y, 60, 8), v.title + QLatin1Char(' ') + vrep::ltr(v.number), title);

    b.text(QRectF(w - 60, y, 18, 7), QStringLiteral("التاريخ"), caption);
    b.text(QRectF(w - 42, y, 39, 7), vrep::ltr(v.date.toString(QStringLiteral("dd/MM/yyyy"))), value);

    // The value starts at 31 and is w - 34 wide, so it ends at w - 3, the same margin as on the
    // left. The widths written as w - 119, w - 153 and w - 159 further down end there too.
    auto row = [&](double at, const QString& cap, const QString& text) {
        b.text(QRectF(3, at, 28, 7), cap, caption);
        b.text(QRectF(31, at, w - 34, 7), text, value);
    };
    y += 11;
    row(y, v.partyCaption,
        v.partyCode + QStringLiteral(" - ") + v.partyName + QStringLiteral(" / ") + v.payer);
    y += 9;
    // Without a handed statement, a statement "X" reads "X - " on the copy handed over and plain
    // "X" on the office copy.
    row(y, QStringLiteral("وذلك عن"),
        office ? v.statement : v.handedStatement.value_or(v.statement + QStringLiteral(" - ")));
    y += 9;
    b.text(QRectF(3, y, 28, 7), QStringLiteral("القيمة"), caption);
    b.text(QRectF(31, y, 40, 7), vrep::ltr(voucherFigure(v.amount)), value);
    b.text(QRectF(74, y, 26, 7), QStringLiteral("نوع العملة"), caption);
    b.text(QRectF(100, y, 20, 7), v.currency, value);
    b.text(QRectF(124, y, 26, 7), v.methodCaption, caption);
    b.text(QRectF(150, y, w - 153, 7), v.method, value);
    y += 9;
    row(y, QStringLiteral("بالحروف"), v.words);
    y += 9;
    vrep::Style small = value;
    small.size = 10;
    // Only the drawing is conditional. The step after this block is taken either way, so a voucher
    // without an equivalent keeps a blank line and its cheque data stays at the same height.
    if (v.showEquivalent) {
        b.text(QRectF(3, y, 28, 7), QStringLiteral("مايعادل"), caption);
        b.text(QRectF(31, y, w - 34, 7),
               v.equivalentText.value_or(vrep::ltr(voucherFigure(v.equivalent)) + QStringLiteral(" / ") +
                                         v.accountCurrency + QStringLiteral(" / ") + vrep::ltr(v.rate) +
                                         QStringLiteral(" / ") + v.equivalentWords),
               small);
    }
    y += 9;
    b.text(QRectF(3, y, 28, 7), QStringLiteral("صك رقم"), caption);
    b.text(QRectF(31, y, 55, 7), v.cheque, value);
    b.text(QRectF(90, y, 26, 7), QStringLiteral("مسحوب على"), caption);
    b.text(QRectF(116, y, w - 119, 7), v.bank, value);
    y += 9;
    if (office) {
        b.text(QRectF(3, y, 28, 7), v.cashCaption, caption);
        b.text(QRectF(31, y, 100, 7), v.cashAccount, value);
        b.text(QRectF(134, y, 22, 7), QStringLiteral("رقم القيد"), caption);
        b.text(QRectF(156, y, w - 159, 7), vrep::ltr(v.entry), value);
        y += 9;
        // Here the step is inside the condition: with no settlement number the signatures move up
        // by 9 and the office copy is that much shorter.
        if (!v.settlement.isEmpty()) {
            b.text(QRectF(3, y, 28, 7), QStringLiteral("رقم التسوية"), caption);
            b.text(QRectF(31, y, 60, 7), vrep::ltr(v.settlement), value);
            y += 9;
        }
    }
    // The cashier's 80-wide box is centred on two thirds of the width when the recipient signs
    // too, otherwise on the middle. With w = 180 its left edge is 80 or 50.
    const double signAt = v.recipientSignature ? w * 2 / 3 - 40 : w / 2 - 40;
    b.text(QRectF(signAt, y, 80, 6), QStringLiteral("امين الخزينة"), caption);
    b.text(QRectF(signAt, y + 6, 80, 6), v.cashier, caption);
    if (v.recipientSignature)
        b.text(QRectF(w / 3 - 40, y, 80, 6), QStringLiteral("المستلم"), caption);
    vrep::Style mark = value;
    mark.borders = vrep::NoBorder;
    if (office)
        b.text(QRectF(3, y + 6, 40, 6), QStringLiteral("نسخة المكتب"), mark);
    if (!v.copyMark.isEmpty())
        b.text(QRectF(w - 43, y + 6, 40, 6), v.copyMark, mark);
    // When the copy was printed, under the cashier's signature.
    vrep::Style stamp = mark;
    stamp.size = 9;
    stamp.bold = false;
    if (v.printedAt.isValid())
        b.text(QRectF(signAt, y + 12, 80, 5), vrep::ltr(v.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))),
               stamp);
    // The lowest text, the print time, ends at y + 17, so this leaves 1 below it. The height is
    // the same whether or not a time was printed.
    b.setHeight(y + 18);
}

} // namespace

namespace {

// The base both factories start from. Its cash caption is the receipt's; the payment factory
// replaces it. Lines and fonts are paired by position, so the lists must keep the same order.
VoucherData letterhead(const core::Context& ctx)
{
    const core::CompanySettings& s = ctx.settings;
    VoucherData v;
    v.cashCaption = QStringLiteral("في حساب");
    v.arabicLines = {s.GenAT1, s.GenAT2, s.GenAT3, s.GenAT4};
    v.arabicFonts = {s.GenAF1, s.GenAF2, s.GenAF3, s.GenAF4};
    v.englishLines = {s.GenET1, s.GenET2, s.GenET3, s.GenET4};
    v.englishFonts = {s.GenEF1, s.GenEF2, s.GenEF3, s.GenEF4};
    v.footer = s.PrnOfficeFooter;
    return v;
}

} // namespace

VoucherData receiptVoucher(const core::Context& ctx)
{
    VoucherData v = letterhead(ctx);
    v.title = QStringLiteral("ايصال قبض");
    v.partyCaption = QStringLiteral("استلمت من ");
    v.methodCaption = QStringLiteral("طريقة الدفع");
    v.auditOperation = QStringLiteral("طباعة ايصال قبض");
    v.logo = vrep::logoFile({QStringLiteral("C:\\logo.bmp"), QStringLiteral("C:\\logo.png")});
    return v;
}

// Differs from a receipt in more than captions: it turns on the recipient's signature, which also
// moves the cashier's place, and names a single logo file.
VoucherData paymentVoucher(const core::Context& ctx)
{
    VoucherData v = letterhead(ctx);
    v.title = QStringLiteral("ايصال صرف");
    v.partyCaption = QStringLiteral("يصرف الى");
    v.methodCaption = QStringLiteral("طريقة الصرف");
    v.cashCaption = QStringLiteral("صرف من");
    v.recipientSignature = true;
    v.auditOperation = QStringLiteral("طباعة ايصال دفع");
    v.logo = vrep::logoFile({QStringLiteral("C:\\logo.bmp")});
    return v;
}

QString voidMarkText() { return QStringLiteral("ملغي"); }

QString voucherFigure(const money::Amount& amount) { return amount.rounded(3).formatted(true); }

vrep::Report voucherReport(const VoucherData& v)
{
    static const double sizes[] = {16, 12, 8, 6};
    static const double englishSizes[] = {12, 12, 8, 6};
    vrep::DocumentFrame f;
    f.title = v.title + QLatin1Char(' ') + v.number;
    // The size tables have four entries, which bounds this loop. The texts are read with value(i),
    // which gives an empty string when a list is shorter, so a VoucherData filled without a
    // factory doesn't read past the end.
    for (int i = 0; i < 4; ++i) {
        f.letterhead.arabic.append({v.arabicLines.value(i), v.arabicFonts.value(i), sizes[i], i > 0});
        f.letterhead.english.append({v.englishLines.value(i), v.englishFonts.value(i), englishSizes[i], i < 3});
    }
    f.letterhead.logo = v.logo;
    f.letterhead.logoHeight = 30;
    f.footer = v.footer;
    f.copies = 2;
    f.boxed = true;
    // The voucher is captured by value because the body is held in the returned report, while the
    // context overload's voucher is a parameter that ends with that call. Copy 1 is the office
    // copy.
    f.copyBody = [v](vrep::Band& b, int copy) { body(b, v, copy == 1); };
    return vrep::documentReport(f);
}

// Takes its own copy of the voucher, so the time set here never reaches the caller's data. Both
// copies on the sheet show the same time, and a valid one set by the caller is kept.
vrep::Report voucherReport(const core::Context& ctx, VoucherData v)
{
    if (!v.printedAt.isValid())
        v.printedAt = ctx.workstationNow();
    return voucherReport(v);
}

vrep::Printout printVoucher(const core::Context& ctx, const VoucherData& v)
{
    const vrep::Printout p = vrep::printDocument(vrep::render(voucherReport(ctx, v)));
    // Any other ending leaves no audit row; the caller learns of it from the returned value.
    if (p == vrep::Printout::Printed)
        core::WriteTrace(ctx, v.auditOperation, v.number, v.auditMore1, v.auditMore2, QString::number(v.seqsn));
    return p;
}

void previewReprint(const core::Context& ctx, const VoucherData& v, QWidget* parent)
{
    // The row records the opening of the preview, so it stays even if the operator closes it
    // without printing.
    core::WriteTrace(ctx, v.auditOperation, v.number, v.auditMore1, v.auditMore2, QString::number(v.seqsn));
    vrep::preview(vrep::render(voucherReport(ctx, v)), parent);
}

} // namespace vouchers
