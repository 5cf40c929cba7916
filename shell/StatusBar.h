// The main window's status bars: numbered panels that forms read and write
// by index, like the operator's name and number in panels 6 and 9.
#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QVector>

class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    TStatusBar(int panelCount, QWidget* parent = nullptr);
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);
    int panelCount() const { return panels_.size(); }

private:
    QVector<QLabel*> panels_;
};
