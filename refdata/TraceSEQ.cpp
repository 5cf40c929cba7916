/*
 * Lists the audit rows of a single operation in a form opened from another form's row. The static
 * opener makes the form, ties its life to the owner, loads the rows and only then shows it; the
 * grid's captions and column order come from the audit trail viewer's helpers.
 */
#include "refdata/TraceSEQ.h"

#include "platform/ui/Grid.h"
#include "refdata/TraceOp.h"
#include "refdata/core/AuditTrail.h"
#include "shell/MF.h"

#include <QVBoxLayout>

#include <stdexcept>

vui::FormRef<TTraceSEQ> TraceSEQ;

TTraceSEQ::TTraceSEQ(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("TraceSEQ"));
    setWindowTitle(QStringLiteral("تتبع حركة عملية..."));
    // Closing hides the form; its owner frees it.
    setFreeOnClose(false);
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1);
    audittrail::setupGrid(DBGrid1);
}

TTraceSEQ::~TTraceSEQ() = default;

void TTraceSEQ::DisplaySEQ(qint64 Seqsn)
{
    if (Seqsn == 0)
        return;
    vdb::Query q(companyConnection());
    audittrail::openOperation(q, Seqsn);
    DBGrid1->reload(q);
    audittrail::arrangeGrid(DBGrid1);
}

TTraceSEQ* TTraceSEQ::openFor(QWidget* owner, qint64 Seqsn)
{
    if (Seqsn == 0)
        return nullptr;
    auto* form = new TTraceSEQ;
    // The owner frees the form with itself, wherever the main window put it.
    if (owner)
        QObject::connect(owner, &QObject::destroyed, form, [form] { form->deleteLater(); });
    // The global reference follows the form opened last; earlier ones stay tied to their own
    // owners.
    TraceSEQ = form;
    form->DisplaySEQ(Seqsn);
    form->showEmbedded();
    return form;
}
