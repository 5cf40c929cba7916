#include "refdata/Add_cities.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Handlers.h"
#include "refdata/Cities.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/Trace.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>
#include <utility>

vui::FormRef<TAdd_cities> Add_cities;

namespace {

vdb::Connection& companyConnection()
{
    if (!MF)
        throw std::logic_error("the city form needs the main window");
    return MF->MyConnection1;
}

} // namespace

TAdd_cities::TAdd_cities(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Add_cities"));
    setWindowTitle(QStringLiteral("اضافة مدينة"));

    auto* layout = new QVBoxLayout(this);

    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->queryModel()->setCaptions({QStringLiteral("الرمز"), QStringLiteral("اسم المدينة")});
    layout->addWidget(DBGrid1, 1);

    auto* boxes = new QGridLayout;
    layout->addLayout(boxes);
    E1 = new QLineEdit(this);
    E1->setObjectName(QStringLiteral("E1"));
    E1->setMaxLength(3);
    E2 = new QLineEdit(this);
    E2->setObjectName(QStringLiteral("E2"));
    E2->setMaxLength(45);
    boxes->addWidget(new QLabel(QStringLiteral("رمز المدينة"), this), 0, 0);
    boxes->addWidget(E1, 1, 0);
    boxes->addWidget(new QLabel(QStringLiteral("اسم المدينة"), this), 0, 1);
    boxes->addWidget(E2, 1, 1);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    B1 = button("B1", QStringLiteral("اضافة"));
    B2 = button("B2", QStringLiteral("حذف"));
    B3 = button("B3", QStringLiteral("خروج"));
    buttons->addStretch();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Close1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    Close1->setObjectName(QStringLiteral("Close1"));
    connect(Close1, &QAction::triggered, this, [this] { Close(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    vui::onFocusIn(E1, [this] { Convert_To_English(E1); });
    vui::onFocusIn(E2, [this] { Convert_To_Arabic(E2); });
    vui::onEnter(E1, [this] { E2->setFocus(); });
    vui::onEnter(E2, [this] { B1->setFocus(); });

    connect(B1, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { B1Click(); }); });
    connect(B2, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { B2Click(); }); });
    connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
}

TAdd_cities::~TAdd_cities() = default;

void TAdd_cities::FormShow()
{
    TMF::Guarded([this] { openGrid(); });
}

bool TAdd_cities::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return false;
}

void TAdd_cities::openGrid()
{
    vdb::Query q(companyConnection());
    q.add(QStringLiteral("select code, name from cities order by code"));
    DBGrid1->reload(q);
}

void TAdd_cities::B1Click()
{
    const cities::City city{E1->text().trimmed(), E2->text().trimmed()};
    if (city.code.isEmpty() || city.name.isEmpty())
        return;
    // The audit row goes into the same transaction as the city.
    const cities::AddResult result = cities::addCity(companyConnection(), city, [&] {
        WriteTrace(QStringLiteral("اضافة مدينة"), city.code, city.name, QString(), QStringLiteral("0"));
    });
    if (result == cities::AddResult::CodeTaken) {
        vui::messageDlg(QStringLiteral("توجد مدينة بنفس الرقم"), vui::MsgType::Error, vui::mbOK);
        E1->setFocus();
        return;
    }
    openGrid();
    vui::messageDlg(QStringLiteral("تم تسجيل المدينة بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    E1->clear();
    E2->clear();
    E1->setFocus();
}

void TAdd_cities::B2Click()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل انت متأكد من اجراء عملية الحذف ؟"), vui::MsgType::Warning, vui::mbYesNo)
        != vui::mrYes)
        return;
    // The city of the row, not whatever the boxes hold.
    const QString code = DBGrid1->value(row, QStringLiteral("code")).toString();
    const std::optional<cities::City> removed =
        cities::deleteCity(companyConnection(), code, [](const cities::City& c) {
            WriteTrace(QStringLiteral("حذف مدينة"), c.code, c.name, QString(), QStringLiteral("0"));
        });
    openGrid();
    if (removed)
        vui::messageDlg(QStringLiteral("تم حذف البيان بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
}

void TAdd_cities::B3Click()
{
    E1->clear();
    Close();
}
