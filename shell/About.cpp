/*
 * Fills one label with the version and contact lines and closes with mrOk on the button; the text
 * is put together once, in the constructor, so a later change to the ini file needs a new form to
 * show.
 */
#include "shell/About.h"

#include "platform/ui/Guard.h"
#include "platform/win/Win.h"
#include "shell/MF.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

vui::FormRef<TAbout> About;

TAbout::TAbout(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("حول النظام"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QStringList lines = contactLines();
    // With the two built-in contact lines the label has three lines, the version first.
    lines.prepend(QStringLiteral("Vantoro AccKRM ") + TMF::GetAppVersion());
    Label1->setText(lines.join(QLatin1Char('\n')));
    layout->addWidget(Label1);
    btnOK = new QPushButton(QStringLiteral("موافق"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    layout->addWidget(btnOK);
    vui::connect(btnOK, &QPushButton::clicked, this, [this] { setModalResult(vui::mrOk); });
}

TAbout::~TAbout() = default;

QStringList TAbout::contactLines()
{
    QSettings ini(vwin::programIniPath(), QSettings::IniFormat);
    const QStringList lines = ini.value(QStringLiteral("Maker/Contact")).toStringList();
    // A missing key reads as an empty list; unquoted commas in the value split it into separate
    // lines.
    if (!lines.isEmpty())
        return lines;
    return {QStringLiteral("فانتورو - نظام حسابات وكالات السفر والسياحة"), QStringLiteral("Vantoro")};
}
