#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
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

// The files SQLite keeps beside a database.
constexpr const char* kCompanions[] = {"", "-wal", "-shm", "-journal"};

void removeDatabaseFiles(const std::string& path) {
    std::error_code ec;  // a file that is not there is what is wanted
    for (const char* suffix : kCompanions) std::filesystem::remove(path + suffix, ec);
}

// Whether the file is an SQLite database (or empty, as a database never written is).
bool isDatabaseFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    return in.gcount() == 0 || (in.gcount() == 16 && std::memcmp(head, "SQLite format 3", 16) == 0);
}

// A write that failed for want of space names it, whatever the database's text.
bool diskFull(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
    const auto space = std::filesystem::space(folder, ec);
    return !ec && space.available < 256 * 1024;
}

}  // namespace

std::string partialDemoPath(const std::string& file) { return file + ".partial"; }

DemoResult createDemoDatabase(const std::string& conn, const DemoOptions& given, bool force, DemoSummary& summary,
                              std::string& message) {
    namespace fs = std::filesystem;
    const bool pg = isPostgres(conn);
    DemoOptions opt = given;
    opt.oneTransaction = pg;
    std::string target = conn, path, partial;
    if (!pg) {
        path = conn.rfind("sqlite:", 0) == 0 ? conn.substr(7) : conn;
        partial = partialDemoPath(path);
        target = "sqlite:" + partial;  // a new file is created only through the explicit form
        if (path.empty()) {
            message = "no database file given";
            return DemoResult::Failed;
        }
        std::error_code ec;
        if (fs::exists(path, ec)) {
            // Only a database file is ever replaced: a folder or another file stays as it is.
            if (!fs::is_regular_file(path, ec)) {
                message = path + " is not a database file; it is left alone (--force replaces a database file only)";
                return DemoResult::Failed;
            }
            if (!isDatabaseFile(path)) {
                message = path + " is not an SQLite database; it is left alone (--force replaces a database file only)";
                return DemoResult::Failed;
            }
            if (!force) {
                message = "the database " + path + " exists already and is left as it is (--force replaces it)";
                return DemoResult::Refused;
            }
        }
        // What a killed run left under the temporary name goes; the old file stays until the new
        // one is whole.
        removeDatabaseFiles(partial);
        if (opt.partialFile) opt.partialFile(partial);
    }
    db::Transaction tr;
    // The new SQLite file is read by nothing before it is whole and goes if the run fails: it is
    // written without a journal and without waiting for the disk.
    db::ConnectParams params{target, {}, {}};
    params.bulkLoad = !pg;
    if (tr.connect(params) != 0) {
        message = "cannot connect: " + tr.SQLErrText;
        return DemoResult::Failed;
    }
    if (pg) {
        std::vector<std::string> present;
        for (const auto* list : {&tables(), &completionRateTables()})
            for (const auto& t : *list)
                if (db::tableExists(tr, t.name)) present.push_back(t.name);
        // The result table the demo fills beside the census: a copy that the catalogue's set-up
        // created before the census, still empty, goes without --force.
        bool heldRows = !present.empty();
        if (const std::string& fed = enrByMcrScrTable().name; db::tableExists(tr, fed)) {
            std::optional<std::int64_t> rows;
            heldRows =
                heldRows || tr.selectInto("SELECT COUNT(*) FROM " + fed, {}, {&rows}) != 0 || rows.value_or(1) > 0;
            present.push_back(fed);
        }
        if (heldRows && !force) {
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
        // The drop is committed with the new tables, at the end of the one transaction.
    }
    if (generateDemo(tr, opt, &summary) != 0) {
        message = "writing the demo census failed: " +
                  (!pg && diskFull(partial) ? "the disk is full (no space left beside " + path + ")" : tr.SQLErrText);
        tr.disconnect();
        if (!pg) removeDatabaseFiles(partial);  // leave no half-written file behind, nor its log
        return DemoResult::Failed;
    }
    tr.disconnect();
    if (!pg) {
        // The old file's logs would be read into the new one: they go first, then the new file
        // takes the old one's place in one step.
        for (const char* suffix : kCompanions)
            if (*suffix) {
                std::error_code ec;
                fs::remove(path + suffix, ec);
            }
        std::error_code ec;
        fs::rename(partial, path, ec);
        if (ec) {
            message = "cannot move the demo census into place as " + path + ": " + ec.message();
            removeDatabaseFiles(partial);
            return DemoResult::Failed;
        }
    }
    message = "demo census created";
    return DemoResult::Created;
}

}  // namespace tavo::census
