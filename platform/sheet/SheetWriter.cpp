// List exports: one worksheet written as .xlsx through libxlsxwriter, then
// handed to the desktop's spreadsheet program.
#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetInternal.h"

#include "platform/db/Db.h"
#include "platform/files/OwnerOnly.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Grid.h"
#include "platform/win/Win.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <locale.h>
#include <memory>
#include <stdexcept>

namespace vsheet {

using detail::fail;
using Reason = SheetError::Reason;

namespace {

// The client library's column types (stable protocol numbers).
enum ColumnType {
    typeDecimal = 0, typeTiny = 1, typeShort = 2, typeLong = 3, typeFloat = 4, typeDouble = 5,
    typeTimestamp = 7, typeLongLong = 8, typeInt24 = 9, typeDate = 10, typeDateTime = 12,
    typeYear = 13, typeNewDate = 14, typeNewDecimal = 246,
};

// A cell holds at most this many characters.
constexpr int maxTextLength = 32767;
// A double keeps 15 significant digits; a longer number stays text so that
// no digit of it is lost.
constexpr int maxNumberDigits = 15;

// libxlsxwriter prints numbers with the C library, which follows the
// process's locale: under a locale with a decimal comma 1234.567 would be
// written "1234,567" and the file would be damaged. The export runs with the
// "C" numbers on this thread.
class CNumericLocale {
public:
    CNumericLocale()
    {
        locale_t base = duplocale(LC_GLOBAL_LOCALE);
        c_ = base ? newlocale(LC_NUMERIC_MASK, "C", base) : nullptr;
        if (!c_ && base)
            freelocale(base);
        if (c_)
            old_ = uselocale(c_);
    }
    ~CNumericLocale()
    {
        if (c_) {
            uselocale(old_);
            freelocale(c_);
        }
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_ = nullptr;
    locale_t old_ = nullptr;
};

// An amount's DECIMAL text: "1234.500", "-0.5", "12".
struct DecimalText {
    double value = 0;
    int decimals = 0;
    int shownWidth = 0;  // characters of the value in its automatic amount format
};

// Reads an exact decimal text ("-1250.5000", ".5", "12."): the value, its
// decimals and how wide it shows grouped ("-1,250.5000"). False for any
// other text and for more significant digits than a number cell keeps.
// Read by hand: a long list reads one per amount cell.
bool parseDecimalText(const QString& raw, DecimalText& out)
{
    const QString text = raw.trimmed();
    const qsizetype n = text.size();
    auto digit = [&text](qsizetype i) { return text[i] >= u'0' && text[i] <= u'9'; };
    qsizetype i = 0;
    const bool negative = n > 0 && text[0] == u'-';
    if (n > 0 && (text[0] == u'+' || text[0] == u'-'))
        ++i;
    const qsizetype intStart = i;
    while (i < n && digit(i))
        ++i;
    const qsizetype intEnd = i;
    qsizetype fracStart = i, fracEnd = i;
    if (i < n && text[i] == u'.') {
        fracStart = ++i;
        while (i < n && digit(i))
            ++i;
        fracEnd = i;
    }
    if (i != n || (intEnd == intStart && fracEnd == fracStart))
        return false;
    // Significant digits: from the first non-zero digit to the last, and
    // their value as a whole number (at most 15 digits: exact in a double).
    qsizetype first = -1, last = -1, seen = 0;
    bool nonZero = false;
    double significant = 0;
    qsizetype zeros = 0;  // zeros seen since the last non-zero digit
    for (qsizetype k = intStart; k < fracEnd; ++k) {
        if (k == intEnd && fracStart > intEnd)
            k = fracStart;
        if (k >= fracEnd)
            break;
        if (text[k] != u'0') {
            if (first < 0)
                first = seen;
            else if (seen - first + 1 > maxNumberDigits)
                return false;
            for (; zeros > 0; --zeros)
                significant *= 10;
            significant = significant * 10 + (text[k].unicode() - u'0');
            last = seen;
            nonZero = true;
        } else if (first >= 0) {
            ++zeros;
        }
        ++seen;
    }
    if (nonZero && last - first + 1 > maxNumberDigits)
        return false;
    // The value is the significant digits times the power of ten of the
    // last of them: one multiplication or division of two exact doubles,
    // rounded once, which is the double nearest the text (as a conversion
    // of the text gives it, at a fraction of its cost on a long list).
    bool ok = true;
    const qsizetype power = nonZero ? (intEnd - intStart) - 1 - last : 0;
    static constexpr double tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (!nonZero)
        out.value = 0;
    else if (power >= 0 && power <= 22)
        out.value = significant * tens[power];
    else if (power < 0 && -power <= 22)
        out.value = significant / tens[-power];
    else
        out.value = text.toDouble(&ok);
    if (negative)
        out.value = -out.value;
    out.decimals = static_cast<int>(fracEnd - fracStart);
    qsizetype whole = intEnd - intStart;
    for (qsizetype k = intStart; k < intEnd - 1 && text[k] == u'0'; ++k)
        --whole;
    whole = std::max<qsizetype>(whole, 1);
    out.shownWidth = static_cast<int>((negative && out.value != 0 ? 1 : 0) + whole + (whole - 1) / 3
                                      + (out.decimals > 0 ? out.decimals + 1 : 0));
    return ok && std::isfinite(out.value);
}

QString amountFormat(int decimals)
{
    return decimals > 0 ? QStringLiteral("#,##0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("#,##0");
}

QString textOf(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate: return vui::formatDate(v.toDate());
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? vui::formatDate(v.toDate()) + v.toDateTime().toString(QStringLiteral(" hh:mm:ss"))
                                        : QString();
    case QMetaType::Double:
    case QMetaType::Float: return detail::generalNumberText(v.toDouble());
    default: return v.toString();
    }
}

bool isIntegerType(int id)
{
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Char:
        return true;
    default:
        return false;
    }
}

// A file name from a title: the characters that no file system takes out.
QString fileStem(const QString& title)
{
    QString stem = title.trimmed();
    stem.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    if (stem.isEmpty() || stem == QLatin1String(".") || stem == QLatin1String(".."))
        stem = QStringLiteral("Export");
    return stem.left(100);
}

QString newFilePath(const ExportOptions& options, QString* unwritable)
{
    const QString folder = options.folder.isEmpty() ? exportFolder(unwritable) : options.folder;
    if (!QDir().mkpath(folder))
        fail(Reason::CannotWrite, folder, QStringLiteral("the folder cannot be made"));
    const QString base = fileStem(options.title) + QLatin1Char('_')
                         + vwin::nowLocal().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    // The name is taken by creating the file, so two exports of the same
    // title in the same second (two windows, two programs on one desktop)
    // never write into one file.
    QString path = QDir(folder).filePath(base + QStringLiteral(".xlsx"));
    for (int n = 2;; ++n) {
        QFile reserved(path);
        // Made for the operator's account alone: the exports hold the
        // agency's books, and when the exports folder cannot be written they
        // land in the system's temporary folder, which every account lists.
        // The workbook is later written into this file and keeps its mode.
        if (vfiles::createOwnerOnly(reserved))
            return path;
        if (!reserved.exists())
            fail(Reason::CannotWrite, path, reserved.errorString());
        path = QDir(folder).filePath(QStringLiteral("%1_%2.xlsx").arg(base).arg(n));
    }
}

// One export, written row by row.
class Writer {
public:
    Writer(const ExportOptions& options, int sourceColumns, QVector<bool> numericText)
        : options_(options), numericText_(std::move(numericText))
    {
        if (options.firstRow < 1 || options.firstRow > detail::maxRows || options.headingRow < 0
            || (options.headingRow > 0 && options.headingRow >= options.firstRow))
            throw std::invalid_argument("sheet export: the heading row must lie above the first row");
        if (options.firstColumn < 1)
            throw std::invalid_argument("sheet export: columns are counted from 1");
        for (int c = 0; c < sourceColumns; ++c) {
            int target = options.columns.isEmpty() ? options.firstColumn + c : options.columns.value(c, 0);
            if (target < 0)
                throw std::invalid_argument("sheet export: columns are counted from 1");
            if (target > detail::maxColumns)
                fail(Reason::TooLarge, options.path.isEmpty() ? fileStem(options.title) : options.path, QStringLiteral("a worksheet has %1 columns").arg(detail::maxColumns));
            targets_ << target - 1;  // -1: left out
        }
        widths_.resize(sourceColumns);

        path_ = options.path.isEmpty() ? newFilePath(options, &unwritableFolder_) : options.path;
        const QString folder = QFileInfo(path_).absolutePath();
        if (!QDir().mkpath(folder))
            fail(Reason::CannotWrite, path_, QStringLiteral("the folder cannot be made"));

        lxw_workbook_options wbOptions = {};
        // Rows go to the file as they are written instead of being held cell
        // by cell until the end: a list of tens of thousands of rows is
        // written in half the time. It needs the rows in order, so only when
        // the headings stand above the list.
        wbOptions.constant_memory = options.headingRow < options.firstRow ? LXW_TRUE : LXW_FALSE;
        workbook_.reset(workbook_new_opt(QFile::encodeName(path_).constData(), &wbOptions));
        if (!workbook_)
            fail(Reason::CannotWrite, path_, QStringLiteral("out of memory"));
        const QByteArray sheetName = options.sheetName.toUtf8();
        const lxw_error nameError = workbook_validate_sheet_name(workbook_.get(), sheetName.constData());
        if (nameError != LXW_NO_ERROR)
            throw std::invalid_argument(std::string("sheet export: sheet name: ") + lxw_strerror(nameError));
        sheet_ = workbook_add_worksheet(workbook_.get(), sheetName.constData());
        if (!sheet_)
            fail(Reason::CannotWrite, path_, QStringLiteral("the worksheet cannot be added"));
        if (options.rightToLeft)
            worksheet_right_to_left(sheet_);
        bold_ = workbook_add_format(workbook_.get());
        format_set_bold(bold_);
    }

    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void headings(const QStringList& texts)
    {
        if (options_.headingRow == 0)
            return;
        for (int c = 0; c < texts.size() && c < targets_.size(); ++c) {
            if (targets_[c] < 0 || texts[c].isEmpty())
                continue;
            writeText(options_.headingRow - 1, c, texts[c], bold_);
        }
    }

    void row(const QVariantList& values)
    {
        const qint64 row = static_cast<qint64>(options_.firstRow) - 1 + rows_;
        if (row >= detail::maxRows)
            fail(Reason::TooLarge, path_,
                 QStringLiteral("a worksheet holds %1 rows, the list has more").arg(detail::maxRows));
        for (int c = 0; c < values.size() && c < targets_.size(); ++c)
            if (targets_[c] >= 0)
                writeValue(static_cast<lxw_row_t>(row), c, values[c]);
        ++rows_;
    }

    ExportResult finish()
    {
        for (int c = 0; c < targets_.size(); ++c) {
            if (targets_[c] < 0 || widths_[c] == 0)
                continue;
            const double width = std::clamp(widths_[c] * 1.1 + 2, 8.43, 80.0);
            worksheet_set_column(sheet_, static_cast<lxw_col_t>(targets_[c]), static_cast<lxw_col_t>(targets_[c]),
                                 width, nullptr);
        }
        // Closing writes the file and frees the workbook, whatever the outcome.
        const lxw_error error = workbook_close(workbook_.release());
        if (error != LXW_NO_ERROR) {
            QFile::remove(path_);
            fail(Reason::CannotWrite, path_, QString::fromUtf8(lxw_strerror(error)));
        }
        ExportResult result;
        result.path = path_;
        result.rows = rows_;
        result.unwritableFolder = unwritableFolder_;
        if (!options_.open)
            result.open = OpenState::NotAsked;
        else if (!openAfterExport())
            result.open = OpenState::Disabled;
        else
            result.open = openWorkbook(path_) ? OpenState::Opened : OpenState::Failed;
        return result;
    }

private:
    lxw_format* numberFormat(const QString& code)
    {
        if (code.isEmpty())
            return nullptr;
        auto it = formats_.constFind(code);
        if (it != formats_.constEnd())
            return *it;
        lxw_format* f = workbook_add_format(workbook_.get());
        format_set_num_format(f, code.toUtf8().constData());
        formats_.insert(code, f);
        return f;
    }

    QString columnFormat(int source) const { return options_.numberFormats.value(source); }

    void note(int source, qsizetype length) { widths_[source] = std::max(widths_[source], length); }

    void check(lxw_error error)
    {
        if (error != LXW_NO_ERROR)
            fail(Reason::CannotWrite, path_, QString::fromUtf8(lxw_strerror(error)));
    }

    void writeText(lxw_row_t row, int source, QString text, lxw_format* format = nullptr)
    {
        if (text.isEmpty())
            return;
        if (text.size() > maxTextLength) {
            text.truncate(maxTextLength);
            if (text.back().isHighSurrogate())
                text.chop(1);
        }
        note(source, text.size());
        QByteArray utf8 = text.toUtf8();
        const lxw_col_t col = static_cast<lxw_col_t>(targets_[source]);
        lxw_error error = worksheet_write_string(sheet_, row, col, utf8.constData(), format);
        if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
            // Some builds count the limit in bytes: cut on a character boundary.
            int cut = maxTextLength;
            while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
                --cut;
            utf8.truncate(cut);
            error = worksheet_write_string(sheet_, row, col, utf8.constData(), format);
        }
        check(error);
    }

    void writeNumber(lxw_row_t row, int source, double value, const QString& automaticFormat)
    {
        if (!std::isfinite(value))
            return;
        const QString code = columnFormat(source).isEmpty() ? automaticFormat : columnFormat(source);
        note(source, detail::formatNumber(value, code).size());
        check(worksheet_write_number(sheet_, row, static_cast<lxw_col_t>(targets_[source]), value, numberFormat(code)));
    }

    void writeDate(lxw_row_t row, int source, const QDate& date, const QTime& time, bool withTime)
    {
        if (!date.isValid())
            return;
        lxw_datetime dt = {date.year(), date.month(), date.day(), 0, 0, 0};
        if (withTime && time.isValid()) {
            dt.hour = time.hour();
            dt.min = time.minute();
            dt.sec = time.second() + time.msec() / 1000.0;
        }
        const QString code = columnFormat(source);
        lxw_format* format = nullptr;
        if (!code.isEmpty()) {
            format = numberFormat(code);
        } else {
            // The automatic formats, found once: a long list has dates in every row.
            lxw_format*& automatic = withTime ? dateTimeFormat_ : dateFormat_;
            if (!automatic)
                automatic = numberFormat(withTime ? QStringLiteral("dd/mm/yyyy hh:mm:ss") : QStringLiteral("dd/mm/yyyy"));
            format = automatic;
        }
        note(source, withTime ? 19 : 10);
        check(worksheet_write_datetime(sheet_, row, static_cast<lxw_col_t>(targets_[source]), &dt, format));
    }

    void writeTime(lxw_row_t row, int source, const QTime& time)
    {
        if (!time.isValid())
            return;
        writeNumber(row, source, time.msecsSinceStartOfDay() / 86400000.0,
                    columnFormat(source).isEmpty() ? QStringLiteral("hh:mm:ss") : columnFormat(source));
    }

    bool writeAsDecimal(lxw_row_t row, int source, const QString& text)
    {
        DecimalText d;
        if (!parseDecimalText(text, d))
            return false;
        if (!columnFormat(source).isEmpty()) {
            writeNumber(row, source, d.value, QString());
            return true;
        }
        // The automatic amount format, as wide as the text shows grouped.
        note(source, d.shownWidth);
        check(worksheet_write_number(sheet_, row, static_cast<lxw_col_t>(targets_[source]), d.value,
                                     amountFormatOf(d.decimals)));
        return true;
    }

    lxw_format* amountFormatOf(int decimals)
    {
        if (decimals < 0 || decimals >= int(amountFormats_.size()))
            return numberFormat(amountFormat(decimals));
        lxw_format*& f = amountFormats_[decimals];
        if (!f)
            f = numberFormat(amountFormat(decimals));
        return f;
    }

    void writeValue(lxw_row_t row, int source, const QVariant& v)
    {
        if (!v.isValid() || v.isNull())
            return;
        const int type = v.metaType().id();
        const ColumnKind kind = options_.kinds.value(source, ColumnKind::Auto);
        switch (kind) {
        case ColumnKind::Text:
            writeText(row, source, textOf(v));
            return;
        case ColumnKind::Number:
            if (isIntegerType(type) || type == QMetaType::Double || type == QMetaType::Float)
                break;
            if (!writeAsDecimal(row, source, v.toString()))
                writeText(row, source, textOf(v));
            return;
        case ColumnKind::Date:
            if (type == QMetaType::QString) {
                const QString s = v.toString().trimmed();
                QDate d = vui::parseDate(s);
                if (!d.isValid())
                    d = QDate::fromString(s.left(10), Qt::ISODate);
                if (d.isValid())
                    writeDate(row, source, d, {}, false);
                else
                    writeText(row, source, s);
                return;
            }
            break;
        case ColumnKind::Auto:
            break;
        }

        if (isIntegerType(type)) {
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            // Past 2^53 a double no longer holds every whole number.
            if (ok && std::llabs(n) <= (1LL << 53))
                writeNumber(row, source, static_cast<double>(n), {});
            else
                writeText(row, source, v.toString());
            return;
        }
        switch (type) {
        case QMetaType::Bool:
            note(source, 5);
            check(worksheet_write_boolean(sheet_, row, static_cast<lxw_col_t>(targets_[source]), v.toBool(), nullptr));
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            writeNumber(row, source, v.toDouble(), {});
            return;
        case QMetaType::QDate:
            writeDate(row, source, v.toDate(), {}, false);
            return;
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            writeDate(row, source, dt.date(), dt.time(), true);
            return;
        }
        case QMetaType::QTime:
            writeTime(row, source, v.toTime());
            return;
        case QMetaType::QString:
            if (numericText_.value(source) && writeAsDecimal(row, source, v.toString()))
                return;
            writeText(row, source, v.toString());
            return;
        default:
            writeText(row, source, v.toString());
            return;
        }
    }

    ExportOptions options_;
    QVector<bool> numericText_;
    QVector<int> targets_;
    QVector<qsizetype> widths_;
    QString path_;
    QString unwritableFolder_;  // where the file belonged, when it could not go there
    // Freed without writing when the export stops half-way.
    std::unique_ptr<lxw_workbook, void (*)(lxw_workbook*)> workbook_{nullptr, lxw_workbook_free};
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    QHash<QString, lxw_format*> formats_;
    std::array<lxw_format*, 16> amountFormats_{};  // the automatic amount formats by decimals
    lxw_format* dateFormat_ = nullptr;
    lxw_format* dateTimeFormat_ = nullptr;
    int rows_ = 0;
};

// The model's raw values where it keeps them (a grid's QueryModel), so that
// dates stay dates and amounts keep their exact text.
QVariant modelValue(const QAbstractItemModel& model, int row, int column)
{
    if (const auto* q = qobject_cast<const vui::QueryModel*>(&model))
        return q->value(row, column);
    return model.data(model.index(row, column), Qt::DisplayRole);
}

// A column whose cells the model aligns to the trailing edge holds numbers;
// its text values are amounts.
bool numericColumn(const QAbstractItemModel& model, int column)
{
    if (model.rowCount() == 0)
        return false;
    const QVariant a = model.data(model.index(0, column), Qt::TextAlignmentRole);
    if (!a.isValid())
        return false;
    const Qt::Alignment align = a.metaType() == QMetaType::fromType<Qt::Alignment>()
                                    ? a.value<Qt::Alignment>()
                                    : Qt::Alignment::fromInt(a.toInt());
    return align & (Qt::AlignTrailing | Qt::AlignRight);
}

ExportResult exportModelColumns(const QAbstractItemModel& model, const QVector<int>& columns,
                                const ExportOptions& options)
{
    QVector<bool> numeric;
    QStringList headings = options.headings;
    const bool ownHeadings = headings.isEmpty();
    for (int c : columns) {
        numeric << numericColumn(model, c);
        if (ownHeadings)
            headings << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    CNumericLocale cNumbers;
    Writer writer(options, static_cast<int>(columns.size()), numeric);
    writer.headings(headings);
    const int rows = model.rowCount();
    for (int r = 0; r < rows; ++r) {
        QVariantList values;
        values.reserve(columns.size());
        for (int c : columns)
            values << modelValue(model, r, c);
        writer.row(values);
    }
    return writer.finish();
}

} // namespace

ExportResult exportRows(const QVector<QVariantList>& rows, const ExportOptions& options)
{
    int columns = static_cast<int>(options.headings.size());
    for (const auto& r : rows)
        columns = std::max(columns, static_cast<int>(r.size()));
    CNumericLocale cNumbers;
    Writer writer(options, columns, {});
    writer.headings(options.headings);
    for (const auto& r : rows)
        writer.row(r);
    return writer.finish();
}

ExportResult exportQuery(vdb::Query& query, const ExportOptions& options)
{
    if (!query.active())
        query.open();
    const int columns = query.fieldCount();
    QVector<bool> numeric;
    QStringList headings = options.headings;
    const bool ownHeadings = headings.isEmpty();
    for (int c = 0; c < columns; ++c) {
        const int type = query.fieldType(c);
        numeric << (type == typeDecimal || type == typeNewDecimal);
        if (ownHeadings)
            headings << query.fieldName(c);
    }
    CNumericLocale cNumbers;
    Writer writer(options, columns, numeric);
    writer.headings(headings);
    for (query.first(); !query.eof(); query.next()) {
        QVariantList values;
        values.reserve(columns);
        for (int c = 0; c < columns; ++c)
            values << query.field(c).asVariant();
        writer.row(values);
    }
    return writer.finish();
}

ExportResult exportModel(const QAbstractItemModel& model, const ExportOptions& options)
{
    QVector<int> columns;
    for (int c = 0; c < model.columnCount(); ++c)
        columns << c;
    return exportModelColumns(model, columns, options);
}

ExportResult exportGrid(const vui::Grid& grid, const ExportOptions& options)
{
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return exportRows({}, options);
    const QHeaderView* header = grid.horizontalHeader();
    QVector<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !grid.isColumnHidden(logical))
            columns << logical;
    }
    return exportModelColumns(*model, columns, options);
}

} // namespace vsheet
