/*
 * Edits the company settings held in the first row of geninfo, through boxes that are each tied to
 * one column by an entry in bindings_. Showing the form loads the row into stored_ and the boxes;
 * typing opens the edit state; post compares the boxes with stored_, writes and audits the
 * differences in one transaction and loads the row again. The font dialogs bypass that path and
 * store their column at once. loading_ marks the moments when the program itself fills boxes, so
 * that this is not taken for typing. Closing the form hands the stored settings back to the main
 * window.
 */
#include "shell/CompData.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "shell/MF.h"
#include "shell/Administrator.h"
#include "shell/core/Audit.h"
#include "shell/core/MailAccounts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TCompData> CompData;

namespace {

// The IATA number is digits only. Keys that type nothing (arrows, Delete,
// Tab, Backspace, Enter) keep working; with Ctrl held only select all,
// copy, paste and cut pass.
bool iataKeyDropped(const QKeyEvent* event)
{
    const int key = event->key();
    // Qt numbers its special keys from Key_Escape upwards, above the character keys, so one
    // comparison lets arrows, Tab and Enter through.
    if (key >= Qt::Key_Escape)  // keys that are not characters
        return false;
    if (event->modifiers() & Qt::ControlModifier)
        return key != Qt::Key_A && key != Qt::Key_C && key != Qt::Key_V && key != Qt::Key_X;
    const QString text = event->text();
    // The range is compared literally, so only the Latin digits 0 to 9 pass; an Arabic-Indic digit
    // is dropped like a letter.
    return !(text.size() == 1 && text[0] >= u'0' && text[0] <= u'9');
}

// The order is shared with fontBox and fontDialog, whose index starts at 1: the Arabic lines are 1
// to 4 and the English ones 5 to 8. Index 5 therefore means ef1, dbedtef1 and dlgFont5. Change the
// three lists together.
const char* const fontColumns[8] = {"af1", "af2", "af3", "af4", "ef1", "ef2", "ef3", "ef4"};

const QString AdministratorOnly = QStringLiteral("بيانات الشركة يعدلها مدير النظام فقط");
const QString SettingChanged = QStringLiteral("تعديل بيانات الشركة");

// The settings are the whole installation's: an operator below the
// administrator changes none of them.
bool refusedBelowAdministrator()
{
    // True means refused and already told to the operator, so callers simply stop.
    if (operatorIsAdministrator())
        return false;
    vui::messageDlg(AdministratorOnly, vui::MsgType::Error, vui::mbOK);
    return true;
}

// In the audit a null and an empty text look the same.
QString auditText(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// One audit row per setting changed: the column, the old and the new value,
// in the change's own transaction on the operators' connection.
void auditSetting(const QString& column, const QVariant& before, const QVariant& after)
{
    core::WriteTraceVia(operatorsConnection(), MF->GenxDataBase, MF->context(), SettingChanged, column,
                        auditText(before), auditText(after));
}

} // namespace

// Only builds the widgets and their bindings; the row is read when the form is shown. The order in
// which boxes are bound here is also the order in which post looks at them and writes their
// columns.
TCompData::TCompData(QWidget* parent) : vui::Form(parent), MyTable1(operatorsConnection())
{
    setObjectName(QStringLiteral("CompData"));
    setWindowTitle(QStringLiteral("بيانات واعدادات الشركة"));

    auto* layout = new QVBoxLayout(this);

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* navLayout = new QHBoxLayout(DBNavigator1);
    navLayout->setContentsMargins(0, 0, 0, 0);
    auto navButton = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, DBNavigator1);
        b->setObjectName(QLatin1String(name));
        navLayout->addWidget(b);
        return b;
    };
    navEdit = navButton("navEdit", QStringLiteral("تعديل"));
    navPost = navButton("navPost", QStringLiteral("حفظ"));
    navCancel = navButton("navCancel", QStringLiteral("الغاء"));
    navRefresh = navButton("navRefresh", QStringLiteral("تحديث"));
    navLayout->addStretch();
    layout->addWidget(DBNavigator1);
    vui::connect(navEdit, &QPushButton::clicked, this, [this] { edit(); });
    vui::connect(navPost, &QPushButton::clicked, this, [this] { post(); });
    vui::connect(navCancel, &QPushButton::clicked, this, [this] { cancel(); });
    vui::connect(navRefresh, &QPushButton::clicked, this, [this] { refresh(); });

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(pages);

    // ---- header and footer lines
    headerPage = new QWidget;
    headerPage->setObjectName(QStringLiteral("headerPage"));
    pages->addTab(headerPage, QStringLiteral("رأس و تذييل الصفحة"));
    auto* grid = new QGridLayout(headerPage);
    // Addresses of the members, so that the loop below can create each box and store it under its
    // own name.
    QLineEdit** arabicLines[4] = {&dbedtAT1, &dbedtAT2, &dbedtAT3, &dbedtAT4};
    QLineEdit** arabicFonts[4] = {&dbedtaf1, &dbedtaf2, &dbedtaf3, &dbedtaf4};
    QLineEdit** englishLines[4] = {&dbedtET1, &dbedtET2, &dbedtET3, &dbedtET4};
    QLineEdit** englishFonts[4] = {&dbedtef1, &dbedtef2, &dbedtef3, &dbedtef4};
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        // Lines 1 and 2 print in the widest type of the letterhead.
        const int lineLength = i < 2 ? 40 : 0;
        *arabicLines[i] = bindText(QStringLiteral("dbedtAT") + n, QStringLiteral("at") + n, lineLength);
        *arabicFonts[i] = bindText(QStringLiteral("dbedtaf") + n, QStringLiteral("af") + n);
        *englishLines[i] = bindText(QStringLiteral("dbedtET") + n, QStringLiteral("et") + n, lineLength);
        *englishFonts[i] = bindText(QStringLiteral("dbedtef") + n, QStringLiteral("ef") + n);
        (*arabicFonts[i])->setMaximumWidth(140);
        (*englishFonts[i])->setMaximumWidth(140);
        grid->addWidget(new QLabel(QStringLiteral("السطر %1").arg(i + 1)), i, 0);
        grid->addWidget(*arabicLines[i], i, 1);
        grid->addWidget(*arabicFonts[i], i, 2);
        grid->addWidget(new QLabel(QStringLiteral("Line%1").arg(i + 1)), i + 4, 0);
        grid->addWidget(*englishLines[i], i + 4, 1);
        grid->addWidget(*englishFonts[i], i + 4, 2);
    }
    dbedtfooter = bindText(QStringLiteral("dbedtfooter"), QStringLiteral("footer"));
    grid->addWidget(new QLabel(QStringLiteral("تذييل الصفحة")), 8, 0);
    grid->addWidget(dbedtfooter, 8, 1, 1, 2);
    btn2 = new QPushButton(QStringLiteral("logo here ...الشعار هنا "), headerPage);
    btn2->setObjectName(QStringLiteral("btn2"));
    grid->addWidget(btn2, 9, 1);
    grid->setRowStretch(10, 1);
    vui::connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });

    // ---- the other settings
    companyPage = new QWidget;
    companyPage->setObjectName(QStringLiteral("companyPage"));
    pages->addTab(companyPage, QStringLiteral("بيانات الشركة"));
    auto* form = new QFormLayout(companyPage);
    auto textRow = [&](QLineEdit*& box, const QString& caption, const QString& name, const QString& column) {
        box = bindText(name, column);
        form->addRow(caption, box);
    };
    auto integerRow = [&](QLineEdit*& box, const QString& caption, const QString& name, const QString& column) {
        box = bindInteger(name, column);
        form->addRow(caption, box);
    };
    integerRow(dbedtGenCompID, QStringLiteral("رقم الشركة"), QStringLiteral("dbedtGenCompID"),
               QStringLiteral("genCompID"));
    textRow(dbedtcompname, QStringLiteral("اسم الشركة"), QStringLiteral("dbedtcompname"),
            QStringLiteral("compname"));
    textRow(dbedtCompename, QStringLiteral("Company Name"), QStringLiteral("dbedtCompename"),
            QStringLiteral("compename"));
    textRow(dbedtiataid, QStringLiteral("رقم الاياتا"), QStringLiteral("dbedtiataid"), QStringLiteral("iataid"));
    textRow(dbedtamadeusid, QStringLiteral("رقم الاماديوس"), QStringLiteral("dbedtamadeusid"),
            QStringLiteral("amadeusid"));
    textRow(dbedturl1, QStringLiteral("موقع انترنت"), QStringLiteral("dbedturl1"), QStringLiteral("url"));
    textRow(dbedtairfilepath, QStringLiteral("AirFile Path"), QStringLiteral("dbedtairfilepath"),
            QStringLiteral("airfilepath"));
    textRow(dbedtairfileformat, QStringLiteral("AirFile Format"), QStringLiteral("dbedtairfileformat"),
            QStringLiteral("airfileformat"));
    textRow(dbedtairfilesuffix, QStringLiteral("AirFile Suffix"), QStringLiteral("dbedtairfilesuffix"),
            QStringLiteral("AirFileSuffix"));
    textRow(dbedtairfilelong, QStringLiteral("AirFile Long"), QStringLiteral("dbedtairfilelong"),
            QStringLiteral("airfilelong"));
    integerRow(dbedttrprint, QStringLiteral("TR Print"), QStringLiteral("dbedttrprint"), QStringLiteral("trprint"));
    textRow(dbedtRFAccFT, QStringLiteral("RF Account FT"), QStringLiteral("dbedtRFAccFT"), QStringLiteral("RFAccFT"));
    textRow(dbedtRFAccGL, QStringLiteral("RF Account GL"), QStringLiteral("dbedtRFAccGL"), QStringLiteral("RFAccGL"));
    textRow(dbedtRFCasaGL, QStringLiteral("RF Casa GL Acc No"), QStringLiteral("dbedtRFCasaGL"),
            QStringLiteral("RFCasaGL"));
    dbchkonhold = new QCheckBox(QStringLiteral("تعليق الصكوك عند القبض لحين الاعتماد"), companyPage);
    dbchkonhold->setObjectName(QStringLiteral("dbchkonhold"));
    // bindText makes line edits only, so the check box is entered in bindings_ by hand and reports
    // its changes through the same boxChanged.
    bindings_.append({QStringLiteral("onhold"), Kind::Flag, dbchkonhold});
    vui::connect(dbchkonhold, &QCheckBox::toggled, this, [this] { boxChanged(); });
    form->addRow(dbchkonhold);
    // From here on a box's name is no guide to its column: dbedtisexzero edits currsymbole, while
    // dbedtcurrsymbole edits currdecimal and dbedtisexzero3 edits isexzero. The column given to
    // the binding is what counts.
    textRow(dbedtisexzero, QStringLiteral("رمز العملة"), QStringLiteral("dbedtisexzero"),
            QStringLiteral("currsymbole"));
    textRow(dbedtisexzero1, QStringLiteral("اسم العملة"), QStringLiteral("dbedtisexzero1"), QStringLiteral("CurrName"));
    textRow(dbedtisexzero2, QStringLiteral("اجزاء العملة"), QStringLiteral("dbedtisexzero2"),
            QStringLiteral("currMinor"));
    integerRow(dbedtcurrsymbole, QStringLiteral("المنازل العشرية"), QStringLiteral("dbedtcurrsymbole"),
               QStringLiteral("currdecimal"));
    integerRow(dbedtisexzero3, QStringLiteral("Is Ex Zero"), QStringLiteral("dbedtisexzero3"),
               QStringLiteral("isexzero"));
    textRow(dbedtcurrData, QStringLiteral("Current Data"), QStringLiteral("dbedtcurrData"), QStringLiteral("currData"));
    textRow(dbedtOldData, QStringLiteral("Old Data"), QStringLiteral("dbedtOldData"), QStringLiteral("OldData"));
    textRow(dbedtAgentPath, QStringLiteral("Agent File Path (DropBox or Google Drive)"),
            QStringLiteral("dbedtAgentPath"), QStringLiteral("AgentPath"));
    textRow(dbedturl, QStringLiteral("Email Receive Tickets"), QStringLiteral("dbedturl"), QStringLiteral("emailtkt"));
    btn3 = new QPushButton(QStringLiteral("QR Code"), companyPage);
    btn3->setObjectName(QStringLiteral("btn3"));
    form->addRow(btn3);
    vui::connect(btn3, &QPushButton::clicked, this, [this] { btn3Click(); });

    vui::onKeyPress(dbedtiataid, iataKeyDropped);

    // ---- font dialogs, each with an Apply button that stores at once
    QFontDialog** dialogs[8] = {&dlgFont1, &dlgFont2, &dlgFont3, &dlgFont4,
                                &dlgFont5, &dlgFont6, &dlgFont7, &dlgFont8};
    // Has to come after the font boxes are bound, since fontBox(index) reads their members to
    // attach the double click.
    for (int i = 0; i < 8; ++i) {
        auto* dlg = new QFontDialog(this);
        dlg->setObjectName(QStringLiteral("dlgFont%1").arg(i + 1));
        // Qt's own dialog, so that it has a button box to put Apply into.
        dlg->setOption(QFontDialog::DontUseNativeDialog);
        if (auto* buttons = dlg->findChild<QDialogButtonBox*>()) {
            QPushButton* apply = buttons->addButton(QDialogButtonBox::Apply);
            const int index = i + 1;
            vui::connect(apply, &QPushButton::clicked, this, [this, index] { fontApply(index); });
        }
        *dialogs[i] = dlg;
        const int index = i + 1;
        vui::onDblClick(fontBox(index), [this, index] { fontBoxDblClick(index); });
    }

    updateNavigator();
}

TCompData::~TCompData() = default;

QLineEdit* TCompData::bindText(const QString& name, const QString& column, int maxLength)
{
    // The form is the parent only at first; the layout the box is put into moves it to its page.
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    bindings_.append({column, Kind::Text, box});
    // Kept under the lower-case column name, because applyLengths looks it up that way. Nothing is
    // limited until then.
    if (maxLength > 0)
        fixedLengths_.insert(column.toLower(), maxLength);
    // textChanged also fires when the program calls setText, which is why each place that fills
    // boxes raises loading_ first.
    vui::connect(box, &QLineEdit::textChanged, this, [this] { boxChanged(); });
    return box;
}

QLineEdit* TCompData::bindInteger(const QString& name, const QString& column)
{
    QLineEdit* box = bindText(name, column);
    // Corrects the entry bindText has just appended, so nothing may be bound between the two
    // lines.
    bindings_.last().kind = Kind::Integer;
    vui::allowDigitsOnly(box, QStringLiteral("+-"));
    return box;
}

QLineEdit* TCompData::fontBox(int index) const
{
    QLineEdit* const boxes[8] = {dbedtaf1, dbedtaf2, dbedtaf3, dbedtaf4, dbedtef1, dbedtef2, dbedtef3, dbedtef4};
    // The index runs from 1 to 8; anything else gives null.
    return index >= 1 && index <= 8 ? boxes[index - 1] : nullptr;
}

QFontDialog* TCompData::fontDialog(int index) const
{
    QFontDialog* const dialogs[8] = {dlgFont1, dlgFont2, dlgFont3, dlgFont4,
                                     dlgFont5, dlgFont6, dlgFont7, dlgFont8};
    return index >= 1 && index <= 8 ? dialogs[index - 1] : nullptr;
}

// ---------------------------------------------------------------- the row

QVariant TCompData::boxValue(const Binding& b) const
{
    // A flag comes back as 1 or 0. An integer box comes back as its raw text, which post turns
    // into a number or refuses.
    if (b.kind == Kind::Flag)
        return static_cast<QCheckBox*>(b.box)->isChecked() ? 1 : 0;
    return static_cast<QLineEdit*>(b.box)->text();
}

void TCompData::setBoxValue(const Binding& b, const QVariant& value)
{
    // A null clears the check box or empties the line, so a missing row shows as a blank form.
    if (b.kind == Kind::Flag)
        static_cast<QCheckBox*>(b.box)->setChecked(value.toInt() != 0);
    else
        static_cast<QLineEdit*>(b.box)->setText(value.isNull() ? QString() : value.toString());
}

bool TCompData::sameValue(const Binding& b, const QVariant& stored) const
{
    // Compares by meaning rather than by spelling, so that opening and saving a row does not write
    // columns nobody changed. An integer box showing 007 equals a stored 7, a blank one equals a
    // null, and an unticked box equals both 0 and null. A blank or unreadable integer box differs
    // from a stored number, which brings it before post's own check.
    switch (b.kind) {
    case Kind::Flag:
        return (stored.toInt() != 0) == static_cast<QCheckBox*>(b.box)->isChecked();
    case Kind::Integer: {
        const QString text = static_cast<QLineEdit*>(b.box)->text().trimmed();
        if (stored.isNull())
            return text.isEmpty();
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        return ok && v == stored.toLongLong();
    }
    case Kind::Text:
        break;
    }
    return static_cast<QLineEdit*>(b.box)->text() == (stored.isNull() ? QString() : stored.toString());
}

void TCompData::readRow(QHash<QString, QVariant>& values, int& id)
{
    // The results are emptied first, so with no row the caller gets no values and id 0. hasRow_ is
    // set here as well, whichever variables the values go to; refresh relies on that when it reads
    // into its own copies.
    values.clear();
    id = 0;
    MyTable1.clear();
    MyTable1.add(QStringLiteral("Select * From geninfo order by id limit 1"));
    MyTable1.open();
    hasRow_ = !MyTable1.isEmpty();
    if (hasRow_) {
        id = MyTable1.field(QStringLiteral("id")).asInteger();
        for (const Binding& b : bindings_) {
            const vdb::Field f = MyTable1.field(b.column);
            // The null is kept as a null QVariant instead of becoming 0 or an empty text, so
            // sameValue can tell a blank integer from a zero and the audit shows no invented old
            // value.
            if (f.isNull())
                values.insert(b.column, QVariant());
            else if (b.kind == Kind::Text)
                values.insert(b.column, f.asString());
            else
                values.insert(b.column, f.asInt64());
        }
    }
    MyTable1.close();
}

void TCompData::applyLengths()
{
    // A box takes no more characters than its column holds, so a post is
    // never refused for a text that is too long.
    if (lengthsRead_)
        return;
    // Asked once for the life of the form. The mark is set at the very end, so if the query fails
    // the next opening asks again.
    vdb::Query q(operatorsConnection());
    q.add(QStringLiteral("select column_name, character_maximum_length from information_schema.columns"
                         " where table_schema = database() and table_name = 'geninfo'"));
    q.open();
    QHash<QString, int> lengths;
    // Columns without a character length, such as numbers, report null and are skipped. A longtext
    // column reports 4294967295, which does not fit an int, so the length is capped at 32767, the
    // line edit's own default, before the conversion.
    for (; !q.eof(); q.next())
        if (!q.field(1).isNull())
            lengths.insert(q.field(0).asString().toLower(), int(qMin<qint64>(q.field(1).asInt64(), 32767)));
    q.close();
    for (const Binding& b : bindings_) {
        if (b.kind != Kind::Text)
            continue;
        const QString key = b.column.toLower();
        // The smaller of the column's length and the fixed one wins. With a fixed length of 40, a
        // column of 60 gives 40 and a column of 30 gives 30; where the column reports no length
        // the fixed one stands alone. With neither, the box keeps its default.
        int limit = lengths.value(key, 0);
        if (fixedLengths_.contains(key))
            limit = limit > 0 ? qMin(limit, fixedLengths_.value(key)) : fixedLengths_.value(key);
        if (limit > 0)
            static_cast<QLineEdit*>(b.box)->setMaxLength(limit);
    }
    lengthsRead_ = true;
}

void TCompData::openTable()
{
    // Also the way post ends. The boxes are overwritten and editing_ is dropped, so whatever was
    // typed and not stored is lost; refresh is the call that keeps it.
    applyLengths();
    readRow(stored_, rowId_);
    loading_ = true;
    for (const Binding& b : bindings_)
        setBoxValue(b, stored_.value(b.column));
    loading_ = false;
    editing_ = false;
    updateNavigator();
}

void TCompData::edit()
{
    // There is no way to add a row here: without one there is nothing to edit.
    if (!hasRow_)
        return;
    editing_ = true;
    updateNavigator();
}

// True when the row is stored or there was nothing to store, false when a message has told the
// operator why not. The rights are checked here, since typing itself is open to everyone: a
// refusal on rights puts the stored values back, while a refusal of one value leaves all the typed
// text for correction. Every check comes before the transaction, so a refusal writes nothing.
bool TCompData::post()
{
    if (!editing_)
        return true;
    if (refusedBelowAdministrator()) {
        cancel();
        return false;
    }
    QStringList sets;
    QStringList columns;
    QList<QVariant> values;
    for (const Binding& b : bindings_) {
        // Unchanged columns are passed over before any check, so the mailbox rule below stops only
        // an operator who has altered that address.
        if (sameValue(b, stored_.value(b.column)))
            continue;
        QVariant v = boxValue(b);
        if (b.kind == Kind::Integer) {
            const QString text = v.toString().trimmed();
            if (text.isEmpty()) {
                // A blank box stores a null, not 0; the null carries the integer type for the
                // binding.
                v = QVariant(QMetaType::fromType<qint64>());
            } else {
                bool ok = false;
                // Narrower than the 64 bits sameValue compares in: 3000000000 counts as a change
                // there and is refused here. A lone sign, which the box lets through, is refused
                // too.
                const int n = text.toInt(&ok);
                if (!ok) {
                    b.box->setFocus();
                    vui::messageDlg(QStringLiteral("'%1' is not a valid integer value").arg(text),
                                    vui::MsgType::Error, vui::mbOK);
                    return false;
                }
                v = n;
            }
        }
        // The ticket mailbox's address goes with the mailbox's own row:
        // kept by the rule of that row, stricter than the settings' own.
        if (b.column.compare(QLatin1String("emailtkt"), Qt::CaseInsensitive) == 0
            && !mailaccounts::keepsTicketMailbox(MF->context())) {
            b.box->setFocus();
            vui::messageDlg(mailaccounts::ticketMailboxRefusal(), vui::MsgType::Error, vui::mbOK);
            return false;
        }
        // The placeholder takes the number the value is about to have in the list, so :v0 belongs
        // to values[0]. With the footer and the company name changed the text reads footer = :v0,
        // compname = :v1. Column names come from the bindings in this code and the typed values
        // are bound, so no typed text enters the statement.
        sets << QStringLiteral("%1 = :v%2").arg(b.column).arg(values.size());
        columns << b.column;
        values << v;
    }
    if (!sets.isEmpty()) {
        // Only the columns changed here are written, so a value stored
        // meanwhile from elsewhere (a font applied) is kept.
        vdb::runInTransaction(operatorsConnection(), [&] {
            MyTable1.clear();
            MyTable1.add(QStringLiteral("update geninfo set ") + sets.join(QStringLiteral(", ")));
            MyTable1.add(QStringLiteral("where id = :id"));
            for (int i = 0; i < values.size(); ++i)
                MyTable1.bind(QStringLiteral("v%1").arg(i), values[i]);
            MyTable1.bind(QStringLiteral("id"), rowId_);
            MyTable1.exec();
            // Runs inside the transaction and before stored_ is renewed, because stored_ still
            // holds the old values the audit needs. If an audit row fails, the exception undoes
            // the update and skips the reload, leaving the typed text and the edit state in place.
            for (int i = 0; i < columns.size(); ++i)
                auditSetting(columns[i], stored_.value(columns[i]), values[i]);
        });
    }
    // Reading back shows what the database really holds and ends the edit state, also when nothing
    // had changed.
    openTable();
    return true;
}

void TCompData::cancel()
{
    // Goes back to the values last read, without asking the database; a change made elsewhere
    // since then shows only after a refresh.
    loading_ = true;
    for (const Binding& b : bindings_)
        setBoxValue(b, stored_.value(b.column));
    loading_ = false;
    editing_ = false;
    updateNavigator();
}

// Reads the row again without losing typed text. A box that still matches the old stored_ takes
// the fresh value; one that differs is left alone. If currdecimal was read as 2, the operator
// typed 3 and the database now holds 0, the box keeps 3, while an untouched box would show 0.
void TCompData::refresh()
{
    QHash<QString, QVariant> fresh;
    int id = 0;
    readRow(fresh, id);
    loading_ = true;
    bool pending = false;
    for (const Binding& b : bindings_) {
        if (sameValue(b, stored_.value(b.column)))
            setBoxValue(b, fresh.value(b.column));
        else
            pending = true;
    }
    loading_ = false;
    // Replaced only after the loop, which needs the old values to recognise what was typed. From
    // here a post compares with the fresh row and audits its values as the old ones.
    stored_ = fresh;
    rowId_ = id;
    // An edit goes on if it was open or typed text remains, but not when the row has gone.
    editing_ = hasRow_ && (editing_ || pending);
    updateNavigator();
}

void TCompData::boxChanged()
{
    // The first change by the operator opens the edit state by itself, so the edit button need not
    // be pressed.
    if (loading_ || !hasRow_)
        return;
    if (!editing_) {
        editing_ = true;
        updateNavigator();
    }
}

void TCompData::updateNavigator()
{
    // The buttons follow hasRow_ and editing_ and nothing else, so this has to be called after
    // either changes. Refresh stays open even without a row, so that one added later can be
    // fetched.
    navEdit->setEnabled(hasRow_ && !editing_);
    navPost->setEnabled(editing_);
    navCancel->setEnabled(editing_);
    navRefresh->setEnabled(true);
}

// ---------------------------------------------------------------- fonts

void TCompData::fontBoxDblClick(int index)
{
    QFontDialog* dlg = fontDialog(index);
    if (!dlg)
        return;
    // An empty box leaves the dialog on the font it last showed, since the same dialog is used
    // again each time.
    const QString family = fontBox(index)->text().trimmed();
    if (!family.isEmpty())
        dlg->setCurrentFont(QFont(family));
    // OK alone stores nothing; only Apply does.
    dlg->exec();
}

void TCompData::fontApply(int index)
{
    QFontDialog* dlg = fontDialog(index);
    if (!dlg)
        return;
    // Asked here as well as in post, because Apply stores without passing through post or the edit
    // state.
    if (refusedBelowAdministrator())
        return;
    const QString column = QLatin1String(fontColumns[index - 1]);
    const QString family = dlg->currentFont().family();
    vdb::runInTransaction(operatorsConnection(), [&] {
        vdb::Query q(operatorsConnection());
        // The lock holds the row until the transaction ends, so nobody can change the font between
        // this read and the update, and the audit's old value is the one really replaced. stored_
        // would not do: it may be older than the row.
        q.add(QStringLiteral("select %1 from geninfo order by id limit 1 for update").arg(column));
        q.open();
        const QVariant before = q.eof() || q.field(0).isNull() ? QVariant() : QVariant(q.field(0).asString());
        q.close();
        q.clear();
        q.add(QStringLiteral("update geninfo set %1= :x1").arg(column));
        q.bind(QStringLiteral("x1"), family);
        q.exec();
        auditSetting(column, before, family);
    });
    // The font just applied is newer than anything typed into its box.
    loading_ = true;
    // Putting the old stored value back makes the box look untouched, so the refresh below fills
    // in the new font. With Tahoma stored, Ari typed and Amiri applied, the box goes to Tahoma and
    // then to Amiri; without this step Ari would stay as pending text. Other boxes keep what was
    // typed. The names are compared exactly, so fontColumns must be spelled as in the bindings.
    for (const Binding& b : bindings_)
        if (b.column == column)
            setBoxValue(b, stored_.value(column));
    loading_ = false;
    refresh();
}

// ---------------------------------------------------------------- pictures

void TCompData::btn2Click()
{
    if (!refusedBelowAdministrator())
        MF->upload_logopic();
}

void TCompData::btn3Click()
{
    if (!refusedBelowAdministrator())
        MF->upload_QRpic();
}

// ---------------------------------------------------------------- show, close

void TCompData::FormShow()
{
    // Runs at each showing, so a form opened again starts from the database and not from its
    // earlier contents.
    TMF::Guarded([this] { openTable(); });
}

void TCompData::FormClose(bool& allowFree)
{
    TMF::Guarded([&] {
        // A query shared through the main window, so it is cleared before use and closed on both
        // ways out.
        vdb::Query& q = MF->MyQuery7;
        q.clear();
        q.add(QStringLiteral("Select *  From geninfo"));
        q.open();
        // With no row the main window's settings are left as they were, and the form is not freed.
        if (q.isEmpty()) {
            q.close();
            vui::messageDlg(QStringLiteral("لا يوجد بيانات للشركة"), vui::MsgType::Error, vui::mbOK);
            allowFree = false;
            return;
        }
        // The settings come from the database rather than the boxes, so the session takes up what
        // was posted or applied and ignores typing that was not saved.
        MF->LoadCompanySettings(q, true);
        q.close();
    });
}
