// VantoroDemo: fills a new demo company with a few weeks of documents, saved
// by the program's own saves (demo/core/DemoCompany.h), so that its lists
// and reports show rows from the first login. scripts/run calls it every
// time; a company that already holds documents is left as it is.
//
//     VantoroDemo COMPANY_DB OPERATORS_DB [OPERATOR]
//     VantoroDemo --sales-report FILE
//
// The second form writes the sample sales report of an airline for today
// (demo/core/SalesReportSample.h) into FILE, for the services report's
// import, and touches no database.
//
// The server comes from VANTORO_DB_HOST (127.0.0.1), VANTORO_DB_PORT (33306)
// and VANTORO_DB_USER (vantoro), the password from VANTORO_DB_PASSWORD: it
// is never taken on the command line. The documents are saved under the
// operator OPERATOR (0001, the counter clerk, by default) of the operators
// database.
#include "demo/core/DemoCompany.h"
#include "demo/core/SalesReportSample.h"
#include "platform/clock/Clock.h"
#include "platform/db/Db.h"
#include "shell/core/CompanySettings.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>

namespace {

QString env(const char* name, const char* fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

void connect(vdb::Connection& c, const QString& database)
{
    c.server = env("VANTORO_DB_HOST", "127.0.0.1");
    c.port = env("VANTORO_DB_PORT", "33306").toInt();
    c.userName = env("VANTORO_DB_USER", "vantoro");
    c.password = qEnvironmentVariable("VANTORO_DB_PASSWORD");
    c.database = database;
    c.open();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--sales-report")) {
        if (args.size() != 2) {
            err << "usage: VantoroDemo --sales-report FILE\n";
            return 2;
        }
        try {
            const QVector<QVariantList> rows = demo::sampleSalesReportRows(vclock::nowLocal().date());
            vsheet::exportRows(rows, demo::sampleSalesReportOptions(args[1]));
            out << "VantoroDemo: sample sales report written to " << args[1] << "\n";
            return 0;
        } catch (const std::exception& e) {
            err << "VantoroDemo: " << e.what() << "\n";
            return 1;
        }
    }
    if (args.size() < 2 || args.size() > 3) {
        err << "usage: VantoroDemo COMPANY_DB OPERATORS_DB [OPERATOR]\n";
        return 2;
    }
    try {
        vdb::Connection company, operators;
        connect(company, args[0]);
        connect(operators, args[1]);

        core::Context ctx;
        ctx.connection = &company;
        ctx.operatorsConnection = &operators;
        ctx.operatorId = args.value(2, QStringLiteral("0001"));
        vdb::Query login(operators);
        login.add(QStringLiteral("SELECT usersign, userlevel, officeid FROM login WHERE userid = :id"));
        login.bind(QStringLiteral("id"), ctx.operatorId);
        login.open();
        if (login.isEmpty()) {
            err << "VantoroDemo: no operator " << ctx.operatorId << " in " << args[1] << "\n";
            return 1;
        }
        ctx.userSign = login.field(QStringLiteral("usersign")).asString();
        ctx.operatorLevel = login.field(QStringLiteral("userlevel")).asInteger();
        ctx.officeId = login.field(QStringLiteral("officeid")).asInteger();
        ctx.pcName = QStringLiteral("DEMO");
        ctx.scratchSuffix = QStringLiteral("99");
        ctx.tempProforma = QStringLiteral("temproforma99");
        ctx.tempurProforma = QStringLiteral("tempurchproforma99");
        const std::optional<core::CompanySettings> settings = core::readCompanySettings(operators, company);
        if (!settings) {
            err << "VantoroDemo: no company settings in " << args[1] << "\n";
            return 1;
        }
        ctx.setSettings(*settings);

        const demo::SeedReport r = demo::seedCompany(ctx, vclock::serverNow().date());
        if (r.skipped) {
            out << "VantoroDemo: " << args[0] << " already holds documents; nothing added\n";
            return 0;
        }
        out << "VantoroDemo: " << r.saved << " documents saved in " << args[0] << "\n";
        for (const QString& why : r.refused)
            err << "VantoroDemo: not saved: " << why << "\n";
        return r.refused.isEmpty() ? 0 : 1;
    } catch (const std::exception& e) {
        err << "VantoroDemo: " << e.what() << "\n";
        return 1;
    }
}
