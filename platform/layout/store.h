#pragma once
// The data store behind a report control: a layout, a bound transaction, the retrieved rows
// (primary, filtered and deleted buffers, shareable with a second store), sort, filter, edits
// and their update through the layout's update table. No display: a renderer walks the layout's
// bands and asks the store for values per row and per group.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/defaulted_move.h"
#include "platform/db/status.h"
#include "platform/db/transaction.h"
#include "platform/layout/layout.h"

namespace tavo::rt {
class Registry;
}

namespace tavo::layout {

// A retrieval argument: one value, or a list for an argument used as `IN (:Name)`.
struct ArgValue {
    ArgValue() = default;
    ArgValue(Value v) : value(std::move(v)) {}
    ArgValue(int v) : value(v) {}
    ArgValue(const char* v) : value(v) {}
    ArgValue(std::string v) : value(std::move(v)) {}
    ArgValue(std::vector<Value> l) : list(std::move(l)) {}
    ArgValue(const ArgValue&) = default;
    ArgValue& operator=(const ArgValue&) = default;
    ArgValue& operator=(ArgValue&&) noexcept = default;
    TAVO_DEFAULTED_MOVE_CONSTRUCTOR(ArgValue)
    Value value;
    std::optional<std::vector<Value>> list;
    bool isList() const { return list.has_value(); }
    std::string toString() const;  // "1,2,3" for a list
};
using ArgValues = std::vector<ArgValue>;

// A number argument written as text: decimal digits with an optional sign, decimal point and
// exponent, of at most 1e15 in size (an integer when it has no fraction). Anything else (nan, inf,
// hexadecimal, 1e300, blanks) is nullopt. Every number read from a command line or a report
// argument goes through this one function.
std::optional<Value> parseNumberArgument(const std::string& text);

struct BoundSelection;

enum class RowStatus { NotModified, Modified, New };

struct Row {
    db::Values values;
    db::Values original;
    RowStatus status = RowStatus::NotModified;
    bool selected = false;
};

using GroupRanges = std::vector<std::pair<long long, long long>>;

// A mutex that a copy does not share: what it guards is copied under the original's lock, and
// the copy guards its own.
struct CacheMutex {
    CacheMutex() = default;
    CacheMutex(const CacheMutex&) {}
    CacheMutex& operator=(const CacheMutex&) { return *this; }
    std::mutex& operator*() const { return m; }
    mutable std::mutex m;
};

// The rows of a store (shared by stores that share their data), with what is worked out from
// them once: the group ranges of each level and the aggregates already computed. Any change of
// the rows drops both. The rows are only read while pages are painted, on several threads at
// once; the two caches are filled then, so they are read and filled under their mutex (an entry,
// once in, stays where it is until the rows change).
struct RowBuffers {
    RowBuffers() = default;
    RowBuffers(const RowBuffers& o) : primary(o.primary), filtered(o.filtered), deleted(o.deleted) {
        const std::lock_guard<std::mutex> lock(*o.cacheMutex);
        groups = o.groups;
        aggregates = o.aggregates;
    }
    RowBuffers& operator=(const RowBuffers&) = delete;
    std::vector<Row> primary, filtered, deleted;
    struct AggregateKey {
        const void* node;
        long long first, last;
        int level;
        long long page;
        auto operator<=>(const AggregateKey&) const = default;
    };
    CacheMutex cacheMutex;
    mutable std::map<std::pair<const void*, int>, GroupRanges> groups;  // by layout and level
    mutable std::map<AggregateKey, db::Value> aggregates;
    // Which rows these are: no other buffers, nor these once changed, are ever numbered the same
    // (what was worked out for rows of another number is of other rows).
    std::atomic<std::uint64_t> generation{nextGeneration()};
    void changed() {
        const std::lock_guard<std::mutex> lock(*cacheMutex);
        groups.clear();
        aggregates.clear();
        generation = nextGeneration();
    }
    static std::uint64_t nextGeneration();
};

class DataStore;

// Where a store that no window shows sends its rows while a retrieval reads them (a save written
// as the rows come), instead of keeping them: memory then does not grow with the rows.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Once the layout and the arguments of a retrieval are set, before its first row: false when
    // the rows must be kept after all (the store then keeps them, as without a sink).
    virtual bool begin(const DataStore& store) = 0;
    // Each row as it is read, in the order of the retrieval; false stops the reading (a write
    // that failed: the sink keeps its problem).
    virtual bool row(const DataStore& store, const db::Values& values) = 0;
};

class DataStore {
public:
    explicit DataStore(const rt::Registry* registry = nullptr) : registry_(registry) {}

    // The layout by name ("" = none). False, with lastError(), when it cannot be found or read.
    bool setDataObject(const std::string& name);
    void setLayout(Layout layout);
    const Layout* layout() const { return layout_.get(); }
    const std::string& dataObject() const { return dataObject_; }

    void setTransObject(db::Transaction* t) { tran_ = t; }
    // Told how many rows a retrieval (or a grid's creation) has read so far, while it reads them.
    void setRowProgress(db::RowProgress progress) { rowProgress_ = std::move(progress); }
    db::Transaction* transObject() const { return tran_; }
    const rt::Registry* registry() const { return registry_; }
    // Rows retrieved, 0 for none, -1 on failure (the database's text in lastError()). The store
    // is emptied first. Arguments beyond those declared are ignored; missing ones are null.
    [[nodiscard]] long long retrieve(const ArgValues& args = {});
    const std::string& lastError() const { return error_; }
    const ArgValues& arguments() const { return args_; }
    // The retrievals and grid creations from now on hand their rows to sink (null: none) instead
    // of keeping them, where nothing needs them all first: a layout without a filter or a sort.
    // Such a retrieval answers the rows it read; the store then holds none (rowCount() 0).
    void streamRowsTo(RowSink* sink) { sink_ = sink; }
    // A layout sorted by its columns streams as well: its rows are sorted in runs of about this
    // many bytes, each run past the first waiting in a temporary file, and handed to the sink
    // merged, in the order sort() gives, once the query has read the last.
    void setSortRunBytes(size_t bytes) { sortRunBytes_ = bytes; }
    // The rows the last retrieval or grid creation handed to the sink; 0 when it kept them.
    long long streamedRows() const { return streamed_; }
    // The rows the last retrieval or grid creation read, kept or handed to the sink.
    long long retrievedRows() const { return rowCount() + streamed_; }
    void reset();  // no rows

    long long rowCount() const;
    long long filteredCount() const;
    long long deletedCount() const;
    int columnCount() const;
    // Values by 1-based row, by column name, computed field name or 1-based column number.
    Value getItem(long long row, const std::string& name) const;
    Value getItem(long long row, int column) const;
    // The text a column or computed field shows: code-table text, else the display format.
    std::string getItemText(long long row, const std::string& name) const;
    // The same for a value of the column or computed field named (lower case).
    std::string valueText(const std::string& lowerName, const Value& v) const;
    // 1 or -1. In a layout with an update table a key column may not be emptied, nor changed into
    // a key that another row of the store, or a row of the table on the bound transaction, holds
    // (a row this store has deleted frees its key): -1, and lastError() says which key.
    int setItem(long long row, const std::string& column, const Value& v);
    long long insertRow(long long before);  // 0 = at the end; the new row's number
    int deleteRow(long long row);           // 1 or -1
    const Row& row(long long r) const;

    long long getRow() const { return current_; }
    int setRow(long long r);
    void selectRow(long long r, bool on);  // 0 = every row
    bool isSelected(long long r) const;

    // Sorting and filtering with expressions. Set* returns 1 or -1 (lastError()).
    [[nodiscard]] int setSort(const std::string& criteria);
    [[nodiscard]] int sort();
    [[nodiscard]] int setFilter(const std::string& expr);
    [[nodiscard]] int filter();

    // Writes the changes through the update table on the bound transaction; no commit. 1 or -1.
    [[nodiscard]] int update();
    void resetUpdate();
    // Whether an update would write anything: a deleted row, a new row, or a changed value.
    bool hasChanges() const;

    // A failure says what cannot be changed. Understood: "Layout.Print.Preview = Yes|No",
    // "Layout.Print.Preview.Zoom = N", "<object>.Text = '...'", "<object>.Width = N",
    // "<object>.Visible = 0|1" (several, separated by blanks).
    Status modify(const std::string& what);
    // A value quoted for a Modify string: '~' escapes the quote and itself.
    static std::string quoted(const std::string& v);
    // The same properties, and "Layout.Table.Select"; "!" for anything else.
    std::string describe(const std::string& what) const;
    std::string getSQLSelect() const { return layout_ ? layout_->sql : std::string(); }
    bool printPreview() const { return preview_; }
    int zoom() const { return zoom_; }

    // Shares this store's rows with other (which keeps its own layout). 1 or -1.
    int shareData(DataStore& other);
    void shareDataOff();

    // Evaluates an expression for a row (0 = no row). groupLevel > 0 makes plain aggregates
    // run over that group of the row; 0 over every row.
    Value evaluate(const Expression& e, long long row, int groupLevel = 0) const;
    // Rows of each group of a level, as [first, last] 1-based pairs, worked out once for the rows
    // as they stand.
    const GroupRanges& groupRanges(int level) const;
    // The group of a level that holds a row; null when none.
    const std::pair<long long, long long>* groupOf(int level, long long row) const;
    // The text an object shows in a row: texts with "&&" undone, columns and computed values
    // formatted.
    std::string objectText(const Object& o, long long row, int groupLevel = 0) const;
    bool objectVisible(const Object& o, long long row) const;

    // A generated grid layout over a SELECT (columns as the database returns them, duplicate
    // names kept). Returns false with lastError() on failure.
    // `heading`, when given, stands over the column headings of every page (what the grid is of).
    bool createFromSelect(const std::string& sql, const std::string& name = "grid", const std::string& heading = "");

    // Loads a saved report (layout, arguments, rows) without a database. Its rows are all it
    // shows: retrieve() refuses to run a query that came from a file.
    void loadSaved(Layout layout, ArgValues args, std::vector<db::Values> rows);
    bool holdsSavedReport() const { return savedReport_; }

    // Clock for Today()/Now() ("" = the system clock).
    void setClock(std::string now) { clock_ = std::move(now); }
    const std::string& clock() const { return clock_; }
    int nameIndex(const std::string& lowerName) const;  // column index, -1 when none

private:
    friend class StoreScope;
    // The filter, then the sort: 1, or -1 when the sort fails (lastError()).
    int applyFilterAndSort();
    // The retrieval's query run and its rows taken in: as retrieve() answers.
    long long load(const BoundSelection& selection);
    // Reads a query's rows: kept in the primary buffer, or handed to the sink when it takes them.
    // `columns` sees the result's column names before the first row (false: stop, failed). 0, or
    // -1 with lastError().
    // The generated grid layout of createFromSelect over the result's columns; false with
    // lastError() when it cannot be made.
    bool makeGridLayout(const std::string& sql, const std::string& name, const std::string& heading,
                        const std::vector<std::string>& columns);
    int readRows(const std::string& sql, const db::Values& binds, bool readOnly,
                 const std::function<bool(const std::vector<std::string>&)>& columns);
    void fail(const std::string& e) { error_ = e; }
    void checkRow(long long r) const;
    // Why a row's key column may not take a value ("" when it may).
    std::string keyRefusal(long long r, int column, const Value& v) const;
    const std::map<std::string, std::string>& dropDownCodes(const std::string& column, const CodeTable& t) const;

    const rt::Registry* registry_ = nullptr;
    std::shared_ptr<Layout> layout_;
    std::string dataObject_;
    db::Transaction* tran_ = nullptr;
    db::RowProgress rowProgress_;
    RowSink* sink_ = nullptr;
    size_t sortRunBytes_ = size_t{4} << 20;
    long long streamed_ = 0;
    std::shared_ptr<RowBuffers> rows_ = std::make_shared<RowBuffers>();
    ArgValues args_;
    std::string error_;
    std::string sortSpec_;
    Expression filter_;
    long long current_ = 0;
    bool preview_ = false;
    bool savedReport_ = false;  // the layout and rows came from a report file
    int zoom_ = 100;
    std::string clock_;
    CacheMutex dropDownsMutex_;
    mutable std::map<std::string, std::map<std::string, std::string>> dropDowns_;  // column -> code -> text
};

// The values of one row's computed fields, as evaluations of that row work them out: each field
// is evaluated once for a row, level and page, however many expressions read it.
struct FieldValues {
    enum class State : char { Unknown, Working, Known };
    std::vector<Value> values;
    std::vector<State> state;
};

// What an expression sees for one row of a store: its columns, computed fields and arguments,
// aggregates over its group (a group level of 0: over every row), and the page numbers a
// renderer gives it. Aggregates are kept in the store's rows, so a group total shown on every
// row of its group is computed once; a computed field is kept for its row (on each thread, the
// fields of the row last evaluated there), until the rows change or another row, level or page
// is evaluated.
class StoreScope : public EvalScope {
public:
    StoreScope(const DataStore& s, long long row, int groupLevel, long long page = 1, long long pages = 1)
        : s_(s), row_(row), level_(groupLevel), page_(page), pages_(pages) {}
    bool lookup(const std::string& lowerName, Value& out) const override;
    long long currentRow() const override { return row_; }
    long long rowCount() const override;
    void forEachRow(AggRange range, int group, const NodePtr& e,
                    const std::function<void(const Value&)>& sink) const override;
    Value aggregate(const Node& n, AggRange range, int group, const std::function<Value()>& compute) const override;
    long long page() const override { return page_; }
    long long pageCount() const override { return pages_; }
    std::string now() const override;

private:
    // The rows an aggregate of this range runs over; false when the row is in no such group.
    bool rangeOf(AggRange range, int group, long long& first, long long& last, int& level) const;
    // The computed fields of this scope's row: those kept for it, or new ones. A scope an
    // aggregate makes for each of its rows starts its own (ofAggregate), and keeps none.
    FieldValues& fields() const;
    const DataStore& s_;
    long long row_;
    int level_;
    long long page_, pages_;
    bool ofAggregate_ = false;
    mutable std::shared_ptr<FieldValues> fields_;
};

}  // namespace tavo::layout
