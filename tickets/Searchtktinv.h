// The ticket lookup in the invoices: which customer's ledger holds a
// ticket number, and which invoice billed it. Writes nothing but the audit
// row of the customer search.
#pragma once

#include "platform/ui/Form.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

class TSearchtktinv : public vui::Form {
    Q_OBJECT
public:
    explicit TSearchtktinv(QWidget* parent = nullptr);

    QLineEdit* Edit2;        // airline code
    QLineEdit* L1;           // ticket number
    QComboBox *EE1, *EE2, *EE0;   // customer number, name, account (hidden), in step
    QLineEdit* Edit1;        // invoice number
    QPushButton *B3, *B4;    // show, exit
    QMenu* PopupMenu1;
    QAction *Esc1, *N1;      // "اغلاق", "بحث عن جهة" (F3)

    void B3Click();
    void L1Exit();
    void N1Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void lookUp();
    bool closing_ = false;  // "خروج" or Esc: the form is on its way out
};

extern vui::FormRef<TSearchtktinv> Searchtktinv;
