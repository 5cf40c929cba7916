// The text of a PDF file as `pdftotext -layout` reads it, made comparable:
// NFKC-normalised (the Arabic face comes back as presentation forms, the
// lam-alef as one ligature) and without bidirectional control marks.
#pragma once

#include "platform/report/Output.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace vtest {

// The whole text, pages separated by form feeds; empty when the file cannot
// be read (the failure is reported through GoogleTest).
QString pdfText(const QString& pdfPath);
// One text per page.
QStringList pdfPages(const QString& pdfPath);
// The text without any blank: in a right-to-left line pdftotext may put the
// blank beside a number on its other side ("صفحة  1من 1").
QString withoutSpaces(const QString& text);

// The one document that `print` previews, as its PDF reads without blanks;
// a failure and an empty text when it previews none or more than one.
template <class Print>
QString previewedText(Print print)
{
    vrep::OutputRecorder out;
    print();
    EXPECT_EQ(out.outputs().size(), 1);
    if (out.outputs().size() != 1)
        return {};
    return withoutSpaces(pdfText(out.outputs()[0].pdfPath));
}

} // namespace vtest
