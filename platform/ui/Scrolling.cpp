#include "Scrolling.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>

namespace vui {

FocusScroll::FocusScroll(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusScroll::follow(QWidget* now)
{
    QWidget* content = widget();
    if (!now || !content || !content->isAncestorOf(now) || !now->isVisible())
        return;
    const QRect seen = viewport()->rect();
    const QRect at(now->mapTo(viewport(), QPoint(0, 0)), now->size());
    if (seen.contains(at))
        return;
    // A box larger than the view (a grid) moves the view only when none
    // of it is in sight: a click into it must not pull it away.
    const bool fits = at.width() <= seen.width() && at.height() <= seen.height();
    if (fits || !seen.intersects(at))
        reveal(at);
}

// Moves the view the least that brings `at` (in the view's coordinates) into
// it; one larger than the view shows its top and leading edge. The bar of a
// right-to-left view runs the other way (Qt's own ensureWidgetVisible moves
// it the wrong way there).
void FocusScroll::reveal(const QRect& at)
{
    const QRect seen = viewport()->rect();
    // How far the view moves forward along one axis (down, or to the right
    // on the screen).
    auto forward = [](int lo, int hi, int seenLo, int seenHi, bool fromHigh) {
        if (hi - lo > seenHi - seenLo)
            return fromHigh ? hi - seenHi : lo - seenLo;
        if (lo < seenLo)
            return lo - seenLo;
        return hi > seenHi ? hi - seenHi : 0;
    };
    const bool rtl = isRightToLeft();
    verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                  forward(at.top(), at.bottom(), seen.top(), seen.bottom(), false));
    const int right = forward(at.left(), at.right(), seen.left(), seen.right(), rtl);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + (rtl ? -right : right));
}

namespace {

// The scroll area of a form's boxes. Qt's own asks for no more than some
// twenty lines whatever its content, and for its content's whole height at
// the least: this one asks for the whole content and settles for a few lines.
class BoxesScroll : public FocusScroll {
public:
    using FocusScroll::FocusScroll;

    QSize sizeHint() const override
    {
        const QWidget* boxes = widget();
        if (!boxes)
            return FocusScroll::sizeHint();
        return boxes->sizeHint().grownBy(contentsMargins()).expandedTo(minimumSizeHint());
    }
    QSize minimumSizeHint() const override
    {
        const QWidget* boxes = widget();
        if (!boxes)
            return FocusScroll::minimumSizeHint();
        const QSize least = boxes->minimumSizeHint();
        // The bar, once the height is short, sits beside the boxes rather
        // than taking its width from them.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const int lines = fontMetrics().lineSpacing() * kLeastLines;
        return QSize(least.width() + bar, std::min(least.height(), lines)).grownBy(contentsMargins());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The boxes want other room (a list filled at the opening widens
        // its box): the form's layout hears of it.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return FocusScroll::eventFilter(watched, event);
    }

private:
    static constexpr int kLeastLines = 8;
};

} // namespace

QScrollArea* scrollingBoxes(QWidget* form, QLayout* boxes, const QString& name)
{
    // Made as children of the form, so that the boxes, moved onto the panel,
    // stay in the form's window and keep their place in its order of Tab.
    auto* panel = new QWidget(form);
    panel->setObjectName(name + QStringLiteral("Panel"));
    boxes->setContentsMargins(0, 0, 0, 0);
    panel->setLayout(boxes);
    auto* scroll = new BoxesScroll(form);
    scroll->setObjectName(name);
    // Tab walks the boxes, not the area around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(panel);
    return scroll;
}

} // namespace vui
