#include "builders/stage.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/db/text.h"
#include "platform/db/transaction.h"

namespace tavo::builders {

namespace {

// The open stages by transaction (one a transaction: the compilation lock keeps one run a
// database, and a run has one year).
std::map<const db::Transaction*, YearStage*>& openStages() {
    static std::map<const db::Transaction*, YearStage*> stages;
    return stages;
}

bool overlap(const std::vector<int>& a, const std::vector<int>& b) {
    if (a.empty() || b.empty()) return true;
    return std::any_of(a.begin(), a.end(), [&](int s) { return std::find(b.begin(), b.end(), s) != b.end(); });
}

}  // namespace

YearStage::YearStage(db::Transaction& tr, const std::string& table, const std::string& year)
    : tr_(tr), parts_(tr, table, year), table_(text::lower(table)), year_(year) {}

std::unique_ptr<YearStage> YearStage::open(db::Transaction& tr, const std::string& table, const std::string& year) {
    if (tr.backend() != db::BackendKind::PostgreSQL || openStages().count(&tr)) return nullptr;
    std::unique_ptr<YearStage> s(new YearStage(tr, table, year));
    std::string error;
    if (!s->parts_.prepare(error) || !s->parts_.createStage(error)) {
        s->placed_ = true;  // nothing of it to drop
        return nullptr;
    }
    openStages()[&tr] = s.get();
    return s;
}

YearStage::~YearStage() {
    openStages().erase(&tr_);
    if (!placed_) parts_.dropStage();
}

bool YearStage::holds(const std::string& district, int repId, const std::vector<int>& seqIds) const {
    return std::any_of(deleted_.begin(), deleted_.end(), [&](const Deleted& d) {
        return d.district == district && d.repId == repId && overlap(d.seqIds, seqIds);
    });
}

void YearStage::deleted(const std::string& district, int repId, const std::vector<int>& seqIds) {
    deleted_.push_back({district, repId, seqIds});
}

bool YearStage::updatesStage(const std::string& district, int repId) {
    if (!holds(district, repId, {})) return false;
    if (std::find(indexed_.begin(), indexed_.end(), repId) == indexed_.end()) {
        // Made while the stage holds a district or so: the later rows of the report keep it up
        // to date at little cost. Without it each update would read the whole stage. It holds
        // the key's columns but the report and the year, so that each group of counts finds its
        // one row (by the block code alone, each group read every row of its block).
        const std::string rep = std::to_string(repId);
        std::string cols;
        for (const auto& c : parts_.key())
            if (c != "repid" && c != "ac_year") cols += (cols.empty() ? "" : ", ") + c;
        if (tr_.executeImmediate("CREATE INDEX IF NOT EXISTS " + stage() + "_r" + rep + " ON " + stage() + " (" + cols +
                                 ") WHERE repid = " + rep) == 0)
            indexed_.push_back(repId);
    }
    return true;
}

bool YearStage::copyKeptRows(std::string& error) {
    // The recorded deletes as two lists: those of every SeqId of a report, and those of some.
    std::vector<std::pair<std::string, int>> whole;
    std::vector<std::tuple<std::string, int, int>> some;
    for (const auto& d : deleted_) {
        if (d.seqIds.empty()) {
            const std::pair<std::string, int> k{d.district, d.repId};
            if (std::find(whole.begin(), whole.end(), k) == whole.end()) whole.push_back(k);
        } else {
            for (int s : d.seqIds) some.emplace_back(d.district, d.repId, s);
        }
    }
    std::string sql = "INSERT INTO " + stage() + " SELECT l.* FROM " + table_ + " l WHERE l.ac_year = ?";
    db::Values binds{db::Value(year_)};
    if (!whole.empty()) {
        sql += " AND NOT EXISTS (SELECT 1 FROM (VALUES ";
        for (size_t i = 0; i < whole.size(); ++i) {
            sql += std::string(i ? ", " : "") + "(CAST(? AS VARCHAR), CAST(? AS INTEGER))";
            binds.emplace_back(whole[i].first);
            binds.emplace_back(static_cast<std::int64_t>(whole[i].second));
        }
        sql += ") d (dist, rep) WHERE d.dist = SUBSTR(l.distcd, 1, 4) AND d.rep = l.repid)";
    }
    if (!some.empty()) {
        sql += " AND NOT EXISTS (SELECT 1 FROM (VALUES ";
        for (size_t i = 0; i < some.size(); ++i) {
            sql += std::string(i ? ", " : "") + "(CAST(? AS VARCHAR), CAST(? AS INTEGER), CAST(? AS INTEGER))";
            binds.emplace_back(std::get<0>(some[i]));
            binds.emplace_back(static_cast<std::int64_t>(std::get<1>(some[i])));
            binds.emplace_back(static_cast<std::int64_t>(std::get<2>(some[i])));
        }
        sql += ") e (dist, rep, seq) WHERE e.dist = SUBSTR(l.distcd, 1, 4) AND e.rep = l.repid AND e.seq = l.seqid)";
    }
    if (tr_.execute(sql, binds) != 0 || tr_.commit() != 0) {
        error = "The rows the run kept could not be copied: " + tr_.SQLErrText;
        tr_.rollback();
        return false;
    }
    return true;
}

bool YearStage::putInPlace(const std::function<bool()>& alsoThen, std::string& error) {
    // The lookup indexes served the updates only.
    for (int rep : indexed_)
        if (tr_.executeImmediate("DROP INDEX IF EXISTS " + stage() + "_r" + std::to_string(rep)) != 0) {
            error = "The stage could not be finished: " + tr_.SQLErrText;
            tr_.rollback();
            return false;
        }
    indexed_.clear();
    if (!copyKeptRows(error) || !parts_.buildKey(error) || !parts_.swapIn(error)) return false;
    if (!alsoThen()) {
        error = "The run's marks could not be written: " + tr_.SQLErrText;
        tr_.rollback();
        return false;
    }
    if (tr_.commit() != 0) {
        error = "The year's new rows could not be put in place: " + tr_.SQLErrText;
        tr_.rollback();
        return false;
    }
    placed_ = true;
    return true;
}

YearStage* stageFor(db::Transaction& tr, const std::string& table, const std::string& year) {
    const auto it = openStages().find(&tr);
    if (it == openStages().end()) return nullptr;
    YearStage* s = it->second;
    return text::lower(table) == s->table() && year == s->year() ? s : nullptr;
}

}  // namespace tavo::builders
