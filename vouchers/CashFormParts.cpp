/*
 * Builds and fills the input boxes of cash vouchers and keeps amount, rate and equivalent in
 * agreement as the clerk leaves them. Codes, names and accounts sit in separate combo boxes
 * matched by row, so the loaders add one row to each list given and follow() moves them by index.
 * The loaders and amountLeft() read the connection or the operator's context through MF, which
 * must exist before they run. Typed amounts are read at zero to four places: typedAmount() turns
 * unreadable text into zero for display, while positiveAmountOrSay() refuses it for a save.
 */
#include "vouchers/CashFormParts.h"

#include "platform/db/Db.h"
#include "platform/ui/Boxes.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Form.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/Lookups.h"
#include "services/core/Pricing.h"
#include "shell/MF.h"
#include "shell/core/Lookups.h"
#include "shell/core/VoucherRows.h"
#include "vouchers/core/VoucherChanges.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QFocusEvent>
#include <QComboBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace vouchers::form {

using money::Amount;
using money::Rate;

bool readyToPrint(QComboBox* party, QLineEdit* amount, int paymentIndex, QComboBox* statement, QComboBox* bank,
                  bool methodChecks)
{
    struct Check {
        bool missing;
        const char* message;
        QWidget* focus;
    };
    // The whole table is evaluated first, then walked in order. `bank` is read only for
    // paymentIndex 1 with methodChecks on, so a reprint may pass none. The payment method has no
    // box to focus, so its message leaves the focus alone.
    const Check checks[] = {
        {party->currentText().isEmpty(), "الرجاء تحديد جهة الدفع", party},
        {amount->text().isEmpty(), "الرجاء تحديد المبلغ المدفوع", amount},
        {methodChecks && paymentIndex == -1, "الرجاء تحديد طريقة الدفع", nullptr},
        {statement->currentText().isEmpty(), "الرجاء تحديد البيــان", statement},
        {methodChecks && paymentIndex == 1 && bank->currentText().isEmpty(), "الرجاء تحديد اسم المصرف", bank},
    };
    for (const Check& c : checks) {
        if (!c.missing)
            continue;
        vui::messageDlg(QString::fromUtf8(c.message), vui::MsgType::Information, vui::mbOK);
        if (c.focus && vui::canFocus(c.focus))
            c.focus->setFocus();
        return false;
    }
    return true;
}

QComboBox* combo(QWidget* parent, const char* name, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    // By default Qt adds a typed text to an editable list on Enter; that extra row would put the
    // list out of step with its parallel lists.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QComboBox* nameList(QComboBox* box)
{
    // The maximum below is three times the size hint taken now, so call this before the list is
    // filled: long names already present would widen the hint and the limit with it.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMinimumContentsLength(16);
    box->setMaximumWidth(box->sizeHint().width() * 3);
    // Never narrower than that: the form's frame grows to its boxes' least.
    box->setSizePolicy(QSizePolicy::Minimum, box->sizePolicy().verticalPolicy());
    return box;
}

vui::DateEdit* documentDate(vui::DateEdit* box)
{
    box->setDocumentDate(true);
    return box;
}

void showKeptDate(QDateEdit* box, bool serverDayForAll)
{
    const core::Context& ctx = MF->context();
    // `serverDayForAll` outranks the administrator's right. A date he may choose is not touched
    // here, so the second call, before the save, does not undo his choice.
    const bool chosen = !serverDayForAll && ctx.rights.IsVantoroAdmin;
    if (!chosen)
        box->setDate(core::keptVoucherDate(ctx, QDate()));
    box->setEnabled(chosen);
    const QString today = QStringLiteral("يحفظ المستند بتاريخ اليوم");
    box->setToolTip(chosen            ? QString()
                    : serverDayForAll ? today
                                      : today + QStringLiteral("، ولا يغير تاريخه الا مدير النظام"));
}

QLineEdit* edit(QWidget* parent, const char* name, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    // Zero leaves Qt's own limit in place; handed to setMaxLength it would let nothing be typed.
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

QToolButton* tool(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    // A click leaves the focus in the box the clerk was filling, and Tab passes the button by.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption, bool checked)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setChecked(checked);
    return b;
}

void loadCurrencies(const CurrencyLists& l)
{
    const QList<QComboBox*> all{l.codes, l.names, l.minorNames, l.decimals, l.codesAgain, l.accountCodes,
                                l.accountDecimals};
    for (QComboBox* c : all)
        if (c)
            c->clear();
    // A list not given is skipped; the others get one row per currency, so row 2 is the same
    // currency in each of them.
    auto add = [](QComboBox* c, const QString& text) {
        if (c)
            c->addItem(text);
    };
    for (const lookups::Currency& c : lookups::currencies(MF->MyConnection1)) {
        const QString decimals = QString::number(c.decimals);
        add(l.codes, c.code);
        add(l.names, c.name);
        add(l.minorNames, c.minor);
        add(l.decimals, decimals);
        add(l.codesAgain, c.code);
        add(l.accountCodes, c.code);
        add(l.accountDecimals, decimals);
    }
}

void emptyBoxesExcept(QWidget* form, const QList<QWidget*>& keep)
{
    // findChildren also returns the line box inside an editable list. Its parent is checked so
    // that a kept list does not lose its text.
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
        if (!keep.contains(e) && !keep.contains(e->parentWidget()))
            e->clear();
    for (QComboBox* c : form->findChildren<QComboBox*>())
        if (!keep.contains(c)) {
            // This signals a change of index, so lists tied to this one by follow() go to no
            // choice as well. setEditText acts on editable lists only.
            c->setCurrentIndex(-1);
            c->setEditText(QString());
        }
}

void moveOnEnter(QWidget* from, QWidget* to)
{
    // `to` is tested when Enter is pressed, not now, so a box disabled meanwhile is not entered.
    // It must live as long as `from`.
    vui::onEnter(from, [to] {
        if (vui::canFocus(to))
            to->setFocus();
    });
}

void follow(QComboBox* from, const QList<QComboBox*>& others, bool& syncing)
{
    // The flag is held by reference and must outlive the connection. Lists that follow each other
    // share one flag: choosing row 3 in the names sets the codes to 3, and the codes' own handler
    // sees the flag and returns.
    vui::connect(from, &QComboBox::currentIndexChanged, from, [from, others, &syncing] {
        if (syncing)
            return;
        syncing = true;
        for (QComboBox* o : others)
            o->setCurrentIndex(from->currentIndex());
        syncing = false;
    });
}

void emptyAll(std::initializer_list<QComboBox*> boxes)
{
    for (QComboBox* b : boxes) {
        b->setCurrentIndex(-1);
        b->setEditText(QString());
    }
}

// The match is exact, case included: "usd" does not find "USD".
bool inList(const QComboBox* box) { return box->findText(box->currentText(), Qt::MatchExactly) >= 0; }

void chooseTyped(QComboBox* box)
{
    // A text that names no entry leaves the former index standing, so ask inList() when the
    // difference matters.
    const int typed = box->findText(box->currentText(), Qt::MatchExactly);
    if (typed >= 0 && typed != box->currentIndex())
        box->setCurrentIndex(typed);
}

namespace {

// The list drops as the clerk enters it. Entered by a click, it drops once
// the button is let go: dropped while it was still down, the release landed
// on the open list and closed it again (or chose the row under the pointer).
// A click on the arrow drops the list by itself and is left to it.
class DropWhenEntered : public QObject {
public:
    // The list owns this filter and deletes it with itself. The line box exists only once the list
    // is editable, so set that first or clicks on the text are not seen.
    explicit DropWhenEntered(QComboBox* list) : QObject(list), list_(list)
    {
        list->installEventFilter(this);
        if (list->lineEdit())
            list->lineEdit()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The line box of an editable list gets the clicks; the focus is
        // the list's.
        if (watched != list_ && event->type() != QEvent::MouseButtonRelease)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            const auto* focus = static_cast<QFocusEvent*>(event);
            // Focus given by the program ends here, with no drop and nothing left waiting.
            if (!vui::enteredByClerk(list_, focus))
                break;
            if (focus->reason() == Qt::MouseFocusReason)
                pending_ = true;
            else
                drop();
            break;
        }
        // Losing the focus between press and release cancels the drop that was waiting for the
        // release.
        case QEvent::FocusOut:
            pending_ = false;
            break;
        case QEvent::MouseButtonRelease:
            if (pending_) {
                pending_ = false;
                drop();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void drop()
    {
        // After a click on the arrow the list is already showing, and a second showPopup is not
        // wanted.
        if (list_->isEnabled() && !list_->view()->isVisible())
            list_->showPopup();
    }

    QComboBox* list_;
    // True from the click that entered the list until the button is released or the focus leaves.
    bool pending_ = false;
};

} // namespace

void dropDownWhenEntered(QComboBox* list)
{
    new DropWhenEntered(list);
}

void amountKeys(QLineEdit* box) { vui::applyKeyFilter(box, vui::KeyFilter::Decimal); }

void loadCashBoxes(QComboBox* numbers, QComboBox* names, QComboBox* currencies, const QString& right)
{
    const core::Context& ctx = MF->context();
    const QList<core::CasaBox> boxes = core::CasaBoxes(ctx, core::casaRightsUser(ctx), right);
    for (QComboBox* b : {numbers, names, currencies})
        if (b)
            b->clear();
    for (const core::CasaBox& box : boxes) {
        numbers->addItem(box.account);
        names->addItem(box.name);
        if (currencies)
            currencies->addItem(box.currency);
    }
    // Qt selects the first row when an empty list is filled. Without this reset the first cash box
    // would look chosen by the clerk.
    for (QComboBox* b : {numbers, names, currencies})
        if (b)
            b->setCurrentIndex(-1);
}

void loadPaymentMethods(QComboBox* types, QComboBox* names)
{
    vdb::Query q(MF->MyConnection1);
    q.setSql(QStringLiteral("Select PType, Pname from paymethods order by PType"));
    q.open();
    types->clear();
    names->clear();
    for (; !q.eof(); q.next()) {
        types->addItem(q.field(0).asString());
        names->addItem(q.field(1).asString());
    }
    // Reset after the filling for the same reason as the cash boxes: the first method must not
    // stand chosen.
    types->setCurrentIndex(-1);
    names->setCurrentIndex(-1);
}

void loadParties(PartyKind kind, QComboBox* codes, QComboBox* names, QComboBox* accounts,
                 const QString& withoutCustomer, PartyList list)
{
    const core::Context& ctx = MF->context();
    for (QComboBox* b : {codes, names, accounts})
        b->clear();
    vdb::Query q(MF->MyConnection1);
    switch (kind) {
    case PartyKind::Customer: {
        // Conditions are gathered first, so that "where" is written only when there is one and
        // "and" only between two.
        QStringList where;
        if (!withoutCustomer.isEmpty()) {
            where << QStringLiteral("agencyid <> :x1");
            q.bind(QStringLiteral("x1"), withoutCustomer);
        }
        if (list == PartyList::Payees) {
            where << QStringLiteral("agencyid <> '998899' and agencyid <> '778877' and comp_Status <> 1");
        }
        // In SQL a null fails `<>1` as well, so a customer whose flag is null would be hidden at
        // these levels too.
        if (ctx.operatorLevel < 2)
            where << QStringLiteral("isnotclient<>1");
        // The cast makes codes sort as numbers, 9 before 10; sorted as text, 10 would come first.
        q.add(QStringLiteral("Select cast(AgencyID as signed) as AgencyID, Agency, GenAccNo From agencies"));
        if (!where.isEmpty())
            q.add(QStringLiteral("where ") + where.join(QStringLiteral(" and ")));
        q.add(QStringLiteral("Order By AgencyID"));
        break;
    }
    case PartyKind::Vendor:
        q.add(QStringLiteral("Select cast(Code as signed) as Code, vendorname, glaccno From vendors"));
        if (list == PartyList::Payees)
            q.add(QStringLiteral("where inactive = 0"));
        q.add(QStringLiteral("order By Code"));
        break;
    case PartyKind::Other:
        // These accounts have no separate code, so the number fills both the codes and the
        // accounts. An empty prefix setting would make the pattern "%" and leave the list empty.
        q.setSql(QStringLiteral("Select ano, aname, ano From acclist where ano not like :x1 and ano not like :x2"));
        q.bind(QStringLiteral("x1"), ctx.settings.GenClientCode + QLatin1Char('%'));
        q.bind(QStringLiteral("x2"), ctx.settings.GenVendorCode + QLatin1Char('%'));
        break;
    }
    q.open();
    for (; !q.eof(); q.next()) {
        codes->addItem(q.field(0).asString());
        names->addItem(q.field(1).asString());
        // Trimmed because chooseText() looks for a trimmed text exactly; a padded entry would not
        // be found. No list is reset to -1 here, so a form that wants no party chosen empties them
        // afterwards.
        accounts->addItem(q.field(2).asString().trimmed());
    }
}

QStringList receiptStatements()
{
    return {QStringLiteral("سداد قيمة تذكرة"),     QStringLiteral("سداد قيمة حجز"),
            QStringLiteral("سداد قيمة تأمين صحي"), QStringLiteral("سداد قيمة ايجار سيارة"),
            QStringLiteral("سداد قيمة تأشيرة"),    QStringLiteral("دفعة على الحساب"),
            QStringLiteral("دفعة حسابات جارية")};
}

QStringList paymentStatements()
{
    return {QStringLiteral("سداد قيمة تذكرة"), QStringLiteral("دفعة على الحساب"), QStringLiteral("دفعة حسابات جارية")};
}

Amount typedAmount(const QLineEdit* box, int places)
{
    // Places outside the range are clamped, 6 to 4 and -1 to 0.
    return services::readAmount(box->text(), qBound(0, places, 4)).value_or(Amount());
}

std::optional<Amount> positiveAmountOrSay(QLineEdit* box, int places, const QString& message)
{
    const int p = qBound(0, places, 4);
    const QString text = box->text().trimmed();
    // Unlike typedAmount(), the optional keeps "no number" apart from zero, though both are
    // refused below with the same message.
    const std::optional<Amount> a = text.isEmpty() ? std::nullopt : services::readAmount(text, p);
    if (!a || *a <= Amount()) {
        vui::messageDlg(message, vui::MsgType::Error, vui::mbOK);
        if (vui::canFocus(box))
            box->setFocus();
        return std::nullopt;
    }
    return a;
}

Rate typedRate(const QLineEdit* box) { return Rate::parse(box->text().trimmed()).value_or(Rate()); }

void chooseText(QComboBox* box, const QString& text)
{
    const int i = box->findText(text.trimmed(), Qt::MatchExactly);
    // The index goes first: setting -1 blanks the line box, so the text has to be written after
    // it.
    box->setCurrentIndex(i);
    if (i < 0)
        box->setEditText(text.trimmed());
}

bool amountLeft(const AmountBoxes& b)
{
    if (b.amount->text().trimmed().isEmpty()) {
        b.amount->setText(QStringLiteral("0"));
        b.amountWords->clear();
        return false;
    }
    const int places = qBound(0, b.amountPlaces, 4);
    // Unreadable text counts as zero here: only the words are cleared, and the amount, rate and
    // equivalent stay as they were.
    if (typedAmount(b.amount, places).isZero()) {
        b.amountWords->clear();
        return false;
    }
    // The refusal does not end the method: the cleared rate falls into the empty-rate case below,
    // so the boxes finish at rate one with the local currency.
    if (!b.boxCurrency->currentText().isEmpty() && !inList(b.boxCurrency)) {
        vui::messageDlg(QStringLiteral("هذه العملة غير موجودة"), vui::MsgType::Error, vui::mbOK);
        emptyAll({b.boxCurrency, b.boxCurrencyCode});
        b.rate->clear();
    }
    const Amount amount = typedAmount(b.amount, places);
    b.amount->setText(amount.rounded(places).toString());
    if (b.rate->text().trimmed().isEmpty()) {
        b.rate->setText(kRateOne);
        chooseText(b.boxCurrency, MF->context().localCurrency);
    }
    // The rate is read after a missing one has been filled in. For example, 200 at 4.85 gives an
    // equivalent of 970.
    b.equivalent->setText(amount.times(typedRate(b.rate), qBound(0, b.equivalentPlaces, 4)).toString());
    return true;
}

bool equivalentTyped(QLineEdit* amount, int amountPlaces, QLineEdit* rate, QLineEdit* equivalent,
                     int equivalentPlaces)
{
    if (equivalent->text().trimmed().isEmpty() || amount->text().trimmed().isEmpty())
        return false;
    // This matters only for a zero amount; otherwise the rate is replaced just below.
    if (rate->text().trimmed().isEmpty())
        rate->setText(kRateOne);
    const int places = qBound(0, equivalentPlaces, 4);
    const Amount a = typedAmount(amount, amountPlaces), eq = typedAmount(equivalent, places);
    // A zero amount has no ratio to the equivalent. With 100 and 485 the rate becomes 4.85, the
    // factor amountLeft() multiplies by.
    if (!a.isZero())
        rate->setText(rateOf(a, eq).toString());
    equivalent->setText(eq.rounded(places).toString());
    return true;
}

} // namespace vouchers::form
