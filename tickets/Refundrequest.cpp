#include "tickets/Refundrequest.h"

#include "platform/db/Db.h"
#include "platform/report/DocumentReport.h"
#include "platform/report/Output.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/MF.h"
#include "shell/core/Numbers.h"
#include "tickets/TicketFormParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

vui::FormRef<TRefundrequest> Refundrequest;

namespace tickets {

vrep::Report refundReceiptReport(const RefundReceipt& p)
{
    const QString day = QStringLiteral("dd/MM/yyyy");
    vrep::DocumentFrame f;
    f.title = QStringLiteral("نموذج ترجيع تذاكر ") + p.number;
    f.letterhead = p.letterhead;
    f.footer = p.footer;
    f.heading = [p, day](vrep::Band& b) {
        const double w = b.width();
        const double y = b.height() + 2;
        const vrep::Style title{.size = 14, .bold = true, .align = Qt::AlignHCenter};
        b.text(QRectF(w / 2 - 45, y, 90, 7), QStringLiteral("نموذج ترجيع تذاكر"), title);
        b.text(QRectF(w / 2 - 45, y + 7, 90, 7), vrep::ltr(p.number), title);
        b.text(QRectF(0, y + 7, 20, 7), QStringLiteral("التاريخ"), {.bold = true});
        b.text(QRectF(20, y + 7, 40, 7), vrep::ltr(p.date.toString(day)));
        b.space(y + 16 - b.height());
        const vrep::Columns cols{{35}, {w - 35}};
        const vrep::Style caption{.bold = true};
        const QList<std::pair<QString, QString>> fields = {
            {QStringLiteral("استلمنا من "), p.person},
            {QStringLiteral("اثبات هوية"), p.idNo},
            {QStringLiteral("رقم الهاتف"), vrep::ltr(p.tel)},
            {QStringLiteral("الجهــــــــــــة"), p.customer},
            {QStringLiteral("طريقة الترجيع"), p.method},
            {QStringLiteral("تذاكر عدد"), p.summary},
        };
        for (const auto& [label, value] : fields)
            b.row(cols, {vrep::Cell(label, 1, caption), value});
        b.space(3);
    };
    f.columns = vrep::Columns{{10}, {38}, {20}, {22}, {45}, {30}, {25}};
    f.headings = {"ر.م", "رقم التذكرة", "رقم الحجز", "تاريخ الاصدار", "اســــــم المسافر", "خظ السير", "ملاحظات"};
    f.rowCount = int(p.lines.size());
    f.row = [lines = p.lines, day](int r) {
        const RfTicketLine& l = lines[r];
        return QList<vrep::Cell>{QString::number(r + 1),
                                 vrep::ltr(QString::number(l.airlineId) + QLatin1Char('-') + l.ticketNo), l.pnr,
                                 vrep::ltr(l.issueDate.toString(day)), l.paxName, l.route, l.remarks};
    };
    f.closing = [p, day](vrep::Band& b) {
        const double w = b.width();
        b.space(6);
        const QString dots = QStringLiteral("..............................");
        const vrep::Columns cols{{w / 2}, {w / 2}};
        b.row(cols, {vrep::Cell(QStringLiteral("التوقيع والختم"), 1, vrep::Style{.bold = true}),
                     vrep::Cell(QStringLiteral("رمز الموظف المستلم") + QStringLiteral("  ") + p.operatorSign, 1,
                                vrep::Style{.bold = true})});
        b.row(cols, {dots, dots});
        b.row(cols, {QString(), p.operatorName});
        b.row(cols, {QString(), vrep::ltr(p.printedAt.toString(day + QStringLiteral(" hh:mm:ss")))});
    };
    f.repeat = std::max(1, p.copies);
    return vrep::documentReport(f);
}

} // namespace tickets

namespace {

const QStringList kMethods = {QStringLiteral("نقداً"), QStringLiteral("على الحساب")};

} // namespace

TRefundrequest::TRefundrequest(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Refundrequest"));
    setWindowTitle(QStringLiteral("طلب ترجيع تذاكر"));
    resize(1000, 650);

    using vui::BoxKind;
    using vui::KeyFilter;
    const QList<vui::BoxSpec> specs = {
        {"Edit1",        QStringLiteral("طلب الترجيــع"),  BoxKind::Edit,   0, 0, 1, 0, "E6", KeyFilter::Digits, 9},
        {"SpeedButton1", QStringLiteral("..."),           BoxKind::Button, 0, 1},
        {"SpeedButton3", QString(),                       BoxKind::Button, 0, 2},
        {"T444",         QStringLiteral("الخطوط"),         BoxKind::Edit,   1, 0, 1, 0, "E8", KeyFilter::Digits, 4},
        {"T44",          {},                              BoxKind::Edit,   1, 1, 1, 0, "E8", KeyFilter::Latin, 2},
        {"T4",           {},                              BoxKind::Edit,   1, 2, 1, 0, nullptr, KeyFilter::None, 0, true},
        {"E8",           QStringLiteral("رقم التذكرة"),    BoxKind::Edit,   2, 0, 1, 0, "E10", KeyFilter::None, 13},
        {"cbbCB1",       QStringLiteral("رقم المزود"),     BoxKind::Combo,  2, 1},
        {"cbbCB2",       {},                              BoxKind::Combo,  2, 2},
        {"cbbCB3",       {},                              BoxKind::Combo,  2, 3},
        {"E10",          QStringLiteral("الاســم"),        BoxKind::Edit,   3, 0, 1, 0, "E11", KeyFilter::None, 150},
        {"E11",          QStringLiteral("ت الاصدار"),      BoxKind::Date,   3, 1, 1, 0, "E9"},
        {"E9",           QStringLiteral("المسار"),         BoxKind::Edit,   4, 0, 1, 0, "Edit2", KeyFilter::None, 200},
        {"Edit3",        QStringLiteral("ر. الحجز"),       BoxKind::Edit,   4, 1, 1, 0, "Edit2", KeyFilter::None, 20},
        {"Edit2",        QStringLiteral("ملاحظات"),        BoxKind::Edit,   5, 0, 2, 0, nullptr, KeyFilter::None, 255},
        {"B0",           QStringLiteral("اضافة"),          BoxKind::Button, 5, 3},
        {"EE1",          QStringLiteral("الجهــة"),        BoxKind::Combo,  6, 0, 1, 0, "E1"},
        {"EE2",          {},                              BoxKind::Combo,  6, 1, 1, 0, "E1"},
        {"EE3",          {},                              BoxKind::Combo,  6, 2, 1, 0, "E1"},
        {"E1",           QStringLiteral("الاســم"),        BoxKind::Edit,   7, 0, 1, 0, "E2", KeyFilter::None, 100},
        {"E2",           QStringLiteral("تاريخ الاستلام"), BoxKind::Date,   7, 1, 1, 0, "E3"},
        {"E3",           QStringLiteral("رقم الهاتف"),     BoxKind::Edit,   8, 0, 1, 0, "E4", KeyFilter::None, 50},
        {"E4",           QStringLiteral("إثبات هوية"),     BoxKind::Edit,   8, 1, 1, 0, "E5", KeyFilter::None, 50},
        {"E5",           QStringLiteral("التسليم بعد"),    BoxKind::Edit,   8, 2, 1, 0, "E6", KeyFilter::Digits, 10},
        {"E6",           QStringLiteral("ملاحظات"),        BoxKind::Edit,   9, 0, 2, 0, "E7", KeyFilter::None, 255},
        {"E7",           QStringLiteral("طريقة الترجيع"),  BoxKind::List,   9, 2, 1, 0, "B1"},
    };
    auto* grid = new QGridLayout;
    B1 = new QPushButton(QStringLiteral("حفظ  - F11   "), this);
    B1->setObjectName(QStringLiteral("B1"));
    const vui::Boxes b = vui::buildBoxes(this, grid, specs);
    Edit1 = b.get<QLineEdit>(QStringLiteral("Edit1"));
    SpeedButton1 = b.get<QPushButton>(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("اعادة طباعة طلب الترجيع"));
    SpeedButton3 = b.get<QPushButton>(QStringLiteral("SpeedButton3"));
    T444 = b.get<QLineEdit>(QStringLiteral("T444"));
    T44 = b.get<QLineEdit>(QStringLiteral("T44"));
    T4 = b.get<QLineEdit>(QStringLiteral("T4"));
    T4->setFocusPolicy(Qt::NoFocus);
    E8 = b.get<QLineEdit>(QStringLiteral("E8"));
    cbbCB1 = b.get<QComboBox>(QStringLiteral("cbbCB1"));
    cbbCB2 = b.get<QComboBox>(QStringLiteral("cbbCB2"));
    cbbCB3 = b.get<QComboBox>(QStringLiteral("cbbCB3"));
    E10 = b.get<QLineEdit>(QStringLiteral("E10"));
    E11 = b.get<vui::DateEdit>(QStringLiteral("E11"));
    E9 = b.get<QLineEdit>(QStringLiteral("E9"));
    Edit3 = b.get<QLineEdit>(QStringLiteral("Edit3"));
    Edit2 = b.get<QLineEdit>(QStringLiteral("Edit2"));
    B0 = b.get<QPushButton>(QStringLiteral("B0"));
    EE1 = b.get<QComboBox>(QStringLiteral("EE1"));
    EE2 = b.get<QComboBox>(QStringLiteral("EE2"));
    EE3 = b.get<QComboBox>(QStringLiteral("EE3"));
    E1 = b.get<QLineEdit>(QStringLiteral("E1"));
    E2 = b.get<vui::DateEdit>(QStringLiteral("E2"));
    E3 = b.get<QLineEdit>(QStringLiteral("E3"));
    E4 = b.get<QLineEdit>(QStringLiteral("E4"));
    E5 = b.get<QLineEdit>(QStringLiteral("E5"));
    E6 = b.get<QLineEdit>(QStringLiteral("E6"));
    // A ticket was issued, and handed in, on a day that has come; the day
    // it was handed in dates the request, held to every document's reach.
    E11->setPastOnly(true);
    E2->setPastOnly(true);
    E2->setDocumentDate(true);
    E7 = b.get<QComboBox>(QStringLiteral("E7"));
    E7->addItems(kMethods);
    E7->setCurrentIndex(-1);
    // The ticket number: digits and the dash between a number and its
    // conjunction ticket.
    vui::allowDigitsOnly(E8, QStringLiteral("-"));

    se1 = new QSpinBox(this);
    se1->setObjectName(QStringLiteral("se1"));
    se1->setRange(1, 9);
    se1->setValue(2);
    grid->addWidget(new QLabel(QStringLiteral("عدد نسخ الطباعة"), this), 0, 6);
    grid->addWidget(se1, 0, 7);
    // Tab reaches the copies where they stand, at the end of the first row.
    setTabOrder(SpeedButton3, se1);
    setTabOrder(se1, T444);

    DBGrid2 = new vui::RowGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    BitBtn1 = new QPushButton(QStringLiteral("تراجع"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    B3 = new QPushButton(QStringLiteral("خروج - ESC  "), this);
    B3->setObjectName(QStringLiteral("B3"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {B1, BitBtn1, B3})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(DBGrid2, 1);
    layout->addLayout(buttons);

    const QString day = QStringLiteral("dd/MM/yyyy");
    auto at = [this](int r) -> const tickets::RfTicketLine& { return lines_[r]; };
    DBGrid2->gridModel()->setColumns({
        {QStringLiteral("airlineid"), QStringLiteral("الخطوط"), [at](int r) { return QString::number(at(r).airlineId); }},
        {QStringLiteral("pnr"), QStringLiteral("ر. الحجز"), [at](int r) { return at(r).pnr; }},
        {QStringLiteral("tktno"), QStringLiteral("رقم التذكرة"), [at](int r) { return at(r).ticketNo; }},
        {QStringLiteral("paxname"), QStringLiteral("الاســم"), [at](int r) { return at(r).paxName; }},
        {QStringLiteral("issuedate"), QStringLiteral("ت الاصدار"), [at, day](int r) { return at(r).issueDate.toString(day); }},
        {QStringLiteral("routex"), QStringLiteral("المسار"), [at](int r) { return at(r).route; }},
        {QStringLiteral("remarks"), QStringLiteral("ملاحظات"), [at](int r) { return at(r).remarks; }},
    });

    tickets::keepInStep({cbbCB1, cbbCB2, cbbCB3}, tickets::UnknownPick::NumberFirst);
    // The customer is tested by its number whichever box is left (below).
    tickets::keepInStep({EE1, EE2, EE3}, tickets::UnknownPick::Own);

    // Typing in one airline box empties the other two; leaving the number
    // or the code looks the airline up.
    const QList<QLineEdit*> airline = {T444, T44, T4};
    for (QLineEdit* box : airline)
        vui::connect(box, &QLineEdit::textEdited, this, [box, airline] {
            for (QLineEdit* other : airline)
                if (other != box)
                    other->clear();
        });
    vui::onExit(T444, [this] { T444Exit(); });
    vui::onExit(T44, [this] { T44Exit(); });
    vui::onExit(E8, [this] { E8Exit(); });
    vui::onExit(Edit1, [this] { Edit1Exit(); });
    for (QComboBox* c : {EE1, EE2})
        vui::onExit(c, [this] {
            if (!tickets::pickTyped(EE1, {EE1, EE2, EE3}))
                vui::messageDlg(QStringLiteral("هذا الرقم غير موجود"), vui::MsgType::Error, vui::mbOK);
        });
    vui::onEnter(Edit2, [this] { B0Click(); });

    vui::connect(B0, &QPushButton::clicked, this, [this] { B0Click(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    vui::connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    PopupMenu1 = tickets::closeMenu(this, Esc1);
}

void TRefundrequest::FormShow()
{
    const core::Context& ctx = MF->context();
    tickets::ensureRefundScratch(ctx);
    loadLists();
    showLines();
    const QDate today = MF->GetServerDateTime().date();
    E2->setDate(today);
    E11->setDate(today);
    T444->setFocus();
    Edit1->setText(core::sixDigits(tickets::nextRefundRequestNumber(ctx)));
}

bool TRefundrequest::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F11 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        B1Click();
        return true;
    }
    return tickets::closeOnEsc(this, event);
}

void TRefundrequest::loadLists()
{
    TMF& mf = *MF;
    vdb::Query q(mf.MyConnection1);
    q.setSql(QStringLiteral("SELECT code, vendorName, GLaccno FROM vendors WHERE inactive = 0 ORDER BY code"));
    q.open();
    tickets::fillLists({cbbCB1, cbbCB2, cbbCB3}, q);
    q.close();
    tickets::fillCustomerLists({EE1, EE2, EE3}, mf.MyConnection1, mf.context().operatorLevel);
}

void TRefundrequest::showLines()
{
    lines_ = tickets::refundTickets(MF->context());
    DBGrid2->gridModel()->reset(int(lines_.size()));
}

void TRefundrequest::Edit1Exit() { tickets::showSixDigits(Edit1); }

void TRefundrequest::T444Exit()
{
    const QString no = T444->text().trimmed();
    if (no.isEmpty())
        return;
    vdb::Query q(MF->MyConnection1);
    q.add(QStringLiteral("SELECT name, code FROM airlines WHERE CompID = :no ORDER BY id LIMIT 1"));
    q.bind(QStringLiteral("no"), no.toLongLong());
    q.open();
    T4->setText(q.eof() ? QString() : q.field(0).asString());
    T44->setText(q.eof() ? QString() : q.field(1).asString());
}

void TRefundrequest::T44Exit()
{
    const QString code = T44->text().trimmed().toUpper();
    if (code.isEmpty())
        return;
    T44->setText(code);
    vdb::Query q(MF->MyConnection1);
    q.add(QStringLiteral("SELECT name, CompID FROM airlines WHERE code = :code ORDER BY id LIMIT 1"));
    q.bind(QStringLiteral("code"), code);
    q.open();
    T4->setText(q.eof() ? QString() : q.field(0).asString());
    T444->setText(q.eof() ? QString() : q.field(1).asString());
}

void TRefundrequest::selectCustomerAccount(const QString& account)
{
    const int at = account.trimmed().isEmpty() ? -1 : EE3->findText(account.trimmed(), Qt::MatchFixedString);
    if (at < 0)
        tickets::emptyLists({EE1, EE2, EE3});
    else
        EE3->setCurrentIndex(at);
}

void TRefundrequest::showVendor(const QString& account, const QString& code, const QString& name)
{
    const int at = account.isEmpty() ? -1 : cbbCB3->findText(account, Qt::MatchFixedString);
    if (at >= 0) {
        cbbCB3->setCurrentIndex(at);
        return;
    }
    // A vendor no longer active is shown without being in the lists.
    tickets::emptyLists({cbbCB1, cbbCB2, cbbCB3});
    cbbCB1->setEditText(code);
    cbbCB2->setEditText(name);
    cbbCB3->setEditText(account);
}

void TRefundrequest::E8Exit()
{
    if (T444->text().trimmed().isEmpty() || E8->text().trimmed().isEmpty())
        return;
    const auto found = tickets::findRefundTicket(MF->context(), T444->text(), E8->text());
    if (!found) {
        EE1->setEnabled(true);
        EE2->setEnabled(true);
        E9->setReadOnly(false);
        E10->setReadOnly(false);
        E10->setFocus();
        return;
    }
    E9->setText(found->route);
    E10->setText(found->paxName);
    Edit3->setText(found->pnr);
    selectCustomerAccount(found->customerAccount);
    showVendor(found->vendorAccount, found->vendorCode, found->vendorName);
    if (found->from == tickets::RfKnownTicket::From::Sales) {
        E9->setReadOnly(true);
        E10->setReadOnly(true);
        EE1->setEnabled(false);
        EE2->setEnabled(false);
    } else {
        Edit2->setText(found->remarks);
    }
}

void TRefundrequest::B0Click()
{
    tickets::RfTicketInput in;
    in.airlineNo = T444->text();
    in.ticketNo = E8->text();
    in.paxName = E10->text();
    in.issueDate = E11->date();
    in.route = E9->text();
    in.remarks = Edit2->text();
    in.pnr = Edit3->text();
    core::Outcome<> r = tickets::addRefundTicket(MF->context(), in);
    // A ticket received or gathered before is typed again.
    const bool typeAgain = r.refused() && r.severity == core::Severity::Error && r.focus == QLatin1String("E8");
    if (!vui::showOutcome(this, r)) {
        if (typeAgain)
            E8->clear();
        return;
    }
    showLines();
    E8->setFocus();
}

void TRefundrequest::B1Click()
{
    tickets::RfRequestHeader h;
    h.customerNo = EE1->currentText();
    h.shownNumber = Edit1->text();
    h.date = E2->date();
    h.name = E1->text();
    h.tel = E3->text();
    h.idNo = E4->text();
    h.deliveryDays = E5->text();
    h.remarks = E6->text();
    h.method = E7->currentIndex();
    h.reprinted = reprinted_;
    auto r = tickets::saveRefundRequest(MF->context(), h);
    if (!vui::showOutcome(this, r))
        return;
    E5->setText(r.numbers.deliveryDays);
    lines_ = r.numbers.lines;
    operatorName_ = MF->SB1 ? MF->SB1->panelText(6) : QString();
    print(core::sixDigits(r.numbers.rfid), r.numbers.summary);
    BitBtn1Click();
}

void TRefundrequest::print(const QString& number, const QString& summary)
{
    const core::Context& ctx = MF->context();
    const core::CompanySettings& s = ctx.settings;
    tickets::RefundReceipt p;
    p.letterhead = tickets::companyLetterhead(s);
    p.footer = s.PrnOfficeFooter;
    p.number = number;
    p.date = E2->date();
    p.person = E1->text();
    p.idNo = E4->text();
    p.tel = E3->text();
    p.customer = EE1->currentText() + QStringLiteral(" - ") + EE2->currentText();
    p.method = E7->currentText();
    p.summary = summary;
    p.lines = lines_;
    p.operatorSign = ctx.userSign;
    p.operatorName = operatorName_;
    p.printedAt = ctx.workstationNow();
    p.copies = se1->value();
    vrep::preview(vrep::render(tickets::refundReceiptReport(p)), this);
}

void TRefundrequest::BitBtn1Click()
{
    const core::Context& ctx = MF->context();
    for (QLineEdit* e : {Edit1, T444, T44, T4, E8, E10, E9, Edit3, Edit2, E1, E3, E4, E5, E6})
        e->clear();
    tickets::emptyLists({cbbCB1, cbbCB2, cbbCB3, EE1, EE2, EE3});
    E7->setCurrentIndex(-1);
    E9->setReadOnly(false);
    E10->setReadOnly(false);
    tickets::clearRefundTickets(ctx);
    reprinted_ = 0;
    EE1->setEnabled(true);
    EE2->setEnabled(true);
    showLines();
    Edit1->setText(core::sixDigits(tickets::nextRefundRequestNumber(ctx)));
    E1->setFocus();
}

void TRefundrequest::SpeedButton1Click()
{
    const QString t = Edit1->text().trimmed();
    if (t.isEmpty())
        return;
    auto r = tickets::reloadRefundRequest(MF->context(), t.toLongLong());
    if (!vui::showOutcome(this, r))
        return;
    const tickets::RfRequestHeader& h = r.numbers.header;
    reprinted_ = h.reprinted;
    const int at = EE1->findText(h.customerNo, Qt::MatchFixedString);
    if (at >= 0)
        EE1->setCurrentIndex(at);
    else {
        tickets::emptyLists({EE1, EE2, EE3});
        EE1->setEditText(h.customerNo);
    }
    E2->setDate(h.date);
    E1->setText(h.name);
    E3->setText(h.tel);
    E4->setText(h.idNo);
    E5->setText(h.deliveryDays);
    E7->setCurrentIndex(h.method >= 0 && h.method < E7->count() ? h.method : -1);
    E6->setText(h.remarks);
    lines_ = r.numbers.lines;
    DBGrid2->gridModel()->reset(int(lines_.size()));
    if (r.numbers.summary.isEmpty())
        return;
    if (E5->text().trimmed().isEmpty())
        E5->setText(QStringLiteral("0"));
    print(core::sixDigits(t.toLongLong()), r.numbers.summary);
}

void TRefundrequest::SpeedButton3Click()
{
    if (Edit1->text().trimmed().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد رقم طلب الترجيع"), vui::MsgType::Warning, vui::mbOK);
        Edit1->setFocus();
    }
}
