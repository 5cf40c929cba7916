#include "refdata/Add_AccType.h"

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

vui::FormRef<TAdd_AccType> Add_AccType;

namespace {

vdb::Connection& companyConnection()
{
    if (!MF)
        throw std::logic_error("the account-group form needs the main window");
    return MF->MyConnection1;
}

const QString kOperation = QStringLiteral("نوع حساب");

} // namespace

TAdd_AccType::TAdd_AccType(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Add_AccType"));
    setWindowTitle(QStringLiteral("اضافة مجموعة الحسابات"));

    auto* layout = new QVBoxLayout(this);

    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    vui::QueryModel* model = DBGrid1->queryModel();
    model->setCaption(QStringLiteral("acctypename"), QStringLiteral("اسم مجموعة الحساب"));
    model->setCaption(QStringLiteral("acctypename_en"), QStringLiteral("Account Group"));
    layout->addWidget(DBGrid1, 1);

    auto* boxes = new QGridLayout;
    layout->addLayout(boxes);
    edtName_Ar = new QLineEdit(this);
    edtName_Ar->setObjectName(QStringLiteral("edtName_Ar"));
    edtName_Ar->setMaxLength(45);
    edtName_Ar->setPlaceholderText(QStringLiteral("اسم مجموعة الحساب"));
    edtName_En = new QLineEdit(this);
    edtName_En->setObjectName(QStringLiteral("edtName_En"));
    edtName_En->setMaxLength(45);
    edtName_En->setPlaceholderText(QStringLiteral("Account Group here"));
    boxes->addWidget(edtName_Ar, 0, 0);
    boxes->addWidget(edtName_En, 0, 1);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    btnSave = button("btnSave", QStringLiteral("اضافة"));
    btnDelete = button("btnDelete", QStringLiteral("حذف"));
    btnClose = button("btnClose", QStringLiteral("خروج"));
    buttons->addStretch();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Close1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    Close1->setObjectName(QStringLiteral("Close1"));
    connect(Close1, &QAction::triggered, this, [this] { Close(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    vui::onFocusIn(edtName_Ar, [this] { Convert_To_Arabic(edtName_Ar); });
    vui::onFocusIn(edtName_En, [this] { Convert_To_English(edtName_En); });
    vui::onEnter(edtName_Ar, [this] { edtName_En->setFocus(); });
    vui::onEnter(edtName_En, [this] { btnSave->setFocus(); });

    connect(btnSave, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { btnSaveClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { btnDeleteClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
}

TAdd_AccType::~TAdd_AccType() = default;

void TAdd_AccType::FormShow()
{
    TMF::Guarded([this] { openGrid(); });
    edtName_Ar->setFocus();
}

bool TAdd_AccType::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return false;
}

void TAdd_AccType::openGrid()
{
    vdb::Query q(companyConnection());
    q.add(QStringLiteral("select acctypeid, acctypename, acctypename_en from acctypeindx"));
    q.add(QStringLiteral("where status = 1 order by acctypeid"));
    DBGrid1->reload(q);
    // The number is the row's key for the delete, not something to read.
    DBGrid1->setColumnHidden(0, true);
}

void TAdd_AccType::btnSaveClick()
{
    const QString nameAr = edtName_Ar->text().trimmed();
    const QString nameEn = edtName_En->text().trimmed();
    if (nameAr.isEmpty())
        return;
    accountgroups::add(companyConnection(), nameAr, nameEn, [&](int) {
        WriteTrace(kOperation, nameAr, nameEn, QString(), QStringLiteral("0"));
    });
    openGrid();
    vui::messageDlg(QStringLiteral("تم تسجيل البيان بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    edtName_Ar->clear();
    edtName_En->clear();
    edtName_Ar->setFocus();
}

void TAdd_AccType::btnDeleteClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل انت متأكد من اجراء عملية الحذف ؟"), vui::MsgType::Warning, vui::mbYesNo)
        != vui::mrYes)
        return;
    const int id = DBGrid1->value(row, QStringLiteral("acctypeid")).toInt();
    // The audit row names the group taken off the list, whatever the boxes hold.
    const std::optional<accountgroups::AccountGroup> removed =
        accountgroups::remove(companyConnection(), id, [](const accountgroups::AccountGroup& g) {
            WriteTrace(kOperation, g.acctypename, g.acctypename_en, QString(), QStringLiteral("0"));
        });
    openGrid();
    if (removed)
        vui::messageDlg(QStringLiteral("تم حذف البيان بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    edtName_Ar->clear();
    edtName_En->clear();
    edtName_Ar->setFocus();
}

void TAdd_AccType::btnCloseClick() { Close(); }
