// The ticket search: finds a ticket by one criterion (booking reference,
// ticket number, TR number or passenger name) among the registered
// services or in the archive of earlier years (`tkthistory`), and prepares
// the one-page ticket document (itinerary and receipt) of the first ticket
// found. The registered-services search previews the document at once; the
// archive search shows the archived rows and leaves the preview to B3. The
// form only reads.
#pragma once

#include "platform/report/Report.h"
#include "platform/ui/Form.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QAction;
class QButtonGroup;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QWidget;

namespace services {

// What the ticket document prints, texts as printed.
struct TicketDocument {
    QString companyName;          // GencompEName, above "IATA"
    QString iata;                 // Geniata
    QStringList arabicHeader;     // GenAT1 .. GenAT4
    QStringList arabicFonts;      // GenAF1 .. GenAF4 (font families)
    QStringList englishHeader;    // GenET1 .. GenET4
    QStringList englishFonts;     // GenEF1 .. GenEF4
    QString ticketNo, carrier, bookingNo, issueType, passenger, paxAge, agentId;
    QString flightNo, flightClass, flightDate, flightTime, route;
    QString fare, tax, total;     // in the company amount format
    QString footer;               // PrnOfficeFooter
    QByteArray logo;              // the picture file's bytes; empty: none
};

// The one-page document as a report.
vrep::Report ticketReport(const TicketDocument& document);

// The archive's route: the points joined with "-", every "--" removed in
// one pass from the left, the last character dropped when the length is
// even.
QString archiveRoute(const QStringList& points);

} // namespace services

class Tsearch_tkt : public vui::Form {
    Q_OBJECT
public:
    explicit Tsearch_tkt(QWidget* parent = nullptr);
    ~Tsearch_tkt() override;

    QRadioButton *RR2, *RB33;             // registered services / archive
    QRadioButton *CB1, *CB2, *CB3, *CB4;  // PNR / ticket number / TR / passenger
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QPushButton *B1, *B3, *B2;
    // The archive row's boxes, by column; the three names looked up.
    QHash<QString, QLineEdit*> archiveBoxes;
    QLineEdit *DBEdit2, *DBEdit5, *DBEdit48;
    QWidget* DBNavigator1;
    QPushButton *nbFirst, *nbPrior, *nbNext, *nbLast;
    QMenu* PopupMenu1;
    QAction* Esc1;

    void B1Click();   // search
    void B3Click();   // preview the ticket document
    void CB1Click();
    void CB2Click();  // also the two mode buttons
    void CB3Click();
    void CB4Click();
    void Edit2Exit(); // leaving Edit2 or Edit3
    void DBEdit4Change();

    // The document as the last search left it.
    const services::TicketDocument& document() const { return document_; }
    int archiveRowCount() const { return static_cast<int>(archive_.size()); }
    int archiveRow() const { return archiveRow_; }
    void showArchiveRow(int row);

protected:
    void FormShow() override;
    void FormClose(bool& allowFree) override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void buildForm();
    void chooseCriterion(QLineEdit* box);
    // The criterion in force: its box, or null when none is selected.
    QLineEdit* criterionBox() const;
    void searchRegistered();
    void searchArchive();
    void fillHeader();

    QButtonGroup* modeGroup_;
    QButtonGroup* criterionGroup_;
    QList<QHash<QString, QString>> archive_;
    int archiveRow_ = -1;
    services::TicketDocument document_;
};

extern vui::FormRef<Tsearch_tkt> search_tkt;
