// The text of a PDF file as `pdftotext -layout` reads it, made comparable:
// NFKC-normalised (the Arabic face comes back as presentation forms, the
// lam-alef as one ligature) and without bidirectional control marks.
#pragma once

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

} // namespace vtest
