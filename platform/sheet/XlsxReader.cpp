// Reading the first worksheet of an .xlsx workbook: the zip package through
// libzip, its XML parts through pugixml.
#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetInternal.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QUrl>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace vsheet {

using detail::fail;
using Reason = SheetError::Reason;

namespace {

// What the parts read from one workbook may unpack to together. A sales
// report of twenty thousand lines unpacks to a few tens of megabytes; a
// small file that unpacks past this (a shared-strings part of hundreds of
// megabytes packed into one) is refused from the sizes its directory
// declares, before anything is unpacked, rather than held in memory for
// many seconds. libzip stops a part at its declared size, so a part that
// holds more than it declares is damaged, not larger.
constexpr zip_uint64_t maxUnpackedSize = zip_uint64_t(128) << 20;

// What one XML part may hold, counted in tags while it is unpacked: its
// parsed tree costs some sixty bytes a node, so the byte bound alone lets a
// few hundred kilobytes of one-letter strings grow to gigabytes. A cell
// takes four tags (its value's too), a shared string as many; the bound
// lets through twice the cells any sheet may have.
constexpr qint64 maxTags = 4 * detail::maxCells;
// The part is unpacked and counted by pieces of this size, so that an
// overfull part is refused after its first few megabytes.
constexpr qsizetype readPiece = qsizetype(4) << 20;

class Archive {
public:
    explicit Archive(const QString& path) : path_(path)
    {
        int code = 0;
        zip_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!zip_) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const QString text = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            if (code == ZIP_ER_NOENT || code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_MEMORY)
                fail(Reason::CannotOpen, path, text);
            fail(Reason::Damaged, path, text);
        }
    }
    ~Archive() { zip_discard(zip_); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool has(const QString& name) const
    {
        return zip_name_locate(zip_, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    std::optional<QByteArray> read(const QString& name) const
    {
        const zip_int64_t index = zip_name_locate(zip_, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return std::nullopt;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            fail(Reason::Damaged, path_, name);
        if (st.size > maxUnpackedSize - unpacked_)
            fail(Reason::TooLarge, path_,
                 QStringLiteral("the workbook unpacks to more than %1 MiB (the part %2 alone to %3 bytes)")
                     .arg(maxUnpackedSize >> 20)
                     .arg(name)
                     .arg(st.size));
        unpacked_ += st.size;
        zip_file_t* file = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
        if (!file) {
            const int code = zip_error_code_zip(zip_get_error(zip_));
            if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD)
                fail(Reason::Encrypted, path_);
            fail(Reason::Damaged, path_, QString::fromUtf8(zip_strerror(zip_)));
        }
        QByteArray data(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        qsizetype done = 0;
        qint64 tags = 0;
        while (done < data.size()) {
            const zip_int64_t n = zip_fread(file, data.data() + done,
                                            static_cast<zip_uint64_t>(std::min(readPiece, data.size() - done)));
            if (n < 0) {
                const QString text = QString::fromUtf8(zip_file_strerror(file));
                zip_fclose(file);
                fail(Reason::Damaged, path_, QStringLiteral("%1: %2").arg(name, text));
            }
            if (n == 0)
                break;
            const char* piece = data.constData() + done;
            tags += std::count(piece, piece + n, '<');
            done += static_cast<qsizetype>(n);
            if (tags > maxTags) {
                zip_fclose(file);
                fail(Reason::TooLarge, path_,
                     QStringLiteral("the part %1 holds more than %2 XML elements").arg(name).arg(maxTags));
            }
        }
        // A short read or a wrong checksum shows up here at the latest.
        char extra;
        const zip_int64_t more = zip_fread(file, &extra, 1);
        const QString closeError = more < 0 ? QString::fromUtf8(zip_file_strerror(file)) : QString();
        zip_fclose(file);
        if (done != data.size() || more != 0)
            fail(Reason::Damaged, path_,
                 closeError.isEmpty() ? QStringLiteral("%1 is cut short").arg(name)
                                      : QStringLiteral("%1: %2").arg(name, closeError));
        return data;
    }

private:
    QString path_;
    zip_t* zip_ = nullptr;
    // What the parts read so far unpack to.
    mutable zip_uint64_t unpacked_ = 0;
};

// One parsed XML part; pugixml parses in place, so the text stays with it.
struct XmlPart {
    QByteArray data;
    pugi::xml_document doc;
};

void parseXml(XmlPart& part, const QString& path, const QString& name)
{
    const pugi::xml_parse_result result = part.doc.load_buffer_inplace(
        part.data.data(), static_cast<size_t>(part.data.size()),
        pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
    if (!result)
        fail(Reason::Damaged, path,
             QStringLiteral("%1: %2 at byte %3").arg(name, QString::fromUtf8(result.description())).arg(result.offset));
}

// Names are compared without their namespace prefix: some writers spell
// every element "x:row", "x:c".
const char* localName(const char* name)
{
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool is(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), name) == 0;
}

pugi::xml_node child(const pugi::xml_node& node, const char* name)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (is(c, name))
            return c;
    return {};
}

pugi::xml_attribute attribute(const pugi::xml_node& node, const char* name)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(localName(a.name()), name) == 0)
            return a;
    return {};
}

QString attributeText(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(attribute(node, name).value());
}

// "_x000D_" stands for a character that XML cannot carry; "_x005F_" for "_".
QString decodeEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x')
            && text[i + 6] == QLatin1Char('_')) {
            bool ok = false;
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(static_cast<char16_t>(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The text of a shared or inline string: its own <t>, or the <t> of each of
// its runs; phonetic guides (<rPh>) are not part of the text.
QString stringItemText(const pugi::xml_node& item)
{
    QString text;
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        if (is(c, "t")) {
            text += QString::fromUtf8(c.text().get());
        } else if (is(c, "r")) {
            for (pugi::xml_node t = c.first_child(); t; t = t.next_sibling())
                if (is(t, "t"))
                    text += QString::fromUtf8(t.text().get());
        }
    }
    return decodeEscapes(text);
}

struct Relationship {
    QString type;
    QString target;
};

// Part names inside the zip carry no leading '/'; a target is relative to
// the folder of the part that names it.
QString resolveTarget(const QString& baseFolder, const QString& target)
{
    const QString t = QUrl::fromPercentEncoding(target.toUtf8());
    if (t.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(t.mid(1));
    return QDir::cleanPath(baseFolder.isEmpty() ? t : baseFolder + QLatin1Char('/') + t);
}

QString folderOf(const QString& part)
{
    const int slash = static_cast<int>(part.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? QString() : part.left(slash);
}

QString relsPathOf(const QString& part)
{
    const int slash = static_cast<int>(part.lastIndexOf(QLatin1Char('/')));
    return (slash < 0 ? QString() : part.left(slash + 1)) + QStringLiteral("_rels/") + part.mid(slash + 1)
           + QStringLiteral(".rels");
}

QHash<QString, Relationship> readRelationships(const Archive& zip, const QString& path, const QString& part)
{
    QHash<QString, Relationship> out;
    const QString relsName = relsPathOf(part);
    auto data = zip.read(relsName);
    if (!data)
        return out;
    XmlPart xml;
    xml.data = std::move(*data);
    parseXml(xml, path, relsName);
    const QString base = folderOf(part);
    for (pugi::xml_node r = child(xml.doc, "Relationships").first_child(); r; r = r.next_sibling()) {
        if (!is(r, "Relationship"))
            continue;
        Relationship rel;
        rel.type = attributeText(r, "Type");
        const QString target = attributeText(r, "Target");
        if (attributeText(r, "TargetMode").compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
            continue;
        rel.target = resolveTarget(base, target);
        out.insert(attributeText(r, "Id"), rel);
    }
    return out;
}

QString findByType(const QHash<QString, Relationship>& rels, const char* typeEnd)
{
    for (const Relationship& r : rels)
        if (r.type.endsWith(QLatin1String(typeEnd)))
            return r.target;
    return {};
}

struct CellStyle {
    QString code;
    bool date = false;
};

QVector<CellStyle> readStyles(XmlPart& xml)
{
    const pugi::xml_node root = child(xml.doc, "styleSheet");
    QHash<int, QString> custom;
    for (pugi::xml_node f = child(root, "numFmts").first_child(); f; f = f.next_sibling())
        if (is(f, "numFmt"))
            custom.insert(attribute(f, "numFmtId").as_int(), decodeEscapes(attributeText(f, "formatCode")));
    QVector<CellStyle> styles;
    for (pugi::xml_node xf = child(root, "cellXfs").first_child(); xf; xf = xf.next_sibling()) {
        if (!is(xf, "xf"))
            continue;
        const int id = attribute(xf, "numFmtId").as_int();
        CellStyle s;
        const auto it = custom.constFind(id);
        if (it != custom.constEnd()) {
            s.code = *it;
            s.date = detail::isDateFormatCode(s.code);
        } else {
            s.code = detail::builtinFormatCode(id);
            s.date = detail::isBuiltinDateFormat(id);
        }
        styles << s;
    }
    return styles;
}

// "BC12" -> column 55, row 12; false for anything else.
bool parseCellRef(const char* ref, int& row, int& column)
{
    int c = 0;
    const char* p = ref;
    for (; *p >= 'A' && *p <= 'Z'; ++p) {
        c = c * 26 + (*p - 'A' + 1);
        if (c > detail::maxColumns)
            return false;
    }
    if (p == ref)
        return false;
    int r = 0;
    const char* digits = p;
    for (; *p >= '0' && *p <= '9'; ++p) {
        r = r * 10 + (*p - '0');
        if (r > detail::maxRows)
            return false;
    }
    if (p == digits || *p != '\0' || r < 1)
        return false;
    row = r;
    column = c;
    return true;
}

bool parseDouble(const char* text, double& value)
{
    while (*text == ' ')
        ++text;
    const char* end = text + std::strlen(text);
    while (end > text && end[-1] == ' ')
        --end;
    if (text == end)
        return false;
    if (*text == '+')
        ++text;
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

class SheetBuilder {
public:
    SheetBuilder(Sheet& sheet, const QString& path) : sheet_(sheet), path_(path) {}

    void place(int row, int column, Cell&& cell)
    {
        if (cell.isEmpty() && !cell.formulaWithoutValue)
            return;
        // The sheet's extent is refused before it is built: one cell in the
        // last column of each of a thousand rows is a few kilobytes of XML.
        lastRow_ = std::max(lastRow_, row);
        lastColumn_ = std::max(lastColumn_, column);
        if (static_cast<qint64>(lastRow_) * lastColumn_ > detail::maxCells)
            fail(Reason::TooLarge, path_,
                 QStringLiteral("the used range runs to row %1 and column %2").arg(lastRow_).arg(lastColumn_));
        if (sheet_.rows.size() < row)
            sheet_.rows.resize(row);
        auto& r = sheet_.rows[row - 1];
        if (r.size() < column) {
            allocated_ += column - r.size();
            if (allocated_ > detail::maxCells)
                fail(Reason::TooLarge, path_, QStringLiteral("more than %1 cells").arg(detail::maxCells));
            // A row's cells come one by one: a new row takes the widest
            // row's room at once rather than growing cell after cell (a
            // cell is moved at every growth, for each of a report's rows).
            if (r.isEmpty())
                r.reserve(std::max(column, lastColumn_));
            r.resize(column);
        }
        r[column - 1] = std::move(cell);
    }

private:
    Sheet& sheet_;
    QString path_;
    qint64 allocated_ = 0;
    int lastRow_ = 0;
    int lastColumn_ = 0;
};

void readCells(XmlPart& xml, Sheet& sheet, const QString& path, const QString& partName,
               const QVector<QString>& strings, const QVector<CellStyle>& styles, bool date1904)
{
    SheetBuilder builder(sheet, path);
    const pugi::xml_node data = child(child(xml.doc, "worksheet"), "sheetData");
    int rowNo = 0;
    for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
        if (!is(row, "row"))
            continue;
        const pugi::xml_attribute r = attribute(row, "r");
        rowNo = r ? r.as_int() : rowNo + 1;
        if (rowNo < 1 || rowNo > detail::maxRows)
            fail(Reason::Damaged, path, QStringLiteral("%1: row number %2").arg(partName, QString::fromUtf8(r.value())));
        int columnNo = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!is(c, "c"))
                continue;
            int cellRow = rowNo;
            const pugi::xml_attribute ref = attribute(c, "r");
            if (ref) {
                if (!parseCellRef(ref.value(), cellRow, columnNo))
                    fail(Reason::Damaged, path,
                         QStringLiteral("%1: cell reference \"%2\"").arg(partName, QString::fromUtf8(ref.value())));
            } else {
                ++columnNo;
                if (columnNo > detail::maxColumns)
                    fail(Reason::Damaged, path, QStringLiteral("%1: too many cells in row %2").arg(partName).arg(rowNo));
            }

            // Read in place: a copy of the type for each of a report's
            // hundreds of thousands of cells costs an allocation apiece.
            const char* const typeText = attribute(c, "t").value();
            auto type = [typeText](const char* t) { return std::strcmp(typeText, t) == 0; };
            const pugi::xml_node v = child(c, "v");
            const char* raw = v.text().get();
            Cell cell;
            if (type("inlineStr")) {
                const pugi::xml_node is = child(c, "is");
                if (is) {
                    cell.kind = Cell::Kind::Text;
                    cell.text = stringItemText(is);
                } else if (v) {
                    cell.kind = Cell::Kind::Text;
                    cell.text = decodeEscapes(QString::fromUtf8(raw));
                }
            } else if (!v || (!*raw && !type("str"))) {
                // A formula whose result was never calculated: an empty <v>
                // cannot be a number, only an empty text result ("str").
                if (child(c, "f")) {
                    ++sheet.formulasWithoutValue;
                    cell.formulaWithoutValue = true;
                }
            } else if (type("s")) {
                bool ok = false;
                const int index = QByteArray(raw).trimmed().toInt(&ok);
                if (!ok || index < 0 || index >= strings.size())
                    fail(Reason::Damaged, path,
                         QStringLiteral("%1: shared string %2 does not exist").arg(partName, QString::fromUtf8(raw)));
                cell.kind = Cell::Kind::Text;
                cell.text = strings[index];
            } else if (type("str")) {
                cell.kind = Cell::Kind::Text;
                cell.text = decodeEscapes(QString::fromUtf8(raw));
            } else if (type("b")) {
                cell.kind = Cell::Kind::Boolean;
                cell.number = (std::strcmp(raw, "1") == 0 || std::strcmp(raw, "true") == 0) ? 1 : 0;
                cell.text = cell.valueText();
            } else if (type("e")) {
                cell.kind = Cell::Kind::Error;
                cell.text = QString::fromUtf8(raw);
            } else if (type("d")) {
                const QString iso = QString::fromUtf8(raw).trimmed();
                const QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
                const QDate d = QDate::fromString(iso, Qt::ISODate);
                if (dt.isValid())
                    detail::setDateCell(cell, dt.date(), dt.time());
                else if (d.isValid())
                    detail::setDateCell(cell, d, QTime(0, 0));
                else if (!iso.isEmpty()) {
                    cell.kind = Cell::Kind::Text;
                    cell.text = iso;
                }
            } else {
                double number = 0;
                if (parseDouble(raw, number)) {
                    const int s = attribute(c, "s").as_int();
                    const CellStyle style = styles.value(s);
                    detail::setNumberCell(cell, number, style.code, style.date, date1904);
                } else if (*raw) {
                    // Not a number after all: keep what the file says.
                    cell.kind = Cell::Kind::Text;
                    cell.text = QString::fromUtf8(raw);
                }
            }
            builder.place(cellRow, columnNo, std::move(cell));
        }
    }
}

} // namespace

Sheet readXlsx(const QString& path)
{
    const QByteArray head = detail::fileHead(path);
    if (!detail::isZip(head)) {
        if (detail::isCompoundFile(head) && detail::holdsEncryptedPackage(path))
            fail(Reason::Encrypted, path);
        fail(Reason::NotWorkbook, path);
    }

    Archive zip(path);

    QString workbookPart = QStringLiteral("xl/workbook.xml");
    const auto packageRels = readRelationships(zip, path, QString());
    const QString officeDocument = findByType(packageRels, "/officeDocument");
    if (!officeDocument.isEmpty())
        workbookPart = officeDocument;
    auto workbookData = zip.read(workbookPart);
    if (!workbookData)
        fail(Reason::NotWorkbook, path, QStringLiteral("the package holds no workbook"));
    XmlPart workbook;
    workbook.data = std::move(*workbookData);
    parseXml(workbook, path, workbookPart);
    const pugi::xml_node wb = child(workbook.doc, "workbook");
    const QString date1904Text = attributeText(child(wb, "workbookPr"), "date1904");
    const bool date1904 = date1904Text == QLatin1String("1") || date1904Text == QLatin1String("true");

    const auto rels = readRelationships(zip, path, workbookPart);
    Sheet sheet;
    QString sheetPart;
    for (pugi::xml_node s = child(wb, "sheets").first_child(); s; s = s.next_sibling()) {
        if (!is(s, "sheet"))
            continue;
        const auto rel = rels.constFind(attributeText(s, "id"));
        if (rel == rels.constEnd()) {
            // Without its relationship a sheet can only be where writers put
            // the first one.
            if (rels.isEmpty() && zip.has(QStringLiteral("xl/worksheets/sheet1.xml"))) {
                sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
                sheet.name = attributeText(s, "name");
                break;
            }
            continue;
        }
        // Chart sheets and macro sheets hold no cells.
        if (!rel->type.endsWith(QLatin1String("/worksheet")))
            continue;
        sheetPart = rel->target;
        sheet.name = attributeText(s, "name");
        break;
    }
    if (sheetPart.isEmpty())
        fail(Reason::NoWorksheet, path);

    QVector<QString> strings;
    QString stringsPart = findByType(rels, "/sharedStrings");
    if (stringsPart.isEmpty() && zip.has(QStringLiteral("xl/sharedStrings.xml")))
        stringsPart = QStringLiteral("xl/sharedStrings.xml");
    if (!stringsPart.isEmpty()) {
        if (auto data = zip.read(stringsPart)) {
            XmlPart xml;
            xml.data = std::move(*data);
            parseXml(xml, path, stringsPart);
            for (pugi::xml_node si = child(xml.doc, "sst").first_child(); si; si = si.next_sibling())
                if (is(si, "si")) {
                    if (strings.size() >= detail::maxCells)
                        fail(Reason::TooLarge, path, QStringLiteral("more than %1 shared strings").arg(detail::maxCells));
                    strings << stringItemText(si);
                }
        }
    }

    QVector<CellStyle> styles;
    QString stylesPart = findByType(rels, "/styles");
    if (stylesPart.isEmpty() && zip.has(QStringLiteral("xl/styles.xml")))
        stylesPart = QStringLiteral("xl/styles.xml");
    if (!stylesPart.isEmpty()) {
        if (auto data = zip.read(stylesPart)) {
            XmlPart xml;
            xml.data = std::move(*data);
            parseXml(xml, path, stylesPart);
            styles = readStyles(xml);
        }
    }

    auto sheetData = zip.read(sheetPart);
    if (!sheetData)
        fail(Reason::Damaged, path, QStringLiteral("the worksheet %1 is missing").arg(sheetPart));
    {
        XmlPart xml;
        xml.data = std::move(*sheetData);
        parseXml(xml, path, sheetPart);
        readCells(xml, sheet, path, sheetPart, strings, styles, date1904);
    }
    detail::finishSheet(sheet, path);
    return sheet;
}

} // namespace vsheet
