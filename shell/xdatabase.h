// The database switch: moves the running program to another company database
// on the same server. The switch is all or nothing: the new databases are
// opened and read first, and only then does the program move to them, with
// the company settings, the chart defaults and the rights of the new one.
#pragma once

#include "platform/db/Db.h"
#include "platform/ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Txdatabase : public vui::Form {
    Q_OBJECT
public:
    explicit Txdatabase(QWidget* parent = nullptr);
    ~Txdatabase() override;

    QLabel *Label1, *Label2;
    QLineEdit* E1;   // current database
    QComboBox* CB1;  // new database
    QPushButton *B1, *B2;
    vdb::Connection ThisConnection1;  // the server's catalogue

    void FormCreate();
    void B1Click();
    void B2Click();

    // Multi-database mode: the operators connection follows the company
    // database. Empty when neither configuration file can be read.
    enum class Mode { Unknown, MultiDatabase, SharedOperators };
    static Mode ConfiguredMode();
};

extern vui::FormRef<Txdatabase> xdatabase;
