// PostgreSQL backend through libpq.
#include "platform/db/backend.h"

namespace tavo::db {

std::unique_ptr<Connection> openPostgres(const ConnectParams&, std::string& error, int& code) {
    error = "PostgreSQL backend not available";
    code = -1;
    return nullptr;
}

}  // namespace tavo::db
