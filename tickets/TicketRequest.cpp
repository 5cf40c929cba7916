/*
 * Builds a ticket issue request line by line, saves it and prints it in two copies. The lines are
 * kept by the functions taking the context, and lines_ is the window's copy for the grid and the
 * printout, replaced after an add, a removal, a reload or a save. Printing does not read the party
 * boxes: partiesFromLines first takes the vendor, carrier and customer texts from lines_, and
 * print passes them to requestReport. GentrXX tells the two states apart: it is empty while lines
 * are being prepared and holds the number once a request is saved or reloaded. Clearing the form
 * resets all of this.
 */
#include "tickets/TicketRequest.h"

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
#include "shell/Lookups.h"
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
#include <QVBoxLayout>

vui::FormRef<TTicketRequest> TicketRequest;

namespace tickets {

// Puts the number, date and parties in a heading and the passengers in a table below it. Both
// stored functions own copies of what they print, so the report does not depend on the caller's
// RequestPrint or on the window's lines staying alive.
vrep::Report requestReport(const RequestPrint& p)
{
    vrep::DocumentFrame f;
    f.title = QStringLiteral("Ticket Issue Request ") + p.number;
    f.letterhead = p.letterhead;
    f.footer = p.footer;
    f.heading = [p](vrep::Band& b) {
        const double w = b.width();
        double y = b.height() + 2;
        const vrep::Style title{.size = 14, .bold = true, .align = Qt::AlignHCenter};
        b.text(QRectF(w / 2 - 40, y, 80, 7), QStringLiteral("Ticket Issue Request"), title);
        b.text(QRectF(w / 2 - 40, y + 7, 80, 7), vrep::ltr(p.number), title);
        b.text(QRectF(0, y + 7, 20, 7), QStringLiteral("التاريخ"), {.bold = true});
        b.text(QRectF(20, y + 7, 40, 7), vrep::ltr(p.date.toString(QStringLiteral("dd/MM/yyyy"))));
        y += 17;
        const vrep::Style box{.wrap = true, .borders = vrep::BoxBorder};
        vrep::Style head = box;
        head.bold = true;
        head.fill = QColor(230, 230, 230);
        const vrep::Columns cols{{w / 2 - 2}, {4}, {w / 2 - 2}};
        b.row(cols, {vrep::Cell(QStringLiteral("الجهة المستفيدة / Beneficiary"), 1, head), QString(),
                     vrep::Cell(QStringLiteral("الناقل و المزود / Carrier & Vendor"), 1, head)});
        // Vendor and carrier share one cell, parted by a line break, so the box is at least two
        // lines high even when one of them is empty.
        b.row(cols, {vrep::Cell(p.client, 1, box), QString(),
                     vrep::Cell(p.vendor + QLatin1Char('\n') + p.carrier, 1, box)});
        b.space(4);
    };
    f.columns = vrep::Columns{{12}, {25}, {90}, {60}};
    f.headings = {"Sn", "PNR", "Passenger Name", "Route"};
    f.rowCount = int(p.lines.size());
    // The serial number is the position on the page, counted from 1, and not the sn stored with
    // the line. Gaps left by removed lines therefore do not show.
    f.row = [lines = p.lines](int r) {
        const RequestLine& l = lines[r];
        return QList<vrep::Cell>{QString::number(r + 1), l.pnr, l.paxName, l.routeText()};
    };
    return vrep::documentReport(f);
}

} // namespace tickets

using tickets::pickTyped;

TTicketRequest::TTicketRequest(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("TicketRequest"));
    setWindowTitle(QStringLiteral("طلب اصدار تذاكر"));
    resize(1000, 600);

    using vui::BoxKind;
    using vui::KeyFilter;
    // Enter moves along the table; the route boxes, the customer number and
    // the two boxes after it go their own ways (below).
    QList<vui::BoxSpec> specs = {
        {"Edit1",        QStringLiteral("رقم الطلب"),   BoxKind::Edit,   0, 0, 1, 0, "ComboBox3", KeyFilter::Digits},
        {"SpeedButton2", QStringLiteral("..."),         BoxKind::Button, 0, 1},
        {"ComboBox3",    QStringLiteral("المزود"),       BoxKind::Combo,  1, 0, 1, 0, "DTP1"},
        {"ComboBox2",    {},                            BoxKind::Combo,  1, 1},
        {"ComboBox1",    {},                            BoxKind::Combo,  1, 2},
        {"DTP1",         QStringLiteral("التاريخ"),      BoxKind::Date,   2, 0, 1, 0, "T444"},
        {"T444",         QStringLiteral("الناقل"),       BoxKind::Combo,  3, 0, 1, 0, "Edit11"},
        {"T44",          {},                            BoxKind::Combo,  3, 1},
        {"T4",           {},                            BoxKind::Combo,  3, 2},
        {"Edit11",       QStringLiteral("رقم الحجز"),    BoxKind::Edit,   4, 0, 1, 0, "Edit9", KeyFilter::None, 6},
        {"Edit9",        QStringLiteral("اسم المسافر"),  BoxKind::Edit,   5, 0, 2, 0, "R1", KeyFilter::None, 45},
        {"EE1",          QStringLiteral("الجهة"),        BoxKind::Combo,  7, 0},
        {"EE2",          {},                            BoxKind::Combo,  7, 1, 1, 0, "Edit11"},
        {"EE0",          {},                            BoxKind::Combo,  7, 2, 1, 0, "Edit11"},
        {"SpeedButton1", QStringLiteral("+"),           BoxKind::Button, 7, 3},
    };
    // The same names describe the boxes and fetch them again below, so R[0] is R1 and R[9] is R10.
    // The route is read in this order.
    static const char* const routeNames[10] = {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "R10"};
    for (const char* name : routeNames)
        specs.append({name, {}, BoxKind::Combo, -1, 0, 1, 0, nullptr, KeyFilter::Latin, 3});
    auto* grid = new QGridLayout;
    const vui::Boxes b = vui::buildBoxes(this, grid, specs);
    // The names and widget types asked for here must agree with the table above.
    Edit1 = b.get<QLineEdit>(QStringLiteral("Edit1"));
    SpeedButton2 = b.get<QPushButton>(QStringLiteral("SpeedButton2"));
    DTP1 = b.get<vui::DateEdit>(QStringLiteral("DTP1"));
    DTP1->setDocumentDate(true);
    ComboBox3 = b.get<QComboBox>(QStringLiteral("ComboBox3"));
    ComboBox2 = b.get<QComboBox>(QStringLiteral("ComboBox2"));
    ComboBox1 = b.get<QComboBox>(QStringLiteral("ComboBox1"));
    T444 = b.get<QComboBox>(QStringLiteral("T444"));
    T44 = b.get<QComboBox>(QStringLiteral("T44"));
    T4 = b.get<QComboBox>(QStringLiteral("T4"));
    Edit11 = b.get<QLineEdit>(QStringLiteral("Edit11"));
    Edit9 = b.get<QLineEdit>(QStringLiteral("Edit9"));
    EE1 = b.get<QComboBox>(QStringLiteral("EE1"));
    EE2 = b.get<QComboBox>(QStringLiteral("EE2"));
    EE0 = b.get<QComboBox>(QStringLiteral("EE0"));
    SpeedButton1 = b.get<QPushButton>(QStringLiteral("SpeedButton1"));
    // The ten route boxes have row -1 in the table and are laid out here side by side, in grid row
    // 6, which the table leaves free between the passenger name and the customer.
    auto* route = new QHBoxLayout;
    for (const char* name : routeNames) {
        R.append(b.get<QComboBox>(QString::fromLatin1(name)));
        route->addWidget(R.last());
    }
    grid->addWidget(new QLabel(QStringLiteral("المسار"), this), 6, 0);
    grid->addLayout(route, 6, 1, 1, 5);
    R[0]->setEditText(QStringLiteral("TIP"));
    DBGrid1 = new vui::RowGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    B1 = new QPushButton(QStringLiteral("Save"), this);
    B1->setObjectName(QStringLiteral("B1"));
    BitBtn2 = new QPushButton(QStringLiteral("Print"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1 = new QPushButton(QStringLiteral("Clear"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    B3 = new QPushButton(QStringLiteral("Close"), this);
    B3->setObjectName(QStringLiteral("B3"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {B1, BitBtn2, BitBtn1, B3})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);

    auto* model = DBGrid1->gridModel();
    // The columns read lines_ at the moment a cell is shown and keep no copy. Any change to lines_
    // must therefore be followed by a reset of the model with the new count, or it may ask for a
    // row that no longer exists.
    auto at = [this](int r) -> const tickets::RequestLine& { return lines_[r]; };
    model->setColumns({
        {QStringLiteral("pnr"), QStringLiteral("PNR"), [at](int r) { return at(r).pnr; }},
        {QStringLiteral("vendor"), QStringLiteral("المزود"), [at](int r) { return at(r).vendorName; }},
        {QStringLiteral("paxname"), QStringLiteral("اسم المسافر"), [at](int r) { return at(r).paxName; }},
        {QStringLiteral("carrier"), QStringLiteral("الناقل"), [at](int r) { return at(r).carrierName; }},
        {QStringLiteral("route"), QStringLiteral("المسار"), [at](int r) { return at(r).routeText(); }},
        {QStringLiteral("customer"), QStringLiteral("الجهة"), [at](int r) { return at(r).customerName; }},
        {QStringLiteral("usersign"), QStringLiteral("المشغل"), [at](int r) { return at(r).userSign; }},
    });

    tickets::keepInStep({ComboBox3, ComboBox2, ComboBox1});
    // The carrier lists use Own because carrierExit, connected below, checks them and shows its
    // own wording. With the default choice an unknown carrier would be handled twice on leaving
    // the box.
    tickets::keepInStep({T444, T44, T4}, tickets::UnknownPick::Own);
    tickets::keepInStep({EE1, EE2, EE0});

    vui::onExit(Edit1, [this] { Edit1Exit(); });
    for (QComboBox* c : {T444, T44, T4})
        vui::onExit(c, [this, c] { carrierExit(c); });
    for (QComboBox* r : R) {
        vui::onExit(r, [r] { r->setEditText(r->currentText().toUpper()); });
        vui::onFocusIn(r, [r] { Convert_To_English(r); });
    }

    // A route ends at its first empty box: the customer comes next.
    for (int k = 0; k < 9; ++k)
        vui::onEnter(R[k], [this, k] {
            (k > 0 && R[k]->currentText().trimmed().isEmpty() ? EE1 : R[k + 1])->setFocus();
        });
    // The loop above stops at the ninth box because it reads R[k + 1]. The tenth has no next box
    // and goes straight to the customer.
    vui::onEnter(R[9], [this] { EE1->setFocus(); });
    // Enter adds the line while the focus is still in the box, so its exit check has not run.
    // pickTyped has to come first: it moves EE0 to the typed customer's account, which
    // SpeedButton1Click reads. An unknown number empties all three lists, and the line is then
    // submitted with no customer.
    vui::onEnter(EE1, [this] {
        pickTyped(EE1, {EE1, EE2, EE0});
        SpeedButton1Click();
    });

    vui::connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    vui::connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    // The cells are drawn on the grid's viewport, which is the widget that receives the mouse
    // events.
    vui::onDblClick(DBGrid1->viewport(), [this] { DBGrid1DblClick(); });
    PopupMenu1 = tickets::closeMenu(this, Esc1);
}

// The scratch storage is ensured first because showLines reads the request lines. The number shown
// is a proposal: B1Click replaces it with the one the save returns.
void TTicketRequest::FormShow()
{
    const core::Context& ctx = MF->context();
    tickets::ensureRequestScratch(ctx);
    loadLists();
    DTP1->setDate(MF->GetServerDateTime().date());
    showLines();
    Edit1->setText(core::sixDigits(tickets::nextRequestNumber(ctx)));
}

bool TTicketRequest::FormKeyDown(QKeyEvent* event) { return tickets::closeOnEsc(this, event); }

void TTicketRequest::loadLists()
{
    TMF& mf = *MF;
    vdb::Query q(mf.MyConnection1);
    q.setSql(QStringLiteral("SELECT code FROM cities ORDER BY code"));
    q.open();
    QStringList cities;
    for (; !q.eof(); q.next())
        cities.append(q.field(0).asString());
    q.close();
    for (int k = 0; k < 8; ++k) {
        // Clearing an editable list also clears its text, so the text is saved and put back. This
        // keeps the "TIP" set by the constructor when the window is first shown.
        const QString typed = R[k]->currentText();
        QSignalBlocker block(R[k]);
        R[k]->clear();
        R[k]->addItems(cities);
        R[k]->setCurrentIndex(-1);
        R[k]->setEditText(typed);
    }
    // Column order decides which list gets what: T444 the number, T44 the code, T4 the name. The
    // vendor query below works the same way and puts the account in ComboBox1, where
    // SpeedButton1Click reads it. Reordering a SELECT without its lists would send wrong values.
    q.setSql(QStringLiteral("SELECT CompID, Code, Name FROM airlines WHERE status = 1 ORDER BY CompID"));
    q.open();
    tickets::fillLists({T444, T44, T4}, q);
    q.close();
    tickets::fillCustomerLists({EE1, EE2, EE0}, mf.MyConnection1, mf.context().operatorLevel);
    q.setSql(QStringLiteral("SELECT code, vendorName, GLaccno FROM vendors ORDER BY code"));
    q.open();
    tickets::fillLists({ComboBox3, ComboBox2, ComboBox1}, q);
}

void TTicketRequest::showLines()
{
    lines_ = tickets::requestLines(MF->context());
    DBGrid1->gridModel()->reset(int(lines_.size()));
}

void TTicketRequest::Edit1Exit() { tickets::showSixDigits(Edit1); }

// By the time the message appears, pickTyped has already emptied the three carrier lists. An empty
// box passes without a message.
void TTicketRequest::carrierExit(QComboBox* box)
{
    if (!pickTyped(box, {T444, T44, T4}))
        vui::messageDlg(QStringLiteral("هذا الرمز غير موجود"), vui::MsgType::Error, vui::mbOK);
}

// Sends the boxes as they stand to addRequestLine, which decides whether they make a valid line.
// If it refuses, the boxes keep their contents for correction. After a success just the passenger
// name is cleared, so the next passenger on the same booking needs only a new name.
void TTicketRequest::SpeedButton1Click()
{
    tickets::RequestLineInput in;
    in.date = DTP1->date();
    in.vendorAccount = ComboBox1->currentText();
    in.carrierNo = T444->currentText();
    in.pnr = Edit11->text();
    in.customerNo = EE1->currentText();
    in.customerAccount = EE0->currentText();
    in.paxName = Edit9->text();
    // All ten boxes are passed, empty ones included, so positions are kept. The text is put in
    // upper case again because a box that has not been left yet may still hold small letters.
    for (QComboBox* r : R)
        in.route.append(r->currentText().toUpper());
    core::Outcome<> r = tickets::addRequestLine(MF->context(), in);
    if (!vui::showOutcome(this, r))
        return;
    vui::showCompletion(r);
    Edit9->clear();
    showLines();
}

void TTicketRequest::DBGrid1DblClick()
{
    // currentRow may be -1 when no row is current, as with a double click in an empty grid.
    const int row = DBGrid1->currentRow();
    if (row < 0 || row >= lines_.size())
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلا في اجراء عملية التعديل لهذا البيان"), vui::MsgType::Confirmation,
                        vui::mbYesNo) != vui::mrYes)
        return;
    // The line is removed by its sn, not by its row, and the list is then read again so that the
    // rows and lines_ agree.
    tickets::removeRequestLine(MF->context(), lines_[row].sn);
    showLines();
}

// Replaces the lines on show with those of the request whose number is typed. If the reload fails,
// lines_ and GentrXX stay as they were. On success GentrXX gets the number in six digits, "15"
// becoming "000015", which makes BitBtn2Click treat the lines as a saved request.
void TTicketRequest::SpeedButton2Click()
{
    const QString t = Edit1->text().trimmed();
    if (t.isEmpty())
        return;
    auto r = tickets::reloadRequest(MF->context(), t.toLongLong());
    if (!vui::showOutcome(this, r))
        return;
    lines_ = r.numbers;
    DBGrid1->gridModel()->reset(int(lines_.size()));
    GentrXX = core::sixDigits(t.toLongLong());
    partiesFromLines();
}

// The page has one box for each party, so the first line speaks for the whole request. With no
// lines the earlier texts are left alone; the callers that print check for lines beforehand or
// have just saved them.
void TTicketRequest::partiesFromLines()
{
    if (lines_.isEmpty())
        return;
    const tickets::RequestLine& first = lines_.first();
    Genvendorx = tickets::vendorLine(first);
    Gencarrierx = tickets::carrierLine(first);
    GenClientx = tickets::customerLine(first);
}

// Saves, prints and then empties the form, in that order: print needs the number and party texts
// that clearForm wipes. The number in Edit1 must be filled in but is not passed to the save, which
// returns the number that is then shown and printed.
void TTicketRequest::B1Click()
{
    if (lines_.isEmpty()) {
        vui::messageDlg(QStringLiteral("لم يتم اضافة اي تذكرة"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    if (Edit1->text().trimmed().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد رقم طلب الاصدار"), vui::MsgType::Error, vui::mbOK);
        Edit1->setFocus();
        return;
    }
    auto r = tickets::saveRequest(MF->context());
    if (!vui::showOutcome(this, r)) {
        // A refused save may leave the stored lines different from the grid, so they are read
        // again before the user goes on.
        showLines();
        return;
    }
    Edit1->setText(core::sixDigits(r.numbers.tr));
    GentrXX = Edit1->text();
    lines_ = r.numbers.lines;
    partiesFromLines();
    print();
    vui::showCompletion(r);
    clearForm();
}

// Prints without saving. For lines still being prepared GentrXX is empty, so the page has no
// number.
void TTicketRequest::BitBtn2Click()
{
    if (lines_.isEmpty())
        return;
    partiesFromLines();
    print();
    // A saved request printed again is done with; lines still being
    // prepared stay for their save.
    if (!GentrXX.isEmpty())
        clearForm();
}

void TTicketRequest::print()
{
    const core::CompanySettings& s = MF->context().settings;
    tickets::RequestPrint p;
    p.letterhead = tickets::companyLetterhead(s);
    p.footer = s.PrnOfficeFooter;
    p.number = GentrXX;
    p.date = DTP1->date();
    p.client = GenClientx;
    p.vendor = Genvendorx;
    p.carrier = Gencarrierx;
    p.lines = lines_;
    // Rendered once and sent twice, so both copies are identical. The second goes out only if
    // printDirect returned true for the first, so a failed print is not tried again.
    const vrep::Document doc = vrep::render(tickets::requestReport(p));
    // One copy for the vendor, one for the office.
    if (vrep::printDirect(doc))
        vrep::printDirect(doc);
}

void TTicketRequest::BitBtn1Click() { clearForm(); }

// Removes the stored lines as well as the window's copy, so anything still needed from them must
// be used before this call. The date is kept for the next request, while the route boxes are
// emptied, "TIP" included.
void TTicketRequest::clearForm()
{
    const core::Context& ctx = MF->context();
    tickets::clearRequestLines(ctx);
    lines_.clear();
    DBGrid1->gridModel()->reset(0);
    for (QLineEdit* e : {Edit11, Edit9})
        e->clear();
    tickets::emptyLists({ComboBox3, ComboBox2, ComboBox1, T444, T44, T4, EE1, EE2, EE0});
    tickets::emptyLists(R);
    Edit1->setText(core::sixDigits(tickets::nextRequestNumber(ctx)));
    Genvendorx.clear();
    GenClientx.clear();
    Gencarrierx.clear();
    // An empty GentrXX marks the next lines as unsaved. If the old number stayed, BitBtn2Click
    // would print it on them and then clear them.
    GentrXX.clear();
}
