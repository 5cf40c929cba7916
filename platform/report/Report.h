// Band-style reports: a report is a description whose bands are filled by
// the report's own code (lambdas), laid out by one pagination loop into a
// Document, which is then written as PDF, printed or previewed (Output.h).
//
// Coordinates are millimetres. A band's x runs from the reading start: from
// the right edge in a right-to-left report, from the left edge in an English
// one, so the same code lays out both. Columns are given in reading order.
#pragma once

#include <QColor>
#include <QFlags>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPrinter;

namespace vrep {

// ---- text helpers

// Wraps text that must read left to right (a date, a signed amount, an
// entry label "12 / 03") in isolation marks, so that the Arabic text around
// it cannot reorder it: without them "-1,250.500" shows its minus at the end.
QString ltr(const QString& text);

// Amounts line up on their last digit whatever the report's direction.
inline constexpr Qt::Alignment AlignAmount = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;

// ---- styles

enum Border { NoBorder = 0, TopBorder = 1, BottomBorder = 2, StartBorder = 4, EndBorder = 8, BoxBorder = 15 };
Q_DECLARE_FLAGS(Borders, Border)

// How a piece of text or a box looks. Horizontal alignment follows Qt: in a
// right-to-left report AlignLeading (= AlignLeft) is the right edge; add
// Qt::AlignAbsolute to mean the physical side. Start/EndBorder are the
// reading start and end sides.
struct Style {
    double size = 0;            // points; 0 takes the report's size
    bool bold = false;
    bool italic = false;
    QString family{};           // a face tried before the report's own faces
    Qt::Alignment align = {};   // no horizontal flag: the column's, else leading;
                                // no vertical flag: centred
    bool wrap = false;          // break long text into lines (the box grows)
    Borders borders = NoBorder;
    double borderWidth = 0.2;   // mm
    QColor fill{};              // invalid: no shading
    QColor color = Qt::black;
    double padding = 1.0;       // mm between the text and the box's sides
    double vpadding = 0.4;      // mm above and below the text
};

// ---- columns and cells

struct Column {
    double width = 20;                      // mm
    Qt::Alignment align = Qt::AlignLeading;
    bool wrap = false;
};

// Columns in reading order: the first is at the right of a right-to-left
// report.
class Columns {
public:
    Columns() = default;
    Columns(std::initializer_list<Column> columns) : columns_(columns) {}
    Columns& add(const Column& column);
    int count() const { return static_cast<int>(columns_.size()); }
    const Column& at(int index) const { return columns_.at(index); }
    // Distance from the reading start to column `index`.
    double start(int index) const;
    double width(int first, int span = 1) const;
    double totalWidth() const;
    // The same proportions, `width` wide.
    Columns fitted(double width) const;

private:
    QList<Column> columns_;
};

// One cell of a row: a text over `span` columns; `style` replaces the row's
// style for this cell only.
struct Cell {
    Cell() = default;
    Cell(const QString& text, int span = 1, std::optional<Style> style = std::nullopt)
        : text(text), span(span), style(std::move(style)) {}
    Cell(const char* utf8, int span = 1, std::optional<Style> style = std::nullopt)
        : text(QString::fromUtf8(utf8)), span(span), style(std::move(style)) {}
    QString text;
    int span = 1;
    std::optional<Style> style;
};

// ---- bands

namespace detail {
struct BandData;
class Paginator;
} // namespace detail

// What one band holds. The report's code adds to it; "flow" calls
// (paragraph, row, rule, space) append below everything placed so far.
// A band is never split across pages unless setKeepTogether(false) is set
// (then it may break between its rows) or it is taller than a whole page.
class Band {
public:
    double width() const;                       // mm across the page
    double height() const;                      // mm; grows with the content
    void setHeight(double mm);                  // at least this tall
    Qt::LayoutDirection direction() const;
    bool rightToLeft() const { return direction() == Qt::RightToLeft; }

    // Text in a box (x from the reading start). A box of width 0 reaches
    // the band's end; of height 0, takes the height of its text. Returns
    // the box's bottom.
    double text(const QRectF& box, const QString& text, const Style& style = {});
    // A full-width text below the band's content. Returns the new height.
    double paragraph(const QString& text, const Style& style = {});
    // One row of cells below the band's content; the row is as tall as its
    // tallest cell. Missing cells are left empty, cells beyond the last
    // column dropped. Returns the new height.
    double row(const Columns& columns, const QList<Cell>& cells, const Style& style = {});
    // Height that `text` takes in a box `width` wide (padding included).
    double textHeight(const QString& text, double width, const Style& style = {}) const;

    void line(const QPointF& from, const QPointF& to, double width = 0.2, const QColor& color = Qt::black);
    // A line across the band below its content.
    void rule(double width = 0.2);
    void space(double mm);
    // A box with the style's borders and fill.
    void frame(const QRectF& box, const Style& style);

    // A picture in a box; false (and nothing drawn) for an empty picture or
    // bytes that are not one, so a missing logo leaves its place empty.
    bool picture(const QRectF& box, const QImage& image, Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
    bool picture(const QRectF& box, const QByteArray& encoded, Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
    // A QR code of `text` (UTF-8), square, centred in the box; false for
    // empty text or text too long for a QR code.
    bool qrCode(const QRectF& box, const QString& text);
    // The page number: %1 becomes the number of the page the band is
    // printed on, %2 the number of pages ("صفحة %1 من %2", "Page %1 of %2").
    void pageNumber(const QRectF& box, const QString& format, const Style& style = {});

    void setKeepTogether(bool keep);
    bool keepTogether() const;

private:
    friend class detail::Paginator;
    explicit Band(std::shared_ptr<detail::BandData> data);
    std::shared_ptr<detail::BandData> d_;
};

// ---- the report description

struct PageInfo {
    int number = 1;      // 1-based
    // The row the page goes on with: of its first detail or group header,
    // the group's last row when a group footer heads the page; -1 for none
    // (only the summary left).
    int firstRow = -1;
};

// A group level: rows with equal keys, next to each other, form a group.
struct Group {
    std::function<QVariant(int row)> key;
    std::function<void(Band&, int firstRow)> header;   // kept on the page of the group's first row
    std::function<void(Band&, int lastRow)> footer;
    bool newPage = false;        // every group after the first starts a page
    bool keepTogether = false;   // a group that fits on a page is not split
};

// A report. Every band function runs once per band printed, in print order
// for the body (title, then per row: group headers, detail, group footers,
// then summary), so a report's code may add up amounts in `detail` and
// `footer` and print the totals in group footers and the summary. The page
// bands run afterwards, once per page, while the pages are cut.
struct Report {
    QString title;                                   // document name (PDF title, print job)
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10};               // mm: left, top, right, bottom
    Qt::LayoutDirection direction = Qt::RightToLeft;
    QStringList fonts;                               // empty: Noto Sans Arabic and Noto Sans
    double fontSize = 10;                            // points

    int rowCount = 0;                                // rows are 0 .. rowCount-1
    std::function<void(Band&)> titleBand;            // first page only, under the page header
    std::function<void(Band&, const PageInfo&)> pageHeader;     // every page
    std::function<void(Band&, const PageInfo&)> columnHeader;   // every page, above the rows
    std::function<void(Band&, int row)> detail;
    QList<Group> groups;                             // outermost first
    std::function<void(Band&)> summary;              // after the last row
    std::function<void(Band&, const PageInfo&)> pageFooter;     // bottom of every page

    void setLandscape(bool landscape = true)
    {
        orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    }
    void setLeftToRight(bool leftToRight = true)
    {
        direction = leftToRight ? Qt::LeftToRight : Qt::RightToLeft;
    }
};

// ---- the laid-out document

namespace detail {
struct DocData;
}

// The pages of a report, ready to be painted any number of times (preview,
// then print) without running the report's code again. Cheap to copy.
class Document {
public:
    Document();
    int pageCount() const;
    QString title() const;
    QPageLayout pageLayout() const;
    // Paints one page (0-based) with the painter's origin at the top left
    // corner inside the margins; scales to the painter's device.
    void paintPage(QPainter& painter, int index) const;
    // Writes the PDF file; its text maps are then mended so that the text
    // searches and copies as the letters shown (PdfText.h). `asDrawn` leaves
    // Qt's maps as they are (only to measure the mending).
    bool writePdf(const QString& path, QString* error = nullptr, bool asDrawn = false) const;
    // Prints on `printer` as it is set up (the page range it carries, if
    // any); the page layout is the report's.
    bool print(QPrinter& printer, QString* error = nullptr) const;

private:
    friend Document render(const Report& report);
    std::shared_ptr<const detail::DocData> d_;
};

// Runs the report's code and cuts it into pages.
Document render(const Report& report);

// The modules of the QR code of `text` (UTF-8): one pixel per module, black
// on white, no quiet zone; a null image when it cannot be encoded.
QImage qrModules(const QString& text);

} // namespace vrep

Q_DECLARE_OPERATORS_FOR_FLAGS(vrep::Borders)
