// Sub-agents with their own sign-in data: adds them; Ctrl+Delete in the grid
// removes the current one after a question.
#pragma once

#include "shell/RefListForm.h"

class TSubAgent : public RefListForm {
    Q_OBJECT
public:
    explicit TSubAgent(QWidget* parent = nullptr);
    ~TSubAgent() override;

    vui::Grid* DBGrid1;  // every sub-agent, read-only
    QLineEdit* E1;       // "اســـم الجهة"
    QLineEdit* E2;       // "اسم المشغل"
    QLineEdit* E3;       // "رقم المشغل"
    QLineEdit* E4;       // "رمز المشغل", upper case once left
    QLineEdit* E5;       // "RIZFT"
    QLineEdit* Edit1;    // "المسار" (may stay empty)
    QPushButton* SB1;    // "اضافة"
    QPushButton* SB2;    // "اغلاق"
    QMenu* PopupMenu1;
    QAction* N1;         // "اغلاق" (Esc)

    void openGrid() override;
    void SB1Click();
    void SB2Click();
    // Ctrl+Delete in the grid: asks, then removes the current sub-agent.
    void deleteCurrent();
};

extern vui::FormRef<TSubAgent> SubAgent;
