// The closing form: every orderly end of the program passes through it. Its
// button runs the server's end-of-day procedure and, at the first close of
// the day of this company on this workstation, writes the company's daily
// dump (the company alone, never its operators) into three folders before
// the program ends.
#pragma once

#include "platform/ui/Form.h"

#include <QDate>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TMF;

class TCloseKRM : public vui::Form {
    Q_OBJECT
public:
    explicit TCloseKRM(QWidget* parent = nullptr);
    ~TCloseKRM() override;

    QLabel* lbl1;
    QProgressBar* pb1;
    QPushButton* btn1;  // close

    void btn1Click();

    // Where the three dumps of the day go, for the file name given.
    static QString driveTarget(const QString& file);      // D:, E: or C:\KRMBackup
    static QString documentsTarget(const QString& file);  // Documents/Backup
    static QString localDataTarget(const QString& file);  // local application data/Backup

    // Tests press the button instead of a person: when set, it runs inside
    // the form's modal loop once the form is shown. A form it leaves open
    // (a dump that failed) is let go without ending the program, the way a
    // failed close returns to the main window.
    static std::function<void(TCloseKRM&)> modalDriver;
    void release();

protected:
    void FormActivate() override;
    void FormCloseQuery(bool& canClose) override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    // The start-up day: a program left running past midnight records the day
    // it was started.
    QDate day() const;
    // True when the operator chose to end the program after a failure.
    bool failed(const std::exception& e);
    void writeDump(const QString& file);
    bool released_ = false;
};

extern vui::FormRef<TCloseKRM> CloseKRM;

// Shows the closing form modally over the main window and frees it again.
void ShowCloseKRM(TMF* mainWindow);
