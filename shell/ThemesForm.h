// The choice of the program's visual style. Qt's styles stand in for the
// Windows styles: "Windows" is the workstation's own look (Fusion on Linux).
// A click applies a style at once; "Save Settings" keeps it in the ini file
// for the next start.
#pragma once

#include "platform/ui/Form.h"

#include <QString>

class QAction;
class QCheckBox;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TThemesForm : public vui::Form {
    Q_OBJECT
public:
    explicit TThemesForm(QWidget* parent = nullptr);
    ~TThemesForm() override;

    QListWidget* lst1;
    QCheckBox *chkMenu, *chkDialogs;
    // Samples on which the chosen style shows.
    QPushButton *Button1, *btnOpenDialog;
    QPlainTextEdit* Memo1;
    QWidget* Panel1;
    QRadioButton* RadioButton1;
    QMenuBar* MainMenu1;
    QAction *File2, *SaveSettings1, *Close1;

    // Applies a style to the whole running program; false (with the reason
    // shown) when there is no such style.
    static bool applyStyle(const QString& styleName);

    void lst1Click();
    // Writes the selected style and the two check boxes to the ini file's
    // section AppStyle. With no style selected nothing is written.
    void SaveToiniFile();
    void btnOpenDialogClick();

protected:
    void FormShow() override;
    // The form is only hidden: its global variable keeps it for the next opening.
    void FormClose(bool& allowFree) override;
};

extern vui::FormRef<TThemesForm> ThemesForm;
