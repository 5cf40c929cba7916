// The form that moves a group of sold services to another customer: the
// services of a period listed (of one customer, status and carrier when
// asked), picked into the workstation's list, and moved together to the new
// customer (services/core/MoveServices.h).
#pragma once

#include "platform/ui/Form.h"
#include "services/core/MoveServices.h"

#include <QList>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

class TNoFTConverter : public vui::Form {
    Q_OBJECT
public:
    explicit TNoFTConverter(QWidget* parent = nullptr);

    QString SVS;  // the workstation's picked-services table

    vui::DateEdit *DTP1, *DTP2, *DTP3;
    QComboBox *CB2, *CB1, *CB3;                   // listed customer: number, name, account
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;  // new customer: number, name, account
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;  // "الحالة", "الخطوط", "التاريخ"
    QComboBox* ComboBox4;                          // status
    QLineEdit *Edit1, *Edit2;                      // carrier, its vendor's name
    vui::RowGrid *DBGrid1, *DBGrid2;               // services, picked services
    QLabel* Label1;                                // under the picked list
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;  // "عرض", "تعديل", "مطالبة جديدة", "خروج"
    QMenu* PopupMenu1;
    QAction *ExporttoExcel1, *N1;

    void BitBtn1Click();      // list
    void DBGrid1DblClick();   // pick
    void DBGrid2DblClick();   // remove a picked document
    void BitBtn2Click();      // move
    void BitBtn3Click();      // empty the picked list
    void CB2Exit();
    void Edit1Exit();
    void ExporttoExcel1Click();

    const QList<services::ListedService>& listed() const { return listed_; }
    const QList<services::ListedService>& picked() const { return picked_; }
    // The workbook the last export wrote.
    const QString& lastExport() const { return lastExport_; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void showPicked();
    void fillCustomers();

    QList<services::CustomerChoice> customers_;
    QList<services::ListedService> listed_, picked_;
    QString lastExport_;
};

extern vui::FormRef<TNoFTConverter> NoFTConverter;
