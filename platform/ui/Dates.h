// Dates as the program shows and reads them: day/month/year.
#pragma once

#include <QDate>
#include <QDateEdit>
#include <QString>

namespace vui {

// "dd/MM/yyyy"
QString dateFormat();
// "15/03/2025"; an invalid date gives "".
QString formatDate(const QDate& date);
// Reads "15/03/2025" (also "5/3/2025", and Arabic-Indic digits as typed on an
// Arabic keyboard); anything else gives an invalid date.
QDate parseDate(const QString& text);

// A date picker box showing dd/MM/yyyy, with a calendar; today's date by
// default (the workstation's clock). It runs left to right also on a
// right-to-left form.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    explicit DateEdit(const QDate& date, QWidget* parent = nullptr);
};

} // namespace vui
