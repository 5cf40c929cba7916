/*
 * Runs one callback on several threads released together, each over its own connection, and
 * collects the exception texts by station number.
 */
#include "support/Workstations.h"

#include "platform/db/Db.h"
#include "support/CoreContext.h"
#include "support/TestDb.h"

#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>

namespace vtest {

std::vector<std::string> atOnce(const QString& database, int count,
                                const std::function<void(const core::Context&, int station)>& work)
{
    std::vector<std::unique_ptr<vdb::Connection>> connections;
    for (int w = 0; w < count; ++w) {
        connections.push_back(std::make_unique<vdb::Connection>());
        configure(*connections.back(), database);
    }
    // With count 3, the first two threads wait here until the third has its context too.
    std::latch start(count);
    // Sized before any thread starts: each writes only its own element, so no lock is needed.
    std::vector<std::string> failures(static_cast<size_t>(count));
    std::vector<std::thread> threads;
    for (int w = 0; w < count; ++w) {
        // `w` is copied because the loop goes on changing it.
        threads.emplace_back([&, w] {
            const core::Context c = coreContext(*connections[size_t(w)]);
            start.arrive_and_wait();
            try {
                work(c, w);
            } catch (const std::exception& e) {
                failures[size_t(w)] = e.what();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    return failures;
}

} // namespace vtest
