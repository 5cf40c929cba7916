// The core-library fixture for code that also reads the staff (operators)
// database: beside the suite's company database, a staff database of its own
// and a connection to it. Each test starts with no operators and no logins.
#pragma once

#include "support/CoreContext.h"
#include "support/FormTesting.h"
#include "support/TestDb.h"

namespace vtest {

class StaffTest : public CoreTest {
protected:
    // The company database's prefix and the staff database's.
    static void startStaffSuite(const QString& prefix, const QString& staffPrefix)
    {
        startSuite(prefix);
        staff = new TempDatabase(TempDatabase::Operators, staffPrefix);
        ops = new vdb::Connection;
        configure(*ops, staff->name());
    }
    static void TearDownTestSuite()
    {
        delete ops;
        ops = nullptr;
        delete staff;
        staff = nullptr;
        CoreTest::TearDownTestSuite();
    }
    // Every table of the staff database back to the schema's rows.
    static void clearStaff() { staff->reset(); }
    static void staffExec(const QString& sql) { vtest::exec(staff->name(), sql); }

    static inline TempDatabase* staff = nullptr;
    static inline vdb::Connection* ops = nullptr;
};

} // namespace vtest
