/*
 * Builds an .xls workbook in memory and writes it to disk in one go. writeXls fills two Biff
 * buffers, one with the workbook-wide records and one with the sheet's. It joins them into a
 * single stream, and compoundFile wraps that in the sector layout. Order matters in two places:
 * the text table must be complete before a text cell is written, because cells hold only an index
 * into it, and the sheet's offset can be patched only once the first buffer has its final length.
 */
#include "support/Xls.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vtest {


// Low byte first, whatever the machine's own byte order: 0x0600 is written as 00 06. The other
// writers build on this one.
void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}
void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v & 0xffff));
    put16(b, quint16(v >> 16));
}
// Copies the double's bit pattern through memcpy instead of converting the value, then writes the
// low half first, which gives the eight bytes in little-endian order.
void putDouble(QByteArray& b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    put32(b, quint32(bits & 0xffffffffu));
    put32(b, quint32(bits >> 32));
}

QByteArray compoundFile(const QVector<std::pair<QString, QByteArray>>& streams)
{
    const quint32 endOfChain = 0xFFFFFFFE, freeSect = 0xFFFFFFFF, fatSect = 0xFFFFFFFD, noStream = 0xFFFFFFFF;
    QVector<QByteArray> bodies;
    QVector<quint32> starts;
    // An entry's index is its sector number. The first two are the FAT's own sector and the
    // directory, a chain of one sector, so the first stream starts at sector 2.
    QVector<quint32> fat = {fatSect, endOfChain};
    for (const auto& s : streams) {
        QByteArray body = s.second;
        // Rounds up to whole sectors, then to at least 4096 bytes. A body of 5000 bytes becomes
        // 5120, or 10 sectors; an empty one still takes 8.
        body.resize(std::max<qsizetype>(((body.size() + 511) / 512) * 512, 4096), '\0');
        const quint32 start = quint32(fat.size());
        const quint32 count = quint32(body.size() / 512);
        // Each sector's entry names the next sector and the last one ends the chain: a first
        // stream of 10 sectors fills entries 2 to 11, with 11 as the end.
        for (quint32 i = 0; i < count; ++i)
            fat << (i + 1 < count ? start + i + 1 : endOfChain);
        starts << start;
        bodies << body;
    }
    // One FAT sector holds 128 entries of 4 bytes, which leaves 126 sectors (64512 bytes) for
    // padded streams. One directory sector holds four 128-byte entries: the root and three
    // streams.
    Q_ASSERT(fat.size() <= 128 && streams.size() <= 3);
    while (fat.size() < 128)
        fat << freeSect;

    QByteArray header = QByteArray::fromHex("d0cf11e0a1b11ae1");
    header.append(16, '\0');
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(6, '\0');
    put32(header, 0);           // directory sectors (version 3)
    put32(header, 1);           // FAT sectors
    put32(header, 1);           // first directory sector
    put32(header, 0);
    put32(header, 4096);        // mini stream cut-off
    put32(header, endOfChain);  // no mini FAT
    put32(header, 0);
    put32(header, endOfChain);  // no DIFAT sectors
    put32(header, 0);
    put32(header, 0);           // the FAT is sector 0
    // The 109 FAT locations start at byte 76 and end at 76 + 109 * 4 = 512, so the header fills
    // exactly 512 bytes and sector n begins at (n + 1) * 512.
    for (int i = 1; i < 109; ++i)
        put32(header, freeSect);

    QByteArray fatSector;
    for (quint32 e : fat)
        put32(fatSector, e);

    // Builds one directory entry of exactly 128 bytes. The name takes a fixed 64 bytes, so it may
    // have at most 31 characters plus the terminator; the length after it counts bytes with the
    // terminator, 18 for "Workbook".
    auto entry = [&](const QString& name, quint8 type, quint32 right, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            put16(e, c.unicode());
        put16(e, 0);
        e.resize(64, '\0');
        put16(e, quint16((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1));  // black
        put32(e, noStream);
        put32(e, right);
        put32(e, child);
        e.append(16 + 4 + 8 + 8, '\0');
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, noStream, 1, endOfChain, 0);
    // The root is entry 0 and points to entry 1 as its child; stream i is entry i + 1 and links to
    // the next one as its right sibling. A short stream is entered as 4096 bytes, so that readers
    // look for it in regular sectors; a longer one keeps its true size without the padding.
    for (int i = 0; i < streams.size(); ++i)
        directory += entry(streams[i].first, 2, i + 1 < streams.size() ? quint32(i + 2) : noStream, noStream,
                           starts[i], quint32(std::max<qsizetype>(streams[i].second.size(), 4096)));
    while (directory.size() < 512)
        directory += entry(QString(), 0, noStream, noStream, 0, 0);

    // This order has to match the sector numbers given out above: FAT 0, directory 1, then the
    // bodies from 2 on.
    QByteArray out = header + fatSector + directory;
    for (const QByteArray& b : bodies)
        out += b;
    return out;
}

// The payload must fit in one record: its length goes into 16 bits and nothing here splits it.
void Biff::record(quint16 id, const QByteArray& payload)
{
    put16(data, id);
    put16(data, quint16(payload.size()));
    data += payload;
}

QByteArray Biff::bof(quint16 type)
{
    QByteArray p;
    put16(p, 0x0600);
    put16(p, type);
    put16(p, 0x0DBB);
    put16(p, 0x07CC);
    put32(p, 0);
    put32(p, 0x06);
    return p;
}

// The length counts UTF-16 units, not bytes. A single character above 0xff makes the whole text
// two bytes per character; otherwise each takes one. "Sheet1" with the short length gives 1 + 1 +
// 6 = 8 bytes.
QByteArray Biff::unicodeString(const QString& s, bool shortLength)
{
    QByteArray p;
    if (shortLength)
        p.append(char(s.size()));
    else
        put16(p, quint16(s.size()));
    const bool wide = std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0xff; });
    p.append(char(wide ? 1 : 0));
    for (QChar c : s) {
        if (wide)
            put16(p, c.unicode());
        else
            p.append(char(c.unicode()));
    }
    return p;
}

// Row and column count from 0; `xf` is the position of a format in the list given to styles.
QByteArray Biff::cellHead(int row, int col, int xf)
{
    QByteArray p;
    put16(p, quint16(row));
    put16(p, quint16(col));
    put16(p, quint16(xf));
    return p;
}

void Biff::styles(const QList<int>& formats)
{
    QByteArray cp;
    put16(cp, 1200);
    record(0x0042, cp);
    QByteArray dm;
    put16(dm, 0);
    record(0x0022, dm);
    QByteArray fmt;
    put16(fmt, 164);
    fmt += unicodeString(QStringLiteral("dd/mm/yyyy"));
    record(0x041E, fmt);
    for (int ifmt : formats) {
        QByteArray xf;
        put16(xf, 0);
        put16(xf, quint16(ifmt));
        xf.append(16, '\0');
        record(0x00E0, xf);
    }
}

int Biff::sheetEntry(const QString& name)
{
    QByteArray bs;
    put32(bs, 0);
    bs.append(char(0));
    bs.append(char(0));
    bs += unicodeString(name, true);
    // Skips the record's 4-byte header to reach the zero offset that opens the payload. It must be
    // taken before record() appends, and it holds for the final stream only while this buffer
    // stands at its start.
    const int at = int(data.size() + 4);
    record(0x0085, bs);
    return at;
}

void Biff::sharedStrings(const QStringList& strings)
{
    QByteArray sst;
    put32(sst, quint32(strings.size()));
    put32(sst, quint32(strings.size()));
    for (const QString& s : strings)
        sst += unicodeString(s);
    record(0x00FC, sst);
}

void writeXls(const QString& path, const QVector<QVariantList>& rows, const QString& sheetName)
{
    // The shared strings, in the order they first stand.
    QStringList sst;
    // Maps each text to its place in the table, so repeats share one entry: "a", "b", "a" give the
    // cells 0, 1, 0.
    QHash<QString, int> at;
    int columns = 0;
    for (const QVariantList& row : rows) {
        columns = std::max(columns, int(row.size()));
        for (const QVariant& v : row)
            if (v.isValid() && v.metaType().id() == QMetaType::QString && !v.toString().isEmpty() &&
                !at.contains(v.toString())) {
                at.insert(v.toString(), int(sst.size()));
                sst << v.toString();
            }
    }

    Biff g;
    g.record(0x0809, Biff::bof(0x0005));
    // XF 0: general; XF 1: the day format.
    g.styles({0, 164});
    const int offsetAt = g.sheetEntry(sheetName);
    g.sharedStrings(sst);
    g.record(0x000A, {});

    Biff s;
    s.record(0x0809, Biff::bof(0x0010));
    // The ends are exclusive: three rows, the widest of four cells, give rows 0 to 3 and columns 0
    // to 4.
    QByteArray dim;
    put32(dim, 0);
    put32(dim, quint32(rows.size()));
    put16(dim, 0);
    put16(dim, quint16(columns));
    put16(dim, 0);
    s.record(0x0200, dim);
    // Day numbers counted from here agree with the 1900 date system from 1 March 1900 (day 61) on,
    // since that system counts a 29 February 1900 that never was. 10 March 2025 gives 45726.
    const QDate epoch(1899, 12, 30);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            // An empty text is an empty cell.
            if (!v.isValid() || v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty()))
                continue;
            if (v.metaType().id() == QMetaType::QString) {
                QByteArray p = Biff::cellHead(r, c, 0);
                put32(p, quint32(at.value(v.toString())));
                s.record(0x00FD, p);
            } else if (v.metaType().id() == QMetaType::QDate) {
                // A date is stored as a plain number; only XF 1 makes it show as a day.
                QByteArray p = Biff::cellHead(r, c, 1);
                putDouble(p, double(epoch.daysTo(v.toDate())));
                s.record(0x0203, p);
            } else {
                QByteArray p = Biff::cellHead(r, c, 0);
                putDouble(p, v.toDouble());
                s.record(0x0203, p);
            }
        }
    s.record(0x000A, {});

    QByteArray stream = g.data;
    const quint32 sheetAt = quint32(stream.size());
    stream += s.data;
    // The sheet begins where the workbook-wide records end. Its offset replaces the four zero
    // bytes in place, low byte first, so no length changes.
    for (int k = 0; k < 4; ++k)
        stream[offsetAt + k] = char((sheetAt >> (8 * k)) & 0xff);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(compoundFile({{QStringLiteral("Workbook"), stream}})) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace vtest
