#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>

#include <functional>

using namespace vui;

namespace {

class DialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vtest::ensureApp(); }
    void TearDown() override { resetTerminated(); }
};

TEST_F(DialogsTest, RecorderRecordsAndAnswersEveryKindOfBox)
{
    DialogRecorder rec;
    rec.answer(mrOk);  // every box takes the next answer, a plain one too
    rec.answer(mrNo);
    rec.answer(IDCANCEL);

    showMessage(QString::fromUtf8("تم الحفظ"));
    EXPECT_EQ(messageDlg(QString::fromUtf8("حذف القيد؟"), MsgType::Confirmation, mbYesNo), mrNo);
    EXPECT_EQ(messageBox("Print the invoice?", "Vantoro", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    // Queue empty: each box gets its default button.
    EXPECT_EQ(messageDlg("Overwrite?", MsgType::Warning, mbYesNoCancel), mrYes);
    EXPECT_EQ(messageBox("Stop?", "Vantoro", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2), IDNO);

    ASSERT_EQ(rec.boxes().size(), 5);
    EXPECT_EQ(rec.texts(), (QStringList{QString::fromUtf8("تم الحفظ"), QString::fromUtf8("حذف القيد؟"),
                                        "Print the invoice?", "Overwrite?", "Stop?"}));
    const ShownBox& plain = rec.boxes()[0];
    EXPECT_EQ(plain.type, MsgType::Custom);
    EXPECT_EQ(plain.buttons, mbOK);
    EXPECT_EQ(plain.caption, "Vantoro");  // the program's title
    EXPECT_EQ(rec.boxes()[1].type, MsgType::Confirmation);
    EXPECT_EQ(rec.boxes()[1].buttons, mbYes | mbNo);
    EXPECT_EQ(rec.boxes()[1].answer, mrNo);
    EXPECT_EQ(rec.boxes()[2].caption, "Vantoro");
    EXPECT_EQ(rec.boxes()[2].type, MsgType::Confirmation);
    EXPECT_EQ(rec.boxes()[2].buttons, mbOK | mbCancel);
    EXPECT_EQ(rec.boxes()[4].type, MsgType::Warning);
    EXPECT_EQ(rec.pendingAnswers(), 0);

    rec.answer(mrOk);
    rec.clear();
    EXPECT_TRUE(rec.boxes().isEmpty());
    EXPECT_EQ(rec.pendingAnswers(), 0);
}

// A box whose title nobody chose is titled in Arabic by its kind; a title
// given (a form's own, the program's) stays as it was given.
TEST_F(DialogsTest, BoxesAreTitledInArabicByTheirKind)
{
    DialogRecorder rec;
    const struct {
        MsgType type;
        const char* title;
    } cases[] = {
        {MsgType::Warning, "تحذير"},
        {MsgType::Error, "خطأ"},
        {MsgType::Information, "معلومات"},
        {MsgType::Confirmation, "تأكيد"},
    };
    for (const auto& c : cases) {
        messageDlg(QString::fromUtf8("نص"), c.type, mbOK);
        EXPECT_EQ(rec.boxes().last().caption, QString::fromUtf8(c.title));
    }
    messageBox("This is not a JPG file", "Error", MB_OK);
    EXPECT_EQ(rec.boxes().last().caption, "Error");
    showMessage(QString::fromUtf8("تم الحفظ"));
    EXPECT_EQ(rec.boxes().last().caption, "Vantoro");
}

TEST_F(DialogsTest, DefaultButtonWhenNoAnswerIsQueued)
{
    struct Case {
        int buttons;
        int expected;
    };
    const Case dlgCases[] = {
        {0, mrOk},  // no buttons given: OK
        {mbOKCancel, mrOk},
        {mbYesNoCancel, mrYes},
        {mbNo | mbCancel, mrNo},
        {mbAbortRetryIgnore, mrAbort},
        {mbRetry | mbCancel, mrCancel},  // the first in the order a box lays them out
        {mbCancel, mrCancel},
    };
    DialogRecorder rec;
    for (const Case& c : dlgCases) {
        EXPECT_EQ(messageDlg("?", MsgType::Custom, c.buttons), c.expected) << "buttons " << c.buttons;
    }

    const Case boxCases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL | MB_ICONERROR, IDRETRY},
        {MB_YESNO | MB_DEFBUTTON3, IDNO},  // past the last button: the last one
    };
    for (const Case& c : boxCases) {
        EXPECT_EQ(messageBox("?", "c", c.buttons), c.expected) << "flags " << c.buttons;
    }
    EXPECT_EQ(rec.boxes()[rec.boxes().size() - 2].type, MsgType::Error);
}

TEST_F(DialogsTest, InnermostRecorderRecords)
{
    DialogRecorder outer;
    outer.answer(mrNo);
    {
        DialogRecorder inner;
        inner.answer(mrCancel);
        EXPECT_EQ(messageDlg("inner", MsgType::Confirmation, mbYesNoCancel), mrCancel);
        EXPECT_EQ(inner.texts(), QStringList{"inner"});
    }
    EXPECT_EQ(messageDlg("outer", MsgType::Confirmation, mbYesNo), mrNo);
    EXPECT_EQ(outer.texts(), QStringList{"outer"});
}

// Without a recorder the box is a real QMessageBox; a timer plays the operator.
TEST_F(DialogsTest, RealBoxReturnsTheButtonPressed)
{
    QString seenText;
    Qt::LayoutDirection seenDirection = Qt::LeftToRight;
    int buttonCount = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenText = box->text();
        seenDirection = box->layoutDirection();
        buttonCount = static_cast<int>(box->buttons().size());
        box->button(QMessageBox::No)->click();
    });
    const int result = messageDlg(QString::fromUtf8("<b>حذف</b> الفاتورة؟"), MsgType::Confirmation, mbYesNoCancel);
    EXPECT_EQ(result, mrNo);
    EXPECT_EQ(seenText, QString::fromUtf8("<b>حذف</b> الفاتورة؟"));
    EXPECT_EQ(seenDirection, Qt::RightToLeft);
    EXPECT_EQ(buttonCount, 3);

    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(messageBox("Continue?", "Vantoro", MB_YESNO), IDYES);
}

// A confirmation with OK alone reports something done: the information
// icon; one that asks keeps its question mark.
TEST_F(DialogsTest, AConfirmationThatAsksNothingCarriesTheInformationIcon)
{
    for (const auto& [buttons, icon] : {std::pair{int(mbOK), QMessageBox::Information},
                                        std::pair{int(mbYesNo), QMessageBox::Question},
                                        std::pair{int(mbOKCancel), QMessageBox::Question}}) {
        QMessageBox::Icon seen = QMessageBox::NoIcon;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = box->icon();
            box->buttons().first()->click();
        });
        messageDlg(QString::fromUtf8("تم تغيير كلمة المرور بنجاح"), MsgType::Confirmation, buttons);
        EXPECT_EQ(seen, icon) << buttons;
    }
}

TEST_F(DialogsTest, TerminateClosesAnOpenRealBox)
{
    QTimer::singleShot(0, [] { terminate(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        if (auto* box = QApplication::activeModalWidget())
            box->close();
    });
    watchdog.start(5000);
    EXPECT_EQ(messageDlg("Save?", MsgType::Confirmation, mbYesNo), mrCancel);
    EXPECT_FALSE(timedOut);
    // Once the program is ending, no box appears at all.
    EXPECT_EQ(messageDlg("Again?", MsgType::Confirmation, mbYesNo), mrCancel);
    EXPECT_FALSE(timedOut);
}

} // namespace

namespace {

// Qt's standard buttons and dialogs speak Arabic once its translations are
// loaded, and the program's title names its boxes without being appended by
// the desktop to every window's caption.
TEST_F(DialogsTest, StandardButtonsSpeakArabicAndCaptionsStayAsSet)
{
    vui::loadQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Arabic));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    const QString yes = box.button(QMessageBox::Yes)->text();
    EXPECT_NE(yes, "&Yes");
    bool arabic = false;
    for (const QChar c : yes)
        arabic = arabic || (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF);
    EXPECT_TRUE(arabic) << yes.toStdString();

    EXPECT_EQ(vui::applicationTitle(), "Vantoro");
    // No display name is set: the desktop would append it to every caption
    // ("KRM0   -   qorvdemo — Vantoro").
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}


// A desktop whose standard buttons carry icons.
class ButtonIconsStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// Right to left, a standard button's icon is drawn over its caption and cuts
// it ("نعم", "لا", "افتح"): the real boxes and file dialogs show their buttons
// with the captions alone, each wide enough for its whole caption.
TEST_F(DialogsTest, RealBoxesAndFileDialogsShowTheirButtonsCaptionsWhole)
{
    loadQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Arabic));
    const QString styleBefore = QApplication::style()->name();
    QApplication::setStyle(new ButtonIconsStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    const struct {
        const char* name;
        std::function<void()> ask;
    } cases[] = {
        {"yes/no", [] { messageDlg(QString::fromUtf8("حذف القيد؟"), MsgType::Confirmation, mbYesNo); }},
        {"yes/no/cancel", [] { messageDlg(QString::fromUtf8("حفظ؟"), MsgType::Warning, mbYesNoCancel); }},
        {"ok", [] { messageDlg(QString::fromUtf8("يجب تحديد العملة"), MsgType::Error, mbOK); }},
        {"open", [] { openFileName(nullptr, QString::fromUtf8("فتح"), QDir::tempPath()); }},
        {"save", [] { saveFileName(nullptr, QString::fromUtf8("حفظ"), QDir::tempPath()); }},
        {"folder", [] { existingDirectory(nullptr, QString::fromUtf8("مجلد"), QDir::tempPath()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList captions;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            look.stop();
            for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
                if (!b->isVisible() || b->text().isEmpty())
                    continue;
                QString caption = b->text();
                // No letter of the caption is underlined ("&نعم").
                if (!QByteArray(c.name).startsWith("open") && !QByteArray(c.name).startsWith("save") &&
                    !QByteArray(c.name).startsWith("folder")) {
                    EXPECT_FALSE(caption.contains(QLatin1Char('&'))) << caption.toStdString();
                }
                caption.remove(QLatin1Char('&'));
                captions << caption;
                EXPECT_TRUE(b->icon().isNull()) << caption.toStdString();
                EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(caption)) << caption.toStdString();
            }
            dialog->reject();
        });
        look.start(10);
        c.ask();
        EXPECT_FALSE(captions.isEmpty());
        if (QByteArray(c.name) == "open" || QByteArray(c.name) == "folder") {
            EXPECT_TRUE(captions.contains(QString::fromUtf8("الغاء"))) << captions.join(u'|').toStdString();
        }
    }
    QApplication::setStyle(QStyleFactory::create(styleBefore));
}

} // namespace
