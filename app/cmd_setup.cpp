// tavo setup --db CONN: prepares a database the way the main frame does after the login: creates
// the missing result tables and refills the report catalogue.
#include <iostream>

#include "app/cli_session.h"
#include "app/commands.h"
#include "catalogue/setup.h"

namespace tavo::app {

int cmdSetup(const ArgList& in) {
    ArgList args = in;
    const std::string conn = takeOption(args, "--db");
    if (!args.empty()) {
        std::cerr << "usage: tavo setup --db CONN\n";
        return 2;
    }
    CliSession s(false);
    if (!s.open(conn)) return 1;
    std::cout << "Creating Required Tables..." << std::endl;
    const bool ok = rt::runEvent(s.ctx, "ue_postopen", [&] { catalogue::runSetup(s.ctx); });
    if (!ok) return 1;
    std::optional<std::int64_t> n;
    s.tran.selectInto("SELECT COUNT(*) FROM KARVO_R_AnaRepInfo", {}, {&n});
    std::cout << "Ready: " << n.value_or(0) << " reports in the catalogue" << std::endl;
    return n.value_or(0) > 0 ? 0 : 1;
}

}  // namespace tavo::app
