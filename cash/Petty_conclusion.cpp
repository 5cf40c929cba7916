#include "cash/Petty_conclusion.h"

#include "cash/CustodyReportParts.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/RowGrid.h"

#include <QComboBox>
#include <QPushButton>

vui::FormRef<TPetty_conclusion> Petty_conclusion;

TPetty_conclusion::TPetty_conclusion(QWidget* parent) : reportui::ReportWindow(parent)
{
    setObjectName(QStringLiteral("Petty_conclusion"));
    setWindowTitle(QStringLiteral("حركة عهدة تجميعي"));
    resize(820, 540);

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

    auto at = [this](int r) -> const custody::Spending& { return rows_[r]; };
    DBGrid1->gridModel()->setColumns({
        {QStringLiteral("Debit"), QStringLiteral("المجموع"), [at](int r) { return custody::movementFigure(at(r).spent); }, true},
        {QStringLiteral("Frmacc"), QStringLiteral("رقم الحساب"), [at](int r) { return at(r).account; }},
        {QStringLiteral("AName"), QStringLiteral("اسم الحساب"), [at](int r) { return at(r).accountName; }},
    });

    custody::fillCustodyLists(CB2, CB1, custody::custodies(context()));
    vui::onEnter(CB2, [this] { CB1->setFocus(); });
    vui::onEnter(CB1, [this] { BitBtn5->setFocus(); });
    vui::connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
}

void TPetty_conclusion::BitBtn5Click()
{
    if (!custody::custodyChosen(CB2, CB1))
        return;
    rows_ = custody::custodySpending(context(), CB2->currentText());
    reportui::showRows(DBGrid1, rows_.size());
}

void TPetty_conclusion::BitBtn2Click()
{
    custody::ReportHead h;
    h.office = context().settings.PrnOfficeName;
    h.custody = CB2->currentText();
    h.description = CB1->currentText();
    h.printedAt = context().serverNow();
    print(custody::spendingReport(h, rows_));
}
