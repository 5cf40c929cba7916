/*
 * Holds the shared parts of the custody reports: two linked boxes to choose a custody, three
 * printed layouts, and a base window for a single custody. The window checks the choice, has the
 * derived class load and keep the rows, and tells the grid how many there are. For a print it
 * fills a ReportHead and the derived class supplies the report. The layouts work only from the
 * head and rows passed to them and close with the same two signature places.
 */
#include "cash/CustodyReportParts.h"

#include "platform/report/ListReport.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"
#include "shell/core/AmountText.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace custody {

namespace {

const QString kDay = QStringLiteral("dd/MM/yyyy");

// A figure that prints as ".000" prints empty.
QString blank(const QString& text) { return text == QLatin1String(".000") ? QString() : text; }

// A date that is not valid prints as nothing, so a row without a date leaves its cell empty.
QString day(const QDate& d) { return d.isValid() ? vrep::ltr(d.toString(kDay)) : QString(); }

QList<vrep::HeaderLine> printedLine(const ReportHead& h)
{
    return {{vrep::printedAt(h.printedAt, QStringLiteral("التاريخ"), kDay, QStringLiteral("الوقت"))}};
}

// The two signature places every custody report closes with.
void signatures(vrep::Band& b)
{
    // Two columns of half the band's width each, so that titles and dotted lines are centred over
    // one another whatever the paper.
    const double w = b.width();
    const vrep::Columns cols{{w / 2, Qt::AlignHCenter}, {w / 2, Qt::AlignHCenter}};
    b.space(10);
    b.row(cols, {QStringLiteral("مراجعـــــــة"), QStringLiteral("الاعتمـــــــــــــــاد")}, vrep::Style{.bold = true});
    b.space(6);
    const QString dots = QStringLiteral("..............................");
    b.row(cols, {dots, dots});
}

} // namespace

// Both boxes are filled in one loop, so position i is the same custody in each, and they are
// linked by position rather than text; equal descriptions do no harm. Call it once for a pair of
// boxes, since every call adds the two connections again.
void fillCustodyLists(QComboBox* numbers, QComboBox* descriptions, const QList<Custody>& all)
{
    {
        // A combo box that gets its first item selects it and signals the change. The blockers
        // keep that, and the reset to -1, from reaching any listener.
        const QSignalBlocker a(numbers), b(descriptions);
        numbers->clear();
        descriptions->clear();
        for (const Custody& c : all) {
            numbers->addItem(c.pid);
            descriptions->addItem(c.description);
        }
        numbers->setCurrentIndex(-1);
        descriptions->setCurrentIndex(-1);
    }
    // The two links do not chase each other: choosing position 3 in one box sets the other to 3,
    // which sets the first to 3 again, and a box already at that position signals nothing.
    vui::connect(numbers, &QComboBox::currentIndexChanged, descriptions,
                 [descriptions](int i) { descriptions->setCurrentIndex(i); });
    vui::connect(descriptions, &QComboBox::currentIndexChanged, numbers,
                 [numbers](int i) { numbers->setCurrentIndex(i); });
}

bool custodyChosen(QComboBox* numbers, QComboBox* descriptions)
{
    // The number is checked first, so with both boxes empty there is one message and the focus
    // goes to the number.
    for (QComboBox* box : {numbers, descriptions})
        if (box->currentText().isEmpty()) {
            vui::messageDlg(QStringLiteral("يجب تحديد رقم العهدة"), vui::MsgType::Error, vui::mbOK);
            box->setFocus();
            return false;
        }
    return true;
}

// Zero comes out as ".000", the exact text that blank() looks for. Changing the decimals or the
// leading zero here would bring the zeros back into the printed rows.
QString movementFigure(const money::Amount& a) { return money::shown(a, 3, money::Shown::NoLeadingZero); }

// Keeps the leading zero, so zero reads "0.000" and stays visible in the summary of all custodies.
QString summaryFigure(const money::Amount& a) { return money::shown(a, 3, money::Shown::Grouped); }

vrep::Report movementReport(const ReportHead& h, const QList<Movement>& rows)
{
    vrep::ListFrame f;
    f.office = h.office;
    f.title = QStringLiteral("تفاصيل حركة عهدة ");
    f.lines = {{QStringLiteral("رقم العهدة  ") + vrep::ltr(h.custody) + QStringLiteral("    ") + h.description}};
    f.lines += printedLine(h);
    f.columns = vrep::Columns{{10, Qt::AlignHCenter}, {20, Qt::AlignHCenter}, {24, Qt::AlignHCenter},
                              {20, Qt::AlignHCenter}, {36}, {22, vrep::AlignAmount}, {22, vrep::AlignAmount}, {36, Qt::AlignLeading, true}};
    f.headings = {"ر.م", "التاريخ", "ر. المستند", "ر. الحساب", "اسم الحساب", "مدين", "دائن", "البيــــــــــــــــــــــــان"};
    // The rows are captured by value, as the cells may be asked for after the caller's list is
    // gone. The sums below are likewise worked out first and copied into the summary.
    vrep::Report r = vrep::listReport(f, int(rows.size()), [rows](int i) {
        const Movement& m = rows[i];
        return QList<vrep::Cell>{QString::number(i + 1), day(m.date), blank(m.docno), blank(m.account), m.accountName,
                                 vrep::ltr(blank(movementFigure(m.debit))), vrep::ltr(blank(movementFigure(m.credit))),
                                 m.description};
    });
    money::Amount debit = money::Amount::fromInt(0), credit = money::Amount::fromInt(0);
    for (const Movement& m : rows) {
        debit += m.debit;
        credit += m.credit;
    }
    const vrep::Columns columns = f.columns;
    r.summary = [columns, debit, credit](vrep::Band& b) {
        // The empty cell spans the first five columns, which puts the sums under the sixth and
        // seventh, debit and credit. The sums are not blanked, so a zero sum prints as ".000".
        b.row(columns, {vrep::Cell(QString(), 5), vrep::ltr(movementFigure(debit)), vrep::ltr(movementFigure(credit))},
              vrep::totalStyle());
        // What is left of the custody: paid in less spent.
        b.row(columns, {vrep::Cell(QStringLiteral("الرصيد"), 5), vrep::Cell(vrep::ltr(movementFigure(credit - debit)), 2)},
              vrep::totalStyle());
        signatures(b);
    };
    return r;
}

// One line per account with what was spent on it, and one sum. The head's custody and description
// take a line each, and the time of printing is not shown.
vrep::Report spendingReport(const ReportHead& h, const QList<Spending>& rows)
{
    vrep::ListFrame f;
    f.office = h.office;
    f.title = QStringLiteral("ملخص تجميعي لحركة عهدة");
    f.lines = {{QStringLiteral("رقم العهدة  ") + vrep::ltr(h.custody)}, {QStringLiteral("الوصف  ") + h.description}};
    f.columns = vrep::Columns{{14, Qt::AlignHCenter}, {40, vrep::AlignAmount}, {96}, {40, Qt::AlignHCenter}};
    f.headings = {"ر.م\nSN", "دائن\nCredit", "البيــــــــــــــــــــــــان\nDescription", "رقم الحساب\nAcc No"};
    vrep::Report r = vrep::listReport(f, int(rows.size()), [rows](int i) {
        const Spending& s = rows[i];
        return QList<vrep::Cell>{QString::number(i + 1), vrep::ltr(blank(movementFigure(s.spent))), s.accountName,
                                 blank(s.account)};
    });
    money::Amount spent = money::Amount::fromInt(0);
    for (const Spending& s : rows)
        spent += s.spent;
    const vrep::Columns columns = f.columns;
    r.summary = [columns, spent](vrep::Band& b) {
        // Only the first two cells are given: an empty one under the serial number and the sum
        // under the credit column.
        b.row(columns, {QString(), vrep::ltr(movementFigure(spent))}, vrep::totalStyle());
        signatures(b);
    };
    r.pageFooter = nullptr;
    return r;
}

// The sides are the reverse of movementReport, where money paid in is the credit. The balance is
// taken from each row as it comes, and no sums are printed, only the signatures.
vrep::Report summaryReport(const ReportHead& h, const QList<CustodySummary>& rows)
{
    vrep::ListFrame f;
    f.office = h.office;
    f.title = QStringLiteral("ملخص جميع العهد ");
    f.lines = {{QStringLiteral("عن  الفترة من ") + day(h.from) + QStringLiteral(" الى ") + QStringLiteral(" ") + day(h.to),
                true}};
    f.lines += printedLine(h);
    f.columns = vrep::Columns{{10, Qt::AlignHCenter}, {20, Qt::AlignHCenter}, {28, Qt::AlignHCenter},
                              {22, Qt::AlignHCenter}, {44, Qt::AlignLeading, true}, {22, vrep::AlignAmount},
                              {22, vrep::AlignAmount}, {22, vrep::AlignAmount}};
    f.headings = {"ر.م", "التاريخ", "رقم العهدة", "رقم الحساب", "البيــــــــــــــــــــــــان", "مدين", "دائن", "الرصيد"};
    vrep::Report r = vrep::listReport(f, int(rows.size()), [rows](int i) {
        const CustodySummary& c = rows[i];
        // Money paid in stands as the custody's debit, money spent as its credit.
        return QList<vrep::Cell>{QString::number(i + 1), day(c.date), vrep::ltr(c.pid), c.account, c.description,
                                 vrep::ltr(summaryFigure(c.funded)), vrep::ltr(summaryFigure(c.spent)),
                                 vrep::ltr(summaryFigure(c.balance))};
    });
    r.summary = [](vrep::Band& b) { signatures(b); };
    r.pageFooter = nullptr;
    return r;
}

// Leaves the grid without columns, which the derived window must set. load and report are pure
// virtual, so they may not be called from here; the buttons reach them only by later clicks, when
// the derived object is complete.
CustodyListWindow::CustodyListWindow(const char* name, const QString& caption, QWidget* parent)
    : reportui::ReportWindow(parent)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    resize(980, 560);

    CB2 = new QComboBox(this);
    CB2->setObjectName(QStringLiteral("CB2"));
    CB1 = new QComboBox(this);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setMinimumWidth(260);
    BitBtn5 = makeButton("BitBtn5", QStringLiteral("عرض"));
    BitBtn2 = makeButton("BitBtn2", QStringLiteral("طباعة"));
    BitBtn3 = makeButton("BitBtn3", QStringLiteral("خروج"));
    DBGrid1 = makeGrid("DBGrid1");
    addTopRow({{QStringLiteral("رقم العهدة"), CB2}, {QStringLiteral("البيان"), CB1}}, {BitBtn5, BitBtn2, BitBtn3});
    addBody(DBGrid1);

    // The lists are read once, when the window is made.
    fillCustodyLists(CB2, CB1, custodies(context()));
    vui::onEnter(CB2, [this] { CB1->setFocus(); });
    vui::onEnter(CB1, [this] { BitBtn5->setFocus(); });
    vui::connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
}

void CustodyListWindow::BitBtn5Click()
{
    if (!custodyChosen(CB2, CB1))
        return;
    // load runs before showRows is entered, so the rows are already in place when the grid learns
    // their number.
    reportui::showRows(DBGrid1, load(CB2->currentText()));
}

void CustodyListWindow::BitBtn2Click()
{
    // from and to stay null, as they belong to the summary of all custodies. The rows are not
    // passed either: report() takes them from what the derived window keeps.
    ReportHead h;
    h.office = context().settings.PrnOfficeName;
    h.custody = CB2->currentText();
    h.description = CB1->currentText();
    h.printedAt = context().workstationNow();
    print(report(h));
}

} // namespace custody
