/*
 * Builds the input boxes, grid columns, menus and labels the statement windows are put together
 * from, and turns what the operator picked into a `Request`. Lists that belong together are filled
 * in one order, so one index means the same entry in each of them; `PartyBoxes` and the hidden
 * lists of codes, decimals and branch numbers rest on this. `CustomerBoxes` joins the pieces:
 * make() creates and wires the boxes, fill() loads them and request() reads them, in that order.
 * Grid columns read the statement, the row list and the decimals through pointers while drawing,
 * so they show what those hold at that moment.
 */
#include "statements/StatementFormParts.h"

#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "refdata/core/Lookups.h"
#include "shell/core/AmountText.h"
#include "shell/ReportWindow.h"
#include "shell/core/Lookups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

#include <algorithm>

namespace statements {

QComboBox* listBox(QWidget* form, const char* name, bool editable)
{
    auto* box = new QComboBox(form);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    // Typed text must not become an entry of its own: an extra row here would put this list out of
    // step with the lists that share its index.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

View ViewButtons::view() const
{
    // Anything but a checked unsettled or settled button, even no checked button at all, reads as
    // the view of all lines.
    return unsettled->isChecked() ? View::Unsettled : settled->isChecked() ? View::Settled : View::All;
}

ViewButtons makeViews(QWidget* form, const QString& unsettled, const QString& settled)
{
    auto make = [form](const char* name, const QString& caption) {
        auto* rb = new QRadioButton(caption, form);
        rb->setObjectName(QLatin1String(name));
        return rb;
    };
    // The order here is that of the struct's fields (all, unsettled, settled), not that of the
    // object names. Sharing one parent makes Qt keep the three exclusive.
    ViewButtons v{make("RB2", QStringLiteral("عرض الكل")), make("RB1", unsettled), make("RB3", settled)};
    v.all->setChecked(true);
    return v;
}

AirlineBoxes makeAirlineBoxes(QWidget* form, const std::function<const core::Context&()>& context)
{
    AirlineBoxes b{new QLineEdit(form), new QLineEdit(form)};
    b.number->setObjectName(QStringLiteral("Edit1"));
    b.number->setMaxLength(3);
    b.number->setMaximumWidth(50);
    b.name->setObjectName(QStringLiteral("E2"));
    b.name->setReadOnly(true);
    // The handler copies `b`, two pointers, because the local struct is gone when it runs. It also
    // asks `context` for the context at each exit instead of keeping the one of the moment the
    // boxes were made.
    vui::onExit(b.number, [b, context] {
        if (!b.number->text().trimmed().isEmpty())
            b.name->setText(airlineName(context(), b.number->text()));
    });
    return b;
}

void fillBranches(const core::Context& ctx, QComboBox* names, QComboBox* numbers)
{
    names->clear();
    numbers->clear();
    // Both lists grow in the same loop, so row i of the names and row i of the numbers are one
    // branch. Skipping an entry in one of them would pair names with wrong numbers.
    for (const lookups::Branch& b : lookups::branches(ctx.operators())) {
        names->addItem(b.bname);
        numbers->addItem(QString::number(b.bid));
    }
    // Qt puts an empty combo box on its first item as soon as one is added; without this reset a
    // branch would look chosen right after filling.
    names->setCurrentIndex(-1);
    vui::connect(names, qOverload<int>(&QComboBox::currentIndexChanged), numbers,
                 [numbers](int i) { numbers->setCurrentIndex(i); });
}

// Works in two steps: a code that is not listed is reported and both boxes are emptied, with
// `places` left as it was; any other text moves the twin and updates `places`. An empty box is not
// an error: it finds no row, so the twin goes to none and `places` keeps its value.
void leaveCurrency(QComboBox* codes, QComboBox* decimals, int& places)
{
    const QString code = codes->currentText().trimmed();
    // MatchFixedString ignores case, so "usd" finds "USD"; the last line of the method then shows
    // it in capitals.
    if (!code.isEmpty() && codes->findText(code, Qt::MatchFixedString) < 0) {
        vui::messageDlg(QStringLiteral("هذه العملة غير موجودة"), vui::MsgType::Error, vui::mbOK);
        codes->setCurrentIndex(-1);
        codes->setEditText(QString());
        decimals->setCurrentIndex(-1);
        return;
    }
    decimals->setCurrentIndex(codes->findText(code, Qt::MatchFixedString));
    places = decimalsOf(codes, decimals, places);
    codes->setEditText(code.toUpper());
}

bool deleteLineAsked(QWidget* form, const core::Context& ctx, ledger::SettlementBook book, qint64 sn,
                     const ledger::ShownLine& shown, const QString& operation, const QString& details,
                     const QString& more1)
{
    // Closing the question or any answer but Yes leaves before the ledger is touched.
    if (vui::messageDlg(QStringLiteral("هل انت متأكد من الغاء هذا السجل"), vui::MsgType::Warning, vui::mbYesNo) !=
        vui::mrYes)
        return false;
    auto o = ledger::deleteLedgerLine(ctx, book, sn, shown, operation, details, more1);
    return vui::showOutcome(form, o);
}

// Translates a grid row into a statement index through `rows`: with `rows` holding 2, 5, 9, grid
// row 1 answers 5. The range test covers a grid without a current row, where Qt gives -1, and a
// row beyond the list.
int currentLine(const vui::RowGrid* grid, const QVector<int>& rows)
{
    const int r = grid->currentIndex().row();
    return r >= 0 && r < rows.size() ? rows[r] : -1;
}

QList<int> selectedLines(const vui::RowGrid* grid, const QVector<int>& rows)
{
    QList<int> out;
    for (int r : grid->selectedRowNumbers())
        if (r < rows.size())
            out << rows[r];
    return out;
}

// `rows` is replaced before the model is reset, since columns made over the same vector look their
// line up in it as soon as the grid redraws. With no matching line the current row becomes -1.
void showStatusRows(vui::RowGrid* grid, const Statement& s, const QString& status, QVector<int>& rows)
{
    rows = linesWithStatus(s, status);
    grid->gridModel()->reset(static_cast<int>(rows.size()));
    grid->setCurrentRow(static_cast<int>(rows.size()) - 1);
}

StatusMenu addStatusMenu(QWidget* form, QMenu* popup, QAction* before,
                              const QList<std::pair<QString, const char*>>& items,
                              const std::function<void(const QString& code)>& pick)
{
    auto* menu = new QMenu(QStringLiteral("الحالة"), form);
    StatusMenu out{popup->insertMenu(before, menu), {}};
    out.menu->setObjectName(QStringLiteral("N1"));
    for (const auto& [code, name] : items) {
        QAction* item = menu->addAction(code);
        item->setObjectName(QLatin1String(name));
        // The code is copied into the handler, as the `items` list belongs to the caller and may
        // be gone when the item is clicked. The form is the connection's context, so the handler
        // ends with it.
        vui::connect(item, &QAction::triggered, form, [pick, code] { pick(code); });
        out.items.append(item);
    }
    return out;
}

// Boxes have to be added before fill(), which is what loads them. The handler keeps `this`, so the
// object must stay at its address while the boxes live. `activated` fires for the operator's
// choice and not for setCurrentIndex(), so moving the other boxes doesn't come back here.
void PartyBoxes::add(QComboBox* box, Part part)
{
    boxes_.append({box, part});
    QObject::connect(box, qOverload<int>(&QComboBox::activated), box, [this](int i) { select(i); });
}

void PartyBoxes::fill(const QList<PartyEntry>& parties)
{
    parties_ = parties;
    // While `moving_` is set, select() returns at once, so nothing that reacts to the clearing and
    // adding can change the choice halfway through.
    moving_ = true;
    for (const auto& [box, part] : boxes_) {
        box->clear();
        for (const PartyEntry& p : parties_)
            box->addItem(p.*part);
        box->setCurrentIndex(-1);
    }
    moving_ = false;
    index_ = -1;
}

// Compares the trimmed value, case included, with the part as stored, and takes the first match
// when several parties share it. An empty value would match the first party whose part is blank,
// which is why the callers in `CustomerBoxes` test for empty text first. No match clears the
// choice in every box.
int PartyBoxes::selectBy(Part part, const QString& value)
{
    int found = -1;
    for (int i = 0; i < parties_.size(); ++i)
        if (parties_[i].*part == value.trimmed()) {
            found = i;
            break;
        }
    select(found);
    return found;
}

void PartyBoxes::select(int index)
{
    if (moving_)
        return;
    moving_ = true;
    // Everything out of range becomes -1, so `index_` is either a valid position in `parties_` or
    // none; chosen() relies on that.
    index_ = index >= 0 && index < parties_.size() ? index : -1;
    for (const auto& [box, part] : boxes_) {
        box->setCurrentIndex(index_);
        // An editable box can hold typed text that is no entry, so its text is emptied as well
        // when nobody is chosen.
        if (index_ < 0 && box->isEditable())
            box->setEditText(QString());
        box->setToolTip(index_ >= 0 ? parties_[index_].account : QString());
    }
    moving_ = false;
}

// The pointer goes into `parties_`, so it holds until the next fill() replaces the list.
const PartyEntry* PartyBoxes::chosen() const { return index_ >= 0 ? &parties_[index_] : nullptr; }

void fillCurrencies(const core::Context& ctx, QComboBox* codes, QComboBox* decimals)
{
    codes->clear();
    decimals->clear();
    for (const lookups::Currency& c : lookups::currencies(ctx.company())) {
        codes->addItem(c.code);
        decimals->addItem(QString::number(c.decimals));
    }
    // When the local currency is missing from the table both lists stand on none, yet an editable
    // box still shows its code as text.
    const int local = codes->findText(ctx.localCurrency);
    codes->setCurrentIndex(local);
    decimals->setCurrentIndex(local);
    if (local < 0 && codes->isEditable())
        codes->setEditText(ctx.localCurrency);
}

// Looks the row up by the text in the box and not by its current index, because the operator may
// have typed the code. For "usd" found at row 2 it reads row 2 of the decimals. A code not listed,
// a missing twin row or an entry that is no number gives `fallback`; a number is kept between 0
// and `money::kMaxPlaces`.
int decimalsOf(QComboBox* codes, QComboBox* decimals, int fallback)
{
    const int i = codes->findText(codes->currentText().trimmed(), Qt::MatchFixedString);
    if (i < 0 || i >= decimals->count())
        return fallback;
    bool ok = false;
    const int n = decimals->itemText(i).toInt(&ok);
    return ok ? std::clamp(n, 0, money::kMaxPlaces) : fallback;
}

QString shownAmount(const Amount& value, int places) { return money::shown(value, places, money::Shown::Plain); }

QList<vui::RowGridModel::Column> statementColumns(const QList<ColumnSpec>& specs, const Statement* s,
                                                  const QVector<int>* rows, const int* places)
{
    using Column = vui::RowGridModel::Column;
    QList<Column> out;
    for (const ColumnSpec& spec : specs) {
        const QString name = QLatin1String(spec.name);
        // `s`, `rows` and `places` are kept as pointers inside each column, so all three must
        // outlive the grid's model. In return a new statement, filter or currency needs no new
        // columns.
        auto line = [s, rows](int r) -> const Line& { return s->lines[(*rows)[r]]; };
        auto figure = [&](Amount Line::*member, QColor colour = {}) {
            Column c(name, spec.caption, [line, member, places](int r) { return shownAmount(line(r).*member, *places); },
                     true);
            c.colour = colour;
            return c;
        };
        // Names are compared in lower case. One that matches none of the cases is read as a text
        // column of the statement under its given spelling.
        const QString n = name.toLower();
        if (n == QLatin1String("debit"))
            out.append(figure(&Line::debit, QColor(Qt::red)));
        else if (n == QLatin1String("credit"))
            out.append(figure(&Line::shownCredit, QColor(Qt::darkCyan)));
        else if (n == QLatin1String("balance"))
            out.append(figure(&Line::balance));
        else if (n == QLatin1String("amount"))
            out.append(figure(&Line::amount));
        else if (n == QLatin1String("xrate"))
            out.append(Column(name, spec.caption, [line](int r) { return line(r).rate.toString(); }, true));
        else if (n == QLatin1String("xdate"))
            out.append(Column(name, spec.caption, [line](int r) { return vui::formatDate(line(r).date); }));
        else if (n == QLatin1String("sn"))
            out.append(Column(name, spec.caption, [line](int r) { return QString::number(line(r).sn); }));
        else if (n == QLatin1String("servname"))
            out.append(Column(name, spec.caption, [line](int r) { return line(r).serviceName; }));
        else if (n == QLatin1String("status"))
            out.append(Column(name, spec.caption, [line](int r) { return line(r).status; }));
        else if (n == QLatin1String("applyx") || n == QLatin1String("applied"))
            out.append(Column::ticks(name, spec.caption, [line](int r) { return line(r).settled; }));
        else
            out.append(Column(name, spec.caption, [s, rows, name](int r) { return s->text((*rows)[r], name); }));
    }
    return out;
}

QVector<int> linesWithStatus(const Statement& s, const QString& status)
{
    QVector<int> out;
    out.reserve(s.lines.size());
    for (int i = 0; i < s.lines.size(); ++i)
        if (status.isEmpty() || s.lines[i].status == status)
            out.append(i);
    return out;
}

vui::RowGridModel::RowKind lineKind(const Statement& s, int line, const QString& flagColumn)
{
    using Kind = vui::RowGridModel::RowKind;
    // Settled is tested first, so a line that is both settled and flagged is drawn as settled. An
    // empty `flagColumn` switches the flag test off.
    if (s.lines[line].settled)
        return Kind::Marked;
    if (!flagColumn.isEmpty() && s.text(line, flagColumn).trimmed() == QLatin1String("1"))
        return Kind::Flagged;
    return Kind::Plain;
}

QCheckBox* tickBox(QWidget* form, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, form);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLabel* captionLabel(QWidget* form, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, form);
    l->setObjectName(QLatin1String(name));
    return l;
}

QHBoxLayout* periodAndPartyRow(QWidget* form, QWidget* from, QWidget* to, const QList<QWidget*>& currency,
                               QWidget* number, QWidget* name, const QList<QWidget*>& after)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("من"), form));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("الى"), form));
    row->addWidget(to);
    for (QWidget* w : currency)
        row->addWidget(w);
    row->addWidget(number);
    row->addWidget(new QLabel(QStringLiteral("اسم الجهة"), form));
    row->addWidget(name, 1);
    for (QWidget* w : after)
        row->addWidget(w);
    return row;
}

QLabel* figureLabel(QWidget* form, const char* name, const QColor& colour)
{
    QLabel* l = captionLabel(form, name, QStringLiteral("0.000"));
    l->setFrameShape(QFrame::Box);
    l->setMinimumWidth(110);
    // AlignAbsolute keeps the figure on the right edge in a right-to-left window, where Qt would
    // otherwise mirror the alignment; the left-to-right direction keeps a minus sign in front of
    // its number.
    l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    l->setLayoutDirection(Qt::LeftToRight);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

} // namespace statements

namespace statements {

// Call it once, before fill(). The handlers keep `this`, so the struct must not be moved or copied
// away afterwards.
void CustomerBoxes::make(QWidget* form, const std::function<const core::Context&()>& context)
{
    auto tick = [form](const char* objectName, const QString& caption) {
        auto* box = new QCheckBox(caption, form);
        box->setObjectName(QLatin1String(objectName));
        return box;
    };
    from = reportui::dateBox(form, "DTP1");
    to = reportui::dateBox(form, "DTP2");
    currencyTick = tick("CheckBox3", QStringLiteral("العملة"));
    // Ticked before the handler below is connected, so this first tick neither moves the focus nor
    // touches the currency list.
    currencyTick->setChecked(true);
    currency = listBox(form, "ComboBox1");
    decimals = listBox(form, "cbbXE73", false);
    number = listBox(form, "CB2");
    vui::allowDigitsOnly(number);
    name = listBox(form, "CB1");
    name->setMinimumWidth(220);
    account = listBox(form, "CB3", false);
    phone = listBox(form, "CB4");
    email = listBox(form, "CB5");
    serviceTick = tick("CB44", QStringLiteral("الخدمة"));
    service = listBox(form, "ComboBox2", false);
    serviceCode = listBox(form, "ComboBox3", false);
    branchTick = tick("CheckBox2", QStringLiteral("الفرع"));
    branch = listBox(form, "CB66", false);
    branchNumber = listBox(form, "CB77", false);
    airlineTick = tick("CheckBox1", QStringLiteral("الخطوط"));
    airline = makeAirlineBoxes(form, context);
    // These four are kept for their index and are filled like the visible lists; request() reads
    // the service code and the branch number from them.
    for (QWidget* hidden : std::initializer_list<QWidget*>{decimals, account, serviceCode, branchNumber})
        hidden->hide();

    parties.add(number, &PartyEntry::number);
    parties.add(name, &PartyEntry::name);
    parties.add(account, &PartyEntry::account);
    parties.add(phone, &PartyEntry::phone);
    parties.add(email, &PartyEntry::email);

    vui::connect(currencyTick, &QCheckBox::toggled, form, [this](bool on) {
        if (!on) {
            currency->setCurrentIndex(-1);
            currency->setEditText(QString());
        }
        currency->setEnabled(on);
        if (on)
            currency->setFocus();
    });
    vui::connect(currency, qOverload<int>(&QComboBox::activated), form, [this](int i) { decimals->setCurrentIndex(i); });
    // Unlike the currency's `activated`, currentIndexChanged also fires when the program moves the
    // list, so the reset to none in fill() takes the code list with it.
    vui::connect(service, qOverload<int>(&QComboBox::currentIndexChanged), form,
                 [this](int i) { serviceCode->setCurrentIndex(i); });
    vui::onExit(number, [this] {
        if (!number->currentText().trimmed().isEmpty())
            parties.selectBy(&PartyEntry::number, number->currentText());
    });
    // Whichever of these boxes is left, leaveName() looks at the name box.
    for (QComboBox* box : {name, account, phone, email})
        vui::onExit(box, [this] { leaveName(); });
    vui::connect(airlineTick, &QCheckBox::toggled, form, [this](bool on) {
        if (on)
            airline.number->setFocus();
    });
    vui::onEnter(from, [this] { to->setFocus(); });
    vui::onEnter(to, [this] { currency->setFocus(); });
    vui::onEnter(currency, [this] { number->setFocus(); });
    vui::onEnter(number, [this] { name->setFocus(); });
}

QList<PartyEntry> CustomerBoxes::fill(const core::Context& ctx)
{
    QList<PartyEntry> list = customers(ctx);
    parties.fill(list);
    fillBranches(ctx, branch, branchNumber);
    service->clear();
    serviceCode->clear();
    for (const ServiceEntry& s : customerServices(ctx)) {
        service->addItem(s.name);
        serviceCode->addItem(QString::number(s.code));
    }
    service->setCurrentIndex(-1);
    fillCurrencies(ctx, currency, decimals);
    return list;
}

void CustomerBoxes::leaveName()
{
    const QString typed = name->currentText().trimmed();
    if (typed.isEmpty())
        return;
    if (name->findText(typed, Qt::MatchExactly) >= 0) {
        parties.selectBy(&PartyEntry::name, typed);
        return;
    }
    vui::messageDlg(QStringLiteral("لا توجد جهة بهذا الاسم"), vui::MsgType::Error, vui::mbOK);
    parties.select(-1);
}

// A filter counts when its tick is on and its boxes hold something; otherwise the field keeps its
// default. With no customer chosen the party is empty.
Request CustomerBoxes::request(View view) const
{
    Request r;
    r.party = parties.chosen() ? parties.chosen()->number : QString();
    r.currency = currencyTick->isChecked() ? currency->currentText().trimmed().toUpper() : QString();
    r.from = from->date();
    r.to = to->date();
    r.view = view;
    if (serviceTick->isChecked() && !service->currentText().isEmpty() && serviceCode->currentIndex() >= 0)
        r.filters.services = {serviceCode->currentText().toInt()};
    // The visible name is tested as well as the hidden index: an empty name means that no branch
    // was picked, even if the number list stands on an entry.
    if (branchTick->isChecked() && !branch->currentText().isEmpty() && branchNumber->currentIndex() >= 0)
        r.filters.branch = branchNumber->currentText().toInt();
    // Passing through a number drops leading zeros, so "057" filters on "57". A number with no
    // name beside it adds no filter.
    if (airlineTick->isChecked() && !airline.name->text().isEmpty())
        r.filters.airline = QString::number(airline.number->text().trimmed().toInt());
    return r;
}

TSender::TDoneCallBack mailOutcome(std::function<void()> sent)
{
    return [sent = std::move(sent)](const TSendResult& r) {
        if (!r.sent)
            vui::reportError(r.message, QStringLiteral("mail"));
        else if (sent)
            sent();
    };
}

} // namespace statements
