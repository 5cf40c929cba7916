#include "ledger/DoubleCheck4.h"

#include "ledger/Analysis_Acc_Move.h"
#include "ledger/LedgerForms.h"
#include "ledger/ReportForms.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "shell/MF.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TDoubleCheck4> DoubleCheck4;

namespace dcheckui {

QString logFolder(const QString& override)
{
    const QString base =
        override.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) : override;
    return base.isEmpty() ? QString() : QDir(base).filePath(QStringLiteral("VantoroDC"));
}

QString runCheck(dcheck::Check check, const QDate& from, const QDate& to, const QString& folderOverride)
{
    const QString folder = logFolder(folderOverride);
    if (folder.isEmpty()) {
        vui::messageDlg(QStringLiteral("لا يمكن تحديد سطح المكتب"), vui::MsgType::Error, vui::mbOK);
        return {};
    }
    const dcheck::Request request{from, to, MF->GenClientCode, MF->GenVendorCode};
    const dcheck::Found found = dcheck::run(reportui::context(), check, request);
    QString path;
    try {
        path = dcheck::writeLog(folder, check, found, MF->context().workstationNow());
    } catch (const std::runtime_error& e) {
        vui::messageDlg(QStringLiteral("تعذر حفظ ملف النتائج\n") + QString::fromStdString(e.what()),
                        vui::MsgType::Error, vui::mbOK);
        return {};
    }
    vui::showMessage(dcheck::finishMessage(check, found, path));
    return path;
}

} // namespace dcheckui

TDoubleCheck4::TDoubleCheck4(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("DoubleCheck4"));
    setWindowTitle(QStringLiteral("DoubleCheck4"));
    DTP1 = new vui::DateEdit(this);
    DTP1->setObjectName(QStringLiteral("DTP1"));
    DTP2 = new vui::DateEdit(this);
    DTP2->setObjectName(QStringLiteral("DTP2"));
    B1 = reportui::button(this, "B1", QStringLiteral("عرض الايصالات الموجودة في الخزينة وغير موجودة في كشف حساب جهة"));
    BitBtn1 = reportui::button(this, "BitBtn1",
                               QStringLiteral("عرض الخدمات الموجودة في تسجيل الخدمة وغير موجودة في كشف حساب جهة"));
    BitBtn5 = reportui::button(this, "BitBtn5",
                               QStringLiteral("عرض الخدمات الموجودة في تسجيل الخدمة وغير موجودة في كشف حساب مزود"));
    BitBtn2 = reportui::button(this, "BitBtn2",
                               QStringLiteral("عرض ايصالات الدفع الموجودة في الخزينة وغير موجودة في كشف حساب جهة"));
    BitBtn4 = reportui::button(this, "BitBtn4",
                               QStringLiteral("عرض ايصالات الدفع الموجودة في الخزينة وغير موجودة في كشف حساب المزود"));
    btn1 = reportui::button(this, "btn1", QStringLiteral("عرض ايصالات القبض الموجودة في الخزينة وغير موجودة في القيود"));
    btn2 = reportui::button(this, "btn2", QStringLiteral("عرض ايصالات الدفع الموجودة في الخزينة وغير موجودة في القيود"));
    btn3 = reportui::button(this, "btn3", QStringLiteral("عرض القيود الغير موجودة في خزائن القيض"));
    btn4 = reportui::button(this, "btn4", QStringLiteral("عرض القيود الغير موجودة في خزائن الصرف"));
    BitBtn3 = reportui::button(this, "BitBtn3", QStringLiteral("خروج"));

    auto* layout = new QVBoxLayout(this);
    auto* dates = new QHBoxLayout;
    dates->addWidget(DTP1);
    dates->addWidget(DTP2);
    layout->addLayout(dates);
    for (QPushButton* b : {B1, BitBtn1, BitBtn5, BitBtn2, BitBtn4, btn1, btn2, btn3, btn4, BitBtn3})
        layout->addWidget(b);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addSeparator();
    Esc1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    Esc1->setObjectName(QStringLiteral("Esc1"));
    Esc1->setShortcut(Qt::Key_Escape);
    addAction(Esc1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    vui::connect(Esc1, &QAction::triggered, this, [this] { Close(); });

    const QList<std::pair<QPushButton*, void (TDoubleCheck4::*)()>> handlers{
        {B1, &TDoubleCheck4::B1Click},       {BitBtn1, &TDoubleCheck4::BitBtn1Click},
        {BitBtn5, &TDoubleCheck4::BitBtn5Click}, {BitBtn2, &TDoubleCheck4::BitBtn2Click},
        {BitBtn4, &TDoubleCheck4::BitBtn4Click}, {btn1, &TDoubleCheck4::btn1Click},
        {btn2, &TDoubleCheck4::btn2Click},   {btn3, &TDoubleCheck4::btn3Click},
        {btn4, &TDoubleCheck4::btn4Click}};
    for (const auto& [button, handler] : handlers)
        vui::connect(button, &QPushButton::clicked, this, [this, h = handler] { (this->*h)(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { Close(); });
    ledgerui::chainEnter({DTP1, DTP2, B1});
}

TDoubleCheck4::~TDoubleCheck4() = default;

void TDoubleCheck4::FormShow()
{
    DTP1->setDate(ledgerui::today());
    DTP2->setDate(ledgerui::today());
    DTP1->setFocus();
}

void TDoubleCheck4::run(dcheck::Check check)
{
    const QString path = dcheckui::runCheck(check, DTP1->date(), DTP2->date(), folderOverride);
    if (!path.isEmpty())
        lastLog = path;
}
