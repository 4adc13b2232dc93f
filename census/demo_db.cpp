#include <filesystem>
#include <system_error>

#include "census/demo.h"
#include "census/tables.h"
#include "platform/db/transaction.h"

namespace tavo::census {

namespace {

bool isPostgres(const std::string& c) {
    if (c.rfind("postgresql://", 0) == 0 || c.rfind("postgres://", 0) == 0) return true;
    if (c.rfind("sqlite:", 0) == 0) return false;
    // libpq key=value: a first word directly followed by '='.
    size_t i = 0;
    while (i < c.size() && (std::isalnum(static_cast<unsigned char>(c[i])) || c[i] == '_')) ++i;
    return i > 0 && i < c.size() && c.find('=') != std::string::npos && c.find_first_not_of(' ', i) == c.find('=');
}

}  // namespace

DemoResult createDemoDatabase(const std::string& conn, const DemoOptions& opt, bool force, DemoSummary& summary,
                              std::string& message) {
    namespace fs = std::filesystem;
    const bool pg = isPostgres(conn);
    std::string target = conn;
    if (!pg) {
        const std::string path = conn.rfind("sqlite:", 0) == 0 ? conn.substr(7) : conn;
        target = "sqlite:" + path;  // a new file is created only through the explicit form
        if (path.empty()) {
            message = "no database file given";
            return DemoResult::Failed;
        }
        std::error_code ec;
        if (fs::exists(path, ec)) {
            if (!force) {
                message = "the database " + path + " exists already (use --force to replace it)";
                return DemoResult::Refused;
            }
            if (!fs::remove(path, ec) || ec) {
                message = "cannot remove " + path + ": " + ec.message();
                return DemoResult::Failed;
            }
        }
    }
    db::Transaction tr;
    if (tr.connect({target, {}, {}}) != 0) {
        message = "cannot connect: " + tr.SQLErrText;
        return DemoResult::Failed;
    }
    if (pg) {
        std::vector<std::string> present;
        for (const auto& t : tables())
            if (db::tableExists(tr, t.name)) present.push_back(t.name);
        if (!present.empty() && !force) {
            tr.disconnect();
            message = "the database holds census tables already (use --force to replace them)";
            return DemoResult::Refused;
        }
        for (const auto& name : present) {
            if (tr.execute("DROP TABLE " + name) != 0) {
                message = "cannot drop " + name + ": " + tr.SQLErrText;
                tr.rollback();
                return DemoResult::Failed;
            }
        }
        if (tr.commit() != 0) {
            message = "cannot drop the census tables: " + tr.SQLErrText;
            tr.rollback();
            return DemoResult::Failed;
        }
    }
    if (generateDemo(tr, opt, &summary) != 0) {
        message = "writing the demo census failed: " + tr.SQLErrText;
        tr.disconnect();
        if (!pg) {
            std::error_code ec;
            fs::remove(target.substr(7), ec);  // leave no half-written file behind
        }
        return DemoResult::Failed;
    }
    tr.disconnect();
    message = "demo census created";
    return DemoResult::Created;
}

}  // namespace tavo::census
