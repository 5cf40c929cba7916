/*
 * Keeps the list of sub-agents: the boxes under the grid describe a new one, and the grid shows
 * those stored. Adding checks that the required boxes are filled, leaves the judgement on name,
 * number and sign to subagents::add, and turns its answer into a message and a focus move. Adding
 * and deleting both end by reading the grid again through openGrid, whose hidden id column is what
 * deletion works with.
 */
#include "refdata/SubAgent.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/RefLists2.h"
#include "shell/MF.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>

vui::FormRef<TSubAgent> SubAgent;

TSubAgent::TSubAgent(QWidget* parent)
    : RefListForm(parent, QStringLiteral("SubAgent"), QStringLiteral("New Sub Agent"), "the sub-agent form")
{
    DBGrid1 = addGrid();

    QGridLayout* boxes = addBoxes();
    E1 = lineEdit("E1", 50);
    E2 = lineEdit("E2", 50);
    E3 = lineEdit("E3", 4);
    E4 = lineEdit("E4", 2);
    E5 = lineEdit("E5", 15);
    Edit1 = lineEdit("Edit1", 150);
    addLabelled(boxes, 0, QStringLiteral("اســـم الجهة"), E1);
    addLabelled(boxes, 1, QStringLiteral("اسم المشغل"), E2);
    addLabelled(boxes, 2, QStringLiteral("رقم المشغل"), E3);
    addLabelled(boxes, 3, QStringLiteral("رمز المشغل"), E4);
    addLabelled(boxes, 4, QStringLiteral("RIZFT"), E5);
    addLabelled(boxes, 5, QStringLiteral("المسار"), Edit1);

    SB1 = button("SB1", QStringLiteral("اضافة"));
    SB2 = button("SB2", QStringLiteral("اغلاق"));
    addButtonRow({SB1, SB2});

    std::tie(PopupMenu1, N1) = addCloseMenu("N1");

    // Enter steps through the boxes in this order, and in the last one, Edit1, it saves.
    reflist::enterMovesOn({E1, E2, E3, E4, E5, Edit1});
    vui::onEnter(Edit1, [this] { SB1Click(); });
    vui::onExit(E4, [this] { E4->setText(E4->text().toUpper()); });
    vui::onKeyPress(DBGrid1, [this](QKeyEvent* e) {
        // A plain Delete is not enough; without Ctrl the key is reported as not handled.
        if (e->key() == Qt::Key_Delete && (e->modifiers() & Qt::ControlModifier)) {
            deleteCurrent();
            return true;
        }
        return false;
    });

    vui::connect(SB1, &QPushButton::clicked, this, [this] { SB1Click(); });
    vui::connect(SB2, &QPushButton::clicked, this, [this] { SB2Click(); });
}

TSubAgent::~TSubAgent() = default;

void TSubAgent::openGrid()
{
    reloadGrid(DBGrid1, QStringLiteral("Select id, agencyname, userid, usersign, username, rizft, status, agentpath"
                                       " From subagent order by id"));
    // Hidden by position, so id must remain the first column of the query. deleteCurrent still
    // reads it by name.
    DBGrid1->setColumnHidden(0, true);
}

void TSubAgent::SB1Click()
{
    // Filled by position: the order of the boxes must match the order of the fields in
    // subagents::SubAgent.
    subagents::SubAgent agent{E1->text(), E2->text(), E3->text(), E4->text(), E5->text(), Edit1->text()};
    // A required box that is empty or holds blanks ends the attempt without a message; the path is
    // left out of the test.
    for (const QString& s : {agent.agencyname, agent.username, agent.userid, agent.usersign, agent.rizft})
        if (s.trimmed().isEmpty())
            return;
    // Each refusal puts the focus on the box at fault and keeps the entries, so that one value can
    // be corrected and saved again.
    switch (subagents::add(MF->context(), agent)) {
    case subagents::AddResult::ReservedName:
        reflist::showError(QStringLiteral("لا يمكن اضافة مشغل بهذا الاسم ياباشا"));
        E2->setFocus();
        return;
    case subagents::AddResult::NumberTaken:
        reflist::showError(QStringLiteral("يوجد موظف اصدار  بنفس الرقم"));
        E3->setFocus();
        return;
    case subagents::AddResult::SignTaken:
        reflist::showError(QStringLiteral("يوجد موظف اصدار  بنفس الرمز"));
        E4->setFocus();
        return;
    case subagents::AddResult::Added:
        break;
    }
    reflist::showDone(QStringLiteral("تم اضافة هذه الوكالة  بنجاح"));
    for (QLineEdit* box : {E1, E2, E3, E4, E5, Edit1})
        box->clear();
    // The new row shows at once, so that Ctrl+Delete can reach it.
    openGrid();
    E1->setFocus();
}

void TSubAgent::deleteCurrent()
{
    // Without a current row, as in an empty grid, there is nothing to ask about.
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("Delete record?"), vui::MsgType::Confirmation, vui::mbYesNo) != vui::mrYes)
        return;
    subagents::remove(companyConnection(), DBGrid1->value(row, QStringLiteral("id")).toInt());
    openGrid();
}

void TSubAgent::SB2Click() { Close(); }
