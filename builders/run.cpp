#include "builders/run.h"

#include <algorithm>

namespace tavo::builders {

int barIncrement(int totdist) { return totdist < 1 ? 0 : rt::ProgressAr::kBarWidth / totdist; }

int percentDone(int n, int tot) {
    if (tot < 1) return 0;
    // n / tot x 100 rounded half up, in integers: floor((200 n + tot) / (2 tot)).
    const long long num = 200LL * n + tot;
    const long long den = 2LL * tot;
    return static_cast<int>(num >= 0 ? num / den : -((-num + den - 1) / den));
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
    tr.selectInto("SELECT MAX(StatName) FROM KARVO_Cycle WHERE StatCd = ? AND Ac_Year = ?", {state, year}, {&name});
    if (!name)
        tr.selectInto("SELECT MAX(StatName) FROM KARVO_Cycle WHERE StatCd = ?", {state}, {&name});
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

std::optional<std::int64_t> countBlocks(db::Transaction& tr, const std::string& table, const std::string& district,
                                        const std::string& year) {
    const std::string ofYear = year.empty() ? "" : " AND Ac_Year = ?";
    auto ascii = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c > 0 && c < '\x7f'; });
    };
    if (district.size() != 4 || !ascii(district)) {
        std::optional<std::int64_t> n;
        db::Values binds{district, district, nextCode(district)};
        if (!year.empty()) binds.emplace_back(year);
        if (tr.selectInto("SELECT COUNT(DISTINCT SUBSTR(SchCd, 1, 6)) FROM " + table +
                              " WHERE SUBSTR(SchCd, 1, 4) = ? AND SchCd >= ? AND SchCd < ?" + ofYear,
                          binds, {&n}) != 0)
            return std::nullopt;
        return n.value_or(0);
    }
    // The first code at or after `from` (after it, strict) among those that begin with the
    // district code: below the district code with its last character counted up by one.
    std::string end = district;
    ++end.back();
    const std::string first = "SELECT MIN(SchCd), SUBSTR(MIN(SchCd), 1, 6) FROM " + table + " WHERE SchCd ";
    const std::string range = " ? AND SchCd < ?" + ofYear;
    const std::string probe = first + ">=" + range, probeAfter = first + ">" + range;
    std::int64_t n = 0;
    std::string from = district, last;
    bool strict = false;
    for (;;) {
        std::optional<std::string> code, blk;
        db::Values binds{from, end};
        if (!year.empty()) binds.emplace_back(year);
        if (tr.selectInto(strict ? probeAfter : probe, binds, {&code, &blk}) != 0) return std::nullopt;
        if (!code || !blk) return n;
        // The codes of a block follow one another.
        if (*blk != last) ++n;
        last = *blk;
        if (blk->size() == 6 && ascii(*blk)) {
            // The smallest code above every code that begins with the block: the block with its
            // last character counted up by one.
            from = *blk;
            ++from.back();
            strict = false;
        } else {
            from = *code;  // a short code: the codes that extend it are other blocks
            strict = true;
        }
    }
}

bool Run::start(const std::string& countSql, const db::Values& binds) {
    std::optional<std::int64_t> n;
    tr.selectInto(countSql, binds, {&n});
    return start(n);
}

bool Run::start(std::optional<std::int64_t> n) {
    ctx.ui.setPointer(rt::Pointer::HourGlass);
    totdist = static_cast<int>(n.value_or(0));
    const bool wasOpen = ctx.g.w_process_ar && ctx.g.w_process_ar->open;
    w();
    opened_ = !wasOpen;
    if (totdist < 1) {
        status("Closing Function");
        return false;
    }
    return true;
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

void Run::leaveBlock() {
    auto& p = w();
    p.st_funprogress = "Function : " + std::to_string(percentDone(tdistcount, totdist)) + "%";
    p.r_bar += bar_increment;
    p.notify();
    ctx.ui.pumpEvents();
}

void Run::finish() {
    tr.commit();
    status("Closing Function");
}

std::string Run::keyText(std::initializer_list<long long> numbers, const std::string& error) {
    std::string s;
    for (long long n : numbers) s += std::to_string(n) + ", ";
    return s + error;
}

}  // namespace tavo::builders
