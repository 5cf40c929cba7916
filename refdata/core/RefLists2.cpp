/*
 * Keeps the rows of several small reference tables through plain functions over a database
 * connection. An addition checks its input first and raises std::invalid_argument before any
 * statement runs, then opens a transaction in which a locking select looks for the key, the insert
 * follows and the audit row comes last. What an operator can run into, such as a number in use,
 * comes back as an enum value or false and not as an exception. The mailbox functions work on the
 * operators database, the others on the company's; found(), run() and addGuarded() carry the steps
 * they share.
 */
#include "refdata/core/RefLists2.h"

#include "shell/core/Audit.h"
#include "shell/core/ColumnTexts.h"
#include "shell/core/MailAccounts.h"
#include "shell/core/MailSecrets.h"

#include <QStringList>
#include <QVariant>

#include <stdexcept>

namespace {

// Only the presence of a row counts; its values are not read. Parameter names are given without
// the colon. When the statement ends in "for update" the lock lasts until the transaction ends, so
// such a call belongs inside runInTransaction.
bool found(vdb::Connection& c, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> params)
{
    vdb::Query q(c);
    q.add(sql);
    for (const auto& [name, value] : params)
        q.bind(QLatin1String(name), value);
    q.open();
    return !q.eof();
}

// Hands back the row count of exec(). The plain deletions compare it with 0 to tell whether there
// was a row; the inserts ignore it, since a failed one raises DbError.
quint64 run(vdb::Connection& c, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> params)
{
    vdb::Query q(c);
    q.add(sql);
    for (const auto& [name, value] : params)
        q.bind(QLatin1String(name), value);
    return q.exec();
}

// Runs an addition whose duplicate test is made under a lock; a key that a
// second workstation took at the same moment counts as taken.
template <class Result, class Work>
Result addGuarded(vdb::Connection& c, Result taken, Work&& work)
{
    try {
        return vdb::runInTransaction(c, work);
    } catch (const vdb::DbError& e) {
        // With a transaction still open on the connection the error is passed on, so that whoever
        // holds that transaction learns that a statement in it failed.
        if (!vdb::isDuplicateKey(e) || c.inTransaction())
            throw;
        // Every duplicate key raised by the work ends in this one answer, whichever key it was.
        // That suits a table with a single answer to give; subagents::add has two and therefore
        // catches the error itself.
        return taken;
    }
}

} // namespace

namespace reflist {

// With max 999, " 042 " gives 42, while "1000", "-5" and "4.5" give nullopt. No test against 0 is
// needed at the end, because a text of digits alone cannot be negative.
std::optional<int> toNumber(const QString& text, int max)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // toInt would accept a leading sign, so "+5" has to be turned away here. The comparison admits
    // the digits 0 to 9 only, not those of other scripts.
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    // Digits alone can still overflow an int: "99999999999" leaves ok false and is refused like a
    // number above max.
    const int n = t.toInt(&ok);
    if (!ok || n > max)
        return std::nullopt;
    return n;
}

} // namespace reflist

namespace tags {

AddResult add(const core::Context& ctx, const Tag& tag, const QString& categoryCaption)
{
    vdb::Connection& company = ctx.company();
    if (tag.tagno < 1 || tag.tagno > 3)
        throw std::invalid_argument("a tag category runs from 1 to 3");
    if (tag.tagname.trimmed().isEmpty())
        throw std::invalid_argument("a tag needs a name");
    return addGuarded(company, AddResult::NumberTaken, [&] {
        // The number is unique within its category only, so the pair is looked up: tag 5 may stand
        // in category 1 and in category 2.
        if (found(company,
                  QStringLiteral("Select tagno, tagid from tagsetting where tagno= :x1 and tagid= :x2 for update"),
                  {{"x1", tag.tagno}, {"x2", tag.tagid}}))
            return AddResult::NumberTaken;
        run(company,
            QStringLiteral("Insert into tagsetting (tagno, tagid, tagname, tagcolor) Values(:x1, :x2, :x3,:x4)"),
            {{"x1", tag.tagno}, {"x2", tag.tagid}, {"x3", tag.tagname.trimmed()}, {"x4", tag.tagcolor}});
        // Placed after the insert inside the work, so a number that is taken leaves no audit row
        // behind.
        core::WriteTrace(ctx, QStringLiteral("اضافة وسم"), categoryCaption, QString::number(tag.tagid),
                         tag.tagname.trimmed(), QStringLiteral("0"));
        return AddResult::Added;
    });
}

// Both numbers are needed to name one tag; with tagid alone the same number in the other
// categories would go too.
bool remove(vdb::Connection& company, int tagno, int tagid)
{
    return run(company, QStringLiteral("Delete from tagsetting where tagno= :x1 and tagid= :x2"),
               {{"x1", tagno}, {"x2", tagid}})
           > 0;
}

} // namespace tags

namespace paymethods {

// Only the Arabic name is required; Pname_En may be empty and is stored trimmed like the other.
AddResult add(const core::Context& ctx, int PType, const QString& Pname, const QString& Pname_En)
{
    vdb::Connection& company = ctx.company();
    if (Pname.trimmed().isEmpty())
        throw std::invalid_argument("a payment method needs a name");
    return addGuarded(company, AddResult::CodeTaken, [&] {
        if (found(company, QStringLiteral("select PType from paymethods where PType= :x1 for update"),
                  {{"x1", PType}}))
            return AddResult::CodeTaken;
        run(company, QStringLiteral("Insert into paymethods (PType, Pname, Pname_En) Values(:x1, :x2, :x3)"),
            {{"x1", PType}, {"x2", Pname.trimmed()}, {"x3", Pname_En.trimmed()}});
        core::WriteTrace(ctx, QStringLiteral("اضافة طريقة قبض / دفع"), QString::number(PType), Pname.trimmed(),
                         QString(), QStringLiteral("0"));
        return AddResult::Added;
    });
}

// Collects the names of the tables first, then asks each for a single row with the code and stops
// at the first hit. The cost therefore grows with the number of tables when the code is unused.
bool inUse(vdb::Connection& company, int PType)
{
    // Receipts, payments, the cashier and the invoices each keep the code;
    // asking the schema covers every one of them as they are added.
    QStringList tables;
    {
        // The inner block ends this query before the lookups below open their own on the same
        // connection.
        vdb::Query q(company);
        // The paymethods table is left out because the method's own row holds the code, which
        // would make every method count as used.
        q.add(QStringLiteral("select table_name from information_schema.columns"
                             " where table_schema = database() and column_name = 'PType'"
                             " and table_name <> 'paymethods'"));
        q.open();
        for (; !q.eof(); q.next())
            tables << q.field(0).asString();
    }
    for (const QString& table : tables) {
        // A table name cannot be bound as a parameter, so it is set into the statement between
        // backticks. A backtick within the name is doubled to keep it from ending the quoting
        // early.
        QString quoted = table;
        quoted.replace(QLatin1Char('`'), QStringLiteral("``"));
        if (found(company, QStringLiteral("Select PType from `%1` where PType = :x1 limit 1").arg(quoted),
                  {{"x1", PType}}))
            return true;
    }
    return false;
}

DeleteResult remove(vdb::Connection& company, int PType)
{
    return vdb::runInTransaction(company, [&] {
        // Locks the method's row for the rest of the transaction, so a second workstation deleting
        // the same code waits and then finds nothing.
        if (!found(company, QStringLiteral("select PType from paymethods where PType= :x1 for update"),
                   {{"x1", PType}}))
            return DeleteResult::NotFound;
        // Must come before the delete and in its transaction: the rows that carry the code are
        // looked for by their values, without relying on a foreign key to stop the deletion.
        if (inUse(company, PType))
            return DeleteResult::InUse;
        run(company, QStringLiteral("Delete from paymethods where PType= :x1"), {{"x1", PType}});
        return DeleteResult::Deleted;
    });
}

} // namespace paymethods

namespace salespolicies {

AddResult add(const core::Context& ctx, int sn, const QString& name)
{
    vdb::Connection& company = ctx.company();
    if (name.trimmed().isEmpty())
        throw std::invalid_argument("a sales policy needs a name");
    // The day is read once, from the server and not the workstation, and bound once as D1 for both
    // dates. A policy added on 5 March thus starts and ends on 5 March, even when midnight passes
    // during the call.
    const QDate today = ctx.serverNow().date();
    return addGuarded(company, AddResult::NumberTaken, [&] {
        if (found(company, QStringLiteral("select sn from salespolicy where sn= :x1 for update"), {{"x1", sn}}))
            return AddResult::NumberTaken;
        run(company,
            QStringLiteral("Insert into salespolicy (sn, name, startDate, EndDate, Status)"
                           " Values(:x1, :x2, :D1, :D1, :x3)"),
            {{"x1", sn}, {"x2", name.trimmed()}, {"D1", today}, {"x3", 1}});
        core::WriteTrace(ctx, QStringLiteral("سياسة بيع "), QString::number(sn), name.trimmed(), QString(),
                         QStringLiteral("0"));
        return AddResult::Added;
    });
}

} // namespace salespolicies

namespace costcentres {

AddResult add(const core::Context& ctx, int ccid, const QString& ccname)
{
    vdb::Connection& company = ctx.company();
    if (ccname.trimmed().isEmpty())
        throw std::invalid_argument("a cost centre needs a name");
    return addGuarded(company, AddResult::NumberTaken, [&] {
        // Looks the number up under a lock, so a centre that has it is reported and never
        // overwritten; the name is not compared, and two centres may share one as far as this test
        // goes.
        if (found(company, QStringLiteral("select ccid from costcenter where ccid= :x1 for update"),
                  {{"x1", ccid}}))
            return AddResult::NumberTaken;
        run(company, QStringLiteral("insert into costcenter ( ccid, ccname) values (:x1, :x2)"),
            {{"x1", ccid}, {"x2", ccname.trimmed()}});
        core::WriteTrace(ctx, QStringLiteral("اضافة مركز تكلفة"), QString::number(ccid), ccname.trimmed(),
                         QString(), QStringLiteral("0"));
        return AddResult::Added;
    });
}

bool remove(const core::Context& ctx, int ccid)
{
    vdb::Connection& company = ctx.company();
    return vdb::runInTransaction(company, [&] {
        vdb::Query q(company);
        // The lock keeps the centre from being renamed or deleted between this read and the
        // delete, so the audit row names what was really removed.
        q.add(QStringLiteral("select ccname from costcenter where ccid= :x1 for update"));
        q.bind(QStringLiteral("x1"), ccid);
        q.open();
        if (q.eof())
            return false;
        // Copied out before the query closes; once the row is deleted, its name could no longer be
        // read for the audit.
        const QString name = q.field(0).asString();
        q.close();
        core::WriteTrace(ctx, QStringLiteral("حذف مركز تكلفة"), QString::number(ccid), name, QString(),
                         QStringLiteral("0"));
        run(company, QStringLiteral("delete from costcenter where ccid= :x1"), {{"x1", ccid}});
        return true;
    });
}

} // namespace costcentres

namespace subagents {

// Two values must be unique here, userid and usersign, and the number is tested first: when both
// are taken the answer is NumberTaken.
AddResult add(const core::Context& ctx, const SubAgent& agent)
{
    vdb::Connection& company = ctx.company();
    // Number and sign are brought into their stored form before the tests, so that the lookups
    // compare what the insert would write: " ab " is looked for and stored as "AB".
    const QString sign = agent.usersign.trimmed().toUpper();
    const QString number = agent.userid.trimmed();
    for (const QString& s : {agent.agencyname, agent.username, number, sign, agent.rizft})
        if (s.trimmed().isEmpty())
            throw std::invalid_argument("a sub-agent needs every field but its path");
    // The comparison is exact after trimming and comes before the transaction, so the reserved
    // name is refused whatever number and sign come with it.
    if (agent.username.trimmed() == kReservedName)
        return AddResult::ReservedName;
    const auto work = [&] {
        if (found(company, QStringLiteral("Select userid From subagent Where userid= :X2 for update"),
                  {{"X2", number}}))
            return AddResult::NumberTaken;
        if (found(company, QStringLiteral("Select usersign From subagent Where usersign= :X2 for update"),
                  {{"X2", sign}}))
            return AddResult::SignTaken;
        run(company,
            QStringLiteral("Insert into subagent (agencyname, username, userid, usersign, rizft,agentpath)"
                           "values(:x1,:x2,:x3,:x4,:x5,:x6)"),
            {{"x1", agent.agencyname.trimmed()},
             {"x2", agent.username.trimmed()},
             {"x3", number},
             {"x4", sign},
             {"x5", agent.rizft.trimmed()},
             {"x6", agent.agentpath.trimmed()}});
        core::WriteTrace(ctx, QStringLiteral("New SubAgent"), agent.agencyname.trimmed(),
                         agent.username.trimmed() + QLatin1Char(' ') + number + QLatin1Char(' ') + sign,
                         agent.rizft.trimmed(), QStringLiteral("0"));
        return AddResult::Added;
    };
    // Not addGuarded, because the caught error alone does not tell which of the two values was
    // taken. The work has ended by then, so the lookup that decides takes no lock.
    try {
        return vdb::runInTransaction(company, work);
    } catch (const vdb::DbError& e) {
        if (!vdb::isDuplicateKey(e) || company.inTransaction())
            throw;
        // Which key a second workstation took at the same moment decides.
        return found(company, QStringLiteral("Select userid From subagent Where userid= :X2"), {{"X2", number}})
                   ? AddResult::NumberTaken
                   : AddResult::SignTaken;
    }
}

// The key is the row's own id, not the userid that add() tests.
bool remove(vdb::Connection& company, int id)
{
    return run(company, QStringLiteral("delete from subagent where id= :x1"), {{"x1", id}}) > 0;
}

} // namespace subagents

namespace mailreaders {

namespace {

void check(const Mailbox& box)
{
    for (const QString& s : {box.xmail, box.ximap, box.xport, box.xpassword})
        if (s.trimmed().isEmpty())
            throw std::invalid_argument("a mailbox needs its address, host, port and password");
    // The number is only tested and then dropped: the port travels on as text and is written
    // trimmed. Anything up to 999999 passes.
    if (!reflist::toNumber(box.xport, 999999))
        throw std::invalid_argument("a port is digits only");
}

} // namespace

bool exists(vdb::Connection& operators, const QString& xmail)
{
    // Trimmed as add() stores it, so blanks around a typed address do not hide an existing
    // mailbox.
    return found(operators, QStringLiteral("Select xmail from  emailreadersrv where xmail= :x1"),
                 {{"x1", xmail.trimmed()}});
}

bool keeps(const core::Context& ctx) { return mailaccounts::keepsTicketMailbox(ctx); }

// An empty optional means that every text fits; a filled one is the refusal itself, ready to be
// shown.
std::optional<core::Outcome<>> tooLong(vdb::Connection& operators, const Mailbox& box)
{
    // One column name serves twice: as the focus of the refusal and, behind the table's name, as
    // the column whose width is looked up.
    const auto text = [](const QString& value, const char* caption, const char* column) {
        return core::ColumnText{value, QString::fromUtf8(caption), QString::fromLatin1(column),
                                {QStringLiteral("emailreadersrv.") + QString::fromLatin1(column)}};
    };
    // The three texts are measured trimmed, since that is how add() and modify() write them.
    if (auto refused = core::textTooLong(operators, {text(box.xmail.trimmed(), "Email Receive Ticket", "xmail"),
                                                     text(box.ximap.trimmed(), "EMail IMAP Server", "ximap"),
                                                     text(box.xport.trimmed(), "Port", "xport")}))
        return refused;
    // The password is stored sealed, wider than typed: it is held to what a
    // clerk may type, which its sealed form always fits.
    return mailsecrets::typedTooLong(box.xpassword, QStringLiteral("Email Password"), QStringLiteral("xpassword"));
}

namespace {

void auditMailbox(vdb::Connection& operators, const core::Context& ctx, const QString& operation,
                  const Mailbox& box, bool passwordChanged)
{
    // The trail belongs to the company, but the row goes over the operators connection with the
    // company's database named. Only so does it share the transaction of the mailbox's own write.
    core::WriteTraceVia(operators, ctx.connection ? ctx.connection->database : QString(), ctx, operation,
                        box.xmail.trimmed(), box.ximap.trimmed() + u':' + box.xport.trimmed(),
                        passwordChanged ? QStringLiteral("تغيرت كلمة المرور") : QString());
}

} // namespace

// Checks run from the outside in: missing fields raise, then the operator's right, then the
// lengths, and only then the transaction starts.
SaveResult add(vdb::Connection& operators, const core::Context& ctx, const Mailbox& box)
{
    check(box);
    if (!keeps(ctx))
        return SaveResult::BelowAdministrator;
    // A filled optional counts as true whatever it holds. Its message is dropped here; a caller
    // who wants to show it calls tooLong() itself.
    if (tooLong(operators, box))
        return SaveResult::TooLong;
    return addGuarded(operators, SaveResult::NotSaved, [&] {
        if (found(operators, QStringLiteral("Select xmail from  emailreadersrv where xmail= :x1 for update"),
                  {{"x1", box.xmail.trimmed()}}))
            return SaveResult::NotSaved;
        // The password is sealed exactly as typed, blanks included, while the other three texts
        // are trimmed.
        run(operators,
            QStringLiteral("insert into emailreadersrv (xmail, ximap,xport,xpassword) values (:x1, :x2, :x3, :x4)"),
            {{"x1", box.xmail.trimmed()},
             {"x2", box.ximap.trimmed()},
             {"x3", box.xport.trimmed()},
             {"x4", mailsecrets::seal(operators, box.xpassword)}});
        auditMailbox(operators, ctx, QStringLiteral("اضافة بريد قارئ التذاكر"), box, true);
        return SaveResult::Saved;
    });
}

// The address is the key and is never rewritten, so another address means another mailbox.
SaveResult modify(vdb::Connection& operators, const core::Context& ctx, const Mailbox& box)
{
    check(box);
    if (!keeps(ctx))
        return SaveResult::BelowAdministrator;
    if (tooLong(operators, box))
        return SaveResult::TooLong;
    return vdb::runInTransaction(operators, [&] {
        vdb::Query q(operators);
        q.add(QStringLiteral("Select xpassword from emailreadersrv where xmail= :x1 for update"));
        q.bind(QStringLiteral("x1"), box.xmail.trimmed());
        q.open();
        if (q.eof())
            return SaveResult::NotSaved;
        // Sealed texts are not compared; the stored one is opened first. One that cannot be opened
        // gives an empty optional, which differs from any typed password and so is audited as
        // changed.
        const bool passwordChanged = mailsecrets::open(operators, q.field(0).asString()) != box.xpassword;
        q.close();
        // The row count is not consulted: MySQL can report 0 for an update that changes nothing,
        // and the locked select has already shown that the row exists.
        run(operators,
            QStringLiteral("update emailreadersrv Set  ximap= :x2, xport= :x3, xpassword= :x4  where xmail= :x1 "),
            {{"x1", box.xmail.trimmed()},
             {"x2", box.ximap.trimmed()},
             {"x3", box.xport.trimmed()},
             {"x4", mailsecrets::seal(operators, box.xpassword)}});
        auditMailbox(operators, ctx, QStringLiteral("تعديل بريد قارئ التذاكر"), box, passwordChanged);
        return SaveResult::Saved;
    });
}

// A password that cannot be opened comes back empty, with the other fields intact. Handing such a
// mailbox to modify() unchanged raises std::invalid_argument, so it has to be typed again.
std::optional<Mailbox> find(vdb::Connection& operators, const QString& xmail)
{
    vdb::Query q(operators);
    q.add(QStringLiteral("Select xmail, ximap, xport, xpassword from emailreadersrv where xmail= :x1"));
    q.bind(QStringLiteral("x1"), xmail.trimmed());
    q.open();
    if (q.eof())
        return std::nullopt;
    // Stored sealed; one sealed under another database password is no
    // password.
    return Mailbox{q.field(0).asString(), q.field(1).asString(), q.field(2).asString(),
                   mailsecrets::open(operators, q.field(3).asString()).value_or(QString())};
}

} // namespace mailreaders
