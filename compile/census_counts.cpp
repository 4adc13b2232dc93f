#include "compile/census_counts.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <tuple>

#include "census/tables.h"
#include "compile/builder_sets.h"
#include "platform/db/backend.h"
#include "platform/db/dialect.h"
#include "platform/db/schema.h"
#include "platform/db/text.h"
#include "platform/runtime/registry.h"

namespace tavo::compile {

namespace {

// Census tables that a step of a compilation writes outside the builders' loop or with the guard
// off (the examination and repeater transfers, the medium rebuild, the teachers' synchronisation):
// they stay tables.
bool written(const std::string& table) {
    static const char* const names[] = {"KARVO_ExamResult",     "KARVO_ExamResult912", "KARVO_Repeaters",
                                        "KARVO_Repeaters912",   "KARVO_EnrMedInstr",   "KARVO_EnrMedInstr912",
                                        "KARVO_Teacher"};
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* n) { return text::lower(n) == text::lower(table); });
}

bool named(const std::vector<std::string>& names, const std::string& table) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return text::lower(n) == text::lower(table); });
}

bool isCount(const db::ColumnDef& c) {
    return c.type.type == db::ColType::Number && c.type.precision == 5 && c.type.scale == 0;
}

struct CountTable {
    const db::TableDef* def;
    std::vector<std::string> counts;
};

// The census tables of one school and year with count columns.
const std::vector<CountTable>& countTables() {
    static const std::vector<CountTable> all = [] {
        std::vector<CountTable> out;
        for (const db::TableDef& t : census::tables()) {
            const auto has = [&](const char* name) {
                return std::any_of(t.columns.begin(), t.columns.end(),
                                   [&](const db::ColumnDef& c) { return text::lower(c.name) == text::lower(name); });
            };
            if (!has("SchCd") || !has("Ac_Year")) continue;
            CountTable ct{&t, {}};
            for (const auto& c : t.columns)
                if (isCount(c)) ct.counts.push_back(c.name);
            if (!ct.counts.empty()) out.push_back(std::move(ct));
        }
        return out;
    }();
    return all;
}

// A count outside 0 to kMaxCount (null: unknown, so neither in nor out). One range test reads the
// column once: over the year's rows of the wide census tables it takes about two thirds of the
// time of two comparisons.
std::string impossible(const std::string& column) {
    return column + " NOT BETWEEN 0 AND " + std::to_string(kMaxCount);
}

std::string nextCode(std::string code) {
    // The first code after every code that begins with this one: its last character raised.
    if (!code.empty()) ++code.back();
    return code;
}

}  // namespace

namespace {

// The count tables the database holds.
std::vector<const CountTable*> presentTables(db::Transaction& tr) {
    std::vector<const CountTable*> out;
    if (tr.backend() == db::BackendKind::PostgreSQL) {
        // One look in the catalogue for all of them (the tables or views db::tableExists finds),
        // where one a table was a round trip each on the way to the reader's first district.
        std::string in;
        db::Values names;
        for (const CountTable& t : countTables()) {
            in += std::string(in.empty() ? "" : ", ") + "lower(?)";
            names.emplace_back(t.def->name);
        }
        db::ResultSet rs;
        if (tr.query(
                "SELECT DISTINCT c.relname::text FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace s ON s.oid = "
                "c.relnamespace WHERE c.relname IN (" +
                    in +
                    ") AND s.nspname = ANY(current_schemas(true)) AND "
                    "c.relkind IN ('r', 'p', 'v', 'f')",
                names, rs) == 0) {
            for (const CountTable& t : countTables())
                if (std::any_of(rs.rows.begin(), rs.rows.end(),
                                [&](const db::Values& r) { return r[0].toString() == text::lower(t.def->name); }))
                    out.push_back(&t);
            return out;
        }
        // (A failed look is asked again table by table below.)
    }
    for (const CountTable& t : countTables())
        if (db::tableExists(tr, t.def->name)) out.push_back(&t);
    return out;
}

// The impossible counts of the tables among the year's schools whose code begins with the
// district's code, or (district empty) of every school of the year, by school, table and column.
// The read is left open: the caller ends it.
Status readCounts(db::Transaction& tr, const std::vector<const CountTable*>& tables, const std::string& year,
                  const std::string& district, std::vector<ImpossibleCount>& out) {
    out.clear();
    for (const CountTable* t : tables) {
        std::string select = "SELECT SchCd", where;
        for (const auto& c : t->counts) {
            select += ", " + c;
            where += (where.empty() ? "" : " OR ") + impossible(c);
        }
        db::ResultSet rs;
        const bool one = !district.empty();
        if (tr.query(select + " FROM " + t->def->name + " WHERE Ac_Year = ? " +
                         (one ? "AND SchCd >= ? AND SchCd < ? " : "") + "AND (" + where + ") ORDER BY SchCd",
                     one ? db::Values{year, district, nextCode(district)} : db::Values{year}, rs) != 0)
            return Status::failure("the counts of " + t->def->name + " cannot be read: " + tr.SQLErrText);
        for (const auto& r : rs.rows)
            for (size_t k = 0; k < t->counts.size(); ++k) {
                const db::Value& v = r[k + 1];
                if (v.isNull()) continue;
                // A text (SQLite keeps one in a count column as written) is no count: the view
                // leaves it out as it does a number out of range, and it is named the same way.
                const bool bad =
                    v.isText() || (v.isInt() ? (v.toInt() < 0 || v.toInt() > kMaxCount)
                                             : !(v.toDouble() >= 0 && v.toDouble() <= static_cast<double>(kMaxCount)));
                if (bad)
                    out.push_back({r[0].toString(), t->def->name, t->counts[k],
                                   v.isText() ? "'" + v.toString() + "'" : v.toString()});
            }
    }
    std::sort(out.begin(), out.end(), [](const ImpossibleCount& a, const ImpossibleCount& b) {
        return std::tie(a.school, a.table, a.column) < std::tie(b.school, b.table, b.column);
    });
    return Status::success();
}

}  // namespace

Status findImpossibleCounts(db::Transaction& tr, const std::string& year, const std::string& district,
                            std::vector<ImpossibleCount>& out) {
    Status read = readCounts(tr, presentTables(tr), year, district, out);
    tr.commitOrRollback();  // ends the read
    return read;
}

Status findImpossibleCountsOfYear(db::Transaction& tr, const std::string& year,
                                  std::map<std::string, std::vector<ImpossibleCount>>& out) {
    out.clear();
    std::vector<ImpossibleCount> all;
    Status found = findImpossibleCounts(tr, year, {}, all);
    for (auto& c : all) out[c.school.substr(0, 4)].push_back(std::move(c));
    return found;
}

struct CountsAhead::Reader {
    std::unique_ptr<db::Transaction> tr;
    std::string year;
    std::vector<std::string> districts;
    std::vector<const CountTable*> tables;
    std::mutex mutex;
    std::condition_variable ready;
    std::map<std::string, std::vector<ImpossibleCount>> found;
    size_t read = 0;    // the districts read, in their order
    std::string error;  // why the reader stopped short
    bool stop = false;
    std::thread thread;

    void run() {
        for (const std::string& district : districts) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stop) break;
            }
            std::vector<ImpossibleCount> odd;
            Status s = readCounts(*tr, tables, year, district, odd);
            std::lock_guard<std::mutex> lock(mutex);
            if (!s.ok()) {
                error = s.error();
                break;
            }
            found[district] = std::move(odd);
            ++read;
            ready.notify_all();
        }
        tr->rollback();  // ends the read: nothing was written
        tr->disconnect();
        std::lock_guard<std::mutex> lock(mutex);
        if (read < districts.size() && error.empty()) error = "the reading stopped";
        ready.notify_all();
    }
};

CountsAhead::CountsAhead(std::unique_ptr<Reader> reader) : reader_(std::move(reader)) {}

std::unique_ptr<CountsAhead> CountsAhead::start(db::Transaction& tr, const std::string& year,
                                                std::vector<std::string> districts) {
    const bool pg = tr.backend() == db::BackendKind::PostgreSQL;
    if (districts.empty() || (!pg && tr.databaseFile().empty())) return nullptr;
    auto r = std::make_unique<Reader>();
    r->tr = std::make_unique<db::Transaction>();
    if (r->tr->connect(tr.connectParams()) != 0) return nullptr;
    db::Transaction& t = *r->tr;
    if (pg) {
        // Every statement of a transaction of this connection reads the census as its first one.
        if (t.executeImmediate("SET default_transaction_isolation = 'repeatable read'") != 0 || t.commit() != 0)
            return nullptr;
    } else {
        // Without the log a reader's lock would hold up the run's commits for the whole read.
        std::optional<std::string> mode;
        if (t.selectInto("PRAGMA journal_mode", {}, {&mode}) != 0 || !mode || text::lower(*mode) != "wal")
            return nullptr;
    }
    // The transaction's first read: from here on it sees the census as it stands now, whatever
    // the run writes after.
    std::optional<std::int64_t> one;
    if (t.selectInto(pg ? "SELECT 1" : "SELECT COUNT(*) FROM sqlite_master", {}, {&one}) != 0) return nullptr;
    r->tables = presentTables(t);
    r->year = year;
    r->districts = std::move(districts);
    Reader* reader = r.get();
    r->thread = std::thread([reader] { reader->run(); });
    return std::unique_ptr<CountsAhead>(new CountsAhead(std::move(r)));
}

CountsAhead::~CountsAhead() {
    {
        std::lock_guard<std::mutex> lock(reader_->mutex);
        reader_->stop = true;
    }
    reader_->thread.join();
}

Status CountsAhead::take(const std::string& district, std::vector<ImpossibleCount>& out) {
    Reader& r = *reader_;
    const auto at = std::find(r.districts.begin(), r.districts.end(), district);
    if (at == r.districts.end()) return Status::failure("the district " + district + " was not read ahead");
    const size_t needed = static_cast<size_t>(at - r.districts.begin()) + 1;
    std::unique_lock<std::mutex> lock(r.mutex);
    r.ready.wait(lock, [&] { return r.read >= needed || !r.error.empty(); });
    const auto it = r.found.find(district);
    if (it == r.found.end())
        return Status::failure(r.error.empty() ? "the counts of the district " + district + " were taken" : r.error);
    out = std::move(it->second);
    r.found.erase(it);
    return Status::success();
}

std::string describe(const ImpossibleCount& c) { return c.school + " " + c.table + "." + c.column + " = " + c.value; }

std::string countOrNull(const std::string& column) {
    return "CASE WHEN " + impossible(column) + " THEN NULL ELSE " + column + " END";
}

bool isPurge(const std::string& function) {
    const std::string f = text::lower(function);
    for (const char* purge : {"f_sch_byschstatus1", "f_sch_bycat67", "f_sch_byclosedstatus_2k6"})
        if (f == purge) return true;
    return false;
}

std::optional<std::vector<std::string>> censusWrites(const std::string& function) {
    const std::string f = text::lower(function);
    // The purges delete schools from the census.
    if (isPurge(f)) return std::nullopt;
    // The examination and repeater data are copied, and their views built, from the census as it
    // stands (as the compilation runs them); so are the other views and tables made by name.
    for (const BuilderRow& r : builderRows())
        if (r.set == BuilderSet::AnaExam && f == text::lower(r.builder)) return std::nullopt;
    if (f.rfind("f_create_", 0) == 0 || f.rfind("wf_view", 0) == 0) return std::nullopt;
    // The base table builders rebuild the school totals.
    if (f == "f_sch_anarepbymcr_2012" || f == "f_sch_anarepbymcr_2k6")
        return std::vector<std::string>{"KARVO_TotEnrolment"};
    return std::vector<std::string>{};
}

Status CountGuard::on(const std::vector<std::string>& kept) {
    const auto same = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        return a.size() == b.size() && std::all_of(a.begin(), a.end(), [&](const std::string& n) { return named(b, n); });
    };
    if (on_ && same(kept, kept_)) return Status::success();
    // The views of tables now kept go; the views in place stay.
    std::vector<std::pair<std::string, std::string>> stay;
    bool dropped = false;
    for (auto& v : views_) {
        if (named(kept, v.first)) {
            (void)tr_.executeImmediate(tr_.dialect().dropViewIfExists(v.first));
            dropped = true;
        } else {
            stay.push_back(std::move(v));
        }
    }
    views_ = std::move(stay);
    const db::Dialect& d = tr_.dialect();
    const bool pg = d.backend() == db::BackendKind::PostgreSQL;
    // The table itself, past the view that takes its name: SQLite's main database, or the
    // server's schema of this connection.
    std::string qualifier = "main.";
    if (pg) {
        std::optional<std::string> schema;
        if (tr_.selectInto("SELECT current_schema()", {}, {&schema}) != 0 || !schema) {
            Status failed = Status::failure("the schema of the census cannot be read: " + tr_.SQLErrText);
            tr_.commitOrRollback();
            return failed;
        }
        qualifier = "\"" + *schema + "\".";
    }
    bool created = false;
    for (const CountTable& t : countTables()) {
        if (written(t.def->name) || named(kept, t.def->name) ||
            std::any_of(views_.begin(), views_.end(), [&](const auto& v) { return v.first == t.def->name; }))
            continue;
        if (!db::tableExists(tr_, t.def->name)) continue;
        db::ResultSet cols;
        if (tr_.query("SELECT * FROM " + t.def->name + " WHERE 1 = 0", {}, cols) != 0) continue;
        std::string select;
        for (const auto& c : cols.columns) {
            const bool count = std::any_of(t.counts.begin(), t.counts.end(),
                                           [&](const std::string& n) { return text::lower(n) == text::lower(c); });
            select += (select.empty() ? "" : ", ") +
                      (count ? countOrNull(c) + " AS " + c : c);
        }
        const std::string table = pg ? text::lower(t.def->name) : t.def->name;
        std::string view = d.createOrReplaceView(t.def->name, "SELECT " + select + " FROM " + qualifier + table, true);
        if (tr_.executeImmediate(view) != 0) {
            Status failed = Status::failure("the counts of " + t.def->name + " cannot be guarded: " + tr_.SQLErrText);
            off();
            return failed;
        }
        views_.emplace_back(t.def->name, std::move(view));
        created = true;
    }
    kept_ = kept;
    on_ = true;
    // A statement prepared before the views (none of the builders' are) would still read the
    // tables on a server that keeps its plans; a plan over a view that goes is made again.
    if (created || dropped) tr_.commitOrRollback();
    return Status::success();
}

void CountGuard::off() {
    kept_.clear();
    on_ = false;
    if (views_.empty()) return;
    for (const auto& v : views_)
        (void)tr_.executeImmediate(tr_.dialect().dropViewIfExists(v.first));  // a view of this session only
    views_.clear();
    tr_.commitOrRollback();
}

}  // namespace tavo::compile
