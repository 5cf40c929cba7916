#include "refdata/Add_Group.h"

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

vui::FormRef<TAdd_Group> Add_Group;

namespace {

vdb::Connection& companyConnection()
{
    if (!MF)
        throw std::logic_error("the group form needs the main window");
    return MF->MyConnection1;
}



} // namespace

TAdd_Group::TAdd_Group(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Add_Group"));
    setWindowTitle(QStringLiteral("اضافة مجموعة"));
    auto* layout = new QVBoxLayout(this);

    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->queryModel()->setCaptions({QStringLiteral("الرمز"), QStringLiteral("اسم المجموعة")});
    layout->addWidget(DBGrid1, 1);

    auto* boxes = new QGridLayout;
    layout->addLayout(boxes);
    E1 = new QLineEdit(this);
    E1->setObjectName(QStringLiteral("E1"));
    E1->setMaxLength(3);
    E2 = new QLineEdit(this);
    E2->setObjectName(QStringLiteral("E2"));
    E2->setMaxLength(45);
    boxes->addWidget(new QLabel(QStringLiteral("رمز المجموعة"), this), 0, 0);
    boxes->addWidget(E1, 1, 0);
    boxes->addWidget(new QLabel(QStringLiteral("اسم المجموعة"), this), 0, 1);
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
    N1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, [this] { Close(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    vui::allowDigitsOnly(E1);
    vui::onFocusIn(E1, [this] { Convert_To_English(E1); });
    vui::onFocusIn(E2, [this] { Convert_To_Arabic(E2); });
    vui::onEnter(E1, [this] { E2->setFocus(); });
    vui::onEnter(E2, [this] { B1->setFocus(); });
    vui::onDblClick(DBGrid1, [this] { TMF::Guarded([this] { DBGrid1DblClick(); }); });

    connect(B1, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { B1Click(); }); });
    connect(B2, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { B2Click(); }); });
    connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
}

TAdd_Group::~TAdd_Group() = default;

void TAdd_Group::FormShow()
{
    TMF::Guarded([this] { openGrid(); });
}

bool TAdd_Group::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return false;
}

void TAdd_Group::openGrid()
{
    vdb::Query q(companyConnection());
    q.add(QStringLiteral("select groupid, groupname from groups order by groupid"));
    DBGrid1->reload(q);
}

void TAdd_Group::B1Click()
{
    const QString number = E1->text().trimmed();
    const QString name = E2->text().trimmed();
    if (number.isEmpty() || name.isEmpty())
        return;
    bool ok = false;
    const int groupid = number.toInt(&ok);
    // 0 is what a customer without a group holds.
    if (!ok || groupid < 1 || groupid > 999) {
        vui::messageDlg(QStringLiteral("رمز المجموعة غير صحيح"), vui::MsgType::Error, vui::mbOK);
        E1->setFocus();
        return;
    }
    const customergroups::AddResult result = customergroups::add(companyConnection(), groupid, name, [&] {
        WriteTrace(QStringLiteral("اضافة مجموعة"), QString::number(groupid), name, QString(), QStringLiteral("0"));
    });
    if (result == customergroups::AddResult::NumberTaken) {
        vui::messageDlg(QStringLiteral("توجد مجموعة  بنفس الرقم"), vui::MsgType::Error, vui::mbOK);
        E1->setFocus();
        return;
    }
    openGrid();
    vui::messageDlg(QStringLiteral("تم تسجيل المجموعة بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    E1->clear();
    E2->clear();
    E1->setFocus();
}

void TAdd_Group::deleteCurrent(const QString& question)
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(question, vui::MsgType::Warning, vui::mbYesNo) != vui::mrYes)
        return;
    const int groupid = DBGrid1->value(row, QStringLiteral("groupid")).toInt();
    const QString name = DBGrid1->value(row, QStringLiteral("groupname")).toString();
    const customergroups::DeleteResult result = customergroups::remove(companyConnection(), groupid);
    if (result == customergroups::DeleteResult::InUse) {
        vui::messageDlg(QStringLiteral("تم اضافة مجموعة من الزبائن لهذه المجموعة ، لا يمكن حذفها"),
                        vui::MsgType::Error, vui::mbOK);
        return;
    }
    // The boxes keep the deleted group, so that it can be added again at once.
    E1->setText(QString::number(groupid));
    E2->setText(name);
    openGrid();
}

void TAdd_Group::DBGrid1DblClick()
{
    deleteCurrent(QStringLiteral("هل ترغب فعلاً في حذف هذه المجموعة"));
}

void TAdd_Group::B2Click()
{
    deleteCurrent(QStringLiteral("هل انت متأكد من اجراء عملية الحذف ؟"));
}

void TAdd_Group::B3Click()
{
    E1->clear();
    Close();
}
