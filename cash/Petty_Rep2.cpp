#include "cash/Petty_Rep2.h"

#include "cash/CustodyReportParts.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"

#include <QComboBox>
#include <QPushButton>

vui::FormRef<TPetty_Rep2> Petty_Rep2;

TPetty_Rep2::TPetty_Rep2(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Petty_Rep2"));
    setWindowTitle(QStringLiteral("حركة عهدة تفصيلي"));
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

    auto at = [this](int r) -> const custody::Movement& { return rows_[r]; };
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("xdate"), QStringLiteral("التاريخ"), [at](int r) { return vui::formatDate(at(r).date); }},
        {QStringLiteral("docno"), QStringLiteral("رقم المستند"), [at](int r) { return at(r).docno; }},
        {QStringLiteral("Frmacc"), QStringLiteral("رقم الحساب"), [at](int r) { return at(r).account; }},
        {QStringLiteral("AName"), QStringLiteral("اسم الحساب"), [at](int r) { return at(r).accountName; }},
        {QStringLiteral("Debit"), QStringLiteral("مدين"), [at](int r) { return custody::movementFigure(at(r).debit); }, true},
        {QStringLiteral("credit"), QStringLiteral("دائن"), [at](int r) { return custody::movementFigure(at(r).credit); }, true},
        {QStringLiteral("description"), QStringLiteral("البيــــــان"), [at](int r) { return at(r).description; }},
    });

    // The lists are read once, when the window is made.
    custody::fillCustodyLists(CB2, CB1, custody::custodies(context()));
    vui::onEnter(CB2, [this] { CB1->setFocus(); });
    vui::onEnter(CB1, [this] { BitBtn5->setFocus(); });
    vui::connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
}

void TPetty_Rep2::BitBtn5Click()
{
    if (!custody::custodyChosen(CB2, CB1))
        return;
    rows_ = custody::custodyMovements(context(), CB2->currentText());
    reportui::showRows(DBGrid1, rows_.size());
}

void TPetty_Rep2::BitBtn2Click()
{
    custody::ReportHead h;
    h.office = context().settings.PrnOfficeName;
    h.custody = CB2->currentText();
    h.description = CB1->currentText();
    h.printedAt = context().serverNow();
    print(custody::movementReport(h, rows_));
}
