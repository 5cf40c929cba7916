/*
 * Builds the rights editor and moves one operator's rights between the database and the check
 * boxes. The table rightBoxes ties a column number to a member, an object name and a group; the
 * constructor turns it into widgets and into boxes_, which the reading, ticking and refusal code
 * index by column. Showing the form fills the database and operator lists, and Show and Save both
 * pass ChoiceComplete before they touch a row. The three operator boxes are filled in the order of
 * operators_, so one index serves them all, and syncing_ keeps their mutual updates from calling
 * back into each other.
 */
#include "refdata/UserRights.h"

#include "platform/ui/Boxes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Scrolling.h"
#include "shell/FormTable.h"
#include "shell/MF.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <iterator>
#include <memory>
#include <stdexcept>

vui::FormRef<TUserRights> UserRights;

namespace {

// Ties a right to its frame. Lookup is by value, so the order here does not matter, but a new
// value needs an entry in groups as well as a place in the panel.
enum class Group { Main, New, Cash, Search, Reports, Ledger, Review, Services };

// The pointer to member lets one loop create the boxes and still fill the named fields, such as
// M33, that other code uses directly.
struct RightBoxDef {
    int column;
    QCheckBox* TUserRights::*member;
    const char* name;
    Group group;
};

// Column and box of every right, in column order (the captions are the
// main window's, which names a missing right by them).
const RightBoxDef rightBoxes[] = {
    {1, &TUserRights::MX1, "MX1", Group::Main},
    {2, &TUserRights::MX2, "MX2", Group::Main},
    {3, &TUserRights::MX3, "MX3", Group::Main},
    {4, &TUserRights::MX4, "MX4", Group::Main},
    {5, &TUserRights::MX5, "MX5", Group::Main},
    {6, &TUserRights::MX6, "MX6", Group::Main},
    {7, &TUserRights::MX7, "MX7", Group::Main},
    {8, &TUserRights::M11, "M11", Group::New},
    {9, &TUserRights::M12, "M12", Group::New},
    {10, &TUserRights::M13, "M13", Group::New},
    {11, &TUserRights::M14, "M14", Group::New},
    {12, &TUserRights::M15, "M15", Group::New},
    {13, &TUserRights::M16, "M16", Group::New},
    {14, &TUserRights::M21, "M21", Group::Cash},
    {15, &TUserRights::M22, "M22", Group::Cash},
    {16, &TUserRights::M23, "M23", Group::Cash},
    {17, &TUserRights::M24, "M24", Group::Cash},
    {18, &TUserRights::M25, "M25", Group::Cash},
    {19, &TUserRights::M26, "M26", Group::Cash},
    {20, &TUserRights::M27, "M27", Group::Cash},
    {21, &TUserRights::M28, "M28", Group::Cash},
    {22, &TUserRights::M29, "M29", Group::Cash},
    {23, &TUserRights::M210, "M210", Group::Cash},
    {24, &TUserRights::M211, "M211", Group::Cash},
    {25, &TUserRights::M212, "M212", Group::Cash},
    {26, &TUserRights::M213, "M213", Group::Cash},
    {27, &TUserRights::M31, "M31", Group::Search},
    {28, &TUserRights::M32, "M32", Group::Search},
    {29, &TUserRights::M33, "M33", Group::Search},
    {30, &TUserRights::M34, "M34", Group::Search},
    {31, &TUserRights::M35, "M35", Group::Search},
    {32, &TUserRights::M36, "M36", Group::Search},
    {33, &TUserRights::M41, "M41", Group::Reports},
    {34, &TUserRights::M42, "M42", Group::Reports},
    {35, &TUserRights::M43, "M43", Group::Reports},
    {36, &TUserRights::M44, "M44", Group::Reports},
    {37, &TUserRights::M45, "M45", Group::Reports},
    {38, &TUserRights::M46, "M46", Group::Reports},
    {39, &TUserRights::M47, "M47", Group::Reports},
    {40, &TUserRights::M48, "M48", Group::Reports},
    {41, &TUserRights::M49, "M49", Group::Reports},
    {42, &TUserRights::M410, "M410", Group::Reports},
    {43, &TUserRights::M411, "M411", Group::Reports},
    {44, &TUserRights::M412, "M412", Group::Reports},
    {45, &TUserRights::M413, "M413", Group::Reports},
    {46, &TUserRights::M414, "M414", Group::Reports},
    {47, &TUserRights::M415, "M415", Group::Reports},
    {48, &TUserRights::M416, "M416", Group::Reports},
    {49, &TUserRights::M417, "M417", Group::Reports},
    {50, &TUserRights::M418, "M418", Group::Reports},
    {51, &TUserRights::M419, "M419", Group::Reports},
    {52, &TUserRights::M420, "M420", Group::Reports},
    {53, &TUserRights::M421, "M421", Group::Reports},
    {54, &TUserRights::M422, "M422", Group::Reports},
    {55, &TUserRights::M423, "M423", Group::Reports},
    {56, &TUserRights::M424, "M424", Group::Reports},
    {57, &TUserRights::M425, "M425", Group::Reports},
    {58, &TUserRights::M51, "M51", Group::Ledger},
    {59, &TUserRights::M52, "M52", Group::Ledger},
    {60, &TUserRights::M53, "M53", Group::Ledger},
    {61, &TUserRights::M54, "M54", Group::Ledger},
    {62, &TUserRights::M55, "M55", Group::Ledger},
    {63, &TUserRights::M56, "M56", Group::Ledger},
    {64, &TUserRights::M57, "M57", Group::Ledger},
    {65, &TUserRights::M61, "M61", Group::Review},
    {66, &TUserRights::M62, "M62", Group::Review},
    {67, &TUserRights::M63, "M63", Group::Review},
    {68, &TUserRights::M64, "M64", Group::Review},
    {69, &TUserRights::M65, "M65", Group::Review},
    {70, &TUserRights::M66, "M66", Group::Review},
    {71, &TUserRights::M67, "M67", Group::Review},
    {72, &TUserRights::M68, "M68", Group::Review},
    {73, &TUserRights::M69, "M69", Group::Review},
    {74, &TUserRights::M71, "M71", Group::Services},
    {75, &TUserRights::M72, "M72", Group::Services},
    {76, &TUserRights::M73, "M73", Group::Services},
    {77, &TUserRights::M74, "M74", Group::Services},
    {78, &TUserRights::M75, "M75", Group::Services},
    {79, &TUserRights::M76, "M76", Group::Services},
    {80, &TUserRights::M77, "M77", Group::Services},
    {81, &TUserRights::M78, "M78", Group::Services},
    {82, &TUserRights::M79, "M79", Group::Services},
    {83, &TUserRights::M80, "M80", Group::Services},
    {84, &TUserRights::M81, "M81", Group::Review},
    {85, &TUserRights::M214, "M214", Group::Cash},
    {86, &TUserRights::M82, "M82", Group::Review},
    {87, &TUserRights::M83, "M83", Group::Services},
    {88, &TUserRights::M215, "M215", Group::Cash},
    {89, &TUserRights::chkM216, "chkM216", Group::Cash},
};

// Checks the number of entries, not their column numbers. A column entered twice would pass here
// and leave another slot of boxes_ null, which TickedRights and SetTickedRights dereference
// without a test.
static_assert(std::size(rightBoxes) == UserRightColumns);

struct GroupDef {
    Group group;
    QGroupBox* TUserRights::*member;
    const char* name;
    const char* title;
};

// Needs one entry for each Group value used in rightBoxes: the constructor's lookup gives null for
// a missing one, and the loop that places the boxes uses the result unchecked.
const GroupDef groups[] = {
    {Group::Main, &TUserRights::grpMain, "grpMain", "القائمة الرئيسية"},
    {Group::New, &TUserRights::grpNew, "grpNew", "جديد"},
    {Group::Cash, &TUserRights::grpCash, "grpCash", "الخزينة"},
    {Group::Search, &TUserRights::grpSearch, "grpSearch", "بحث"},
    {Group::Reports, &TUserRights::grpReports, "grpReports", "تقارير"},
    {Group::Ledger, &TUserRights::grpLedger, "grpLedger", ""},
    {Group::Review, &TUserRights::grpReview, "grpReview", "مراجعة"},
    {Group::Services, &TUserRights::grpServices, "grpServices", "خدمات"},
};

// A group lays its boxes out in columns of at most this many.
constexpr int boxesPerColumn = 9;

} // namespace

TUserRights::TUserRights(QWidget* parent) : vui::Form(parent)
{
    operatorsConnection();  // fails early without a main window
    setObjectName(QStringLiteral("UserRights"));
    setWindowTitle(QStringLiteral("تحديد الصلاحيات"));

    auto* layout = new QVBoxLayout(this);

    // ---- database and operator
    auto* choice = new QHBoxLayout;
    layout->addLayout(choice);
    auto combo = [&](const char* name, bool typed) {
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setEditable(typed);
        // Without this policy, pressing Enter in an editable box would append the typed text as a
        // new item, and the boxes' rows would no longer match operators_.
        if (typed)
            box->setInsertPolicy(QComboBox::NoInsert);  // typing never adds an operator
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return box;
    };
    cbbdatabase = combo("cbbdatabase", false);
    ComboBox1 = combo("ComboBox1", true);
    ComboBox2 = combo("ComboBox2", true);
    ComboBox3 = combo("ComboBox3", false);
    cbbdatabase->setMinimumContentsLength(16);
    ComboBox3->setMinimumContentsLength(20);
    choice->addWidget(new QLabel(QStringLiteral("قاعدة البيانات"), this));
    choice->addWidget(cbbdatabase);
    choice->addSpacing(16);
    choice->addWidget(new QLabel(QStringLiteral("رقم المشغل"), this));
    choice->addWidget(ComboBox1);
    choice->addWidget(ComboBox2);
    choice->addWidget(new QLabel(QStringLiteral("اسم المشغل"), this));
    choice->addWidget(ComboBox3);
    choice->addStretch();

    // ---- the rights
    for (const GroupDef& g : groups) {
        auto* box = new QGroupBox(QString::fromUtf8(g.title), this);
        box->setObjectName(QLatin1String(g.name));
        // Giving the box as parent installs the grid as its layout, which is how the later loops
        // get it back through layout().
        new QGridLayout(box);
        this->*g.member = box;
    }
    auto groupBox = [this](Group group) -> QGroupBox* {
        for (const GroupDef& g : groups)
            if (g.group == group)
                return this->*g.member;
        return nullptr;
    };
    for (const RightBoxDef& d : rightBoxes) {
        QGroupBox* owner = groupBox(d.group);
        // The cast holds because the loop above gave each group a QGridLayout; another layout type
        // there would break it.
        auto* grid = static_cast<QGridLayout*>(owner->layout());
        // The number of boxes already in the group gives the next cell, filling downwards first.
        // The tenth box has placed = 9 and goes to row 0 of the second column. Position follows
        // table order within a group, so M214, column 85, is the fourteenth Cash box: placed = 13,
        // row 4, second column.
        const int placed = grid->count();
        auto* check = new QCheckBox(RightBoxCaption(d.column), owner);
        check->setObjectName(QLatin1String(d.name));
        grid->addWidget(check, placed % boxesPerColumn, placed / boxesPerColumn);
        this->*d.member = check;
        // The same widget is reachable by name and by column. Columns start at 1, so slot 0 stays
        // null.
        boxes_[d.column] = check;
    }
    M33->setToolTip(QStringLiteral("بحث عن تذكرة في الفواتير"));
    M79->setToolTip(QStringLiteral("امكانية تعديل سعر الصرف العملات في القبض والدفع"));
    // Rows 0 to 8 hold boxes; row 9 is empty and takes the spare height, so short groups keep
    // their boxes together at the top.
    for (const GroupDef& g : groups)
        static_cast<QGridLayout*>((this->*g.member)->layout())->setRowStretch(boxesPerColumn, 1);

    // The 89 boxes need more height than a common screen has: they scroll
    // between the operator's choice and the buttons, which stay in sight.
    auto* panel = new QGridLayout;
    panel->addWidget(grpMain, 0, 0);
    panel->addWidget(grpNew, 0, 1);
    panel->addWidget(grpSearch, 0, 2);
    panel->addWidget(grpLedger, 0, 3);
    panel->addWidget(grpCash, 1, 0);
    panel->addWidget(grpReview, 1, 1);
    // The panel has four columns: Services spans the last two of its row, and Reports, the largest
    // group, spans all four below.
    panel->addWidget(grpServices, 1, 2, 1, 2);
    panel->addWidget(grpReports, 2, 0, 1, 4);
    QScrollArea* rights = vui::scrollingBoxes(this, panel, QStringLiteral("RightsScroll"));
    // On a screen narrower than the groups side by side the boxes scroll
    // sideways as well, rather than widening the window past the screen
    // and taking its buttons out of sight: a group's width is all they ask.
    rights->setMinimumWidth(grpMain->minimumSizeHint().width() +
                            rights->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, rights));
    // The stretch factor gives spare height to the rights area, while the choice row and the
    // buttons keep their own.
    layout->addWidget(rights, 1);

    // ---- buttons
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](const char* name, const QString& caption) {
        QPushButton* b = vui::namedButton(this, name, caption, buttons);
        // In a dialog, Enter can press an auto-default button. With that off, Enter in ComboBox1
        // can simply move the focus to btnShow.
        b->setAutoDefault(false);
        return b;
    };
    btnShow = button("btnShow", QStringLiteral("عرض"));
    btnSave = button("btnSave", QStringLiteral("حفظ"));
    btnCasaRights = button("btnCasaRights", QStringLiteral("صلاحيات الخزائن"));
    buttons->addStretch();
    btnClose = button("btnClose", QStringLiteral("اغلاق"));
    vui::connect(btnShow, &QPushButton::clicked, this, [this] { btnShowClick(); });
    vui::connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    vui::connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    vui::connect(btnCasaRights, &QPushButton::clicked, this, [this] { btnCasaRightsClick(); });

    // ---- pop-up menu; its keys work on the whole form through FormKeyDown
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [&](const char* name, const QString& caption, Qt::Key key) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(QKeySequence(key));
        // The key is still shown beside the caption, but the shortcut is active only while the
        // action's own widget has the focus, so it does not compete with FormKeyDown for the same
        // key.
        a->setShortcutContext(Qt::WidgetShortcut);
        return a;
    };
    SelectAll1 = item("SelectAll1", QStringLiteral("تحديد الكل"), Qt::Key_F1);
    UnselectAll1 = item("UnselectAll1", QStringLiteral("الغاء التحديد"), Qt::Key_F3);
    Close1 = item("Close1", QStringLiteral("اغلاق"), Qt::Key_Escape);
    vui::connect(SelectAll1, &QAction::triggered, this, [this] { SelectAll1Click(); });
    vui::connect(UnselectAll1, &QAction::triggered, this, [this] { UnselectAll1Click(); });
    vui::connect(Close1, &QAction::triggered, this, [this] { Close(); });
    // This policy makes Qt emit customContextMenuRequested. The position arrives in the form's
    // coordinates, hence the mapping to the screen before the menu pops up.
    setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    // ---- the three operator boxes name one operator
    for (QComboBox* box : {ComboBox1, ComboBox2}) {
        // Typing reports through editTextChanged and picking through currentIndexChanged, so both
        // are needed. When one action raises both, the second call finds the same operator again
        // and changes nothing.
        vui::connect(box, &QComboBox::editTextChanged, this, [this, box] { OperatorBoxChanged(box); });
        vui::connect(box, &QComboBox::currentIndexChanged, this, [this, box] { OperatorBoxChanged(box); });
    }
    vui::connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this] { OperatorBoxChanged(ComboBox3); });
    vui::onEnter(ComboBox1, [this] { btnShow->setFocus(); });

    setTabOrder(cbbdatabase, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, ComboBox3);
    setTabOrder(ComboBox3, btnShow);
}

TUserRights::~TUserRights() = default;

QCheckBox* TUserRights::RightBox(int column) const
{
    // Zero and out-of-range numbers give null rather than a read past the array, so callers must
    // test the result.
    return column >= 1 && column <= UserRightColumns ? boxes_[column] : nullptr;
}

// The set is indexed by column number, as boxes_ is: bit 14 is the box M21. Index 0 belongs to no
// right.
UserRightSet TUserRights::TickedRights() const
{
    UserRightSet rights;
    for (int c = 1; c <= UserRightColumns; ++c)
        rights[c] = boxes_[c]->isChecked();
    return rights;
}

// Overwrites all the boxes, so nothing remains from the operator shown before; passing an empty
// set unticks everything.
void TUserRights::SetTickedRights(const UserRightSet& rights)
{
    for (int c = 1; c <= UserRightColumns; ++c)
        boxes_[c]->setChecked(rights[c]);
}

// ---------------------------------------------------------------- lists

void TUserRights::FillDatabases()
{
    // Read before the box is cleared, so an exception in the read leaves the old list standing.
    const QStringList names = ReadRightsDatabases(operatorsConnection(), MF->GenxDataBase);
    cbbdatabase->clear();
    cbbdatabase->addItems(names);
    // Adding items to an empty combo box selects the first one. Going back to -1 forces a
    // deliberate choice, which ChoiceComplete tests for.
    cbbdatabase->setCurrentIndex(-1);
}

void TUserRights::FillOperators()
{
    // The list is replaced together with the three boxes: row i of each box must be operators_[i],
    // because OperatorIndex uses the row of ComboBox3 as an index into it.
    operators_ = ReadRightsOperators(operatorsConnection());
    // Clearing the boxes and adding their first items emits change signals. Handled now, they
    // would set rows in boxes that are still empty or half filled.
    syncing_ = true;
    ComboBox1->clear();
    ComboBox2->clear();
    ComboBox3->clear();
    for (const RightsOperator& o : operators_) {
        ComboBox1->addItem(o.userid);
        ComboBox2->addItem(o.sign);
        ComboBox3->addItem(o.name);
    }
    syncing_ = false;
    ClearOperatorBoxes();
}

// Takes the row of the name box and accepts it only if the number box shows that operator's
// userid. A sign that matches nobody also ends in -1, since OperatorBoxChanged has then set the
// name box to no row.
int TUserRights::OperatorIndex() const
{
    const int index = ComboBox3->currentIndex();
    // The upper bound guards against a row with no entry in operators_.
    if (index < 0 || index >= operators_.size())
        return -1;
    // The number typed is the operator whose row is read and written; it
    // must be the operator whose name is shown.
    if (ComboBox1->currentText() != operators_[index].userid)
        return -1;
    return index;
}

// Finds the row that the changed box names and puts the other two on it, or empties them when it
// names none. While "0012" is being typed, "001" matches nothing and clears sign and name; the
// fourth digit finds the row and fills both, provided that number is listed.
void TUserRights::OperatorBoxChanged(QComboBox* from)
{
    // Set while this method, FillOperators or ClearOperatorBoxes changes the boxes; without the
    // test, their signals would start this method again halfway through.
    if (syncing_)
        return;
    int index = from->currentIndex();
    if (from->isEditable()) {
        // A typed number or sign names an operator only when it is one of
        // the list exactly; anything else leaves no operator chosen, so a
        // number that is not offered ("0000" among them) is never written.
        index = from->findText(from->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        // An empty text names nobody, even if the list holds a blank entry, such as an operator
        // without a sign.
        if (from->currentText().isEmpty())
            index = -1;
    }
    syncing_ = true;
    for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3}) {
        // When nothing matches, this box's own currentIndex may still point to its earlier row, so
        // the chosen operator must be asked of OperatorIndex, not of this box.
        if (box == from) {
            // The box being typed into keeps its text as typed.
            if (index >= 0 && box->currentIndex() != index)
                box->setCurrentIndex(index);
            continue;
        }
        box->setCurrentIndex(index);
        // The text is written as well as the row, so that something typed here earlier does not
        // stay beside another operator's name.
        if (box->isEditable())
            box->setEditText(index >= 0 ? box->itemText(index) : QString());
    }
    syncing_ = false;
}

// Leaves cbbdatabase and the ticks alone, so after a save the same rights can be given to another
// operator on the same database.
void TUserRights::ClearOperatorBoxes()
{
    syncing_ = true;
    for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3}) {
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->clearEditText();
    }
    syncing_ = false;
}

// Reports one problem at a time, the database first. After true, OperatorIndex is a valid index
// into operators_, and both click handlers rely on that without testing again.
bool TUserRights::ChoiceComplete()
{
    if (cbbdatabase->currentIndex() < 0 || cbbdatabase->currentText().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب اختيار قاعدة البيانات المراد تحديد صلاحيات المشغل عليها"),
                        vui::MsgType::Error, vui::mbOK);
        return false;
    }
    // An operator whose name is blank in the list is refused too, although the number matches.
    if (OperatorIndex() < 0 || ComboBox3->currentText().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد المشغل بصورة صحيحة"), vui::MsgType::Error, vui::mbOK);
        return false;
    }
    return true;
}

void TUserRights::ReloadMainWindowRights()
{
    // Uses the main window's own database and the operator in its status bar, not the database and
    // operator chosen in this form.
    MF->Load_Rights(MF->SB1->panelText(9), MF->GenxDataBase);
}

// ---------------------------------------------------------------- handlers

void TUserRights::btnShowClick()
{
    // Done before any check: if the choice is incomplete or no row is found, the form must not go
    // on showing the previous operator's ticks under a new name.
    SetTickedRights({});
    if (!ChoiceComplete())
        return;
    const std::optional<UserRightSet> row =
        ReadUserRights(operatorsConnection(), operators_[OperatorIndex()].userid, cbbdatabase->currentText());
    // An empty optional means the operator has no row for this database. That differs from a row
    // with no rights, which is shown like any other, with its own message.
    if (!row) {
        vui::messageDlg(QStringLiteral("لا يوجد بيانات"), vui::MsgType::Confirmation, vui::mbOK);
        return;
    }
    SetTickedRights(*row);
    vui::messageDlg(QStringLiteral("تم عرض صلاحيات هذا المشغل"), vui::MsgType::Confirmation, vui::mbOK);
}

void TUserRights::btnSaveClick()
{
    // Show need not have been pressed: what gets saved is the ticks as they stand, whichever
    // operator they were loaded from.
    if (!ChoiceComplete())
        return;
    UserRightSet notHeld;
    // The call gets the connection and the main window's context, and can refuse the save. For a
    // refusal over rights not held, notHeld carries the columns that RefusalText turns into
    // captions.
    const RightsRefusal refusal = SaveUserRightsChecked(operatorsConnection(), MF->context(),
                                                        operators_[OperatorIndex()].userid,
                                                        cbbdatabase->currentText(), TickedRights(), &notHeld);
    // After a refusal the ticks and the chosen operator stay, so the user can correct them and
    // save again.
    if (refusal != RightsRefusal::None) {
        vui::messageDlg(RefusalText(refusal, notHeld), vui::MsgType::Error, vui::mbOK);
        return;
    }
    vui::messageDlg(QStringLiteral("تم ضبط  صلاحيات هذا المشغل"), vui::MsgType::Confirmation, vui::mbOK);
    // The boxes keep their ticks, ready to be given to the next operator.
    ClearOperatorBoxes();
    // The boxes were emptied first, so choosing the next operator starts clean, with the focus on
    // the number.
    ReloadMainWindowRights();
    ComboBox1->setFocus();
}

QString TUserRights::RefusalText(RightsRefusal refusal, const UserRightSet& notHeld) const
{
    // There is no default label, so a compiler can warn when a new refusal is added without a text
    // here.
    switch (refusal) {
    case RightsRefusal::None:
        break;
    case RightsRefusal::NoSuchOperator:
        return QStringLiteral("هذا المشغل غير موجود");
    case RightsRefusal::OwnRow:
        return QStringLiteral("لا يمكن للمشغل تعديل صلاحياته");
    case RightsRefusal::RowAboveOwn:
        return QStringLiteral("لا يمكن تعديل صلاحيات مشغل مستواه أعلى من مستواك");
    // Names the refused rights by the captions the user sees on the boxes. With bits 8 and 14 set,
    // the message ends with the captions of M11 and M21, separated by the Arabic comma.
    case RightsRefusal::NotHeld: {
        QStringList names;
        for (int c = 1; c <= UserRightColumns; ++c)
            if (notHeld[c])
                names << boxes_[c]->text().trimmed();
        return QStringLiteral("لا يمكن منح صلاحية لا تملكها: ") + names.join(QStringLiteral("، "));
    }
    }
    // Reached for None, for which there is nothing to tell.
    return {};
}

void TUserRights::btnCloseClick() { Close(); }

void TUserRights::btnCasaRightsClick()
{
    // The cash-box rights form opens by its class name; the editor frees it
    // when it returns.
    std::unique_ptr<vui::Form> form(createForm(QStringLiteral("TCasaRights2")));
    // Without a form for that class name the click does nothing.
    if (!form)
        return;
    // The unique_ptr owns the form. If closing freed it as well, it would be deleted twice.
    form->setFreeOnClose(false);
    form->ShowModal();
}

// Only ticks the boxes; nothing is written until Save, which can still refuse rights with NotHeld.
void TUserRights::SelectAll1Click()
{
    UserRightSet all;
    // Also sets any index outside 1 to 89, which does no harm because SetTickedRights reads only
    // the columns.
    all.set();
    SetTickedRights(all);
}

void TUserRights::UnselectAll1Click() { SetTickedRights({}); }

// ---------------------------------------------------------------- show, close, keys

void TUserRights::FormShow()
{
    // Both lists are read anew, which also drops the database and operator chosen before.
    TMF::Guarded([this] {
        FillDatabases();
        FillOperators();
    });
    ComboBox1->setFocus();
}

void TUserRights::FormClose(bool& allowFree)
{
    // The caller's decision on freeing the form is left as it came.
    Q_UNUSED(allowFree);
    // Changes to the signed-in operator's own row take effect at once.
    TMF::Guarded([this] { ReloadMainWindowRights(); });
}

bool TUserRights::FormKeyDown(QKeyEvent* event)
{
    // Combinations with Ctrl, Alt or Meta are left to others. Shift is not in the mask, so
    // Shift+F1 acts like F1.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_F1:
        SelectAll1Click();
        return true;
    case Qt::Key_F3:
        UnselectAll1Click();
        return true;
    // Returning true after Close tells the caller that the key is used up.
    case Qt::Key_Escape:
        Close();
        return true;
    default:
        return false;
    }
}
