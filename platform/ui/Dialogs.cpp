#include "Dialogs.h"

#include "Application.h"
#include "DialogMaking.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <utility>

namespace vui {

namespace {

DialogRecorder* recorder_ = nullptr;

// The buttons in the order a box lays them out, with their Qt counterparts.
struct ButtonInfo {
    MsgButton bit;
    ModalResult result;
    QMessageBox::StandardButton qt;
};
constexpr std::array<ButtonInfo, 7> buttonTable{{
    {mbYes, mrYes, QMessageBox::Yes},
    {mbNo, mrNo, QMessageBox::No},
    {mbOK, mrOk, QMessageBox::Ok},
    {mbCancel, mrCancel, QMessageBox::Cancel},
    {mbAbort, mrAbort, QMessageBox::Abort},
    {mbRetry, mrRetry, QMessageBox::Retry},
    {mbIgnore, mrIgnore, QMessageBox::Ignore},
}};

int bitOf(int result)
{
    for (const ButtonInfo& b : buttonTable)
        if (b.result == result)
            return b.bit;
    return 0;
}

int defaultResultOf(int buttons)
{
    if (buttons & mbOK)
        return mrOk;
    if (buttons & mbYes)
        return mrYes;
    for (const ButtonInfo& b : buttonTable)
        if (buttons & b.bit)
            return b.result;
    return mrOk;
}

QString programTitle()
{
    const QString title = applicationTitle();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// The title of a box whose caller gives none: the kind of box, in the
// program's language.
QString captionOf(MsgType type)
{
    switch (type) {
    case MsgType::Warning: return QStringLiteral("تحذير");
    case MsgType::Error: return QStringLiteral("خطأ");
    case MsgType::Information: return QStringLiteral("معلومات");
    case MsgType::Confirmation: return QStringLiteral("تأكيد");
    case MsgType::Custom: break;
    }
    return programTitle();
}

QMessageBox::Icon iconOf(MsgType type)
{
    switch (type) {
    case MsgType::Warning: return QMessageBox::Warning;
    case MsgType::Error: return QMessageBox::Critical;
    case MsgType::Information: return QMessageBox::Information;
    case MsgType::Confirmation: return QMessageBox::Question;
    case MsgType::Custom: break;
    }
    return QMessageBox::NoIcon;
}

int showReal(const QString& text, const QString& caption, MsgType type, int buttons, int defaultResult)
{
    // A box opened after Terminate would only flash: the program is ending.
    if (terminated())
        return mrCancel;

    const std::unique_ptr<QMessageBox> box = detail::makeMessageBox(text, caption, type, buttons, defaultResult);
    box->exec();

    if (terminated())
        return mrCancel;
    for (const ButtonInfo& b : buttonTable)
        if (box->clickedButton() && box->clickedButton() == box->button(b.qt))
            return b.result;
    return mrCancel;
}

} // namespace

namespace detail {

std::unique_ptr<QMessageBox> makeMessageBox(const QString& text, const QString& caption, MsgType type, int buttons,
                                            int defaultResult)
{
    auto box = std::make_unique<QMessageBox>(QApplication::activeWindow());
    box->setWindowTitle(caption);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    // A confirmation that asks nothing (its OK alone) tells of something
    // done: it carries the information icon, not a question mark.
    const bool asks = (buttons & (buttons - 1)) != 0;
    box->setIcon(type == MsgType::Confirmation && !asks ? QMessageBox::Information : iconOf(type));
    box->setLayoutDirection(Qt::RightToLeft);
    for (const ButtonInfo& b : buttonTable) {
        if (!(buttons & b.bit))
            continue;
        QPushButton* button = box->addButton(b.qt);
        if (b.result == defaultResult)
            box->setDefaultButton(button);
    }
    if (buttons & mbCancel)
        box->setEscapeButton(QMessageBox::Cancel);
    else if (buttons & mbNo)
        box->setEscapeButton(QMessageBox::No);
    plainButtons(box.get());
    return box;
}

void plainButtons(QWidget* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        // The toolkit's translations mark a letter of the standard captions
        // for Alt ("&نعم"); under an Arabic word the line cuts the letter's
        // dots, and Enter and Esc already answer the box.
        const QString caption = button->text();
        QString plain;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (caption[i] != QLatin1Char('&')) {
                plain += caption[i];
            } else if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                plain += QStringLiteral("&&");  // a shown "&" stays one
                ++i;
            }
        }
        if (plain != caption)
            button->setText(plain);
        // Where the desktop gives the standard buttons icons, a right-to-left
        // dialog draws the icon over the caption and cuts it ("نعم", "لا",
        // "افتح", "الغاء"); the captions alone read well.
        if (button->icon().isNull())
            continue;
        button->setIcon(QIcon());
        button->setMinimumWidth(std::max(button->minimumWidth(), button->sizeHint().width()));
    }
}

} // namespace detail

int showBox(const QString& text, const QString& caption, MsgType type, int buttons, int defaultResult)
{
    if (buttons == 0)
        buttons = mbOK;
    DialogRecorder* rec = recorder_;
    if (!rec)
        return showReal(text, caption, type, buttons, defaultResult);

    int answer = defaultResult;
    if (!rec->answers_.isEmpty()) {
        answer = rec->answers_.takeFirst();
        if (!(buttons & bitOf(answer)))
            qWarning("vui::DialogRecorder: answer %d is not a button of the box \"%s\"", answer,
                     qUtf8Printable(text));
    }
    rec->boxes_.append(ShownBox{text, caption, type, buttons, answer});
    return answer;
}

void showMessage(const QString& text)
{
    showBox(text, programTitle(), MsgType::Custom, mbOK, mrOk);
}

int messageDlg(const QString& text, MsgType type, int buttons)
{
    if (buttons == 0)
        buttons = mbOK;
    return showBox(text, captionOf(type), type, buttons, defaultResultOf(buttons));
}

int messageBox(const QString& text, const QString& caption, int flags)
{
    // The buttons in the order the workstation shows them: MB_DEFBUTTONn counts in this order.
    QList<int> order;
    switch (flags & 0xF) {
    case MB_OKCANCEL: order = {mrOk, mrCancel}; break;
    case MB_ABORTRETRYIGNORE: order = {mrAbort, mrRetry, mrIgnore}; break;
    case MB_YESNOCANCEL: order = {mrYes, mrNo, mrCancel}; break;
    case MB_YESNO: order = {mrYes, mrNo}; break;
    case MB_RETRYCANCEL: order = {mrRetry, mrCancel}; break;
    default: order = {mrOk}; break;
    }
    int buttons = 0;
    for (int r : order)
        buttons |= bitOf(r);
    const int defaultIndex = qBound(0, (flags >> 8) & 0xF, static_cast<int>(order.size()) - 1);

    MsgType type = MsgType::Custom;
    switch (flags & 0xF0) {
    case MB_ICONERROR: type = MsgType::Error; break;
    case MB_ICONQUESTION: type = MsgType::Confirmation; break;
    case MB_ICONWARNING: type = MsgType::Warning; break;
    case MB_ICONINFORMATION: type = MsgType::Information; break;
    default: break;
    }
    // Modal results and the workstation's IDs share their numbers.
    return showBox(text, caption, type, buttons, order[defaultIndex]);
}

// ---------------------------------------------------------------- recorder

DialogRecorder::DialogRecorder() : outer_(recorder_) { recorder_ = this; }

DialogRecorder::~DialogRecorder() { recorder_ = outer_; }

void DialogRecorder::answer(int result) { answers_.append(result); }

QStringList DialogRecorder::texts() const
{
    QStringList out;
    for (const ShownBox& b : boxes_)
        out << b.text;
    return out;
}

void DialogRecorder::clear()
{
    boxes_.clear();
    answers_.clear();
}

} // namespace vui
