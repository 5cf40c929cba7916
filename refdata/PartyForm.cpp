/*
 * Builds and runs the common half of the customer and vendor forms, with kind_ choosing captions,
 * branch code, number proposal and import routine. The constructor only makes the widgets and
 * wires them; FormShow then reads the account types into CB1 and CB2, lets the subclass fill its
 * own lists and loads the grid. Saving, deleting and picking a party are virtual, and the helpers
 * here check input, switch modes and report outcomes for them. The enabled state of B1 and BB2 is
 * itself the record of whether a new or a loaded party is being edited.
 */
#include "refdata/PartyForm.h"
#include "platform/clock/Clock.h"

#include "platform/ui/Boxes.h"
#include "platform/db/Db.h"
#include "platform/report/ListReport.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "shell/ReportWindow.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QProgressBar>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>


PartyForm::PartyForm(Kind kind, QWidget* parent) : vui::Form(parent), kind_(kind)
{
    auto* layout = new QVBoxLayout(this);
    filterBar = new QHBoxLayout;
    layout->addLayout(filterBar);

    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1, 1);

    boxes = new QGridLayout;
    layout->addLayout(boxes);

    CB1 = editableList(this, "CB1");
    CB2 = editableList(this, "CB2");
    // Linked before either list has entries; the range check in linkLists covers the time when one
    // is filled and the other is not.
    linkLists(CB1, CB2);
    Edit1 = lineEdit(this, "Edit1", 10);
    E0 = lineEdit(this, "E0", 10);
    E1 = lineEdit(this, "E1", 50);
    E1->setToolTip(QStringLiteral("اسم الشركة هنا"));
    E1->setPlaceholderText(QStringLiteral("اسم الشركة هنا"));
    E2 = lineEdit(this, "E2", 50);
    E3 = lineEdit(this, "E3", 20);
    E4 = lineEdit(this, "E4", 20);
    E5 = lineEdit(this, "E5", 20);
    E6 = lineEdit(this, "E6", 50);
    E7 = lineEdit(this, "E7", 50);
    Edit2 = lineEdit(this, "Edit2", 50);
    // Edit2 and Edit3 start as "0" rather than empty.
    Edit2->setText(QStringLiteral("0"));
    Edit3 = lineEdit(this, "Edit3", 9);
    Edit3->setText(QStringLiteral("0"));
    vui::allowDigitsOnly(Edit1);

    buttonBar = new QHBoxLayout;
    layout->addLayout(buttonBar);
    pbImport = new QProgressBar(this);
    pbImport->setObjectName(QStringLiteral("pbImport"));
    pbImport->setFormat(QStringLiteral("%v / %m"));
    pbImport->hide();
    layout->addWidget(pbImport);
    auto button = [&](const char* name, const QString& caption) { return vui::namedButton(this, name, caption, buttonBar); };
    B1 = button("B1", kind == Kind::Customer ? QStringLiteral("حفظ- F8") : QStringLiteral("حفظ"));
    BB2 = button("BB2", QStringLiteral("تعديل - F11"));
    // A fresh form starts in new-party mode: modifyMode reads this button, so it must be off until
    // startModify.
    BB2->setEnabled(false);
    B2 = button("B2", QStringLiteral("حذف"));
    BitBtn4 = button("BitBtn4", kind == Kind::Customer ? QStringLiteral("جديد") : QStringLiteral("جديد - F8"));
    BitBtn2 = button("BitBtn2", QStringLiteral("طباعة"));
    B3 = button("B3", QStringLiteral("اغلاق"));
    // Made without a layout, unlike the buttons above, and filterBar is left empty too; the
    // subclass has to place both.
    BitBtn1 = new QPushButton(QStringLiteral("عرض"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [&](const char* name, const QString& caption, const QKeySequence& key) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    Save1 = item("Save1", QStringLiteral("حفظ"), QKeySequence(Qt::Key_F8));
    Modify1 = item("Modify1", QStringLiteral("تعديل"), QKeySequence(Qt::Key_F11));
    // The object name depends on the kind, N7 for customers and N8 for vendors, so a lookup by
    // name must use the right one.
    Chart1 = item(kind == Kind::Customer ? "N7" : "N8", QStringLiteral("دليل الحسابات"), QKeySequence(Qt::Key_F4));
    I1 = item("I1", QStringLiteral("Import From Excel"), QKeySequence());
    Exit1 = item("Exit1", QStringLiteral("خروج"), QKeySequence(Qt::Key_Escape));
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position inside the form, while popup wants screen coordinates, hence
    // mapToGlobal.
    vui::connect(this, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    // The lambdas call the virtual handlers when clicked, by which time the subclass is fully
    // built; calling those pure virtuals directly from this constructor would fail.
    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(BB2, &QPushButton::clicked, this, [this] { BB2Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(Save1, &QAction::triggered, this, [this] { B1Click(); });
    vui::connect(Modify1, &QAction::triggered, this, [this] { BB2Click(); });
    vui::connect(Chart1, &QAction::triggered, this, [this] { openChartPicker(); });
    vui::connect(I1, &QAction::triggered, this, [this] { I1Click(); });
    vui::connect(Exit1, &QAction::triggered, this, [this] { Close(); });

    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });
    // Both lists trigger the proposal, since a type may be chosen by number or by name;
    // proposeNumbers reads the number from CB1 either way.
    vui::onExit(CB1, [this] { proposeNumbers(); });
    vui::onExit(CB2, [this] { proposeNumbers(); });
    // Sending the focus on to E0 takes it away from the list, and that loss of focus is what runs
    // proposeNumbers.
    vui::onEnter(CB1, [this] { E0->setFocus(); });
    vui::onEnter(CB2, [this] { E0->setFocus(); });
    vui::onEnter(Edit1, [this] { E2->setFocus(); });
}

PartyForm::~PartyForm() = default;

// There is no separate mode flag: enabling or disabling BB2 anywhere else would also change how
// proposeNumbers treats the loaded numbers.
bool PartyForm::modifyMode() const { return BB2->isEnabled(); }

vdb::Connection& PartyForm::company() const
{
    return ::companyConnection();
}

parties::ChartPlace PartyForm::chartPlace() const { return {mainContext().settings.GenAccLevel, mainContext().settings.GenCompID}; }

const core::Context& PartyForm::context() const
{
    return mainContext();
}

// Decides which types FormShow offers: the account types are read under this code at the
// configured account level.
QString PartyForm::branchCode() const { return kind_ == Kind::Customer ? mainContext().settings.GenClientCode : mainContext().settings.GenVendorCode; }

void PartyForm::FormShow()
{
    TMF::Guarded([this] {
        // Read before the lists are cleared, so an exception here leaves the earlier entries in
        // place.
        const QList<parties::AccountType> types = parties::accountTypes(company(), branchCode(), mainContext().settings.GenAccLevel);
        QStringList numbers, names;
        for (const parties::AccountType& t : types) {
            numbers << t.ano;
            names << t.aname;
        }
        // The form can be shown more than once, and without clearing, each showing would add the
        // types again.
        for (QComboBox* c : {CB1, CB2})
            c->clear();
        CB1->addItems(numbers);
        CB2->addItems(names);
        // Adding items to an empty combo box selects the first one, so both are reset; otherwise
        // the form would open with a type nobody chose. Each needs its own call because linkLists
        // does not pass on an index of -1.
        emptyList(CB1);
        emptyList(CB2);
        // Comes after the type lists are complete, because a subclass that uses copyTypeLists here
        // copies from CB1 and CB2.
        fillLists();
        openGrid();
    });
}

// Returning true marks the key as handled, even when the button is disabled and nothing happens.
// The actions run inside Guarded, as FormShow does.
bool PartyForm::FormKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F8:
        if (B1->isEnabled())
            TMF::Guarded([this] { B1Click(); });
        return true;
    case Qt::Key_F11:
        if (BB2->isEnabled())
            TMF::Guarded([this] { BB2Click(); });
        return true;
    case Qt::Key_F4:
        TMF::Guarded([this] { openChartPicker(); });
        return true;
    case Qt::Key_Escape:
        Close();
        return true;
    default:
        return false;
    }
}

void PartyForm::proposeNumbers()
{
    // The type is the text in CB1, so a number typed by hand counts even when it is not among the
    // entries.
    const QString type = CB1->currentText().trimmed();
    if (type.isEmpty())
        return;
    // A loaded party keeps its numbers unless its account box says "0".
    if (modifyMode() && Edit1->text() != QLatin1String("0"))
        return;
    const parties::AccountProposal account = parties::proposeAccount(company(), type, mainContext().settings.GenAccLevel);
    // Every number under the type is taken: both boxes are emptied so that no number from an
    // earlier type stays behind.
    if (account.full) {
        Edit1->clear();
        E0->clear();
        vui::messageDlg(QStringLiteral("لا يوجد رقم حساب متاح تحت هذا النوع"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // No proposal leaves both boxes as they were, without a message.
    if (account.account.isEmpty())
        return;
    Edit1->setText(account.account);
    // The party number is derived from the account just proposed; for a customer the type takes
    // part as well.
    E0->setText(kind_ == Kind::Customer ? parties::proposeCustomerNumber(company(), type, account.account)
                                        : parties::proposeVendorNumber(company(), account.account));
}

void PartyForm::openChartPicker()
{
    // The form is created by its registered name, and a null result ends the call quietly.
    vui::Form* picker = createForm(QStringLiteral("TtvAcc_Chart"));
    if (!picker)
        return;
    // The picker writes into this form through its own variable.
    picker->setProperty("CallerID", kind_ == Kind::Customer ? 1 : 2);
    // The picker must outlive its own closing, since it is deleted below once ShowModal returns;
    // freeing itself on close would make that a double delete.
    picker->setFreeOnClose(false);
    picker->ShowModal();
    delete picker;
}

void PartyForm::I1Click()
{
    // The check sits in the handler, so XlsChartOfAccounts_To_MySQL itself does not ask for the
    // right; another caller must do so.
    if (!mainContext().rights.IsVantoroAdmin) {
        vui::messageDlg(QStringLiteral("Should be Vantoro admin"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    const QString path = vui::openFileName(this, QString(), QString(), QStringLiteral("Excel (*.xls *.xlsx)"));
    if (path.isEmpty())
        return;
    XlsChartOfAccounts_To_MySQL(path);
}

bool PartyForm::XlsChartOfAccounts_To_MySQL(const QString& AXLSFile)
{
    vsheet::Sheet sheet;
    try {
        // Only a SheetError is turned into a message here; other exceptions go on to the caller.
        sheet = vsheet::readSheet(AXLSFile);
    } catch (const vsheet::SheetError& e) {
        vui::reportError(e.message());
        return false;
    }
    // A long import shows how far it is instead of a frozen window; the
    // operator's clicks wait until it is done.
    pbImport->setValue(0);
    pbImport->show();
    // The maximum is set before the value because a progress bar ignores a value above its
    // maximum. With the default of 100, a first report of 150 out of 400 would otherwise be lost.
    const auto progress = [this](int done, int total) {
        pbImport->setMaximum(total);
        pbImport->setValue(done);
        // The import runs on the GUI thread, so the bar is repainted only when events are
        // processed here.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    parties::ImportOutcome outcome;
    try {
        outcome = kind_ == Kind::Customer ? parties::importCustomers(context(), sheet, progress)
                                          : parties::importVendors(context(), sheet, progress);
    } catch (...) {
        // Hides the bar before passing the exception on, so a failed import does not leave it on
        // the form.
        pbImport->hide();
        throw;
    }
    pbImport->hide();
    if (!outcome.ok()) {
        // The server's own text goes to the log only; the operator sees the row and the reason.
        if (!outcome.serverText.isEmpty())
            vui::logLine(QStringLiteral("Party import, row %1: %2").arg(outcome.failedRow).arg(outcome.serverText));
        vui::messageDlg(QStringLiteral("لم يتم استيراد اي سجل، خطأ في السطر %1: %2")
                            .arg(outcome.failedRow)
                            .arg(outcome.reason),
                        vui::MsgType::Error, vui::mbOK);
        return false;
    }
    // Reached only after success: a refused import leaves the grid as it was.
    openGrid();
    vui::messageDlg(QStringLiteral("تم استيراد %1 سجل بنجاح").arg(outcome.rows), vui::MsgType::Confirmation,
                    vui::mbOK);
    return true;
}

void PartyForm::refuse(const QString& message, QWidget* focus)
{
    vui::messageDlg(message, vui::MsgType::Error, vui::mbOK);
    // Set after the message box has closed, so that the operator lands in the box to be corrected.
    if (focus)
        focus->setFocus();
}

// Handles just the two refusals about existing moves; for other values it shows nothing, so
// showRefusal has to word those itself.
void PartyForm::refuseDeletion(parties::Refusal refusal)
{
    if (refusal == parties::Refusal::HasLedgerRows)
        refuse(QStringLiteral("لا يمكن حذف جهة توجد عليها حركة"));
    else if (refusal == parties::Refusal::HasJournalLines)
        refuse(QStringLiteral("لا يمكن حذف جهة توجد عليها حركة في الحسابات العامة"));
}

bool PartyForm::stored(const parties::SaveOutcome& outcome, const QString& saved)
{
    if (outcome.refusal != parties::Refusal::None) {
        showRefusal(outcome.refusal);
        return false;
    }
    // Called without a type, so the grid goes back to all parties even if it was filtered before
    // the save.
    openGrid();
    vui::messageDlg(saved, vui::MsgType::Confirmation, vui::mbOK);
    return true;
}

// The number is checked first, so with both boxes empty only the number is reported. Spaces alone
// count as empty.
bool PartyForm::numberAndNamePresent()
{
    if (E0->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("يجب تحديد رقم الشركة بصورة صحيحة"), E0);
        return false;
    }
    if (E1->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("يجب تحديد اسم الشركة بصورة صحيحة"), E1);
        return false;
    }
    return true;
}

// Two checks with separate messages. For a new party "12345678" fails the first, being eight
// digits long, while "000000000" passes it with nine and is stopped by the second.
bool PartyForm::accountUsable(const QString& account, bool newParty)
{
    if (!accountPresent(account, newParty)) {
        refuse(QStringLiteral("يجب ادخال رقم الحساب بصورة صحيحة"), Edit1);
        return false;
    }
    if (readsAsZero(account)) {
        refuse(QStringLiteral("رقم الحساب غير صحيح"), Edit1);
        return false;
    }
    return true;
}

bool PartyForm::typeUsable(const QString& message)
{
    const QString type = CB1->currentText().trimmed();
    // Empty and "0" get the caller's message, as no type was chosen; "00" gets past this and is
    // refused below as a wrong number.
    if (type.isEmpty() || type == QLatin1String("0")) {
        refuse(message);
        return false;
    }
    if (readsAsZero(type)) {
        refuse(QStringLiteral("رقم الحساب غير صحيح"));
        return false;
    }
    return true;
}

bool PartyForm::confirmDelete()
{
    // Closing the box or any answer other than yes counts as no.
    return vui::messageDlg(QStringLiteral("هل انت متأكد من اجراء عملية الحذف ؟"), vui::MsgType::Warning,
                           vui::mbYesNo)
           == vui::mrYes;
}

void PartyForm::startNew()
{
    // Dropping the loaded party's sn belongs to the switch; otherwise the new entry would still
    // point at the old record.
    GenSn = 0;
    B1->setEnabled(true);
    BB2->setEnabled(false);
}

// Does not set GenSn: the code that loads the party must fill it in.
void PartyForm::startModify()
{
    B1->setEnabled(false);
    BB2->setEnabled(true);
}

QLineEdit* PartyForm::lineEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // With 0 the QLineEdit default limit stays in force.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QComboBox* PartyForm::editableList(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    // Without NoInsert, pressing Enter would add the typed text as an entry, and the number and
    // name lists would no longer match by position.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

void PartyForm::copyTypeLists(QComboBox* numbers, QComboBox* names) const
{
    numbers->clear();
    names->clear();
    // One count serves both lists, because FormShow fills CB1 and CB2 from the same types, entry
    // for entry.
    for (int i = 0; i < CB1->count(); ++i) {
        numbers->addItem(CB1->itemText(i));
        names->addItem(CB2->itemText(i));
    }
}

// Puts the query together from pieces: `select` must stop before any where clause, as one is added
// when a type is given. The type is bound as a parameter, but the column and order texts become
// part of the SQL, so pass fixed names there.
void PartyForm::loadGrid(const QString& select, const char* typeColumn, const QString& type, const char* orderBy,
                         std::initializer_list<const char*> hidden)
{
    vdb::Query q(company());
    q.add(select);
    if (!type.isEmpty()) {
        q.add(QStringLiteral("where ") + QLatin1String(typeColumn) + QStringLiteral("= :x1"));
        q.bind(QStringLiteral("x1"), type);
    }
    q.add(QStringLiteral("order by ") + QLatin1String(orderBy));
    DBGrid1->reload(q);
    // Hidden after the reload, since the positions are looked up in the columns of the query just
    // read.
    for (const char* column : hidden)
        DBGrid1->setColumnHidden(DBGrid1->queryModel()->columnIndex(QLatin1String(column)), true);
}

void PartyForm::linkLists(QComboBox* a, QComboBox* b)
{
    auto follow = [](QComboBox* to) {
        return [to](int index) {
            // The last test ends the echo: choosing entry 3 in one list sets 3 in the other, whose
            // signal comes back and finds 3 already there. An index of -1 is not followed, so
            // clearing one list leaves its partner alone.
            if (index >= 0 && index < to->count() && to->currentIndex() != index)
                to->setCurrentIndex(index);
        };
    };
    vui::connect(a, &QComboBox::currentIndexChanged, b, follow(b));
    vui::connect(b, &QComboBox::currentIndexChanged, a, follow(a));
}

void PartyForm::showText(QComboBox* list, const QString& text)
{
    const int index = list->findText(text, Qt::MatchExactly);
    if (index >= 0) {
        list->setCurrentIndex(index);
    } else {
        // The index goes first because changing it rewrites the edit text; in the other order the
        // text would be lost.
        list->setCurrentIndex(-1);
        list->setEditText(text);
    }
}

void PartyForm::emptyList(QComboBox* list)
{
    list->setCurrentIndex(-1);
    // An editable list can hold typed text with no entry chosen, so the text is cleared as well as
    // the choice.
    list->setEditText(QString());
}

bool PartyForm::normaliseDecimal(QLineEdit* box, const QString& format)
{
    if (box->text().trimmed().isEmpty())
        box->setText(QStringLiteral("0"));
    const std::optional<QString> value = parties::formatDecimal(box->text(), format);
    if (!value)
        return false;
    box->setText(*value);
    return true;
}

bool PartyForm::accountPresent(const QString& account, bool newParty)
{
    // An account number is digits only: anything else would make an account
    // the chart can never number or find under its parent.
    if (account.isEmpty() || account == QLatin1String("0") || !parties::isDigits(account))
        return false;
    // The length rule is for new parties only, so an existing party with a shorter account can
    // still be modified.
    return !newParty || account.size() >= 9;
}

bool PartyForm::readsAsZero(const QString& text)
{
    const QString t = text.trimmed();
    // True when every digit is a zero: "000" has three zeros in three characters, while "0100" has
    // three in four and is a real number. Callers turn away empty text first.
    return parties::isDigits(t) && t.count(QLatin1Char('0')) == t.size();
}

// The headings and widths are fixed at seven, the running number plus six values, so `columns`
// must name six columns in the heading order.
void PartyForm::printList(const QString& title, bool withOperator, const QStringList& columns)
{
    QList<QStringList> lines;
    for (int r = 0; r < DBGrid1->rowCount(); ++r) {
        QStringList line{QString::number(r + 1)};
        for (const QString& c : columns)
            line << DBGrid1->value(r, c).toString();
        lines.append(line);
    }
    const QDateTime now = vclock::nowLocal();
    const QString office = mainContext().settings.PrnOfficeName;
    // The operator's name is taken from the main window's status bar, and only when it is to be
    // printed.
    const QString user = withOperator ? MF->SB1->panelText(6) : QString();
    const vrep::Columns widths{{12, Qt::AlignCenter}, {20, Qt::AlignCenter}, {50}, {25, Qt::AlignCenter},
                               {22, Qt::AlignCenter}, {22, Qt::AlignCenter}, {39}};
    QString stamp = vrep::printedAt(now, QStringLiteral("التاريخ"), QStringLiteral("dd/MM/yyyy"), QStringLiteral("الوقت"));
    if (withOperator)
        stamp += QStringLiteral("    المستخدم: ") + user;
    const vrep::Report report = vrep::listReport(
        {.office = office,
         .title = title,
         .lines = {{stamp}},
         .columns = widths,
         .headings = {QStringLiteral("ر.م"), QStringLiteral("رقم الجهة"), QStringLiteral("اسم الشركة"),
                      QStringLiteral("رقم الحساب"), QStringLiteral("هاتف"), QStringLiteral("هاتف"), QStringLiteral("Email")}},
        static_cast<int>(lines.size()), [lines](int row) {
            QList<vrep::Cell> cells;
            for (const QString& v : lines[row])
                cells.append(vrep::Cell(v));
            return cells;
        });
    vrep::preview(vrep::render(report), this);
}

void PartyForm::exportList(const QString& title, const QStringList& headings, const QStringList& columns,
                           int firstColumn)
{
    // An empty grid writes no workbook and leaves lastExport from the previous export.
    if (DBGrid1->isEmpty())
        return;
    QVector<QVariantList> rows;
    rows.reserve(DBGrid1->rowCount());
    for (int r = 0; r < DBGrid1->rowCount(); ++r) {
        QVariantList row;
        for (const QString& c : columns)
            row << DBGrid1->value(r, c).toString();
        rows.append(row);
    }
    vsheet::ExportOptions options;
    options.title = title;
    options.headings = headings;
    options.firstColumn = firstColumn;
    // Every column is declared as text and the values are passed as strings, so account and phone
    // numbers are not handed over as numeric values.
    options.kinds = QVector<vsheet::ColumnKind>(columns.size(), vsheet::ColumnKind::Text);
    reportui::exportRows(rows, options, lastExport);
}
