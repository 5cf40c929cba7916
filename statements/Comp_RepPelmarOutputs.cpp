// The outputs of the installation-172 customer statement: its prints, its
// workbook, its PDF and its mail, each over what the last Show left. The
// Arabic print, the statement report and the PDF first bring the customer's
// stored balances up to date and show the statement again, so that what
// they print is what the ledger now keeps.
#include "statements/Comp_RepPelmar.h"

#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/MF.h"
#include "statements/StatementFormParts.h"
#include "statements/core/StatementOutputs.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using statements::PartyEntry;

// Creates the preview's mail action, owned by the window. printReport hands it to the preview, so
// this has to run before the first report.
void TComp_RepPelmar::makeOutputs()
{
    previewMail = new QAction(QStringLiteral("بريد الكتروني"), this);
    previewMail->setObjectName(QStringLiteral("previewMail"));
    vui::connect(previewMail, &QAction::triggered, this, [this] { previewMailClick(); });
}

// Merges two sources: the entry picked from the list gives the fields that have no box here, and
// the five box texts then overwrite theirs. With no pick, chosen() is null and only the typed
// texts fill the party.
PartyEntry TComp_RepPelmar::shownParty() const
{
    PartyEntry p;
    if (const PartyEntry* chosen = boxes_.parties.chosen())
        p = *chosen;
    p.number = CB2->currentText().trimmed();
    p.name = CB1->currentText().trimmed();
    p.account = CB3->currentText().trimmed();
    p.phone = CB4->currentText().trimmed();
    p.email = CB5->currentText().trimmed();
    return p;
}

statements::ShownStatement TComp_RepPelmar::shownStatement() const
{
    statements::ShownStatement s;
    // Only a pointer to the window's statement_, with no copy of the lines, so the result must not
    // outlive the window.
    s.statement = &statement_;
    s.rows = rows_;
    s.party = shownParty();
    s.currency = ComboBox1->currentText().trimmed().toUpper();
    s.from = DTP1->date();
    s.to = DTP2->date();
    s.view = views_.view();
    s.places = places_;
    // A foreign Show puts the previous balance under L02.
    s.opening = localShown_ ? Before : L02->text();
    // The labels change meaning with the currency: after a foreign Show L02 is the previous
    // balance, so opening and debit then carry the same text.
    s.debit = L02->text();
    s.credit = L01->text();
    s.closing = L03->text();
    s.userSign = context().userSign;
    s.printedAt = context().workstationNow();
    s.variant = statements::Variant::Pelmar;
    return s;
}

void TComp_RepPelmar::printArabic()
{
    if (CB2->currentText().trimmed().isEmpty() || !customerChosen())
        return;
    // shownStatement reads the rows and labels that the Show fills, so the order is repair, Show,
    // collect. Collecting earlier would print the figures from before the repair.
    Correct_CA_Balance_Adj(CB2->currentText().trimmed());
    BitBtn5Click();
    print(statements::customerArabicStatement(context(), shownStatement()));
}

void TComp_RepPelmar::printEnglish()
{
    // No repair and no new Show here: the print takes the rows as they stand, with the status
    // filter applied.
    if (rows_.isEmpty())
        return;
    print(statements::customerEnglishStatement(context(), shownStatement()));
}

void TComp_RepPelmar::printByRegistration()
{
    const QString currency = ComboBox1->currentText().trimmed().toUpper();
    // The summary is for foreign currencies, so the local one stops here; an empty currency box
    // differs from it and goes on.
    if (CB1->currentText().trimmed().isEmpty() || currency == context().localCurrency)
        return;
    const statements::ShownStatement s = shownStatement();
    // The summary stands in the grid's place until the next Show.
    statement_ = {};
    rows_.clear();
    DBGrid1->gridModel()->reset(0);
    if (const auto summary = statements::registrationSummaryOf(context(), s))
        print(*summary);
}

void TComp_RepPelmar::printReport()
{
    if (CB2->currentText().trimmed().isEmpty() || !customerChosen())
        return;
    Correct_CA_Balance_Adj(CB2->currentText().trimmed());
    BitBtn5Click();
    vrep::preview(vrep::render(statements::pelmarStatementReport(context(), shownStatement())), this, {previewMail});
}

void TComp_RepPelmar::previewMailClick()
{
    // Runs from the open preview and collects the statement from the window again at the click. MF
    // must exist because the operator's mail record is built from it.
    if (CB2->currentText().trimmed().isEmpty() || !MF)
        return;
    auto o = statements::mailPreviewedPelmarStatement(context(), OperatorMailRecord(*MF), shownStatement(),
                                                      desktopFolder, this,
                                                      [this](TSender* s, const QString& m) { CallBack(s, m); },
                                                      statements::mailOutcome());
    // The outcome's numbers field carries the file name here; after a failure FullFileName keeps
    // its earlier value.
    if (vui::showOutcome(this, o))
        FullFileName = o.numbers;
}

void TComp_RepPelmar::exportSheet()
{
    if (rows_.isEmpty())
        return;
    exportRows(statements::customerSheetRows(shownStatement()), statements::customerSheet(statements::Variant::Pelmar));
}

void TComp_RepPelmar::savePdf()
{
    if (CB2->currentText().trimmed().isEmpty() || !customerChosen())
        return;
    // Cleared first so that a failed export leaves no name from an earlier file. The folder is
    // named after the workstation's day, so 9 March 2025 gives 20250309.
    FullFileName.clear();
    GenFolderName = context().workstationNow().date().toString(QStringLiteral("yyyyMMdd"));
    statements::CustomerStatementPdf request{shownParty(), ComboBox1->currentText().trimmed().toUpper(),
                                             DTP1->date(), DTP2->date(), views_.view(), context().userSign,
                                             statements::Variant::Pelmar};
    auto o = statements::exportCustomerStatementPdf(context(), request, desktopFolder);
    if (!vui::showOutcome(this, o))
        return;
    FullFileName = o.numbers;
    // The export works from the request's party, currency and dates, not from the shown rows, so
    // the Show can come afterwards, and it runs only on success.
    BitBtn5Click();
}

void TComp_RepPelmar::mailReminder()
{
    if (CB5->currentText().trimmed().isEmpty()) {
        vui::messageDlg(statements::noEmailMessage(CB1->currentText()), vui::MsgType::Error, vui::mbOK);
        return;
    }
    if (!customerChosen() || !MF)
        return;
    FullFileName.clear();
    GenFolderName = context().workstationNow().date().toString(QStringLiteral("yyyyMMdd"));
    // Once the server has taken the mail, the window shows the statement it
    // carries; a mail that failed leaves the window as the clerk had it.
    QPointer<TComp_RepPelmar> self(this);
    auto o = statements::mailPelmarStatement(
        context(), OperatorMailRecord(*MF), shownParty(), ComboBox1->currentText(), views_.view(), desktopFolder,
        this, [this](TSender* s, const QString& m) { CallBack(s, m); }, statements::mailOutcome([self] {
            // The pointer turns null if the window is destroyed before the outcome arrives, and
            // then nothing is touched.
            if (!self)
                return;
            // Both dates go in before the Show, which takes its period from them.
            self->DTP1->setDate(statements::kPelmarReminderFrom);
            self->DTP2->setDate(reportui::today());
            self->BitBtn5Click();
        }));
    if (!vui::showOutcome(this, o))
        return;
    FullFileName = o.numbers;
}

void TComp_RepPelmar::CallBack(TSender*, const QString& AMessage) { mmo1.append(AMessage); }
