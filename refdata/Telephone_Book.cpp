/*
 * Runs the phone book: a searchable grid of contacts above a panel in which one contact is
 * entered, changed or deleted. GenSn is the number of the contact opened by a double-click, with 0
 * for none, and changing and deleting work on that number rather than on the typed name. Groups
 * are kept in pairs of boxes, a hidden one with ids beside a visible one with names, loaded row
 * for row; ComboBox1 and ComboBox2 serve the search, EE2 and EE1 the panel. Listings pass through
 * listWhere, while phonebook functions do the storing. GenCat remembers the group last picked for
 * the search.
 */
#include "refdata/Telephone_Book.h"

#include "platform/db/Db.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/Add_Catagory.h"
#include "refdata/core/PhoneBook.h"
#include "shell/Lookups.h"
#include "shell/MF.h"
#include "shell/RefListForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TTelephone_Book> Telephone_Book;

namespace {

const QString kNoName = QStringLiteral("يجب تحديد اللاسم المراد تخزينه");
const QString kSaved = QStringLiteral("تمت عملية تسجيل هذا الرقم ");
const QString kNothingOpened = QStringLiteral("يجب اختيار الاسم من القائمة اولاً");
const QString kNoGroup = QStringLiteral("يجب تحديد المجموعة");

// The first ten columns stand in the order of the grid's captions, and Sn and CatID come last, at
// positions 12 and 13, where listWhere hides them. The inner join leaves out contacts whose group
// no longer exists.
const QString kListColumns = QStringLiteral(
    "select c.Catagory, b.Name, b.Tel1, b.Tel2, b.Tel3, b.Tel4, b.Fax, b.Email, b.Site, b.Notes, b.Mobile,"
    " b.Address, b.Sn, b.CatID from telbook b join telcatagory c on c.CatID = b.CatID");

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 100)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    return box;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Returns 0 when nothing is chosen, and the callers treat 0 as no group.
int chosenId(const QComboBox* ids) { return ids->currentIndex() >= 0 ? ids->currentText().toInt() : 0; }

} // namespace

TTelephone_Book::TTelephone_Book(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Telephone_Book"));
    setWindowTitle(QStringLiteral("دليل الهواتف"));
    auto* layout = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    Edit1 = lineEdit(this, "Edit1", 50);
    CB1 = new QRadioButton(QStringLiteral("يحتوي على"), this);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setChecked(true);
    CB2 = new QRadioButton(QStringLiteral("يبدأ بـ"), this);
    CB2->setObjectName(QStringLiteral("CB2"));
    CB3 = new QRadioButton(QStringLiteral("ينتهي بـ"), this);
    CB3->setObjectName(QStringLiteral("CB3"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Holds the ids that go with the names in ComboBox2, row for row; the operator sees the names
    // alone.
    ComboBox1->hide();
    sBitBtn5 = button(this, "sBitBtn5", QStringLiteral("اضافة"));
    sBitBtn4 = button(this, "sBitBtn4", QStringLiteral("خروج"));
    bar->addWidget(new QLabel(QStringLiteral("بحث"), this));
    bar->addWidget(Edit1, 1);
    bar->addWidget(CB1);
    bar->addWidget(CB2);
    bar->addWidget(CB3);
    bar->addWidget(ComboBox2);
    bar->addWidget(sBitBtn5);
    bar->addWidget(sBitBtn4);

    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->queryModel()->setCaptions({QStringLiteral("المجموعة"), QStringLiteral("الاسم"), QStringLiteral("هاتف1"),
                                        QStringLiteral("هاتف2"), QStringLiteral("هاتف3"), QStringLiteral("هاتف4"),
                                        QStringLiteral("فاكس"), QStringLiteral("بريد الكتروني"),
                                        QStringLiteral("موقع انترنت"), QStringLiteral("ملاحظات")});
    layout->addWidget(DBGrid1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(Panel1);
    auto* grid = new QGridLayout(Panel1);
    E1 = lineEdit(Panel1, "E1");
    EE1 = new QComboBox(Panel1);
    EE1->setObjectName(QStringLiteral("EE1"));
    EE2 = new QComboBox(Panel1);
    EE2->setObjectName(QStringLiteral("EE2"));
    EE2->hide();
    E2 = lineEdit(Panel1, "E2", 30);
    E3 = lineEdit(Panel1, "E3", 30);
    E4 = lineEdit(Panel1, "E4", 30);
    E5 = lineEdit(Panel1, "E5", 30);
    EE5 = lineEdit(Panel1, "EE5", 50);
    E6 = lineEdit(Panel1, "E6", 30);
    E7 = lineEdit(Panel1, "E7");
    E8 = lineEdit(Panel1, "E8");
    E9 = lineEdit(Panel1, "E9", 200);
    E10 = lineEdit(Panel1, "E10", 250);
    CheckBox1 = new QCheckBox(QStringLiteral("رقم خاص"), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    const std::pair<const char*, QWidget*> placed[] = {
        {"الاســـــــــــــم", E1}, {"التصنيــــــــف", EE1}, {"هاتــــــــــف1", E2}, {"هاتــــــــــف2", E3},
        {"هاتــــــــــف3", E4}, {"هاتــــــــــف4", E5}, {"هاتف نقـــــال", EE5}, {"فاكـــــــــــس", E6},
        {"موقع انترنت", E7}, {"بريد الكتروني", E8}, {"العنــــــــوان", E9}, {"ملاحظــــــات", E10},
    };
    // Two caption and box pairs share a grid row. The sixth entry, at = 5, lands in row 2 with its
    // caption in column 2 and its box in column 3. After the twelve entries at is 12, so the check
    // box takes row 6 and the buttons row 7.
    int at = 0;
    for (const auto& [caption, box] : placed) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), Panel1), at / 2, (at % 2) * 2);
        grid->addWidget(box, at / 2, (at % 2) * 2 + 1);
        ++at;
    }
    grid->addWidget(CheckBox1, at / 2, 1);
    sBitBtn2 = button(Panel1, "sBitBtn2", QStringLiteral("جديد"));
    sBitBtn1 = button(Panel1, "sBitBtn1", QStringLiteral("حفظ"));
    sBitBtn6 = button(Panel1, "sBitBtn6", QStringLiteral("تعديل"));
    B2 = button(Panel1, "B2", QStringLiteral("حذف"));
    B3 = button(Panel1, "B3", QStringLiteral("خروج"));
    sBitBtn3 = button(Panel1, "sBitBtn3", QStringLiteral("مجموعة"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {sBitBtn2, sBitBtn1, sBitBtn6, B2, B3, sBitBtn3})
        buttons->addWidget(b);
    grid->addLayout(buttons, at / 2 + 1, 0, 1, 4);
    Panel1->hide();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("اظهار لوحة الاضافة"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    N3 = PopupMenu1->addAction(QStringLiteral("اخفاء لوحة الاضافة"));
    N3->setObjectName(QStringLiteral("N3"));
    N3->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    N5 = PopupMenu1->addAction(QStringLiteral("اغلاق"));
    N5->setObjectName(QStringLiteral("N5"));
    // This context ties a shortcut to the widget its action is added to, which is why both actions
    // are also added to the form below. The keys then work while the focus is on the form or on
    // one of its children.
    for (QAction* a : {N1, N3})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addActions({N1, N3});
    setContextMenuPolicy(Qt::CustomContextMenu);
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    vui::connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    vui::connect(N5, &QAction::triggered, this, [this] { Close(); });

    for (QLineEdit* phone : {E2, E3, E4, E5, E6})
        vui::allowDigitsOnly(phone);
    reflist::arabicBox(E1);
    reflist::arabicBox(Edit1);
    reflist::englishBox(E2);
    reflist::enterMovesOn({E1, EE1});
    reflist::enterMovesOn({E2, E3, E4, E5, EE5, E6, E7, E8, E9, E10});
    for (QRadioButton* choice : {CB1, CB2, CB3})
        vui::connect(choice, &QRadioButton::clicked, this, [this] { Edit1->setFocus(); });

    vui::connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    // activated comes from the operator's picks and not from setCurrentIndex, so refilling the
    // groups does not start a search.
    vui::connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
    // In an item view the mouse events over the cells go to the viewport, so that is the widget to
    // watch.
    vui::onDblClick(DBGrid1->viewport(), [this] { DBGrid1DblClick(); });
    vui::connect(sBitBtn5, &QPushButton::clicked, this, [this] { sBitBtn5Click(); });
    vui::connect(sBitBtn4, &QPushButton::clicked, this, [this] { sBitBtn4Click(); });
    vui::connect(sBitBtn2, &QPushButton::clicked, this, [this] { sBitBtn2Click(); });
    vui::connect(sBitBtn1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(sBitBtn6, &QPushButton::clicked, this, [this] { sBitBtn6Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(sBitBtn3, &QPushButton::clicked, this, [this] { sBitBtn3Click(); });
}

TTelephone_Book::~TTelephone_Book() = default;

void TTelephone_Book::FormShow()
{
    // A contact opened during an earlier showing is let go, so changing and deleting refuse until
    // one is opened again.
    GenSn = 0;
    TMF::Guarded([this] {
        Load_Telephone_Catagory(ComboBox1, ComboBox2);
        // The first list covers all groups, although the group box already shows the first one;
        // the group narrows the list once a search text or a group is entered.
        listAll();
    });
}

bool TTelephone_Book::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        // Reports Esc as dealt with, so that it is not handled further after the form has closed.
        return true;
    }
    return false;
}

// Fills both boxes from one pass over the groups, so the same index means the same group in
// either. The id box is what chosenId reads, and the pair must be refilled together.
void TTelephone_Book::Load_Telephone_Catagory(QComboBox* CatID, QComboBox* CatName)
{
    CatID->clear();
    CatName->clear();
    for (const phonebook::Group& g : phonebook::groups(companyConnection())) {
        CatID->addItem(QString::number(g.catId));
        CatName->addItem(g.name);
    }
    // With no groups stored both boxes stay at -1, and chosenId then gives 0.
    CatID->setCurrentIndex(CatID->count() > 0 ? 0 : -1);
    CatName->setCurrentIndex(CatName->count() > 0 ? 0 : -1);
}

// An id that belongs to no group gives an empty name.
QString TTelephone_Book::Get_Catagory_From_CatID(int CatID)
{
    for (const phonebook::Group& g : phonebook::groups(MF->MyConnection1))
        if (g.catId == CatID)
            return g.name;
    return {};
}

// Empties the text boxes alone. GenSn and the group boxes keep their values, so a caller that
// gives up the opened contact has to reset GenSn itself.
void TTelephone_Book::Clear_Form()
{
    for (QLineEdit* box : {E1, E2, E3, E4, E5, EE5, E6, E7, E8, E9, E10})
        box->clear();
}

// The condition is a complete where clause with named placeholders, and params must supply a value
// for each of them. Values are bound rather than joined into the text, so a quote in a name does
// not disturb the query.
void TTelephone_Book::listWhere(const QString& where, const QList<std::pair<QString, QVariant>>& params)
{
    vdb::Query q(MF->MyConnection1);
    q.add(kListColumns);
    if (!where.isEmpty())
        q.add(where);
    q.add(QStringLiteral("order by b.Sn"));
    for (const auto& [name, value] : params)
        q.bind(name, value);
    DBGrid1->reload(q);
    // Sn and CatID are fetched for DBGrid1DblClick, which needs them to open a row. The positions
    // depend on kListColumns and must change with it.
    DBGrid1->setColumnHidden(12, true);
    DBGrid1->setColumnHidden(13, true);
}

void TTelephone_Book::listAll() { listWhere({}, {}); }

// Searches within the group of ComboBox1, by the mode of the radio buttons. With "ab" typed, CB1
// looks for it anywhere in the name, CB2 at the beginning, and CB3 at the end by dropping the
// closing wildcard of "%ab%". An empty text in the default mode lists the whole group.
void TTelephone_Book::Edit1Change()
{
    const QString text = Edit1->text();
    QString pattern;
    if (CB2->isChecked())
        pattern = vdb::likeBeginning(text);
    else if (CB3->isChecked())
        pattern = vdb::likeContaining(text).chopped(1);  // "%" + text
    else
        pattern = vdb::likeContaining(text);
    listWhere(QStringLiteral("where b.Name like :p and b.CatID = :c"),
              {{QStringLiteral("p"), pattern}, {QStringLiteral("c"), chosenId(ComboBox1)}});
}

void TTelephone_Book::ComboBox2Change()
{
    // The id box has to follow first, because both chosenId here and the search in Edit1Change
    // read the group from it.
    ComboBox1->setCurrentIndex(ComboBox2->currentIndex());
    GenCat = chosenId(ComboBox1);
    Edit1Change();
}

// Remembers the group by its id and not by its row, since adding or deleting another group can
// shift the rows: id 7 may stand in row 2 before and in row 3 after.
void TTelephone_Book::refillGroups()
{
    // Taken before the reload, which empties EE2.
    const int chosen = chosenId(EE2);
    Load_Telephone_Catagory(EE2, EE1);
    // Keep the group the panel showed when it is still there.
    const int at = EE2->findText(QString::number(chosen));
    // If the old group is gone, or none was chosen, the first group stays selected as
    // Load_Telephone_Catagory left it.
    if (chosen != 0 && at >= 0) {
        EE2->setCurrentIndex(at);
        EE1->setCurrentIndex(at);
    }
}

void TTelephone_Book::DBGrid1DblClick()
{
    Panel1->show();
    // The groups must be in the boxes before the contact's own group can be looked up in EE2
    // further down.
    Load_Telephone_Catagory(EE2, EE1);
    E2->setFocus();
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    auto v = [&](const char* column) { return DBGrid1->value(row, QLatin1String(column)).toString(); };
    E1->setText(v("Name"));
    E2->setText(v("Tel1"));
    E3->setText(v("Tel2"));
    E4->setText(v("Tel3"));
    E5->setText(v("Tel4"));
    EE5->setText(v("Mobile"));
    E6->setText(v("Fax"));
    E7->setText(v("Site"));
    E8->setText(v("Email"));
    E9->setText(v("Address"));
    E10->setText(v("Notes"));
    // When the id is not among the groups, findText gives -1 and both boxes are left without a
    // choice.
    const int at = EE2->findText(v("CatID"));
    EE2->setCurrentIndex(at);
    EE1->setCurrentIndex(at);
    // From here on sBitBtn6Click and B2Click act on this contact, whatever is typed into the boxes
    // afterwards.
    GenSn = DBGrid1->value(row, QStringLiteral("Sn")).toInt();
}

// Opens the panel and loads its groups, which N1Click does not do. The selection returns to the
// first group.
void TTelephone_Book::sBitBtn5Click()
{
    Panel1->show();
    Load_Telephone_Catagory(EE2, EE1);
    E1->setEnabled(true);
    E1->setFocus();
}

void TTelephone_Book::N1Click()
{
    Panel1->show();
    E1->setEnabled(true);
    E1->setFocus();
}

void TTelephone_Book::sBitBtn2Click()
{
    Clear_Form();
    Load_Telephone_Catagory(EE2, EE1);
    E1->setFocus();
    // A new contact: the one opened before is no longer in the panel, so a
    // change must not overwrite it with what is typed now.
    GenSn = 0;
}

namespace {

// The group is taken from the id box EE2, not from the name shown in EE1. The box numbers do not
// follow the fields: E7 is the site, E8 the e-mail and EE5 the mobile number. The contact's own
// number is not set here; sBitBtn6Click adds it.
phonebook::Contact fromPanel(const TTelephone_Book* f)
{
    phonebook::Contact c;
    c.name = f->E1->text();
    c.catId = chosenId(f->EE2);
    c.mobile = f->EE5->text();
    c.tel1 = f->E2->text();
    c.tel2 = f->E3->text();
    c.tel3 = f->E4->text();
    c.tel4 = f->E5->text();
    c.fax = f->E6->text();
    c.email = f->E8->text();
    c.site = f->E7->text();
    c.address = f->E9->text();
    c.notes = f->E10->text();
    return c;
}

} // namespace

// Stores the panel as a new contact even when one was opened by a double-click; changing the
// opened one is the work of sBitBtn6Click.
void TTelephone_Book::B1Click()
{
    const phonebook::Contact c = fromPanel(this);
    if (!phonebook::nameAccepted(c.name)) {
        vui::messageDlg(kNoName, vui::MsgType::Warning, vui::mbOK);
        E1->setFocus();
        return;
    }
    // Without a chosen group add is not called at all. A false from it is answered in the same
    // way, with the group message.
    if (EE2->currentIndex() < 0 || !phonebook::add(MF->context(), c)) {
        vui::messageDlg(kNoGroup, vui::MsgType::Warning, vui::mbOK);
        // Brings the boxes up to date with the stored groups, and fills them for the first time if
        // the panel was opened through N1Click.
        refillGroups();
        EE1->setFocus();
        return;
    }
    vui::messageDlg(kSaved, vui::MsgType::Confirmation, vui::mbOK);
    Clear_Form();
    GenSn = 0;
    listAll();
}

void TTelephone_Book::sBitBtn6Click()
{
    if (GenSn == 0) {
        vui::messageDlg(kNothingOpened, vui::MsgType::Information, vui::mbOK);
        return;
    }
    phonebook::Contact c = fromPanel(this);
    // The number decides which row is changed, so a corrected name still reaches the same contact.
    c.sn = GenSn;
    if (!phonebook::nameAccepted(c.name)) {
        vui::messageDlg(kNoName, vui::MsgType::Warning, vui::mbOK);
        E1->setFocus();
        return;
    }
    if (EE2->currentIndex() < 0) {
        vui::messageDlg(kNoGroup, vui::MsgType::Warning, vui::mbOK);
        EE1->setFocus();
        return;
    }
    switch (phonebook::change(MF->context(), c)) {
    case phonebook::ChangeResult::NotFound:
        // Deleted meanwhile by another workstation.
        vui::messageDlg(QStringLiteral("هذا الاسم غير موجود"), vui::MsgType::Error, vui::mbOK);
        // The number no longer stands for a contact, so it is dropped. The typed texts remain and
        // can still be stored as a new contact with the save button.
        GenSn = 0;
        listAll();
        return;
    case phonebook::ChangeResult::NoGroup:
        vui::messageDlg(kNoGroup, vui::MsgType::Warning, vui::mbOK);
        // GenSn is kept here, so the change can be tried again once the group is settled.
        refillGroups();
        EE1->setFocus();
        return;
    case phonebook::ChangeResult::Changed:
        break;
    }
    vui::messageDlg(kSaved, vui::MsgType::Confirmation, vui::mbOK);
    Clear_Form();
    GenSn = 0;
    listAll();
}

void TTelephone_Book::B2Click()
{
    // An empty name box is answered first; a typed name alone is not enough either, because GenSn
    // has to point to an opened contact.
    if (E1->text().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد الاسم المراد حذفه"), vui::MsgType::Information, vui::mbOK);
        return;
    }
    if (GenSn == 0) {
        vui::messageDlg(kNothingOpened, vui::MsgType::Information, vui::mbOK);
        return;
    }
    // The question names the contact that will go, not whatever the name
    // box holds now.
    const std::optional<phonebook::Contact> opened = phonebook::find(MF->MyConnection1, GenSn);
    // If the contact can no longer be found, the name in the panel serves for the question.
    const QString name = opened ? opened->name : E1->text();
    if (vui::messageDlg(QStringLiteral("هل ترغب في حذف بيانات  ") + name, vui::MsgType::Error, vui::mbYesNo)
        != vui::mrYes)
        return;
    phonebook::remove(MF->MyConnection1, GenSn);
    // Reset at once, so that pressing delete again does not act on a number that has gone.
    GenSn = 0;
    // Goes back to the group last picked for the search, or to all contacts if none was picked.
    // The text in the search box is not applied to this list.
    if (GenCat != 0)
        listWhere(QStringLiteral("where b.CatID = :c"), {{QStringLiteral("c"), GenCat}});
    else
        listAll();
    Clear_Form();
    // Both boxes lose their choice together; with EE2 at -1, saving stops at the group message.
    EE1->setCurrentIndex(-1);
    EE2->setCurrentIndex(-1);
    vui::messageDlg(QStringLiteral("تم حذف هذا الاسم"), vui::MsgType::Confirmation, vui::mbOK);
}

void TTelephone_Book::B3Click()
{
    Clear_Form();
    Panel1->hide();
    listAll();
}

// Hides the panel without reading the grid again, unlike B3Click, so the current search result
// stays on screen.
void TTelephone_Book::N3Click()
{
    for (QLineEdit* box : {E1, E2, E3, E4, E5, E6, E7, E8, E9})
        box->clear();
    Panel1->hide();
}

void TTelephone_Book::sBitBtn3Click()
{
    Add_Catagory = new TAdd_Catagory;
    // Groups added, changed or deleted in the editor reach both group lists
    // at once.
    QPointer<TTelephone_Book> self(this);
    // The editor keeps this callback and may call it after the phone book has been destroyed. The
    // QPointer is null by then, and the callback returns.
    Add_Catagory->groupsChanged = [self] {
        if (!self)
            return;
        // The searched group is found again by id after the reload. If it was deleted, the search
        // boxes stay on the first group.
        const int searched = chosenId(self->ComboBox1);
        self->Load_Telephone_Catagory(self->ComboBox1, self->ComboBox2);
        const int at = self->ComboBox1->findText(QString::number(searched));
        if (at >= 0) {
            self->ComboBox1->setCurrentIndex(at);
            self->ComboBox2->setCurrentIndex(at);
        }
        self->refillGroups();
    };
    Add_Catagory->showEmbedded();
    // Also loads the panel's groups when they have not been filled yet.
    refillGroups();
}

void TTelephone_Book::sBitBtn4Click() { Close(); }
