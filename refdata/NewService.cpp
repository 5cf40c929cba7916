#include "refdata/NewService.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Handlers.h"
#include "refdata/RefLists.h"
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

vui::FormRef<TNewService> NewService;

namespace {

vdb::Connection& companyConnection()
{
    if (!MF)
        throw std::logic_error("the services list needs the main window");
    return MF->MyConnection1;
}



} // namespace

TNewService::TNewService(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("NewService"));
    setWindowTitle(QStringLiteral("اضافة خدمة"));
    auto* layout = new QVBoxLayout(this);

    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->queryModel()->setCaptions(
        {QStringLiteral("الرمز"), QStringLiteral("الاسم"), QStringLiteral("Service Name")});
    layout->addWidget(DBGrid1, 1);

    auto* boxes = new QGridLayout;
    layout->addLayout(boxes);
    E2 = new QLineEdit(this);
    E2->setObjectName(QStringLiteral("E2"));
    E2->setMaxLength(100);
    E3 = new QLineEdit(this);
    E3->setObjectName(QStringLiteral("E3"));
    E3->setMaxLength(100);
    boxes->addWidget(new QLabel(QStringLiteral("اسم الخدمة"), this), 0, 0);
    boxes->addWidget(E2, 1, 0);
    boxes->addWidget(new QLabel(QStringLiteral("Service Name"), this), 0, 1);
    boxes->addWidget(E3, 1, 1);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    B1 = button("B1", QStringLiteral("حفظ"));
    B3 = button("B3", QStringLiteral("حذف"));
    B4 = button("B4", QStringLiteral("خروج"));
    buttons->addStretch();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, [this] { Close(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    vui::onFocusIn(E2, [this] { Convert_To_Arabic(E2); });
    vui::onEnter(E2, [this] { E3->setFocus(); });
    vui::onEnter(E3, [this] { B1->setFocus(); });
    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });

    connect(B1, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { B1Click(); }); });
    connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    connect(B4, &QPushButton::clicked, this, [this] { Close(); });
}

TNewService::~TNewService() = default;

void TNewService::FormShow()
{
    TMF::Guarded([this] { openGrid(); });
}

bool TNewService::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return false;
}

void TNewService::openGrid()
{
    vdb::Query q(companyConnection());
    q.add(QStringLiteral("select Servcode, Servname, Servename from services where catag = 1"
                         " order by catag desc, sn"));
    DBGrid1->reload(q);
}

void TNewService::B1Click()
{
    const QString nameAr = E2->text().trimmed();
    if (nameAr.isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب ادخال اسم الخدمة"), vui::MsgType::Error, vui::mbOK);
        E2->setFocus();
        return;
    }
    const QString nameEn = E3->text().trimmed();
    const std::optional<services::Added> added =
        services::add(companyConnection(), nameAr, nameEn, [&](const services::Added&) {
            WriteTrace(QStringLiteral("اضافة خدمة"), nameAr, nameEn, QString(), QStringLiteral("0"));
        });
    if (!added) {
        vui::messageDlg(QStringLiteral("يجب ان يكون رقم الخدمة اقل من 100"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    vui::messageDlg(QStringLiteral("تم اضافة هذه الخدمة  بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    E2->clear();
    E3->clear();
    E2->setFocus();
    openGrid();
}

void TNewService::B3Click() { DBGrid1DblClick(); }

void TNewService::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    E2->setText(DBGrid1->value(row, QStringLiteral("Servname")).toString());
    E3->setText(DBGrid1->value(row, QStringLiteral("Servename")).toString());
}
