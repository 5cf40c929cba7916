/*
 * Builds the combo boxes of the screen and keeps those that belong together aligned by row
 * position. Showing the form runs loadLists, which calls loadPolicies and then fills the vendor,
 * customer and service boxes, each group from one query. A choice is copied within its group by
 * index alone, so the boxes of a group must receive the same rows in the same order. After the
 * policy editor closes, only the policies are loaded again.
 */
#include "refdata/SalesPolicy.h"

#include "platform/db/Db.h"
#include "platform/ui/Guard.h"
#include "refdata/Add_Policy.h"
#include "shell/MF.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include <initializer_list>
#include <stdexcept>

vui::FormRef<TSalesPolicy> SalesPolicy;

namespace {

// Empties the boxes and fills them from the query's columns, one box per
// column in order.
void fill(vdb::Query& q, std::initializer_list<QComboBox*> boxes)
{
    for (QComboBox* b : boxes)
        b->clear();
    q.open();
    for (; !q.eof(); q.next()) {
        int column = 0;
        for (QComboBox* b : boxes)
            b->addItem(q.field(column++).asString());
    }
    q.close();
}

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TSalesPolicy::TSalesPolicy(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("SalesPolicy"));
    setWindowTitle(QStringLiteral("سياسات البيع"));
    auto* grid = new QGridLayout(this);
    SPCB1 = combo(this, "SPCB1");
    SPCB2 = combo(this, "SPCB2");
    CB1 = combo(this, "CB1");
    CB2 = combo(this, "CB2");
    CB3 = combo(this, "CB3");
    EE1 = combo(this, "EE1");
    EE2 = combo(this, "EE2");
    EE3 = combo(this, "EE3");
    E2 = combo(this, "E2");
    E22 = combo(this, "E22");
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    for (QComboBox* hidden : {SPCB2, E22})
        hidden->hide();

    grid->addWidget(new QLabel(QStringLiteral("سياسة البيع"), this), 0, 0);
    grid->addWidget(SPCB1, 0, 1, 1, 2);
    grid->addWidget(SpeedButton1, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("نوع الخدمة"), this), 1, 0);
    grid->addWidget(E2, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("المزود"), this), 2, 0);
    grid->addWidget(CB1, 2, 1);
    grid->addWidget(CB2, 2, 2);
    grid->addWidget(CB3, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("العميل"), this), 3, 0);
    grid->addWidget(EE1, 3, 1);
    grid->addWidget(EE2, 3, 2);
    grid->addWidget(EE3, 3, 3);
    grid->setRowStretch(4, 1);

    // Choosing in one box of a list chooses the same position in the others.
    const auto pair = [this](std::initializer_list<QComboBox*> boxes) {
        // Each box is connected to every other box of its group, which makes six connections for a
        // group of three. Qt emits activated only for a choice by the user, so the setCurrentIndex
        // calls here set off no further copying.
        for (QComboBox* from : boxes)
            for (QComboBox* to : boxes)
                if (from != to)
                    vui::connect(from, &QComboBox::activated, this, [to](int i) { to->setCurrentIndex(i); });
    };
    pair({CB1, CB2, CB3});
    pair({EE1, EE2, EE3});
    pair({E2, E22});
    // Unlike activated, currentIndexChanged also fires when the program changes the row, so the
    // hidden id follows SPCB1 while the list is cleared and refilled.
    vui::connect(SPCB1, &QComboBox::currentIndexChanged, this, [this] { SPCB1Change(); });
    vui::connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

TSalesPolicy::~TSalesPolicy() = default;

void TSalesPolicy::FormShow()
{
    TMF::Guarded([this] { loadLists(); });
}

void TSalesPolicy::loadPolicies()
{
    vdb::Query q(companyConnection());
    q.add(QStringLiteral("Select ID, sn, name"));
    q.add(QStringLiteral("From salespolicy"));
    q.add(QStringLiteral("Where status= :x1"));
    q.add(QStringLiteral("Order By sn"));
    q.bind(QStringLiteral("x1"), 1);
    SPCB1->clear();
    SPCB2->clear();
    q.open();
    for (; !q.eof(); q.next()) {
        // The id goes in before the name: the first addItem on the empty SPCB1 makes row 0 current
        // and runs SPCB1Change, which needs row 0 of SPCB2 to exist. Field 1, sn, serves only the
        // ordering.
        SPCB2->addItem(q.field(0).asString());
        SPCB1->addItem(q.field(2).asString());
    }
}

void TSalesPolicy::loadLists()
{
    loadPolicies();
    vdb::Query q(MF->MyConnection1);
    // The order-by name refers to the cast column, so codes sort as numbers, with 9 before 10.
    q.add(QStringLiteral("Select cast(code as signed) as code, vendorname, glaccno"));
    q.add(QStringLiteral("From vendors"));
    q.add(QStringLiteral("Where inactive= :x1"));
    q.add(QStringLiteral("Order By code"));
    q.bind(QStringLiteral("x1"), 0);
    fill(q, {CB1, CB2, CB3});

    q.clear();
    q.clearParams();
    q.add(QStringLiteral("Select Cast(AgencyID as signed) as agencyid,  Agency, GenAccNo"));
    q.add(QStringLiteral("From agencies"));
    // Non-clients are for the senior operators only.
    if (MF->OperatorLevel < 2)
        q.add(QStringLiteral(" where  isnotclient<>1"));
    q.add(QStringLiteral("Order By AgencyID"));
    fill(q, {EE1, EE2, EE3});

    q.clear();
    q.clearParams();
    q.add(QStringLiteral("Select servcode, servName"));
    q.add(QStringLiteral("From services"));
    q.add(QStringLiteral("where catag=1 order by sn"));
    // The select gives servcode first, so the hidden E22 leads here and E2 receives the names.
    fill(q, {E22, E2});
}

void TSalesPolicy::SPCB1Change() { SPCB2->setCurrentIndex(SPCB1->currentIndex()); }

void TSalesPolicy::SpeedButton1Click()
{
    Add_Policy = new TAdd_Policy;
    // The form has to outlive ShowModal, since it is deleted explicitly afterwards. The reload
    // then rebuilds both policy boxes, so an earlier choice is not kept and the first policy
    // becomes current.
    Add_Policy->setFreeOnClose(false);
    Add_Policy->ShowModal();
    delete Add_Policy.data();
    loadPolicies();
}
