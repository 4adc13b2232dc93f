#include "builders/run.h"

#include <algorithm>
#include <set>

#include "builders/run_lists.h"

namespace tavo::builders {

int barIncrement(int totdist) { return totdist < 1 ? 0 : rt::ProgressAr::kBarWidth / totdist; }

int percentDone(int n, int tot) {
    if (tot < 1) return 0;
    // n / tot x 100 rounded half up, in integers: floor((200 n + tot) / (2 tot)).
    const long long num = 200LL * n + tot;
    const long long den = 2LL * tot;
    return static_cast<int>(num >= 0 ? num / den : -((-num + den - 1) / den));
}

bool confirmPurge(rt::Context& ctx, const std::string& what, const std::string& year) {
    return ctx.ui.messageBox("Delete Census Rows",
                             what + ": the rows of these schools of " + year +
                                 " are deleted from the census tables. Delete them?",
                             rt::Icon::Question, rt::Buttons::YesNo, 2) == 1;
}

std::string yearArgument(const rt::Args& args) {
    return args.empty() || args[0].isNull() ? std::string() : args[0].toString();
}

std::string nextCode(const std::string& prefix) {
    std::string s = prefix;
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] >= '0' && s[i] < '9') {
            ++s[i];
            return s;
        }
        if (s[i] == '9') {
            s[i] = '0';
            continue;
        }
        ++s[i];  // not a digit: the next character
        return s;
    }
    return prefix + "\x7f";  // all nines: past every code with the prefix
}

std::string districtBlocksSql(const std::string& table, bool ofYear) {
    return "SELECT DISTINCT k.Blk, bl.BlkName FROM (SELECT DISTINCT SUBSTR(SchCd, 1, 6) AS Blk FROM " + table +
           " WHERE SUBSTR(DistCd, 1, 4) = :dist AND DistCd >= :dist AND DistCd < :dnxt" +
           (ofYear ? " AND Ac_Year = :yr" : "") + ") k JOIN KARVO_Block bl ON bl.BlkCd = k.Blk ORDER BY 1, 2";
}

bool districtWide(const std::vector<Block>& blocks, const std::string& district) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].code.rfind(district, 0) != 0) return false;
        if (i && blocks[i].code == blocks[i - 1].code) return false;
    }
    return !blocks.empty() && !district.empty();
}

std::string blockList(size_t blocks) {
    std::string s = "(";
    for (size_t i = 0; i < blocks; ++i)
        s += (i ? " UNION ALL SELECT :b" : "SELECT :b") + std::to_string(i) + (i ? "" : " AS Blk");
    return s + ")";
}

rt::ProgressAr& openProgress(rt::Context& ctx) {
    auto& p = ctx.g.progressAr();
    p.ensureOpen();
    return p;
}

std::string readStateName(db::Transaction& tr, const std::string& district, const std::string& year) {
    const std::string state = district.substr(0, 2);
    std::optional<std::string> name;
    // A name that cannot be read is empty, which the callers take as the failure it is.
    if (tr.selectInto("SELECT MAX(StatName) FROM KARVO_Cycle WHERE StatCd = ? AND Ac_Year = ?", {state, year},
                      {&name}) != 0)
        return "";
    if (name) return *name;
    if (tr.selectInto("SELECT MAX(StatName) FROM KARVO_Cycle WHERE StatCd = ?", {state}, {&name}) != 0) return "";
    return name.value_or("");
}

Run::Run(rt::Context& c, std::string y)
    : ctx(c), tr(c.tran_orcl), year(std::move(y)), district(c.g.isstatcd.value_or("")) {}

rt::ProgressAr& Run::w() { return openProgress(ctx); }

void Run::set(std::string rt::ProgressAr::*field, const std::string& text) {
    auto& p = w();
    p.*field = text;
    p.notify();
    ctx.ui.pumpEvents();
}

void Run::status(const std::string& text) { set(&rt::ProgressAr::st_status, text); }

namespace {

bool ascii(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c > 0 && c < '\x7f'; });
}

// Whether to step along the index rather than read the district's rows in one grouped statement:
// for a district code of four ASCII characters, on an in-process database, which answers each of
// the small statements in microseconds. A database server costs a round trip per statement, more
// than the grouped statement reading the district's rows.
bool steppable(const db::Transaction& tr, const std::string& district) {
    return tr.backend() == db::BackendKind::SQLite && district.size() == 4 && ascii(district);
}

// The smallest code above every code that begins with an ASCII prefix: the prefix with its last
// character counted up by one.
std::string pastPrefix(std::string prefix) {
    ++prefix.back();
    return prefix;
}

// The distinct six-character prefixes (blocks) of the school codes of `table` that meet `where`
// (with its binds; may be empty), lie at or above `from` and below `below` (unless empty) and,
// unless `year` is empty, are of the year; appended to `blocks` in code order. Each statement
// finds the first code of the next block through the index on the code. False when one fails.
bool blocksAlongIndex(db::Transaction& tr, const std::string& table, const std::string& where,
                      const db::Values& whereBinds, std::string from, const std::string& below,
                      const std::string& year, std::vector<std::string>& blocks) {
    const std::string head = "SELECT MIN(SchCd), SUBSTR(MIN(SchCd), 1, 6) FROM " + table + " WHERE " +
                             (where.empty() ? "" : where + " AND ") + "SchCd ";
    const std::string tail = std::string(" ?") + (below.empty() ? "" : " AND SchCd < ?") +
                             (year.empty() ? "" : " AND Ac_Year = ?");
    const std::string atOrAbove = head + ">=" + tail, above = head + ">" + tail;
    bool strict = false;
    for (;;) {
        db::Values binds = whereBinds;
        binds.emplace_back(from);
        if (!below.empty()) binds.emplace_back(below);
        if (!year.empty()) binds.emplace_back(year);
        std::optional<std::string> code, blk;
        if (tr.selectInto(strict ? above : atOrAbove, binds, {&code, &blk}) != 0) return false;
        if (!code || !blk) return true;
        // The codes of a block follow one another.
        if (blocks.empty() || blocks.back() != *blk) blocks.push_back(*blk);
        if (blk->size() == 6 && ascii(*blk)) {
            from = pastPrefix(*blk);
            strict = false;
        } else {
            from = *code;  // a short code: the codes that extend it are other blocks
            strict = true;
        }
    }
}

// On a server, whether the district's blocks are found by one recursive statement that steps along
// the index as blocksAlongIndex does, one index probe per block instead of reading every row.
bool serverSteppable(const db::Transaction& tr, const std::string& district) {
    return tr.backend() == db::BackendKind::PostgreSQL && district.size() == 4 && ascii(district);
}

// The smallest value that a code of a block other than the one of code `c` can exceed: past the
// block's codes that go on with characters up to '~', never below `c` itself, so that each step
// finds a greater code (a code that goes on beyond '~' is only found again, not missed); a code
// shorter than a block is followed by the codes that extend it.
std::string skipBlockSql(const std::string& c) {
    return "CASE WHEN LENGTH(" + c + ") >= 6 THEN GREATEST(" + c + ", SUBSTR(" + c + ", 1, 6) || '~') ELSE " + c +
           " END";
}

// The first code of each block among the school codes of `table` from :dist up to :dnxt (of :yr
// unless `year` is empty), as the recursive table s(c).
std::string codeStepsSql(const std::string& table, bool year) {
    const std::string tail = std::string(" AND SchCd < :dnxt") + (year ? " AND Ac_Year = :yr" : "") +
                             " ORDER BY SchCd LIMIT 1";
    return "WITH RECURSIVE s(c) AS ((SELECT SchCd FROM " + table + " WHERE SchCd >= :dist" + tail +
           ") UNION ALL SELECT n.c FROM s CROSS JOIN LATERAL (SELECT SchCd AS c FROM " + table + " WHERE SchCd > " +
           skipBlockSql("s.c") + tail + ") n) ";
}

// The first code of each block among the codes of each district code from :dist up to :dnxt (of
// :yr unless `year` is empty), as the recursive table s(d, c): within a district code the next
// block, else the first code of the next district code.
std::string districtStepsSql(const std::string& table, bool year) {
    const std::string yr = year ? " AND Ac_Year = :yr" : "";
    const std::string order = year ? " ORDER BY DistCd, Ac_Year, SchCd LIMIT 1" : " ORDER BY DistCd, SchCd LIMIT 1";
    return "WITH RECURSIVE s(d, c) AS ((SELECT DistCd, SchCd FROM " + table +
           " WHERE DistCd >= :dist AND DistCd < :dnxt" + yr + order +
           ") UNION ALL SELECT n.d, n.c FROM s CROSS JOIN LATERAL ((SELECT DistCd AS d, SchCd AS c FROM " + table +
           " WHERE DistCd = s.d" + yr + " AND SchCd > " + skipBlockSql("s.c") +
           " ORDER BY SchCd LIMIT 1) UNION ALL (SELECT DistCd, SchCd FROM " + table +
           " WHERE DistCd > s.d AND DistCd < :dnxt" + yr + order + ") LIMIT 1) n) ";
}

db::Values districtBinds(const std::string& district, const std::string& year) {
    db::Values binds{district, nextCode(district)};
    if (!year.empty()) binds.emplace_back(year);
    return binds;
}

std::optional<std::vector<std::string>> readBlocksOfDistrict(db::Transaction& tr, const std::string& table,
                                                             const std::string& district, const std::string& year) {
    std::vector<std::string> blocks;
    if (serverSteppable(tr, district)) {
        db::ResultSet rs;
        if (tr.query(codeStepsSql(table, !year.empty()) +
                         "SELECT DISTINCT SUBSTR(c, 1, 6) FROM s WHERE COALESCE(SUBSTR(c, 1, 4) = :dist, FALSE) ORDER BY 1",
                     districtBinds(district, year), rs) != 0)
            return std::nullopt;
        for (const auto& r : rs.rows) blocks.push_back(r[0].toString());
        return blocks;
    }
    if (!steppable(tr, district)) {
        db::ResultSet rs;
        db::Values binds{district, district, nextCode(district)};
        if (!year.empty()) binds.emplace_back(year);
        if (tr.query("SELECT DISTINCT SUBSTR(SchCd, 1, 6) FROM " + table +
                         " WHERE SUBSTR(SchCd, 1, 4) = ? AND SchCd >= ? AND SchCd < ?" +
                         (year.empty() ? "" : " AND Ac_Year = ?") + " ORDER BY 1",
                     binds, rs) != 0)
            return std::nullopt;
        for (const auto& r : rs.rows) blocks.push_back(r[0].toString());
        return blocks;
    }
    // The codes from the district code up to the district code counted up by one are those that
    // begin with it.
    if (!blocksAlongIndex(tr, table, "", {}, district, pastPrefix(district), year, blocks)) return std::nullopt;
    return blocks;
}

std::optional<std::int64_t> readBlockCount(db::Transaction& tr, const std::string& table, const std::string& district,
                                           const std::string& year) {
    if (serverSteppable(tr, district)) {
        std::optional<std::int64_t> n;
        if (tr.selectInto(codeStepsSql(table, !year.empty()) +
                              "SELECT COUNT(DISTINCT SUBSTR(c, 1, 6)) FROM s WHERE COALESCE(SUBSTR(c, 1, 4) = :dist, FALSE)",
                          districtBinds(district, year), {&n}) != 0)
            return std::nullopt;
        return n.value_or(0);
    }
    if (!steppable(tr, district)) {
        std::optional<std::int64_t> n;
        db::Values binds{district, district, nextCode(district)};
        if (!year.empty()) binds.emplace_back(year);
        if (tr.selectInto("SELECT COUNT(DISTINCT SUBSTR(SchCd, 1, 6)) FROM " + table +
                              " WHERE SUBSTR(SchCd, 1, 4) = ? AND SchCd >= ? AND SchCd < ?" +
                              (year.empty() ? "" : " AND Ac_Year = ?"),
                          binds, {&n}) != 0)
            return std::nullopt;
        return n.value_or(0);
    }
    const auto blocks = blocksOfDistrict(tr, table, district, year);
    if (!blocks) return std::nullopt;
    return static_cast<std::int64_t>(blocks->size());
}

std::optional<std::vector<Block>> readDistrictBlocks(db::Transaction& tr, const std::string& table,
                                                     const std::string& district, const std::string& year) {
    std::vector<Block> out;
    auto read = [&](const std::string& sql, const db::Values& binds) {
        db::ResultSet rs;
        if (tr.query(sql, binds, rs) != 0) return false;
        for (auto& r : rs.rows) out.push_back({r[0].toString(), r[1].toString()});
        return true;
    };
    if (serverSteppable(tr, district)) {
        if (!read(districtStepsSql(table, !year.empty()) +
                      "SELECT DISTINCT k.Blk, bl.BlkName FROM (SELECT DISTINCT SUBSTR(c, 1, 6) AS Blk FROM s WHERE "
                      "COALESCE(SUBSTR(d, 1, 4) = :dist, FALSE)) k JOIN KARVO_Block bl ON bl.BlkCd = k.Blk ORDER BY 1, 2",
                  districtBinds(district, year)))
            return std::nullopt;
        return out;
    }
    if (!steppable(tr, district)) {
        if (!read(districtBlocksSql(table, !year.empty()), districtBinds(district, year))) return std::nullopt;
        return out;
    }
    // The district codes that begin with the district's, each the first above the one before.
    std::vector<std::string> districts;
    const std::string end = pastPrefix(district);
    for (bool first = true;; first = false) {
        std::optional<std::string> d;
        if (tr.selectInto(std::string("SELECT MIN(DistCd) FROM ") + table + " WHERE DistCd " + (first ? ">=" : ">") +
                              " ? AND DistCd < ?",
                          {first ? district : districts.back(), end}, {&d}) != 0)
            return std::nullopt;
        if (!d) break;
        districts.push_back(*d);
    }
    // The blocks of their school codes, then the names of those KARVO_Block knows.
    std::set<std::string> codes;
    for (const auto& d : districts) {
        std::vector<std::string> blocks;
        if (!blocksAlongIndex(tr, table, "DistCd = ?", {d}, "", "", year, blocks)) return std::nullopt;
        codes.insert(blocks.begin(), blocks.end());
    }
    if (codes.empty()) return out;
    std::string sql = "SELECT DISTINCT BlkCd, BlkName FROM KARVO_Block WHERE BlkCd IN (";
    db::Values binds;
    for (const auto& c : codes) {
        sql += binds.empty() ? "?" : ", ?";
        binds.emplace_back(c);
    }
    if (!read(sql + ") ORDER BY 1, 2", binds)) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> blocksOfDistrict(db::Transaction& tr, const std::string& table,
                                                         const std::string& district, const std::string& year) {
    return readOnce<std::vector<std::string>>(tr, "block codes", table, district, year,
                                              [&] { return readBlocksOfDistrict(tr, table, district, year); });
}

std::optional<std::int64_t> countBlocks(db::Transaction& tr, const std::string& table, const std::string& district,
                                        const std::string& year) {
    return readOnce<std::int64_t>(tr, "block count", table, district, year,
                                  [&] { return readBlockCount(tr, table, district, year); });
}

std::optional<std::vector<Block>> districtBlocks(db::Transaction& tr, const std::string& table,
                                                 const std::string& district, const std::string& year) {
    return readOnce<std::vector<Block>>(tr, "block cursor", table, district, year,
                                        [&] { return readDistrictBlocks(tr, table, district, year); });
}

void Run::start(const std::string& countSql, const db::Values& binds) {
    std::optional<std::int64_t> n;
    if (tr.selectInto(countSql, binds, {&n}) != 0) n.reset();  // no count: no block to step the bar by
    start(n);
}

void Run::start(std::optional<std::int64_t> n) {
    ctx.ui.setPointer(rt::Pointer::HourGlass);
    totdist = static_cast<int>(n.value_or(0));
    const bool wasOpen = ctx.g.w_process_ar && ctx.g.w_process_ar->open;
    w();
    opened_ = !wasOpen;
}

void Run::labels(const std::string& funname, const std::string& fundescr, const std::string& repid) {
    auto& p = w();
    p.r_bar = 0;
    bar_increment = barIncrement(totdist);
    p.st_funname = funname;
    p.st_fundescr = fundescr;
    p.st_repid = repid;
    p.notify();
}

bool Run::fail(const std::string& title) { return fail(title, tr.SQLErrText); }

bool Run::fail(const std::string& title, const std::string& text) {
    ctx.ui.messageBox(title, text, rt::Icon::StopSign);
    tr.rollback();
    return false;
}

void Run::box(const std::string& title, const std::string& text) {
    ctx.ui.messageBox(title, text, rt::Icon::StopSign);
}

bool Run::openDistrictBlocks(const std::string& table, bool ofYear, std::vector<Block>& out) {
    auto blocks = districtBlocks(tr, table, district, ofYear ? year : "");
    if (!blocks) return fail("Error in Opening District Cursor");
    out = std::move(*blocks);
    return true;
}

bool Run::openBlocks(const std::string& sql, const db::Values& binds, std::vector<Block>& out,
                     const std::string& failTitle) {
    out.clear();
    db::ResultSet rs;
    if (tr.query(sql, binds, rs) != 0) return fail(failTitle);
    for (auto& r : rs.rows) out.push_back({r[0].toString(), r[1].toString()});
    return true;
}

void Run::enterBlock(const Block& b, bool stateCodeOnly) {
    ++tdistcount;
    auto& p = w();
    p.st_state = " " + (stateCodeOnly ? district.substr(0, 2) : district) + " - " + tstatename;
    p.st_district = " " + b.code + " - " + b.name + " - " + std::to_string(tdistcount) + "/" + std::to_string(totdist);
    status(" Processing");
}

void Run::wholeDistrict(size_t blocks) {
    std::string name = w().st_funname;
    name.erase(0, name.find_first_not_of(' '));
    status(" Processing " + (name.empty() ? std::string() : name + ", ") + std::to_string(blocks) +
           (blocks == 1 ? " block" : " blocks") + " of " + district);
}

void Run::leaveBlock() {
    auto& p = w();
    p.st_funprogress = "Function : " + std::to_string(percentDone(tdistcount, totdist)) + "%";
    p.r_bar += bar_increment;
    p.notify();
    ctx.ui.pumpEvents();
}

bool Run::commitDeletion() {
    status("Commiting");
    return tr.commitUnflushed() == 0;
}

bool Run::deleteOldRows(const std::vector<std::pair<std::string, db::Values>>& deletes, AfterDelete texts) {
    status("Deleting");
    // A deletion that fails stops the run before the commit: the old rows stay as they were.
    for (const auto& [sql, binds] : deletes)
        if (tr.execute(sql, binds) != 0) return check("Error in Declaring District Cursor");
    if (texts == AfterDelete::KeptOpen) return true;
    bool committed = false;
    if (texts == AfterDelete::Committing) {
        committed = commitDeletion();
        status("Initializing Districts");
    } else {
        if (texts == AfterDelete::DeletingAgain) status("Deleting");
        committed = tr.commitUnflushed() == 0;
    }
    return committed || fail("Error in Declaring District Cursor");
}

bool Run::finish() {
    // The builder's last rows are kept only by this commit: its failure is the builder's.
    const bool kept = tr.commit() == 0 || fail("Error in Commit");
    status("Closing Function");
    return kept;
}

std::string Run::keyText(std::initializer_list<long long> numbers, const std::string& error) {
    std::string s;
    for (long long n : numbers) s += std::to_string(n) + ", ";
    return s + error;
}

}  // namespace tavo::builders
