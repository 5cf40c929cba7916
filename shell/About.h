// The about box: the program's version and the supplier's contact lines,
// shown modally; the main window opens the supplier's site before it.
#pragma once

#include "platform/ui/Form.h"

#include <QStringList>

class QLabel;
class QPushButton;

class TAbout : public vui::Form {
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);
    ~TAbout() override;

    QLabel* Label1;  // the contact lines
    QPushButton* btnOK;

    // The supplier's contact lines: the ini file's [Maker] Contact lines (a
    // list), else the product's own.
    static QStringList contactLines();
};

extern vui::FormRef<TAbout> About;
