/*
 * Runs the chart of accounts window: a tree page with the selected account's boxes beside it, and
 * a list page over the same table. Showing the form reads the list, the tree, the currencies and
 * the groups; adding, deleting and importing go through the chart functions and then read all of
 * it again, while a rename changes its node in place. The handlers share SelectedNode, SearchIndex
 * and valuesOf_, which a rebuild of the tree resets because the old nodes are gone. A caller code
 * turns the same window into a picker: the tree, the button and the list all end in one pick
 * routine, which either hands the account back to the opener or writes it into another form.
 */
#include "ledger/tvAcc_Chart.h"

#include "platform/ui/Boxes.h"
#include "ledger/RowColours.h"
#include "platform/report/Output.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Scrolling.h"
#include "platform/ui/ShowOutcome.h"
#include "platform/win/Win.h"
#include "refdata/core/Cities.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/ReportWindow.h"
#include "refdata/core/Lookups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TtvAcc_Chart> tvAcc_Chart;

namespace {

// The number of levels in use, 0 while there is no main form. Picking compares a node's level with
// it; node levels start at 1, so with 0 a double-click in the tree picks nothing.
int chartDepth() { return MF ? MF->GenAccLevel : 0; }

void refuse(const QString& text) { vui::messageDlg(text, vui::MsgType::Error, vui::mbOK); }

const QString Separator = QStringLiteral(" <== ");
// Number, level and plain name are kept as data on each node, beside the text shown. Nothing has
// to cut the text apart again, so a name that itself contains the separator does no harm.
constexpr int NumberRole = Qt::UserRole;
constexpr int LevelRole = Qt::UserRole + 1;
constexpr int NameRole = Qt::UserRole + 2;

// Level 3 has no case of its own and takes the default black, as does a level outside 1 to 6.
QColor levelColour(int level)
{
    switch (level) {
    case 1: return Qt::red;
    case 2: return Qt::blue;
    case 4: return QColor(128, 0, 0);
    case 5: return QColor(50, 205, 50);
    case 6: return Qt::magenta;
    default: return Qt::black;
    }
}

// The form's image list: six 24 by 24 folder marks, numbered 1 to 6.
QIcon imageListIcon(int index)
{
    // Drawn once, on the first call, and shared from then on. Being pixmaps, they need the running
    // GUI application, so the function must not be called from a static initialiser.
    static const QList<QIcon> icons = [] {
        const QColor fills[6] = {QColor(220, 60, 60), QColor(60, 90, 220), QColor(90, 90, 90),
                                 QColor(150, 40, 40), QColor(200, 60, 200), QColor(60, 180, 60)};
        QList<QIcon> out;
        for (const QColor& fill : fills) {
            QPixmap pm(24, 24);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(fill.darker(140));
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(2.5, 6.5, 19, 13), 2, 2);
            p.drawRoundedRect(QRectF(2.5, 4.5, 8, 4), 1, 1);
            // Painting is finished before the pixmap is copied into the icon.
            p.end();
            out.append(QIcon(pm));
        }
        return out;
    }();
    // The marks count from 1 and the list from 0; a number outside the list gives an empty icon,
    // not a failed access.
    return index >= 1 && index <= icons.size() ? icons.at(index - 1) : QIcon();
}

QIcon levelIcon(int level)
{
    // Indexed by level, with slot 0 as filler. Levels 5 and 6 are crossed over: level 5 takes mark
    // 6, the green one, and level 6 takes mark 5, the magenta one, which agrees with the text
    // colours in levelColour.
    static const int iconOfLevel[7] = {0, 1, 2, 3, 4, 6, 5};
    return level >= 1 && level <= 6 ? imageListIcon(iconOfLevel[level]) : QIcon();
}

// Text and background of a list row by level. A level outside 1 to 6 gives no colours at all, so
// the caller must expect an empty result.
std::optional<ledger::RowColours> listRowColours(int level)
{
    const QColor blue(Qt::blue);
    switch (level) {
    case 1: return ledger::RowColours{blue, QColor(204, 255, 204)};
    case 2: return ledger::RowColours{blue, QColor(153, 204, 255)};
    case 3: return ledger::RowColours{blue, QColor(206, 199, 255)};
    case 4: return ledger::RowColours{blue, QColor(204, 255, 255)};
    case 5: return ledger::RowColours{blue, QColor(206, 239, 198)};
    case 6: return ledger::RowColours{Qt::black, Qt::white};
    default: return std::nullopt;
    }
}

// Name first, then number, as in "Cash <== 101". The search looks through this whole text, so it
// finds accounts by number too.
QString nodeText(const QString& aname, const QString& ano) { return aname + Separator + ano; }

// Counts the parents above a node: 0 for a root, 2 for a grandchild of a root. This is the place
// in the tree, which differs from the account's level when a deeper account stands as a root.
int depthOf(const QTreeWidgetItem* node)
{
    int depth = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++depth;
    return depth;
}

} // namespace

// Builds both pages first and connects the handlers last, so that filling the widgets here sets
// off none of them. No account is read yet; that waits for FormShow.
TtvAcc_Chart::TtvAcc_Chart(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("tvAcc_Chart"));
    setWindowTitle(QStringLiteral("شجرة الحسابات"));
    resize(900, 620);

    auto* layout = new QVBoxLayout(this);
    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    layout->addWidget(pgc1);

    // ---- page "عرض الشجرة"
    tsTree = new QWidget;
    tsTree->setObjectName(QStringLiteral("tsTree"));
    pgc1->addTab(tsTree, QStringLiteral("عرض الشجرة"));
    auto* treePage = new QHBoxLayout(tsTree);

    tv1 = new QTreeWidget(tsTree);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    tv1->setIconSize(QSize(24, 24));
    // A double-click picks the account or loads its values; left on, it would open or close the
    // branch as well.
    tv1->setExpandsOnDoubleClick(false);
    QPalette cream = tv1->palette();
    cream.setColor(QPalette::Base, QColor(255, 251, 240));
    tv1->setPalette(cream);
    treePage->addWidget(tv1, 3);

    // The account's boxes scroll where the screen is short; the buttons
    // below them stay in sight.
    auto* side = new QVBoxLayout;
    treePage->addLayout(side, 2);
    auto* boxes = new QGridLayout;
    int line = 0;
    // Adds one captioned box and moves `line` to the next free row. A button that belongs beside
    // the box just added therefore goes to line - 1: lbledtaccname sits in row 1, `line` is then
    // 2, and btn3 lands in row 1, column 2.
    auto edit = [&](const char* name, const QString& caption, bool readOnly) {
        auto* e = new QLineEdit(tsTree);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        if (!caption.isEmpty())
            boxes->addWidget(new QLabel(caption, tsTree), line, 0);
        boxes->addWidget(e, line, 1);
        ++line;
        return e;
    };
    auto button = [&](const char* name, const QString& caption, QWidget* owner) { return vui::namedButton(owner, name, caption); };

    lbledtaccno = edit("lbledtaccno", QStringLiteral("رقم الحساب"), true);
    lbledtaccname = edit("lbledtaccname", QString(), true);
    btn3 = button("btn3", QStringLiteral("..."), tsTree);
    btn3->setToolTip(QStringLiteral("بحث في الدليل"));
    boxes->addWidget(btn3, line - 1, 2);
    lbledtacclevel = edit("lbledtacclevel", QStringLiteral("المستوى"), true);

    lbledtSrch = edit("lbledtSrch", QStringLiteral("بحث باسم الحساب"), false);
    lbledtSrch->setToolTip(QStringLiteral("اسم الحساب المراد البحث عنه"));
    btn1 = button("btn1", QStringLiteral("بحث"), tsTree);
    btn1->setToolTip(QStringLiteral("بحث في الدليل"));
    boxes->addWidget(btn1, line - 1, 2);

    chk1 = new QCheckBox(QStringLiteral("عرض الكل"), tsTree);
    chk1->setObjectName(QStringLiteral("chk1"));
    boxes->addWidget(chk1, line++, 1);
    se1 = new QSpinBox(tsTree);
    se1->setObjectName(QStringLiteral("se1"));
    // Stops at 5 although nodes can be of level 6; the whole depth is shown through chk1, which
    // expands everything.
    se1->setRange(1, 5);
    se1->setValue(1);
    se1->setToolTip(QStringLiteral("عرض حسب المستوى"));
    btn2 = button("btn2", QStringLiteral("عرض"), tsTree);
    boxes->addWidget(se1, line, 1);
    boxes->addWidget(btn2, line++, 2);

    lbledtNewAccName = edit("lbledtNewAccName", QStringLiteral("اسم الحساب"), false);
    lbledtNewAccName->setMaxLength(150);
    cbbxcurr = new QComboBox(tsTree);
    cbbxcurr->setObjectName(QStringLiteral("cbbxcurr"));
    cbbxcurr->setEditable(true);
    // With NoInsert a typed code stays as the box's text and does not join the list of currencies.
    cbbxcurr->setInsertPolicy(QComboBox::NoInsert);
    cbbxcurr->lineEdit()->setMaxLength(10);
    boxes->addWidget(new QLabel(QStringLiteral("العملة"), tsTree), line, 0);
    boxes->addWidget(cbbxcurr, line++, 1);
    edtAccName_En = edit("edtAccName_En", QStringLiteral("Account Name"), false);
    edtAccName_En->setToolTip(QStringLiteral("Account English Name is here"));
    edtAccName_En->setMaxLength(150);
    edtAccName_En->setLayoutDirection(Qt::LeftToRight);
    edtAccNameShort = edit("edtAccNameShort", QStringLiteral("الاسم المختصر"), false);
    edtAccNameShort->setToolTip(QStringLiteral("الاسم المختصر"));
    edtAccNameShort->setMaxLength(60);
    cbbgroupName = new QComboBox(tsTree);
    cbbgroupName->setObjectName(QStringLiteral("cbbgroupName"));
    cbbgroupName->setToolTip(QStringLiteral("مجموعة الحساب"));
    boxes->addWidget(new QLabel(QStringLiteral("مجموعة الحساب"), tsTree), line, 0);
    boxes->addWidget(cbbgroupName, line++, 1);
    // Editable, so that it can hold a group number that the list no longer
    // offers, as an account loaded from the table may name one.
    cbbgroupID = new QComboBox(tsTree);
    cbbgroupID->setObjectName(QStringLiteral("cbbgroupID"));
    cbbgroupID->setEditable(true);
    cbbgroupID->setInsertPolicy(QComboBox::NoInsert);
    cbbgroupID->setVisible(false);

    auto* account = new QVBoxLayout;
    account->addLayout(boxes);
    account->addStretch();
    side->addWidget(vui::scrollingBoxes(tsTree, account), 1);
    auto* buttons = new QGridLayout;
    side->addLayout(buttons);
    btnAdd = button("btnAdd", QStringLiteral("اضافة"), tsTree);
    btnUpdate = button("btnUpdate", QStringLiteral("تعديل"), tsTree);
    btnDelete = button("btnDelete", QStringLiteral("حذف"), tsTree);
    btnPrint = button("btnPrint", QStringLiteral("طباعة"), tsTree);
    btnExcel = button("btnExcel", QStringLiteral("الى الاكسل"), tsTree);
    btnImport = button("btnImport", QStringLiteral("استيراد"), tsTree);
    btnExit = button("btnExit", QStringLiteral("خروج"), tsTree);
    QPushButton* const all[] = {btnAdd, btnUpdate, btnDelete, btnPrint, btnExcel, btnImport, btnExit};
    // Three buttons to a row: the last, i = 6, stands alone in row 2, column 0. The count 7 must
    // follow the array when a button is added.
    for (int i = 0; i < 7; ++i)
        buttons->addWidget(all[i], i / 3, i % 3);

    // ---- page "عرض الدليل"
    tsList = new QWidget;
    tsList->setObjectName(QStringLiteral("tsList"));
    pgc1->addTab(tsList, QStringLiteral("عرض الدليل"));
    auto* listPage = new QVBoxLayout(tsList);
    dbgrd1 = new vui::Grid(tsList);
    dbgrd1->setObjectName(QStringLiteral("dbgrd1"));
    dbgrd1->queryModel()->setCaptions(
        {QStringLiteral("رقم الحساب"), QStringLiteral("اسم الحساب"), QStringLiteral("مستوى الحساب")});
    // The level comes from the same function and the same inputs as in LoadTree, so a list row and
    // its tree node agree on the level they are coloured for.
    dbgrd1->setItemDelegate(new ledger::RowColourDelegate(
        [this](int row) {
            const QString ano = dbgrd1->value(row, QStringLiteral("ano")).toString();
            return listRowColours(
                chart::levelOf(dbgrd1->value(row, QStringLiteral("acclevel")).toInt(), ano, chartDepth()));
        },
        dbgrd1));
    listPage->addWidget(dbgrd1);

    // ---- handlers
    vui::connect(tv1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        SelectedNode = current;
        if (current)
            ShowNodeAccount(current);
    });
    // A click on the node that is already current raises no change signal, so clicks are handled
    // on their own as well.
    vui::connect(tv1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { SelectNode(item); });
    vui::connect(tv1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        SelectNode(item);
        TMF::Guarded([this] { tv1DblClick(); });
    });
    vui::connect(btn3, &QPushButton::clicked, this, [this] { btn3Click(); });
    vui::connect(btn1, &QPushButton::clicked, this, [this] { FindInTree(); });
    // Leaving the search box sends the next search back to the top. Further presses of the button,
    // with the focus no longer in the box, go on after the last hit.
    vui::onExit(lbledtSrch, [this] { SearchIndex = 0; });
    vui::connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
    vui::connect(chk1, &QCheckBox::toggled, this, [this] { chk1Click(); });
    // The number box is hidden, yet it is the one boxValues reads, so it has to follow the name by
    // position. This rests on fillGroups adding both entries in the same turn of its loop.
    vui::connect(cbbgroupName, &QComboBox::currentIndexChanged, this, [this](int index) {
        cbbgroupID->setCurrentIndex(index);
    });
    vui::connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    vui::connect(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
    vui::connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    vui::connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    vui::connect(btnExcel, &QPushButton::clicked, this, [this] { btnExcelClick(); });
    vui::connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    vui::connect(btnExit, &QPushButton::clicked, this, [this] { Close(); });
    // Connected only after both pages were added, since adding the first page already raises this
    // signal. From here on each change of page reads the list again, which is how a rename reaches
    // it.
    vui::connect(pgc1, &QTabWidget::currentChanged, this, [this] { OpenList(); });
    vui::onDblClick(dbgrd1, [this] { dbgrd1DblClick(); });
    vui::onEnter(dbgrd1, [this] { dbgrd1DblClick(); });

    vui::onEnter(lbledtNewAccName, [this] { cbbxcurr->setFocus(); });
    vui::onEnter(cbbxcurr, [this] { edtAccName_En->setFocus(); });
    vui::onEnter(edtAccName_En, [this] { edtAccNameShort->setFocus(); });
    vui::onEnter(edtAccNameShort, [this] { cbbgroupName->setFocus(); });
    vui::onEnter(cbbgroupName, [this] { btnAdd->setFocus(); });
    vui::onFocusIn(lbledtNewAccName, [this] { Convert_To_Arabic(lbledtNewAccName); });
    vui::onFocusIn(lbledtSrch, [this] { Convert_To_Arabic(lbledtSrch); });
    vui::onFocusIn(edtAccNameShort, [this] { Convert_To_Arabic(edtAccNameShort); });
    vui::onFocusIn(edtAccName_En, [this] { Convert_To_English(edtAccName_En); });
    vui::onFocusIn(cbbxcurr, [this] { Convert_To_English(cbbxcurr); });
}

TtvAcc_Chart::~TtvAcc_Chart() = default;

int TtvAcc_Chart::ShowPicker(int callerId, QWidget* parent)
{
    auto* form = new TtvAcc_Chart(parent);
    tvAcc_Chart = form;
    form->CallerID = callerId;
    // The form has to outlive its closing, because this function still deletes it itself.
    form->setFreeOnClose(false);
    const int result = form->ShowModal();
    delete form;
    return result;
}

// The return mode must be set before the modal loop starts, as pick() looks at it. The modal
// result is not consulted: an empty picked_ is what tells a chart closed without a pick. The
// caller code still counts, for pick() does nothing when the code has no target for the view used.
std::optional<accountpick::Account> TtvAcc_Chart::PickAccount(int callerId, QWidget* parent)
{
    auto* form = new TtvAcc_Chart(parent);
    tvAcc_Chart = form;
    form->CallerID = callerId;
    form->returnsPick_ = true;
    form->setFreeOnClose(false);
    form->ShowModal();
    // Copied out before the delete, since the value lives inside the form.
    const std::optional<accountpick::Account> picked = form->picked_;
    delete form;
    return picked;
}

void TtvAcc_Chart::FormShow() { TMF::Guarded([this] { ShowChart(); }); }

bool TtvAcc_Chart::FormKeyDown(QKeyEvent* event)
{
    // Closing this way leaves picked_ empty, so PickAccount reports no account.
    if (event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- showing

void TtvAcc_Chart::ShowChart()
{
    // After this call no earlier node pointer may be used: LoadTree destroys the nodes and clears
    // the selection. The typed name and currency survive the refresh, while the chosen group does
    // not.
    OpenList();
    LoadTree();
    fillCurrencies();
    fillGroups();
}

void TtvAcc_Chart::OpenList()
{
    vdb::Query q(companyConnection());
    q.add(QStringLiteral("Select ano, aname, acclevel, xcurr  from acclist order by ano"));
    dbgrd1->reload(q);
    // Columns count from 0, so 3 is xcurr, the one column of the query without a caption. A column
    // put in before it would shift this number.
    dbgrd1->setColumnHidden(3, true);
}

// Builds the tree in one pass, remembering the last node seen at each level. It needs every parent
// to come before its children. With 1, 11, 111, 12 on levels 1, 2, 3, 2, account 111 hangs under
// 11; 12 then goes under 1, replaces 11 in slot 2 and empties slot 3.
void TtvAcc_Chart::LoadTree()
{
    const QList<chart::Account> rows = chart::accounts(companyConnection());
    const int depth = chartDepth();
    // Reset before the nodes are destroyed, so that no member points at a deleted one. With
    // valuesOf_ empty the value boxes no longer count as any account's own, and an update writes
    // just the name until a double-click loads them again.
    SelectedNode = nullptr;
    SearchIndex = 0;
    valuesOf_.clear();
    tv1->clear();
    // Indexed by level, 1 to 6; slot 0 stays unused.
    QTreeWidgetItem* lastOfLevel[7] = {};
    for (const chart::Account& a : rows) {
        const int level = chart::levelOf(a.acclevel, a.ano, depth);
        // Level 1 has no parent, and a level outside 1 to 6 is not looked up either: such an
        // account becomes a root and is never remembered as a parent.
        QTreeWidgetItem* parent = level >= 2 && level <= 6 ? lastOfLevel[level - 1] : nullptr;
        // An account goes under the one above only when it carries that
        // account's number; otherwise it shows as a root of its own.
        if (parent && !a.ano.startsWith(nodeNumber(parent)))
            parent = nullptr;
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tv1);
        node->setText(0, nodeText(a.aname, a.ano));
        node->setData(0, NumberRole, a.ano);
        node->setData(0, LevelRole, level);
        node->setData(0, NameRole, a.aname);
        node->setForeground(0, levelColour(level));
        node->setIcon(0, levelIcon(level));
        if (level >= 1 && level <= 6) {
            lastOfLevel[level] = node;
            // A deeper account that follows belongs to this one or to none.
            for (int deeper = level + 1; deeper <= 6; ++deeper)
                lastOfLevel[deeper] = nullptr;
        }
    }
    // The box is unchecked because the tree is new, not because the operator clicked it, so
    // chk1Click is kept from running; the collapse follows directly.
    const QSignalBlocker block(chk1);
    chk1->setChecked(false);
    tv1->collapseAll();
}

void TtvAcc_Chart::fillCurrencies()
{
    // Saved first, as clearing the list and setting the index to -1 both empty the text. It must
    // be put back last for the same reason. The -1 is needed because filling an empty combo box
    // selects its first entry.
    const QString typed = cbbxcurr->currentText();
    cbbxcurr->clear();
    cbbxcurr->addItems(lookups::currencyCodes(companyConnection()));
    cbbxcurr->setCurrentIndex(-1);
    cbbxcurr->setCurrentText(typed);
}

void TtvAcc_Chart::fillGroups()
{
    // Without the block, clearing and refilling the names would raise index changes and move the
    // number box while the two lists are still of different lengths. As the signal is held back,
    // both indexes are set to -1 by hand at the end.
    const QSignalBlocker blockNames(cbbgroupName);
    cbbgroupName->clear();
    cbbgroupID->clear();
    for (const accountgroups::AccountGroup& g : accountgroups::active(companyConnection())) {
        cbbgroupName->addItem(g.acctypename);
        cbbgroupID->addItem(QString::number(g.acctypeid));
    }
    cbbgroupName->setCurrentIndex(-1);
    cbbgroupID->setCurrentIndex(-1);
}

// Walks the tree afresh on each call, collapsed branches included. SearchIndex is a position in
// this list, so it holds only as long as the tree is not rebuilt.
QList<QTreeWidgetItem*> TtvAcc_Chart::nodes() const
{
    QList<QTreeWidgetItem*> out;
    // A std::function, because the walk has to call itself by name.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
        out.append(node);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    for (int i = 0; i < tv1->topLevelItemCount(); ++i)
        walk(tv1->topLevelItem(i));
    return out;
}

QTreeWidgetItem* TtvAcc_Chart::nodeOf(const QString& ano) const
{
    for (QTreeWidgetItem* node : nodes())
        if (nodeNumber(node) == ano)
            return node;
    return nullptr;
}

QString TtvAcc_Chart::nodeNumber(const QTreeWidgetItem* node)
{
    return node ? node->data(0, NumberRole).toString() : QString();
}

// Prefers the level stored by LoadTree. When that is not above 0, the place in the tree stands in:
// a root then counts as level 1, its child as level 2. A null node gives 0, which no real node
// does.
int TtvAcc_Chart::nodeLevel(const QTreeWidgetItem* node)
{
    if (!node)
        return 0;
    const int level = node->data(0, LevelRole).toInt();
    return level > 0 ? level : depthOf(node) + 1;
}

void TtvAcc_Chart::SelectNode(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // Changing the current item already runs the handler that sets SelectedNode and the boxes. The
    // two lines below repeat it for a node that was current before, where no signal comes.
    if (tv1->currentItem() != node)
        tv1->setCurrentItem(node);
    SelectedNode = node;
    ShowNodeAccount(node);
}

// Needs a real node; the callers test for null. The boxes for the new name, currency and group are
// left alone, so they may still hold another account's values after the selection moves.
void TtvAcc_Chart::ShowNodeAccount(QTreeWidgetItem* node)
{
    lbledtaccno->setText(nodeNumber(node));
    lbledtaccname->setText(node->data(0, NameRole).toString());
    lbledtacclevel->setText(QString::number(nodeLevel(node)));
}

// ---------------------------------------------------------------- picking

void TtvAcc_Chart::pick(accountpick::ChartView view, const QString& ano, const QString& aname)
{
    // Decides whether this caller takes a pick from this view. Without a target nothing happens
    // and the chart stays open.
    const std::optional<accountpick::Target> target = accountpick::chartTarget(CallerID, view);
    if (!target)
        return;
    accountpick::Account account{ano, aname, QString()};
    // The account goes back with number and name; its currency stays empty, as it is looked up
    // only for a target form with a box for it.
    if (returnsPick_) {
        picked_ = account;
        CallerID = 0;
        // A modal chart is ended through its result, which lets ShowModal return; one opened
        // without a modal loop has to be closed.
        if (inModalLoop())
            setModalResult(vui::mrOk);
        else
            Close();
        return;
    }
    if (!target->currencyBox.isEmpty())
        if (const auto details = chart::find(companyConnection(), ano))
            account.currency = details->xcurr;
    // When delivery fails, CallerID is kept, so the operator can open the receiving form and pick
    // again from this same window.
    if (!accountpick::deliver(*target, account)) {
        vui::messageDlg(accountpick::receiverClosedText(), vui::MsgType::Warning, vui::mbOK);
        return;
    }
    CallerID = 0;
    if (inModalLoop())
        setModalResult(vui::mrOk);
    else
        Close();
}

void TtvAcc_Chart::tv1DblClick()
{
    if (!SelectedNode)
        return;
    const QString ano = nodeNumber(SelectedNode);
    // With a caller, a double-click takes accounts of the deepest level only: in a chart of five
    // levels, one on a level 4 node does nothing. Without a caller it loads the account into the
    // value boxes for editing.
    if (accountpick::chartTarget(CallerID, accountpick::ChartView::Tree)) {
        if (nodeLevel(SelectedNode) == chartDepth())
            pick(accountpick::ChartView::Tree, ano, SelectedNode->data(0, NameRole).toString());
        return;
    }
    loadAccountValues(ano);
}

void TtvAcc_Chart::loadAccountValues(const QString& ano)
{
    const std::optional<chart::AccountDetails> details = chart::find(companyConnection(), ano);
    if (!details)
        return;
    edtAccName_En->setText(details->accName_En);
    cbbxcurr->setCurrentText(details->xcurr);
    edtAccNameShort->setText(details->accShortn);
    cbbgroupID->setCurrentText(details->accgroup);
    // Set once all the boxes are filled, because btnUpdateClick relies on it to decide whether
    // they may be written. An account that is not found leaves both the boxes and this mark as
    // they were.
    valuesOf_ = ano;
}

void TtvAcc_Chart::btn3Click()
{
    if (!SelectedNode)
        return;
    // Unlike the double-click, the button does not test the level, so an account higher in the
    // chart can be picked with it.
    pick(accountpick::ChartView::Button, nodeNumber(SelectedNode), SelectedNode->data(0, NameRole).toString());
}

void TtvAcc_Chart::dbgrd1DblClick()
{
    const int row = dbgrd1->currentRow();
    if (row < 0 || !accountpick::chartTarget(CallerID, accountpick::ChartView::List))
        return;
    const QString ano = dbgrd1->value(row, QStringLiteral("ano")).toString();
    // The same rule as in the tree: just the accounts of the deepest level can be picked from the
    // list.
    const int level = chart::levelOf(dbgrd1->value(row, QStringLiteral("acclevel")).toInt(), ano, chartDepth());
    if (level != chartDepth())
        return;
    pick(accountpick::ChartView::List, ano, dbgrd1->value(row, QStringLiteral("aname")).toString());
}

// ---------------------------------------------------------------- search and levels

void TtvAcc_Chart::FindInTree()
{
    // Continues from SearchIndex, which is one past the last hit. With matches at positions 2 and
    // 7, the first press leaves 3, the second finds 7 and leaves 8, and the third runs to the end
    // and tells that nothing was found. A hit on the last node makes the index equal to the size,
    // and further presses return at once until it is reset.
    const QList<QTreeWidgetItem*> all = nodes();
    if (all.isEmpty() || SearchIndex == all.size())
        return;
    const QString wanted = lbledtSrch->text().toUpper();
    for (int i = qMax(SearchIndex, 0); i < all.size(); ++i) {
        // Both sides are put in capitals, so case does not matter. An empty search text is
        // contained in every node and steps through them one by one.
        if (all[i]->text(0).toUpper().contains(wanted)) {
            SelectNode(all[i]);
            tv1->scrollToItem(all[i]);
            SearchIndex = i + 1;
            tv1->setFocus();
            return;
        }
    }
    vui::messageDlg(QStringLiteral("لم يتم العثور على اي بيانات"), vui::MsgType::Confirmation, vui::mbOK);
}

void TtvAcc_Chart::btn2Click() { ExpandToLevel(se1->value()); }

void TtvAcc_Chart::ExpandToLevel(int level)
{
    tv1->collapseAll();
    // A node is opened when its children should still show. For level 3 the nodes at depth 0 and 1
    // are opened, which brings depth 2 into view; for level 1 none is. Depth in the tree counts
    // here, not the stored level.
    for (QTreeWidgetItem* node : nodes())
        if (depthOf(node) < level - 1)
            node->setExpanded(true);
    if (tv1->topLevelItemCount() > 0)
        tv1->scrollToItem(tv1->topLevelItem(0));
}

void TtvAcc_Chart::chk1Click()
{
    if (chk1->isChecked()) {
        tv1->expandAll();
        // An empty tree has no first node. Otherwise showing all also moves the selection to the
        // first root, so later actions apply to that account.
        if (QTreeWidgetItem* first = tv1->topLevelItem(0)) {
            SelectNode(first);
            tv1->scrollToItem(first);
        }
    } else {
        tv1->collapseAll();
    }
}

// ---------------------------------------------------------------- changes

chart::AccountValues TtvAcc_Chart::boxValues() const
{
    chart::AccountValues v;
    v.aname = lbledtNewAccName->text();
    v.xcurr = cbbxcurr->currentText();
    v.accgroup = cbbgroupID->currentText();
    v.accName_En = edtAccName_En->text();
    v.accShortn = edtAccNameShort->text();
    return v;
}

// The selected account is passed on as the one to add under, and an empty number stands for no
// selection. On a refusal the tree and the typed values stay for another try; on success the
// rebuild drops the selection, so it has to be made again before the next addition.
void TtvAcc_Chart::btnAddClick()
{
    auto r = chart::addAccount(companyConnection(), SelectedNode ? nodeNumber(SelectedNode) : QString(), chartDepth(),
                               boxValues(), &MF->context());
    if (!vui::showOutcome(this, r))
        return;
    vui::showCompletion(r);
    ShowChart();
}

void TtvAcc_Chart::btnUpdateClick()
{
    if (!SelectedNode)
        return;
    const QString name = lbledtNewAccName->text().trimmed();
    if (name.isEmpty()) {
        refuse(QStringLiteral("يجب تحديد اسم الحساب"));
        lbledtNewAccName->setFocus();
        return;
    }
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في تغيير اسم الحساب الى ") + name, vui::MsgType::Confirmation,
                        vui::mbYesNo)
        != vui::mrYes)
        return;
    const QString ano = nodeNumber(SelectedNode);
    // The other values are written only when the boxes hold this account's
    // own (loaded by a double-click on it); otherwise they may hold another
    // account's, and the rename keeps them as stored.
    if (!chart::updateAccount(companyConnection(), ano, boxValues(), valuesOf_ == ano, &MF->context())) {
        refuse(chart::message(chart::DeleteStatus::NotFound));
        return;
    }
    // Both copies of the name have to change: the search reads the text, while the account's boxes
    // and the picks read the stored name. As the tree is not rebuilt, the selection and the open
    // branches are kept.
    SelectedNode->setText(0, nodeText(name, ano));
    SelectedNode->setData(0, NameRole, name);
    ShowNodeAccount(SelectedNode);
}

void TtvAcc_Chart::btnDeleteClick()
{
    if (tv1->topLevelItemCount() == 0 || !SelectedNode)
        return;
    const QString ano = nodeNumber(SelectedNode);
    // Checked before the question, so that the operator is not asked to confirm a delete that
    // would be refused.
    chart::DeleteStatus status = chart::checkDelete(companyConnection(), ano, chartDepth());
    if (status != chart::DeleteStatus::Allowed) {
        refuse(chart::message(status));
        return;
    }
    if (vui::messageDlg(QStringLiteral("هل ترغب في حذف هذا الحساب"), vui::MsgType::Warning, vui::mbYesNo) != vui::mrYes)
        return;
    // The delete gives a status of its own, which is tested again because the data may have
    // changed while the question was open. Success is Deleted here, not the Allowed of the check.
    status = chart::deleteAccount(companyConnection(), ano, chartDepth(), &MF->context());
    if (status != chart::DeleteStatus::Deleted) {
        refuse(chart::message(status));
        return;
    }
    ShowChart();
}

// ---------------------------------------------------------------- print and spreadsheet

void TtvAcc_Chart::btnPrintClick()
{
    // Reads the accounts from the database rather than from the tree, so collapsed branches are
    // printed too.
    const vrep::Report report = chart::chartReport(chart::accounts(companyConnection()), MF->PrnOfficeName,
                                                   MF->PrnOfficeFooter, vwin::nowLocal());
    vrep::preview(vrep::render(report), this);
}

void TtvAcc_Chart::btnExcelClick()
{
    vsheet::ExportOptions options;
    options.path = exportPath;
    reportui::exportAndTell([&] { return chart::exportChart(companyConnection(), options, chartDepth()); },
                            lastExport);
}

void TtvAcc_Chart::btnImportClick()
{
    // Tested before the file dialog opens; an operator without the right never gets to choose a
    // file.
    if (!MF->IsVantoroAdmin) {
        refuse(QStringLiteral("Should be Vantoro admin"));
        return;
    }
    const QString path = vui::openFileName(this, QString(), QString(), QStringLiteral("Excel (*.xls *.xlsx)"));
    if (path.isEmpty())
        return;
    // The whole file is read and checked before the chart is touched.
    const chart::ImportCheck check = chart::readChartFile(path, chartDepth());
    if (!check.ok()) {
        refuse(QStringLiteral("لم يتم استيراد الدليل، وبقي الدليل كما كان.\n") + check.error);
        return;
    }
    // The same rule as the administrator's migration import: an account in
    // use that the file lacks refuses the whole file; one audit row. An
    // account kept keeps what the file does not tell of it, and a new one
    // takes its currency from the file.
    chart::ChartStamp stamp;
    stamp.newNeedsCurrency = true;
    const core::Outcome<> replaced = chart::replaceChart(MF->context(), check.rows, stamp);
    // A refusal shows its reason and skips the rebuild, so the tree, the selection and the loaded
    // values stay as they were.
    if (replaced.refused()) {
        refuse(replaced.message);
        return;
    }
    vui::showMessage(QStringLiteral("Table has been Imported!"));
    ShowChart();
}
