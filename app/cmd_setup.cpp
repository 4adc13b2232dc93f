// tavo setup --db CONN: prepares a database the way the main frame does after the login: creates
// the missing result tables and refills the report catalogue.
#include <iostream>
#include <memory>

#include "app/cli_session.h"
#include "app/commands.h"

namespace tavo::app {

Run defineSetup(CLI::App& cmd) {
    auto conn = std::make_shared<std::string>();
    cmd.add_option("--db", *conn, "The database")->required()->type_name("CONN");
    return [conn] {
        CliSession s(false);
        s.command = "tavo setup";
        // The set-up rewrites tables a running compilation reads: while one runs, it is refused.
        // A database that holds no census is refused by the open.
        if (!s.open(*conn) || !s.takeCompileLock()) return kExitFailure;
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
