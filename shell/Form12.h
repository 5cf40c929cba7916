// The maintenance query console of the administrator and the maker's
// support: one free statement on the company database, run only after the
// challenge shown in red is answered, each statement with its audit row;
// and a viewer of the voucher, journal and service tables by document
// number and dates. The checks and the run are console::... (shell/core/QueryConsole.h).
#pragma once

#include "platform/db/Db.h"
#include "platform/ui/Form.h"

#include <QByteArray>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QTimer;
namespace vui {
class Grid;
}

class TForm12 : public vui::Form {
    Q_OBJECT
public:
    explicit TForm12(QWidget* parent = nullptr);
    ~TForm12() override;

    vdb::Query MyQuery1;
    QPlainTextEdit* Memo1;
    vui::Grid* DBGrid1;
    QLineEdit *edtcode, *edtResult;
    QPushButton *BitBtn1, *btn2;
    QComboBox* ComboBox1;
    QLineEdit* edt1;
    QDateEdit *dtp1, *dtp2;
    QPushButton *btn1, *Button2;
    QTimer* Timer1;
    QMenu* PopupMenu1;
    QAction* N1;

    // The installation's console key: $VANTORO_CONSOLE_KEY, or the first line
    // of "C:\Vantoro\Console.key" when only its owner can read it.
    static QByteArray consoleKey();

    void NewChallenge();
    void BitBtn1Click();
    void btn1Click();
    void Timer1Timer();
    void N1Click();
    void Enlarge(QWidget* w);

protected:
    void FormShow() override;
};

extern vui::FormRef<TForm12> Form12;
