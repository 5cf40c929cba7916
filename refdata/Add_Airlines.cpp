#include "refdata/Add_Airlines.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Handlers.h"
#include "refdata/RefLists.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/Trace.h"

#include <QAction>
#include <QCheckBox>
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

vui::FormRef<TAdd_Airlines> Add_Airlines;

namespace {

const QString kBadNumber = QStringLiteral("رقم الخطوط غير صحيح");


vdb::Connection& companyConnection()
{
    if (!MF)
        throw std::logic_error("the airline form needs the main window");
    return MF->MyConnection1;
}


QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

TAdd_Airlines::TAdd_Airlines(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Add_Airlines"));
    setWindowTitle(QStringLiteral("اضافة شركة ناقلة"));
    auto* layout = new QVBoxLayout(this);

    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* model = DBGrid1->queryModel();
    model->setCaption(QStringLiteral("CompID"), QStringLiteral("رقم الشركة"));
    model->setCaption(QStringLiteral("code"), QStringLiteral("الرمز"));
    model->setCaption(QStringLiteral("name"), QStringLiteral("اسم الشركة"));
    model->setCaption(QStringLiteral("country"), QStringLiteral("الدولة"));
    layout->addWidget(DBGrid1, 1);

    auto* boxes = new QGridLayout;
    layout->addLayout(boxes);
    edt1 = lineEdit(this, "edt1", 8);
    edt2 = lineEdit(this, "edt2", 2);
    edt3 = lineEdit(this, "edt3", 50);
    edt4 = lineEdit(this, "edt4", 50);
    CheckBox1 = new QCheckBox(QStringLiteral("فعالة"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    const QList<std::pair<QString, QWidget*>> fields{{QStringLiteral("رقم الخطوط"), edt1},
                                                     {QStringLiteral("الرمز"), edt2},
                                                     {QStringLiteral("اسم  الشركة"), edt3},
                                                     {QStringLiteral("الدولة"), edt4}};
    for (int i = 0; i < fields.size(); ++i) {
        boxes->addWidget(new QLabel(fields[i].first, this), 0, i);
        boxes->addWidget(fields[i].second, 1, i);
    }
    boxes->addWidget(CheckBox1, 1, static_cast<int>(fields.size()));

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    B1 = button("B1", QStringLiteral("اضافة"));
    BitBtn1 = button("BitBtn1", QStringLiteral("تعديل"));
    B2 = button("B2", QStringLiteral("حذف"));
    BitBtn2 = button("BitBtn2", QStringLiteral("جديد"));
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

    vui::allowDigitsOnly(edt1);
    vui::onEnter(edt1, [this] { edt2->setFocus(); });
    vui::onEnter(edt2, [this] { edt3->setFocus(); });
    vui::onEnter(edt3, [this] { edt4->setFocus(); });
    vui::onEnter(edt4, [] {});
    vui::onFocusIn(edt2, [this] { Convert_To_English(edt2); });
    vui::onFocusIn(edt3, [this] { Convert_To_Arabic(edt3); });
    vui::onFocusIn(edt4, [this] { Convert_To_Arabic(edt4); });
    vui::onExit(edt2, [this] { edt2->setText(edt2->text().toUpper()); });
    vui::onExit(edt1, [this] { TMF::Guarded([this] { edt1Exit(); }); });
    vui::onDblClick(DBGrid1, [this] { TMF::Guarded([this] { DBGrid1DblClick(); }); });

    connect(B1, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { B1Click(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { BitBtn1Click(); }); });
    connect(B2, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { B2Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(B3, &QPushButton::clicked, this, [this] { Close(); });
}

TAdd_Airlines::~TAdd_Airlines() = default;

void TAdd_Airlines::FormShow()
{
    TMF::Guarded([this] { openGrid(); });
}

bool TAdd_Airlines::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return false;
}

void TAdd_Airlines::openGrid()
{
    vdb::Query q(companyConnection());
    q.add(QStringLiteral("select CompID, code, name, commission, Agentcomm, GenAccNo, domesticomm, domesticgenaccno,"
                         " country, status from airlines order by status desc, code"));
    DBGrid1->reload(q);
    // The number stays out of reach: the services carry it as their carrier.
    DBGrid1->setLiveEdit(companyConnection(), QStringLiteral("airlines"), QStringLiteral("CompID"),
                         {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("country"),
                          QStringLiteral("status")});
    DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    for (const char* hidden : {"commission", "Agentcomm", "GenAccNo", "domesticomm", "domesticgenaccno"})
        DBGrid1->setColumnHidden(DBGrid1->queryModel()->columnIndex(QLatin1String(hidden)), true);
}

void TAdd_Airlines::setBoxesReadOnly(bool readOnly)
{
    for (QLineEdit* box : {edt1, edt2, edt3, edt4})
        box->setReadOnly(readOnly);
}

void TAdd_Airlines::emptyBoxes()
{
    for (QLineEdit* box : {edt1, edt2, edt3, edt4})
        box->clear();
    CheckBox1->setChecked(false);
}

void TAdd_Airlines::B1Click()
{
    if (edt1->text().isEmpty() || edt2->text().isEmpty() || edt3->text().isEmpty())
        return;
    const airlines::Airline airline{edt1->text().toInt(), edt2->text().trimmed().toUpper(), edt3->text().trimmed(),
                                    edt4->text().trimmed(), CheckBox1->isChecked()};
    if (airline.CompID <= 0 || airline.code.isEmpty() || airline.name.isEmpty()) {
        vui::messageDlg(kBadNumber, vui::MsgType::Error, vui::mbOK);
        edt1->setFocus();
        return;
    }
    const airlines::AddResult result = airlines::add(companyConnection(), airline, [&] {
        WriteTrace(QStringLiteral("اضافة شركة ناقلة"), QString::number(airline.CompID), airline.code, airline.name,
                   QStringLiteral("0"));
    });
    if (result == airlines::AddResult::NumberTaken) {
        vui::messageDlg(QStringLiteral("توجد شركة ناقلة بنفس الرقم"), vui::MsgType::Error, vui::mbOK);
        edt1->setFocus();
        return;
    }
    openGrid();
    vui::messageDlg(QStringLiteral("تم تسجيل شركة الخطوط بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    emptyBoxes();
    edt1->setFocus();
}

void TAdd_Airlines::BitBtn1Click()
{
    if (edt1->text().isEmpty() || edt2->text().isEmpty() || edt3->text().isEmpty() || edt4->text().isEmpty())
        return;
    const airlines::Airline airline{edt1->text().toInt(), edt2->text(), edt3->text(), edt4->text(),
                                    CheckBox1->isChecked()};
    if (!airlines::modify(companyConnection(), airline)) {
        vui::messageDlg(kBadNumber, vui::MsgType::Error, vui::mbOK);
        edt1->setFocus();
        return;
    }
    openGrid();
    vui::messageDlg(QStringLiteral("تم تعديل بيانات بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    emptyBoxes();
    setBoxesReadOnly(true);
    edt1->setFocus();
}

void TAdd_Airlines::DBGrid1DblClick()
{
    emptyBoxes();
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    edt1->setText(DBGrid1->value(row, QStringLiteral("CompID")).toString());
    edt2->setText(DBGrid1->value(row, QStringLiteral("code")).toString());
    edt3->setText(DBGrid1->value(row, QStringLiteral("name")).toString());
    edt4->setText(DBGrid1->value(row, QStringLiteral("country")).toString());
    CheckBox1->setChecked(DBGrid1->value(row, QStringLiteral("status")).toInt() != 0);
    // A loaded airline changes only its active flag.
    setBoxesReadOnly(true);
}

void TAdd_Airlines::edt1Exit()
{
    if (edt1->text().isEmpty() || edt1->isReadOnly())
        return;
    const std::optional<airlines::Airline> airline = airlines::find(companyConnection(), edt1->text().toInt());
    if (!airline)
        return;
    edt2->setText(airline->code);
    edt3->setText(airline->name);
    edt4->setText(airline->country);
    // The flag comes with the rest, so a modification keeps it unless changed.
    CheckBox1->setChecked(airline->status);
    setBoxesReadOnly(true);
}

void TAdd_Airlines::B2Click()
{
    if (edt1->text().isEmpty()) {
        vui::messageDlg(kBadNumber, vui::MsgType::Error, vui::mbOK);
        return;
    }
    if (vui::messageDlg(QStringLiteral("هل انت متأكد من اجراء عملية الحذف ؟"), vui::MsgType::Warning, vui::mbYesNo)
        != vui::mrYes)
        return;
    if (airlines::remove(companyConnection(), edt1->text().toInt()) == airlines::DeleteResult::IsCarrier) {
        vui::messageDlg(QStringLiteral("تم اصدار تذاكر من هذه الخطوط ، لذلك لا يمكن حذف هذه الشركة"),
                        vui::MsgType::Error, vui::mbOK);
        edt1->setFocus();
        return;
    }
    openGrid();
}

void TAdd_Airlines::BitBtn2Click()
{
    emptyBoxes();
    setBoxesReadOnly(false);
    edt1->setFocus();
}
