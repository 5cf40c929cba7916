/*
 * Passes a gathered ticket to the shared service save and renames the box in its answer to this
 * form's own. saveIssue sets the issue form's flags and attaches the register row as a callback;
 * onIssueForm then wraps the outcome.
 */
#include "tickets/core/IssueSave.h"

#include "shell/core/FaultHook.h"
#include "shell/core/RowWriters.h"
#include "tickets/core/IssuePricing.h"

#include <QHash>

namespace tickets {

QString issueBoxName(const QString& serviceBox)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("dtp1"), QStringLiteral("DTP1")},
        {QStringLiteral("edtcarrier"), QStringLiteral("Edit3")},
        {QStringLiteral("edtdocno"), QStringLiteral("E3")},
        {QStringLiteral("cbbstatus"), QStringLiteral("E4")},
        {QStringLiteral("cbbpaxgae"), QStringLiteral("E5")},
        {QStringLiteral("edtPaxname"), QStringLiteral("E6")},
        {QStringLiteral("cbbxcurr"), QStringLiteral("E8")},
        {QStringLiteral("cbbusersign"), QStringLiteral("Edit5")},
    };
    // A name not in the table, an empty one included, comes back unchanged.
    return names.value(serviceBox, serviceBox);
}

namespace {

services::SaveOutcome onIssueForm(services::SaveOutcome r)
{
    r.focus = issueBoxName(r.focus);
    if (r.asking()) {
        // Answering can bring another refusal or question, so each later outcome is translated
        // too.
        auto then = r.continuation;
        r.continuation = [then](bool yes) { return onIssueForm(then(yes)); };
    }
    return r;
}

} // namespace

services::SaveOutcome saveIssue(const core::Context& ctx, services::NewService ticket)
{
    ticket.issueForm = true;
    // Only this flag is taken from the issue form's reading; the status stays as gathered.
    ticket.pricing.modifyForm = issuePricingInput(ticket.pricing).modifyForm;
    const QString serviceName = ticket.serviceName, staff = ticket.staffSign.trimmed();
    const QString vendor = ticket.vendorAccount.trimmed(), customer = ticket.customerAccount.trimmed();
    const QString code = QString::number(ticket.serviceCode);
    // Captures by value, so the callback can outlive this call; the TR number comes from the saved
    // service.
    ticket.alsoWrite = [=](const core::Context& c, const services::SavedService& saved) {
        core::faultPoint("trlist");
        core::AddTRList(c, c.workstationNow(), QString::number(saved.tr), serviceName, staff, vendor, customer,
                        code);
    };
    return onIssueForm(services::saveNewService(ctx, ticket));
}

} // namespace tickets
