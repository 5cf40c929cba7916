// The customer statement's outputs: the statement report with its preview,
// PDF and mail, the Arabic and English printouts, the summary by
// registration number and the workbook.
#include "platform/report/Output.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ShowOutcome.h"
#include "shell/MF.h"
#include "statements/Comp_Rep.h"
#include "statements/StatementFormParts.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using statements::PartyEntry;

// Builds the output buttons and actions and ties them to their handlers. Nothing is read from the
// statement here; the handlers take the lines and box texts as they stand at the click.
// BitBtn7Click later hands previewMail to the preview window, which is why that action must exist
// before a report can be shown.
void TComp_Rep::makeOutputs()
{
    BitBtn7 = makeButton("BitBtn7", QStringLiteral("طباعة"));
    BitBtn4 = makeButton("BitBtn4", QStringLiteral("بريد الكتروني"));
    BitBtn6 = makeButton("BitBtn6", QStringLiteral("Statement"));
    auto action = [this](const char* name, const QString& caption) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    SavetoPDF1 = action("SavetoPDF1", QStringLiteral("Print"));
    N21 = action("N21", QStringLiteral("تحميعي"));
    N4 = action("N4", QStringLiteral("الى الاكسل"));
    // A short cut answers only when its action belongs to a widget, so N4 is added to the window
    // itself. The context lets Ctrl+F12 work with the focus in a child such as the grid, without
    // reaching into other windows.
    N4->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    N4->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(N4);
    previewMail = action("previewMail", QStringLiteral("بريد الكتروني"));
    vui::connect(BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
    vui::connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    vui::connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
    vui::connect(SavetoPDF1, &QAction::triggered, this, [this] { SavetoPDF1Click(); });
    vui::connect(N21, &QAction::triggered, this, [this] { N21Click(); });
    vui::connect(N4, &QAction::triggered, this, [this] { N4Click(); });
    vui::connect(previewMail, &QAction::triggered, this, [this] { previewMailClick(); });
}

// The entry chosen in the customer list wins over the box texts. Without one, the trimmed texts
// make up the entry, so its number or e-mail can be empty; callers that need them test first.
PartyEntry TComp_Rep::typedParty() const
{
    if (const PartyEntry* p = parties_.chosen())
        return *p;
    PartyEntry p;
    p.number = CB2->currentText().trimmed();
    p.name = CB1->currentText().trimmed();
    p.account = CB3->currentText().trimmed();
    p.phone = CB4->currentText().trimmed();
    p.email = CB5->currentText().trimmed();
    return p;
}

statements::ShownStatement TComp_Rep::shownStatement() const
{
    statements::ShownStatement s;
    // A pointer to the window's own statement, not a copy: what is filled here must be used before
    // the window goes or statement_ is replaced. The rows below are copied and index into that
    // statement.
    s.statement = &statement_;
    s.rows = rows_;
    s.party = typedParty();
    s.currency = ComboBox1->currentText().trimmed().toUpper();
    s.from = DTP1->date();
    s.to = DTP2->date();
    s.view = views_.view();
    s.places = places_;
    // The figures are taken as the texts on screen, so a printout repeats the window's rounding
    // and is not worked out a second time.
    s.opening = lblOpenBalance->text();
    s.debit = L02->text();
    s.credit = L01->text();
    s.closing = L03->text();
    s.userSign = context().userSign;
    s.printedAt = context().workstationNow();
    return s;
}

vrep::Document TComp_Rep::statementDocument() const
{
    // The lines the grid shows, in its order, with the opening of the show.
    statements::Statement shown = statement_;
    shown.lines.clear();
    for (int r : rows_)
        shown.lines.append(statement_.lines[r]);
    statements::CustomerStatementPdf request;
    request.party = typedParty();
    request.currency = ComboBox1->currentText().trimmed().toUpper();
    request.from = DTP1->date();
    request.to = DTP2->date();
    request.userSign = context().userSign;
    return vrep::render(
        statements::customerStatementReport(context(), request, shown, statements::companyLogo(context())));
}

void TComp_Rep::BitBtn7Click()
{
    if (CB2->currentText().trimmed().isEmpty())
        return;
    // The answer is not tested: when no entry is chosen, typedParty falls back on the box texts,
    // and the number was found to be filled above.
    customerChosen();
    vrep::preview(statementDocument(), this, {previewMail});
}

void TComp_Rep::previewMailClick()
{
    // MF is tested because the operator's mail record is built from *MF below.
    if (CB2->currentText().trimmed().isEmpty() || !MF)
        return;
    customerChosen();
    statements::ShownStatement shown = shownStatement();
    if (!shownAny_)
        shown.statement = nullptr;  // nothing on screen: nothing to mail
    auto o = statements::mailPreviewedCustomerStatement(
        context(), OperatorMailRecord(*MF), shown, statementDocument(), desktopFolder, this,
        [this](TSender* s, const QString& m) { CallBack(s, m); }, statements::mailOutcome());
    vui::showOutcome(this, o);
}

void TComp_Rep::SaveRepAsPDF(const PartyEntry& party, const QString& xcurr, const QDate& D1, const QDate& D2)
{
    if (party.number.trimmed().isEmpty())
        return;
    // Cleared before the export, so that a failed one leaves an empty name and not the path of an
    // earlier PDF.
    FullFileName.clear();
    GenFolderName = context().workstationNow().date().toString(QStringLiteral("yyyyMMdd"));
    statements::CustomerStatementPdf request{party, xcurr.trimmed().toUpper(), D1, D2, views_.view(),
                                             context().userSign};
    auto o = statements::exportCustomerStatementPdf(context(), request, desktopFolder);
    if (!vui::showOutcome(this, o))
        return;
    // Reached after a successful outcome, whose value is here the path of the written file.
    FullFileName = o.numbers;
}

// Mails the statement from 1 January of the current year up to today, whatever period the date
// boxes show. The customer needs an e-mail, which is reported when absent, and a number, without
// which the method ends silently.
void TComp_Rep::BitBtn4Click()
{
    customerChosen();
    const PartyEntry party = typedParty();
    if (party.email.isEmpty()) {
        vui::messageDlg(statements::noEmailMessage(CB1->currentText()), vui::MsgType::Error, vui::mbOK);
        return;
    }
    if (party.number.isEmpty() || !MF)
        return;
    const QDate today = reportui::today();
    statements::CustomerStatementPdf request{party, ComboBox1->currentText().trimmed().toUpper(),
                                             QDate(today.year(), 1, 1), today, views_.view(), context().userSign};
    FullFileName.clear();
    GenFolderName = context().workstationNow().date().toString(QStringLiteral("yyyyMMdd"));
    // Once the server has taken the mail, the window shows the period it
    // carries; a mail that failed leaves the window as the clerk had it.
    QPointer<TComp_Rep> self(this);
    auto o = statements::mailCustomerStatement(
        context(), OperatorMailRecord(*MF), request, desktopFolder, this,
        [this](TSender* s, const QString& m) { CallBack(s, m); }, statements::mailOutcome([self, request] {
            // The mail can be answered after the window was closed; the QPointer is null by then,
            // and there is nothing left to show.
            if (!self)
                return;
            // Both dates go in before the show, so that the lines on screen cover the period that
            // was mailed.
            self->DTP1->setDate(request.from);
            self->DTP2->setDate(request.to);
            self->btn1Click();
        }));
    if (!vui::showOutcome(this, o))
        return;
    FullFileName = o.numbers;
}

// The sender is ignored. Texts are added at the end, so the status lines of several mails follow
// one another in mmo1.
void TComp_Rep::CallBack(TSender*, const QString& AMessage) { mmo1.append(AMessage); }

void TComp_Rep::SavetoPDF1Click()
{
    if (!CB2->currentText().trimmed().isEmpty())
        BitBtn2Click();
}

void TComp_Rep::BitBtn2Click()
{
    if (CB2->currentText().trimmed().isEmpty())
        return;
    // Shows the computed statement anew, so the printout does not carry lines left from a
    // stored-balance show or from other box contents.
    btn1Click();
    if (!parties_.chosen())
        return;
    print(statements::customerArabicStatement(context(), shownStatement()));
}

// Prints what is on screen without a new show, unlike BitBtn2Click; with no shown row there is
// nothing to print.
void TComp_Rep::BitBtn6Click()
{
    if (rows_.isEmpty())
        return;
    print(statements::customerEnglishStatement(context(), shownStatement()));
}

void TComp_Rep::N21Click()
{
    const QString currency = ComboBox1->currentText().trimmed().toUpper();
    if (CB1->currentText().trimmed().isEmpty() || currency == context().localCurrency)
        return;
    // Taken before the reset below, while rows_ and the figures still describe the statement on
    // screen.
    statements::ShownStatement s = shownStatement();
    s.party.number = CB2->currentText();
    s.party.name = CB1->currentText();
    // The summary stands in the grid's place until the next show.
    statement_ = {};
    // From here until the next show, previewMailClick passes no statement, and BitBtn6Click and
    // N4Click return at their test of rows_.
    shownAny_ = false;
    rows_.clear();
    DBGrid1->gridModel()->reset(0);
    // The summary is optional; when none comes back, nothing is printed and the grid stays empty.
    if (const auto summary = statements::registrationSummaryOf(context(), s))
        print(*summary);
}

// The sheet is made from the shown rows, so a status filter narrows the workbook as it narrows the
// grid.
void TComp_Rep::N4Click()
{
    if (rows_.isEmpty())
        return;
    exportRows(statements::customerSheetRows(shownStatement()), statements::customerSheet());
}
