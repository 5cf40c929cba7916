// The migration import of an agency's chart of accounts, customers and work
// table from fixed spreadsheet files. The form reads the workbook; checking
// and writing are migration::import... (ledger/core/MigrationImport.h), which
// write every row or none.
#pragma once

#include "platform/ui/Form.h"

#include <QString>

class QPushButton;

class TImportFromExcel : public vui::Form {
    Q_OBJECT
public:
    explicit TImportFromExcel(QWidget* parent = nullptr);
    ~TImportFromExcel() override;

    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5;

    // The fixed files, under the mapped drive roots.
    static QString chartFile2010();  // C:\warehouse\acclist.xlsx
    static QString chartFile2007();  // C:\warehouse\acclist.xls
    static QString customersFile();  // C:\clients2.xlsx
    static QString workTableFile();  // C:\ksa0.xlsx

    void Button1Click();
    void Button2Click();
    // Both customer buttons run the one customer import.
    void Button3Click() { Button4Click(); }
    void Button4Click();
    void Button5Click();

private:
    void importChart(const QString& windowsPath);
    // The administrator's tools refuse everyone else, however they were reached.
    bool administrator();
};

extern vui::FormRef<TImportFromExcel> ImportFromExcel;
