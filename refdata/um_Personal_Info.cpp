/*
 * Builds a personal-data form from a table of captions, kinds and grid positions, with a row of
 * three buttons underneath. The boxes sit on a page that is hidden at the end of its set-up, while
 * the buttons have a layout of their own and stay visible. The clear button walks the form's child
 * widgets by type rather than by name, and the close button and the Escape key both end in
 * Close().
 */
#include "refdata/um_Personal_Info.h"

#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Guard.h"
#include "shell/RefListForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

vui::FormRef<Tum_Personal_Info> um_Personal_Info;

Tum_Personal_Info::Tum_Personal_Info(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("um_Personal_Info"));
    setWindowTitle(QStringLiteral("بيانات شخصيـة"));
    auto* layout = new QVBoxLayout(this);
    TabSheet1 = new QWidget(this);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* grid = new QGridLayout(TabSheet1);
    layout->addWidget(TabSheet1, 1);

    using vui::BoxKind;
    using vui::KeyFilter;
    // clang-format off
    const vui::Boxes made = vui::buildBoxes(this, grid, {
        {"edtRegNo",     QStringLiteral("رقم التسجيل"),        BoxKind::Edit,  0, 0, 1, 0, nullptr, KeyFilter::Digits, 10, true},
        {"edtAName",     QStringLiteral("الاسم ثلاثي"),        BoxKind::Edit,  1, 0},
        {"cbbGender",    {},                                   BoxKind::List,  1, 1},
        {"edtASurname",  QStringLiteral("اللقب"),              BoxKind::Edit,  2, 0},
        {"edtAMother",   QStringLiteral("اسم الأم"),           BoxKind::Edit,  2, 1},
        {"edtEName",     QStringLiteral("Full Name"),          BoxKind::Edit,  3, 0},
        {"edtESurname",  QStringLiteral("Surname"),            BoxKind::Edit,  3, 1},
        {"edtEMother",   QStringLiteral("Mother's Name"),      BoxKind::Edit,  4, 0},
        {"cbbNation",    QStringLiteral("الجنسيـة"),           BoxKind::Combo, 4, 1},
        {"dtpBirth",     QStringLiteral("تاريخ الميلاد"),      BoxKind::Date,  5, 0},
        {"edtBirthPlace", QStringLiteral("مكان الميلاد"),      BoxKind::Edit,  5, 1},
        {"cbbMarital",   QStringLiteral("الحالة الإجتماعية"), BoxKind::List,  6, 0},
        {"edtJob",       QStringLiteral("المهنة"),             BoxKind::Edit,  6, 1},
        {"edtNotes",     QStringLiteral("ملاحظات"),            BoxKind::Edit,  7, 0, 2},
    });
    // clang-format on
    made.get<vui::DateEdit>("dtpBirth")->setPastOnly(true);  // "85" typed is 1985
    // Items are added by the names given in the table above, so a box renamed there must be
    // renamed here and in the loop below too.
    made.get<QComboBox>("cbbGender")->addItems({QStringLiteral("ذكر"), QStringLiteral("أنثى")});
    made.get<QComboBox>("cbbMarital")
        ->addItems({QStringLiteral("أعزب"), QStringLiteral("متزوج"), QStringLiteral("متزوج ويعول")});
    // Only the boxes meant for Arabic text are listed; the Full Name, Surname and Mother's Name
    // boxes are left out because they take Latin text.
    for (const char* name : {"edtAName", "edtASurname", "edtAMother", "edtBirthPlace", "edtJob", "edtNotes"})
        reflist::arabicBox(made[QLatin1String(name)]);
    // Hiding the page hides the boxes in its grid with it, but they still exist as children of the
    // form, so B2Click finds and empties them all the same.
    TabSheet1->hide();

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    B1 = new QPushButton(QStringLiteral("حفظ"), this);
    B1->setObjectName(QStringLiteral("B1"));
    B2 = new QPushButton(QStringLiteral("تراجع"), this);
    B2->setObjectName(QStringLiteral("B2"));
    BitBtn3 = new QPushButton(QStringLiteral("إغلاق"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    for (QPushButton* b : {B1, B2, BitBtn3})
        buttons->addWidget(b);
    buttons->addStretch();
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
}

Tum_Personal_Info::~Tum_Personal_Info() = default;

// The searches are recursive and go by widget type, so a line edit, check box or combo box added
// to the table is cleared without a change here.
void Tum_Personal_Info::B2Click()
{
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        // The lists' own text boxes are emptied with their lists.
        if (!qobject_cast<QComboBox*>(box->parentWidget()))
            box->clear();
    }
    for (QCheckBox* box : findChildren<QCheckBox*>())
        box->setChecked(false);
    for (QComboBox* box : findChildren<QComboBox*>()) {
        // When the typed text matches no item the index may already be -1, and setting it again
        // changes nothing. The text of an editable list is therefore emptied separately.
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->setEditText(QString());
    }
}

void Tum_Personal_Info::BitBtn3Click() { Close(); }

// Escape closes the form and returns true; other keys return false and are left unhandled here.
bool Tum_Personal_Info::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return false;
}
