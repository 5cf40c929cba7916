// The backup form: a dump of the company database (with its operators
// database beside it) into a folder the administrator chooses, on request.
#pragma once

#include "platform/ui/Form.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

class TBackups : public vui::Form {
    Q_OBJECT
public:
    explicit TBackups(QWidget* parent = nullptr);
    ~TBackups() override;

    QLabel* Label1;
    QLineEdit* edt2;        // the folder
    QToolButton* browse;    // picks the folder
    QPushButton *btn1, *btn3, *btn2;  // backup, close, restore
    QMenu* pm1;
    QAction *R1, *B1;       // "Restore", "Backup"

    // Whether the operator signed in may take a backup: level 4 or the
    // reserved administrator.
    static bool mayBackUp();
    void btn1Click();
    void btn3Click();
    void R1Click();
    void btn2Click();
    // The file the last backup was written to.
    QString lastFile() const { return lastFile_; }

private:
    QString lastFile_;
};

extern vui::FormRef<TBackups> Backups;
