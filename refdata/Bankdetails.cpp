#include "refdata/Bankdetails.h"

#include "platform/db/Db.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "shell/MF.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TBankdetails> Bankdetails;

namespace {

const QStringList kColumns = {QStringLiteral("Accname"), QStringLiteral("CompanyName"), QStringLiteral("Bankname"),
                              QStringLiteral("Accountno"), QStringLiteral("iban"), QStringLiteral("swift"),
                              QStringLiteral("country"), QStringLiteral("Details1"), QStringLiteral("Details2")};
const QStringList kCaptions = {QStringLiteral("Acc.  Title"), QStringLiteral("Company Name"),
                               QStringLiteral("Bank Name"), QStringLiteral("Account No"), QStringLiteral("IBAN  No"),
                               QStringLiteral("SWIFT Code"), QStringLiteral("Country"), QStringLiteral("Details"),
                               QStringLiteral("More Details")};

vdb::Connection& company()
{
    if (!MF)
        throw std::logic_error("the bank details form needs the main window");
    return MF->MyConnection1;
}

} // namespace

TBankdetails::TBankdetails(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Bankdetails"));
    setWindowTitle(QStringLiteral("البيانات المصرفية"));
    setLeftToRight();
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    for (int i = 0; i < kColumns.size(); ++i)
        DBGrid1->queryModel()->setCaption(kColumns[i], kCaptions[i]);
    layout->addWidget(DBGrid1, 1);

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* nav = new QHBoxLayout(DBNavigator1);
    const auto navButton = [this, nav](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, DBNavigator1);
        b->setObjectName(QLatin1String(name));
        nav->addWidget(b);
        return b;
    };
    NavFirst = navButton("NavFirst", QStringLiteral("|<"));
    NavPrior = navButton("NavPrior", QStringLiteral("<"));
    NavNext = navButton("NavNext", QStringLiteral(">"));
    NavLast = navButton("NavLast", QStringLiteral(">|"));
    NavInsert = navButton("NavInsert", QStringLiteral("+"));
    NavDelete = navButton("NavDelete", QStringLiteral("-"));
    NavRefresh = navButton("NavRefresh", QStringLiteral("↻"));
    nav->addStretch();
    layout->addWidget(DBNavigator1);

    const auto go = [this](int row) {
        if (DBGrid1->rowCount() > 0)
            DBGrid1->setCurrentRow(qBound(0, row, DBGrid1->rowCount() - 1));
    };
    vui::connect(NavFirst, &QPushButton::clicked, this, [go] { go(0); });
    vui::connect(NavPrior, &QPushButton::clicked, this, [this, go] { go(DBGrid1->currentRow() - 1); });
    vui::connect(NavNext, &QPushButton::clicked, this, [this, go] { go(DBGrid1->currentRow() + 1); });
    vui::connect(NavLast, &QPushButton::clicked, this, [this, go] { go(DBGrid1->rowCount() - 1); });
    vui::connect(NavInsert, &QPushButton::clicked, this, [this] { insertRecord(); });
    vui::connect(NavDelete, &QPushButton::clicked, this, [this] { deleteRecord(); });
    vui::connect(NavRefresh, &QPushButton::clicked, this, [this] { openTable(); });
}

TBankdetails::~TBankdetails() = default;

void TBankdetails::setTable(const QString& table)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(table).hasMatch())
        throw std::invalid_argument("a table name is a plain name");
    table_ = table;
}

void TBankdetails::openTable()
{
    if (table_.isEmpty())
        return;
    const int keep = DBGrid1->currentRow();
    vdb::Query q(company());
    q.add(QStringLiteral("select id, %1 from %2 order by id").arg(kColumns.join(QStringLiteral(", ")), table_));
    DBGrid1->reload(q);
    // Titles may repeat, so a changed cell goes to the row of its id.
    DBGrid1->setLiveEdit(company(), table_, QStringLiteral("id"), kColumns);
    DBGrid1->setColumnHidden(0, true);
    if (keep >= 0 && keep < DBGrid1->rowCount())
        DBGrid1->setCurrentRow(keep);
}

void TBankdetails::insertRecord()
{
    if (table_.isEmpty())
        return;
    vdb::Query q(company());
    q.add(QStringLiteral("insert into %1 (Accname) values ('')").arg(table_));
    q.exec();
    openTable();
    DBGrid1->setCurrentRow(DBGrid1->rowCount() - 1);
}

void TBankdetails::deleteRecord()
{
    const int row = DBGrid1->currentRow();
    if (row < 0 || table_.isEmpty())
        return;
    if (vui::messageDlg(QStringLiteral("Delete record?"), vui::MsgType::Confirmation, vui::mbYesNo) != vui::mrYes)
        return;
    vdb::Query q(company());
    q.add(QStringLiteral("delete from %1 where id = :x1").arg(table_));
    q.bind(QStringLiteral("x1"), DBGrid1->value(row, QStringLiteral("id")));
    q.exec();
    openTable();
}
