// What the reference-list forms (cities, groups, airlines, services,
// currencies, rates) are built from: a grid of the list over the company
// database, a row of boxes, a row of buttons and the popup menu that closes
// the form. Each form still names its own components and handlers.
#pragma once

#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>

class QAction;
class QGridLayout;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace vdb {
class Connection;
}

namespace vui {
class Grid;
}

namespace reflist {

// The keyboard follows the language of the box each time it gets the focus.
void arabicBox(QWidget* box);
void englishBox(QWidget* box);

// Enter in each box of the chain moves the focus to the one after it.
void enterMovesOn(std::initializer_list<QWidget*> chain);

// Asks the delete question; true on Yes.
bool sureToDelete();
void showError(const QString& text);
void showDone(const QString& text);

} // namespace reflist

class RefListForm : public vui::Form {
    Q_OBJECT
public:
    // Rereads the form's grid from the company database.
    virtual void openGrid() = 0;

protected:
    // `name` and `title` are the form's object name and caption; `what`
    // names the form in the error raised when it is opened without the
    // main window.
    RefListForm(QWidget* parent, const QString& name, const QString& title, const char* what);

    vdb::Connection& companyConnection() const;
    void reloadGrid(vui::Grid* grid, const QString& sql) const;

    QVBoxLayout* formLayout() const { return layout_; }
    // The grid "DBGrid1" on top, taking the room the boxes leave.
    vui::Grid* addGrid(const QStringList& captions = {});
    // A grid of boxes under what the form holds so far.
    QGridLayout* addBoxes();
    QLineEdit* lineEdit(const char* name, int maxLength = 32767);
    // The caption above the box, in column `column` of the boxes.
    void addLabelled(QGridLayout* boxes, int column, const QString& caption, QWidget* box);
    QPushButton* button(const char* name, const QString& caption);
    void addButtonRow(std::initializer_list<QPushButton*> buttons);
    // The popup menu with its one item "اغلاق" (named `closeName`).
    std::pair<QMenu*, QAction*> addCloseMenu(const char* closeName);

    // The list is read when the form is shown, not when it is made, so that
    // it holds what other workstations added meanwhile.
    void FormShow() override;
    // Esc closes the form.
    bool FormKeyDown(QKeyEvent* event) override;

private:
    QVBoxLayout* layout_;
    const char* what_;
};
