/*
 * Shows one bank record at a time in plain boxes, with a navigator to move, insert, edit, post,
 * cancel and delete. ids_ holds the keys in order, current_ is the position in it or -1 for none,
 * and state_ tells browsing from editing and inserting. setTable must come before openTable, which
 * reads the keys; showRecord then reads the record itself. Writing goes through the bankdetails
 * functions, and a refused write is handled in refusedAndShown. Moving away from a changed record
 * posts it first.
 */
#include "refdata/Bankdetails.h"

#include "platform/db/Db.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/core/BankDetails.h"
#include "shell/MF.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TBankdetails> Bankdetails;

namespace {

// The order of these lists ties the form together: caption i labels column i, DBEdits[i] shows it,
// and the values are handed over for saving in the same order.
const QStringList& kColumns = bankdetails::columns();
const QStringList& kCaptions = bankdetails::captions();

vdb::Connection& company()
{
    return companyConnection();
}

} // namespace

TBankdetails::TBankdetails(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Bankdetails"));
    setWindowTitle(QStringLiteral("البيانات المصرفية"));
    setLeftToRight();
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    for (int i = 0; i < kColumns.size(); ++i) {
        auto* label = new QLabel(kCaptions[i], this);
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("DBEdit%1").arg(i + 1));
        box->setMinimumWidth(320);
        grid->addWidget(label, i, 0);
        grid->addWidget(box, i, 1);
        DBEdits << box;
        // Typing into a record starts its edit, as a data-bound box does.
        vui::connect(box, &QLineEdit::textEdited, this, [this] {
            // textEdited comes from the user's typing and not from setText, so filling the boxes
            // in showRecord does not start an edit. Without a current record there is nothing to
            // edit, hence the second condition.
            if (state_ == State::Browse && current_ >= 0)
                edit();
        });
    }
    // Enter walks the boxes in a ring: with three boxes it goes 0, 1, 2 and back to 0. It does not
    // post.
    for (int i = 0; i < DBEdits.size(); ++i) {
        QLineEdit* next = i + 1 < DBEdits.size() ? DBEdits[i + 1] : DBEdits[0];
        vui::onEnter(DBEdits[i], [next] { next->setFocus(); });
    }

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // A navigator reads first to last from left to right, as everywhere.
    DBNavigator1->setLayoutDirection(Qt::LeftToRight);
    auto* nav = new QHBoxLayout(DBNavigator1);
    const auto navButton = [this, nav](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, DBNavigator1);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        nav->addWidget(b);
        return b;
    };
    NavFirst = navButton("NavFirst", QStringLiteral("|<"), QStringLiteral("First record"));
    NavPrior = navButton("NavPrior", QStringLiteral("<"), QStringLiteral("Prior record"));
    NavNext = navButton("NavNext", QStringLiteral(">"), QStringLiteral("Next record"));
    NavLast = navButton("NavLast", QStringLiteral(">|"), QStringLiteral("Last record"));
    NavInsert = navButton("NavInsert", QStringLiteral("+"), QStringLiteral("Insert record"));
    NavDelete = navButton("NavDelete", QStringLiteral("-"), QStringLiteral("Delete record"));
    NavEdit = navButton("NavEdit", QStringLiteral("^"), QStringLiteral("Edit record"));
    NavPost = navButton("NavPost", QStringLiteral("✓"), QStringLiteral("Post edit"));
    NavCancel = navButton("NavCancel", QStringLiteral("✗"), QStringLiteral("Cancel edit"));
    NavRefresh = navButton("NavRefresh", QStringLiteral("↻"), QStringLiteral("Refresh data"));
    nav->addStretch();
    layout->addWidget(DBNavigator1);
    layout->addStretch();

    vui::connect(NavFirst, &QPushButton::clicked, this, [this] { first(); });
    vui::connect(NavPrior, &QPushButton::clicked, this, [this] { prior(); });
    vui::connect(NavNext, &QPushButton::clicked, this, [this] { next(); });
    vui::connect(NavLast, &QPushButton::clicked, this, [this] { last(); });
    vui::connect(NavInsert, &QPushButton::clicked, this, [this] { insertRecord(); });
    vui::connect(NavDelete, &QPushButton::clicked, this, [this] { deleteRecord(); });
    vui::connect(NavEdit, &QPushButton::clicked, this, [this] { edit(); });
    vui::connect(NavPost, &QPushButton::clicked, this, [this] { post(); });
    vui::connect(NavCancel, &QPushButton::clicked, this, [this] { cancel(); });
    vui::connect(NavRefresh, &QPushButton::clicked, this, [this] { openTable(); });
    // Sets the buttons and boxes for a form whose table has not been read yet.
    updateButtons();
}

TBankdetails::~TBankdetails() = default;

// The name becomes part of the SQL text, because a table name cannot be bound as a parameter.
// Hence the strict form: "bank_1" passes, while "1bank", "a b" and an empty name throw, and the
// earlier name is kept. Nothing is read here; openTable does that.
void TBankdetails::setTable(const QString& table)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(table).hasMatch())
        throw std::invalid_argument("a table name is a plain name");
    table_ = table;
}

// Reads the keys again and returns to browsing. Changes not yet posted are dropped, as the boxes
// are filled from the table afterwards.
void TBankdetails::openTable()
{
    if (table_.isEmpty())
        return;
    // The key is remembered and not the position, since rows may have come or gone. With keys 3,
    // 7, 9 and 7 current, a reload giving 3, 5, 7, 9 moves current_ from 1 to 2; if 7 is gone, the
    // first record is shown.
    const qint64 keep = current_ >= 0 ? ids_.value(current_) : 0;
    ids_.clear();
    vdb::Query q(company());
    q.add(QStringLiteral("select id from %1 order by id").arg(table_));
    q.open();
    for (; !q.eof(); q.next())
        ids_ << q.field(0).asInt64();
    state_ = State::Browse;
    const int again = static_cast<int>(ids_.indexOf(keep));
    current_ = ids_.isEmpty() ? -1 : again >= 0 ? again : 0;
    showRecord();
}

// Fills the boxes from the stored row, overwriting what they held. If there is no current record,
// or the row has vanished since the keys were read, the boxes come out empty.
void TBankdetails::showRecord()
{
    loading_ = true;
    QStringList values;
    if (current_ >= 0) {
        // Titles may repeat: the record is found by its key.
        vdb::Query q(company());
        q.add(QStringLiteral("select %1 from %2 where id = :x1").arg(kColumns.join(QStringLiteral(", ")), table_));
        q.bind(QStringLiteral("x1"), ids_[current_]);
        q.open();
        for (int i = 0; i < kColumns.size(); ++i)
            values << (q.eof() ? QString() : q.field(i).asString());
    }
    for (int i = 0; i < DBEdits.size(); ++i)
        DBEdits[i]->setText(values.value(i));
    loading_ = false;
    updateButtons();
}

// Works everything out from state_, current_ and ids_, so it has to run after a change to one of
// them. With three records and current_ at 2, Next and Last are off because 2 + 1 is not below 3.
void TBankdetails::updateButtons()
{
    const bool browsing = state_ == State::Browse;
    const bool any = current_ >= 0;
    NavFirst->setEnabled(browsing && current_ > 0);
    NavPrior->setEnabled(browsing && current_ > 0);
    NavNext->setEnabled(browsing && any && current_ + 1 < ids_.size());
    NavLast->setEnabled(browsing && any && current_ + 1 < ids_.size());
    NavInsert->setEnabled(browsing);
    NavDelete->setEnabled(browsing && any);
    NavEdit->setEnabled(browsing && any);
    NavPost->setEnabled(!browsing);
    NavCancel->setEnabled(!browsing);
    // An empty table shows its boxes read-only until the navigator inserts.
    for (QLineEdit* box : DBEdits)
        box->setReadOnly(browsing && !any);
}

void TBankdetails::moveTo(int index)
{
    if (ids_.isEmpty())
        return;
    // Pending changes are posted before leaving the record; if that is refused, the move is given
    // up.
    if (state_ != State::Browse && !post())
        return;
    // The bounds let prior and next pass current_ - 1 or + 1 unchecked: with four records, -1
    // becomes 0 and 4 becomes 3.
    current_ = qBound(0, index, static_cast<int>(ids_.size()) - 1);
    showRecord();
}

void TBankdetails::first() { moveTo(0); }
void TBankdetails::prior() { moveTo(current_ - 1); }
void TBankdetails::next() { moveTo(current_ + 1); }
void TBankdetails::last() { moveTo(static_cast<int>(ids_.size()) - 1); }

// Starts an empty record after posting pending changes. current_ stays on the old record, so
// cancel can return to it. No row exists in the table until post.
void TBankdetails::insertRecord()
{
    if (table_.isEmpty())
        return;
    if (state_ != State::Browse && !post())
        return;
    state_ = State::Insert;
    loading_ = true;
    for (QLineEdit* box : DBEdits)
        box->clear();
    loading_ = false;
    updateButtons();
    DBEdits[0]->setFocus();
}

// Changes just the state; the boxes already show the record.
void TBankdetails::edit()
{
    if (current_ < 0 || state_ != State::Browse)
        return;
    state_ = State::Edit;
    updateButtons();
}

// A template because adding and modifying may return different outcome types. It returns true when
// the write was refused, and the caller must then stop. After NotFound the keys are read again,
// since the list still names a record that is gone; for TooLong the state is left alone so that
// post can be tried again.
template <class Outcome>
bool TBankdetails::refusedAndShown(Outcome& r)
{
    if (vui::showOutcome(this, r))
        return false;
    // Refused for who he is: what he typed is dropped, the record shows
    // what is stored. A value too long stays for him to shorten.
    if (r.template reasonAs<bankdetails::Refusal>() != bankdetails::Refusal::TooLong) {
        state_ = State::Browse;
        if (r.template reasonAs<bankdetails::Refusal>() == bankdetails::Refusal::NotFound)
            openTable();
        else
            showRecord();
    }
    return true;
}

// Returns true when there was nothing to save or the save succeeded, and false when it was
// refused. moveTo and insertRecord rely on this to decide whether they may leave the record.
bool TBankdetails::post()
{
    if (state_ == State::Browse || table_.isEmpty())
        return true;
    QStringList values;
    for (QLineEdit* box : DBEdits)
        values << box->text();
    const core::Context& ctx = mainContext();
    if (state_ == State::Insert) {
        auto r = bankdetails::add(ctx, values);
        if (refusedAndShown(r))
            return false;
        // The new key is appended without reading the table again, and current_ moves to it,
        // because showRecord below finds the record through ids_[current_].
        ids_ << r.numbers;
        current_ = static_cast<int>(ids_.size()) - 1;
    } else {
        auto r = bankdetails::modify(ctx, ids_[current_], values);
        if (refusedAndShown(r))
            return false;
    }
    state_ = State::Browse;
    showRecord();
    return true;
}

// After an insert this returns to the record shown before it, because current_ was not moved.
void TBankdetails::cancel()
{
    if (state_ == State::Browse)
        return;
    state_ = State::Browse;
    showRecord();
}

void TBankdetails::deleteRecord()
{
    if (current_ < 0 || state_ != State::Browse || table_.isEmpty())
        return;
    const core::Context& ctx = mainContext();
    // Refused before he is asked whether he is sure.
    if (!bankdetails::mayChange(ctx)) {
        vui::messageDlg(bankdetails::refusal(), vui::MsgType::Error, vui::mbOK);
        return;
    }
    if (vui::messageDlg(QStringLiteral("هل انت متأكد من اجراء عملية الحذف ؟"), vui::MsgType::Confirmation,
                        vui::mbOK | vui::mbCancel)
        != vui::mrOk)
        return;
    // The key leaves ids_ only after the removal has succeeded, so a refusal keeps the record on
    // screen.
    auto r = bankdetails::remove(ctx, ids_[current_]);
    if (!vui::showOutcome(this, r))
        return;
    ids_.removeAt(current_);
    // The same position now holds the following record. When the last of three is deleted,
    // position 2 becomes 1; when none is left, -1 empties the boxes and makes them read-only.
    current_ = ids_.isEmpty() ? -1 : qMin(current_, static_cast<int>(ids_.size()) - 1);
    showRecord();
}
