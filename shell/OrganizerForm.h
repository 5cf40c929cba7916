// The folders that the ticket-file probe outside the program watches: a
// grid of `organizeroute` whose path and remark can be edited in place,
// an add action, and Ctrl+Delete in the grid to remove the current folder.
#pragma once

#include "platform/ui/Form.h"

class QLineEdit;
class QPushButton;
class QToolButton;
namespace vui {
class Grid;
}

class TOrganizerForm : public vui::Form {
    Q_OBJECT
public:
    explicit TOrganizerForm(QWidget* parent = nullptr);
    ~TOrganizerForm() override;

    vui::Grid* DBGrid1;
    QLineEdit* adir;   // Folder Path
    QToolButton* btnBrowse;
    QLineEdit* Edit1;  // Remarks
    QPushButton *SpeedButton1, *btnClose;

    void LoadGrid();
    void SpeedButton1Click();
    void btnBrowseClick();
    // Removes the grid's current folder (by its row number) after a question.
    void DeleteCurrentFolder();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;
};

extern vui::FormRef<TOrganizerForm> OrganizerForm;
