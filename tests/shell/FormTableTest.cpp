// The table of forms: a class opened through it sets its global variable,
// and the variable is empty again once the form has closed.
#include "shell/FormTable.h"
#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

namespace {

class TSample : public vui::Form {
public:
    TSample() { setObjectName(QStringLiteral("Sample")); }
};

vui::FormRef<TSample> Sample;

void freeClosedForms() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(FormTable, OpeningSetsTheVariableAndClosingClearsIt)
{
    vtest::ensureApp();
    registerForm("TSample", Sample);
    ASSERT_TRUE(formAvailable("TSample"));
    EXPECT_EQ(formVariable("Sample"), nullptr);

    vui::Form* first = createForm("TSample");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Sample.data(), first);
    EXPECT_EQ(formVariable("Sample"), first);

    // A second instance takes the variable; the first stays open.
    first->showEmbedded();
    vui::Form* second = createForm("TSample");
    EXPECT_EQ(formVariable("Sample"), second);
    delete second;
    EXPECT_EQ(formVariable("Sample"), nullptr);

    Sample = static_cast<TSample*>(first);
    first->Close();
    freeClosedForms();
    EXPECT_TRUE(Sample.isNull());
    EXPECT_EQ(formVariable("Sample"), nullptr);

    EXPECT_EQ(createForm("TNoSuchForm"), nullptr);
    EXPECT_EQ(formVariable("NoSuchForm"), nullptr);
}

TEST(FormTable, EveryFormOfTheProgramIsRegisteredWithItsVariable)
{
    registerAllForms();
    const QStringList names = registeredForms();
    EXPECT_TRUE(names.contains("TAgency"));
    EXPECT_TRUE(names.contains("TGLEntry"));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // The variable is named after the class; nothing is open yet.
        EXPECT_TRUE(name.startsWith('T'));
        EXPECT_EQ(formVariable(variableNameOf(name)), nullptr);
    }
    // A variable registered on its own (a receiver of a later subsystem).
    TSample receiver;
    registerFormVariable("Receiver", [&receiver]() -> QWidget* { return &receiver; });
    EXPECT_EQ(formVariable("Receiver"), &receiver);
    unregisterFormVariable("Receiver");
    EXPECT_EQ(formVariable("Receiver"), nullptr);
}

} // namespace
