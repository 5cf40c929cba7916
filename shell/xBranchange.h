// The branch change: the branch that the business forms stamp on their rows,
// changed without a new login. Only its audit row is written.
#pragma once

#include "platform/ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TxBranchange : public vui::Form {
    Q_OBJECT
public:
    explicit TxBranchange(QWidget* parent = nullptr);
    ~TxBranchange() override;

    QLabel *Label1, *Label2;
    QLineEdit *edt1, *edt3;  // current branch number and name
    // Branch number and name, kept on the same position.
    QComboBox *cbb1, *cbb4;
    QPushButton *B1, *B2;

    void FormCreate();
    void B1Click();
    void B2Click();
    // Leaving a box with a text that is not in its list empties it.
    void BoxExit(QComboBox* box);

private:
    bool syncing_ = false;
};

extern vui::FormRef<TxBranchange> xBranchange;
