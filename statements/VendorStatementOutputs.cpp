// The vendor statement's actions on its lines and its outputs: the
// settlement of chosen lines, its undo and its reprint, the Arabic and
// English prints, the workbook, the deletion of a line and the opening of
// the document behind a line. The settlement forms stand above this folder
// and are opened by name.
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ShowOutcome.h"
#include "ledger/core/Settlements.h"
#include "services/ModifyUnitedform.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "shell/core/Numbers.h"
#include "statements/core/StatementActions.h"
#include "statements/VendorStatement.h"
#include "statements/core/Ledgers.h"
#include "vouchers/GLModifyRecepit.h"
#include "vouchers/Modifypaidout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// Needs DBGrid1 to exist already, since its double click is connected here. The handlers are
// reached through lambdas on this form, so a virtual one such as DBGrid1DblClick runs the derived
// version, while B3Click, which is not virtual, runs this class's.
void TVendorStatement::makeOutputs()
{
    B2 = makeButton("B2", QStringLiteral("طباعة"));
    BB2 = makeButton("BB2", QStringLiteral("Statement"));
    B4 = makeButton("B4", QStringLiteral("الى الاكسل"));
    B3 = makeButton("B3", QStringLiteral("تسوية"));
    // N8, N13 and N14 are only created and connected here; unlike N4Excel they are not added to
    // the form at this point and have no shortcut.
    N8 = new QAction(QStringLiteral("الغـــاء تسوية"), this);
    N8->setObjectName(QStringLiteral("N8"));
    N13 = new QAction(QStringLiteral("الغاء سجل"), this);
    N13->setObjectName(QStringLiteral("N13"));
    N14 = new QAction(QStringLiteral("عرض تسوية"), this);
    N14->setObjectName(QStringLiteral("N14"));
    // The export's hidden twin of B4 (N4 is the vendor search here).
    N4Excel = new QAction(QStringLiteral("الى الاكسل"), this);
    N4Excel->setObjectName(QStringLiteral("N4Excel"));
    N4Excel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    // The shortcut works while the focus is in this form or one of its children, such as the grid,
    // and not from another window.
    N4Excel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Qt fires an action's shortcut only once the action belongs to a widget; without this line
    // Ctrl+F12 would do nothing.
    addAction(N4Excel);
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(BB2, &QPushButton::clicked, this, [this] { BB2Click(); });
    vui::connect(B4, &QPushButton::clicked, this, [this] { B4Click(); });
    vui::connect(N4Excel, &QAction::triggered, this, [this] { B4Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    vui::connect(N8, &QAction::triggered, this, [this] { N8Click(); });
    vui::connect(N13, &QAction::triggered, this, [this] { N13Click(); });
    vui::connect(N14, &QAction::triggered, this, [this] { N14Click(); });
    vui::connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
}

// Gathers what the window shows at this moment for the prints and the workbook. Party, currency
// and dates come from the boxes, and the totals are the texts already displayed, not sums made
// again from the lines.
statements::ShownStatement TVendorStatement::shownStatement() const
{
    statements::ShownStatement s;
    // A pointer, not a copy: the result must be used before statement_ is read again and while the
    // form lives.
    s.statement = &statement_;
    s.rows = rows_;
    s.party.number = CB11->currentText().trimmed();
    s.party.name = CB22->currentText().trimmed();
    s.party.account = CB33->currentText().trimmed();
    s.party.email = CB44->currentText().trimmed();
    s.currency = XE7->currentText().trimmed().toUpper();
    s.from = DTP1->date();
    s.to = DTP2->date();
    s.view = views_.view();
    s.places = places_;
    s.opening = Before;
    // The boxes are crossed on purpose of the layout: L02 holds the debit, L01 the credit and L03
    // the closing balance.
    s.debit = L02->text();
    s.credit = L01->text();
    s.closing = L03->text();
    s.userSign = context().userSign;
    s.printedAt = context().workstationNow();
    return s;
}

const statements::Line* TVendorStatement::currentLine() const
{
    const int r = DBGrid1->currentRow();
    return r >= 0 && r < rows_.size() ? &statement_.lines[rows_[r]] : nullptr;
}

QList<int> TVendorStatement::selectedLines() const { return statements::selectedLines(DBGrid1, rows_); }

// Uses the request as the boxes stand now, and keeps status_ so that the filter still applies.
// N8Click and N13Click call it after a successful change. It is virtual because a derived
// statement may read its lines from another source.
void TVendorStatement::reread()
{
    if (CB33->currentText().trimmed().isEmpty())
        return;
    auto o = statements::computed(context(), statements::vendorLedger(), request());
    o.severity = core::Severity::Error;
    if (!vui::showOutcome(this, o))
        return;
    // Replaced only after a successful read, so a refusal leaves the old lines and rows_ matching
    // each other.
    statement_ = std::move(o.numbers);
    // Taken before the rows are rebuilt, then restored only if that row number still exists.
    const int row = DBGrid1->currentRow();
    statements::showStatusRows(DBGrid1, statement_, status_, rows_);
    if (row >= 0 && row < rows_.size())
        DBGrid1->setCurrentRow(row);
}

// Works on the unsettled lines the user selected. All are checked before any is handed over, so
// one settled line stops the whole action with nothing done.
void TVendorStatement::B3Click()
{
    if (rows_.isEmpty())
        return;
    const QList<int> chosen = selectedLines();
    if (chosen.isEmpty())
        return;
    for (int i : chosen)
        if (statement_.lines[i].settled) {
            vui::messageDlg(QStringLiteral("لا يمكن اختيار معاملة سبق فوترتها"), vui::MsgType::Error, vui::mbOK);
            return;
        }
    const core::Context& ctx = context();
    const QString account = CB33->currentText().trimmed();
    // The lines are handed over before the form is opened, because the form works from them.
    ledger::handLines(ctx, ledger::SettlementBook::Vendor,
                      statements::vendorHandedLines(statement_, chosen, account.toLongLong()));
    // The form totals the handed lines itself, from the ledger rows, in the
    // statement's currency.
    vui::Form* f = createForm(QStringLiteral("TvendorcompromiseFr"));
    if (!f)
        return;
    f->setProperty("CallerID", 1);
    // Called by name, as the form's class is not known here. The argument types must match the
    // method's declaration, and a mismatch shows only at run time.
    QMetaObject::invokeMethod(f, "openFromStatement", Q_ARG(QString, XE7->currentText().trimmed().toUpper()),
                              Q_ARG(QString, CB11->currentText().trimmed()),
                              Q_ARG(QString, CB22->currentText().trimmed()), Q_ARG(QString, account), Q_ARG(int, 1));
}

// Needs operator level 3 or higher and a settled current line, and asks for confirmation last, so
// the question appears only when the undo can be tried.
void TVendorStatement::N8Click()
{
    const core::Context& ctx = context();
    if (ctx.operatorLevel < 3) {
        vui::messageDlg(QString::fromUtf8(ledger::kNoLevel), vui::MsgType::Error, vui::mbOK);
        return;
    }
    const statements::Line* line = currentLine();
    if (!line)
        return;
    if (!line->settled) {
        vui::messageDlg(QString::fromUtf8(ledger::kNotSettled), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // The line's position is its distance from the start of the array; text() takes that position,
    // not the grid row.
    const int index = static_cast<int>(line - statement_.lines.constData());
    const QString number = statement_.text(index, QStringLiteral("compromise")).trimmed();
    if (vui::messageDlg(QStringLiteral("هل انت متأكد من الغاء عملية التسوية"), vui::MsgType::Confirmation,
                        vui::mbYesNo) != vui::mrYes)
        return;
    // The undo is given the settlement's number, not the line, so other lines of the same
    // settlement may change too. That is why the whole statement is read again on success.
    auto o = ledger::undoSettlement(ctx, ledger::SettlementBook::Vendor, number, CB22->currentText().trimmed(),
                                    places_);
    if (vui::showOutcome(this, o))
        reread();
}

void TVendorStatement::N14Click()
{
    const statements::Line* line = currentLine();
    if (!line)
        return;
    const int index = static_cast<int>(line - statement_.lines.constData());
    const QString number = statement_.text(index, QStringLiteral("compromise")).trimmed();
    // An empty number or "0" means the line has no settlement to open, and the click is ignored
    // without a message.
    if (number.isEmpty() || number == QLatin1String("0"))
        return;
    vui::Form* f = createForm(QStringLiteral("TReprintCompromise"));
    if (!f)
        return;
    QMetaObject::invokeMethod(f, "openSettlement", Q_ARG(QString, QStringLiteral("vendorstatment")),
                              Q_ARG(QString, XE7->currentText().trimmed().toUpper()),
                              Q_ARG(QString, core::sixDigits(number.toLongLong())));
}

// Prints the rows on show, so a status filter that leaves none also leaves nothing to print. The
// variant set by a derived shownStatement travels with the data.
void TVendorStatement::B2Click()
{
    if (rows_.isEmpty())
        return;
    print(statements::vendorArabicStatement(context(), shownStatement()));
}

void TVendorStatement::BB2Click()
{
    if (rows_.isEmpty())
        return;
    print(statements::vendorEnglishStatement(context(), shownStatement()));
}

void TVendorStatement::B4Click()
{
    // Tests the statement's lines, not rows_ as the prints do, so a filter that hides every line
    // does not stop the export.
    if (statement_.lines.isEmpty())
        return;
    // Taken once, so the rows and the sheet layout are built from the same variant.
    const statements::ShownStatement shown = shownStatement();
    exportRows(statements::vendorSheetRows(shown), statements::vendorSheet(shown.variant));
}

// Asks for more than the settlement's undo: level 3 or higher and also the right GenDeleteRecord.
// Level 3 without that right is refused, and so is level 2 with it.
void TVendorStatement::N13Click()
{
    const core::Context& ctx = context();
    if (ctx.operatorLevel <= 2 || !ctx.rights.GenDeleteRecord) {
        vui::messageDlg(QString::fromUtf8(statements::kNoLevel), vui::MsgType::Error, vui::mbOK);
        return;
    }
    const statements::Line* line = currentLine();
    if (!line)
        return;
    if (vui::messageDlg(QStringLiteral("هل انت متأكد من الغاء هذا السجل"), vui::MsgType::Confirmation, vui::mbYesNo)
        != vui::mrYes)
        return;
    const int index = static_cast<int>(line - statement_.lines.constData());
    // The line's values are gathered before the deletion. After reread the pointer `line` no
    // longer leads to valid data, so nothing below that call may use it.
    statements::VendorLineDelete d{line->sn, CB11->currentText().trimmed(),
                                   statement_.text(index, QStringLiteral("docno")), line->debit, line->credit,
                                   statement_.party, statement_.text(index, QStringLiteral("docno")), line->amount};
    auto o = statements::deleteVendorLine(ctx, d);
    if (!vui::showOutcome(this, o))
        return;
    reread();
    vui::showMessage(QStringLiteral("Ok"));
}

// Decides by the line's service and the main window's menu whether its document may be opened;
// openLineDocument itself checks no rights. When a menu item is disabled, the click does nothing
// and shows no message.
void TVendorStatement::DBGrid1DblClick()
{
    const statements::Line* line = currentLine();
    if (!line || !MF)
        return;
    const int index = static_cast<int>(line - statement_.lines.constData());
    auto allowed = [](std::initializer_list<const char*> items) { return menuItemsEnabled(items); };
    const core::Context& ctx = context();
    // Sold services are dealt with first and return, so codes 4 and 5 are compared only for the
    // rest. Service 4 then needs AA6, V3 and N18 enabled, service 5 needs N12 in place of N18.
    if (statements::isSoldService(ctx, line->service)) {
        if (allowed({"AA6", "V7", "N29"}))
            openLineDocument(index);
        return;
    }
    if (line->service == 4 && allowed({"AA6", "V3", "N18"}))
        openLineDocument(index);
    if (line->service == 5 && allowed({"AA6", "V3", "N12"}))
        openLineDocument(index);
}

// Stops at the first item that is disabled, and a missing main window counts as disabled. An empty
// list gives true.
bool TVendorStatement::menuItemsEnabled(std::initializer_list<const char*> items)
{
    for (const char* item : items)
        if (!MF || !MF->menuItemEnabled(QLatin1String(item)))
            return false;
    return true;
}

// Takes a position in statement_.lines, not a grid row, and leaves the check of rights to its
// caller.
void TVendorStatement::openLineDocument(int index)
{
    const statements::Line& line = statement_.lines[index];
    const QString docno = statement_.text(index, QStringLiteral("docno"));
    // Every service other than 4 and 5 is opened in the services' form, by document number and
    // status.
    if (line.service != 4 && line.service != 5) {
        auto* f = new TModifyUnitedform;
        ModifyUnitedform = f;
        f->Edit8->setText(docno);
        f->GenStatusin1 = line.status;
        f->CheckBox1->setChecked(true);
        f->CHB2->setChecked(true);
        f->showEmbedded();
        f->GenFlag = 1;
        // Runs last, once the number, the status, the two boxes and GenFlag are all set.
        f->BB1Click();
        return;
    }
    QString account;
    qint64 number = 0;
    // A voucher's document number carries both an account and a number. One that cannot be split
    // opens nothing.
    if (!statements::splitVoucherDocno(docno, account, number))
        return;
    // Office and currency come from the line itself, not from the boxes, and complete the key
    // together with the account and number. An office text that is not a number becomes 0.
    const int office = statement_.text(index, QStringLiteral("officeid")).toInt();
    const QString currency = statement_.text(index, QStringLiteral("xcurr"));
    if (line.service == 4)
        openReceipt(vouchers::ReceiptKey{office, currency, account, number});
    else
        openPayment(vouchers::PaymentKey{office, currency, account, number});
}
