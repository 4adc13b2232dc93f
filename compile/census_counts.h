#pragma once
// Counts that no census form can hold. A count column of the census is five digits wide
// (NUMBER(5)): a value below 0 or above 99,999 is an error of the data, not a count. The
// compilation finds them for each district (the school, the table, the column and the value) and
// leaves them out of every sum, so that the published figures do not carry them and both
// backends add the same numbers (SQLite would add any integer or turn huge ones into floating
// sums; PostgreSQL would stop with "integer out of range" when a sum outgrows its column).
//
// Leaving them out: while builders run (a district's compilation, the pre-designed and village
// runs, `tavo call`), CountGuard shadows each census count table that the running step does not
// write by a temporary view of the same name (this connection only) in which an impossible count
// reads as null, as a blank form field does. The school totals (KARVO_TotEnrolment) are shadowed
// too, but while the base table builder rebuilds them: values an older run left there count as
// the census's own.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/status.h"
#include "platform/db/transaction.h"

namespace tavo::compile {

constexpr std::int64_t kMaxCount = 99999;

struct ImpossibleCount {
    std::string school, table, column, value;
};

// The impossible counts of the district's schools of the year ("" every district), by school,
// table and column; a failure says why.
Status findImpossibleCounts(db::Transaction& tr, const std::string& year, const std::string& district,
                            std::vector<ImpossibleCount>& out);

// The same for every school of the year at once, by district (the school code's first four
// characters): one scan of each table for a run over every district.
Status findImpossibleCountsOfYear(db::Transaction& tr, const std::string& year,
                                  std::map<std::string, std::vector<ImpossibleCount>>& out);

// The impossible counts of a run's districts read ahead of the run, on a connection of their own
// and in a thread, each district's list ready as soon as it is read, in the run's order: the run
// takes a district's list after its builders, and waits at most for that district's, never for
// the year's whole scan. Every list comes from the census as it stood when the reader began (one
// read transaction), as the year's scan on the run's connection would read it then.
class CountsAhead {
public:
    // Null where no second connection can be opened, or none would see the census as the run's
    // connection does (a SQLite database in memory, or not in WAL mode, where a long read would
    // hold up the run's commits).
    static std::unique_ptr<CountsAhead> start(db::Transaction& tr, const std::string& year,
                                              std::vector<std::string> districts);
    ~CountsAhead();  // stops the reader and waits for it
    CountsAhead(const CountsAhead&) = delete;
    CountsAhead& operator=(const CountsAhead&) = delete;
    // The district's impossible counts, by school, table and column, once they are read; a
    // failure (the reader's, or a district it was not given) says why.
    Status take(const std::string& district, std::vector<ImpossibleCount>& out);

private:
    struct Reader;
    explicit CountsAhead(std::unique_ptr<Reader> reader);
    std::unique_ptr<Reader> reader_;
};

// "23010100101 KARVO_Enrolment09.C1_B = -7": one impossible count as the log shows it.
std::string describe(const ImpossibleCount& c);

// The column's value where it is possible, else null: for a view built over a census count table
// outside the guard (its SQL reads the table itself).
std::string countOrNull(const std::string& column);

// The census count tables that the function (a builder's name) writes, which stay tables while it
// runs; nullopt for a function that runs without the guard: one that deletes schools from the
// census (the purges), copies census data (the examination and repeater transfers) or builds
// views or tables by name (f_create_..., wf_view_...).
std::optional<std::vector<std::string>> censusWrites(const std::string& function);
// Whether the function is one of the purges, which delete schools from the census after asking.
bool isPurge(const std::string& function);

class CountGuard {
public:
    explicit CountGuard(db::Transaction& tr) : tr_(tr) {}
    ~CountGuard() { off(); }
    CountGuard(const CountGuard&) = delete;
    CountGuard& operator=(const CountGuard&) = delete;
    // Puts the views in place over every count table but those the step writes (kept): called
    // again with other tables kept, it changes only the views that differ. A failure says why
    // (nothing then stays).
    Status on(const std::vector<std::string>& kept = {});
    // Takes them away, so that the census tables read as they are (before a step that writes or
    // builds views over them).
    void off();
    // The views in place: each one's name and the statement that made it.
    const std::vector<std::pair<std::string, std::string>>& views() const { return views_; }

private:
    db::Transaction& tr_;
    std::vector<std::pair<std::string, std::string>> views_;
    std::vector<std::string> kept_;  // the tables the views were put in place without
    bool on_ = false;
};

}  // namespace tavo::compile
