// The text of the PDF files the report layer writes, as a reader finds it.
//
// Qt writes, for every font of a PDF, a ToUnicode map that gives each glyph
// the code point the font lists for it: for shaped Arabic that is the
// presentation form (U+FE70..U+FEFF, U+FB50..U+FDFF), and the space glyph is
// mapped to TAB. A search for "محمد" in such a file, or a copy of its text,
// finds nothing. The rewrite below gives every entry of those maps its
// compatibility-normalised text (NFKC: the letters themselves, a ligature as
// its letters) and TAB as a space, through libqpdf. The pages' content is
// not touched.
#pragma once

#include <QString>
#include <QByteArray>
#include <QList>

namespace vrep {

struct PdfTextFix {
    bool ok = true;
    int mapsChanged = 0;  // ToUnicode maps rewritten
    QString error;
};

// Rewrites the ToUnicode maps of the file in place, as an update added at
// its end (the file's own bytes stay before it; a file the PDF library must
// repair to read is written anew whole); a file whose maps need nothing
// stays byte for byte as it was.
PdfTextFix fixPdfText(const QString& path);

// The pages of the PDF documents `parts`, in order, written as one file at
// `path` (the first part gives the document's title), the text maps mended
// as above unless `mendText` is false.
PdfTextFix joinPdfs(const QList<QByteArray>& parts, const QString& path, bool mendText = true);

// A ToUnicode CMap's text with every mapped text normalised (NFKC, TAB as a
// space). Returns the text unchanged when no entry changes.
QByteArray normaliseToUnicodeMap(const QByteArray& cmap, bool* changed = nullptr);

// Glyphs that shaping produces in `family` for Arabic text but that no code
// point of the font maps to: their text would be lost in a PDF. Empty when
// every glyph has one (Noto Sans Arabic). Each entry names the glyph and
// the text it came from.
QStringList unmappedArabicGlyphs(const QString& family);

// Checks the report font once and logs a line for each glyph without a
// code point; the layer calls it before its first PDF.
void checkReportFontOnce();

} // namespace vrep
