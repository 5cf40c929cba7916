// .xls workbooks for the tests, built byte by byte: a compound file holding
// a BIFF8 workbook stream. The sheet layer's own tests build odd workbooks
// from the pieces; writeXls writes a plain one of rows for the tests that
// import spreadsheets.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <utility>

namespace vtest {

void put16(QByteArray& b, quint16 v);
void put32(QByteArray& b, quint32 v);
void putDouble(QByteArray& b, double v);

// A compound file of version 3 with 512-byte sectors: sector 0 the FAT,
// sector 1 the directory, then each stream in regular sectors (padded to the
// 4096 bytes below which a stream would belong in the mini stream). At most
// three streams of about 60 KB together.
QByteArray compoundFile(const QVector<std::pair<QString, QByteArray>>& streams);

// BIFF8 records.
class Biff {
public:
    void record(quint16 id, const QByteArray& payload);
    static QByteArray bof(quint16 type);
    // XLUnicodeString: 16-bit length, flags, characters (UTF-16 when needed).
    static QByteArray unicodeString(const QString& s, bool shortLength = false);
    static QByteArray cellHead(int row, int col, int xf);
    // The workbook's code page (UTF-16), the 1900 date system, the number
    // format 164 "dd/mm/yyyy" and one XF per number format of `formats`.
    void styles(const QList<int>& formats);
    // The sheet entry of `name`; gives where its stream offset is to be
    // patched once the sheet's place is known.
    int sheetEntry(const QString& name);
    void sharedStrings(const QStringList& strings);
    QByteArray data;
};

// A workbook of one sheet named `sheetName`: rows[0] is row 1. Text becomes
// a shared string, a number a number cell, a QDate a day number shown
// dd/mm/yyyy; an invalid QVariant or an empty text leaves the cell empty.
void writeXls(const QString& path, const QVector<QVariantList>& rows,
              const QString& sheetName = QStringLiteral("Sheet1"));

} // namespace vtest
