// Every form a menu item opens, on the demo company in a main window of
// 1366x768 (the agencies' common screen) under the virtual X server: no two
// boxes, lists or buttons of a form drawn over each other, no caption or
// button text cut, no column title of a list cut. A picture of each form
// goes to $VANTORO_SCREENSHOTS when it is set, to be looked at. A form
// larger than the work area scrolls inside its frame: it keeps the room its
// boxes need, and its leading edge is in sight.
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "shell/FormTable.h"
#include "shell/MF.h"
#include "shell/MenuTree.h"
#include "support/MainWindow.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

using vtest::TempDatabase;

namespace {

bool shown(const QWidget* w, const QWidget* form)
{
    return w->isVisibleTo(form) && w->width() > 0 && w->height() > 0;
}

// The text of a label, button or tick box that needs more room than it has.
QString cut(const QWidget* w)
{
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->wordWrap() || !l->pixmap().isNull() || l->text().contains(QLatin1Char('<')))
            return {};
        text = l->text();
    } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        text = b->text();
    } else {
        return {};
    }
    text.remove(QLatin1Char('&'));
    if (text.trimmed().isEmpty())
        return {};
    const int needed = w->fontMetrics().horizontalAdvance(text);
    // A push button's hint holds the style's least button width besides its
    // margins: its room is the contents rectangle the style draws the text in.
    if (auto* p = qobject_cast<const QPushButton*>(w); p && p->icon().isNull() && !p->menu()) {
        QStyleOptionButton option;
        option.initFrom(p);
        option.text = p->text();
        const int room = p->style()->subElementRect(QStyle::SE_PushButtonContents, &option, p).width();
        return room + 2 < needed ? text : QString();
    }
    // The room the widget's own frame, indicator or margins leave to it.
    const int frame = w->sizeHint().width() - needed;
    const int room = w->width() - std::max(0, frame);
    return room + 2 < needed ? text : QString();
}

// A column title of a list or grid that its column cuts.
QStringList cutTitles(const QAbstractItemView* view)
{
    QStringList out;
    auto* table = view->findChild<QHeaderView*>();
    if (!table || !table->isVisible() || table->orientation() != Qt::Horizontal || !view->model())
        return out;
    for (int c = 0; c < table->count(); ++c) {
        if (table->isSectionHidden(c) || table->sectionSize(c) <= 0)
            continue;
        const QString title = view->model()->headerData(c, Qt::Horizontal).toString().trimmed();
        if (title.isEmpty())
            continue;
        const int needed = table->fontMetrics().horizontalAdvance(title) + 8;
        if (table->sectionSize(c) < needed && table->sectionSize(c) < 160)
            out << title;
    }
    return out;
}

// What is wrong with the form as it is drawn.
QStringList faults(QWidget* form)
{
    QStringList out;
    QList<QWidget*> all = form->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (!shown(w, form) || w->isWindow())
            continue;
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                         : w->objectName();
        if (const QString c = cut(w); !c.isEmpty())
            out << QStringLiteral("cut: %1 \"%2\"").arg(name, c);
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            for (const QString& t : cutTitles(view))
                out << QStringLiteral("cut title: %1 \"%2\"").arg(name, t);
    }
    // Siblings drawn over each other: boxes, lists, buttons and labels of
    // one container. A panel over the form (a pop-up panel, a frame holding
    // others) is left out: only the small controls are compared.
    auto control = [](const QWidget* w) {
        return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
               qobject_cast<const QAbstractItemView*>(w) || w->inherits("QLineEdit") || w->inherits("QComboBox") ||
               w->inherits("QAbstractSpinBox") || w->inherits("QPlainTextEdit");
    };
    for (QWidget* parent : QList<QWidget*>{form} + all) {
        QList<QWidget*> kids;
        for (QObject* o : parent->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && shown(w, form) && !w->isWindow() && control(w))
                kids << w;
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j) {
                const QRect both = kids[i]->geometry().intersected(kids[j]->geometry());
                if (both.width() > 3 && both.height() > 3)
                    out << QStringLiteral("over: %1 / %2").arg(kids[i]->objectName(), kids[j]->objectName());
            }
    }
    out.removeDuplicates();
    return out;
}

TEST(FormLayouts, EveryMenuFormFitsTheAgenciesScreen)
{
    TempDatabase db(TempDatabase::Both, QStringLiteral("layouts"));
    vtest::loadScript(db.name(), QStringLiteral("demo/operators.sql"));
    vtest::loadScript(db.name(), QStringLiteral("demo/company.sql"));
    vtest::MainWindow mw(db.name());
    ASSERT_TRUE(mw.showAt(QRect(0, 0, 1366, 768)));
    MF->OperatorLevel = 4;
    MF->IsVantoroAdmin = true;

    const QString pictures = qEnvironmentVariable("VANTORO_SCREENSHOTS");
    if (!pictures.isEmpty())
        QDir().mkpath(pictures);
    const QStringList built = registeredForms();
    vui::DialogRecorder boxes;
    QStringList found;
    for (const MenuItemDef& d : menuItems()) {
        const QString form = QString::fromLatin1(d.form);
        if (form.isEmpty() || (d.flags & MenuModal) || !built.contains(form))
            continue;
        MF->MenuItemClick(QString::fromLatin1(d.name));
        QApplication::processEvents();
        for (vui::Form* f : MF->area->forms()) {
            QWidget* frame = f->subWindow() ? static_cast<QWidget*>(f->subWindow()) : f;
            QApplication::processEvents();
            if (!pictures.isEmpty())
                MF->grab().save(QDir(pictures).filePath(QLatin1String(d.name) + QLatin1Char('-') + form +
                                                        QStringLiteral(".png")));
            for (const QString& fault : faults(f))
                found << QStringLiteral("%1 %2 (%3): %4")
                             .arg(QLatin1String(d.name), form, QString::fromUtf8(d.caption), fault);
            // A form squeezed below the room its boxes need, by its frame or
            // by the scroll that holds a form larger than the area.
            for (QWidget* w : {frame, static_cast<QWidget*>(f)})
                if ((w == frame || f->parentWidget() != frame) &&
                    (w->height() < w->minimumSizeHint().height() || w->width() < w->minimumSizeHint().width()))
                    found << QStringLiteral("%1 %2 (%3): squeezed: %4 %5x%6 of %7x%8")
                                 .arg(QLatin1String(d.name), form, QString::fromUtf8(d.caption),
                                      QLatin1String(w == f ? "form" : "frame"))
                                 .arg(w->width())
                                 .arg(w->height())
                                 .arg(w->minimumSizeHint().width())
                                 .arg(w->minimumSizeHint().height());
            // The frame wholly inside the work area, and the form's leading
            // edge (its right one, right to left) in sight inside the frame.
            if (frame != f) {
                if (!MF->area->viewport()->rect().contains(frame->geometry()))
                    found << QStringLiteral("%1 %2 (%3): frame past the work area")
                                 .arg(QLatin1String(d.name), form, QString::fromUtf8(d.caption));
                const QRect seen = frame->contentsRect();
                const QRect placed(f->mapTo(frame, QPoint(0, 0)), f->size());
                const int lead = f->isRightToLeft() ? placed.right() : placed.left();
                if (lead < seen.left() || lead > seen.right() || placed.top() < seen.top())
                    found << QStringLiteral("%1 %2 (%3): leading edge hidden")
                                 .arg(QLatin1String(d.name), form, QString::fromUtf8(d.caption));
            }
        }
        for (vui::Form* f : MF->area->forms())
            f->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
