/*
 * Gives the forms free functions that supply the main window's context or query themselves, then
 * hand the work to the core or the platform layer. The main window must therefore exist before the
 * rights, rate and account functions are called. FloatToStr3 stands apart and does its own decimal
 * rounding on text.
 */
#include "shell/Lookups.h"

#include "platform/win/Win.h"
#include "shell/MF.h"
#include "shell/core/Lookups.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalBlocker>

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Null stands for the widget that has the keyboard focus; the result is still null when the
// application has no focused widget.
QWidget* boxOrFocus(QWidget* box)
{
    return box ? box : QApplication::focusWidget();
}

} // namespace

bool HasCasaRight(const QString& userId, const QString& casaId, const QString& kind)
{
    return core::HasCasaRight(mainWindow().context(), userId, casaId, kind);
}

money::Rate GetExchangeRate(const QString& fromCurr, const QString& toCurr)
{
    return core::GetExchangeRate(mainWindow().context(), fromCurr, toCurr);
}

QString GetAccountName(const QString& accNo) { return core::GetAccountName(mainWindow().context(), accNo); }

void FillAccountCombos(QComboBox* codeBox, QComboBox* nameBox)
{
    // The boxes' owners pair them up in their change handlers; filling is not
    // a choice of the operator.
    const QSignalBlocker blockCodes(codeBox);
    const QSignalBlocker blockNames(nameBox);
    codeBox->clear();
    nameBox->clear();
    // This query belongs to the main window and is reused here, so a caller must not be halfway
    // through reading its rows.
    vdb::Query& q = mainWindow().MyQuery1;
    q.clear();
    q.add(QStringLiteral("Select ano, aname from acclist where length(ano) >3 "));
    q.open();
    // Both boxes are filled from the same row, so one index means the same account in each;
    // sorting only one box would break the pairing.
    for (; !q.eof(); q.next()) {
        codeBox->addItem(q.field(QStringLiteral("ano")).asString());
        nameBox->addItem(q.field(QStringLiteral("aname")).asString());
    }
    // Qt selects the first item added to an empty box, so the choice is cleared again after
    // filling.
    codeBox->setCurrentIndex(-1);
    nameBox->setCurrentIndex(-1);
}

bool IsInternetConnected() { return vwin::isInternetConnected(); }

void Convert_To_English(QWidget* box)
{
    vwin::setKeyboardLayout(vwin::KeyboardLayout::English, boxOrFocus(box));
}

void Convert_To_Arabic(QWidget* box)
{
    vwin::setKeyboardLayout(vwin::KeyboardLayout::Arabic, boxOrFocus(box));
}

QString GetPCName() { return vwin::computerName().left(256); }

QString FloatToStr3(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    // The shortest decimal text that reads back as this double is the value
    // the operator meant (1.0005, not 1.000499999...); round that text.
    char buf[400];
    // 400 characters are enough for any finite double in fixed notation, whose longest
    // shortest-form text has fewer than 330. The sign is left off here and added at the end, so
    // halves round away from zero.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    std::string digits(buf, res.ptr);
    std::string whole = digits, frac;
    if (const auto dot = digits.find('.'); dot != std::string::npos) {
        whole = digits.substr(0, dot);
        frac = digits.substr(dot + 1);
    }
    // The fourth decimal must be read before resize cuts it off. resize also pads: "5" becomes
    // "500".
    const bool roundUp = frac.size() > 3 && frac[3] >= '5';
    frac.resize(3, '0');
    std::string all = whole + frac;
    // The carry runs over whole part and decimals as one number: 1.0005 gives "1000", then "1001",
    // so 1.001. With 9.9996, "9999" turns to "0000" and gains a leading 1, giving 10.000.
    if (roundUp) {
        int i = int(all.size()) - 1;
        for (; i >= 0 && all[size_t(i)] == '9'; --i)
            all[size_t(i)] = '0';
        if (i < 0)
            all.insert(all.begin(), '1');
        else
            ++all[size_t(i)];
    }
    whole = all.substr(0, all.size() - 3);
    frac = all.substr(all.size() - 3);
    // A value that rounds to zero carries no sign.
    const bool negative = value < 0 && all.find_first_not_of('0') != std::string::npos;
    return QString::fromLatin1((negative ? "-" : "") + whole + '.' + frac);
}
