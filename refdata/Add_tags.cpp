/*
 * Keeps the list of tags, which have a category, a number, a name and a colour. The colour lives
 * in colorcode as one integer with red in the lowest byte; fromCode and toCode translate between
 * it and QColor, setColour changes it and repaints the swatch, and ColourCell paints the same kind
 * of code in the grid. Adding reads the boxes and colorcode, while a double-click on a row deletes
 * the tag after a Yes and puts its values back into the boxes.
 */
#include "refdata/Add_tags.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "refdata/core/RefLists2.h"
#include "shell/MF.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <tuple>

vui::FormRef<TAdd_tags> Add_tags;

namespace {

// Red is in bits 0 to 7, green in 8 to 15, blue in 16 to 23: 33023 is 0x0080FF, giving red 255,
// green 128, blue 0. The masks drop higher bits.
QColor fromCode(int code) { return QColor(code & 0xFF, (code >> 8) & 0xFF, (code >> 16) & 0xFF); }
// The inverse of fromCode: red 255, green 128, blue 0 gives 255 + 32768 + 0 = 33023. Alpha is
// lost.
int toCode(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// Each cell of the colour column: white, with the row's colour inset by
// three pixels; red where the row has no colour.
class ColourCell : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base paint is not called, so neither the number nor a selection highlight appears in the
    // cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        painter->save();
        painter->fillRect(option.rect, Qt::white);
        // A cell of 60 by 20 pixels leaves 54 by 14 for the colour.
        const QRect inner = option.rect.adjusted(3, 3, -3, -3);
        // Only a null or empty value counts as no colour; 0 is a colour, black.
        painter->fillRect(inner, v.isNull() || v.toString().isEmpty() ? QColor(Qt::red) : fromCode(v.toInt()));
        painter->restore();
    }
};

} // namespace

TAdd_tags::TAdd_tags(QWidget* parent)
    : RefListForm(parent, QStringLiteral("Add_tags"), QStringLiteral("اضافة وسم"), "the tag form")
{
    DBGrid1 = addGrid({QStringLiteral("الفئة"), QStringLiteral("رقم الوسم"), QStringLiteral("اسم الوسم"),
                       QStringLiteral("لون الوسم")});
    // Column 3, counted from 0, is tagcolor. A view does not own its delegates, so the grid is
    // given as parent and deletes it.
    DBGrid1->setItemDelegateForColumn(3, new ColourCell(DBGrid1));

    QGridLayout* boxes = addBoxes();
    cbb1 = new QComboBox(this);
    cbb1->setObjectName(QStringLiteral("cbb1"));
    cbb1->addItems({QStringLiteral("الفئة الاولي"), QStringLiteral("الفئة الثانية"), QStringLiteral("الفئة الثالثة")});
    // addItems selects the first entry by itself; -1 undoes that, so that B1Click can insist on a
    // choice.
    cbb1->setCurrentIndex(-1);
    E1 = lineEdit("E1", 3);
    E2 = lineEdit("E2", 45);
    pnl1 = button("pnl1", QString());
    pnl1->setFlat(true);
    pnl1->setAutoFillBackground(true);
    pnl1->setMinimumSize(60, 20);
    addLabelled(boxes, 0, QStringLiteral("فئة الوسم"), cbb1);
    addLabelled(boxes, 1, QStringLiteral("رقم الوسم"), E1);
    addLabelled(boxes, 2, QStringLiteral("اسم الوسم"), E2);
    addLabelled(boxes, 3, QStringLiteral("اللون"), pnl1);

    B1 = button("B1", QStringLiteral("اضافة"));
    btnBB2 = button("btnBB2", QStringLiteral("تعديل"));
    B2 = button("B2", QStringLiteral("حذف"));
    B3 = button("B3", QStringLiteral("خروج"));
    addButtonRow({B1, btnBB2, B2, B3});

    std::tie(PopupMenu1, N1) = addCloseMenu("N1");

    // A point may be typed, but the number must be whole (checked on add).
    vui::allowDigitsOnly(E1, QStringLiteral("."));
    reflist::englishBox(E1);
    reflist::arabicBox(E2);
    reflist::enterMovesOn({cbb1, E1, E2, B1});
    vui::onDblClick(DBGrid1, [this] { DBGrid1DblClick(); });
    vui::connect(pnl1, &QPushButton::clicked, this, [this] { pnl1Click(); });

    vui::connect(B1, &QPushButton::clicked, this, [this] { B1Click(); });
    vui::connect(B2, &QPushButton::clicked, this, [this] { B2Click(); });
    vui::connect(B3, &QPushButton::clicked, this, [this] { B3Click(); });
    paintPanel(false);
}

TAdd_tags::~TAdd_tags() = default;

void TAdd_tags::paintPanel(bool withColour)
{
    // name() gives the form #rrggbb, so 33023 becomes #ff8000. Without a colour the form's own
    // button colour is used.
    const QColor c = withColour ? fromCode(colorcode) : palette().color(QPalette::Button);
    pnl1->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(c.name()));
}

void TAdd_tags::setColour(int code)
{
    colorcode = code & 0xFFFFFF;
    paintPanel(true);
}

void TAdd_tags::pnl1Click()
{
    const QColor chosen = QColorDialog::getColor(fromCode(colorcode), this);
    // A cancelled dialog returns an invalid colour, and the former one stays.
    if (chosen.isValid())
        setColour(toCode(chosen));
}

void TAdd_tags::openGrid()
{
    reloadGrid(DBGrid1, QStringLiteral("select tagno, tagid, tagname, tagcolor from tagsetting order by tagno, tagid"));
}

void TAdd_tags::B1Click()
{
    const QString number = E1->text().trimmed();
    const QString name = E2->text().trimmed();
    if (number.isEmpty() || name.isEmpty() || cbb1->currentIndex() < 0)
        return;
    const std::optional<int> tagid = reflist::toNumber(number, 999);
    if (!tagid) {
        reflist::showError(QStringLiteral("رقم الوسم غير صحيح"));
        E1->setFocus();
        return;
    }
    // The combo box counts from 0 and the stored category from 1: the first entry is stored as 1,
    // the third as 3.
    const tags::Tag tag{cbb1->currentIndex() + 1, *tagid, name, colorcode};
    if (tags::add(MF->context(), tag, cbb1->currentText()) == tags::AddResult::NumberTaken) {
        reflist::showError(QStringLiteral(" يوجد وسم  بنفس الرقم"));
        E1->setFocus();
        return;
    }
    openGrid();
    reflist::showDone(QStringLiteral("تم تسجيل هذا الوسم بنجاح"));
    E1->clear();
    E2->clear();
    paintPanel(false);
    E1->setFocus();
}

void TAdd_tags::DBGrid1DblClick()
{
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    if (vui::messageDlg(QStringLiteral("هل ترغب فعلاً في حذف هذا الوسم"), vui::MsgType::Warning, vui::mbYesNo)
        != vui::mrYes)
        return;
    const int tagno = DBGrid1->value(row, QStringLiteral("tagno")).toInt();
    const int tagid = DBGrid1->value(row, QStringLiteral("tagid")).toInt();
    // Undoes the + 1 of B1Click: category 2 selects index 1.
    cbb1->setCurrentIndex(tagno - 1);
    E1->setText(QString::number(tagid));
    E2->setText(DBGrid1->value(row, QStringLiteral("tagname")).toString());
    setColour(DBGrid1->value(row, QStringLiteral("tagcolor")).toInt());
    tags::remove(companyConnection(), tagno, tagid);
    openGrid();
}

void TAdd_tags::B2Click() { reflist::sureToDelete(); }

void TAdd_tags::B3Click()
{
    E1->clear();
    Close();
}
