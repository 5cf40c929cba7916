#include "Dates.h"

#include "Dialogs.h"
#include "platform/win/Win.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStringList>

#include <algorithm>

namespace vui {

namespace {

// Arabic-Indic and Persian digits as the Latin ones.
QString latinDigits(QString text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
    }
    return text;
}

bool isSeparator(QChar c) { return c == u'/' || c == u'-' || c == u'.'; }

bool isTypedDigit(QChar c)
{
    const QChar latin = latinDigits(QString(c)).at(0);
    return latin >= u'0' && latin <= u'9';
}

bool allDigits(const QString& s)
{
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

// The year as typed: four digits as they stand, two of this century (for
// dayMonthYear to move back where this one lies too far ahead).
int yearOf(const QString& y)
{
    if (!allDigits(y))
        return 0;
    if (y.size() == 4)
        return y.toInt();
    if (y.size() == 2)
        return 2000 + y.toInt();
    return 0;
}

QDate dayMonthYear(const QString& d, const QString& m, const QString& y, const QDate& current, const QDate& latest)
{
    if (!allDigits(d) || d.size() > 2)
        return {};
    if (!m.isEmpty() && (!allDigits(m) || m.size() > 2))
        return {};
    const int year = y.isEmpty() ? current.year() : yearOf(y);
    if (year == 0)
        return {};
    const int month = m.isEmpty() ? current.month() : m.toInt();
    // A date that does not exist is refused, never moved to another day.
    const QDate date(year, month, d.toInt());
    // A year typed in two digits that this century puts beyond the year
    // after `latest`'s is the last century's, "85" 1985 rather than 2085.
    // This year's and next year's stay as they are, to be refused where
    // they may not lie ahead: "20/12/26" typed a few days early is a slip,
    // never a date of 1926.
    if (y.size() == 2 && latest.isValid() && date.isValid() && date > latest && year > latest.year() + 1) {
        const QDate before = QDate(year - 100, month, d.toInt());
        return before.isValid() ? before : date;
    }
    return date;
}

// The parts of a text typed with separators; a separator typed last ends
// its part. Empty inside: none.
QStringList partsOf(const QString& text)
{
    QString unified = text;
    for (QChar& c : unified)
        if (isSeparator(c))
            c = u'/';
    QStringList parts = unified.split(u'/');
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

} // namespace

QString dateFormat() { return QStringLiteral("dd/MM/yyyy"); }

QString formatDate(const QDate& date)
{
    return date.isValid() ? date.toString(dateFormat()) : QString();
}

QDate parseDate(const QString& text)
{
    const QString latin = latinDigits(text.trimmed());
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const QRegularExpressionMatch m = pattern.match(latin);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

QDate readTypedDate(const QString& typed, const QDate& current, const QDate& latest)
{
    const QString text = latinDigits(typed.trimmed());
    if (text.isEmpty() || !current.isValid())
        return {};
    if (allDigits(text)) {
        switch (text.size()) {
        case 1:
        case 2: return dayMonthYear(text, {}, {}, current, latest);
        case 4: return dayMonthYear(text.left(2), text.mid(2, 2), {}, current, latest);
        case 6:
        case 8: return dayMonthYear(text.left(2), text.mid(2, 2), text.mid(4), current, latest);
        default: return {};  // 3, 5, 7 digits: which is the day?
        }
    }
    const QStringList parts = partsOf(text);
    switch (parts.size()) {
    case 1: return dayMonthYear(parts[0], {}, {}, current, latest);
    case 2: return parts[1].isEmpty() ? QDate() : dayMonthYear(parts[0], parts[1], {}, current, latest);
    case 3:
        return parts[1].isEmpty() || parts[2].isEmpty() ? QDate()
                                                         : dayMonthYear(parts[0], parts[1], parts[2], current, latest);
    default: return {};
    }
}

QString typedDateRefusal(const QString& typed)
{
    return QStringLiteral("التاريخ \"%1\" غير صحيح: يكتب اليوم ثم الشهر ثم السنة، مثل 01/11/2026 او 01112026")
        .arg(typed.trimmed());
}

// ---------------------------------------------------------------- the box

// Sees the box's events before the handlers the forms put on it (it is
// put in front of them each time the box takes the focus).
class DateTyping : public QObject {
public:
    explicit DateTyping(DateEdit* box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != box_)
            return event->type() == QEvent::MouseButtonPress && box_->watch(event);
        return box_->watch(event);
    }

private:
    DateEdit* box_;
};

DateEdit::DateEdit(QWidget* parent) : DateEdit(vwin::nowLocal().date(), parent) {}

DateEdit::DateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent)
{
    // Qt turns the sections of a right-to-left date box around (2025/03/05);
    // the program's dates read day first, as they do inside Arabic text.
    setLayoutDirection(Qt::LeftToRight);
    setDisplayFormat(dateFormat());
    setCalendarPopup(true);
    watcher_ = new DateTyping(this);
    installEventFilter(watcher_);
    // A click in the text moves on as well.
    lineEdit()->installEventFilter(watcher_);
}

void DateEdit::focusInEvent(QFocusEvent* event)
{
    // Installed again, it comes before every watcher a form added since.
    installEventFilter(watcher_);
    QDateEdit::focusInEvent(event);
}

QString DateEdit::typedText() const
{
    // Digits that fit the section the typing began in replace that section;
    // anything more (a separator, more digits) is a whole date, day first.
    const bool separated = std::any_of(typed_.cbegin(), typed_.cend(), isSeparator);
    if (prefix_.isEmpty() || separated || typed_.size() > sectionWidth_)
        return typed_;
    return prefix_ + typed_;
}

void DateEdit::startTyping()
{
    typing_ = true;
    typed_.clear();
    before_ = date();
    // The sections before the one the cursor (or the selection) is in stay.
    const QLineEdit* edit = lineEdit();
    const int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const QString shown = edit->text();
    const int section = at < 3 ? 0 : at < 6 ? 1 : 2;
    prefix_ = shown.left(section * 3);
    sectionWidth_ = section == 2 ? 4 : 2;
    // The box's own check of its text (which would turn "31/02" into
    // "28/02" as it is typed) waits until the typing is read whole.
    checker_ = edit->validator();
    lineEdit()->setValidator(nullptr);
}

void DateEdit::endTyping()
{
    typing_ = false;
    typed_.clear();
    prefix_.clear();
    lineEdit()->setValidator(checker_);
}

void DateEdit::showTyped()
{
    // Nor does the box read its text as the keys come.
    const QString text = typedText();
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(int(text.size()));
}

void DateEdit::cancelTyping()
{
    endTyping();
    setDate(before_);
}

bool DateEdit::settle()
{
    if (!typing_)
        return true;
    const QString text = typedText();
    endTyping();
    // The day the document's save holds the date to: the server's, so that
    // the box takes what the save takes where the workstation's clock has
    // already turned to another day.
    const QDate today = vclock::documentToday();
    const QDate read = readTypedDate(text, before_, farAhead_ ? QDate() : today);
    if (pastOnly_ && read.isValid() && read > today) {
        setDate(before_);
        setSelectedSection(QDateTimeEdit::DaySection);
        messageDlg(futureDateRefusal(read), MsgType::Warning, mbOK);
        return false;
    }
    if (document_ && read.isValid() && !withinDocumentReach(read, today)) {
        setDate(before_);
        setSelectedSection(QDateTimeEdit::DaySection);
        messageDlg(farDateRefusal(read, today), MsgType::Warning, mbOK);
        return false;
    }
    if (read.isValid() && read >= minimumDate() && read <= maximumDate()) {
        // setDate shows the date as the box writes it, changed or not. The
        // date was typed whole: a Tab goes on to the next box, not to the
        // box's next section.
        setDate(read);
        setCurrentSectionIndex(sectionCount() - 1);
        return true;
    }
    setDate(before_);
    setSelectedSection(QDateTimeEdit::DaySection);
    messageDlg(typedDateRefusal(text), MsgType::Warning, mbOK);
    return false;
}

bool DateEdit::watch(QEvent* event)
{
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::MouseButtonPress) {
        settle();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QChar c = text.size() == 1 ? text.at(0) : QChar();
    if (plain && !c.isNull() && (isTypedDigit(c) || (isSeparator(c) && typing_))) {
        if (!typing_)
            startTyping();
        typed_ += latinDigits(QString(c));
        showTyped();
        return true;
    }
    if (!typing_)
        return false;
    switch (key->key()) {
    case Qt::Key_Backspace:
        typed_.chop(1);
        showTyped();
        return true;
    case Qt::Key_Delete: return true;
    case Qt::Key_Escape:
        cancelTyping();
        return false;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta: return false;
    default:
        // Moving on (Tab, Enter, an arrow, any other key): what was typed
        // is read first; a refusal keeps the operator in the box.
        return !settle();
    }
}

} // namespace vui
