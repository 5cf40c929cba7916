// The person file (`uxtemppersons` with its passport in `uxpassportemp` and
// its pictures in `uxpassphototemp`): saving a person through the server
// procedure that writes the three rows, reading one back whole, and the
// entries of the lookups its lists offer. No window involved.
#pragma once

#include "platform/db/Db.h"
#include "shell/core/Context.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace persons {

// The id every lookup keeps for "no value"; stored where nothing is chosen.
inline constexpr int kNoValue = 1;

// Picture type codes of the picture slots.
enum PictureType { Jpeg = 0, Png = 1, Bitmap = 2, NoPicture = 9 };

// The type of a picture file by its extension (".jpg", ".png", ".bmp", in any
// case); NoPicture for any other.
int pictureTypeOf(const QString& fileName);

struct Picture {
    QByteArray bytes;  // the file's bytes unchanged; null for an empty slot
    int type = NoPicture;
    bool isEmpty() const { return bytes.isNull(); }
};

// The six slots in the order the tables keep them.
enum Slot { Face = 0, Page1, Page2, Page3, Page4, Page5, SlotCount };

struct Person {
    int personid = 0;  // as read back; on a save, the person opened (0: none)
    int seqid = 0;
    int titleid = kNoValue;
    // English names
    QString firstName, fatherName, grandName, lastName, motherEname;
    // Arabic names
    QString aFirstName, aFatherName, aGrandName, aLastName, aMother;
    int nationid = kNoValue;
    int genderid = kNoValue;
    QDate birthDate;
    int birthCountryid = kNoValue;
    QString birthCity;
    int msid = kNoValue;
    int eduid = kNoValue;
    int relationWithSponser = kNoValue;
    QString tel1, tel2;
    // passport
    QString ppNo;
    int ppType = kNoValue;
    QString ppIssueCity;
    QDate ppIssueDate, ppExpDate;
    int ppIssueCountry = kNoValue;
    QString mrz;
    std::array<Picture, SlotCount> pictures;
};

// The parameters of the saving procedure in the order the call passes them;
// the procedure declares the same names in the same order.
QStringList saveParameters();

enum class SaveCheck { Ok, NoFirstName, NoSurname };
// A person needs a first name and a surname, each in Arabic or in English.
SaveCheck check(const Person& person);

// Saves the person for the operator `userid` in one transaction (the three
// rows are written together or not at all) and returns its id. A passport
// number already on file names that person, whose rows are rewritten when it
// is the person saved (the one opened, `personid`, or one of the same first
// names and surnames); a passport number of anybody else is refused by the
// server with a message naming its holder, and nothing is written. Any other
// save adds a person. A picture is stored exactly as given; an empty
// slot stores none. A person failing check() raises std::invalid_argument.
int save(const core::Context& ctx, int userid, const Person& person);

// The person with its passport and pictures; nullopt when there is none.
std::optional<Person> load(vdb::Connection& company, int personid);

// The list of the operator's persons as the form shows it, without the
// pictures (they are read when a person is opened): only persons with a
// passport row, a picture row and a known age band, by `seqid`.
QString listSql();

// One entry of a lookup list.
struct Entry {
    int id = 0;
    QString name;
};

// In the order of the form's lists; the values index a table in Persons.cpp.
enum class Lookup { PassType, Nationality, MaritalStatus, Title, Country, Education, Relation, Gender };
// The entries offered: id not 1 and status not 0, in the table's order.
QList<Entry> entries(vdb::Connection& company, Lookup lookup);

} // namespace persons
