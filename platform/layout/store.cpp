/*
 * Holds a report's rows in primary, filtered and deleted buffers, fills them from a query and
 * evaluates the layout's expressions against them. Retrieval checks and binds the arguments, reads
 * the rows, then filters and sorts them; with a sink attached, the rows may go straight out
 * instead of being kept. An expression sees one row through StoreScope, which resolves names to
 * columns, computed fields or arguments, while totals and group ranges are cached beside the rows.
 * Changes to the row data run under a RowsChanged guard that drops those caches. Edits mark a
 * row's status and keep its original values, from which update() builds its SQL. Rows and group
 * levels count from 1.
 */
#include "platform/layout/store.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <yaml-cpp/yaml.h>

#include "platform/db/dialect.h"
#include "platform/db/text.h"
#include "platform/layout/format.h"
#include "platform/layout/selection.h"
#include "platform/layout/sorted_runs.h"
#include "platform/runtime/registry.h"

namespace tavo::layout {

// A list becomes its values joined by bare commas, unquoted: 3, 5 and 8 give "3,5,8", and an empty
// list gives an empty text.
std::string ArgValue::toString() const {
    if (!list) return value.toString();
    std::string s;
    for (size_t i = 0; i < list->size(); ++i) s += (i ? "," : "") + (*list)[i].toString();
    return s;
}

namespace {

// Whatever a function does to the rows, the group ranges and aggregates worked out from them go
// when it returns.
struct RowsChanged {
    // A reference to the store's own pointer, not a copy: the destructor acts on the buffers the
    // store holds at that moment.
    const std::shared_ptr<RowBuffers>& rows;
    // Being a destructor, it also runs on early returns and exceptions, so no path out of a
    // function can leave stale totals behind. Nested guards just drop the caches again.
    ~RowsChanged() { rows->changed(); }
};

// The keys of a sort's criteria ("name [A|D], ..."), lower case.
struct SortKeyName {
    std::string name;
    bool desc;
};

// Parses without checking names or directions; setSort() does that for criteria set by a caller.
// "Name D, id" gives name descending, then id ascending.
std::vector<SortKeyName> sortKeys(const std::string& s) {
    std::vector<SortKeyName> keys;
    size_t start = 0;
    // With <= the piece after a trailing comma is still visited. The last piece sets start to size
    // + 1, which ends the loop.
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        if (comma == std::string::npos) comma = s.size();
        std::string part = s.substr(start, comma - start);
        std::string n, dir;
        {
            size_t i = 0;
            while (i < part.size() && std::isspace(static_cast<unsigned char>(part[i]))) ++i;
            size_t j = i;
            while (j < part.size() && !std::isspace(static_cast<unsigned char>(part[j]))) ++j;
            n = part.substr(i, j - i);
            while (j < part.size() && std::isspace(static_cast<unsigned char>(part[j]))) ++j;
            // Just the first letter counts, and anything but d means ascending. With no direction,
            // j is the end of the part and substr gives an empty text.
            dir = text::lower(part.substr(j, 1));
        }
        // Blank pieces are skipped, so "a,,b" gives two keys and an empty criteria none.
        if (!n.empty()) keys.push_back({text::lower(n), dir == "d"});
        start = comma + 1;
    }
    return keys;
}

}  // namespace

// One atomic counter serves the whole process, so no two calls get the same number, whichever
// thread or buffer asks. The first number is 1, which leaves 0 for KeptFields that hold nothing
// yet.
std::uint64_t RowBuffers::nextGeneration() {
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

namespace {

// The computed fields of the row last evaluated on this thread, with what they were evaluated for.
struct KeptFields {
    std::uint64_t generation = 0;
    const Layout* layout = nullptr;
    long long row = 0, page = 0, pages = 0;
    int level = 0;
    std::shared_ptr<FieldValues> fields;
};
// One entry per thread is enough to let the cells of a row, evaluated one after another through
// separate scopes, share their computed fields. Being thread-local, it needs no lock.
thread_local KeptFields tKept;

// How many computed fields and aggregates this thread's evaluations stand in, one within the
// other. A layout's loader bounds how deep its expressions go through its fields; this is the
// bound of any other road (a group by a field that needs the groups, a layout made in code).
thread_local int tDepth = 0;

// Counts a level for as long as it lives. When the constructor throws it has not yet counted, and
// the destructor of an object that was never built does not run, so the count stays balanced.
struct Deeper {
    explicit Deeper(const std::string& name) {
        if (tDepth >= kMaxEvaluationDepth)
            throw rt::RuntimeFailure("computed fields and totals nested too deeply (more than " +
                                     std::to_string(kMaxEvaluationDepth) + ") at " + name);
        ++tDepth;
    }
    ~Deeper() { --tDepth; }
    Deeper(const Deeper&) = delete;
    Deeper& operator=(const Deeper&) = delete;
};

}  // namespace

// Gives the computed-field values of this scope's row, on first use either taking over the set
// kept on the thread or starting an empty one. A kept set fits only if generation, layout, row,
// level, page and page count all agree, since a field's expression may read any of them.
FieldValues& StoreScope::fields() const {
    if (fields_) return *fields_;
    const Layout* l = s_.layout_.get();
    const size_t n = l ? l->computed.size() : 0;
    const std::uint64_t generation = s_.rows_->generation;
    // Scopes made for a total neither use nor replace the kept set. Otherwise a total over 1,000
    // rows would push out the values of the row being shown.
    if (!ofAggregate_ && tKept.fields && tKept.generation == generation && tKept.layout == l && tKept.row == row_ &&
        tKept.level == level_ && tKept.page == page_ && tKept.pages == pages_ && tKept.fields->values.size() == n) {
        fields_ = tKept.fields;
        return *fields_;
    }
    // Shared ownership keeps this set alive for the scope even if a nested evaluation puts another
    // row's set into tKept.
    fields_ = std::make_shared<FieldValues>();
    fields_->values.resize(n);
    fields_->state.assign(n, FieldValues::State::Unknown);
    // Kept while still empty: later scopes of the same row hold the same object and so see each
    // field as it becomes known.
    if (!ofAggregate_) tKept = KeptFields{generation, l, row_, page_, pages_, level_, fields_};
    return *fields_;
}

// Looks a name up as a result column, then a computed field, then an argument, so a column hides
// an argument of the same name. Names are compared exactly, so callers pass them in lower case.
// False means the name is unknown; a known name without a value gives true and null.
bool StoreScope::lookup(const std::string& n, Value& out) const {
    const Layout* l = s_.layout_.get();
    if (!l) return false;
    const int ci = s_.nameIndex(n);
    if (ci >= 0) {
        // A row outside 1 to rowCount() gives null rather than an error, so an expression can be
        // evaluated where there is no row, as with row 0 or an empty report.
        out = row_ >= 1 && row_ <= s_.rowCount()
                  ? s_.rows_->primary[static_cast<size_t>(row_ - 1)].values[static_cast<size_t>(ci)]
                  : Value();
        return true;
    }
    if (const Computed* c = l->findComputed(n)) {
        FieldValues& f = fields();
        // findComputed() points into the computed vector, so the distance from its start is the
        // field's index, the same one used in state and values.
        const auto i = static_cast<size_t>(c - l->computed.data());
        if (f.state[i] == FieldValues::State::Known) {
            out = f.values[i];
            return true;
        }
        // A field met again while it is being worked out depends on itself: if a reads b and b
        // reads a, the second lookup of a finds Working, because the inner scope shares this set.
        // A loop through a total gets a new set for each row in forEachRow() and is stopped by
        // Deeper's limit instead.
        if (f.state[i] == FieldValues::State::Working)
            throw rt::RuntimeFailure("computed field " + n +
                                     " refers to itself (through the fields, totals or groups it reads)");
        const Deeper deeper(n);
        f.state[i] = FieldValues::State::Working;
        // The fields it reads are of the same row: they are kept with its own.
        StoreScope inner(s_, row_, level_, page_, pages_);
        inner.fields_ = fields_;
        try {
            f.values[i] = c->expr.evaluate(inner);
        } catch (...) {
            // Put back to Unknown so that the next lookup evaluates the field again and reports
            // the real error, not a false reference to itself.
            f.state[i] = FieldValues::State::Unknown;
            throw;
        }
        f.state[i] = FieldValues::State::Known;
        out = f.values[i];
        return true;
    }
    const int ai = l->argumentIndex(n);
    if (ai >= 0) {
        const auto& args = s_.args_;
        // Fewer arguments than the layout declares is no error here: a missing one reads as null.
        out = static_cast<size_t>(ai) < args.size() ? args[static_cast<size_t>(ai)].value : Value();
        // An expression has no list value, so a list argument is seen as its comma-joined text.
        if (static_cast<size_t>(ai) < args.size() && args[static_cast<size_t>(ai)].isList())
            out = Value(args[static_cast<size_t>(ai)].toString());
        return true;
    }
    return false;
}

long long StoreScope::rowCount() const { return s_.rowCount(); }

// Works out which rows a total covers. Group takes the level given, All takes level 0, and the
// remaining case takes the level the scope stands in; level 0, or a scope without a row, means all
// rows. With groups 1-4 and 5-10 at level 1, row 6 gives 5 and 10. False means the row belongs to
// no group.
bool StoreScope::rangeOf(AggRange range, int group, long long& first, long long& last, int& level) const {
    first = 1;
    last = s_.rowCount();
    level = range == AggRange::Group ? group : range == AggRange::All ? 0 : level_;
    if (level > 0 && row_ >= 1) {
        const auto* g = s_.groupOf(level, row_);
        if (!g) return false;
        first = g->first;
        last = g->second;
    }
    return true;
}

// Evaluates e once for each row of the range, in row order, and hands over each result, nulls
// included; what a null does to the total is up to the sink. Without a range the sink is not
// called at all.
void StoreScope::forEachRow(AggRange range, int group, const NodePtr& e,
                            const std::function<void(const Value&)>& sink) const {
    long long first, last;
    int level;
    if (!rangeOf(range, group, first, last, level)) return;
    // Counts one level for the whole total, not one per row, so long reports do not reach the
    // limit by their length.
    const Deeper deeper("a total");
    for (long long r = first; r <= last; ++r) {
        StoreScope inner(s_, r, level_, page_, pages_);
        // Keeps this row's fields out of the thread's kept set, which belongs to the row the total
        // was asked for.
        inner.ofAggregate_ = true;
        sink(evaluateNode(*e, inner));
    }
}

// Returns a total from the cache or computes and stores it. The key is the expression node's
// address with the first and last row, so the 500 rows of one group ask for its sum and it is
// worked out once. Level and page are in the key because the summed expression can depend on them.
Value StoreScope::aggregate(const Node& n, AggRange range, int group, const std::function<Value()>& compute) const {
    long long first, last;
    int level;
    // Without a range there is no key to store under, so the result for no rows is computed each
    // time.
    if (!rangeOf(range, group, first, last, level)) return compute();
    const RowBuffers::AggregateKey key{&n, first, last, level_, page_};
    RowBuffers& rows = *s_.rows_;
    {
        const std::lock_guard<std::mutex> lock(*rows.cacheMutex);
        if (const auto it = rows.aggregates.find(key); it != rows.aggregates.end()) return it->second;
    }
    // Computed without the lock: the sum of a computed field may ask for other aggregates.
    Value v = compute();
    const std::lock_guard<std::mutex> lock(*rows.cacheMutex);
    // Another thread may have stored the same total meanwhile; emplace then leaves its entry, and
    // v, worked out from the same rows, is returned.
    rows.aggregates.emplace(key, v);
    return v;
}

// A clock set on the store replaces the real time, so expressions that ask for it get that fixed
// text.
std::string StoreScope::now() const { return s_.clock_.empty() ? EvalScope::now() : s_.clock_; }

// Gives the 0-based index into Row::values, or -1. The comparison is exact, so the name must
// already be lower case; of two columns with one name the first is found.
int DataStore::nameIndex(const std::string& lowerName) const {
    if (!layout_) return -1;
    const auto& cols = layout_->columns;
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name == lowerName) return static_cast<int>(i);
    return -1;
}

// Loads a layout by name. The rows are dropped before anything is checked, so a failed load leaves
// the store without its former rows. An empty name clears the layout and counts as success.
bool DataStore::setDataObject(const std::string& name) {
    reset();
    if (name.empty()) {
        layout_.reset();
        dataObject_.clear();
        savedReport_ = false;
        return true;
    }
    if (!registry_) {
        fail("no layout registry to find " + name);
        return false;
    }
    try {
        setLayout(loadLayoutByName(*registry_, name));
        // Written after setLayout(), which sets the name found inside the layout; the name asked
        // for takes its place.
        dataObject_ = name;
        return true;
    } catch (const LayoutError& e) {
        // A layout that cannot be loaded also removes the former one, so later calls report a
        // missing layout instead of working with the wrong one.
        layout_.reset();
        dataObject_.clear();
        fail(e.what());
        return false;
    }
}

// Takes over a layout and starts with no rows. Sort and filter are copied into the store, so
// setSort() and setFilter() leave the layout's own criteria as they were. The arguments are not
// touched here.
void DataStore::setLayout(Layout l) {
    reset();
    // A new object each time: the layout's address is part of the keys for kept fields and group
    // ranges, and of what tells one store's groups from another's on shared rows.
    layout_ = std::make_shared<Layout>(std::move(l));
    dataObject_ = layout_->name;
    sortSpec_ = layout_->sort;
    filter_ = layout_->filter;
    preview_ = false;
    zoom_ = 100;
    // loadSaved() has to set this flag after calling setLayout(), since it is cleared here.
    savedReport_ = false;
}

// Drops rows, drop-down texts and the streamed count but keeps layout, sort, filter and arguments.
// The buffers are emptied in place, so a store that shares them through shareData() loses its rows
// too.
void DataStore::reset() {
    const RowsChanged changed{rows_};
    dropDowns_.clear();
    streamed_ = 0;
    rows_->primary.clear();
    rows_->filtered.clear();
    rows_->deleted.clear();
    current_ = 0;
}

// Reads a whole text as a number or gives nothing. The form is checked by hand first, because
// strtod alone would also take leading blanks, hex, "inf" and "nan". "12.50" gives 12.5, "1e3" the
// whole number 1000, and "5." and ".5" are accepted; ".", "1e" and "5 kg" are refused.
std::optional<Value> parseNumberArgument(const std::string& s) {
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        return i - from;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // At least one digit is needed, before or after the point, so a lone sign or point is no
    // number.
    if (mantissa == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    const double d = std::strtod(s.c_str(), nullptr);
    // "1e999" overflows to infinity and is refused. Up to 1e15 a double holds whole numbers
    // exactly (the limit is 2^53, about 9.007e15), so the conversion to long long below is in
    // range and loses nothing.
    if (!std::isfinite(d) || std::fabs(d) > 1e15) return std::nullopt;
    if (d == std::trunc(d)) return Value(static_cast<long long>(d));
    return Value(d);
}

namespace {

// A retrieval only reads. On PostgreSQL a layout's selection could hold a data-modifying statement
// (WITH d AS (DELETE ...) SELECT ...): it runs in a read-only stretch of the transaction (a
// savepoint, read-only until it is rolled back to), so the server refuses such a statement and
// the transaction goes on as before. SQLite allows no such statement in a query.
int queryReadOnly(db::Transaction& tran, const std::function<int()>& query) {
    // Other backends run the query directly, without the savepoint.
    if (tran.backend() != db::BackendKind::PostgreSQL) return query();
    db::StatementGroup readOnly(tran);
    if (tran.executeImmediate("SET TRANSACTION READ ONLY") != 0) return -1;
    // The plan made for the arguments given, on every run: the server otherwise keeps, from a
    // statement's sixth run on, one plan for any arguments, and a selection's optional choices
    // ("(:mgt IS NULL OR ...)") make that one several times slower (a drop-rate report of 20,000
    // schools 0.44 s against 0.06 s). Undone with the read-only mode.
    if (tran.executeImmediate("SET LOCAL plan_cache_mode = force_custom_plan") != 0) return -1;
    const int rc = query();
    // The read-only mode goes with the savepoint. A query's failure stays the error, with the
    // undo's after it when the savepoint could not be rolled back to.
    return readOnly.undoKeepingResult() ? rc : -1;
}

}  // namespace

// Runs the layout's selection with the arguments given. Returns the number of rows, or -1 with the
// reason passed to fail(). Checks after the reset leave the store empty when they fail, so old
// rows are never shown under new arguments.
long long DataStore::retrieve(const ArgValues& args) {
    // Stands before the reset, so a refused retrieval leaves the saved rows in place.
    if (savedReport_ && layout_) {
        // A report file's query is text from outside the program: it shows its saved rows only.
        fail("the report " + layout_->name +
             " was read from a report file: it shows its saved rows and is not retrieved");
        return -1;
    }
    const RowsChanged changed{rows_};
    reset();
    error_.clear();
    if (!layout_) {
        fail("no layout is set");
        return -1;
    }
    if (!tran_ || !tran_->isConnected()) {
        fail("the report has no connected transaction");
        return -1;
    }
    const Layout& l = *layout_;
    std::string problem;
    // The converted values go to args_, which is also where expressions look up arguments, so the
    // query and the report's texts use the same ones.
    if (!coerceArguments(l, args, args_, problem)) {
        fail(problem);
        return -1;
    }
    // A composite without a selection of its own keeps its arguments for its nested reports.
    if (l.style == Style::Composite && l.sql.empty()) return 0;
    BoundSelection selection;
    if (!bindSelection(l, args_, selection, problem)) {
        fail(problem);
        return -1;
    }
    return load(selection);
}

// Reads the bound selection's rows, then filters and sorts what was kept. Returns the row count or
// -1.
long long DataStore::load(const BoundSelection& selection) {
    const Layout& l = *layout_;
    // The counts must match because the rest of the code uses a column's place in the layout as
    // its index into the row's values. Six layout columns over a selection of five would read past
    // the row's end. A grid without columns has nothing to compare.
    const int read = readRows(selection.sql, selection.binds, true, [&](const std::vector<std::string>& columns) {
        if (l.style == Style::Grid && l.columns.empty()) return true;
        if (columns.size() == l.columns.size()) return true;
        fail("the selection of " + l.name + " returns " + std::to_string(columns.size()) + " columns, the layout has " +
             std::to_string(l.columns.size()));
        return false;
    });
    if (read != 0) return -1;
    // Streamed rows have already gone to the sink in their final order and are not in the buffers,
    // so there is nothing to filter or sort. A stream of no rows goes on below and returns 0.
    if (streamed_ > 0) return streamed_;
    if (applyFilterAndSort() != 1) return -1;
    current_ = rowCount() > 0 ? 1 : 0;
    return rowCount();
}

// Runs a query and puts its rows into the primary buffer, or passes them to the sink. The columns
// callback decides from the result's column names whether the rows are accepted, and sets its own
// message when they are not. Returns 0, or -1 after fail().
int DataStore::readRows(const std::string& sql, const db::Values& binds, bool readOnly,
                        const std::function<bool(const std::vector<std::string>&)>& columns) {
    // Set when a callback stopped the reading and has already reported why, so that failed() does
    // not replace that message with the transaction's text.
    bool refused = false;
    auto failed = [&] {
        if (!refused) fail(tran_->SQLErrText.empty() ? "the retrieval failed" : tran_->SQLErrText);
        return -1;
    };
    // The objects made on first use that the selection reads are made before its read-only stretch.
    tran_->makeNamed(sql);
    if (!sink_) {
        db::ResultSet rs;
        const auto query = [&] { return tran_->query(sql, binds, rs, rowProgress_); };
        if ((readOnly ? queryReadOnly(*tran_, query) : query()) != 0) return failed();
        // Asked before any row is stored: for a grid made from the result this call sets the
        // layout, which empties the buffers.
        if (!columns(rs.columns)) return -1;
        rows_->primary.reserve(rs.rows.size());
        for (auto& r : rs.rows) {
            Row row;
            row.values = std::move(r);
            rows_->primary.push_back(std::move(row));
        }
        return 0;
    }
    // With a sink the rows go to it as they are read, unless the layout needs them all first: a
    // filter, or a sort by a computed field, keeps them, filtered and sorted as always. A sort by
    // columns sorts them in runs of bounded size, spilled to a temporary file, and hands them to
    // the sink merged once the query has read the last.
    std::unique_ptr<SortedRuns> runs;
    if (!sortSpec_.empty() && layout_) {
        std::vector<SortedRuns::Key> keys;
        for (const auto& k : sortKeys(sortSpec_))
            if (const int ci = nameIndex(k.name); ci >= 0) keys.push_back({static_cast<size_t>(ci), k.desc});
        // Runs are used when every criterion is a result column. For "name, total" with total
        // computed, one key of two is found, runs stays empty and the rows are kept for sort(),
        // which can evaluate total.
        if (!keys.empty() && keys.size() == sortKeys(sortSpec_).size())
            runs = std::make_unique<SortedRuns>(std::move(keys), sortRunBytes_);
    }
    // A filter rules out streaming because it may hold totals, which need all rows before the
    // first can be judged.
    const bool mayStream = filter_.empty() && (sortSpec_.empty() || runs);
    // The drop-down codes a save shows as texts are read before the query: while its rows come
    // the connection is busy with them (PostgreSQL sends them on the one connection as it reads).
    if (mayStream && layout_)  // a grid made from the result gets its layout, without code tables, later
        for (const auto& [column, table] : layout_->codeTables)
            if (!table.layout.empty()) (void)dropDownCodes(column, table);
    bool streaming = false;
    db::RowStream each;
    each.columns = [&](const std::vector<std::string>& names) {
        if (!columns(names)) {
            refused = true;
            return false;
        }
        if (!mayStream) return true;
        // The sink can decline by answering false. The rows are then kept in the primary buffer,
        // and load() filters and sorts them as it does without a sink.
        streaming = sink_->begin(*this);
        return true;
    };
    each.row = [&](db::Values& r) {
        // Rows going into runs are not counted yet; they count as streamed when drain() hands them
        // to the sink.
        if (streaming && runs) {
            if (runs->add(std::move(r))) return true;
            fail(runs->problem());
            refused = true;
            return false;
        }
        if (streaming) {
            ++streamed_;
            return sink_->row(*this, r);
        }
        Row row;
        row.values = std::move(r);
        rows_->primary.push_back(std::move(row));
        return true;
    };
    const auto query = [&] { return tran_->queryEach(sql, binds, each, rowProgress_); };
    // refused is tested as well, so a refusal by a callback counts as a failure whatever the query
    // call returned.
    if ((readOnly ? queryReadOnly(*tran_, query) : query()) != 0 || refused) return failed();
    // Runs after the query has ended, since the smallest row may be the last one read. The count
    // goes up as each row is handed over.
    if (streaming && runs && !runs->drain([&](db::Values& r) {
            ++streamed_;
            return sink_->row(*this, r);
        })) {
        // drain() also answers false when the sink stops it; then the runs have no problem to
        // report and the general failure text is used.
        if (runs->problem().empty()) return failed();
        fail(runs->problem());
        return -1;
    }
    return 0;
}

// Judges all rows anew and sorts those that pass. Rows put aside by an earlier filter are brought
// back first, so a looser filter regains them. Returns 1, or what sort() returns.
int DataStore::applyFilterAndSort() {
    const RowsChanged changed{rows_};
    if (!filter_.empty()) {
        auto& p = rows_->primary;
        for (auto& r : rows_->filtered) p.push_back(std::move(r));
        rows_->filtered.clear();
        // The rows brought back change every total, so what was worked out without them must go
        // before the filter is evaluated.
        rows_->changed();
        std::vector<Row> keep;
        std::vector<char> pass(p.size());
        // All rows are judged before any is moved, because a filter may compare a row with a total
        // over the others. With results 1,0,1,1,0, rows 1, 3 and 4 stay primary and rows 2 and 5
        // become filtered.
        for (size_t i = 0; i < p.size(); ++i) pass[i] = truthy(evaluate(filter_, static_cast<long long>(i) + 1));
        for (size_t i = 0; i < p.size(); ++i) (pass[i] ? keep : rows_->filtered).push_back(std::move(p[i]));
        p = std::move(keep);
        // The sort reads the rows as they stand now, not what was worked out for those before.
        rows_->changed();
    }
    return sortSpec_.empty() ? 1 : sort();
}

// Used by the reading functions, which throw for a bad row; the editing functions instead return a
// failure or ignore it.
void DataStore::checkRow(long long r) const {
    if (r < 1 || r > rowCount()) throw rt::RuntimeFailure("row " + std::to_string(r) + " does not exist");
}

long long DataStore::rowCount() const { return static_cast<long long>(rows_->primary.size()); }
long long DataStore::filteredCount() const { return static_cast<long long>(rows_->filtered.size()); }
long long DataStore::deletedCount() const { return static_cast<long long>(rows_->deleted.size()); }
int DataStore::columnCount() const { return layout_ ? static_cast<int>(layout_->columns.size()) : 0; }

// The reference points into the primary buffer and holds until rows are added, removed or
// reordered.
const Row& DataStore::row(long long r) const {
    checkRow(r);
    return rows_->primary[r - 1];
}

// Goes through StoreScope, so the name may be a computed field or an argument as well as a column.
// The scope is at group level 0: totals of the current level cover all rows.
Value DataStore::getItem(long long r, const std::string& name) const {
    checkRow(r);
    StoreScope scope(*this, r, 0);
    Value v;
    if (!scope.lookup(text::lower(name), v)) throw rt::RuntimeFailure("no column named " + name);
    return v;
}

// Takes a 1-based column number and reads the stored value directly; computed fields have no
// number here.
Value DataStore::getItem(long long r, int column) const {
    checkRow(r);
    if (column < 1 || column > columnCount()) throw rt::RuntimeFailure("no column " + std::to_string(column));
    return rows_->primary[r - 1].values[column - 1];
}

std::string DataStore::getItemText(long long r, const std::string& name) const {
    const std::string n = text::lower(name);
    return valueText(n, getItem(r, n));
}

// Finds the text shown for a value: the column's fixed codes, then its drop-down layout, then the
// column's or computed field's format. A code without a text falls through to the format, so it
// stays visible. Needs a layout to be set.
std::string DataStore::valueText(const std::string& n, const Value& v) const {
    if (auto it = layout_->codeTables.find(n); it != layout_->codeTables.end()) {
        // Compared as text, so the number 1 matches a code written as "1". A null matches no code,
        // not even an empty one.
        for (const auto& [code, text] : it->second.values)
            if (!v.isNull() && code.toString() == v.toString()) return text;
        if (!it->second.layout.empty() && !v.isNull()) {
            const auto& codes = dropDownCodes(n, it->second);
            if (auto c = codes.find(v.toString()); c != codes.end()) return c->second;
        }
    }
    const int ci = nameIndex(n);
    if (ci >= 0) return formatValue(v, layout_->columns[ci].format);
    if (const Computed* c = layout_->findComputed(n)) return formatValue(v, c->format);
    return v.toString();
}

// Gives the code-to-text map of a column, retrieving its layout on first use. The lock is held
// during that retrieval, so a second thread waits instead of querying too. The returned reference
// stays good when other columns are added, as std::map does not move its entries, but not across
// reset().
const std::map<std::string, std::string>& DataStore::dropDownCodes(const std::string& column,
                                                                   const CodeTable& table) const {
    const std::lock_guard<std::mutex> lock(*dropDownsMutex_);
    // The entry is made before loading, so a drop-down that fails or is empty leaves an empty map
    // and is not queried again for each cell; reset() allows another try.
    auto [it, fresh] = dropDowns_.try_emplace(column);
    if (!fresh) return it->second;
    // A drop-down layout is retrieved once, on the bound transaction, without arguments.
    DataStore dd(registry_);
    if (!registry_ || !tran_ || !dd.setDataObject(table.layout)) return it->second;
    dd.setTransObject(tran_);
    if (dd.retrieve({}) <= 0) return it->second;
    const int data = dd.nameIndex(table.dataColumn), display = dd.nameIndex(table.displayColumn);
    if (data < 0 || display < 0) return it->second;
    // emplace keeps the first entry, so when a code occurs twice its first text is shown.
    for (long long r = 1; r <= dd.rowCount(); ++r)
        it->second.emplace(dd.row(r).values[data].toString(), dd.row(r).values[display].toString());
    return it->second;
}

// Changes one value of a row in memory; the table is written by update(). Returns -1 and leaves
// the row as it was when the row or column does not exist or the new key is refused.
int DataStore::setItem(long long r, const std::string& column, const Value& v) {
    const RowsChanged changed{rows_};
    const int ci = nameIndex(text::lower(column));
    if (r < 1 || r > rowCount() || ci < 0) {
        fail("no row " + std::to_string(r) + " or column " + column);
        return -1;
    }
    if (const std::string why = keyRefusal(r, ci, v); !why.empty()) {
        fail(why);
        return -1;
    }
    Row& row = rows_->primary[r - 1];
    // The values as retrieved are saved at the first change only. If key 7 becomes 8 and then 9,
    // original still holds 7, which is what update() must look for in the table. A New row stays
    // New, having nothing in the table to compare with.
    if (row.status == RowStatus::NotModified) {
        row.original = row.values;
        row.status = RowStatus::Modified;
    }
    row.values[ci] = v;
    return 1;
}

// Adds a row of nulls before the given row, or at the end when that number is outside the rows.
// Returns the new row's number: before 2, it becomes row 2 and the old row 2 becomes 3.
long long DataStore::insertRow(long long before) {
    const RowsChanged changed{rows_};
    if (!layout_) return -1;
    Row row;
    row.values.assign(layout_->columns.size(), Value());
    row.status = RowStatus::New;
    auto& p = rows_->primary;
    if (before < 1 || before > rowCount()) {
        p.push_back(std::move(row));
        return rowCount();
    }
    p.insert(p.begin() + (before - 1), std::move(row));
    return before;
}

// Moves a row to the deleted buffer, where update() finds it. The rows after it move up by one.
int DataStore::deleteRow(long long r) {
    const RowsChanged changed{rows_};
    if (r < 1 || r > rowCount()) {
        fail("no row " + std::to_string(r));
        return -1;
    }
    auto& p = rows_->primary;
    Row row = std::move(p[r - 1]);
    p.erase(p.begin() + (r - 1));
    // A New row was never in the table, so it is dropped outright and no DELETE is sent for it.
    if (row.status != RowStatus::New) rows_->deleted.push_back(std::move(row));
    // The current row keeps its number unless that is past the end: deleting the last of 5 makes
    // it 4, and deleting the only row makes it 0.
    if (current_ > rowCount()) current_ = rowCount();
    return 1;
}

int DataStore::setRow(long long r) {
    if (r < 1 || r > rowCount()) return -1;
    current_ = r;
    return 1;
}

// Row 0 stands for all primary rows; any other number outside the rows is ignored.
void DataStore::selectRow(long long r, bool on) {
    if (r == 0) {
        for (auto& row : rows_->primary) row.selected = on;
    } else if (r >= 1 && r <= rowCount()) {
        rows_->primary[r - 1].selected = on;
    }
}

bool DataStore::isSelected(long long r) const { return r >= 1 && r <= rowCount() && rows_->primary[r - 1].selected; }

// Only checks and stores the criteria; the rows keep their order until sort(), filter() or a
// retrieval applies them. On failure the former criteria stay.
int DataStore::setSort(const std::string& criteria) {
    // Checks the criteria: "name [A|D], ..." with known names.
    std::string s = criteria;
    size_t start = 0;
    while (start <= s.size()) {
        size_t comma = s.find(',', start);
        if (comma == std::string::npos) comma = s.size();
        std::string part = s.substr(start, comma - start);
        std::vector<std::string> words;
        std::string w;
        // The added blank ends the last word, so it needs no handling after the loop.
        for (char c : part + " ") {
            if (std::isspace(static_cast<unsigned char>(c))) {
                if (!w.empty()) words.push_back(w), w.clear();
            } else {
                w += c;
            }
        }
        if (!words.empty()) {
            const std::string dir = words.size() > 1 ? text::lower(words[1]) : "a";
            const std::string n = text::lower(words[0]);
            // The direction must be exactly a or d, in either case: "name desc" is refused.
            // Computed fields are allowed as keys, arguments are not.
            if (words.size() > 2 || (dir != "a" && dir != "d") || !layout_ ||
                (nameIndex(n) < 0 && !layout_->findComputed(n))) {
                fail("cannot sort by \"" + part + "\"");
                return -1;
            }
        }
        start = comma + 1;
    }
    sortSpec_ = criteria;
    return 1;
}

// Sorts the primary rows by the stored criteria, keeping the order of equal rows. With no keys the
// order stays as it is.
int DataStore::sort() {
    const RowsChanged changed{rows_};
    if (!layout_) {
        fail("there is no layout to sort the rows of");
        return -1;
    }
    const std::vector<SortKeyName> keys = sortKeys(sortSpec_);
    const long long n = rowCount();
    // The key values are read once per row beforehand. Evaluating computed fields during the
    // comparisons would repeat the work many times, and an error thrown there would come in the
    // middle of the sort.
    std::vector<std::vector<Value>> vals(static_cast<size_t>(n));
    for (long long r = 1; r <= n; ++r)
        for (const auto& k : keys) vals[r - 1].push_back(getItem(r, k.name));
    std::vector<size_t> order(static_cast<size_t>(n));
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts row indices rather than rows, so whole rows are moved just once afterwards. The first
    // differing key decides; a descending key reverses the test, which puts nulls last.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const int c = compareSortValues(vals[a][k], vals[b][k]);
            if (c != 0) return keys[k].desc ? c > 0 : c < 0;
        }
        return false;
    });
    std::vector<Row> sorted;
    sorted.reserve(order.size());
    // An order of 2,0,1 puts the third row first. Each index occurs once, so no row is moved from
    // twice.
    for (size_t i : order) sorted.push_back(std::move(rows_->primary[i]));
    rows_->primary = std::move(sorted);
    return 1;
}

// Parses the filter and checks its names without applying it; filter() or a retrieval does that.
// Arguments are allowed here, unlike in setSort(). On failure the former filter stays, and an
// empty text removes it.
int DataStore::setFilter(const std::string& text) {
    if (text.empty()) {
        filter_ = {};
        return 1;
    }
    try {
        Expression e = Expression::parse(text);
        for (const auto& n : e.names()) {
            if (!layout_ || (nameIndex(n) < 0 && !layout_->findComputed(n) && layout_->argumentIndex(n) < 0)) {
                fail("unknown name '" + n + "' in the filter");
                return -1;
            }
        }
        filter_ = std::move(e);
        return 1;
    } catch (const ExprError& e) {
        fail(std::string("filter: ") + e.what());
        return -1;
    }
}

// Applies the current filter and sort to the rows already retrieved and goes to the first row, or
// 0 if none is left.
int DataStore::filter() {
    const RowsChanged changed{rows_};
    auto& p = rows_->primary;
    // Done here too because applyFilterAndSort() brings rows back only when there is a filter;
    // without this, removing the filter would leave them hidden.
    for (auto& r : rows_->filtered) p.push_back(std::move(r));
    rows_->filtered.clear();
    rows_->changed();
    const int rc = applyFilterAndSort();
    current_ = rowCount() > 0 ? 1 : 0;
    return rc;
}

// Writes the changes as DELETE, UPDATE and INSERT statements on the bound transaction, stopping at
// the first failure with -1. It neither commits nor rolls back: statements already run stay in the
// transaction for the caller to decide on, and the rows keep their status.
int DataStore::update() {
    const RowsChanged changed{rows_};
    if (!layout_ || !layout_->update) {
        fail("the layout " + (layout_ ? layout_->name : std::string()) + " has no update table");
        return -1;
    }
    if (!tran_ || !tran_->isConnected()) {
        fail("the report has no connected transaction");
        return -1;
    }
    const UpdateTable& u = *layout_->update;
    const auto& cols = layout_->columns;
    // The names go into the statements: only plain names (the loader refuses others already).
    bool plain = db::Dialect::checkIdentifier(u.table).has_value();
    for (const auto* names : {&u.keys, &u.columns})
        for (const auto& n : *names) plain = plain && db::Dialect::checkIdentifier(n);
    for (const auto& c : cols) plain = plain && db::Dialect::checkIdentifier(c.name);
    if (!plain) {
        fail("the update table of " + layout_->name + " or one of its columns is not a plain name");
        return -1;
    }
    // An empty list of update columns means that all columns may be written.
    auto updatable = [&](const std::string& c) {
        return u.columns.empty() || std::find(u.columns.begin(), u.columns.end(), c) != u.columns.end();
    };
    // A key that is null matches the row whose key is null.
    std::vector<std::string> keyText;  // the key of the statement that failed, for its message
    // Builds the WHERE part and appends its values to binds, so it must be called after the SET
    // values have been pushed. For keys school and year with 7 and null it gives " WHERE school =
    // ? AND year IS NULL" and binds 7; "= NULL" would match no row.
    auto where = [&](const db::Values& vals, db::Values& binds) {
        std::string w;
        keyText.clear();
        for (const auto& k : u.keys) {
            const db::Value& v = vals[nameIndex(k)];
            keyText.push_back(k + " " + (v.isNull() ? std::string("(empty)") : v.toString()));
            w += (w.empty() ? " WHERE " : " AND ") + k + (v.isNull() ? " IS NULL" : " = ?");
            if (!v.isNull()) binds.push_back(v);
        }
        return w;
    };
    auto run = [&](const std::string& sql, const db::Values& binds) {
        if (tran_->execute(sql, binds) != 0) {
            fail(tran_->SQLErrText);
            return false;
        }
        return true;
    };
    // A changed or deleted row must still be there under the key it was retrieved with: one that
    // another session changed or removed meanwhile is not written over (or lost) in silence.
    auto runOne = [&](const std::string& sql, const db::Values& binds) {
        if (!run(sql, binds)) return false;
        if (tran_->SQLNRows != 1) {
            std::string key;
            for (size_t i = 0; i < keyText.size(); ++i) key += (i ? ", " : "") + keyText[i];
            fail("the row with " + key + " is no longer in " + u.table + " as it was retrieved (" +
                 std::to_string(tran_->SQLNRows) + " rows): it was changed or removed by another session");
            return false;
        }
        return true;
    };
    // Deletions go first, so that a new or changed row can take a key they free. A row changed
    // before it was deleted is looked up by its original key, the one the table still has.
    for (const auto& row : rows_->deleted) {
        db::Values binds;
        const std::string sql =
            "DELETE FROM " + u.table + where(row.status == RowStatus::Modified ? row.original : row.values, binds);
        if (!runOne(sql, binds)) return -1;
    }
    for (auto* buf : {&rows_->primary, &rows_->filtered}) {
        for (const auto& row : *buf) {
            db::Values binds;
            if (row.status == RowStatus::Modified) {
                std::string set;
                for (size_t i = 0; i < cols.size(); ++i) {
                    // Sets just the columns that differ from the retrieved values, so another
                    // session's change to a column not touched here is not overwritten.
                    if (!updatable(cols[i].name) || row.values[i] == row.original[i]) continue;
                    set += (set.empty() ? "" : ", ") + cols[i].name + " = ?";
                    binds.push_back(row.values[i]);
                }
                // A row changed and then set back to its old values has nothing to write, and an
                // UPDATE without a SET list would be invalid.
                if (set.empty()) continue;
                const std::string sql = "UPDATE " + u.table + " SET " + set + where(row.original, binds);
                if (!runOne(sql, binds)) return -1;
            } else if (row.status == RowStatus::New) {
                std::string names, marks;
                for (size_t i = 0; i < cols.size(); ++i) {
                    // Key columns are inserted even when they are not in the update list, because
                    // the row could not be found again without them. names, marks and binds grow
                    // together, one entry per column.
                    if (!updatable(cols[i].name) &&
                        std::find(u.keys.begin(), u.keys.end(), cols[i].name) == u.keys.end())
                        continue;
                    names += (names.empty() ? "" : ", ") + cols[i].name;
                    marks += marks.empty() ? "?" : ", ?";
                    binds.push_back(row.values[i]);
                }
                if (!run("INSERT INTO " + u.table + " (" + names + ") VALUES (" + marks + ")", binds)) return -1;
            }
        }
    }
    // Reached only when all statements succeeded: from here the rows count as unchanged, and the
    // deleted ones are forgotten.
    resetUpdate();
    return 1;
}

// Tells why a key column may not take the value v, or gives an empty text when it may. It looks at
// the cheap cases first: not a key column, the row's own key, other rows in memory, rows about to
// be deleted, and last the table itself. The caller has already checked the row and column.
std::string DataStore::keyRefusal(long long r, int ci, const Value& v) const {
    if (!layout_ || !layout_->update) return {};
    const UpdateTable& u = *layout_->update;
    const auto& cols = layout_->columns;
    if (std::find(u.keys.begin(), u.keys.end(), cols[ci].name) == u.keys.end()) return {};
    if (v.isNull()) return "the key column " + cols[ci].name + " cannot be empty";
    std::vector<int> keyIdx;
    for (const auto& k : u.keys) keyIdx.push_back(nameIndex(k));
    const Row& row = rows_->primary[r - 1];
    db::Values key;
    // The whole key as it would be after the change: for keys school and year at 7 and 2023,
    // setting year to 2024 checks 7 and 2024.
    for (int k : keyIdx) key.push_back(k == ci ? v : row.values[k]);
    const auto keyOf = [&](const db::Values& vals) {
        db::Values out;
        for (int k : keyIdx) out.push_back(vals[k]);
        return out;
    };
    // Back to the row's own key: nothing to check.
    if (keyOf(row.status == RowStatus::Modified ? row.original : row.values) == key) return {};
    std::string text;
    for (size_t i = 0; i < keyIdx.size(); ++i)
        text += (i ? ", " : "") + u.keys[i] + " " + (key[i].isNull() ? std::string("(empty)") : key[i].toString());
    const std::string refusal = "another row already has " + text + ": a key cannot be changed into a key that exists";
    // Filtered rows count too, since update() writes them as well and they would collide in the
    // table.
    for (const auto* buf : {&rows_->primary, &rows_->filtered})
        for (const Row& other : *buf)
            if (&other != &row && keyOf(other.values) == key) return refusal;
    // Without a connection the rows in memory are all that can be compared.
    if (!tran_ || !tran_->isConnected()) return {};
    // A row of the table with that key, unless it is one this store deletes before it writes.
    for (const Row& gone : rows_->deleted)
        if (keyOf(gone.status == RowStatus::Modified ? gone.original : gone.values) == key) return {};
    // The names become part of the statement text, where they cannot be bound as values, so they
    // have to be plain identifiers.
    bool plain = db::Dialect::checkIdentifier(u.table).has_value();
    for (const auto& k : u.keys) plain = plain && db::Dialect::checkIdentifier(k);
    if (!plain) return "the update table of " + layout_->name + " or one of its keys is not a plain name";
    std::string where;
    db::Values binds;
    for (size_t i = 0; i < u.keys.size(); ++i) {
        where += (where.empty() ? " WHERE " : " AND ") + u.keys[i] + (key[i].isNull() ? " IS NULL" : " = ?");
        if (!key[i].isNull()) binds.push_back(key[i]);
    }
    std::optional<std::int64_t> n;
    if (tran_->selectInto("SELECT COUNT(*) FROM " + u.table + where, binds, {&n}) != 0)
        return "the key could not be checked: " + tran_->SQLErrText;
    return n.value_or(0) > 0 ? refusal : std::string();
}

// Follows what update() would write: a Modified row whose values are back to the original does not
// count, while a New row does even if it is still blank.
bool DataStore::hasChanges() const {
    if (!rows_->deleted.empty()) return true;
    for (const auto* buf : {&rows_->primary, &rows_->filtered})
        for (const Row& row : *buf)
            if (row.status == RowStatus::New || (row.status == RowStatus::Modified && row.values != row.original))
                return true;
    return false;
}

// Makes the present values the new starting point without writing anything. A later change saves
// its original values afresh.
void DataStore::resetUpdate() {
    const RowsChanged changed{rows_};
    rows_->deleted.clear();
    for (auto* buf : {&rows_->primary, &rows_->filtered})
        for (auto& row : *buf) {
            row.status = RowStatus::NotModified;
            row.original.clear();
        }
}

namespace {

// Splits "a.b = 'x y' c.d = 3" into (property, value) pairs.
bool splitAssignments(const std::string& s, std::vector<std::pair<std::string, std::string>>& out) {
    // A value in quotes may hold blanks and equal signs, and ~ takes the next character literally:
    // 'it~'s' gives it's. An unquoted value ends at the first blank.
    size_t i = 0;
    while (true) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i >= s.size()) return true;
        const size_t eq = s.find('=', i);
        // Text left over without an equal sign makes the whole list unreadable, as in "a = 1 b".
        if (eq == std::string::npos) return false;
        std::string prop = text::trimSpace(s.substr(i, eq - i));
        i = eq + 1;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        std::string val;
        if (i < s.size() && (s[i] == '\'' || s[i] == '"')) {
            const char q = s[i++];
            while (i < s.size() && s[i] != q) {
                if (s[i] == '~' && i + 1 < s.size()) ++i;
                val += s[i++];
            }
            // The text ended before the closing quote.
            if (i >= s.size()) return false;
            ++i;
        } else {
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) val += s[i++];
        }
        if (prop.empty() || prop.find(' ') != std::string::npos) return false;
        out.emplace_back(prop, val);
    }
}

}  // namespace

// Wraps a value so that splitAssignments() reads it back unchanged: quotes and tildes get a ~
// before them, and it's becomes 'it~'s'.
std::string DataStore::quoted(const std::string& v) {
    std::string out = "'";
    for (char c : v) {
        if (c == '\'' || c == '~') out += '~';
        out += c;
    }
    return out + "'";
}

// Applies "property = value" pairs from left to right. The text is split completely before
// anything changes, but a bad property stops the loop there and leaves the earlier ones applied.
// Property names ignore case; a text value keeps its own.
Status DataStore::modify(const std::string& what) {
    std::vector<std::pair<std::string, std::string>> list;
    if (!splitAssignments(what, list) || list.empty()) return Status::failure("Modify: cannot read \"" + what + "\"");
    for (const auto& [prop, val] : list) {
        const std::string p = text::lower(prop);
        const std::string v = text::lower(val);
        if (p == "layout.print.preview") {
            if (v != "yes" && v != "no") return Status::failure("Modify: Layout.Print.Preview takes Yes or No");
            preview_ = v == "yes";
            continue;
        }
        if (p == "layout.print.preview.zoom") {
            char* end = nullptr;
            const long z = std::strtol(val.c_str(), &end, 10);
            // *end is not zero when anything follows the digits, so "80%" is refused.
            if (val.empty() || *end || z < 1 || z > 1000) return Status::failure("Modify: bad zoom \"" + val + "\"");
            zoom_ = static_cast<int>(z);
            continue;
        }
        // Splits at the last dot, so an object's name may contain dots itself: "a.b.text" is the
        // text of object "a.b".
        const size_t dot = p.rfind('.');
        Object* o = layout_ && dot != std::string::npos ? layout_->findObject(p.substr(0, dot)) : nullptr;
        if (!o) return Status::failure("Modify: unknown object or property \"" + prop + "\"");
        const std::string attr = p.substr(dot + 1);
        if (attr == "text") {
            o->text = val;
        } else if (attr == "width") {
            char* end = nullptr;
            const long w = std::strtol(val.c_str(), &end, 10);
            if (val.empty() || *end || w < 0) return Status::failure("Modify: bad width \"" + val + "\"");
            o->width = static_cast<int>(w);
        } else if (attr == "visible") {
            if (v != "0" && v != "1") return Status::failure("Modify: Visible takes 0 or 1");
            // Visible is an expression in the layout, so 0 or 1 is parsed into a constant one,
            // replacing any condition the object had.
            o->visible = Expression::parse(v);
        } else {
            return Status::failure("Modify: unsupported property \"" + prop + "\"");
        }
    }
    return Status::success();
}

// The reading side of modify(), with the same property names. An unknown object or property is
// answered with "!" rather than an error.
std::string DataStore::describe(const std::string& what) const {
    const std::string p = text::lower(text::trimSpace(what));
    if (p == "layout.print.preview") return preview_ ? "yes" : "no";
    if (p == "layout.print.preview.zoom") return std::to_string(zoom_);
    if (p == "layout.table.select") return getSQLSelect();
    const size_t dot = p.rfind('.');
    const Object* o = layout_ && dot != std::string::npos ? layout_->findObject(p.substr(0, dot)) : nullptr;
    if (!o) return "!";
    const std::string attr = p.substr(dot + 1);
    if (attr == "text") return o->text;
    if (attr == "width") return std::to_string(o->width);
    // An object without a condition is shown, which is what 1 means.
    if (attr == "visible") return o->visible.empty() ? "1" : o->visible.text();
    return "!";
}

// Makes the other store use this store's buffers, so a change through either is seen by both.
// Arguments and current row are copied once and then go their own ways. The column counts must
// agree because values are found by index.
int DataStore::shareData(DataStore& other) {
    if (!layout_ || !other.layout_ || other.layout_->columns.size() != layout_->columns.size()) {
        fail("the two layouts do not have the same columns");
        return -1;
    }
    other.rows_ = rows_;
    other.args_ = args_;
    other.current_ = current_;
    return 1;
}

// Replaces the shared buffers with a copy of them, so this store keeps the rows it shows and its
// later edits stay its own.
void DataStore::shareDataOff() { rows_ = std::make_shared<RowBuffers>(*rows_); }

// Builds a new scope per call; computed fields are still reused between calls for the same row
// through the set kept on the thread.
Value DataStore::evaluate(const Expression& e, long long r, int groupLevel) const {
    StoreScope scope(*this, r, groupLevel);
    return e.evaluate(scope);
}

// Gives the first and last row of each group at a level, in row order. Groups are runs of
// neighbouring equal rows, so the rows must be sorted by the group columns: values A, A, B, A give
// 1-2, 3-3 and 4-4. An unknown level gives no ranges.
const GroupRanges& DataStore::groupRanges(int level) const {
    static const GroupRanges none;
    if (!layout_ || level < 1 || level > static_cast<int>(layout_->groups.size())) return none;
    // The layout is part of the key because stores that share rows may have layouts with different
    // groups.
    const auto key = std::make_pair(static_cast<const void*>(layout_.get()), level);
    {
        const std::lock_guard<std::mutex> lock(*rows_->cacheMutex);
        if (const auto it = rows_->groups.find(key); it != rows_->groups.end()) return it->second;
    }
    // Worked out without the lock (a computed field's value may need an aggregate); a thread that
    // worked them out at the same time finds the same ranges. A group by a computed field that
    // needs the ranges being worked out (a total over the group) has none.
    thread_local std::vector<std::pair<const RowBuffers*, int>> working;
    const std::pair<const RowBuffers*, int> mine{rows_.get(), level};
    if (std::find(working.begin(), working.end(), mine) != working.end())
        throw rt::RuntimeFailure("group " + std::to_string(level) + " of " + layout_->name +
                                 " is by a computed field that needs the group's own rows");
    working.push_back(mine);
    // Takes the entry off again even when a computed field throws; otherwise the next call on this
    // thread would be refused as a cycle.
    struct Done {
        std::vector<std::pair<const RowBuffers*, int>>& working;
        ~Done() { working.pop_back(); }
    } done{working};
    GroupRanges out;
    // A group breaks when any of its own columns or those of an outer group change.
    std::vector<int> by;  // result columns by index; a computed field (-1) by name
    std::vector<std::string> names;
    // Inner levels include the columns of the outer ones: with groups by region and then school,
    // the same school name in two regions makes two groups.
    for (int g = 0; g < level; ++g)
        for (const auto& b : layout_->groups[static_cast<size_t>(g)].by) by.push_back(nameIndex(b)), names.push_back(b);
    const auto& rows = rows_->primary;
    const long long n = rowCount();
    long long start = 1;
    // Goes one past the last row so that the final group is closed like the others. Without rows
    // the loop does not run and there are no groups.
    for (long long r = 2; r <= n + 1; ++r) {
        bool brk = r > n;
        for (size_t k = 0; !brk && k < by.size(); ++k) {
            if (by[k] < 0) {
                brk = !(getItem(r, names[k]) == getItem(r - 1, names[k]));
                continue;
            }
            const auto c = static_cast<size_t>(by[k]);
            brk = !(rows[static_cast<size_t>(r - 1)].values[c] == rows[static_cast<size_t>(r - 2)].values[c]);
        }
        if (brk) {
            out.emplace_back(start, r - 1);
            start = r;
        }
    }
    const std::lock_guard<std::mutex> lock(*rows_->cacheMutex);
    // Keeps the ranges another thread may have stored first. The reference points into the cache
    // and holds until the rows change.
    return rows_->groups.try_emplace(key, std::move(out)).first->second;
}

// Finds the first group that starts after the row and steps back one. With 1-4 and 5-10, row 6
// finds the end of the list and steps back to 5-10. A row before the first group or after the last
// gives null.
const std::pair<long long, long long>* DataStore::groupOf(int level, long long row) const {
    const GroupRanges& g = groupRanges(level);
    auto it = std::upper_bound(g.begin(), g.end(), row, [](long long r, const auto& p) { return r < p.first; });
    if (it == g.begin()) return nullptr;
    --it;
    return row <= it->second ? &*it : nullptr;
}

// Gives the text an object shows for a row. Other kinds of object, and a column without a row,
// give an empty text.
std::string DataStore::objectText(const Object& o, long long r, int groupLevel) const {
    switch (o.kind) {
        case ObjectKind::Text:
            return displayText(o.text);
        case ObjectKind::Column:
            if (r < 1 || r > rowCount()) return {};
            // A format on the object itself takes precedence over the column's code texts and
            // format, so such an object shows the formatted code rather than its text.
            if (!o.format.empty()) return formatValue(getItem(r, o.column), o.format);
            return getItemText(r, o.column);
        case ObjectKind::Compute:
            return formatValue(evaluate(o.expr, r, groupLevel), o.format);
        default:
            return {};
    }
}

bool DataStore::objectVisible(const Object& o, long long r) const {
    return o.visible.empty() || truthy(evaluate(o.visible, r));
}

// Runs a given SELECT and shows its result in a grid layout generated from the column names.
// Unlike load(), it applies no filter or sort afterwards and runs the query without the read-only
// stretch.
bool DataStore::createFromSelect(const std::string& sql, const std::string& name, const std::string& heading) {
    const RowsChanged changed{rows_};
    reset();
    if (!tran_ || !tran_->isConnected()) {
        fail("no connected transaction");
        return false;
    }
    // The layout can be made only once the column names are known, and must be in place before the
    // first row is stored; the callback comes at that moment.
    const int read = readRows(sql, {}, false, [&](const std::vector<std::string>& columns) {
        return makeGridLayout(sql, name, heading, columns);
    });
    if (read != 0) return false;
    current_ = rowCount() > 0 ? 1 : 0;
    return true;
}

bool DataStore::makeGridLayout(const std::string& sql, const std::string& name, const std::string& heading,
                               const std::vector<std::string>& columns) {
    // The generated layout is written as a layout file, so a report file can carry it.
    YAML::Emitter y;
    y << YAML::BeginMap << YAML::Key << "name" << YAML::Value << name << YAML::Key << "style" << YAML::Value << "grid"
      << YAML::Key << "sql" << YAML::Value << YAML::Literal << sql << YAML::Key << "columns" << YAML::Value
      << YAML::BeginSeq;
    for (const auto& c : columns)
        y << YAML::Flow << YAML::BeginMap << YAML::Key << "name" << YAML::Value << text::lower(c) << YAML::Key
          << "label" << YAML::Value << c << YAML::EndMap;
    // One grid column per result column, its heading over it; a column selected twice gets a
    // cell name of its own ("id", "name", "id_3").
    std::vector<std::string> cells;
    // Detail cells and headings refer to each other by these names, so two cells must not share
    // one.
    for (size_t i = 0; i < columns.size(); ++i) {
        std::string cell = text::lower(columns[i]);
        if (std::find(cells.begin(), cells.end(), cell) != cells.end()) cell += "_" + std::to_string(i + 1);
        cells.push_back(cell);
    }
    y << YAML::EndSeq << YAML::Key << "grid" << YAML::Value << YAML::Flow << YAML::BeginSeq;
    for (const auto& c : cells) y << c;
    y << YAML::EndSeq << YAML::Key << "bands" << YAML::Value << YAML::BeginMap << YAML::Key << "header" << YAML::Value
      << YAML::BeginSeq;
    const int headingLine = heading.empty() ? 0 : 1;
    if (!heading.empty())
        y << YAML::Flow << YAML::BeginMap << YAML::Key << "text" << YAML::Value << heading << YAML::Key << "name"
          << YAML::Value << "grid_heading" << YAML::EndMap;
    for (size_t i = 0; i < columns.size(); ++i)
        y << YAML::Flow << YAML::BeginMap << YAML::Key << "text" << YAML::Value << columns[i] << YAML::Key << "over"
          << YAML::Value << cells[i] << YAML::Key << "row" << YAML::Value << headingLine << YAML::EndMap;
    y << YAML::EndSeq << YAML::Key << "detail" << YAML::Value << YAML::BeginSeq;
    for (size_t i = 0; i < columns.size(); ++i)
        y << YAML::Flow << YAML::BeginMap << YAML::Key << "column" << YAML::Value << text::lower(columns[i])
          << YAML::Key << "name" << YAML::Value << cells[i] << YAML::EndMap;
    y << YAML::EndSeq << YAML::EndMap << YAML::EndMap;
    Layout l;
    try {
        // Read by the layout parser before setLayout() is called, so a result that makes no valid
        // layout leaves the store's present one in place.
        l = parseLayout(y.c_str(), "<grid " + name + ">");
    } catch (const LayoutError& e) {
        fail(e.what());
        return false;
    }
    setLayout(std::move(l));
    return true;
}

// Fills the store with the rows of a saved report, in the order given and without a query, filter
// or sort. setLayout() has to come first: it empties the buffers and clears savedReport_, the flag
// that makes retrieve() refuse.
void DataStore::loadSaved(Layout l, ArgValues args, std::vector<db::Values> rows) {
    const RowsChanged changed{rows_};
    setLayout(std::move(l));
    savedReport_ = true;
    args_ = std::move(args);
    for (auto& r : rows) {
        Row row;
        row.values = std::move(r);
        rows_->primary.push_back(std::move(row));
    }
    current_ = rowCount() > 0 ? 1 : 0;
}

}  // namespace tavo::layout
