// The issue form's ticket texts: the paste of a ticket display or an e-mail
// receipt (BB1Click) and the loading of a sold ticket when the status box
// is left with an exchange, void or refund (E4Exit). The readers and the
// sold-ticket look-up are the services core's, shared with the
// registration form.
#include "tickets/Unitedform2.h"

#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "services/core/SoldTicket.h"
#include "services/core/TicketPaste.h"
#include "services/core/TicketReaders.h"
#include "shell/MF.h"
#include "tickets/core/IssuePricing.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The form has been emptied by then: the message says only why.
const QString kUnreadable = QStringLiteral("لا يمكن قراءة النص الملصوق: ");
const QString kNotSold = QStringLiteral("لا توجد تذكرة مباعة بهذا الرقم");

// The issue form's name of each box a reading fills (the readers name the
// registration form's boxes); the staff sign is left aside, this form
// looks up no issuing staff.
const QHash<QString, QString>& issueBoxNames()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> n{{"dtp1", "DTP1"},    {"cbbstatus", "E4"},      {"edtcarrier", "Edit3"},
                                  {"edtdocno", "E3"},  {"edtrefno", "E10"},      {"cbbpaxgae", "E5"},
                                  {"edtPaxname", "E6"}, {"edtdescription", "E9"}, {"CE1", "CE1"},
                                  {"cbbxcurr", "E8"},  {"EE8", "EE8"},           {"AdvEdit1", "AdvEdit1"},
                                  {"CE14", "CE14"},    {"xe4", "xe4"},           {"xe6", "xe6"}};
        for (int k = 1; k <= 12; ++k)
            n.insert(QStringLiteral("xR%1").arg(k), QStringLiteral("xR%1").arg(k));
        return n;
    }();
    return names;
}

// Selects the entry of `text` in `key` and the same position in its twins;
// none when the text is not in the list.
void selectAt(QComboBox* key, const QString& text, std::initializer_list<QComboBox*> twins)
{
    const int at = key->findText(text);
    key->setCurrentIndex(at);
    if (at < 0)
        key->setEditText(text);
    for (QComboBox* t : twins) {
        t->setCurrentIndex(at);
        if (at < 0)
            t->setEditText(QString());
    }
}

void showList(QComboBox* box, const QString& text)
{
    const int at = box->findText(text, Qt::MatchFixedString);
    if (at >= 0)
        box->setCurrentIndex(at);
    else
        box->setEditText(text);
}

} // namespace

void TUnitedform2::BB1Click()
{
    B2Click();
    {
        const QSignalBlocker quiet(E2);
        E2->setCurrentIndex(E2->count() ? 0 : -1);
        E22->setCurrentIndex(E22->count() ? 0 : -1);
    }
    // Every paste reads the clipboard afresh: an empty clipboard or a text
    // of no known layout fills nothing, never the previous ticket again.
    const QString text = QApplication::clipboard()->text();
    Memo1->setPlainText(text);
    const tickets::TicketReading reading = tickets::readIssueTicketText(text);
    const QString why = reading ? tickets::missingForPaste(*reading.fields) : reading.problem;
    if (!why.isEmpty()) {
        vui::messageDlg(kUnreadable + why, vui::MsgType::Warning, vui::mbOK);
        return;
    }
    const tickets::TicketFields& f = *reading.fields;
    const QString zeroText = zero();
    const int places = money::placesOf(zeroText);
    for (const tickets::BoxFill& b : tickets::pasteBoxes(f, places)) {
        const QString name = issueBoxNames().value(b.box);
        QWidget* box = name.isEmpty() ? nullptr : findChild<QWidget*>(name);
        if (!box)
            continue;
        if (auto* date = qobject_cast<vui::DateEdit*>(box)) {
            date->setDate(QDate::fromString(b.text, QStringLiteral("dd/MM/yyyy")));
        } else if (auto* list = qobject_cast<QComboBox*>(box)) {
            if (b.fill == tickets::Fill::ListItem)
                list->setCurrentIndex(list->findText(b.text, Qt::MatchFixedString));
            else
                list->setEditText(b.text);
        } else if (auto* edit = qobject_cast<QLineEdit*>(box)) {
            edit->setText(b.text);
        }
    }
    AdvEdit1Exit();
    CE6->setText(CE3->text());
    XE8->setCurrentIndex(XE8->count() ? 0 : -1);
    XE8Exit();
    xcb1->setCurrentIndex(xcb1->count() ? 0 : -1);
    xcb3->setCurrentIndex(xcb3->count() ? 0 : -1);
    clearParty({EE1, EE2, EE3, EE4});
    // The vendor is the one that carries the issuing agent's IATA number.
    if (const auto vendor = tickets::vendorByIata(mainContext(), f.xIATANo))
        selectAt(CB3, vendor->glAccount, {CB1, CB2});
    else
        clearParty({CB1, CB2, CB3});
    // No customer is chosen yet, so none of its commission; the vendor's
    // special commission on the carrier, or none.
    const tickets::ShownCommissions pasted = tickets::pastedVendorCommission(
        services::carrierCommission(mainContext(), CB3->currentText(), Edit3->text()), places);
    prices_->setMode(services::PricingPanel::CustomerDiscount, pasted.customerMode);
    CE13->setText(pasted.vendor.format(zeroText));
    prices_->setMode(services::PricingPanel::VendorDiscount, *pasted.vendorMode);
    calOp();
    Edit5->setFocus();
}

void TUnitedform2::E4Exit()
{
    E4->setEditText(E4->currentText().trimmed().toUpper());
    const QString status = E4->currentText();
    if (status != QLatin1String("NW") && !E22->currentText().isEmpty() && !E3->text().trimmed().isEmpty()) {
        const QString zeroText = zero();
        const std::optional<services::SoldTicket> sold =
            // Another carrier may have issued a ticket of the same number:
            // with a carrier typed, that carrier's sale is the one.
            services::findSoldTicket(mainContext(), E3->text(), Edit3->text(), !Edit3->text().trimmed().isEmpty(),
                                     money::placesOf(zeroText));
        auto amount = [&](const money::Amount& a) { return a.format(zeroText); };
        if (!sold) {
            vui::messageDlg(kNotSold, vui::MsgType::Warning, vui::mbOK);
        } else {
            const services::SoldTicket& s = *sold;
            selectAt(EE3, s.customerAccount, {EE1, EE2, EE4});
            showList(E5, s.paxAge);
            E6->setText(s.paxName);
            E10->setText(s.refNo);
            E7->setText(s.remarks);
            showList(Edit5, s.staffSign);
            for (int k = 0; k < 12; ++k)
                xR[k]->setEditText(s.route[size_t(k)]);
            CE1->setText(amount(s.baseFare));
            CE14->setText(amount(s.vendorTaxes));
            if (s.from == services::SoldTicket::From::History) {
                // The history keeps one tax figure; it is copied as it
                // stands, without pricing.
                xe4->setText(amount(s.vendorTaxes));
                xe6->setText(amount(s.vendorTaxes));
                E9->setText(routeText());
            } else {
                selectAt(CB3, s.vendorAccount, {CB1, CB2});
                {
                    const QSignalBlocker quiet(E2);
                    const int kind = E22->findText(s.serviceCode);
                    E22->setCurrentIndex(kind);
                    E2->setCurrentIndex(kind);
                }
                if (s.from_.isValid())
                    DTP2->setDate(s.from_);
                if (s.to.isValid())
                    DTP3->setDate(s.to);
                E9->setText(s.description);
                showList(E8, s.purchaseCurrency);
                CE13->setText(amount(s.vendorDiscount));
                prices_->setMode(services::PricingPanel::VendorDiscount,
                                 s.vendorDiscountPercent ? services::Mode::Percent : services::Mode::Fixed);
                CE33->setText(amount(s.vendorDiscountAmount));
                CE4->setText(amount(s.companyExtra));
                prices_->setMode(services::PricingPanel::CustomerExtra,
                                 s.companyExtraPercent ? services::Mode::Percent : services::Mode::Fixed);
                Edit1->setText(amount(s.companyExtraAmount));
                showList(XE8, s.saleCurrency);
                Edit4->setText(s.saleRate.toString());
                CE17->setText(amount(s.netDue));
                xe1->setText(amount(s.wv));
                xe2->setText(amount(s.yr));
                xe3->setText(amount(s.yq));
                xe4->setText(amount(s.xt));
                xe5->setText(amount(s.ly));
                FullTaxcalc();
                calOp();
            }
        }
    }
    // A void is worth nothing, whatever the sold ticket was.
    if (status == QLatin1String("VO"))
        prices_->zero(zero());
}
