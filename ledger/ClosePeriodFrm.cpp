/*
 * Edits the period settings of one company database at a time: its financial year, its first and
 * last day, and five permissions to register documents. The list of databases comes through
 * MyConnection1, while the settings themselves are loaded and saved through MyConnection2. The
 * boxes are the only state: btn2Click() fills them from the stored settings, and btn1Click()
 * builds a Settings from them and saves it. A change of the year rewrites both dates, so code that
 * sets the boxes has to set the year first.
 */
#include "ledger/ClosePeriodFrm.h"

#include "platform/ui/Boxes.h"
#include "ledger/core/PeriodSettings.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/MF.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

vui::FormRef<TClosePeriodFrm> ClosePeriodFrm;

TClosePeriodFrm::TClosePeriodFrm(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("ClosePeriodFrm"));
    setWindowTitle(QStringLiteral("اقفال فترة محددة"));

    cbbxDatabase = new QComboBox(this);
    cbbxDatabase->setObjectName(QStringLiteral("cbbxDatabase"));
    // Editable, so that a database missing from the list can still be typed in; NoInsert keeps
    // Enter from adding the typed text to the list.
    cbbxDatabase->setEditable(true);
    cbbxDatabase->setInsertPolicy(QComboBox::NoInsert);
    seFinancialYear = new QSpinBox(this);
    seFinancialYear->setObjectName(QStringLiteral("seFinancialYear"));
    // The spin box forces a value outside the range to the nearer end, which also applies to a
    // year read from stored settings: 2008 would show as 2010.
    seFinancialYear->setRange(2010, 2050);
    dtpFrDate = new vui::DateEdit(this);
    dtpFrDate->setObjectName(QStringLiteral("dtpFrDate"));
    dtpToDate = new vui::DateEdit(this);
    dtpToDate->setObjectName(QStringLiteral("dtpToDate"));
    auto check = [this](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    chkServices = check("chkServices", QStringLiteral("السماح بتسجيل خدمات"));
    chkGE = check("chkGE", QStringLiteral("السماح بتسجيل قيـــود"));
    chkCDNote = check("chkCDNote", QStringLiteral("السماح بتسجيل اشعارات"));
    chkReceipt = check("chkReceipt", QStringLiteral("السماح بتسجيل قبض"));
    chkPaidout = check("chkPaidout", QStringLiteral("السماح بتسجيل دفع"));
    auto button = [this](const char* name, const QString& text) { return vui::namedButton(this, name, text); };
    btn2 = button("btn2", QStringLiteral("عرض البيانات"));
    btn2->setToolTip(QStringLiteral("عرض البيانات"));
    btn1 = button("btn1", QStringLiteral("حفظ"));
    btn3 = button("btn3", QStringLiteral("اغلاق"));

    auto* grid = new QGridLayout;
    int row = 0;
    auto add = [&](const QString& label, QWidget* w) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(w, row++, 1);
    };
    add(QStringLiteral("قاعدة البيانات"), cbbxDatabase);
    // Row 0 is the database's row, so the load button stands beside the list it acts on.
    grid->addWidget(btn2, 0, 2);
    add(QStringLiteral("السنة المالية"), seFinancialYear);
    add(QStringLiteral("من تاريخ"), dtpFrDate);
    add(QStringLiteral("الى تاريخ"), dtpToDate);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    for (QCheckBox* c : {chkServices, chkGE, chkCDNote, chkReceipt, chkPaidout})
        layout->addWidget(c);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn1);
    buttons->addWidget(btn3);
    layout->addLayout(buttons);

    PopupMenu1 = new QMenu(this);
    New1 = PopupMenu1->addAction(QStringLiteral("تحديد الكل"));
    New1->setObjectName(QStringLiteral("New1"));
    New1->setShortcut(Qt::Key_F1);
    N1 = PopupMenu1->addAction(QStringLiteral("الغاء التحديد"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(Qt::Key_F3);
    PopupMenu1->addSeparator();
    Close1 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    Close1->setObjectName(QStringLiteral("Close1"));
    Close1->setShortcut(Qt::Key_Escape);
    // The actions are added to the form as well, because a shortcut of an action that belongs only
    // to a closed popup menu is not tied to the form's focus.
    for (QAction* a : {New1, N1, Close1})
        addAction(a);
    setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    vui::connect(New1, &QAction::triggered, this, [this] { New1Click(); });
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });

    vui::connect(seFinancialYear, &QSpinBox::valueChanged, this, [this] { seFinancialYearChange(); });
    auto enterTo = [](QWidget* from, QWidget* to) {
        vui::onEnter(from, [to] {
            // Focus stays where it is when the next box is disabled or hidden.
            if (to->isEnabled() && to->isVisible())
                to->setFocus();
        });
    };
    enterTo(cbbxDatabase, seFinancialYear);
    enterTo(seFinancialYear, dtpFrDate);
    enterTo(dtpToDate, chkServices);
    vui::connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
    vui::connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    vui::connect(btn3, &QPushButton::clicked, this, [this] { btn3Click(); });

    // The direct call sets the dates without relying on valueChanged, which the spin box does not
    // send when the new value equals the old one.
    seFinancialYear->setValue(2020);
    seFinancialYearChange();
    // The company databases of the server, and the one in use.
    QStringList names = period::companyDatabases(MF->MyConnection1);
    // The database in use is added when the server's list lacks it, so that it can be chosen too.
    const QString current = MF->MyConnection1.database;
    if (!current.isEmpty() && !names.contains(current))
        names << current;
    cbbxDatabase->addItems(names);
    // Filling an empty combo box selects its first item. Taking that choice away makes the
    // operator name the database himself; otherwise a save straight after opening would go to
    // whichever came first.
    cbbxDatabase->setCurrentIndex(-1);
}

TClosePeriodFrm::~TClosePeriodFrm() = default;

void TClosePeriodFrm::tickAll(bool on)
{
    for (QCheckBox* c : {chkServices, chkGE, chkCDNote, chkReceipt, chkPaidout})
        c->setChecked(on);
}

// Sets the period to the whole calendar year, so 2024 gives 1 January 2024 to 31 December 2024.
// Dates typed before the year was changed are lost.
void TClosePeriodFrm::seFinancialYearChange()
{
    const int year = seFinancialYear->value();
    dtpFrDate->setDate(QDate(year, 1, 1));
    dtpToDate->setDate(QDate(year, 12, 31));
}

// When the database has no settings, the ticks are cleared so that those of another database do
// not stay on view; the year and the dates keep what they showed.
void TClosePeriodFrm::btn2Click()
{
    const std::optional<period::Settings> s = period::load(MF->MyConnection2, cbbxDatabase->currentText());
    if (!s) {
        tickAll(false);
        vui::messageDlg(QStringLiteral("لم بتم ضبط اعدادات قاعدة البيانات هذه"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // The year goes in before the dates because setting it resets both to the calendar year. In
    // the other order a stored period of 1 April to 30 June would turn into January to December.
    seFinancialYear->setValue(s->financialYear);
    seFinancialYearChange();
    dtpFrDate->setDate(s->from);
    dtpToDate->setDate(s->to);
    chkServices->setChecked(s->services);
    chkGE->setChecked(s->journal);
    chkCDNote->setChecked(s->notes);
    chkReceipt->setChecked(s->receipts);
    chkPaidout->setChecked(s->payments);
}

void TClosePeriodFrm::btn1Click()
{
    // A name made of spaces counts as no name and is refused before anything is saved.
    const QString database = cbbxDatabase->currentText().trimmed();
    if (database.isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد قاعدة البيانات"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    period::Settings s;
    s.database = database;
    s.financialYear = seFinancialYear->value();
    s.from = dtpFrDate->date();
    s.to = dtpToDate->date();
    s.services = chkServices->isChecked();
    s.journal = chkGE->isChecked();
    s.notes = chkCDNote->isChecked();
    s.receipts = chkReceipt->isChecked();
    s.payments = chkPaidout->isChecked();
    // When showOutcome() returns false the handler stops with the boxes untouched, so the operator
    // can correct them and save again. Otherwise the closing text tells changed settings from
    // newly made ones.
    auto saved = period::save(MF->MyConnection2, MF->context(), s);
    if (!vui::showOutcome(this, saved))
        return;
    vui::showMessage(saved.numbers == period::Saved::Updated ? QStringLiteral("تم تعديل اعدادات هذه الفترة بشكل صحيح")
                                                     : QStringLiteral("تم ضبط اعدادات هذه الفترة بشكل صحيح"));
}
