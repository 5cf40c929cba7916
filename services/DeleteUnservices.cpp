/*
 * Collects the three texts that identify a service, hands them to services::cancelService and
 * shows the outcome. The constructor builds the controls and wires them so that Enter walks from
 * carrier to status to document number and then to the delete button, whose click starts the
 * cancellation. After a success the form empties itself for the next entry; otherwise what was
 * typed stays.
 */
#include "services/DeleteUnservices.h"

#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ShowOutcome.h"
#include "services/core/CancelService.h"
#include "shell/MF.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

vui::FormRef<TDeleteUnservices> DeleteUnservices;

TDeleteUnservices::TDeleteUnservices(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("DeleteUnservices"));
    setWindowTitle(QStringLiteral("الغاء خدمة"));
    auto* grid = new QGridLayout(this);
    edtcarrier = new QLineEdit(this);
    edtcarrier->setObjectName(QStringLiteral("edtcarrier"));
    edtcarrier->setMaxLength(3);
    edtcarrier->setToolTip(QStringLiteral("airlines code like 148, 546"));
    vui::allowDigitsOnly(edtcarrier);
    edtstatus = new QComboBox(this);
    edtstatus->setObjectName(QStringLiteral("edtstatus"));
    // Editable, so a status outside the four listed can be typed; the click handler therefore
    // reads currentText and not the index.
    edtstatus->setEditable(true);
    edtstatus->addItems({QStringLiteral("NW"), QStringLiteral("VO"), QStringLiteral("EX"), QStringLiteral("RF")});
    // Qt selects the first item when an empty combo box is filled; -1 leaves the status blank, so
    // that NW is not sent without having been chosen.
    edtstatus->setCurrentIndex(-1);
    edtdocno = new QLineEdit(this);
    edtdocno->setObjectName(QStringLiteral("edtdocno"));
    edtdocno->setMaxLength(20);
    grid->addWidget(new QLabel(QStringLiteral("الناقل"), this), 0, 0);
    grid->addWidget(edtcarrier, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("الحالة"), this), 1, 0);
    grid->addWidget(edtstatus, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("رقم المستند"), this), 2, 0);
    grid->addWidget(edtdocno, 2, 1);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("حذف"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("خروج"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 3, 0, 1, 2);
    setTabOrder(edtcarrier, edtstatus);
    setTabOrder(edtstatus, edtdocno);

    vui::onEnter(edtcarrier, [this] { edtstatus->setFocus(); });
    vui::onEnter(edtstatus, [this] { edtdocno->setFocus(); });
    vui::onEnter(edtdocno, [this] { BitBtn1->setFocus(); });
    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(BitBtn2, &QPushButton::clicked, this, [this] { Close(); });
}

void TDeleteUnservices::BitBtn1Click()
{
    services::CancelOutcome r = services::cancelService(
        MF->context(), {edtcarrier->text(), edtstatus->currentText(), edtdocno->text()});
    // A false result ends the click with the fields untouched, so the entry can be corrected and
    // sent again.
    if (!vui::showOutcome(this, r))
        return;
    vui::showCompletion(r);
    edtcarrier->clear();
    edtdocno->clear();
    // The box may hold typed text that is no list item, so both the selection and the edit text
    // are reset.
    edtstatus->setCurrentIndex(-1);
    edtstatus->setEditText(QString());
    edtcarrier->setFocus();
}

bool TDeleteUnservices::FormKeyDown(QKeyEvent* event)
{
    // Escape with Ctrl or Alt held is left unhandled; Shift is not tested, so Shift+Escape closes
    // the form too.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Close();
        return true;
    }
    return false;
}
