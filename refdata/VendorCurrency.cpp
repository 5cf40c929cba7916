#include "refdata/VendorCurrency.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Handlers.h"
#include "refdata/Currencies.h"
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
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>
#include <utility>

vui::FormRef<TVendorCurrency> VendorCurrency;

namespace {

vdb::Connection& companyConnection()
{
    if (!MF)
        throw std::logic_error("the currency form needs the main window");
    return MF->MyConnection1;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    return box;
}

bool allDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return !text.isEmpty();
}

void error(const QString& text) { vui::messageDlg(text, vui::MsgType::Error, vui::mbOK); }

const QString kBadEntry = QStringLiteral("ادخال غير صحيح ");

} // namespace

TVendorCurrency::TVendorCurrency(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("VendorCurrency"));
    setWindowTitle(QStringLiteral("اضافة / تحديث العملات المستخدمة "));

    auto* layout = new QVBoxLayout(this);

    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->queryModel()->setCaptions({QStringLiteral("ر.م"), QStringLiteral("العملة"), QStringLiteral("اسم العملة"),
                                        QStringLiteral("اجزاء العملة"), QStringLiteral("المنازل العشرية")});
    layout->addWidget(DBGrid1, 1);

    auto* boxes = new QGridLayout;
    layout->addLayout(boxes);
    Edit3 = lineEdit(this, "Edit3", 3);
    E1 = lineEdit(this, "E1", 3);
    E2 = lineEdit(this, "E2", 30);
    Edit2 = lineEdit(this, "Edit2", 30);
    se1 = new QSpinBox(this);
    se1->setObjectName(QStringLiteral("se1"));
    se1->setRange(0, 4);
    se1->setValue(2);
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    boxes->addWidget(label(QStringLiteral("ر.م")), 0, 0);
    boxes->addWidget(Edit3, 1, 0);
    boxes->addWidget(label(QStringLiteral("رمز العملة")), 0, 1);
    boxes->addWidget(E1, 1, 1);
    boxes->addWidget(label(QStringLiteral("اسم العملة")), 0, 2);
    boxes->addWidget(E2, 1, 2);
    boxes->addWidget(label(QStringLiteral("اجزاء العملة")), 0, 3);
    boxes->addWidget(Edit2, 1, 3);
    boxes->addWidget(label(QStringLiteral("المنازل العشرية")), 0, 4);
    boxes->addWidget(se1, 1, 4);

    lblEditing = new QLabel(this);
    lblEditing->setObjectName(QStringLiteral("lblEditing"));
    layout->addWidget(lblEditing);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    B1 = button("B1", QStringLiteral("اضافة"));
    B3 = button("B3", QStringLiteral("حذف"));
    B4 = button("B4", QStringLiteral("خروج"));
    buttons->addStretch();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Close1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    Close1->setObjectName(QStringLiteral("Close1"));
    connect(Close1, &QAction::triggered, this, [this] { Close(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    // ---- keys and boxes
    vui::allowDigitsOnly(Edit3);
    vui::onEnter(Edit3, [this] { E1->setFocus(); });
    vui::onFocusIn(E1, [this] { Convert_To_English(E1); });
    vui::onExit(E1, [this] { E1Exit(); });
    vui::onEnter(E1, [this] { E2->setFocus(); });
    vui::onFocusIn(E2, [this] { Convert_To_English(E2); });
    vui::onEnter(E2, [this] { Edit2->setFocus(); });
    vui::onEnter(Edit2, [this] { B1->setFocus(); });

    connect(B1, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { B1Click(); }); });
    connect(B3, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { B3Click(); }); });
    connect(B4, &QPushButton::clicked, this, [this] { B4Click(); });
    vui::onDblClick(DBGrid1, [this] { TMF::Guarded([this] { DBGrid1DblClick(); }); });
}

TVendorCurrency::~TVendorCurrency() = default;

void TVendorCurrency::FormShow()
{
    TMF::Guarded([this] { openGrid(); });
    E1->clear();
}

bool TVendorCurrency::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    // No grid of the program deletes rows by itself.
    return event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier);
}

void TVendorCurrency::openGrid()
{
    vdb::Query q(companyConnection());
    q.add(QStringLiteral("select sn, xcurr, name, xcurrx, decimalplace from currnsz order by sn"));
    DBGrid1->reload(q);
}

void TVendorCurrency::E1Exit() { E1->setText(E1->text().toUpper()); }

void TVendorCurrency::setEditing(const QString& code)
{
    editingCode_ = code;
    lblEditing->setText(code.isEmpty() ? QString() : QStringLiteral("تعديل العملة: %1").arg(code));
}

void TVendorCurrency::B1Click()
{
    const QString snText = Edit3->text().trimmed();
    const QString code = E1->text().trimmed().toUpper();
    // A pasted text can pass the key filter; the order number is digits only.
    if (!allDigits(snText)) {
        error(kBadEntry);
        Edit3->setFocus();
        return;
    }
    if (code.isEmpty()) {
        error(kBadEntry);
        E1->setFocus();
        return;
    }

    currencies::Currency c;
    c.sn = snText.toInt();
    c.xcurr = code;
    c.name = E2->text();
    c.xcurrx = Edit2->text();
    c.decimalplace = se1->value();
    vdb::Connection& company = companyConnection();
    // The audit rows go into the same transaction as the row they describe.
    const currencies::SaveOutcome outcome =
        currencies::saveCurrency(company, c, editingCode_, [&](const currencies::SaveOutcome& o) {
            if (o.replaced)
                WriteTrace(QStringLiteral("حذف عملة"), o.replaced->xcurr, QString::number(o.replaced->xrate),
                           QString(), QStringLiteral("0"));
            WriteTrace(QStringLiteral("اضافة عملة"), code, QStringLiteral("سعر الصرف"), QString(),
                       QStringLiteral("0"));
        });
    switch (outcome.result) {
    case currencies::SaveResult::SnTaken:
        error(QStringLiteral("توجد عملة سابقة بنفس التسلسل"));
        Edit3->setFocus();
        return;
    case currencies::SaveResult::CodeTaken:
        error(QStringLiteral("توجد عملة سابقة بنفس الرمز"));
        E1->setFocus();
        return;
    case currencies::SaveResult::Added:
    case currencies::SaveResult::Replaced:
        break;
    }
    setEditing(QString());

    vui::messageDlg(QStringLiteral("تم اضافة الجهة بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    for (QLineEdit* box : {E1, E2, Edit2, Edit3})
        box->clear();
    Edit3->setFocus();
    openGrid();
}

void TVendorCurrency::B3Click()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في تعديل هذه العملة"), vui::MsgType::Warning, vui::mbYesNo)
        != vui::mrYes)
        return;
    const QString code = DBGrid1->value(row, QStringLiteral("xcurr")).toString();
    E1->setText(code);
    E2->setText(DBGrid1->value(row, QStringLiteral("name")).toString());
    Edit2->setText(DBGrid1->value(row, QStringLiteral("xcurrx")).toString());
    Edit3->setText(DBGrid1->value(row, QStringLiteral("sn")).toString());
    se1->setValue(DBGrid1->value(row, QStringLiteral("decimalplace")).toInt());
    // The row stays in the table: closing the form or taking out another
    // row now loses nothing. The add replaces it.
    setEditing(code);
    openGrid();
}

void TVendorCurrency::DBGrid1DblClick() { B3Click(); }

void TVendorCurrency::B4Click() { Close(); }
