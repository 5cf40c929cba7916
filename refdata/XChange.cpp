#include "refdata/XChange.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Handlers.h"
#include "refdata/Currencies.h"
#include "shell/MF.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TXChange> XChange;

namespace {

vdb::Connection& companyConnection()
{
    if (!MF)
        throw std::logic_error("the rate form needs the main window");
    return MF->MyConnection1;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(readOnly);
    return box;
}

QComboBox* comboBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

void error(const QString& text) { vui::messageDlg(text, vui::MsgType::Error, vui::mbOK); }

// The add box rounds a typed rate to four decimals.
constexpr int kAddPlaces = 4;

// Shows why a rate was not saved; false when it was.
bool showRefusal(currencies::RateResult result)
{
    switch (result) {
    case currencies::RateResult::Saved:
        return false;
    case currencies::RateResult::NotPositive:
        error(QStringLiteral("يجب ان يكون سعر الصرف اكبر من صفر"));
        break;
    case currencies::RateResult::TooLarge:
        error(QStringLiteral("سعر الصرف غير صحيح"));
        break;
    case currencies::RateResult::SameCurrencyNotOne:
        vui::messageDlg(QStringLiteral("يجب ان يكون سعر الصرف يساوي 1 في حال تشابه العملتين"), vui::MsgType::Warning,
                        vui::mbOK);
        break;
    case currencies::RateResult::PairExists:
        error(QStringLiteral("هذه العملة موجودة مسبقاً، يمكنك تحديث السعر"));
        break;
    case currencies::RateResult::NoSuchPair:
        error(QStringLiteral("لا يوجد سعر مسجل لهذا الزوج من العملات"));
        break;
    }
    return true;
}

} // namespace

TXChange::TXChange(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("XChange"));
    setWindowTitle(QStringLiteral("اسعار العملات"));

    auto* layout = new QVBoxLayout(this);

    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->queryModel()->setCaptions({QStringLiteral("ر.م"), QStringLiteral("من عملة"), QStringLiteral("الى عملة"),
                                        QStringLiteral("سعر التحويل")});
    layout->addWidget(DBGrid1, 1);

    auto label = [this](const QString& text) { return new QLabel(text, this); };
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };

    auto* update = new QGridLayout;
    layout->addLayout(update);
    E3 = lineEdit(this, "E3", true);
    E4 = lineEdit(this, "E4", true);
    E5 = lineEdit(this, "E5", true);
    E1 = lineEdit(this, "E1");
    B1 = button("B1", QStringLiteral("تحديث"));
    update->addWidget(label(QStringLiteral("ر.م")), 0, 0);
    update->addWidget(E3, 1, 0);
    update->addWidget(label(QStringLiteral(" من عملة")), 0, 1);
    update->addWidget(E4, 1, 1);
    update->addWidget(label(QStringLiteral("الى عملة")), 0, 2);
    update->addWidget(E5, 1, 2);
    update->addWidget(label(QStringLiteral("سعر الصرف")), 0, 3);
    update->addWidget(E1, 1, 3);
    update->addWidget(B1, 1, 4);

    auto* add = new QGridLayout;
    layout->addLayout(add);
    CB3 = comboBox(this, "CB3");
    CB4 = comboBox(this, "CB4");
    E2 = lineEdit(this, "E2");
    B3 = button("B3", QStringLiteral("اضافة"));
    add->addWidget(label(QStringLiteral(" من عملة")), 0, 0);
    add->addWidget(CB3, 1, 0);
    add->addWidget(label(QStringLiteral("الى عملة")), 0, 1);
    add->addWidget(CB4, 1, 1);
    add->addWidget(label(QStringLiteral("سعر الصرف")), 0, 2);
    add->addWidget(E2, 1, 2);
    add->addWidget(B3, 1, 3);

    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    B2 = button("B2", QStringLiteral("خروج"));
    bottom->addWidget(B2);
    bottom->addStretch();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Close1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    Close1->setObjectName(QStringLiteral("Close1"));
    connect(Close1, &QAction::triggered, this, [this] { Close(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    // ---- keys and boxes
    vui::onEnter(E1, [this] { B1->setFocus(); });
    vui::onEnter(CB3, [this] { CB4->setFocus(); });
    vui::onEnter(CB4, [this] { E2->setFocus(); });
    vui::onEnter(E2, [this] { B3->setFocus(); });
    vui::onKeyPress(E2, [this](QKeyEvent* event) {
        if (!vui::isDigitKey(event, QStringLiteral(".")))
            return true;
        // One decimal point: a second one is dropped unless it replaces the first.
        return event->text() == QStringLiteral(".") && E2->text().contains(QLatin1Char('.'))
               && !E2->selectedText().contains(QLatin1Char('.'));
    });
    vui::onExit(E2, [this] { E2Exit(); });

    connect(B1, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { B1Click(); }); });
    connect(B3, &QPushButton::clicked, this, [this] { TMF::Guarded([this] { B3Click(); }); });
    connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::onDblClick(DBGrid1, [this] { TMF::Guarded([this] { DBGrid1DblClick(); }); });
}

TXChange::~TXChange() = default;

void TXChange::FormShow()
{
    TMF::Guarded([this] { openTables(); });
}

bool TXChange::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return false;
}

void TXChange::openTables()
{
    const QStringList codes = currencies::codes(companyConnection());
    for (QComboBox* box : {CB3, CB4}) {
        box->clear();
        box->addItems(codes);
        box->setCurrentIndex(-1);
    }
    openGrid();
}

void TXChange::openGrid()
{
    vdb::Query q(companyConnection());
    q.add(QStringLiteral("select sn, fcurr, tcurr, xrate from exchangecurr order by fcurr, tcurr"));
    DBGrid1->reload(q);
}

void TXChange::E2Exit()
{
    if (E2->text().trimmed().isEmpty())
        E2->setText(QStringLiteral("0"));
    // Text that is not a number stays as typed; the add refuses it.
    if (const std::optional<currencies::Micros> rate = currencies::parseRate(E2->text(), kAddPlaces))
        E2->setText(currencies::formatRate(*rate));
}

void TXChange::B3Click()
{
    const QString from = CB3->currentIndex() < 0 ? QString() : CB3->currentText();
    const QString to = CB4->currentIndex() < 0 ? QString() : CB4->currentText();
    if (from.isEmpty() || to.isEmpty() || E2->text().trimmed().isEmpty())
        return;
    // The rate as the box shows it once left, also when the button is
    // reached without leaving the box.
    const std::optional<currencies::Micros> rate = currencies::parseRate(E2->text(), kAddPlaces);
    if (!rate) {
        error(QStringLiteral("سعر الصرف غير صحيح"));
        E2->setFocus();
        return;
    }
    if (showRefusal(currencies::addPair(companyConnection(), from, to, *rate, MF->GenUserSign))) {
        E2->setFocus();
        return;
    }

    vui::messageDlg(QStringLiteral("تم اضافة العملة بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
    CB3->setCurrentIndex(-1);
    CB4->setCurrentIndex(-1);
    E2->clear();
    CB3->setFocus();
    openGrid();
}

void TXChange::B1Click()
{
    if (E3->text().isEmpty() || E4->text().isEmpty() || E5->text().isEmpty() || E1->text().trimmed().isEmpty())
        return;
    const std::optional<currencies::Micros> rate = currencies::parseRate(E1->text());
    if (!rate) {
        error(QStringLiteral("سعر الصرف غير صحيح"));
        E1->setFocus();
        return;
    }
    const currencies::RateResult result =
        currencies::updateRate(companyConnection(), E4->text(), E5->text(), *rate, MF->GenUserSign);
    if (showRefusal(result)) {
        E1->setFocus();
        // A pair that vanished leaves the grid.
        if (result == currencies::RateResult::NoSuchPair)
            openGrid();
        return;
    }
    openGrid();
}

void TXChange::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    E3->setText(DBGrid1->value(row, QStringLiteral("sn")).toString());
    E4->setText(DBGrid1->value(row, QStringLiteral("fcurr")).toString());
    E5->setText(DBGrid1->value(row, QStringLiteral("tcurr")).toString());
    const QString stored = DBGrid1->value(row, QStringLiteral("xrate")).toString();
    const std::optional<currencies::Micros> rate = currencies::parseRate(stored);
    E1->setText(rate ? currencies::formatRate(*rate) : stored);
    E1->setFocus();
}

void TXChange::B2Click() { Close(); }
