#include "app/cli_session.h"

#include <iostream>

#include "host/libraries.h"

namespace tavo::app {

bool CliSession::open(const std::string& conn) {
    host::loadLibraries(registry, host::defaultLayoutRoot());
    if (conn.empty()) {
        std::cerr << "tavo: --db CONN is required\n";
        return false;
    }
    if (tran.connect(db::ConnectParams{conn, {}, {}}) != 0) {
        std::cerr << "tavo: cannot connect to the database: " << tran.SQLErrText << "\n";
        return false;
    }
    g.cnt_string = conn;
    return true;
}

}  // namespace tavo::app
