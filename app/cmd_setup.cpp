// tavo setup --db CONN: prepares a database the way the main frame does after the login: creates
// the missing result tables and refills the report catalogue.
#include <iostream>
#include <memory>

#include "app/cli_session.h"
#include "app/commands.h"
#include "platform/db/schema.h"

namespace tavo::app {

Run defineSetup(CLI::App& cmd) {
    auto conn = std::make_shared<std::string>();
    cmd.add_option("--db", *conn, "The database")->required()->type_name("CONN");
    return [conn] {
        CliSession s(false);
        // The set-up rewrites tables a running compilation reads: while one runs, it is refused.
        if (!s.open(*conn) || !s.takeCompileLock()) return kExitFailure;
        // The result tables are made for a census: a database without one (a new or empty file,
        // a throw-away database) is left as it was.
        const bool census = db::tableExists(s.tran, "KARVO_Master") && db::tableExists(s.tran, "KARVO_District");
        s.tran.commitOrRollback();  // ends the read
        if (!census) {
            std::cerr << "tavo setup: the database holds no census (no KARVO_Master and KARVO_District tables); "
                         "nothing was set up. Make one with tavo demo-db, or give the census database.\n";
            return kExitFailure;
        }
        std::cout << "Creating Required Tables..." << std::endl;
        if (!s.prepare()) return kExitFailure;
        std::optional<std::int64_t> n;
        if (s.tran.selectInto("SELECT COUNT(*) FROM KARVO_R_AnaRepInfo", {}, {&n}) != 0) {
            std::cerr << "tavo: the report catalogue cannot be read: " << s.tran.SQLErrText << "\n";
            return kExitFailure;
        }
        std::cout << "Ready: " << n.value_or(0) << " reports in the catalogue" << std::endl;
        return n.value_or(0) > 0 ? 0 : kExitFailure;
    };
}

}  // namespace tavo::app
