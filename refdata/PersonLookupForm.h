// What the five editors of the person file's lookups share: the list of the
// table's entries, a pick by double click for change or deletion, a save
// that adds when nothing is picked, a delete of the picked entry, and the
// refusal of the row with id 1 that stands for "no value".
#pragma once

#include "refdata/core/PersonLookups.h"
#include "shell/RefListForm.h"

class PersonLookupForm : public RefListForm {
    Q_OBJECT
public:
    vui::Grid* DBGrid1;  // read-only
    QPushButton* B1;     // "حفظ"
    QPushButton* B3;     // "حذف"
    QPushButton* B4;     // "خروج"
    QMenu* PopupMenu1;
    QAction* Esc1;       // "اغلاق"

    struct Texts {
        QStringList missing;  // by required box, in the order of requiredMissing()
        QString added;
        QString changed;
        QString question;
        QString deleted;
    };

    // 0 while a new entry is typed, otherwise the id of the entry picked.
    int GenServid = 0;

    void openGrid() override;
    void DBGrid1DblClick();
    void B1Click();
    void B3Click();
    void B4Click();

protected:
    PersonLookupForm(QWidget* parent, const QString& name, const QString& title, personlookups::Kind kind,
                     Texts texts);

    // Grid captions, then the boxes (by the subclass), then the buttons.
    void addGridWithCaptions(const QStringList& captions);
    void addButtons();

    // The list: the id first, then the shown columns.
    virtual QString listSql(bool afterChange) const = 0;
    virtual personlookups::Entry fromBoxes() const = 0;
    virtual void fillBoxes(int row) = 0;
    // The box of each required text, in the order of requiredMissing().
    virtual QWidget* requiredBox(int which) const = 0;
    enum class After { Add, Change, Delete };
    virtual void clearBoxes(After after) = 0;
    virtual void focusFirst() {}

    void FormShow() override;

    personlookups::Kind kind_;

private:
    Texts texts_;
    bool changedSinceShow_ = false;
};

// The four editors of an Arabic name (box E2) with, for all but the
// kinship editor, an English name.
class NameLookupForm : public PersonLookupForm {
    Q_OBJECT
public:
    QLineEdit* E2;  // the Arabic name

    struct Shape {
        const char* formName = nullptr;
        QString title;
        personlookups::Kind kind = personlookups::Kind::Relations;
        QString arabicCaption;
        const char* englishBox = nullptr;  // nullptr: none
        QString englishCaption;
        QString arabicColumn, englishColumn;
        QString arabicHeading, englishHeading;
        bool clearEnglishOnChange = true;
        bool englishKeyboard = false;  // entering the English box switches the keyboard
        bool focusOnShow = false;
    };

protected:
    NameLookupForm(QWidget* parent, const Shape& shape, Texts texts);

    personlookups::Entry fromBoxes() const override;
    void fillBoxes(int row) override;
    QWidget* requiredBox(int which) const override;
    void clearBoxes(After after) override;
    void focusFirst() override;

    QLineEdit* english_ = nullptr;
    Shape shape_;
};
