/*
 * Builds a row of sunken labels and keeps them in creation order, so that a panel's number is its
 * index in panels_.
 */
#include "shell/StatusBar.h"

TStatusBar::TStatusBar(int panelCount, QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    for (int i = 0; i < panelCount; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Panel%1").arg(i));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(24);
        addWidget(l, 0);
        panels_.append(l);
    }
}

QString TStatusBar::panelText(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_[index]->text() : QString();
}

void TStatusBar::setPanelText(int index, const QString& text)
{
    // A number outside the row is ignored here, and panelText answers it with an empty text.
    if (index >= 0 && index < panels_.size())
        panels_[index]->setText(text);
}
