/*
 * Saves a person with passport data and up to six pictures through one stored procedure, reads
 * them back, and supplies the query for a user's list and the entries of the choice lists. Much of
 * it works by position: the names from saveParameters pair with the values in save, the reads in
 * load follow its select, and the picture column arrays follow the slot numbers, so the two sides
 * of each pair must be changed together. load returns a person with its personid, which the next
 * save hands to the server to tell an opened person from a new one.
 */
#include "refdata/core/Persons.h"

#include <QFileInfo>
#include <QVariant>

#include <stdexcept>

namespace persons {

namespace {

QVariant text(const QString& s) { return s.trimmed(); }

// An invalid date becomes a null variant that still carries the date type, so a date left empty is
// passed as no value and not as some default day. blob does the same for an empty picture.
QVariant date(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

QVariant blob(const Picture& p)
{
    return p.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(p.bytes);
}

// Indexed by slot number, Face first and then Page1 to Page5, in step with kTypeColumns. load
// looks its fields up by these names, so each of them must also stand in its select.
const char* const kPictureColumns[SlotCount] = {"face1", "page1", "page2", "page3", "page4", "PAGE5"};
const char* const kTypeColumns[SlotCount] = {"facetype", "page1type", "page2type",
                                             "page3type", "page4type", "page5type"};

} // namespace

// Judges by the extension alone, in upper or lower case, without opening the file. suffix() takes
// what follows the last dot, so "scan.front.jpg" gives Jpeg, and a name without a dot gives
// NoPicture.
int pictureTypeOf(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == QLatin1String("JPG"))
        return Jpeg;
    if (ext == QLatin1String("PNG"))
        return Png;
    if (ext == QLatin1String("BMP"))
        return Bitmap;
    return NoPicture;
}

// save gives each name the value at the same index, so a parameter added, removed or moved here
// needs the same edit in its values array. Counting from 0, PpaxAgeid at 11 takes the fixed 2 and
// pface1 at 36 takes the face picture.
QStringList saveParameters()
{
    return {QStringLiteral("PTitleid"),        QStringLiteral("PFirstName"),    QStringLiteral("PFatherName"),
            QStringLiteral("PGrandName"),      QStringLiteral("PLastName"),     QStringLiteral("Pmother"),
            QStringLiteral("PAFirstName"),     QStringLiteral("PAFatherName"),  QStringLiteral("PAGrandName"),
            QStringLiteral("PALastName"),      QStringLiteral("PAmother"),      QStringLiteral("PpaxAgeid"),
            QStringLiteral("PNationId"),       QStringLiteral("PGenderID"),     QStringLiteral("PBirthDate"),
            QStringLiteral("PBirthCountryID"), QStringLiteral("PBirthCity"),    QStringLiteral("PMSID"),
            QStringLiteral("PEduID"),          QStringLiteral("PSponserId"),    QStringLiteral("PRelationWithSponser"),
            QStringLiteral("PUserid"),         QStringLiteral("PTel1"),         QStringLiteral("PTel2"),
            QStringLiteral("PCommid"),         QStringLiteral("pPPNo"),         QStringLiteral("pPPType"),
            QStringLiteral("pPPIssueCity"),    QStringLiteral("pPPIssueDate"),  QStringLiteral("pPPExpDate"),
            QStringLiteral("pPPIssueCountry"), QStringLiteral("pHealth_Status"), QStringLiteral("pCAddaCity"),
            QStringLiteral("pCAddCountry"),    QStringLiteral("pAgent"),        QStringLiteral("pmrz"),
            QStringLiteral("pface1"),          QStringLiteral("ppage1"),        QStringLiteral("ppage2"),
            QStringLiteral("ppage3"),          QStringLiteral("ppage4"),        QStringLiteral("ppage5"),
            QStringLiteral("pfaceType"),       QStringLiteral("pPageType1"),    QStringLiteral("pPageType2"),
            QStringLiteral("pPageType3"),      QStringLiteral("pPageType4"),    QStringLiteral("pPageType5")};
}

// Each name may come from either of its two fields, and the two need not match: aFirstName with
// only lastName filled passes. When both names are missing, the first name is the one reported.
SaveCheck check(const Person& p)
{
    if (p.aFirstName.trimmed().isEmpty() && p.firstName.trimmed().isEmpty())
        return SaveCheck::NoFirstName;
    if (p.aLastName.trimmed().isEmpty() && p.lastName.trimmed().isEmpty())
        return SaveCheck::NoSurname;
    return SaveCheck::Ok;
}

// Raises before a transaction is opened when check fails, so callers that want to show the reason
// call check themselves first. Returns the id that the procedure reports for the person.
int save(const core::Context& ctx, int userid, const Person& p)
{
    if (check(p) != SaveCheck::Ok)
        throw std::invalid_argument("a person needs a first name and a surname");
    vdb::Connection& company = ctx.company();
    // Texts are trimmed, and the passport number is also put in upper case, so " ab12 " is sent as
    // "AB12". A slot without a picture is sent with the type NoPicture, whatever type it still
    // holds.
    const QVariant values[] = {
        p.titleid, text(p.firstName), text(p.fatherName), text(p.grandName), text(p.lastName),
        text(p.motherEname), text(p.aFirstName), text(p.aFatherName), text(p.aGrandName), text(p.aLastName),
        text(p.aMother), 2 /* age band: adult */, p.nationid, p.genderid, date(p.birthDate), p.birthCountryid,
        text(p.birthCity), p.msid, p.eduid, 0 /* no sponsor */, p.relationWithSponser, userid, text(p.tel1),
        text(p.tel2), 1 /* Commid */, p.ppNo.trimmed().toUpper(), p.ppType, text(p.ppIssueCity),
        date(p.ppIssueDate), date(p.ppExpDate), p.ppIssueCountry, 1 /* Health_Status */, QString(),
        1 /* CAddCountry */, 1 /* Agent */, text(p.mrz), blob(p.pictures[Face]), blob(p.pictures[Page1]),
        blob(p.pictures[Page2]), blob(p.pictures[Page3]), blob(p.pictures[Page4]), blob(p.pictures[Page5]),
        p.pictures[Face].isEmpty() ? int(NoPicture) : p.pictures[Face].type,
        p.pictures[Page1].isEmpty() ? int(NoPicture) : p.pictures[Page1].type,
        p.pictures[Page2].isEmpty() ? int(NoPicture) : p.pictures[Page2].type,
        p.pictures[Page3].isEmpty() ? int(NoPicture) : p.pictures[Page3].type,
        p.pictures[Page4].isEmpty() ? int(NoPicture) : p.pictures[Page4].type,
        p.pictures[Page5].isEmpty() ? int(NoPicture) : p.pictures[Page5].type,
    };
    const QStringList names = saveParameters();
    // Counts the values only. The names are paired with them at run time, so their number and
    // order have to be kept right by hand.
    static_assert(std::size(values) == 48);
    return vdb::runInTransaction(company, [&] {
        // The procedure takes no person id: the person the form opened is
        // handed over in a session variable, so that person may keep its own
        // passport number while nobody else may take it.
        vdb::Query opened(company);
        // A session variable outlives the transaction and stays with the connection. It is
        // therefore set on every save, and to NULL for a new person, or the id of a person saved
        // earlier would still be in force. It must be set on the connection that then runs the
        // procedure.
        opened.setSql(QStringLiteral("set @uxOpenedPerson = :p"));
        opened.bind(QStringLiteral("p"), p.personid > 0 ? QVariant(p.personid) : QVariant(QMetaType::fromType<int>()));
        opened.exec();
        vdb::StoredProc proc(company);
        proc.procName = QStringLiteral("uxsp_InserttempPersons2");
        for (int i = 0; i < names.size(); ++i)
            proc.in(names[i], values[i]);
        proc.execProc();
        // The id is the first column of the procedure's result. It is read before the result is
        // closed, and the result is closed before the transaction ends.
        const int id = proc.query().field(0).asInteger();
        proc.query().close();
        return id;
    });
}

std::optional<Person> load(vdb::Connection& company, int personid)
{
    vdb::Query q(company);
    q.add(QStringLiteral("select a.personid, a.seqid, a.Titleid, a.FirstName, a.FatherName, a.GrandName,"
                         " a.LastName, a.MotherEname, a.AFirstName, a.AFatherName, a.AGrandName, a.ALastName,"
                         " a.AMother, a.Nationid, a.Genderid, a.BirthDate, a.BirthCountryid, a.BirthCity,"
                         " a.MSid, a.Eduid, a.RelationWithSponser, a.tel1, a.Tel2,"
                         " b.PPNo, b.PPType, b.PPIssueCity, b.PPIssueDate, b.PPExpDate, b.PPIssueCountry, b.mrz,"
                         " c.face1, c.page1, c.page2, c.page3, c.page4, c.PAGE5,"
                         " c.facetype, c.page1type, c.page2type, c.page3type, c.page4type, c.page5type"));
    // Left joins keep a person who has no passport or picture row; those fields then come back
    // NULL.
    q.add(QStringLiteral("from uxtemppersons a left join uxpassportemp b on b.personid = a.personid"
                         " left join uxpassphototemp c on c.personid = a.personid where a.personid = :p"));
    q.bind(QStringLiteral("p"), personid);
    q.open();
    if (q.eof())
        return std::nullopt;
    Person p;
    int i = 0;
    // The three readers share `i` and move it on by one field per call, so the assignments below
    // must stay in the select's order. Each is a statement of its own, which fixes that order; as
    // arguments of one call they could be evaluated in another.
    auto s = [&] { return q.field(i++).asString(); };
    auto n = [&] {
        const vdb::Field f = q.field(i++);
        // Tells a NULL from a stored number, since a plain integer read could not show that
        // nothing was chosen.
        return f.isNull() ? kNoValue : f.asInteger();
    };
    auto d = [&] { return q.field(i++).asDate(); };
    p.personid = q.field(i++).asInteger();
    p.seqid = q.field(i++).asInteger();
    p.titleid = n();
    p.firstName = s(); p.fatherName = s(); p.grandName = s(); p.lastName = s(); p.motherEname = s();
    p.aFirstName = s(); p.aFatherName = s(); p.aGrandName = s(); p.aLastName = s(); p.aMother = s();
    p.nationid = n(); p.genderid = n(); p.birthDate = d(); p.birthCountryid = n(); p.birthCity = s();
    p.msid = n(); p.eduid = n(); p.relationWithSponser = n(); p.tel1 = s(); p.tel2 = s();
    p.ppNo = s(); p.ppType = n(); p.ppIssueCity = s(); p.ppIssueDate = d(); p.ppExpDate = d();
    p.ppIssueCountry = n(); p.mrz = s();
    // `i` has reached 30 here, the place of face1, but the pictures and their types are read by
    // name, so their order in the select does not matter. A NULL picture leaves the slot as Person
    // created it.
    for (int k = 0; k < SlotCount; ++k) {
        const vdb::Field f = q.field(QLatin1String(kPictureColumns[k]));
        const int type = q.field(QLatin1String(kTypeColumns[k])).asInteger();
        // A picture of no known type is kept too: saving the person again
        // must not drop it.
        if (!f.isNull()) {
            p.pictures[k].bytes = f.asBytes();
            // An empty value that is not NULL in the table may arrive as a null byte array. It is
            // replaced by an empty one that is not null, so the two cases stay apart in the slot.
            if (p.pictures[k].bytes.isNull())
                p.pictures[k].bytes = QByteArray("");
            p.pictures[k].type = type;
        }
    }
    return p;
}

// The caller binds :u to the user whose persons are listed. Unlike load, this uses inner joins, so
// a person without a passport, picture or age band row is not listed. It returns the picture types
// but not the pictures. concat_ws skips a NULL part but not an empty one: "SARA" with a NULL
// surname gives "SARA", with an empty surname "SARA-".
QString listSql()
{
    return QStringLiteral(
        "select a.personid, d.ageName, a.seqid, a.Titleid,"
        " concat_ws('-', a.FirstName, a.LastName) as FullName,"
        " concat_ws('-', a.AFirstName, a.ALastName) as AFullName,"
        " a.FirstName, a.FatherName, a.GrandName, a.LastName, a.MotherEname,"
        " a.AFirstName, a.AFatherName, a.AGrandName, a.ALastName, a.Nationid, a.AMother, a.Genderid,"
        " a.BirthDate, a.BirthCountryid, a.BirthCity, a.MSid, a.Eduid, a.Sponserid, a.RelationWithSponser,"
        " a.tel1, a.Tel2, a.Commid, b.passid, b.PPNo, b.PPType, b.PPIssueCity, b.PPIssueDate, b.PPExpDate,"
        " b.PPIssueCountry, b.Health_Status, b.CAddaCity, b.CAddCountry, b.Agent, b.mrz, c.passphotoid,"
        " c.facetype, c.page1type, c.page2type, c.page3type, c.page4type, c.page5type"
        " from uxtemppersons a inner join uxpassportemp b on a.personid = b.personid"
        " inner join uxpassphototemp c on a.personid = c.personid"
        " inner join uxindx_paxage d on a.paxageid = d.paxageid"
        " where a.userid = :u order by a.seqid");
}

QList<Entry> entries(vdb::Connection& company, Lookup lookup)
{
    // id column, name column, table
    static const char* const kLookups[][3] = {
        {"passtypeid", "TypeName", "uxindx_PassType"},     {"Countryid", "nation", "uxindx_countries"},
        {"msid", "maritalStatus", "uxindx_maritalstatus"}, {"titleid", "titleName", "uxindx_titles"},
        {"Countryid", "countryName", "uxindx_countries"},  {"eduid", "eduname", "uxindx_education"},
        {"relationid", "relationname", "uxindx_relations"}, {"Genderid", "GenderName", "uxindx_gender"},
    };
    // The enum value is the row number in kLookups, so the rows must keep the order in which
    // Lookup is declared. Nationalities and countries read the same table and ids through
    // different name columns.
    const auto& l = kLookups[static_cast<int>(lookup)];
    // Leaves out id 1, the row that stands for no value, and entries whose status is 0 or NULL. A
    // person may therefore hold an id that its list does not offer.
    const QString sql = QStringLiteral("select %1, %2 from %3 where %1 <> 1 and status <> 0")
                            .arg(QLatin1String(l[0]), QLatin1String(l[1]), QLatin1String(l[2]));
    vdb::Query q(company);
    // By id, so that the lists read the same on every workstation.
    q.add(sql + QStringLiteral(" order by 1"));
    q.open();
    QList<Entry> out;
    for (; !q.eof(); q.next())
        out.append({q.field(0).asInteger(), q.field(1).asString()});
    return out;
}

} // namespace persons
