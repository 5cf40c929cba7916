// The start-up configuration files ("C:\Vantoro\KRM.txt", or else
// "C:\Vantoro\Vantoro.txt") read into settings, before anything is
// connected. The main window applies them (TMF::ReadKrmConfig and
// ReadVantoroConfig); kept apart so that the reading can be checked on
// texts alone.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// A configuration file's text as `count` lines. Lines end at CR LF, LF or a
// lone CR (the file may come from any Windows editor); a UTF-8 byte order
// mark is dropped; lines missing at the end read as empty, lines beyond
// `count` are ignored. Lines are not trimmed here; every setting read from
// them is (a server typed with a trailing blank is still the server).
QStringList SplitConfigLines(const QByteArray& text, int count);

// What one configuration file sets.
struct ConfigSettings {
    // KRM.txt: lines 3, 4 and 5 are given; Vantoro.txt: lines 1 and 2.
    // Without them start-up stops before connecting, and `problem` says
    // what is missing for the log.
    bool complete = true;
    QString problem;
    QString clientName;         // KRM.txt only, trimmed
    QString tempFileNo;         // suffix of the workstation's scratch tables
    QString server;
    QString user;
    QString port;               // as written; "3306" when empty after trimming
    QString companyDatabase;    // the company connection's database
    QString operatorsDatabase;  // the operators connection's database
    QString staffDatabase;      // qualifies the shared staff tables (GenVTXDataBase)
    bool hostedServer = false;  // a server address beginning with "41", reached over the internet
};

// KRM.txt: client name, suffix, server, database (both connections), user, port.
ConfigSettings ParseKrmConfig(const QStringList& lines);
// Vantoro.txt: server, user, suffix, an ignored line, port, company database
// (empty: "qorvantoro" with the two digits of `today`'s year).
ConfigSettings ParseVantoroConfig(const QStringList& lines, const QDate& today);
