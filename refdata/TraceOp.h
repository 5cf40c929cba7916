// The audit trail of a period, filtered by operator, operation, texts and
// workstation; printed and exported as listed. It writes nothing.
#pragma once

#include "platform/sheet/Sheet.h"
#include "platform/ui/Form.h"

#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vui {
class Grid;
}

namespace audittrail {
// The viewers' grid: captions and column order of the audit rows.
void setupGrid(vui::Grid* grid);
// After a reload: the columns in the viewers' order, the serial hidden.
void arrangeGrid(vui::Grid* grid);
}

class TTraceOp : public vui::Form {
    Q_OBJECT
public:
    explicit TTraceOp(QWidget* parent = nullptr);
    ~TTraceOp() override;

    QDateEdit *DT1, *DT2;        // "من", "الى"
    QComboBox* CB1;              // operator names
    QComboBox* CB11;             // their signs, same positions
    QComboBox* Edit1;            // operation, typed or picked
    QLineEdit *Edit2, *Edit3, *Edit4;  // details, more1, more2
    QComboBox* cbb1;             // workstation, typed or copied from a row
    QCheckBox *chkOperation, *chkDetails, *chkMore1, *chkOperator, *chkMore2, *chkPC;
    QPushButton *btnShow, *btnClose;
    vui::Grid* DBGrid1;
    QMenu* PopupMenu1;
    QAction *Export1, *Print1, *Close1;

    void btnShowClick();
    void Print1Click();
    void Export1Click();
    // Copies the row's texts into the filter boxes.
    void DBGrid1DblClick();
    vsheet::ExportResult lastExport;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    QStringList signs_;
    bool syncing_ = false;
};

extern vui::FormRef<TTraceOp> TraceOp;
