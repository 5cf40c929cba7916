/*
 * Shows the boxes for a hotel's details and twelve picture frames, and loads pictures into the
 * first four. A left click on one of these reaches the event filter, which passes the frame's
 * index on to the loading step. That step keeps the chosen path beside the frame and uses the
 * paths to make sure the frames are filled in order.
 */
#include "refdata/Um_AddHotel.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Guard.h"
#include "shell/RefListForm.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

vui::FormRef<TUm_AddHotel> Um_AddHotel;

TUm_AddHotel::TUm_AddHotel(QWidget* parent) : vui::Form(parent)
{
    setObjectName(QStringLiteral("Um_AddHotel"));
    setWindowTitle(QStringLiteral("اضافة فندق"));
    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QGridLayout;
    layout->addLayout(boxes);
    edt2 = new QLineEdit(this);
    edt2->setObjectName(QStringLiteral("edt2"));
    edt1 = new QLineEdit(this);
    edt1->setObjectName(QStringLiteral("edt1"));
    cbbLocation = new QComboBox(this);
    cbbLocation->setObjectName(QStringLiteral("cbbLocation"));
    cbbLocation->addItems({QStringLiteral("مكة"), QStringLiteral("المدينة")});
    // Without this the first city would be selected from the start; -1 leaves the choice to the
    // operator, as for the rating below.
    cbbLocation->setCurrentIndex(-1);
    cbbRating = new QComboBox(this);
    cbbRating->setObjectName(QStringLiteral("cbbRating"));
    cbbRating->addItems({"5", "4", "3", "2", "1"});
    cbbRating->setCurrentIndex(-1);
    cbbRating->setToolTip(QStringLiteral("عدد النجوم"));
    const std::pair<const char*, QWidget*> placed[] = {
        {"اسم الفندق", edt2}, {"البعد عن الحرم", edt1}, {"الموقع", cbbLocation}, {"التصنيف", cbbRating}};
    int column = 0;
    for (const auto& [caption, box] : placed) {
        boxes->addWidget(new QLabel(QString::fromUtf8(caption), this), 0, column);
        boxes->addWidget(box, 1, column++);
    }
    reflist::arabicBox(edt2);

    // Three rows of four; the form runs right to left, so frame 1 is the
    // rightmost of the first row.
    auto* frames = new QGridLayout;
    layout->addLayout(frames, 1);
    for (int k = 0; k < 12; ++k) {
        img[k] = new QLabel(this);
        img[k]->setObjectName(QStringLiteral("img%1").arg(k + 1));
        img[k]->setFixedSize(140, 100);
        img[k]->setFrameShape(QFrame::Box);
        img[k]->setAlignment(Qt::AlignCenter);
        // Indexes start at 0 but object names at 1: k = 5 is img6, in the second row and second
        // column.
        frames->addWidget(img[k], k / 4, k % 4);
        if (k < 4)
            img[k]->installEventFilter(this);
    }
}

TUm_AddHotel::~TUm_AddHotel() = default;

// Labels have no click signal, so the mouse release stands in for it. The event type is tested
// before the cast, which is valid only for mouse events. A handled release stops here; everything
// else goes to the base class.
bool TUm_AddHotel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int k = 0; k < 4; ++k)
            if (watched == img[k]) {
                vui::runGuarded([this, k] { imgClick(k); }, this);
                return true;
            }
    }
    return vui::Form::eventFilter(watched, event);
}

bool TUm_AddHotel::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    return false;
}

void TUm_AddHotel::imgClick(int frame)
{
    if (frame < 0 || frame > 3)
        return;
    // A frame opens only once the one before it has a path: frame 2 needs ximg[1]. A filled frame
    // can be clicked again to replace its picture.
    if (frame > 0 && ximg[frame - 1].isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحميل الصور من اليمين الى اليسار والصف الاول ثم الثاني"),
                        vui::MsgType::Warning, vui::mbOK);
        return;
    }
    const QString path = vui::openFileName(this, QStringLiteral("تحميل الصورة"), {},
                                           QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp)"));
    // A cancelled dialog leaves the frame as it was.
    if (path.isEmpty())
        return;
    // The path is kept even when the picture cannot be decoded; the frame then shows the file
    // name, so C:/a/b.jpg appears as b.jpg.
    ximg[frame] = path;
    const QPixmap pixmap(path);
    if (pixmap.isNull())
        img[frame]->setText(path.section(QLatin1Char('/'), -1));
    else
        img[frame]->setPixmap(pixmap.scaled(img[frame]->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
