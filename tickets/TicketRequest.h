// The request to issue tickets ("طلب اصدار تذاكر"): the tickets one
// customer wants issued by one vendor, a line per passenger, saved under
// one request number and printed twice. The lines, the checks and the save
// are tickets/core/TicketRequests.h; the form gathers and shows.
#pragma once

#include "platform/report/DocumentReport.h"
#include "platform/ui/Form.h"
#include "tickets/core/TicketRequests.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vui {
class DateEdit;
class RowGrid;
} // namespace vui

namespace tickets {

// The printed request: the company's letterhead, the request's number,
// date and parties, and its lines.
struct RequestPrint {
    vrep::Letterhead letterhead;
    QString footer;
    QString number;          // GentrXX
    QDate date;
    QString client;          // GenClientx
    QString vendor;          // Genvendorx
    QString carrier;         // Gencarrierx
    QList<RequestLine> lines;
};

vrep::Report requestReport(const RequestPrint& print);

} // namespace tickets

class TTicketRequest : public vui::Form {
    Q_OBJECT
public:
    explicit TTicketRequest(QWidget* parent = nullptr);

    QLineEdit* Edit1;                         // request number
    QPushButton* SpeedButton2;                // reload the request of that number
    vui::DateEdit* DTP1;
    QComboBox *ComboBox3, *ComboBox2, *ComboBox1;   // vendor code, name, account
    QComboBox *T444, *T44, *T4;               // carrier number, code, name
    QLineEdit* Edit11;                        // booking reference
    QLineEdit* Edit9;                         // passenger name
    QList<QComboBox*> R;                      // R1 .. R10
    QComboBox *EE1, *EE2, *EE0;               // customer number, name, account
    QPushButton* SpeedButton1;                // add the line
    vui::RowGrid* DBGrid1;
    QPushButton *B1, *BitBtn2, *BitBtn1, *B3; // save, print, clear, close
    QMenu* PopupMenu1;
    QAction* Esc1;

    // Texts of the printout.
    QString GentrXX, Genvendorx, Gencarrierx, GenClientx;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void B1Click();
    void BitBtn2Click();
    void BitBtn1Click();
    void DBGrid1DblClick();
    void Edit1Exit();
    void carrierExit(QComboBox* box);

    const QList<tickets::RequestLine>& lines() const { return lines_; }

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void loadLists();
    void showLines();
    void partiesFromLines();
    void print();
    void clearForm();

    QList<tickets::RequestLine> lines_;
};

extern vui::FormRef<TTicketRequest> TicketRequest;
