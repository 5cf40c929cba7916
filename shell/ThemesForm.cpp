/*
 * Lets the operator try a visual style on the running program and keep the choice. FormShow fills
 * the list from the main window and marks the style and check boxes it holds; a click on a style
 * goes through lst1Click to applyStyle, which changes the whole application. Nothing is stored
 * until SaveToiniFile runs from the menu, and the two check boxes take effect here only as values
 * written to the ini file.
 */
#include "shell/ThemesForm.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Guard.h"
#include "platform/win/Win.h"
#include "shell/MF.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyleFactory>
#include <QVBoxLayout>

vui::FormRef<TThemesForm> ThemesForm;

TThemesForm::TThemesForm(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("ThemesForm"));
    setWindowTitle(QStringLiteral("شاشة اختيار المظهر"));

    auto* layout = new QVBoxLayout(this);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    layout->setMenuBar(MainMenu1);
    QMenu* file = MainMenu1->addMenu(QStringLiteral("File"));
    File2 = file->addAction(QStringLiteral("File"));
    File2->setObjectName(QStringLiteral("File2"));
    SaveSettings1 = file->addAction(QStringLiteral("Save Settings"));
    SaveSettings1->setObjectName(QStringLiteral("SaveSettings1"));
    Close1 = file->addAction(QStringLiteral("Close"));
    Close1->setObjectName(QStringLiteral("Close1"));
    MainMenu1->addMenu(QStringLiteral("Help"));

    auto* body = new QHBoxLayout;
    layout->addLayout(body);
    auto* left = new QVBoxLayout;
    body->addLayout(left);
    lst1 = new QListWidget(this);
    lst1->setObjectName(QStringLiteral("lst1"));
    left->addWidget(lst1);
    chkMenu = new QCheckBox(QStringLiteral("تطبيق المظهر على القوائم"), this);
    chkMenu->setObjectName(QStringLiteral("chkMenu"));
    left->addWidget(chkMenu);
    chkDialogs = new QCheckBox(QStringLiteral("تطبيق المظهر على مربعات الحوار"), this);
    chkDialogs->setObjectName(QStringLiteral("chkDialogs"));
    left->addWidget(chkDialogs);

    // These widgets are here to be looked at: they repaint with the rest of the program when a
    // style is applied, and only btnOpenDialog has a handler.
    auto* samples = new QVBoxLayout;
    body->addLayout(samples);
    Button1 = new QPushButton(QStringLiteral("Button"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    samples->addWidget(Button1);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    samples->addWidget(Memo1);
    Panel1 = new QGroupBox(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addWidget(new QLabel(QStringLiteral("Panel"), Panel1));
    samples->addWidget(Panel1);
    RadioButton1 = new QRadioButton(QStringLiteral("Radio Button"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    samples->addWidget(RadioButton1);
    btnOpenDialog = new QPushButton(QStringLiteral("Open Dialog"), this);
    btnOpenDialog->setObjectName(QStringLiteral("btnOpenDialog"));
    samples->addWidget(btnOpenDialog);

    // itemClicked comes only from the mouse, so the selection FormShow makes in code does not
    // apply a style again.
    vui::connect(lst1, &QListWidget::itemClicked, this, [this] { lst1Click(); });
    vui::connect(SaveSettings1, &QAction::triggered, this, [this] { SaveToiniFile(); });
    vui::connect(Close1, &QAction::triggered, this, [this] { Close(); });
    vui::connect(btnOpenDialog, &QPushButton::clicked, this, [this] { btnOpenDialogClick(); });
}

TThemesForm::~TThemesForm() = default;

bool TThemesForm::applyStyle(const QString& styleName)
{
    // "Windows" is the workstation's own look, as at start-up.
    const QString style = styleName == QLatin1String("Windows") ? QStringLiteral("Fusion") : styleName;
    // The name is checked first because QStyleFactory::create returns null for a style it does not
    // know. The comparison ignores case, as the factory does, so "fusion" is found as "Fusion".
    if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive)) {
        vui::messageDlg(QStringLiteral("Style '%1' not found").arg(styleName), vui::MsgType::Error, vui::mbOK);
        return false;
    }
    // QApplication takes ownership of the new style and deletes the one set before it, so the
    // pointer must not be kept or freed here.
    QApplication::setStyle(QStyleFactory::create(style));
    return true;
}

void TThemesForm::FormShow()
{
    // The form outlives its closing, so the names from the last opening are still in the list and
    // must go before it is filled again.
    lst1->clear();
    if (MF)
        MF->GetStylesName(lst1);
    const QString current = MF ? MF->xxStyleName : QString();
    // Starting with no current row and no selection means that a current style which is empty or
    // not in the list leaves nothing marked, and SaveToiniFile then writes nothing.
    lst1->setCurrentRow(-1);
    lst1->clearSelection();
    const QList<QListWidgetItem*> found = lst1->findItems(current, Qt::MatchExactly);
    if (!current.isEmpty() && !found.isEmpty())
        lst1->setCurrentItem(found.first());
    // Without a main window both boxes are cleared, as the list stays empty.
    chkMenu->setChecked(MF && MF->xxApplyMenus);
    chkDialogs->setChecked(MF && MF->xxApplyDialogs);
}

void TThemesForm::lst1Click()
{
    if (QListWidgetItem* item = lst1->currentItem())
        applyStyle(item->text());
}

void TThemesForm::SaveToiniFile()
{
    QListWidgetItem* item = lst1->currentItem();
    // An item can be current without being selected, for example after a Ctrl+click takes the
    // selection off it, so both are tested.
    if (!item || !item->isSelected())
        return;
    QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("AppStyle"));
    ini.setValue(QStringLiteral("StyleName"), item->text());
    ini.setValue(QStringLiteral("ApplyDialogs"), chkDialogs->isChecked());
    ini.setValue(QStringLiteral("ApplyMenus"), chkMenu->isChecked());
    ini.endGroup();
    // Writes the values out to the file before the function returns.
    ini.sync();
}

void TThemesForm::btnOpenDialogClick()
{
    // Only shows the dialog in the chosen style; the file is not used.
    vui::openFileName(this, QString());
}

// Since the widgets survive, anything the operator ticked but did not save is overwritten by
// FormShow at the next opening.
void TThemesForm::FormClose(bool& allowFree) { allowFree = false; }
