/*
 * Drives a form that both enters new persons and edits stored ones. The constructor builds the
 * tabs, ties each visible lookup list to a hidden list of ids, and only then fills the lists and
 * the grid of persons. A save runs from gather, which turns the boxes into one Person, through the
 * check and the write to a partial reset and a reread of the grid. Opening a grid row goes the
 * other way and sets openedPerson_, which gather passes on, so that field decides whose record the
 * next save concerns. Picture contents live in stream and typ per slot; the frames and labels only
 * display them.
 */
#include "refdata/PersonInfo.h"

#include "platform/db/Db.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/Lookups.h"
#include "shell/MF.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TPersonInfo> PersonInfo;

namespace {

const QString kNotThere = QStringLiteral("هذا البيان غير موجود");
const QString kPictureFilter = QStringLiteral(
    "All (*.png *.jpg *.bmp *.PNG *.JPG *.BMP);;JPEG Image File (*.jpg);;Bitmaps (*.bmp);;"
    "Portable network graphics (*.png)");

// A visible list of names and its hidden list of ids, kept at one position.
void pairLists(QComboBox* names, QComboBox* ids)
{
    // The hidden list follows the visible one by position alone. While it has fewer rows than the
    // visible list, a position beyond its end becomes "no choice": with 3 ids, index 3 gives -1
    // and index 2 gives 2. An index of -1 passes through as it is.
    QObject::connect(names, &QComboBox::currentIndexChanged, ids, [ids](int index) {
        ids->setCurrentIndex(index < ids->count() ? index : -1);
    });
}

// Gives both lists one row per entry in the same order. Everything else that handles a pair relies
// on this: row n of the names belongs to row n of the ids, so neither list may be sorted, filtered
// or extended alone.
void fillPair(QComboBox* names, QComboBox* ids, const QList<persons::Entry>& entries)
{
    // An empty lookup leaves the lists empty rather than with stale entries.
    names->clear();
    ids->clear();
    for (const persons::Entry& e : entries) {
        ids->addItem(QString::number(e.id));
        names->addItem(e.name);
    }
    // Qt selects the first item added to an empty combo box by itself. Without this reset a new
    // form would start with the first entry of each lookup chosen, and a save would store it.
    names->setCurrentIndex(-1);
    ids->setCurrentIndex(-1);
}

// Reads the database id from the hidden list, not from the visible name. With the rows 3, 7 and 12
// and position 1 current, the result is 7; with no current row it is kNoValue.
int chosenId(const QComboBox* ids)
{
    return ids->currentIndex() >= 0 ? ids->currentText().toInt() : persons::kNoValue;
}

// Finds the position by the id's text and puts both lists there. The match is exact, so 1 does not
// select a row holding 12. An id that is not in the lookup gives -1, which leaves both lists
// without a choice, and chosenId then reads it as kNoValue.
void selectId(QComboBox* names, QComboBox* ids, int id)
{
    const int at = ids->findText(QString::number(id));
    names->setCurrentIndex(at);
    ids->setCurrentIndex(at);
}

// Empties the edit text as well as the position, because an editable list could otherwise go on
// showing a text that stands for no entry.
void unselect(QComboBox* names, QComboBox* ids)
{
    names->setCurrentIndex(-1);
    names->setEditText(QString());
    ids->setCurrentIndex(-1);
}

// A typed text that is no entry of the list empties it (the save then
// stores "no value" for it); a typed entry selects it.
void checkTyped(QComboBox* names, QComboBox* ids)
{
    const QString typed = names->currentText();
    if (typed.isEmpty()) {
        unselect(names, ids);
        return;
    }
    const int at = names->findText(typed);
    if (at < 0) {
        vui::messageDlg(kNotThere, vui::MsgType::Error, vui::mbOK);
        unselect(names, ids);
        return;
    }
    names->setCurrentIndex(at);
    // The hidden list is set directly as well. If the visible list was already at this position,
    // Qt sends no currentIndexChanged and the link made in pairLists would not run.
    ids->setCurrentIndex(at);
}

// Indexed by a picture's type code in showPicture, so the order must follow the codes from Jpeg to
// Bitmap. A new type needs its name here and a wider range test there.
const char* const kImageFormat[] = {"JPG", "PNG", "BMP"};

} // namespace

// Builds the widgets page by page, then wires them, then loads data. The order matters: the
// pairing, the exit checks and the click handlers use the widget pointers, which hold nothing
// usable until the boxes have been built and fetched by name.
TPersonInfo::TPersonInfo(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("PersonInfo"));
    setWindowTitle(QStringLiteral("ملف جديد"));
    auto* layout = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    layout->addWidget(tabs);

    using vui::BoxKind;
    using vui::KeyFilter;
    auto* personal = new QWidget(tabs);
    auto* personalGrid = new QGridLayout(personal);
    tabs->addTab(personal, QStringLiteral("بيانات شخصية"));
    // clang-format off
    const vui::Boxes p = vui::buildBoxes(this, personalGrid, {
        {"cbbTitleName",   QStringLiteral("الصفة"),          BoxKind::Combo, 0, 0, 1, 0, "edtpassno"},
        {"edtpassno",      QStringLiteral("رقم الجواز"),      BoxKind::Edit,  0, 1, 1, 0, "edtaname", KeyFilter::None, 20},
        {"edtaname",       QStringLiteral("اسم الموظف"),      BoxKind::Edit,  1, 0, 1, 0, "edtfname", KeyFilter::None, 20},
        {"edtfname",       QStringLiteral("اسم الاب"),        BoxKind::Edit,  1, 1, 1, 0, "edtgfname", KeyFilter::None, 20},
        {"edtgfname",      QStringLiteral("الجد"),            BoxKind::Edit,  1, 2, 1, 0, "edtsurname", KeyFilter::None, 20},
        {"edtsurname",     QStringLiteral("اللقب"),           BoxKind::Edit,  1, 3, 1, 0, "edtmother", KeyFilter::None, 20},
        {"edtmother",      QStringLiteral("اسم الأم"),        BoxKind::Edit,  1, 4, 1, 0, "edtEname", KeyFilter::None, 20},
        {"edtEname",       QStringLiteral("Name"),            BoxKind::Edit,  2, 0, 1, 0, "edtEFathername", KeyFilter::None, 20},
        {"edtEFathername", QStringLiteral("Father"),          BoxKind::Edit,  2, 1, 1, 0, "edtEGFname", KeyFilter::None, 20},
        {"edtEGFname",     QStringLiteral("G.F"),             BoxKind::Edit,  2, 2, 1, 0, "edtEsurname", KeyFilter::None, 20},
        {"edtEsurname",    QStringLiteral("SurName"),         BoxKind::Edit,  2, 3, 1, 0, "edtEmother", KeyFilter::None, 20},
        {"edtEmother",     QStringLiteral("M. Name"),         BoxKind::Edit,  2, 4, 1, 0, "cbbGender", KeyFilter::None, 20},
        {"cbbGender",      QStringLiteral("الجنس"),           BoxKind::Combo, 3, 0, 1, 0, "cbbNation"},
        {"cbbNation",      QStringLiteral("الجنسية"),         BoxKind::Combo, 3, 1, 1, 0, "dtp1BD"},
        {"dtp1BD",         QStringLiteral("تاريخ الميلاد"),   BoxKind::Date,  3, 2, 1, 0, "cbbBCountry"},
        {"cbbBCountry",    QStringLiteral("دولة الميلاد"),    BoxKind::Combo, 3, 3, 1, 0, "edtBcity"},
        {"edtBcity",       QStringLiteral("مدينة الميلاد"),   BoxKind::Edit,  3, 4, 1, 0, "cbbMaritals", KeyFilter::None, 20},
        {"cbbMaritals",    QStringLiteral("ح. الاجتماعية"),   BoxKind::Combo, 4, 0, 1, 0, "cbbeducation"},
        {"cbbeducation",   QStringLiteral("م. التعليمي"),     BoxKind::Combo, 4, 1, 1, 0, "cbbrelationid"},
        {"cbbrelationid",  QStringLiteral("صلة القرابة"),     BoxKind::Combo, 4, 2},
        {"edtTEL1",        QStringLiteral("هاتف1"),           BoxKind::Edit,  5, 0, 1, 0, "edtTEL2", KeyFilter::None, 20},
        {"edtTEL2",        QStringLiteral("هاتف2"),           BoxKind::Edit,  5, 1, 1, 0, nullptr, KeyFilter::None, 20},
        {"edt2",           QStringLiteral("بريد الكتروني"),   BoxKind::Edit,  5, 2, 1, 0, nullptr, KeyFilter::None, 20},
        {"edt3",           QStringLiteral("ملاحظات"),         BoxKind::Edit,  5, 3, 1, 0, nullptr, KeyFilter::None, 20},
        {"cbbTitleid",     {}, BoxKind::List, vui::kHidden},
        {"cbbxGender",     {}, BoxKind::List, vui::kHidden},
        {"cbbxnation",     {}, BoxKind::List, vui::kHidden},
        {"cbbxBCountry",   {}, BoxKind::List, vui::kHidden},
        {"cbbxMaritals",   {}, BoxKind::List, vui::kHidden},
        {"cbbxeducation",  {}, BoxKind::List, vui::kHidden},
        {"cbbxrelationid", {}, BoxKind::List, vui::kHidden},
        {"btn2",           QStringLiteral("حفظ"),             BoxKind::Button, 6, 0},
        {"btn3",           QStringLiteral("اغلاق"),           BoxKind::Button, 6, 1},
    });
    // clang-format on
    cbbTitleName = p.get<QComboBox>("cbbTitleName");
    // The names asked for here must match the strings in the table above letter for letter. The
    // compiler cannot tie the two together, so renaming a box means changing both places.
    cbbTitleid = p.get<QComboBox>("cbbTitleid");
    edtpassno = p.get<QLineEdit>("edtpassno");
    edtaname = p.get<QLineEdit>("edtaname");
    edtfname = p.get<QLineEdit>("edtfname");
    edtgfname = p.get<QLineEdit>("edtgfname");
    edtsurname = p.get<QLineEdit>("edtsurname");
    edtmother = p.get<QLineEdit>("edtmother");
    edtEname = p.get<QLineEdit>("edtEname");
    edtEFathername = p.get<QLineEdit>("edtEFathername");
    edtEGFname = p.get<QLineEdit>("edtEGFname");
    edtEsurname = p.get<QLineEdit>("edtEsurname");
    edtEmother = p.get<QLineEdit>("edtEmother");
    cbbGender = p.get<QComboBox>("cbbGender");
    cbbxGender = p.get<QComboBox>("cbbxGender");
    cbbNation = p.get<QComboBox>("cbbNation");
    cbbxnation = p.get<QComboBox>("cbbxnation");
    dtp1BD = p.get<vui::DateEdit>("dtp1BD");
    cbbBCountry = p.get<QComboBox>("cbbBCountry");
    cbbxBCountry = p.get<QComboBox>("cbbxBCountry");
    edtBcity = p.get<QLineEdit>("edtBcity");
    cbbMaritals = p.get<QComboBox>("cbbMaritals");
    cbbxMaritals = p.get<QComboBox>("cbbxMaritals");
    cbbeducation = p.get<QComboBox>("cbbeducation");
    cbbxeducation = p.get<QComboBox>("cbbxeducation");
    cbbrelationid = p.get<QComboBox>("cbbrelationid");
    cbbxrelationid = p.get<QComboBox>("cbbxrelationid");
    edtTEL1 = p.get<QLineEdit>("edtTEL1");
    edtTEL2 = p.get<QLineEdit>("edtTEL2");
    btn2 = p.get<QPushButton>("btn2");
    btn2->setToolTip(QStringLiteral("اضافة موظف"));
    btn3 = p.get<QPushButton>("btn3");
    btn3->setToolTip(QStringLiteral("اغلاق"));

    // The second table is built on its own grid, so its row and column numbers start again at 0.
    // Its hidden lists are fetched from pp and not from p.
    auto* passport = new QWidget(tabs);
    auto* passportGrid = new QGridLayout(passport);
    tabs->addTab(passport, QStringLiteral("جواز السفر"));
    // clang-format off
    const vui::Boxes pp = vui::buildBoxes(this, passportGrid, {
        {"edtpassno2",          QStringLiteral("رقم الجواز"),     BoxKind::Edit,  0, 0, 1, 0, "edtaname", KeyFilter::None, 20},
        {"cbbpasstype",         QStringLiteral("نوع الجواز"),     BoxKind::Combo, 0, 1, 1, 0, "cbbNation"},
        {"dtpassissuedate",     QStringLiteral("تاريخ الاصدار"),  BoxKind::Date,  1, 0, 1, 0, "cbbBCountry"},
        {"cbbpassissuecountry", QStringLiteral("دولة الاصدار"),   BoxKind::Combo, 1, 1, 1, 0, "edtpassissuecity"},
        {"edtpassissuecity",    QStringLiteral("مدينة الاصدار"),  BoxKind::Edit,  2, 0, 1, 0, "edtgfname", KeyFilter::None, 20},
        {"dtpassvalidto",       QStringLiteral("صالح لغاية"),     BoxKind::Date,  2, 1, 1, 0, "cbbBCountry"},
        {"edtMRZ",              QStringLiteral("MRZ"),            BoxKind::Edit,  3, 0, 2, 0, "edtgfname", KeyFilter::None, 90},
        {"cbbxpasstype",        {}, BoxKind::List, vui::kHidden},
        {"cbbxpassissuecountry", {}, BoxKind::List, vui::kHidden},
    });
    // clang-format on
    edtpassno2 = pp.get<QLineEdit>("edtpassno2");
    cbbpasstype = pp.get<QComboBox>("cbbpasstype");
    cbbxpasstype = pp.get<QComboBox>("cbbxpasstype");
    dtpassissuedate = pp.get<vui::DateEdit>("dtpassissuedate");
    cbbpassissuecountry = pp.get<QComboBox>("cbbpassissuecountry");
    cbbxpassissuecountry = pp.get<QComboBox>("cbbxpassissuecountry");
    edtpassissuecity = pp.get<QLineEdit>("edtpassissuecity");
    dtpassvalidto = pp.get<vui::DateEdit>("dtpassvalidto");
    // A birth and a passport's issue lie behind; a passport stays valid
    // for years ahead: "35" typed there is 2035.
    dtp1BD->setPastOnly(true);
    dtpassissuedate->setPastOnly(true);
    dtpassvalidto->setFarAhead(true);
    edtMRZ = pp.get<QLineEdit>("edtMRZ");

    auto* attachments = new QWidget(tabs);
    auto* attachmentGrid = new QGridLayout(attachments);
    tabs->addTab(attachments, QStringLiteral("المرفقات"));
    // The frames by slot, with the button names the operators' shortcuts
    // know: face btn8/btn9 (on the passport page), page 1 btn10/btn11,
    // page 2 btn12/btn13, page 3 btn16/btn17, page 4 btn14/btn15, page 5
    // btn19/btn18.
    const char* const frames[] = {"img_img", "imgxpage1", "imgxpage2", "imgxpage3", "imgxpage4", "imgxpage5"};
    const char* const labels[] = {"lblx0", "lblx1", "lblx2", "lblx3", "lblx4", "lblx5"};
    const char* const loads[] = {"btn8", "btn10", "btn12", "btn16", "btn14", "btn19"};
    const char* const clears[] = {"btn9", "btn11", "btn13", "btn17", "btn15", "btn18"};
    // The four name tables and the member arrays share the slot number as index, so a new slot
    // needs an entry in each table at the same position.
    for (int k = 0; k < persons::SlotCount; ++k) {
        QWidget* page = k == persons::Face ? passport : attachments;
        frame[k] = new QLabel(page);
        frame[k]->setObjectName(QLatin1String(frames[k]));
        frame[k]->setFixedSize(160, 120);
        frame[k]->setFrameShape(QFrame::Box);
        frame[k]->setAlignment(Qt::AlignCenter);
        label[k] = new QLabel(page);
        label[k]->setObjectName(QLatin1String(labels[k]));
        loadButton[k] = new QPushButton(QStringLiteral("تحميل"), page);
        loadButton[k]->setObjectName(QLatin1String(loads[k]));
        loadButton[k]->setToolTip(QStringLiteral("تحميل الصورة"));
        clearButton[k] = new QPushButton(QStringLiteral("الغاء"), page);
        clearButton[k]->setObjectName(QLatin1String(clears[k]));
        clearButton[k]->setToolTip(QStringLiteral("الغاء الصورة"));
        // The int array has no initial value of its own, while gather reads every slot on a save.
        // Each slot must therefore be marked as having no picture before the form can be used; the
        // matching byte arrays start out null by themselves.
        typ[k] = persons::NoPicture;
        auto* box = new QVBoxLayout;
        box->addWidget(frame[k]);
        box->addWidget(label[k]);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(loadButton[k]);
        buttons->addWidget(clearButton[k]);
        box->addLayout(buttons);
        // The face goes to column 4 of the passport grid and spans rows 0 to 3, beside the
        // passport boxes. The pages fill row 0 of the attachment grid from the left: slot 1 lands
        // in column 0 and slot 5 in column 4.
        if (k == persons::Face)
            passportGrid->addLayout(box, 0, 4, 4, 1);
        else
            attachmentGrid->addLayout(box, 0, k - 1);
        // The slot number is captured by value, since the loop variable is gone by the time a
        // button is clicked. One pair of handlers thus serves all the slots.
        vui::connect(loadButton[k], &QPushButton::clicked, this, [this, k] { loadPicture(k); });
        vui::connect(clearButton[k], &QPushButton::clicked, this, [this, k] { clearPicture(k); });
    }
    vui::onDblClick(frame[persons::Page3], [this] { imgxpage3DblClick(); });

    // Job data: shown and edited, stored nowhere yet.
    auto* job = new QWidget(tabs);
    auto* jobGrid = new QGridLayout(job);
    tabs->addTab(job, QStringLiteral("بيانات وظيفية"));
    // clang-format off
    const vui::Boxes jobBoxes = vui::buildBoxes(this, jobGrid, {
        {"cbb1", QStringLiteral("القسم"),            BoxKind::Combo, 0, 0},
        {"cbb2", QStringLiteral("الوظيفة"),          BoxKind::Combo, 0, 1},
        {"edt4", QStringLiteral("المرتب الشهري"),    BoxKind::Edit,  1, 0, 1, 0, nullptr, KeyFilter::Decimal, 20},
        {"edt10", QStringLiteral("العلاوات"),        BoxKind::Edit,  1, 1, 1, 0, nullptr, KeyFilter::Decimal, 20},
        {"dtp3", QStringLiteral("مباشرة العمل"),     BoxKind::Date,  2, 0},
        {"edt5", QStringLiteral("الراحة الاسبوعية"), BoxKind::Edit,  2, 1, 1, 0, nullptr, KeyFilter::None, 20},
        {"edt6", QStringLiteral("الاجازة السنوية"),  BoxKind::Edit,  3, 0, 1, 0, nullptr, KeyFilter::None, 20},
        {"cbb3", QStringLiteral("الاضافي"),          BoxKind::Combo, 3, 1},
        {"cbb4", QStringLiteral("المصرف"),           BoxKind::Combo, 4, 0},
        {"edt9", QStringLiteral("رقم الحساب"),       BoxKind::Edit,  4, 1, 1, 0, nullptr, KeyFilter::None, 20},
        {"edt8", QStringLiteral("رقم الضمان"),       BoxKind::Edit,  5, 0, 1, 0, nullptr, KeyFilter::None, 20},
        {"edt7", QStringLiteral("رقم الاقامة"),      BoxKind::Edit,  5, 1, 1, 0, nullptr, KeyFilter::None, 20},
        {"dtp4", QStringLiteral("صلاحية الاقامة"),   BoxKind::Date,  6, 0},
        {"dtp5", QStringLiteral("الشهادة الصحية"),   BoxKind::Date,  6, 1},
    });
    // clang-format on
    // A residence permit and a health certificate stay valid for years ahead.
    for (const char* valid : {"dtp4", "dtp5"})
        jobBoxes.get<vui::DateEdit>(QLatin1String(valid))->setFarAhead(true);

    // The grid belongs to the form and not to a tab, so it stays visible whichever page is open.
    // Its stretch of 1 against the tabs' 0 gives it the extra height when the window grows.
    dbgrd1 = new vui::Grid(this);
    dbgrd1->setObjectName(QStringLiteral("dbgrd1"));
    layout->addWidget(dbgrd1, 1);

    pairLists(cbbTitleName, cbbTitleid);
    pairLists(cbbGender, cbbxGender);
    pairLists(cbbNation, cbbxnation);
    pairLists(cbbBCountry, cbbxBCountry);
    pairLists(cbbMaritals, cbbxMaritals);
    pairLists(cbbeducation, cbbxeducation);
    pairLists(cbbrelationid, cbbxrelationid);
    pairLists(cbbpasstype, cbbxpasstype);
    pairLists(cbbpassissuecountry, cbbxpassissuecountry);
    // Lists that the operator may type into. Each pair named here is also linked above; the link
    // follows a change of position, while the exit check deals with text typed without choosing a
    // row.
    const std::pair<QComboBox*, QComboBox*> checked[] = {
        {cbbTitleName, cbbTitleid},   {cbbGender, cbbxGender},         {cbbNation, cbbxnation},
        {cbbBCountry, cbbxBCountry},  {cbbMaritals, cbbxMaritals},     {cbbeducation, cbbxeducation},
        {cbbrelationid, cbbxrelationid}, {cbbpasstype, cbbxpasstype}, {cbbpassissuecountry, cbbxpassissuecountry},
    };
    // The lambda copies the two pointers, so it stays valid after this local array has gone out of
    // scope.
    for (const auto& [names, ids] : checked)
        vui::onExit(names, [names, ids] { checkTyped(names, ids); });

    for (QLineEdit* box : {edtaname, edtfname, edtgfname, edtsurname, edtmother, edtBcity, edtpassissuecity, edtMRZ})
        vui::onFocusIn(box, [box] { Convert_To_Arabic(box); });
    for (QLineEdit* box : {edtEname, edtEFathername, edtEGFname, edtEsurname, edtEmother, edtpassno, edtpassno2})
        vui::onFocusIn(box, [box] { Convert_To_English(box); });

    // The two passport-number boxes are one number.
    QObject::connect(edtpassno, &QLineEdit::textEdited, edtpassno2, &QLineEdit::setText);
    // textEdited fires for the operator's typing but not for setText, so the two connections do
    // not set each other off. It also means that code which fills one box must fill the other
    // itself, as the reset after a save and the opening of a person do.
    QObject::connect(edtpassno2, &QLineEdit::textEdited, edtpassno, &QLineEdit::setText);
    for (QLineEdit* box : {edtpassno, edtpassno2})
        vui::onExit(box, [this] {
            // Either box can serve as the source because typing keeps them equal. The capitals are
            // written to both by hand, as setText does not trigger the link between them: "ab123"
            // becomes "AB123" in each.
            const QString upper = edtpassno->text().toUpper();
            edtpassno->setText(upper);
            edtpassno2->setText(upper);
        });

    vui::connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
    vui::connect(btn3, &QPushButton::clicked, this, [this] { btn3Click(); });
    vui::onDblClick(dbgrd1->viewport(), [this] { dbgrd1DblClick(); });

    // Comes last because it needs the lists and the grid created above. Filling the lists also
    // drops any choice in them, so it belongs before a person is shown.
    TMF::Guarded([this] {
        fillLists();
        openList();
    });
}

TPersonInfo::~TPersonInfo() = default;

// Gives 0 when MF is empty. The same number selects the rows of the grid and is passed along with
// a save, so the two must keep using this one source.
int TPersonInfo::operatorId() const { return MF ? MF->context().operatorNo() : 0; }

void TPersonInfo::fillLists()
{
    vdb::Connection& c = companyConnection();
    using persons::Lookup;
    fillPair(cbbpasstype, cbbxpasstype, persons::entries(c, Lookup::PassType));
    fillPair(cbbNation, cbbxnation, persons::entries(c, Lookup::Nationality));
    fillPair(cbbMaritals, cbbxMaritals, persons::entries(c, Lookup::MaritalStatus));
    fillPair(cbbTitleName, cbbTitleid, persons::entries(c, Lookup::Title));
    // The countries are read once and fill two pairs, the country of birth and the country that
    // issued the passport. Both pairs therefore offer the same rows.
    const QList<persons::Entry> countries = persons::entries(c, Lookup::Country);
    fillPair(cbbBCountry, cbbxBCountry, countries);
    fillPair(cbbpassissuecountry, cbbxpassissuecountry, countries);
    fillPair(cbbeducation, cbbxeducation, persons::entries(c, Lookup::Education));
    fillPair(cbbrelationid, cbbxrelationid, persons::entries(c, Lookup::Relation));
    fillPair(cbbGender, cbbxGender, persons::entries(c, Lookup::Gender));
}

void TPersonInfo::openList()
{
    vdb::Query q(MF->MyConnection1);
    // The list's SQL has to keep two names that this form depends on: the parameter u bound here,
    // and the column personid, which a double click reads from the current row.
    q.add(persons::listSql());
    q.bind(QStringLiteral("u"), operatorId());
    dbgrd1->reload(q);
}

// Collects the form as it stands, without checking or changing anything; the checks follow in
// btn2Click. Choices come from the hidden id lists, so a list without a choice goes out as
// kNoValue and not as a text.
persons::Person TPersonInfo::gather() const
{
    persons::Person p;
    // 0 for a newly entered person, otherwise the id of the one opened from the grid.
    p.personid = openedPerson_;
    p.titleid = chosenId(cbbTitleid);
    p.firstName = edtEname->text();
    p.fatherName = edtEFathername->text();
    p.grandName = edtEGFname->text();
    p.lastName = edtEsurname->text();
    p.motherEname = edtEmother->text();
    p.aFirstName = edtaname->text();
    p.aFatherName = edtfname->text();
    p.aGrandName = edtgfname->text();
    p.aLastName = edtsurname->text();
    p.aMother = edtmother->text();
    p.nationid = chosenId(cbbxnation);
    p.genderid = chosenId(cbbxGender);
    p.birthDate = dtp1BD->date();
    p.birthCountryid = chosenId(cbbxBCountry);
    p.birthCity = edtBcity->text();
    p.msid = chosenId(cbbxMaritals);
    p.eduid = chosenId(cbbxeducation);
    p.relationWithSponser = chosenId(cbbxrelationid);
    p.tel1 = edtTEL1->text();
    p.tel2 = edtTEL2->text();
    // One box is enough here, since edtpassno2 is kept equal to it.
    p.ppNo = edtpassno->text();
    p.ppType = chosenId(cbbxpasstype);
    p.ppIssueCity = edtpassissuecity->text();
    p.ppIssueDate = dtpassissuedate->date();
    p.ppExpDate = dtpassvalidto->date();
    p.ppIssueCountry = chosenId(cbbxpassissuecountry);
    p.mrz = edtMRZ->text();
    // Every slot is copied, including the empty ones, which go out as null bytes with NoPicture. A
    // slot that was cleared after opening a person is therefore handed on as empty.
    for (int k = 0; k < persons::SlotCount; ++k) {
        p.pictures[k].bytes = stream[k];
        p.pictures[k].type = typ[k];
    }
    return p;
}

void TPersonInfo::btn2Click()
{
    const persons::Person p = gather();
    // A refusal shows its message, puts the cursor in the box to be corrected and returns before
    // anything is written, so all the entered values and pictures stay in place.
    switch (persons::check(p)) {
    case persons::SaveCheck::NoFirstName:
        vui::messageDlg(QStringLiteral("يجب ادخال الاسم بصورة صحيحة"), vui::MsgType::Error, vui::mbOK);
        edtaname->setFocus();
        return;
    case persons::SaveCheck::NoSurname:
        vui::messageDlg(QStringLiteral("يجب ادخال البيان بصورة صحيحة"), vui::MsgType::Error, vui::mbOK);
        edtsurname->setFocus();
        return;
    case persons::SaveCheck::Ok:
        break;
    }
    // The boxes and slots are cleared only once the save went through, so a
    // refused save can be tried again as it stands.
    persons::save(MF->context(), operatorId(), p);
    // Ends the editing of the opened person. If the id were kept, the next person entered would be
    // saved under it.
    openedPerson_ = 0;

    // The reset covers the pictures, the passport fields and the dates. The names, phone numbers
    // and other personal choices stay in the form, and the next save gathers them again unless the
    // operator changes them.
    for (int k = 0; k < persons::SlotCount; ++k)
        clearPicture(k);
    edtpassno->clear();
    edtpassno2->clear();
    edtpassissuecity->clear();
    edtMRZ->clear();
    unselect(cbbpasstype, cbbxpasstype);
    unselect(cbbpassissuecountry, cbbxpassissuecountry);
    dtpassissuedate->setDate(QDate(1999, 1, 1));
    dtpassvalidto->setDate(QDate(1999, 1, 1));
    dtp1BD->setDate(QDate(2050, 1, 1));
    // Rereads the grid before the message appears, so the list behind the box already reflects the
    // save.
    openList();
    vui::messageDlg(QStringLiteral("تم اضافة هذه البيانات بنجاح"), vui::MsgType::Confirmation, vui::mbOK);
}

void TPersonInfo::btn3Click() { Close(); }

// Puts the stored person into the form for editing. Nothing in the form changes until the operator
// has said Yes and the record has been found, so a No or a failed search keeps whatever was being
// entered.
void TPersonInfo::dbgrd1DblClick()
{
    if (dbgrd1->currentRow() < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلا في تعديل هذا البيان"), vui::MsgType::Confirmation, vui::mbYesNo)
        != vui::mrYes)
        return;
    // Only the id is taken from the grid; the rest is read from the database. A person removed
    // since the grid was last read comes back empty and ends the method here.
    const std::optional<persons::Person> found =
        persons::load(MF->MyConnection1, dbgrd1->currentValue(QStringLiteral("personid")).toInt());
    if (!found)
        return;
    const persons::Person& p = *found;
    // From here on gather sends this id, so the next save concerns the opened person. Only a
    // successful save sets it back to 0.
    openedPerson_ = p.personid;
    // All slots are emptied first because the loop at the end skips those without a stored
    // picture. Otherwise a picture of the person shown before would remain in such a slot and be
    // saved with this one.
    for (int k = 0; k < persons::SlotCount; ++k)
        clearPicture(k);
    edtEname->setText(p.firstName);
    edtEFathername->setText(p.fatherName);
    edtEGFname->setText(p.grandName);
    edtEsurname->setText(p.lastName);
    edtEmother->setText(p.motherEname);
    edtaname->setText(p.aFirstName);
    edtfname->setText(p.aFatherName);
    edtgfname->setText(p.aGrandName);
    edtsurname->setText(p.aLastName);
    edtmother->setText(p.aMother);
    if (p.birthDate.isValid())
        dtp1BD->setDate(p.birthDate);
    edtBcity->setText(p.birthCity);
    // For each pair the visible list is given first and its own id list second. Swapping them
    // would search for the number among the names and leave the choice empty.
    selectId(cbbTitleName, cbbTitleid, p.titleid);
    selectId(cbbGender, cbbxGender, p.genderid);
    selectId(cbbMaritals, cbbxMaritals, p.msid);
    selectId(cbbNation, cbbxnation, p.nationid);
    selectId(cbbBCountry, cbbxBCountry, p.birthCountryid);
    selectId(cbbeducation, cbbxeducation, p.eduid);
    selectId(cbbrelationid, cbbxrelationid, p.relationWithSponser);
    selectId(cbbpassissuecountry, cbbxpassissuecountry, p.ppIssueCountry);
    selectId(cbbpasstype, cbbxpasstype, p.ppType);
    edtTEL1->setText(p.tel1);
    edtTEL2->setText(p.tel2);
    edtpassno->setText(p.ppNo);
    // Set by hand because the link between the two boxes reacts to typing only.
    edtpassno2->setText(p.ppNo);
    if (p.ppIssueDate.isValid())
        dtpassissuedate->setDate(p.ppIssueDate);
    if (p.ppExpDate.isValid())
        dtpassvalidto->setDate(p.ppExpDate);
    edtpassissuecity->setText(p.ppIssueCity);
    edtMRZ->setText(p.mrz);
    // The stored pictures go back into their slots, so that saving the
    // opened person again keeps them instead of wiping them.
    for (int k = 0; k < persons::SlotCount; ++k) {
        const persons::Picture& pic = p.pictures[k];
        if (pic.isEmpty())
            continue;
        stream[k] = pic.bytes;
        typ[k] = pic.type;
        // The label stays blank, as it shows the name of a chosen file and a stored picture brings
        // none. Passing false means that a picture whose type code is outside the known range
        // keeps its bytes for the next save but is not drawn.
        showPicture(k, pic.bytes, pic.type, false);
    }
}

// Decodes the bytes for display and never touches stream or typ. A type within the range is
// decoded under its format name; another type is left to Qt's own recognition if guessFormat is
// set, and otherwise the pixmap stays null.
void TPersonInfo::showPicture(int slot, const QByteArray& bytes, int type, bool guessFormat)
{
    QPixmap pixmap;
    // The range is tested before the code is used as an index, which keeps NoPicture and unknown
    // codes away from the table.
    if (type >= persons::Jpeg && type <= persons::Bitmap)
        pixmap.loadFromData(bytes, kImageFormat[type]);
    else if (guessFormat)
        pixmap.loadFromData(bytes);
    // Undecodable bytes empty the frame, so it does not go on showing the previous picture.
    if (pixmap.isNull()) {
        frame[slot]->clear();
        return;
    }
    // Only the preview is scaled. The frame is 160 by 120, so a picture of 1600 by 900 is drawn as
    // 160 by 90 with its proportions kept, while the full bytes stay in the slot.
    frame[slot]->setPixmap(pixmap.scaled(frame[slot]->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Replaces a slot's content with a file chosen by the operator. All the checks come before the
// first assignment, so cancelling, a refused format or a file that cannot be opened leaves the old
// picture in place.
void TPersonInfo::loadPicture(int slot)
{
    const QString path = vui::openFileName(this, QStringLiteral("تحميل الصورة"), {}, kPictureFilter);
    if (path.isEmpty())
        return;
    if (slot == persons::Page1) {
        // The first page must be a JPEG picture.
        QImageReader reader(path);
        // canRead is false both for a missing file and for one Qt cannot decode, so the existence
        // is asked again below to choose between the two messages.
        if (!QFileInfo::exists(path) || !reader.canRead()) {
            const QString status = QFileInfo::exists(path) ? QStringLiteral("UnknownImageFormat")
                                                           : QStringLiteral("FileNotFound");
            vui::messageBox(QStringLiteral("Error: ") + status, QStringLiteral("Error"), vui::MB_OK);
            return;
        }
        // The reader reports the format it finds in the file, so a PNG that was merely renamed to
        // .jpg is refused here.
        if (reader.format() != "jpeg") {
            vui::messageBox(QStringLiteral("This is not a JPG file"), QStringLiteral("Error"), vui::MB_OK);
            return;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        vui::messageBox(QStringLiteral("Error: FileNotFound"), QStringLiteral("Error"), vui::MB_OK);
        return;
    }
    const QByteArray bytes = file.readAll();
    // A null array marks a slot without a file, which is the state clearPicture leaves. An empty
    // file could also read as null, so it is stored as an empty but non-null array and the two
    // cases stay distinct.
    stream[slot] = bytes.isNull() ? QByteArray("") : bytes;
    typ[slot] = persons::pictureTypeOf(path);
    label[slot]->setText(QFileInfo(path).fileName());
    showPicture(slot, stream[slot], typ[slot], true);
}

// Bytes and type are reset together, because a slot counts as unused only when both say so.
// Besides the clear button, the reset after a save and the opening of a person go through here.
void TPersonInfo::clearPicture(int slot)
{
    stream[slot] = QByteArray();
    typ[slot] = persons::NoPicture;
    label[slot]->clear();
    frame[slot]->clear();
}

void TPersonInfo::imgxpage3DblClick()
{
    const QString path = vui::openFileName(this, QStringLiteral("تحميل الصورة"), {}, kPictureFilter);
    if (path.isEmpty())
        return;
    QPixmap pixmap(path);
    // A file that cannot be decoded leaves the frame as it was, unlike in showPicture, which
    // empties it.
    if (!pixmap.isNull())
        frame[persons::Page3]->setPixmap(
            pixmap.scaled(frame[persons::Page3]->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
