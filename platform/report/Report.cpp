#include "Report.h"

#include "PdfText.h"

#include "platform/files/OwnerOnly.h"

#include <QBuffer>
#include <QDebug>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <QTextLayout>
#include <QThread>
#include <QVarLengthArray>

#include <qrencode.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vrep {

namespace {

// Layout happens once, in dots of 1/1200 inch (the PDF writer's own
// resolution), with fonts sized in those dots; painting scales to the
// device. So the lines a text was broken into when its band was measured
// are the lines printed, on paper, in PDF and in the preview alike.
constexpr double Dpi = 1200.0;
constexpr double DotsPerMm = Dpi / 25.4;
constexpr double Eps = 0.01;

double dots(double mm) { return mm * DotsPerMm; }
double toMm(double d) { return d / DotsPerMm; }

const QChar LRI(0x2066);
const QChar PDI(0x2069);

} // namespace

QString ltr(const QString& text)
{
    if (text.isEmpty())
        return text;
    return LRI + text + PDI;
}

// ---------------------------------------------------------------- columns

Columns& Columns::add(const Column& column)
{
    columns_.append(column);
    return *this;
}

double Columns::start(int index) const
{
    double x = 0;
    for (int i = 0; i < index && i < count(); ++i)
        x += columns_.at(i).width;
    return x;
}

double Columns::width(int first, int span) const
{
    double w = 0;
    for (int i = first; i < first + span && i < count(); ++i)
        w += columns_.at(i).width;
    return w;
}

double Columns::totalWidth() const { return width(0, count()); }

Columns Columns::fitted(double width) const
{
    Columns out = *this;
    const double total = totalWidth();
    if (total <= 0)
        return out;
    for (Column& c : out.columns_)
        c.width = c.width * width / total;
    return out;
}

// ---------------------------------------------------------------- band data

namespace detail {

// A text as laid out while the report's code ran, with what it was laid
// out from. A laid-out text and its fonts belong to the thread that made
// them; a thread that writes pages of its own lays the same texts out again
// from their recipes (Document::writePdf).
struct TextRecipe {
    QString text;              // as laid out: line ends and needless marks dealt with
    QStringList families;
    int pixelSize = 0;
    bool bold = false, italic = false;
    QTextOption option;        // alignment, direction, wrapping
    double width = 1;          // the lines are broken at
    std::unique_ptr<QTextLayout> layout;   // made in the report's thread
};

struct Item {
    enum Kind { Text, PageNumber, Fill, Line, Image, Rects };
    Kind kind = Text;
    QRectF rect;                          // dots, from the band's top left corner
    QColor color;
    bool clip = false;                    // Text: clipped to its box
    // Line: from one corner of its box to the other; rising, from the
    // bottom left corner to the top right.
    bool rising = false;
    double penWidth = 0;
    // Text: laid out when the band was filled.
    std::shared_ptr<const TextRecipe> text;
    QPointF origin;
    // What the rarer kinds need, apart, so that the many texts and lines of
    // a long report stay small: a page number's text, laid out at painting
    // when the page count is known; a picture; boxes filled alike (a QR
    // code's modules: as boxes the PDF keeps each in a quarter of the room
    // the same box takes as a path).
    struct Extra {
        QString format{};
        Style style{};
        Qt::Alignment align{};            // physical, vertical included
        QImage image{};
        QList<QRectF> rects{};
    };
    std::shared_ptr<const Extra> extra;
};
static_assert(std::is_nothrow_move_constructible_v<Item>);

struct TextCache;

struct BandData {
    double width = 0;                     // dots
    Qt::LayoutDirection direction = Qt::RightToLeft;
    QStringList fonts;
    double fontSize = 10;
    std::vector<Item> items;
    // The texts laid out so far in this report, while its code runs (see
    // TextCache); null afterwards.
    TextCache* cache = nullptr;
    double minHeight = 0;
    double bottom = 0;                    // lowest content so far
    QList<double> breaks;                 // where rows end: the band may be cut there
    bool keepTogether = true;

    double height() const { return std::max(minHeight, bottom); }
    bool rtl() const { return direction == Qt::RightToLeft; }
    // A box given from the reading start, as it lies on the page.
    QRectF physical(double x, double y, double w, double h) const
    {
        return rtl() ? QRectF(width - x - w, y, w, h) : QRectF(x, y, w, h);
    }
    void grow(double y) { bottom = std::max(bottom, y); }
    void addBreak() { breaks.append(height()); }
};

struct Placed {
    std::shared_ptr<const BandData> band;
    double y = 0;        // where the piece starts on the page
    double from = 0;     // the piece of the band shown
    double to = 0;
};

struct PageData {
    QList<Placed> bands;
};

struct DocData {
    QString title;
    QPageLayout layout;
    QList<PageData> pages;
};

} // namespace detail

using detail::BandData;
using detail::Item;

namespace {

int pixelSize(const BandData& band, const Style& style)
{
    const double points = style.size > 0 ? style.size : band.fontSize;
    return std::max(1, qRound(points * Dpi / 72.0));
}

QFont makeFont(const BandData& band, const Style& style)
{
    QStringList families = band.fonts;
    if (!style.family.isEmpty())
        families.prepend(style.family);
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize(band, style));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The paragraph direction of one text. In an Arabic report a cell with no
// Arabic letter (an amount, a date, an English name) runs left to right, so
// "-1,250.500" keeps its minus in front without the report's code marking it.
Qt::LayoutDirection directionOf(const QString& text, Qt::LayoutDirection report)
{
    bool rtl = false, ltr = false;
    for (char32_t c : text.toUcs4()) {
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL: rtl = true; break;
        case QChar::DirL: ltr = true; break;
        default: break;
        }
    }
    if (report == Qt::RightToLeft)
        return rtl ? Qt::RightToLeft : Qt::LeftToRight;
    return ltr || !rtl ? Qt::LeftToRight : Qt::RightToLeft;
}

// The style's alignment, else the column's, made physical for the report's
// direction (Qt's rule: without AlignAbsolute, left and right swap in a
// right-to-left report). Vertically centred unless told otherwise.
Qt::Alignment physicalAlignment(Qt::Alignment style, Qt::Alignment column, Qt::LayoutDirection direction)
{
    constexpr Qt::Alignment hmask = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify;
    constexpr Qt::Alignment vmask = Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignBaseline;
    Qt::Alignment source = (style & hmask) ? style : column;
    Qt::Alignment h = source & hmask;
    if (!h)
        h = Qt::AlignLeading;
    if (direction == Qt::RightToLeft && !(source & Qt::AlignAbsolute)) {
        if (h & Qt::AlignLeft)
            h = (h & ~Qt::Alignment(Qt::AlignLeft)) | Qt::AlignRight;
        else if (h & Qt::AlignRight)
            h = (h & ~Qt::Alignment(Qt::AlignRight)) | Qt::AlignLeft;
    }
    Qt::Alignment v = style & vmask;
    if (!v)
        v = column & vmask;
    if (!v)
        v = Qt::AlignVCenter;
    return h | v | Qt::AlignAbsolute;
}

struct PreparedText {
    std::shared_ptr<const detail::TextRecipe> text;
    double height = 0;   // of the lines
    double width = 0;    // of the widest line
};

// A text that is nothing but one isolated left-to-right run of letters,
// digits and signs ("-1,250.500" as ltr() marks it), laid out left to right,
// reads the same without its marks: they are invisible and take no room,
// and no right-to-left letter inside could be reordered. Without them the
// text is one run of one font, where the marks made three (the report's
// Arabic face has no glyph for them), each laid out and written apart.
bool plainLeftToRightRun(const QString& t)
{
    if (t.size() < 2 || t.front() != LRI || t.back() != PDI)
        return false;
    for (qsizetype i = 1; i + 1 < t.size(); ++i) {
        switch (t.at(i).direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirNSM:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI: return false;
        default: break;
        }
        if (t.at(i).isSurrogate())
            return false;
    }
    return true;
}

QFont fontOf(const detail::TextRecipe& recipe)
{
    QFont font;
    font.setFamilies(recipe.families);
    font.setPixelSize(recipe.pixelSize);
    font.setBold(recipe.bold);
    font.setItalic(recipe.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The text of a recipe in `font`, broken into lines; `height` and `width`
// (if given) receive the height of the lines and the widest line.
std::unique_ptr<QTextLayout> layOut(const detail::TextRecipe& recipe, const QFont& font, double* height = nullptr,
                                    double* width = nullptr)
{
    auto layout = std::make_unique<QTextLayout>(recipe.text, font);
    layout->setTextOption(recipe.option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    double y = 0, widest = 0;
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(recipe.width, 1.0));
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout->endLayout();
    if (height)
        *height = y;
    if (width)
        *width = widest;
    return layout;
}

PreparedText prepare(const QString& text, const QFont& font, Qt::Alignment align, Qt::LayoutDirection direction,
                     double width, bool wrap)
{
    auto recipe = std::make_shared<detail::TextRecipe>();
    QString& t = recipe->text;
    t = text;
    t.remove(QLatin1Char('\r'));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    if (direction == Qt::LeftToRight && plainLeftToRightRun(t))
        t = t.mid(1, t.size() - 2);
    recipe->families = font.families();
    recipe->pixelSize = font.pixelSize();
    recipe->bold = font.bold();
    recipe->italic = font.italic();
    recipe->option = QTextOption(align & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute));
    recipe->option.setTextDirection(direction);
    recipe->option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    recipe->width = width;
    PreparedText out;
    recipe->layout = layOut(*recipe, font, &out.height, &out.width);
    out.text = std::move(recipe);
    return out;
}

} // namespace

namespace detail {

// The texts of one report, each laid out once. A statement repeats the same
// dates, amounts, names and captions thousands of times, and laying out a
// text (shaping its letters) is the dearest part of a row. A laid-out text
// is never changed afterwards, so every item that shows the same text in
// the same font, alignment and width shares one layout; the fonts are made
// once per style likewise.
struct FontKey {
    QString family;
    int pixelSize = 0;
    bool bold = false, italic = false;
    friend bool operator==(const FontKey&, const FontKey&) = default;
};
size_t qHash(const FontKey& k, size_t seed = 0) { return qHashMulti(seed, k.family, k.pixelSize, k.bold, k.italic); }

struct TextKey {
    QString text;
    FontKey font;
    int align = 0;
    int direction = 0;
    bool wrap = false;
    quint64 width = 0;  // the bits of the width the lines are broken at
    friend bool operator==(const TextKey&, const TextKey&) = default;
};
size_t qHash(const TextKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font, k.align, k.direction, k.wrap, k.width);
}

// A picture the page header prints on every page (the logo) is decoded and
// scaled once: the PDF writer then also keeps one copy of it, where a
// picture made anew for each page went into the file once per page.
struct PictureKey {
    qint64 image = 0;  // QImage::cacheKey
    int width = 0, height = 0;
    friend bool operator==(const PictureKey&, const PictureKey&) = default;
};
size_t qHash(const PictureKey& k, size_t seed = 0) { return qHashMulti(seed, k.image, k.width, k.height); }

struct TextCache {
    QHash<FontKey, QFont> fonts;
    QHash<TextKey, PreparedText> texts;
    QHash<QByteArray, QImage> decoded;
    QHash<PictureKey, QImage> scaled;
    QHash<QString, QImage> qrCodes;
};

} // namespace detail

namespace {

QFont fontFor(const BandData& band, const Style& style)
{
    if (!band.cache)
        return makeFont(band, style);
    const detail::FontKey key{style.family, pixelSize(band, style), style.bold, style.italic};
    auto found = band.cache->fonts.constFind(key);
    if (found == band.cache->fonts.cend())
        found = band.cache->fonts.insert(key, makeFont(band, style));
    return *found;
}

// Where the first line of a prepared text starts inside its box.
QPointF textOrigin(const QRectF& box, const PreparedText& text, const Style& style, Qt::Alignment align)
{
    const double pad = dots(style.padding), vpad = dots(style.vpadding);
    const double innerTop = box.top() + vpad, innerHeight = box.height() - 2 * vpad;
    double y = innerTop + (innerHeight - text.height) / 2;
    if (align & Qt::AlignTop)
        y = innerTop;
    else if (align & Qt::AlignBottom)
        y = innerTop + innerHeight - text.height;
    return QPointF(box.left() + pad, y);
}

// Whether a text placed at `origin` needs clipping to its box: when it takes
// more room than the padding leaves and its lines reach the box's edges.
// A text that eats into the padding but stays clear of the edges (a long
// date or amount in a narrow column) draws the same without the clip, which
// would cost the PDF a graphics state of its own for each such cell.
bool overflows(const QRectF& box, const PreparedText& text, const Style& style, const QPointF& origin)
{
    if (text.width <= box.width() - 2 * dots(style.padding) + 1
        && text.height <= box.height() - 2 * dots(style.vpadding) + 1)
        return false;
    QRectF extent;
    const QTextLayout& layout = *text.text->layout;
    for (int i = 0; i < layout.lineCount(); ++i)
        extent |= layout.lineAt(i).naturalTextRect();
    // Room for the ink of a letter beyond its advance.
    const double slack = dots(0.3);
    return !box.adjusted(slack, slack, -slack, -slack).contains(extent.translated(origin));
}

void addFill(BandData& band, const QRectF& box, const QColor& color)
{
    if (!color.isValid())
        return;
    Item it;
    it.kind = Item::Fill;
    it.rect = box;
    it.color = color;
    band.items.push_back(std::move(it));
}

void addLine(BandData& band, const QLineF& line, double width, const QColor& color)
{
    Item it;
    it.kind = Item::Line;
    it.rect = QRectF(line.p1(), line.p2()).normalized();
    it.rising = (line.x2() - line.x1()) * (line.y2() - line.y1()) < 0;
    it.penWidth = width;
    it.color = color;
    band.items.push_back(std::move(it));
}

void addBorders(BandData& band, const QRectF& box, const Style& style)
{
    const double w = dots(style.borderWidth);
    const bool startIsRight = band.rtl();
    if (style.borders & TopBorder)
        addLine(band, QLineF(box.topLeft(), box.topRight()), w, Qt::black);
    if (style.borders & BottomBorder)
        addLine(band, QLineF(box.bottomLeft(), box.bottomRight()), w, Qt::black);
    const QLineF right(box.topRight(), box.bottomRight()), left(box.topLeft(), box.bottomLeft());
    if (style.borders & StartBorder)
        addLine(band, startIsRight ? right : left, w, Qt::black);
    if (style.borders & EndBorder)
        addLine(band, startIsRight ? left : right, w, Qt::black);
}

void addTextItem(BandData& band, const QRectF& box, const PreparedText& text, const Style& style, Qt::Alignment align)
{
    Item it;
    it.kind = Item::Text;
    it.rect = box;
    it.color = style.color;
    it.text = text.text;
    it.origin = textOrigin(box, text, style, align);
    it.clip = overflows(box, text, style, it.origin);
    band.items.push_back(std::move(it));
}

// A prepared text in its box with the style's shading and borders.
void addText(BandData& band, const QRectF& box, const PreparedText& text, bool empty, const Style& style,
             Qt::Alignment align)
{
    addFill(band, box, style.fill);
    if (!empty)
        addTextItem(band, box, text, style, align);
    addBorders(band, box, style);
    band.grow(box.bottom());
}

// The rules of a row of cells, drawn once each: the cells share their top
// and bottom rules and the sides between them, so the sides are drawn once
// and the top and bottom as one line each where they run on. With square
// caps the joined line covers exactly what its pieces covered.
class RowRules {
public:
    void add(const QRectF& box, const Style& style, bool rightToLeft)
    {
        const double w = dots(style.borderWidth);
        if (style.borders & TopBorder)
            addSegment(true, box.top(), box.left(), box.right(), w);
        if (style.borders & BottomBorder)
            addSegment(true, box.bottom(), box.left(), box.right(), w);
        const double right = box.right(), left = box.left();
        if (style.borders & StartBorder)
            addSegment(false, rightToLeft ? right : left, box.top(), box.bottom(), w);
        if (style.borders & EndBorder)
            addSegment(false, rightToLeft ? left : right, box.top(), box.bottom(), w);
    }
    // Joins the pieces of each line; returns how many lines there are.
    qsizetype join()
    {
        qsizetype lines = 0;
        for (Segment& s : segments_) {
            std::sort(s.spans.begin(), s.spans.end());
            qsizetype kept = 0;
            for (const auto& span : s.spans) {
                if (kept > 0 && span.first <= s.spans[kept - 1].second + Eps)
                    s.spans[kept - 1].second = std::max(s.spans[kept - 1].second, span.second);
                else
                    s.spans[kept++] = span;
            }
            s.spans.resize(kept);
            lines += kept;
        }
        return lines;
    }
    // The joined lines into the band.
    void addTo(BandData& band) const
    {
        for (const Segment& s : segments_)
            for (const auto& [from, to] : s.spans)
                addLine(band,
                        s.horizontal ? QLineF(from, s.at, to, s.at) : QLineF(s.at, from, s.at, to),
                        s.width, Qt::black);
    }

private:
    struct Segment {
        bool horizontal;
        double at, width;
        QVarLengthArray<std::pair<double, double>, 16> spans;
    };
    void addSegment(bool horizontal, double at, double from, double to, double width)
    {
        for (Segment& s : segments_)
            if (s.horizontal == horizontal && std::abs(s.at - at) <= Eps && s.width == width) {
                s.spans.append({from, to});
                return;
            }
        segments_.append(Segment{horizontal, at, width, {}});
        segments_.last().spans.append({from, to});
    }
    QVarLengthArray<Segment, 24> segments_;
};

// A text on one line that is wider than its box is printed in a smaller
// font, down to three fifths of its size, rather than cut at the box's
// edge: a balance of a million with its first digits cut reads as another
// amount. What still does not fit is clipped.
PreparedText prepareFitted(const QString& text, const QFont& font, Qt::Alignment align,
                           Qt::LayoutDirection direction, double inner, bool wrap)
{
    PreparedText p = prepare(text, font, align, direction, inner, wrap);
    const int size = font.pixelSize();
    if (wrap || inner <= 0 || size <= 0 || p.width <= inner + 0.5)
        return p;
    const int smallest = std::max(1, size * 3 / 5);
    QFont smaller = font;
    for (int next = std::max(smallest, int(size * inner / p.width)); next < size;
         next = std::max(smallest, next * 19 / 20)) {
        smaller.setPixelSize(next);
        PreparedText q = prepare(text, smaller, align, direction, inner, wrap);
        const bool fits = q.width <= inner + 0.5;
        p = std::move(q);
        if (fits || next == smallest)
            break;
    }
    return p;
}

PreparedText prepareIn(const BandData& band, const QString& text, double boxWidth, const Style& style,
                       Qt::Alignment align, bool wrap)
{
    const double inner = boxWidth - 2 * dots(style.padding);
    if (!band.cache)
        return prepareFitted(text, fontFor(band, style), align, directionOf(text, band.direction), inner, wrap);
    const detail::TextKey key{text,
                              {style.family, pixelSize(band, style), style.bold, style.italic},
                              int(align & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute)),
                              int(band.direction),
                              wrap,
                              std::bit_cast<quint64>(inner)};
    auto found = band.cache->texts.constFind(key);
    if (found == band.cache->texts.cend())
        found = band.cache->texts.insert(
            key, prepareFitted(text, fontFor(band, style), align, directionOf(text, band.direction), inner, wrap));
    return *found;
}

// Whether a text, drawn as Qt's text items, comes back the same from a
// recorded picture. The print preview records each page as a picture and
// plays it back by laying out every item's letters again from the left:
// a right-to-left run then loses the place of its spaces and separators
// ("1 - شركة" came back as "1شركة -"). Only Arabic letters and the spaces
// between them survive that; any other text with an Arabic letter in it
// (digits, Latin, " - ", " / ", brackets, a space at its end) does not,
// nor a text broken into lines (each line but the last ends in a space).
bool replaysFaithfully(const QString& text)
{
    const QList<uint> chars = text.toUcs4();
    auto arabic = [](uint c) {
        const QChar::Direction d = QChar::direction(c);
        return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirNSM;
    };
    if (std::none_of(chars.begin(), chars.end(), arabic))
        return true;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const bool between = chars[i] == ' ' && i > 0 && i + 1 < chars.size() && arabic(chars[i - 1])
            && arabic(chars[i + 1]);
        if (!arabic(chars[i]) && !between)
            return false;
    }
    return true;
}

// The glyphs of a laid-out text as their outlines, where the layout put
// them: what a recording device keeps then is the page as it was laid out.
void drawOutlines(QPainter& painter, const QTextLayout& layout, const QPointF& origin, const QColor& color)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            path.addPath(font.pathForGlyph(glyphs[i]).translated(origin + positions[i]));
    }
    painter.fillPath(path, color);
}

// The texts of the pages one thread writes, laid out again in that thread
// from their recipes, each distinct text once.
class ThreadTexts {
public:
    const QTextLayout& layoutOf(const Item& it)
    {
        const detail::TextRecipe* recipe = it.text.get();
        auto found = layouts_.constFind(recipe);
        if (found == layouts_.cend()) {
            const QString key = recipe->families.join(QLatin1Char('\n')) + QLatin1Char('\n')
                + QString::number(recipe->pixelSize) + QLatin1Char(recipe->bold ? 'b' : '-')
                + QLatin1Char(recipe->italic ? 'i' : '-');
            auto font = fonts_.constFind(key);
            if (font == fonts_.cend())
                font = fonts_.insert(key, fontOf(*recipe));
            found = layouts_.insert(recipe, layOut(*recipe, *font));
        }
        return **found;
    }

private:
    QHash<QString, QFont> fonts_;
    QHash<const detail::TextRecipe*, std::shared_ptr<const QTextLayout>> layouts_;
};

// `own`: the texts of a thread other than the one that laid the report out.
void paintItem(QPainter& painter, const BandData& band, const Item& it, int page, int pages, ThreadTexts* own)
{
    switch (it.kind) {
    case Item::Fill:
        painter.fillRect(it.rect, it.color);
        break;
    case Item::Line:
        painter.setPen(QPen(it.color, it.penWidth, Qt::SolidLine, Qt::SquareCap));
        painter.drawLine(it.rising ? QLineF(it.rect.bottomLeft(), it.rect.topRight())
                                   : QLineF(it.rect.topLeft(), it.rect.bottomRight()));
        break;
    case Item::Image:
        painter.drawImage(it.rect, it.extra->image);
        break;
    case Item::Rects:
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(it.color);
        painter.drawRects(it.extra->rects.constData(), static_cast<int>(it.extra->rects.size()));
        painter.restore();
        break;
    case Item::Text:
    case Item::PageNumber: {
        const QTextLayout* layout = it.text ? (own ? &own->layoutOf(it) : it.text->layout.get()) : nullptr;
        QPointF origin = it.origin;
        bool clip = it.clip;
        PreparedText prepared;
        if (it.kind == Item::PageNumber) {
            const Item::Extra& x = *it.extra;
            QString text = x.format;
            text.replace(QLatin1String("%1"), QString::number(page));
            text.replace(QLatin1String("%2"), QString::number(pages));
            prepared = prepareIn(band, text, it.rect.width(), x.style, x.align, false);
            layout = prepared.text->layout.get();
            origin = textOrigin(it.rect, prepared, x.style, x.align);
            clip = overflows(it.rect, prepared, x.style, origin);
        }
        // Only a clipped text needs the painter's state kept around it: every
        // item sets the pen it draws with, and a saved state costs the PDF
        // writer a graphics state of its own for each of the many texts.
        if (clip) {
            painter.save();
            painter.setClipRect(it.rect, Qt::IntersectClip);
        }
        painter.setPen(it.color);
        const QPaintEngine* engine = painter.paintEngine();
        if (engine && engine->type() == QPaintEngine::Picture
            && (layout->lineCount() > 1 || !replaysFaithfully(layout->text())))
            drawOutlines(painter, *layout, origin, it.color);
        else
            layout->draw(&painter, origin);
        if (clip)
            painter.restore();
        break;
    }
    }
}

// Rows end where no item of the band crosses: only there may a band that
// does not fit be cut.
QList<double> cutPoints(const BandData& band)
{
    QList<double> out;
    for (double y : band.breaks) {
        if (y <= Eps || y >= band.height() - Eps)
            continue;
        bool crossed = false;
        for (const Item& it : band.items) {
            if (it.rect.top() < y - Eps && it.rect.bottom() > y + Eps) {
                crossed = true;
                break;
            }
        }
        if (!crossed && (out.isEmpty() || y > out.last() + Eps))
            out.append(y);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// ---------------------------------------------------------------- band

Band::Band(std::shared_ptr<detail::BandData> data) : d_(std::move(data)) {}

double Band::width() const { return toMm(d_->width); }
double Band::height() const { return toMm(d_->height()); }
void Band::setHeight(double mm) { d_->minHeight = std::max(0.0, dots(mm)); }
Qt::LayoutDirection Band::direction() const { return d_->direction; }
void Band::setKeepTogether(bool keep) { d_->keepTogether = keep; }
bool Band::keepTogether() const { return d_->keepTogether; }

double Band::text(const QRectF& box, const QString& text, const Style& style)
{
    BandData& b = *d_;
    const double x = dots(box.x()), y = dots(box.y());
    const double w = box.width() > 0 ? dots(box.width()) : std::max(1.0, b.width - x);
    const Qt::Alignment align = physicalAlignment(style.align, Qt::AlignLeading, b.direction);
    const PreparedText prepared = prepareIn(b, text, w, style, align, style.wrap);
    const double h = box.height() > 0 ? dots(box.height()) : prepared.height + 2 * dots(style.vpadding);
    addText(b, b.physical(x, y, w, h), prepared, text.isEmpty(), style, align);
    return toMm(y + h);
}

double Band::paragraph(const QString& text, const Style& style)
{
    this->text(QRectF(0, height(), 0, 0), text, style);
    d_->addBreak();
    return height();
}

double Band::row(const Columns& columns, const QList<Cell>& cells, const Style& style)
{
    BandData& b = *d_;
    struct Placement {
        double x, w;
        QString text;
        Style style;
        Qt::Alignment align;
        PreparedText prepared;
    };
    QVarLengthArray<Placement, 16> placed;
    const double top = b.height();
    if (top > Eps)
        b.addBreak();
    double rowHeight = 0;
    int column = 0;
    const Cell none;
    for (int i = 0; column < columns.count(); ++i) {
        const Cell& cell = i < cells.size() ? cells.at(i) : none;
        const int span = std::clamp(cell.span, 1, columns.count() - column);
        Placement p;
        p.x = dots(columns.start(column));
        p.w = dots(columns.width(column, span));
        p.text = cell.text;
        p.style = cell.style ? *cell.style : style;
        const Column& col = columns.at(column);
        p.align = physicalAlignment(p.style.align, col.align, b.direction);
        p.prepared = prepareIn(b, p.text, p.w, p.style, p.align, p.style.wrap || col.wrap);
        rowHeight = std::max(rowHeight, p.prepared.height + 2 * dots(p.style.vpadding));
        placed.append(p);
        column += span;
    }
    // The shading of every cell first, then the texts, then the rules: no
    // cell's shading covers a rule it shares with its neighbour. The band
    // takes exactly the room its items need: a long report keeps every
    // band until it is printed.
    RowRules rules;
    qsizetype count = 0;
    for (const Placement& p : placed) {
        rules.add(b.physical(p.x, top, p.w, rowHeight), p.style, b.rtl());
        count += (p.style.fill.isValid() ? 1 : 0) + (p.text.isEmpty() ? 0 : 1);
    }
    count += rules.join();
    b.items.reserve(b.items.size() + count);
    for (const Placement& p : placed)
        addFill(b, b.physical(p.x, top, p.w, rowHeight), p.style.fill);
    for (const Placement& p : placed)
        if (!p.text.isEmpty())
            addTextItem(b, b.physical(p.x, top, p.w, rowHeight), p.prepared, p.style, p.align);
    rules.addTo(b);
    b.grow(top + rowHeight);
    b.addBreak();
    return height();
}

double Band::textHeight(const QString& text, double width, const Style& style) const
{
    const Qt::Alignment align = physicalAlignment(style.align, Qt::AlignLeading, d_->direction);
    const PreparedText prepared = prepareIn(*d_, text, dots(width), style, align, style.wrap);
    return toMm(prepared.height + 2 * dots(style.vpadding));
}

void Band::line(const QPointF& from, const QPointF& to, double width, const QColor& color)
{
    BandData& b = *d_;
    auto physical = [&](const QPointF& p) {
        return QPointF(b.rtl() ? b.width - dots(p.x()) : dots(p.x()), dots(p.y()));
    };
    const QLineF l(physical(from), physical(to));
    addLine(b, l, dots(width), color);
    b.grow(std::max(l.y1(), l.y2()));
}

void Band::rule(double width)
{
    BandData& b = *d_;
    const double y = b.height() + dots(width) / 2;
    addLine(b, QLineF(0, y, b.width, y), dots(width), Qt::black);
    b.grow(b.height() + dots(width));
    b.addBreak();
}

void Band::space(double mm)
{
    d_->grow(d_->height() + dots(mm));
    d_->addBreak();
}

void Band::frame(const QRectF& box, const Style& style)
{
    BandData& b = *d_;
    const double x = dots(box.x());
    const double w = box.width() > 0 ? dots(box.width()) : b.width - x;
    const QRectF r = b.physical(x, dots(box.y()), w, dots(box.height()));
    addFill(b, r, style.fill);
    addBorders(b, r, style);
    b.grow(r.bottom());
}

bool Band::picture(const QRectF& box, const QImage& image, Qt::AspectRatioMode mode)
{
    if (image.isNull())
        return false;
    BandData& b = *d_;
    const double x = dots(box.x());
    const double w = box.width() > 0 ? dots(box.width()) : b.width - x;
    const double h = box.height() > 0 ? dots(box.height()) : w * image.height() / image.width();
    const QRectF frame = b.physical(x, dots(box.y()), w, h);
    QRectF target = frame;
    if (mode != Qt::IgnoreAspectRatio) {
        const QSizeF size = QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(), size);
        target.moveCenter(frame.center());
    }
    // A photograph of a logo would otherwise go into every PDF at full size;
    // 300 dots per inch is more than any printer shows.
    QImage img = image;
    const QSize enough(std::max(1, qRound(target.width() / 4)), std::max(1, qRound(target.height() / 4)));
    if (img.width() > enough.width() * 3 / 2 && img.height() > enough.height() * 3 / 2) {
        const detail::PictureKey key{image.cacheKey(), enough.width(), enough.height()};
        if (b.cache && b.cache->scaled.contains(key)) {
            img = b.cache->scaled.value(key);
        } else {
            img = img.scaled(enough, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (b.cache)
                b.cache->scaled.insert(key, img);
        }
    }
    Item it;
    it.kind = Item::Image;
    it.rect = target;
    it.extra = std::make_shared<const Item::Extra>(Item::Extra{.image = img});
    b.items.push_back(std::move(it));
    b.grow(frame.bottom());
    return true;
}

bool Band::picture(const QRectF& box, const QByteArray& encoded, Qt::AspectRatioMode mode)
{
    if (encoded.isEmpty())
        return false;
    if (!d_->cache)
        return picture(box, QImage::fromData(encoded), mode);
    auto found = d_->cache->decoded.constFind(encoded);
    if (found == d_->cache->decoded.cend())
        found = d_->cache->decoded.insert(encoded, QImage::fromData(encoded));
    return picture(box, *found, mode);
}

bool Band::qrCode(const QRectF& box, const QString& text)
{
    QImage modules;
    if (d_->cache && d_->cache->qrCodes.contains(text)) {
        modules = d_->cache->qrCodes.value(text);
    } else {
        modules = qrModules(text);
        if (d_->cache)
            d_->cache->qrCodes.insert(text, modules);
    }
    if (modules.isNull())
        return false;
    BandData& b = *d_;
    const double x = dots(box.x());
    const double w = box.width() > 0 ? dots(box.width()) : b.width - x;
    const double h = box.height() > 0 ? dots(box.height()) : w;
    const QRectF frame = b.physical(x, dots(box.y()), w, h);
    const double side = std::min(frame.width(), frame.height());
    QRectF square(0, 0, side, side);
    square.moveCenter(frame.center());

    // Four modules of white around the code, as readers expect, also over a
    // shaded band.
    const int n = modules.width();
    const double m = side / (n + 8);
    addFill(b, square, Qt::white);
    QList<QRectF> dark;
    for (int row = 0; row < n; ++row) {
        const auto* line = modules.constScanLine(row);
        for (int col = 0; col < n;) {
            if (line[col] != 0) {
                ++col;
                continue;
            }
            int end = col;
            while (end < n && line[end] == 0)
                ++end;
            dark.append(QRectF(square.left() + (4 + col) * m, square.top() + (4 + row) * m, (end - col) * m, m));
            col = end;
        }
    }
    Item it;
    it.kind = Item::Rects;
    it.rect = square;
    it.extra = std::make_shared<const Item::Extra>(Item::Extra{.rects = std::move(dark)});
    it.color = Qt::black;
    b.items.push_back(std::move(it));
    b.grow(frame.bottom());
    return true;
}

void Band::pageNumber(const QRectF& box, const QString& format, const Style& style)
{
    BandData& b = *d_;
    const double x = dots(box.x()), y = dots(box.y());
    const double w = box.width() > 0 ? dots(box.width()) : std::max(1.0, b.width - x);
    const Qt::Alignment align = physicalAlignment(style.align, Qt::AlignLeading, b.direction);
    QString sample = format;
    sample.replace(QLatin1String("%1"), QLatin1String("888")).replace(QLatin1String("%2"), QLatin1String("888"));
    const PreparedText measured = prepareIn(b, sample, w, style, align, false);
    const double h = box.height() > 0 ? dots(box.height()) : measured.height + 2 * dots(style.vpadding);
    const QRectF r = b.physical(x, y, w, h);
    addFill(b, r, style.fill);
    Item it;
    it.kind = Item::PageNumber;
    it.rect = r;
    it.color = style.color;
    it.extra = std::make_shared<const Item::Extra>(Item::Extra{.format = format, .style = style, .align = align});
    b.items.push_back(std::move(it));
    addBorders(b, r, style);
    b.grow(r.bottom());
}

// ---------------------------------------------------------------- QR code

QImage qrModules(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty())
        return {};
    QRcode* code = QRcode_encodeData(static_cast<int>(utf8.size()),
                                     reinterpret_cast<const unsigned char*>(utf8.constData()), 0, QR_ECLEVEL_M);
    if (!code)
        return {};
    const int n = code->width;
    QImage image(n, n, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < n; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < n; ++x)
            if (code->data[y * n + x] & 1)
                line[x] = 0;
    }
    QRcode_free(code);
    return image;
}

// ---------------------------------------------------------------- pagination

namespace detail {

// Runs the report's code and cuts the result into pages: the one loop
// every report goes through.
class Paginator {
public:
    explicit Paginator(const Report& report) : r_(report)
    {
        const QPageLayout layout(r_.pageSize, r_.orientation, r_.margins, QPageLayout::Millimeter);
        doc_ = std::make_shared<DocData>();
        doc_->title = r_.title;
        doc_->layout = layout;
        const QRectF body = layout.paintRect(QPageLayout::Millimeter);
        bodyWidth_ = dots(body.width());
        bodyHeight_ = dots(body.height());
        fonts_ = r_.fonts;
        if (fonts_.isEmpty()) {
            fonts_ = r_.direction == Qt::RightToLeft
                ? QStringList{QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans")}
                : QStringList{QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic")};
        }
    }

    std::shared_ptr<DocData> run()
    {
        recordBody();
        cursor_ = 0;
        newPage();
        for (cursor_ = 0; cursor_ < stream_.size(); ++cursor_)
            placeEntry();
        return doc_;
    }

private:
    struct Entry {
        std::shared_ptr<BandData> band;
        int row = -1;
        bool keepWithNext = false;
        bool newPage = false;
        QList<int> keepUntil;   // last entries of groups kept together from here
    };

    std::shared_ptr<BandData> newBand() const
    {
        auto band = std::make_shared<BandData>();
        band->width = bodyWidth_;
        band->direction = r_.direction;
        band->fonts = fonts_;
        band->fontSize = r_.fontSize;
        return band;
    }

    template <class Fn, class... Args>
    std::shared_ptr<BandData> record(const Fn& fn, Args&&... args) const
    {
        if (!fn)
            return nullptr;
        auto data = newBand();
        data->cache = &texts_;
        Band band(data);
        fn(band, std::forward<Args>(args)...);
        data->cache = nullptr;
        if (data->height() <= Eps)
            return nullptr;
        return data;
    }

    void push(std::shared_ptr<BandData> band, int row, bool keepWithNext = false)
    {
        if (!band)
            return;
        Entry e;
        e.band = std::move(band);
        e.row = row;
        e.keepWithNext = keepWithNext;
        e.newPage = pendingNewPage_;
        pendingNewPage_ = false;
        stream_.append(e);
    }

    // The outermost group level whose key changes at `row`.
    int firstChange(const QList<QList<QVariant>>& keys, int row) const
    {
        for (int l = 0; l < keys.size(); ++l)
            if (keys[l][row] != keys[l][row - 1])
                return l;
        return static_cast<int>(keys.size());
    }

    void recordBody()
    {
        title_ = record(r_.titleBand);
        const int levels = static_cast<int>(r_.groups.size());
        const int rows = std::max(0, r_.rowCount);
        QList<QList<QVariant>> keys(levels);
        for (int l = 0; l < levels; ++l) {
            keys[l].reserve(rows);
            for (int i = 0; i < rows; ++i)
                keys[l].append(r_.groups[l].key ? r_.groups[l].key(i) : QVariant());
        }
        QList<qsizetype> starts(levels, 0);
        for (int i = 0; i < rows; ++i) {
            const int opened = i == 0 ? 0 : firstChange(keys, i);
            for (int l = opened; l < levels; ++l) {
                const Group& g = r_.groups[l];
                starts[l] = stream_.size();
                if (g.newPage && i > 0)
                    pendingNewPage_ = true;
                push(record(g.header, i), i, true);
            }
            push(record(r_.detail, i), i);
            const int closed = i == rows - 1 ? 0 : firstChange(keys, i + 1);
            for (int l = levels - 1; l >= closed; --l) {
                const Group& g = r_.groups[l];
                push(record(g.footer, i), i);
                const qsizetype last = stream_.size() - 1;
                if (g.keepTogether && last >= starts[l])
                    stream_[starts[l]].keepUntil.append(static_cast<int>(last));
            }
        }
        push(record(r_.summary), -1);
    }

    void add(const std::shared_ptr<BandData>& band, double y, double from, double to)
    {
        doc_->pages.last().bands.append(Placed{band, y, from, to});
    }

    // Page and column headers at the top, the footer at the bottom.
    void newPage()
    {
        doc_->pages.append(PageData{});
        PageInfo info;
        info.number = static_cast<int>(doc_->pages.size());
        info.firstRow = cursor_ < stream_.size() ? stream_[cursor_].row : -1;
        const auto header = record(r_.pageHeader, info);
        const auto columns = record(r_.columnHeader, info);
        const auto footer = record(r_.pageFooter, info);
        y_ = 0;
        hasContent_ = false;
        if (header) {
            add(header, y_, 0, header->height());
            y_ += header->height();
        }
        const double headers = y_ + (columns ? columns->height() : 0);
        if (info.number == 1 && title_) {
            add(title_, y_, 0, title_->height());
            y_ += title_->height();
            hasContent_ = true;
        }
        if (columns) {
            add(columns, y_, 0, columns->height());
            y_ += columns->height();
        }
        bottom_ = bodyHeight_;
        if (footer) {
            bottom_ -= footer->height();
            add(footer, bottom_, 0, footer->height());
        }
        fresh_ = bottom_ - headers;
    }

    double heightOf(qsizetype i) const { return stream_[i].band->height(); }

    void placeEntry()
    {
        const Entry& e = stream_[cursor_];
        if (e.newPage && hasContent_)
            newPage();

        // A group kept together moves whole to the next page when it fits
        // there; the widest group that fits a page wins.
        QList<int> ends = e.keepUntil;
        std::sort(ends.begin(), ends.end(), std::greater<int>());
        for (int end : ends) {
            double total = 0;
            for (int j = static_cast<int>(cursor_); j <= end; ++j)
                total += heightOf(j);
            if (total <= fresh_ + Eps) {
                if (total > bottom_ - y_ + Eps && hasContent_)
                    newPage();
                break;
            }
        }

        // A group header never ends a page without its first row (or the
        // first piece of a band that may break).
        if (e.keepWithNext) {
            double need = heightOf(cursor_);
            qsizetype j = cursor_;
            for (; stream_[j].keepWithNext && j + 1 < stream_.size(); ++j) {
                const BandData& next = *stream_[j + 1].band;
                const QList<double> cuts = next.keepTogether ? QList<double>() : cutPoints(next);
                need += cuts.isEmpty() ? next.height() : cuts.first();
            }
            if (need > bottom_ - y_ + Eps && need <= fresh_ + Eps && hasContent_)
                newPage();
        }

        place(e.band);
    }

    void place(const std::shared_ptr<BandData>& band)
    {
        const double height = band->height();
        const QList<double> cuts = cutPoints(*band);
        double from = 0;
        for (;;) {
            const double avail = bottom_ - y_;
            const double rest = height - from;
            if (rest <= avail + Eps) {
                add(band, y_, from, height);
                y_ += rest;
                hasContent_ = true;
                return;
            }
            if (!band->keepTogether || rest > fresh_ + Eps) {
                double cut = -1;
                for (double c : cuts)
                    if (c > from + Eps && c - from <= avail + Eps)
                        cut = c;
                if (cut > 0) {
                    add(band, y_, from, cut);
                    from = cut;
                    hasContent_ = true;
                    newPage();
                    continue;
                }
            }
            if (hasContent_) {
                newPage();
                continue;
            }
            // Taller than an empty page and nowhere to cut it: cut it where
            // the page ends, so nothing of it is lost.
            if (avail < dots(5)) {
                qWarning("vrep: the page headers and footer leave no room for the report's bands");
                add(band, y_, from, height);
                y_ += rest;
                hasContent_ = true;
                return;
            }
            add(band, y_, from, from + avail);
            from += avail;
            hasContent_ = true;
            newPage();
        }
    }

    const Report& r_;
    mutable TextCache texts_;  // filled while the bands are recorded
    std::shared_ptr<DocData> doc_;
    QStringList fonts_;
    double bodyWidth_ = 0, bodyHeight_ = 0;
    std::shared_ptr<BandData> title_;
    QList<Entry> stream_;
    bool pendingNewPage_ = false;
    qsizetype cursor_ = 0;
    double y_ = 0, bottom_ = 0, fresh_ = 0;
    bool hasContent_ = false;
};

} // namespace detail

Document render(const Report& report)
{
    Document doc;
    doc.d_ = detail::Paginator(report).run();
    return doc;
}

// ---------------------------------------------------------------- document

Document::Document() = default;

int Document::pageCount() const { return d_ ? static_cast<int>(d_->pages.size()) : 0; }

QString Document::title() const { return d_ ? d_->title : QString(); }

QPageLayout Document::pageLayout() const
{
    return d_ ? d_->layout : QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
}

namespace {

void paintPageOf(QPainter& painter, const detail::DocData& doc, int index, ThreadTexts* own)
{
    const int pages = static_cast<int>(doc.pages.size());
    QPaintDevice* device = painter.device();
    painter.save();
    if (device)
        painter.scale(device->logicalDpiX() / Dpi, device->logicalDpiY() / Dpi);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Lines on a cut are shared by both pieces: the clip leaves them whole.
    const double slack = dots(0.3);
    for (const detail::Placed& piece : doc.pages.at(index).bands) {
        const BandData& band = *piece.band;
        painter.save();
        painter.translate(0, piece.y - piece.from);
        if (piece.from > Eps || piece.to < band.height() - Eps)
            painter.setClipRect(QRectF(-slack, piece.from - slack, band.width + 2 * slack,
                                       piece.to - piece.from + 2 * slack),
                                Qt::IntersectClip);
        for (const Item& it : band.items) {
            // Lines on the cut belong to both pieces; anything else to the
            // piece it lies in, so that no text is printed twice.
            const double margin = it.kind == Item::Line ? slack : -Eps;
            if (it.rect.bottom() < piece.from - margin || it.rect.top() > piece.to + margin)
                continue;
            paintItem(painter, band, it, index + 1, pages, own);
        }
        painter.restore();
    }
    painter.restore();
}

// Pages `first` to `last` of a document as a PDF of their own, with Qt's
// text maps as drawn, into a file (`path`) or into `bytes`.
bool writePages(const detail::DocData& doc, int first, int last, const QString& path, QByteArray* bytes,
                ThreadTexts* own, QString* error)
{
    QBuffer buffer(bytes);
    if (bytes)
        buffer.open(QIODevice::WriteOnly);
    const auto writer = bytes ? std::make_unique<QPdfWriter>(&buffer) : std::make_unique<QPdfWriter>(path);
    writer->setResolution(static_cast<int>(Dpi));
    writer->setPageLayout(doc.layout);
    writer->setTitle(doc.title);
    writer->setCreator(QStringLiteral("Vantoro"));
    QPainter painter;
    if (!painter.begin(writer.get())) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    for (int i = first; i <= last; ++i) {
        if (i > first)
            writer->newPage();
        paintPageOf(painter, doc, i, own);
    }
    painter.end();
    return true;
}

// How many threads write the pages of a PDF. Qt's PDF writer spends most of
// a long report's time writing and compressing the pages' text, glyph by
// glyph, in one thread; a long document is written in parts side by side
// and the parts joined. A short one is written whole: the parts would each
// carry their own copy of the fonts, for no time saved.
int pdfParts(int pages)
{
    constexpr int fewestPagesPerPart = 24;
    constexpr int mostParts = 4;
    const int cores = std::max(1, QThread::idealThreadCount());
    return std::clamp(std::min(pages / fewestPagesPerPart, cores), 1, mostParts);
}

// Qt's PDF writer takes two blocks of ten megabytes for every page it
// compresses and gives them back when the page is written. The C library's
// allocator starts out mapping such blocks apart and then, once it has
// raised its thresholds, gives the top of its heap back to the system
// whenever twice that lies free: either way every page of a long report
// cost mapping, zeroing and unmapping twenty megabytes, a third of the time
// of a PDF (and far more with several threads, which unmap under one lock).
// The allocator is set once as its own adjustment would leave it after its
// largest block: blocks up to 32 MB come from the heap, and up to 64 MB may
// stay free there for the next page.
void keepPageBuffers()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

} // namespace

void Document::paintPage(QPainter& painter, int index) const
{
    if (index < 0 || index >= pageCount())
        return;
    paintPageOf(painter, *d_, index, nullptr);
}

bool Document::writePdf(const QString& path, QString* error, bool asDrawn) const
{
    if (pageCount() == 0) {
        if (error)
            *error = QStringLiteral("the document has no pages");
        return false;
    }
    checkReportFontOnce();
    keepPageBuffers();
    const int pages = pageCount();
    const int parts = pdfParts(pages);
    if (parts == 1) {
        // The file is the operator's alone before a page is written into it
        // (parts joined are written beside it, so made, and moved over it).
        if (!vfiles::ownerOnlyFile(path, error))
            return false;
        if (!writePages(*d_, 0, pages - 1, path, nullptr, nullptr, error))
            return false;
        if (asDrawn)
            return true;
        // Every PDF of the program reads back as the letters it shows.
        const PdfTextFix fix = fixPdfText(path);
        if (!fix.ok) {
            if (error)
                *error = fix.error;
            return false;
        }
        return true;
    }

    // The parts are written in memory, each by a thread of its own with
    // fonts and texts of its own (a laid-out text belongs to the thread that
    // made it); this thread writes the first with the texts as laid out.
    // The texts' recipes and the rest of the document are only read
    // meanwhile.
    std::vector<QByteArray> bytes(parts);
    std::vector<QString> errors(parts);
    std::vector<char> written(parts, 0);
    auto first = [&](int p) { return static_cast<int>(qint64(pages) * p / parts); };
    {
        std::vector<std::thread> threads;
        for (int p = 1; p < parts; ++p)
            threads.emplace_back([&, p] {
                ThreadTexts own;
                written[p] = writePages(*d_, first(p), first(p + 1) - 1, path, &bytes[p], &own, &errors[p]);
            });
        written[0] = writePages(*d_, 0, first(1) - 1, path, &bytes[0], nullptr, &errors[0]);
        for (std::thread& t : threads)
            t.join();
    }
    PdfTextFix fix;
    const auto failed = std::find(written.begin(), written.end(), 0);
    if (failed == written.end()) {
        fix = joinPdfs(QList<QByteArray>(bytes.begin(), bytes.end()), path, !asDrawn);
    } else {
        fix.ok = false;
        fix.error = errors[failed - written.begin()];
    }
    if (!fix.ok) {
        if (error)
            *error = fix.error;
        return false;
    }
    return true;
}

bool Document::print(QPrinter& printer, QString* error) const
{
    if (pageCount() == 0) {
        if (error)
            *error = QStringLiteral("the document has no pages");
        return false;
    }
    int first = 0, last = pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = std::min(last, std::max(printer.toPage(), printer.fromPage()) - 1);
        if (first > last) {
            if (error)
                *error = QStringLiteral("the document has no page %1").arg(printer.fromPage());
            return false;
        }
    }
    printer.setDocName(d_->title);
    printer.setFullPage(false);
    printer.setPageLayout(d_->layout);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("the printer cannot be opened");
        return false;
    }
    // A printer that cannot print as near the edge as the report's margins
    // keeps its own: the pages shrink to its printable area, nothing is cut.
    const QRectF ours = d_->layout.paintRect(QPageLayout::Millimeter);
    const QRectF printable = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    const double fit = std::min({1.0, printable.width() / ours.width(), printable.height() / ours.height()});
    if (fit < 1.0)
        painter.scale(fit, fit);
    for (int i = first; i <= last; ++i) {
        if (i > first)
            printer.newPage();
        paintPage(painter, i);
    }
    painter.end();
    return true;
}

} // namespace vrep
