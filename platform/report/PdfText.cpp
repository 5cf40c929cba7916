#include "PdfText.h"

#include "platform/files/OwnerOnly.h"
#include "platform/ui/Guard.h"

// qpdf 11 asks its users to say which pointer holder they expect.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QList>
#include <QRawFont>
#include <QSaveFile>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <mutex>

namespace vrep {

namespace {

struct Entry {
    QByteArray src;  // hex digits of the code, as the map writes them
    QString text;
};

QString textOfHex(const QByteArray& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    QString out;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out += QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1])));
    return out;
}

QByteArray hexOfText(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out += QByteArray::number(u, 16).rightJustified(4, '0').toUpper();
    }
    return out;
}

bool rightToLeft(const QString& text)
{
    for (const QChar c : text)
        if (c.direction() != QChar::DirR && c.direction() != QChar::DirAL)
            return false;
    return true;
}

QString normalised(const QString& text)
{
    QString t = text.normalized(QString::NormalizationForm_KC);
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // One glyph that stands for several Arabic letters (the lam-alef) is
    // drawn in a right-to-left run, which readers turn into logical order
    // letter by letter, the glyph's own letters included: they are written
    // in the order the reader will turn back.
    if (t.size() > 1 && t != text && rightToLeft(t))
        std::reverse(t.begin(), t.end());
    return t;
}

// The tokens of a CMap's body: <hex>, [, ], and bare words.
QList<QByteArray> tokens(const QByteArray& text, qsizetype from, qsizetype to)
{
    QList<QByteArray> out;
    qsizetype i = from;
    while (i < to) {
        const char c = text[i];
        if (c == '<') {
            const qsizetype end = text.indexOf('>', i);
            if (end < 0 || end > to)
                break;
            out << text.mid(i, end - i + 1);
            i = end + 1;
        } else if (c == '[' || c == ']') {
            out << QByteArray(1, c);
            ++i;
        } else if (QChar::isSpace(uchar(c))) {
            ++i;
        } else {
            qsizetype end = i;
            while (end < to && !QChar::isSpace(uchar(text[end])) && text[end] != '<' && text[end] != '['
                   && text[end] != ']')
                ++end;
            out << text.mid(i, end - i);
            i = end;
        }
    }
    return out;
}

QByteArray inner(const QByteArray& hexToken) { return hexToken.mid(1, hexToken.size() - 2); }

} // namespace

QByteArray normaliseToUnicodeMap(const QByteArray& cmap, bool* changed)
{
    if (changed)
        *changed = false;
    // The mapping blocks lie between the first "N beginbf..." and the last
    // "endbf..."; what stands before and after (the code space, the CMap's
    // name and resources) is kept as written.
    const qsizetype firstChar = cmap.indexOf("beginbfchar");
    const qsizetype firstRange = cmap.indexOf("beginbfrange");
    qsizetype first = firstChar < 0 ? firstRange : firstRange < 0 ? firstChar : std::min(firstChar, firstRange);
    if (first < 0)
        return cmap;
    // Back over the count before the keyword.
    qsizetype start = first;
    while (start > 0 && QChar::isSpace(uchar(cmap[start - 1])))
        --start;
    while (start > 0 && QChar::isDigit(uchar(cmap[start - 1])))
        --start;
    const qsizetype lastChar = cmap.lastIndexOf("endbfchar");
    const qsizetype lastRange = cmap.lastIndexOf("endbfrange");
    const qsizetype end = std::max(lastChar < 0 ? qsizetype(-1) : lastChar + qsizetype(9),
                                   lastRange < 0 ? qsizetype(-1) : lastRange + qsizetype(10));

    QList<Entry> entries;
    const QList<QByteArray> t = tokens(cmap, start, end);
    enum { None, Char, Range } mode = None;
    for (qsizetype i = 0; i < t.size();) {
        const QByteArray& w = t[i];
        if (w == "beginbfchar") {
            mode = Char;
            ++i;
        } else if (w == "beginbfrange") {
            mode = Range;
            ++i;
        } else if (w == "endbfchar" || w == "endbfrange") {
            mode = None;
            ++i;
        } else if (mode == Char && w.startsWith('<') && i + 1 < t.size()) {
            entries.append({inner(w), textOfHex(inner(t[i + 1]))});
            i += 2;
        } else if (mode == Range && w.startsWith('<') && i + 2 < t.size()) {
            const QByteArray lo = inner(w), hi = inner(t[i + 1]);
            bool ok1 = false, ok2 = false;
            const uint from = lo.toUInt(&ok1, 16), to = hi.toUInt(&ok2, 16);
            if (!ok1 || !ok2 || to < from || to - from > 0xFFFF)
                return cmap;  // not a map this routine understands: left as it is
            if (t[i + 2] == "[") {
                qsizetype k = i + 3;
                for (uint code = from; code <= to && k < t.size() && t[k] != "]"; ++code, ++k)
                    entries.append({QByteArray::number(code, 16).rightJustified(lo.size(), '0').toUpper(),
                                    textOfHex(inner(t[k]))});
                while (k < t.size() && t[k] != "]")
                    ++k;
                i = k + 1;
            } else {
                QString text = textOfHex(inner(t[i + 2]));
                for (uint code = from; code <= to; ++code) {
                    entries.append({QByteArray::number(code, 16).rightJustified(lo.size(), '0').toUpper(), text});
                    if (!text.isEmpty())
                        text[text.size() - 1] = QChar(char16_t(text.back().unicode() + 1));
                }
                i += 3;
            }
        } else {
            ++i;  // the counts before the keywords
        }
    }

    bool any = false;
    for (Entry& e : entries) {
        const QString n = normalised(e.text);
        if (n != e.text) {
            e.text = n;
            any = true;
        }
    }
    if (!any)
        return cmap;
    if (changed)
        *changed = true;

    QByteArray body;
    for (qsizetype i = 0; i < entries.size(); i += 100) {
        const qsizetype n = std::min<qsizetype>(100, entries.size() - i);
        body += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype k = i; k < i + n; ++k)
            body += '<' + entries[k].src + "> <" + hexOfText(entries[k].text) + ">\n";
        body += "endbfchar\n";
    }
    return cmap.left(start) + body + cmap.mid(end);
}

namespace {

// A ToUnicode map whose entries changed: the stream object and its new text.
struct MendedMap {
    QPDFObjectHandle stream;
    QByteArray text;
};

// The ToUnicode maps of every font the pages use, those whose entries the
// normalising changes, with their new text.
std::vector<MendedMap> mendedMaps(QPDF& pdf)
{
    // The fonts of the pages' resources: Qt puts every font there, and
    // walking them reads far fewer objects than the whole file.
    std::set<QPDFObjGen> seen;
    std::vector<QPDFObjectHandle> maps;
    for (QPDFObjectHandle page : pdf.getAllPages()) {
        QPDFObjectHandle fonts = page.getKey("/Resources").getKey("/Font");
        if (!fonts.isDictionary())
            continue;
        for (const std::string& key : fonts.getKeys()) {
            QPDFObjectHandle font = fonts.getKey(key);
            std::vector<QPDFObjectHandle> candidates{font};
            // A composite font may keep the map on its descendant.
            QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
            if (descendants.isArray())
                for (int i = 0; i < descendants.getArrayNItems(); ++i)
                    candidates.push_back(descendants.getArrayItem(i));
            for (QPDFObjectHandle& f : candidates) {
                if (!f.isDictionary() || !f.hasKey("/ToUnicode"))
                    continue;
                QPDFObjectHandle map = f.getKey("/ToUnicode");
                if (map.isStream() && seen.insert(map.getObjGen()).second)
                    maps.push_back(map);
            }
        }
    }
    std::vector<MendedMap> out;
    for (QPDFObjectHandle& map : maps) {
        const std::shared_ptr<Buffer> data = map.getStreamData(qpdf_dl_generalized);
        const QByteArray text(reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize()));
        bool changed = false;
        QByteArray fixed = normaliseToUnicodeMap(text, &changed);
        if (changed)
            out.push_back({map, std::move(fixed)});
    }
    return out;
}

// Rewrites the ToUnicode maps of every font the pages use in the document
// as it is held; returns how many changed.
int mendTextMaps(QPDF& pdf)
{
    const std::vector<MendedMap> maps = mendedMaps(pdf);
    for (const MendedMap& m : maps) {
        QPDFObjectHandle stream = m.stream;
        stream.replaceStreamData(m.text.toStdString(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
    return int(maps.size());
}

// Writes the document beside `path` and moves it over it, so a failure
// leaves what stood there.
void writeOver(QPDF& pdf, const QString& path, PdfTextFix& fix)
{
    const QString temporary = path + QStringLiteral(".text");
    // Made the operator's alone before the writer fills it: it takes the
    // file's place, and its mode with it.
    QFile::remove(temporary);
    if (!vfiles::ownerOnlyFile(temporary, &fix.error)) {
        fix.ok = false;
        return;
    }
    {
        QPDFWriter writer(pdf, QFile::encodeName(temporary).constData());
        // The pages' streams stay exactly as Qt wrote them.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.write();
    }
    QFile::remove(path);
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        fix.ok = false;
        fix.error = QStringLiteral("cannot replace %1").arg(path);
    }
}

// Where the file's last cross-reference section starts, as its "startxref"
// at the end says, when that section is a table ("xref"), as Qt writes it;
// -1 otherwise.
qint64 lastXrefTable(const QByteArray& file)
{
    const qsizetype at = file.lastIndexOf("startxref", -1);
    if (at < 0 || file.size() - at > 1024)
        return -1;
    bool ok = false;
    const qint64 offset = file.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || offset <= 0 || offset >= file.size())
        return -1;
    return file.mid(offset, 4) == "xref" ? offset : -1;
}

// The mended maps written after the end of the file as an update of it
// (the PDF's own way of changing a file by adding to it): each map again
// under its own object number, a cross-reference section naming only them
// and a trailer that leads back to the file's own section. The pages and
// everything else are left byte for byte; the file is read only as far as
// its fonts, not copied whole. A failed write takes the file back to its
// own end.
void appendUpdate(const QString& path, qint64 previousXref, const QByteArray& trailerKeys,
                  const std::vector<std::pair<QPDFObjGen, QByteArray>>& maps, PdfTextFix& fix)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        fix.ok = false;
        fix.error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return;
    }
    const qint64 size = file.size();
    QByteArray update = "\n";
    std::vector<std::pair<QPDFObjGen, qint64>> offsets;
    for (const auto& [id, text] : maps) {
        offsets.emplace_back(id, size + update.size());
        // zlib's stream without the length Qt puts before it: what /FlateDecode reads.
        const QByteArray packed = qCompress(text).mid(4);
        update += QByteArray::number(id.getObj()) + ' ' + QByteArray::number(id.getGen()) + " obj\n<< /Length " +
                  QByteArray::number(packed.size()) + " /Filter /FlateDecode >>\nstream\n" + packed +
                  "\nendstream\nendobj\n";
    }
    const qint64 xref = size + update.size();
    update += "xref\n";
    for (const auto& [id, offset] : offsets)
        update += QByteArray::number(id.getObj()) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') +
                  ' ' + QByteArray::number(id.getGen()).rightJustified(5, '0') + " n\r\n";
    update += "trailer\n<< " + trailerKeys + " /Prev " + QByteArray::number(previousXref) + " >>\nstartxref\n" +
              QByteArray::number(xref) + "\n%%EOF\n";
    const bool written = file.seek(size) && file.write(update) == update.size() && file.flush();
    if (!written) {
        fix.ok = false;
        fix.error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        file.resize(size);
    }
}

} // namespace

PdfTextFix fixPdfText(const QString& path)
{
    PdfTextFix fix;
    try {
        // Read whole at once: the library then takes the few objects it
        // needs from memory rather than seeking about the file for each.
        QByteArray bytes;
        {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                fix.ok = false;
                fix.error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
                return fix;
            }
            bytes = file.readAll();
        }
        const qint64 previousXref = lastXrefTable(bytes);
        std::vector<std::pair<QPDFObjGen, QByteArray>> maps;
        QByteArray trailerKeys;
        {
            QPDF pdf;
            pdf.processMemoryFile(QFile::encodeName(path).constData(), bytes.constData(), size_t(bytes.size()));
            std::vector<MendedMap> mended = mendedMaps(pdf);
            fix.mapsChanged = int(mended.size());
            if (mended.empty())
                return fix;
            // A file the library had to repair to read, or one it keeps in
            // another form, is written anew whole.
            if (previousXref < 0 || pdf.anyWarnings() || pdf.isEncrypted()) {
                for (MendedMap& m : mended)
                    m.stream.replaceStreamData(m.text.toStdString(), QPDFObjectHandle::newNull(),
                                               QPDFObjectHandle::newNull());
                writeOver(pdf, path, fix);
                return fix;
            }
            QPDFObjectHandle trailer = pdf.getTrailer();
            trailerKeys = "/Size " + QByteArray::number(trailer.getKey("/Size").getIntValue());
            for (const char* key : {"/Root", "/Info", "/ID"})
                if (trailer.hasKey(key))
                    trailerKeys +=
                        ' ' + QByteArray(key) + ' ' + QByteArray::fromStdString(trailer.getKey(key).unparse());
            for (MendedMap& m : mended)
                maps.emplace_back(m.stream.getObjGen(), std::move(m.text));
        }
        appendUpdate(path, previousXref, trailerKeys, maps, fix);
    } catch (const std::exception& e) {
        fix.ok = false;
        fix.error = QString::fromUtf8(e.what());
    }
    return fix;
}

PdfTextFix joinPdfs(const QList<QByteArray>& parts, const QString& path, bool mendText)
{
    PdfTextFix fix;
    if (parts.isEmpty()) {
        fix.ok = false;
        fix.error = QStringLiteral("no parts to join into %1").arg(path);
        return fix;
    }
    try {
        QPDF pdf;
        pdf.processMemoryFile("part 1", parts.first().constData(), size_t(parts.first().size()));
        // The pages of the other parts are copied into the first when it is
        // written: they are read until then.
        std::vector<std::unique_ptr<QPDF>> others;
        QPDFPageDocumentHelper pages(pdf);
        for (qsizetype i = 1; i < parts.size(); ++i) {
            auto other = std::make_unique<QPDF>();
            const std::string name = "part " + std::to_string(i + 1);
            other->processMemoryFile(name.c_str(), parts.at(i).constData(), size_t(parts.at(i).size()));
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*other).getAllPages())
                pages.addPage(page, false);
            others.push_back(std::move(other));
        }
        if (mendText)
            fix.mapsChanged = mendTextMaps(pdf);
        writeOver(pdf, path, fix);
    } catch (const std::exception& e) {
        fix.ok = false;
        fix.error = QString::fromUtf8(e.what());
    }
    return fix;
}

QStringList unmappedArabicGlyphs(const QString& family)
{
    QFont font(family);
    font.setPixelSize(40);
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Arabic);
    if (!raw.isValid())
        return {QStringLiteral("font %1 cannot be loaded").arg(family)};

    // Every glyph some code point of the Arabic blocks maps to.
    QSet<quint32> mapped;
    for (const auto& [from, to] : {std::pair{0x0600u, 0x06FFu}, std::pair{0x0750u, 0x077Fu},
                                   std::pair{0xFB50u, 0xFDFFu}, std::pair{0xFE70u, 0xFEFFu},
                                   std::pair{0x0020u, 0x007Eu}, std::pair{0x00A0u, 0x00FFu}}) {
        for (uint cp = from; cp <= to; ++cp) {
            const QChar c{char16_t(cp)};
            quint32 glyph = 0;
            int count = 1;
            if (raw.glyphIndexesForChars(&c, 1, &glyph, &count) && glyph != 0)
                mapped.insert(glyph);
        }
    }
    // Each letter alone, first, in the middle and last, the lam-alef
    // ligatures and the name of God: what shaping produces in reports.
    QStringList samples;
    // The letters of Arabic text (the rare extended letters of U+063B..U+063F,
    // which no Arabic report uses, are left out).
    for (char16_t cp = 0x0621; cp <= 0x064A; ++cp) {
        if (cp >= 0x063B && cp <= 0x0640)
            continue;
        const QString l(QChar{cp});
        const QString k(QChar{char16_t(0x0640)});
        samples << l << l + k << k + l + k << k + l;
    }
    samples << QStringLiteral("لا لأ لإ لآ الله محمد ١٢٣ 123");

    QStringList missing;
    for (const QString& sample : samples) {
        QTextLayout layout(sample, font);
        layout.setTextOption(QTextOption(Qt::AlignRight));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            // Digits and Latin letters may come from a fallback font.
            if (run.rawFont().familyName() != raw.familyName())
                continue;
            for (quint32 glyph : run.glyphIndexes())
                if (glyph != 0 && !mapped.contains(glyph))
                    missing << QStringLiteral("glyph %1 of \"%2\"").arg(glyph).arg(sample);
        }
    }
    missing.removeDuplicates();
    return missing;
}

void checkReportFontOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QString family = QStringLiteral("Noto Sans Arabic");
        const QStringList missing = unmappedArabicGlyphs(family);
        for (const QString& m : missing)
            vui::logLine(QStringLiteral("Report font %1: %2 has no code point; its text is lost in PDF files")
                             .arg(family, m));
    });
}

} // namespace vrep
