// Scroll areas of the forms: the one that holds a whole form the room cannot
// hold, and the one that holds a form's boxes while its commands stay in
// sight below them.
#pragma once

#include <QScrollArea>

class QLayout;

namespace vui {

// A frameless scroll area whose content is resized to it, that keeps in
// sight the box or button of its content that takes the focus: an Enter
// chain that walks to a box below the fold scrolls it into view.
class FocusScroll : public QScrollArea {
public:
    explicit FocusScroll(QWidget* parent = nullptr);

private:
    void follow(QWidget* now);
    void reveal(const QRect& at);
};

// Lays `boxes` (a form's boxes, laid out) on a panel of `form` inside a scroll
// area of their own, and answers the area, to be put on the form's layout
// between what stays in sight: the form's commands below it (save, modify,
// print, exit, a record navigator), a choice above it that decides what the
// boxes show. The area asks for the room the boxes want, so that on a screen
// large enough the form opens whole without a bar; it makes do with a few
// lines where the room is short, and scrolls then, so that the commands are
// never pushed off the screen. It keeps the boxes' width, so that none is cut
// at the side. The boxes stay descendants of the form and keep their order
// of Tab.
QScrollArea* scrollingBoxes(QWidget* form, QLayout* boxes, const QString& name = QStringLiteral("BoxesScroll"));

} // namespace vui
