/*
 * Runs one typed statement on the company database, or a prepared lookup of a document, and shows
 * the rows in one grid. Both ways work through MyQuery1, so a later result replaces the earlier. A
 * statement passes the rights, key, challenge and audit trail checks and is logged before
 * console::runStatement gets it. The challenge is drawn when the form is shown, by Button2 and by
 * a timer that FormShow starts.
 */
#include "shell/Form12.h"

#include "platform/db/Db.h"
#include "platform/ui/Dates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Handlers.h"
#include "platform/win/Win.h"
#include "platform/ui/Rights.h"
#include "shell/LogThread.h"
#include "shell/MF.h"
#include "shell/core/QueryConsole.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

vui::FormRef<TForm12> Form12;

namespace {

const QString KeyFile = QStringLiteral("C:\\Vantoro\\Console.key");

// Changes a copy of the widget's own font, so other traits such as the memo's bold survive a
// change of size.
void setPointSize(QWidget* w, int size)
{
    QFont f = w->font();
    f.setPointSize(size);
    w->setFont(f);
}

} // namespace

TForm12::TForm12(QWidget* parent) : vui::Form(parent), MyQuery1(companyConnection())
{
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("QueryForm"));
    setLeftToRight();

    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    outer->addLayout(left, 3);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    QFont memoFont = Memo1->font();
    memoFont.setBold(true);
    memoFont.setPointSize(12);
    Memo1->setFont(memoFont);
    Memo1->setStyleSheet(QStringLiteral("color: blue;"));
    left->addWidget(Memo1, 1);

    DBGrid1 = new vui::Grid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    setPointSize(DBGrid1, 12);
    left->addWidget(DBGrid1, 2);

    auto* run = new QHBoxLayout;
    left->addLayout(run);
    edtcode = new QLineEdit(this);
    edtcode->setObjectName(QStringLiteral("edtcode"));
    edtcode->setStyleSheet(QStringLiteral("color: red;"));
    // The challenge comes from the program; a challenge of the user's own
    // would let an old answer be used again.
    edtcode->setReadOnly(true);
    run->addWidget(edtcode);
    edtResult = new QLineEdit(this);
    edtResult->setObjectName(QStringLiteral("edtResult"));
    edtResult->setStyleSheet(QStringLiteral("color: green;"));
    vui::allowDigitsOnly(edtResult);
    run->addWidget(edtResult);
    BitBtn1 = new QPushButton(QStringLiteral("Run"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    run->addWidget(BitBtn1);
    btn2 = new QPushButton(QStringLiteral("&Close"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    run->addWidget(btn2);

    auto* viewer = new QFormLayout;
    outer->addLayout(viewer, 1);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(console::viewerItems());
    // addItems selects the first entry of an empty box; clearing that makes btn1Click insist on a
    // deliberate choice.
    ComboBox1->setCurrentIndex(-1);
    viewer->addRow(QStringLiteral("Table"), ComboBox1);
    edt1 = new QLineEdit(this);
    edt1->setObjectName(QStringLiteral("edt1"));
    vui::allowDigitsOnly(edt1);
    viewer->addRow(QStringLiteral("Doc No"), edt1);
    dtp1 = new vui::DateEdit(this);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    viewer->addRow(QStringLiteral("From"), dtp1);
    dtp2 = new vui::DateEdit(this);
    dtp2->setObjectName(QStringLiteral("dtp2"));
    viewer->addRow(QStringLiteral("To"), dtp2);
    btn1 = new QPushButton(QStringLiteral("عرض"), this);
    btn1->setObjectName(QStringLiteral("btn1"));
    viewer->addRow(btn1);
    Button2 = new QPushButton(QStringLiteral("Button2"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    viewer->addRow(Button2);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // 300000 ms are five minutes. The timer stands still until FormShow starts it.
    Timer1->setInterval(300000);

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("Reset"));
    N1->setObjectName(QStringLiteral("N1"));
    // One menu serves both widgets, and its Reset acts on both whichever was clicked; w is
    // captured to place the menu by the right one.
    for (QWidget* w : {static_cast<QWidget*>(Memo1), static_cast<QWidget*>(DBGrid1)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& p) { PopupMenu1->popup(w->mapToGlobal(p)); });
    }

    vui::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    vui::connect(btn2, &QPushButton::clicked, this, [this] { Close(); });
    vui::connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    vui::connect(Button2, &QPushButton::clicked, this, [this] { NewChallenge(); });
    vui::connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    vui::connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    // Mouse events in a scroll area arrive at its viewport, while the font to enlarge is the outer
    // widget's.
    vui::onDblClick(Memo1->viewport(), [this] { Enlarge(Memo1); });
    vui::onDblClick(DBGrid1->viewport(), [this] { Enlarge(DBGrid1); });
}

TForm12::~TForm12() = default;

// Returns an empty key when the file is missing, unreadable or fails the owner test; callers then
// refuse to go on. The environment variable wins whenever it is set, even to an empty value, and
// is used as it stands, while the file's line is trimmed: "1234\r\n" gives "1234".
QByteArray TForm12::consoleKey()
{
    if (qEnvironmentVariableIsSet("VANTORO_CONSOLE_KEY"))
        return qgetenv("VANTORO_CONSOLE_KEY");
    QFile f(vwin::mapPath(KeyFile));
    if (!vwin::ownerOnly(f.fileName()) || !f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readLine().trimmed();
}

// Needs MF. The server's date is used, so the viewer starts on the same day whatever the
// workstation's clock says.
void TForm12::FormShow()
{
    const QDate today = MF->GetServerDateTime().date();
    dtp1->setDate(today);
    dtp2->setDate(today);
    Memo1->setFocus();
    NewChallenge();
    Timer1->start();
}

void TForm12::NewChallenge() { edtcode->setText(console::drawChallenge(edtcode->text())); }

// Fires also while an answer is being typed; that answer is then compared with the new challenge,
// not with the one it was worked out for.
void TForm12::Timer1Timer() { NewChallenge(); }

void TForm12::BitBtn1Click()
{
    // However the form was reached, only an administrator above level 2 runs
    // statements here.
    if (!MF || !console::mayUse(MF->IsVantoroAdmin, MF->OperatorLevel)) {
        vui::messageDlg(vui::administratorOnlyText(3), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // Read at each run, so a key changed in the file counts without reopening the form.
    const QByteArray key = consoleKey();
    if (key.isEmpty()) {
        vui::messageDlg(QStringLiteral("لم يتم اعداد مفتاح شاشة الاستعلام لهذا التركيب"), vui::MsgType::Error,
                        vui::mbOK);
        return;
    }
    // A wrong answer gets no word back.
    if (!console::responseMatches(edtcode->text(), edtResult->text(), MF->GetServerDateTime().date(), key))
        return;
    const QString statement = Memo1->toPlainText();
    if (statement.trimmed().isEmpty())
        return;
    if (console::changesAuditTrail(statement)) {
        vui::messageDlg(console::auditTrailRefusal(), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // Stands before the run, so a statement the server rejects is in the log too.
    WriteLog(console::logLine(MF->GenUserSign, statement));
    console::RunResult r;
    try {
        r = console::runStatement(MF->context(), MyQuery1, statement);
    } catch (const vdb::DbError& e) {
        // The administrator typed the statement: the server's own words are
        // the answer here, as on no other form.
        vui::reportError(e.message(), vui::describe(this));
        // Leaves the grid alone and skips the "Ok", which would otherwise follow a failed
        // statement.
        return;
    }
    // A statement that returns no rows does not reload the grid.
    if (r.hasRows)
        DBGrid1->reload(MyQuery1);
    vui::showMessage(QStringLiteral("Ok"));
}

void TForm12::btn1Click()
{
    if (edt1->text().trimmed().isEmpty()) {
        vui::messageDlg(QStringLiteral("يجب تحديد رقم المستند"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    if (ComboBox1->currentIndex() < 0) {
        vui::messageDlg(QStringLiteral("يجب تحديد نوع الجدول"), vui::MsgType::Error, vui::mbOK);
        return;
    }
    // The table goes by its index, so the order of console::viewerItems() must stay in step with
    // what prepareViewer expects for each number.
    console::prepareViewer(MyQuery1, ComboBox1->currentIndex(), edt1->text(), dtp1->date(), dtp2->date());
    DBGrid1->reload(MyQuery1);
    vui::showMessage(QStringLiteral("Ok"));
}

// The 12 must match the sizes set in the constructor.
void TForm12::N1Click()
{
    setPointSize(Memo1, 12);
    setPointSize(DBGrid1, 12);
}

// Each double-click adds two points with no upper limit: 12, 14, 16, until N1Click resets.
// pointSize() is -1 for a font sized in pixels, so a widget passed here needs a point size, as the
// constructor gives both.
void TForm12::Enlarge(QWidget* w) { setPointSize(w, w->font().pointSize() + 2); }
