/*
 * Searches `foreigntrans` or `tkthistory` for tickets and turns the first match into a printable
 * one-page document. The mode radios choose the table and the criterion radios choose the column;
 * each search returns early when nothing matches, otherwise it calls fillHeader to reset document_
 * and then fills in the ticket's own fields. The registered search goes straight on to the
 * preview. The archive search first copies its rows into archive_, which showArchiveRow displays
 * one at a time, with archiveRow_ as the shared position. A change in the airline box triggers the
 * lookup of the vendor, customer and operator names.
 */
#include "services/search_tkt.h"

#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Scrolling.h"
#include "platform/win/Win.h"
#include "refdata/core/Lookups.h"
#include "services/ModifyServiceValues.h"
#include "shell/MF.h"
#include "shell/core/Money.h"

#include <QAction>
#include <QButtonGroup>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTime>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<Tsearch_tkt> search_tkt;

namespace services {

// The rule fits three-letter codes: n codes joined by single dashes have 4n - 1 characters, an odd
// length, so an even length means one dash is left over at the end. Codes of another length would
// upset this test.
QString archiveRoute(const QStringList& points)
{
    // searchArchive passes 12 points, most often with empty ones at the end, and each empty point
    // still adds a dash. CAI, JED, RUH and nine empty points give "CAI-JED-RUH" followed by nine
    // dashes.
    QString joined = points.join(QLatin1Char('-'));
    joined.replace(QStringLiteral("--"), QString(), Qt::CaseInsensitive);
    // In that example four pairs go and one dash stays, which makes 12 characters, so the last is
    // cut and "CAI-JED-RUH" remains. With two codes ten dashes follow, all of them go in pairs,
    // and the 7 characters of "CAI-JED" are left alone.
    if (!joined.isEmpty() && joined.size() % 2 == 0)
        joined.chop(1);
    return joined;
}

namespace {

const QString kConditions = QStringLiteral(
    "CARRIAGE AND OTHER SERVICES PROVIDED BY THE CARRIER ARE SUBJECT TO CONDITIONS OF CARRIAGE, WHICH ARE "
    "HEREBY INCORPORATED BY REFERENCE. THESE CONDITIONS MAY BE OBTAINED FROM THE ISSUING CARRIER.");
const QString kWarsaw = QStringLiteral(
    "THE ITINERARY/RECEIPT CONSTITUTES THE 'PASSENGER TICKET'  FORTHE PURPOSES OF ARTICLE 3 OF THE WARSAW "
    "CONVENTION, EXCEPT WHERE THE CARRIER DELIVERS TO THE PASSENGER ANOTHER DOCUMENT COMPLYING WITH THE "
    "REQUIREMENTS OF ARTICLE 3.  ");

} // namespace

// The band callbacks each capture their own copy of the document, so the report stays valid after
// the caller changes or drops the one it passed in.
vrep::Report ticketReport(const TicketDocument& d)
{
    vrep::Report r;
    r.title = QStringLiteral("Ticket ") + d.ticketNo;
    r.setLeftToRight();
    // One row makes the detail band run once; that band draws the whole ticket and ignores its row
    // index.
    r.rowCount = 1;
    r.titleBand = [d](vrep::Band& b) {
        // English header at the left, Arabic header at the right, the logo
        // between them; its frame keeps its place when there is no logo.
        const double third = b.width() / 3;
        // The logo is stretched to fill the middle third, 22 high, whatever its own proportions.
        b.picture(QRectF(third, 0, third, 22), d.logo, Qt::IgnoreAspectRatio);
        double left = 0, right = 0;
        // Each text call returns the position where the next line starts, so the left and right
        // columns grow independently from the top of the band.
        left = b.text(QRectF(0, left, third, 0), d.companyName, {.size = 12, .bold = true});
        left = b.text(QRectF(0, left, third, 0), QStringLiteral("IATA ") + d.iata, {.size = 9});
        // A font list shorter than its header list does no harm here, since value(i) gives an
        // empty family past the end.
        for (int i = 0; i < d.englishHeader.size(); ++i)
            left = b.text(QRectF(0, left, third, 0), d.englishHeader[i],
                          {.size = 9, .family = d.englishFonts.value(i)});
        // AlignAbsolute keeps the Arabic lines at the physical right edge; without it Qt may swap
        // left and right in a right-to-left layout.
        for (int i = 0; i < d.arabicHeader.size(); ++i)
            right = b.text(QRectF(2 * third, right, third, 0), d.arabicHeader[i],
                           {.size = 9, .family = d.arabicFonts.value(i),
                            .align = Qt::AlignRight | Qt::AlignAbsolute});
        // The band takes the tallest of the logo frame and the two text columns, plus 2. Columns
        // ending at 18 and 25 give 27, while two short ones give 24.
        b.setHeight(qMax(22.0, qMax(left, right)) + 2);
        b.rule(0.4);
        b.space(2);
    };
    r.detail = [d](vrep::Band& b, int) {
        // The four widths add up to 190. The price table further down reuses the first two, 32 and
        // 63, so its boxes line up under the left half of this one.
        const vrep::Columns cols{{32}, {63}, {32}, {63}};
        const vrep::Style boxed{.borders = vrep::BoxBorder};
        vrep::Style caption = boxed;
        caption.bold = true;
        caption.fill = QColor(230, 230, 230);
        // Draws one table row of two caption and value pairs; the captions carry the shaded bold
        // style and the values fall back to the row's boxed style.
        auto pair = [&](const QString& c1, const QString& v1, const QString& c2, const QString& v2) {
            b.row(cols, {vrep::Cell(c1, 1, caption), v1, vrep::Cell(c2, 1, caption), v2}, boxed);
        };
        pair(QStringLiteral("Ticket No #"), d.ticketNo, QStringLiteral("Carrier"), d.carrier);
        pair(QStringLiteral("Booking No"), d.bookingNo, QStringLiteral("Issue Type"), d.issueType);
        pair(QStringLiteral("Passenger:"), d.passenger, QStringLiteral("Pax Age:"), d.paxAge);
        pair(QStringLiteral("Agent ID:"), d.agentId, QStringLiteral("Flight No:"), d.flightNo);
        pair(QStringLiteral("Flight Class:"), d.flightClass, QStringLiteral("Flight Date:"), d.flightDate);
        pair(QStringLiteral("Flight Time:"), d.flightTime, QStringLiteral("Flight Route"), d.route);
        b.space(4);
        const vrep::Columns money{{32}, {63}};
        vrep::Style amount = boxed;
        amount.align = vrep::AlignAmount;
        b.row(money, {vrep::Cell(QStringLiteral("Fare Base"), 1, caption), vrep::Cell(d.fare, 1, amount)}, boxed);
        b.row(money, {vrep::Cell(QStringLiteral("Tax"), 1, caption), vrep::Cell(d.tax, 1, amount)}, boxed);
        b.row(money, {vrep::Cell(QStringLiteral("Total"), 1, caption), vrep::Cell(d.total, 1, amount)}, boxed);
        b.space(6);
        b.paragraph(QStringLiteral("Notes"), {.bold = true});
        b.paragraph(kConditions, {.size = 8, .wrap = true});
        b.space(2);
        b.paragraph(kWarsaw, {.size = 8, .wrap = true});
    };
    r.pageFooter = [d](vrep::Band& b, const vrep::PageInfo&) {
        b.paragraph(d.footer, {.size = 9, .align = Qt::AlignHCenter});
    };
    return r;
}

} // namespace services

namespace {

const QString kNoResult = QStringLiteral("لم يتم  العثور علي اي نتيجة ");
const QString kBadTicketNo = QStringLiteral("يجب ادخال رقم التذكرة بصورة صحيحة");

// Accepts what fits a signed 64-bit number once outer spaces are removed. Empty text, "12.5", "A7"
// and a number too large all give false, so callers may convert the same text afterwards without a
// second check.
bool wholeNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

// Takes the amount as the text the database field gave and formats it for print. The format is
// fetched on each call, so a changed setting applies from the next search.
QString amountText(const QString& decimal)
{
    const QString format = services::modifyZeroText();
    return money::Amount::fromDecimalText(decimal).format(format);
}

// Gives the raw bytes of the logo, or an empty array when the file is missing or cannot be opened;
// the ticket is then printed without a picture. The file is read again for each document, so a
// replaced logo shows up at the next search that finds something.
QByteArray logoFile()
{
    QFile f(vwin::mapPath(QStringLiteral("C:\\logo.bmp")));
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The archive columns the form shows (those that stay bound after a
// search), by box, with their captions.
struct ArchiveColumn {
    // `box` becomes the widget's object name. `column` is the key into both archiveBoxes and a
    // stored row, so it has to be lower case, as searchArchive stores its keys.
    const char* box;
    const char* column;
    QString caption;
};

// The order of this list is the order of the boxes on the form. The list is built on the first
// call and shared after that. A column added here must also be in searchArchive's select, or its
// box stays empty; `tox5` and `tox11` have no box but still enter the printed route.
const QList<ArchiveColumn>& archiveColumns()
{
    static const QList<ArchiveColumn> columns = {
        {"DBEdit1", "agentid", QStringLiteral("رقم العميل")},
        {"DBEdit4", "airlineid", QStringLiteral("رمز الناقل")},
        {"DBEdit6", "tktstatus", QStringLiteral("الحالة")},
        {"DBEdit7", "tktno", QStringLiteral("رقم التذكرة")},
        {"DBEdit8", "pnr", QStringLiteral("PNR")},
        {"DBEdit12", "tktype", QStringLiteral("نوع التذكرة")},
        {"DBEdit13", "paxname", QStringLiteral("اسم المسافر")},
        {"DBEdit14", "frx", QStringLiteral("من")},
        {"DBEdit15", "tox1", QStringLiteral("الى 1")},
        {"DBEdit16", "tox2", QStringLiteral("الى 2")},
        {"DBEdit17", "tox3", QStringLiteral("الى 3")},
        {"DBEdit18", "tox4", QStringLiteral("الى 4")},
        {"DBEdit19", "tox6", QStringLiteral("الى 6")},
        {"DBEdit20", "tox7", QStringLiteral("الى 7")},
        {"DBEdit21", "tox8", QStringLiteral("الى 8")},
        {"DBEdit22", "tox9", QStringLiteral("الى 9")},
        {"DBEdit23", "tox10", QStringLiteral("الى 10")},
        {"DBEdit24", "remarks", QStringLiteral("ملاحظات")},
        {"DBEdit46", "opid", QStringLiteral("رمز الموظف")},
        {"DBEdit47", "tr", QStringLiteral("TR طلب الاصدار")},
    };
    return columns;
}

} // namespace

Tsearch_tkt::Tsearch_tkt(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("search_tkt"));
    setWindowTitle(QStringLiteral("بحث عن تذكرة"));
    // The widget pointers have no initial values, so nothing may touch them before this call has
    // created the widgets.
    buildForm();
}

Tsearch_tkt::~Tsearch_tkt() = default;

// Creates the widgets from top to bottom and connects the handlers last, because the connections
// need the finished pointers and the filled archiveBoxes. The Qt parents own what is created here,
// so there is nothing to delete by hand.
void Tsearch_tkt::buildForm()
{
    auto* outer = new QVBoxLayout(this);
    auto radio = [this](const char* name, const QString& caption, QWidget* parent) {
        auto* r = new QRadioButton(caption, parent);
        r->setObjectName(QLatin1String(name));
        return r;
    };
    auto line = [this](const char* name, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto button = [this](const char* name, const QString& caption, QWidget* parent) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        return b;
    };

    auto* modes = new QGroupBox(this);
    auto* modeRow = new QHBoxLayout(modes);
    RR2 = radio("RR2", QStringLiteral("تسجيل خدمة"), modes);
    RB33 = radio("RB33", QStringLiteral("ارشيف سنوات سابقة"), modes);
    modeRow->addWidget(RR2);
    modeRow->addWidget(RB33);
    modeGroup_ = new QButtonGroup(this);
    modeGroup_->addButton(RR2);
    modeGroup_->addButton(RB33);
    // Checking a button from code emits no clicked signal, so this does not run CB2Click. The form
    // therefore opens in registered mode with no criterion chosen.
    RR2->setChecked(true);
    outer->addWidget(modes);

    auto* criteria = new QGroupBox(this);
    auto* grid = new QGridLayout(criteria);
    CB1 = radio("CB1", QStringLiteral("PNR"), criteria);
    CB2 = radio("CB2", QStringLiteral("رقم التذكرة"), criteria);
    CB3 = radio("CB3", QStringLiteral("TR طلب الاصدار"), criteria);
    CB4 = radio("CB4", QStringLiteral("اسم المسافر"), criteria);
    Edit1 = line("Edit1", criteria);
    Edit2 = line("Edit2", criteria);
    Edit3 = line("Edit3", criteria);
    Edit4 = line("Edit4", criteria);
    criterionGroup_ = new QButtonGroup(this);
    int row = 0;
    // Pairs each radio with its box on one grid row. The boxes start disabled and are opened one
    // at a time by chooseCriterion.
    for (auto [r, e] : {std::pair{CB1, Edit1}, {CB2, Edit2}, {CB3, Edit3}, {CB4, Edit4}}) {
        criterionGroup_->addButton(r);
        grid->addWidget(r, row, 0);
        grid->addWidget(e, row, 1);
        e->setEnabled(false);
        ++row;
    }
    outer->addWidget(criteria);

    auto* buttons = new QHBoxLayout;
    B1 = button("B1", QStringLiteral("عرض"), this);
    B3 = button("B3", QStringLiteral("طباعة"), this);
    B2 = button("B2", QStringLiteral("اغلاق"), this);
    buttons->addWidget(B1);
    buttons->addWidget(B3);
    buttons->addWidget(B2);
    outer->addLayout(buttons);

    // ---- the archive row
    auto* archive = new QGroupBox(QStringLiteral("ارشيف"), this);
    auto* agrid = new QGridLayout(archive);
    int i = 0;
    for (const ArchiveColumn& c : archiveColumns()) {
        QLineEdit* e = line(c.box, archive);
        e->setReadOnly(true);
        // The column name is the key, so showArchiveRow can fill the boxes by looking up the same
        // name in the stored row.
        archiveBoxes.insert(QLatin1String(c.column), e);
        auto* label = new QLabel(c.caption, archive);
        label->setBuddy(e);
        // Four fields go on a grid row, each taking a label column and a box column. The field
        // with index 6 lands on row 1, in columns 4 and 5.
        agrid->addWidget(label, i / 4, (i % 4) * 2);
        agrid->addWidget(e, i / 4, (i % 4) * 2 + 1);
        ++i;
    }
    // These three boxes stay out of archiveBoxes because their texts are not columns of the
    // archive row; DBEdit4Change looks the names up.
    DBEdit2 = line("DBEdit2", archive);
    DBEdit5 = line("DBEdit5", archive);
    DBEdit48 = line("DBEdit48", archive);
    // Rounds up to the first free grid row. The 20 listed fields fill rows 0 to 4, and (20 + 3) /
    // 4 gives 5.
    const int last = (i + 3) / 4;
    agrid->addWidget(new QLabel(QStringLiteral("العميل"), archive), last, 0);
    agrid->addWidget(DBEdit2, last, 1);
    agrid->addWidget(new QLabel(QStringLiteral("الناقل"), archive), last, 2);
    agrid->addWidget(DBEdit5, last, 3);
    agrid->addWidget(new QLabel(QStringLiteral("المصدر"), archive), last, 4);
    agrid->addWidget(DBEdit48, last, 5);
    // The archive's boxes scroll where the screen is short; the search's
    // buttons above them and the navigator below them stay in sight.
    auto* found = new QVBoxLayout;
    found->addWidget(archive);
    found->addStretch(1);
    QScrollArea* foundScroll = vui::scrollingBoxes(this, found);
    // A few of its lines are enough: with the search's boxes above them the
    // form then fits the main window of a common screen, rather than
    // scrolling whole around its own scrolling archive.
    foundScroll->setMinimumHeight(foundScroll->fontMetrics().lineSpacing() * 4);
    outer->addWidget(foundScroll, 1);

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* nav = new QHBoxLayout(DBNavigator1);
    nbFirst = button("nbFirst", QStringLiteral("|<"), DBNavigator1);
    nbPrior = button("nbPrior", QStringLiteral("<"), DBNavigator1);
    nbNext = button("nbNext", QStringLiteral(">"), DBNavigator1);
    nbLast = button("nbLast", QStringLiteral(">|"), DBNavigator1);
    for (QPushButton* b : {nbFirst, nbPrior, nbNext, nbLast})
        nav->addWidget(b);
    nav->addStretch(1);
    outer->addWidget(DBNavigator1);

    PopupMenu1 = new QMenu(this);
    Esc1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    Esc1->setObjectName(QStringLiteral("Esc1"));
    Esc1->setShortcut(QKeySequence(Qt::Key_Escape));
    setContextMenuPolicy(Qt::CustomContextMenu);

    // ---- handlers
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    vui::connect(Esc1, &QAction::triggered, this, [this] { Close(); });
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] {
        archive_.clear();
        Close();
    });
    vui::connect(CB1, &QRadioButton::clicked, this, [this] { CB1Click(); });
    vui::connect(CB2, &QRadioButton::clicked, this, [this] { CB2Click(); });
    // The mode buttons share CB2Click, which empties and disables Edit1, Edit3 and Edit4 and
    // focuses Edit2. The criterion radio keeps its state.
    vui::connect(RR2, &QRadioButton::clicked, this, [this] { CB2Click(); });
    vui::connect(RB33, &QRadioButton::clicked, this, [this] { CB2Click(); });
    vui::connect(CB3, &QRadioButton::clicked, this, [this] { CB3Click(); });
    vui::connect(CB4, &QRadioButton::clicked, this, [this] { CB4Click(); });
    // Enter moves the focus to B1 without starting the search, so the box is left first and its
    // exit check gets to run.
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4})
        vui::onEnter(e, [this] { B1->setFocus(); });
    vui::onExit(Edit2, [this] { Edit2Exit(); });
    vui::onExit(Edit3, [this] { Edit2Exit(); });
    // The airline box drives the name lookups. It emits textChanged just when its text really
    // differs, which showArchiveRow has to allow for.
    vui::connect(archiveBoxes.value(QStringLiteral("airlineid")), &QLineEdit::textChanged, this,
                 [this] { DBEdit4Change(); });
    vui::connect(nbFirst, &QPushButton::clicked, this, [this] { showArchiveRow(0); });
    // The buttons may ask for a row before the first or after the last, since showArchiveRow pulls
    // the number back into range.
    vui::connect(nbPrior, &QPushButton::clicked, this, [this] { showArchiveRow(archiveRow_ - 1); });
    vui::connect(nbNext, &QPushButton::clicked, this, [this] { showArchiveRow(archiveRow_ + 1); });
    vui::connect(nbLast, &QPushButton::clicked, this, [this] { showArchiveRow(archiveRowCount() - 1); });
}

// Drops the rows of an earlier use, and the -1 makes DBEdit4Change do nothing until a row is
// shown. document_ is left as it was.
void Tsearch_tkt::FormShow()
{
    archive_.clear();
    archiveRow_ = -1;
}

void Tsearch_tkt::FormClose(bool& allowFree)
{
    Q_UNUSED(allowFree);
    // archiveRow_ keeps its old value here and may now lie past the end; the range check in
    // DBEdit4Change covers that.
    archive_.clear();
}

bool Tsearch_tkt::FormKeyDown(QKeyEvent* event)
{
    // Shift+Escape closes the form as well; with Ctrl or Alt held the key is left unhandled.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Close();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- criteria

void Tsearch_tkt::chooseCriterion(QLineEdit* box)
{
    // Emptying the other boxes leaves at most one with text. The chosen box keeps what it already
    // holds, so clicking the same radio again loses nothing.
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4}) {
        if (e == box)
            continue;
        e->clear();
        e->setEnabled(false);
    }
    // The box must be enabled first, because a disabled widget cannot take the focus.
    box->setEnabled(true);
    box->setFocus();
}

void Tsearch_tkt::CB1Click() { chooseCriterion(Edit1); }
void Tsearch_tkt::CB2Click() { chooseCriterion(Edit2); }
void Tsearch_tkt::CB3Click() { chooseCriterion(Edit3); }
void Tsearch_tkt::CB4Click() { chooseCriterion(Edit4); }

// Goes by the checked radio and not by which box is enabled. The two can differ after a mode
// button has opened Edit2, for instance while CB1 is still checked.
QLineEdit* Tsearch_tkt::criterionBox() const
{
    if (CB1->isChecked())
        return Edit1;
    if (CB2->isChecked())
        return Edit2;
    if (CB3->isChecked())
        return Edit3;
    if (CB4->isChecked())
        return Edit4;
    return nullptr;
}

// Tests the length alone: nine characters bring the message, ten or more pass whatever they are.
// Empty text passes so that the user can leave the box. On leaving Edit3 by way of CB3, Edit2 has
// already been emptied and the check ends at once.
void Tsearch_tkt::Edit2Exit()
{
    const QString text = Edit2->text();
    if (text.isEmpty() || text.size() >= 10)
        return;
    vui::messageDlg(kBadTicketNo, vui::MsgType::Error, vui::mbOK);
    if (Edit2->isEnabled() && Edit2->isVisible())
        Edit2->setFocus();
}

// ---------------------------------------------------------------- the search

void Tsearch_tkt::B1Click()
{
    if (RB33->isChecked())
        searchArchive();
    else
        searchRegistered();
}

// Resets the whole document before writing the company's part, so it must run before any ticket
// field is set. Fields a search does not fill, such as flightNo in the registered search, then
// print empty instead of keeping the previous ticket's value.
void Tsearch_tkt::fillHeader()
{
    document_ = {};
    const core::CompanySettings& g = mainContext().settings;
    document_.companyName = g.GencompEName;
    document_.iata = g.Geniata;
    document_.arabicHeader = {g.GenAT1, g.GenAT2, g.GenAT3, g.GenAT4};
    document_.arabicFonts = {g.GenAF1, g.GenAF2, g.GenAF3, g.GenAF4};
    document_.englishHeader = {g.GenET1, g.GenET2, g.GenET3, g.GenET4};
    document_.englishFonts = {g.GenEF1, g.GenEF2, g.GenEF3, g.GenEF4};
    document_.footer = g.PrnOfficeFooter;
    document_.logo = logoFile();
}

void Tsearch_tkt::searchRegistered()
{
    vdb::Query q(companyConnection());
    q.add(QStringLiteral("select a.refno, c.agencyid, d.code, a.sn, a.tr, a.xdate, a.vendglaccno as issueagent,"
                         " a.clientglaccno, a.srvscode, a.carrier, a.docno, a.status, a.paxage,"));
    q.add(QStringLiteral(" a.paxname, a.xfrom, a.xto, a.remarks, a.xcurr, a.xrate, a.fcrvendprice as fare,"
                         " ((a.fcvendcamount + a.vendtax - a.vdisvalue + a.vdisvalue + a.fccompcamount"
                         " - a.fcagentdamount) * a.xrate) - a.saledisamount + a.saleaddamount as tax,"));
    q.add(QStringLiteral(" a.clientdue, a.usersign, a.opid, a.description, c.agency, d.vendorname, e.servname"));
    // A service whose customer, vendor or kind has left its list is still
    // found, with that name empty.
    q.add(QStringLiteral(" from foreigntrans a left join agencies c on c.genaccno = a.clientglaccno"
                         " left join vendors d on d.glaccno = a.vendglaccno"
                         " left join services e on e.servcode = a.srvscode"
                         " where 1 = 1"));
    // The query ends in "where 1 = 1", so a condition can be added with " and" or left out. With
    // no criterion each registered service is found, and the first by `sn` is printed.
    QLineEdit* box = criterionBox();
    if (box) {
        // The column name comes from this fixed choice and can go into the SQL text, while the
        // typed text is bound as a value. The match is exact here, also for the passenger name,
        // unlike the archive search.
        const char* column = box == Edit1 ? "refno" : box == Edit2 ? "docno" : box == Edit3 ? "tr" : "paxname";
        q.add(QStringLiteral(" and a.%1 = :x1").arg(QLatin1String(column)));
        q.bind(QStringLiteral("x1"), box->text());
    }
    q.add(QStringLiteral(" order by a.sn"));
    q.open();
    // Returns before fillHeader, so after a search without result document_ still holds the last
    // ticket found.
    if (q.eof()) {
        vui::messageDlg(kNoResult, vui::MsgType::Error, vui::mbOK);
        return;
    }
    const int found = q.recordCount();
    {
        // The count is told only when the issuing operator is known.
        vdb::Query op(mainContext().operators());
        op.add(QStringLiteral("select username from operators where usersign = :X1"));
        op.bind(QStringLiteral("X1"), q.field(QStringLiteral("opid")).asString());
        op.open();
        if (!op.eof())
            vui::messageDlg(QStringLiteral("تم العثور علي عدد ") + QString::number(found) + QStringLiteral(" تذاكر"),
                            vui::MsgType::Confirmation, vui::mbOK);
    }
    fillHeader();
    // Reads from the current record. The query is never moved on, so this is the first match; the
    // others just add to the count.
    auto f = [&q](const char* column) { return q.field(QLatin1String(column)).asString(); };
    document_.ticketNo = f("docno");
    document_.carrier = f("carrier") + QLatin1Char('-') + f("vendorname");
    document_.bookingNo = f("refno");
    document_.issueType = f("status");
    document_.passenger = f("paxname");
    document_.paxAge = f("paxage");
    document_.agentId = f("usersign");
    document_.flightDate = vui::formatDate(q.field(QStringLiteral("xfrom")).asDate());
    document_.flightTime = vclock::nowLocal().time().toString(QStringLiteral("HH:mm:ss"));
    document_.route = f("description");
    document_.fare = amountText(f("fare"));
    document_.tax = amountText(f("tax"));
    document_.total = amountText(f("clientdue"));
    // The preview works from document_, so this call has to come after the last field is set.
    B3Click();
}

// Reads the matches into memory, so the navigator moves through them without another query, and
// prepares the document from the first one. Moving to another row later does not change the
// document.
void Tsearch_tkt::searchArchive()
{
    vdb::Query q(companyConnection());
    // `issueopid` is selected twice: as `opid` it feeds its own box and the printed agent, and
    // under its own name it is the key DBEdit4Change uses to find the operator.
    q.add(QStringLiteral("select a.agentid, a.airlineid, a.tktno, a.pnr, a.tktype, a.tktstatus, a.paxname, a.frx,"
                         " a.tox1, a.tox2, a.tox3, a.tox4, a.tox5, a.tox6, a.tox7, a.tox8, a.tox9, a.tox10, a.tox11,"
                         " a.issuedate, a.issueopid, a.remarks, a.issueopid as opid, a.tr, a.paxage,"
                         // What the ticket document prints of the flight and its price.
                         " a.flightno, a.tktclass, a.flightdate, a.flighttime, a.fare, a.totax, a.grandtot"
                         " from tkthistory a"));
    // No criterion: every archived ticket. A criterion whose box a mode
    // button emptied searches for the empty text (for the passenger, every
    // name).
    if (CB1->isChecked()) {
        q.add(QStringLiteral(" where a.pnr = :x2"));
        q.bind(QStringLiteral("x2"), Edit1->text());
    } else if (CB2->isChecked()) {
        q.add(QStringLiteral(" where a.tktno = :x2"));
        q.bind(QStringLiteral("x2"), Edit2->text());
    } else if (CB3->isChecked()) {
        q.add(QStringLiteral(" where a.tr = :x2"));
        q.bind(QStringLiteral("x2"), Edit3->text());
    } else if (CB4->isChecked()) {
        // The name matches from its beginning; the typed text is a value,
        // its own "%" or "_" included.
        q.add(QStringLiteral(" where a.paxname like concat(:x2, '%')"));
        QString name = Edit4->text();
        // The backslash must be doubled first; done last, it would also double the ones added
        // before "%" and "_". "A_B%" becomes "A\_B\%" and so matches those characters themselves,
        // while the "%" added by concat stays a wildcard.
        name.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        q.bind(QStringLiteral("x2"), name);
    }
    q.add(QStringLiteral(" order by a.sn"));
    q.open();
    if (q.eof()) {
        vui::messageDlg(kNoResult, vui::MsgType::Error, vui::mbOK);
        return;
    }
    // Cleared after the empty check, so a search without result leaves the earlier rows in place.
    archive_.clear();
    for (; !q.eof(); q.next()) {
        QHash<QString, QString> row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row.insert(q.fieldName(i).toLower(), q.field(i).asString());
        row.insert(QStringLiteral("issuedate"), vui::formatDate(q.field(QStringLiteral("issuedate")).asDate()));
        archive_.append(row);
    }
    // Has to come before the document is filled: it sets off DBEdit4Change, which puts the
    // vendor's name into DBEdit5, and the carrier line below reads it from there.
    showArchiveRow(0);

    const QHash<QString, QString>& first = archive_.first();
    // The departure point and `tox1` to `tox11` make 12 points. Empty ones are kept, since
    // archiveRoute counts on their dashes pairing off.
    QStringList points{first.value(QStringLiteral("frx"))};
    for (int i = 1; i <= 11; ++i)
        points << first.value(QStringLiteral("tox%1").arg(i));
    fillHeader();
    document_.ticketNo = first.value(QStringLiteral("tktno"));
    document_.carrier = first.value(QStringLiteral("airlineid")) + QLatin1Char('-') + DBEdit5->text();
    document_.bookingNo = first.value(QStringLiteral("pnr"));
    document_.issueType = first.value(QStringLiteral("tktstatus"));
    document_.passenger = first.value(QStringLiteral("paxname"));
    document_.paxAge = first.value(QStringLiteral("paxage"));
    document_.agentId = first.value(QStringLiteral("opid"));
    document_.flightNo = first.value(QStringLiteral("flightno"));
    document_.flightClass = first.value(QStringLiteral("tktclass"));
    document_.flightDate = first.value(QStringLiteral("flightdate"));
    document_.flightTime = first.value(QStringLiteral("flighttime"));
    document_.route = services::archiveRoute(points);
    document_.fare = amountText(first.value(QStringLiteral("fare")));
    document_.tax = amountText(first.value(QStringLiteral("totax")));
    document_.total = amountText(first.value(QStringLiteral("grandtot")));
    vui::messageDlg(QStringLiteral("تم العثور علي عدد ") + QString::number(archive_.size()) + QStringLiteral(" تذاكر"),
                    vui::MsgType::Confirmation, vui::mbOK);
}

void Tsearch_tkt::showArchiveRow(int row)
{
    // Without rows the upper bound below would be -1, under the lower bound of 0.
    if (archive_.isEmpty())
        return;
    row = qBound(0, row, archiveRowCount() - 1);
    // Must be set before the airline text changes, because that change runs DBEdit4Change, which
    // finds its row through archiveRow_.
    archiveRow_ = row;
    const QHash<QString, QString>& values = archive_[row];
    for (auto it = archiveBoxes.cbegin(); it != archiveBoxes.cend(); ++it) {
        // The airline box is left for the end. Filled in this loop, it would always equal the
        // row's value in the comparison below, and a changed airline would have its names looked
        // up twice.
        if (it.key() == QStringLiteral("airlineid"))
            continue;
        it.value()->setText(values.value(it.key()));
    }
    QLineEdit* airline = archiveBoxes.value(QStringLiteral("airlineid"));
    // The names follow the airline box; a row with the same airline still
    // gets its own customer and operator.
    if (airline->text() == values.value(QStringLiteral("airlineid")))
        DBEdit4Change();
    else
        airline->setText(values.value(QStringLiteral("airlineid")));
}

// Takes its keys from the stored row and not from the boxes, so it does not matter which boxes
// have been filled yet. The vendor comes from `airlineid`, the customer from `agentid` and the
// operator from `issueopid`.
void Tsearch_tkt::DBEdit4Change()
{
    if (archiveRow_ < 0 || archiveRow_ >= archive_.size())
        return;
    const QHash<QString, QString>& row = archive_[archiveRow_];
    const QString airline = row.value(QStringLiteral("airlineid"));
    if (airline.isEmpty())
        return;
    // Numbers that are no whole number find nobody.
    if (wholeNumber(airline)) {
        if (const auto vendor = lookups::vendorNumbered(companyConnection(), airline))
            DBEdit5->setText(vendor->name);
    }
    const QString agent = row.value(QStringLiteral("agentid"));
    // Cleared first, so a customer number that is not whole, is unknown or is hidden from this
    // operator leaves the name empty.
    DBEdit2->clear();
    if (wholeNumber(agent)) {
        vdb::Query q(companyConnection());
        q.add(QStringLiteral("select agency from agencies where agencyid = :X1"));
        // Parties that are not clients stay hidden from the lower levels.
        if (mainContext().operatorLevel < 2)
            q.add(QStringLiteral(" and isnotclient <> 1"));
        q.bind(QStringLiteral("X1"), agent.trimmed().toLongLong());
        q.open();
        if (!q.eof())
            DBEdit2->setText(q.field(0).asString());
    }
    // The operator's sign is matched as text, so it needs no whole-number test; an unknown sign
    // empties the box.
    vdb::Query op(mainContext().operators());
    op.add(QStringLiteral("select username from operators where usersign = :X1"));
    op.bind(QStringLiteral("X1"), row.value(QStringLiteral("issueopid")));
    op.open();
    DBEdit48->setText(op.eof() ? QString() : op.field(0).asString());
}

// Renders whatever document_ holds at that moment, so it can be repeated after a search without
// querying again.
void Tsearch_tkt::B3Click()
{
    vrep::preview(vrep::render(services::ticketReport(document_)), this);
}
