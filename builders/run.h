#pragma once
// One run of a builder: the year, the district in isstatcd, the shared transaction and the
// progress window w_process_ar, written in the order every builder follows (hourglass, block
// count, window, labels, delete and commit, then per block the state and block lines, step texts,
// percentage and bar, and "Closing Function" at the end).
//
// A run that stops on an error shows its box and rolls back what it wrote since its last commit,
// so that no later commit on the shared transaction makes half-written rows permanent.
#include <string>
#include <utility>
#include <vector>

#include "platform/db/transaction.h"
#include "platform/runtime/context.h"

namespace tavo::builders {

// The bar step for a block total; 0 when there is no block (no division by zero).
int barIncrement(int totdist);
// n of tot as a whole percentage, halves up ("Function : " shows it); 0 when tot < 1.
int percentDone(int n, int tot);

// Opens the progress model when it is closed (or missing) and returns it.
rt::ProgressAr& openProgress(rt::Context& ctx);

// The state's name for a district code: the education-cycle row of the district's state and the
// year, else of the state in any year; empty when none.
std::string readStateName(db::Transaction& tr, const std::string& district, const std::string& year);

// Asks whether the census rows of every school the purge names (`what`) for the year may be
// deleted; true on Yes. A purge that is not confirmed touches nothing.
bool confirmPurge(rt::Context& ctx, const std::string& what, const std::string& year);

// The one argument of a builder: the academic year ("" when none is given).
std::string yearArgument(const rt::Args& args);

// The code that follows every code beginning with `prefix` (the prefix with its last digit
// counted up: "090109" -> "090110"). Statements add `SchCd >= prefix AND SchCd < next` beside
// the prefix test so the index on the school code finds a block's rows.
std::string nextCode(const std::string& prefix);

// The number of blocks (six-character school-code prefixes) among the school codes of `table`
// that begin with the district code, of `year` or, when it is empty, of every year: the value of
// COUNT(DISTINCT SUBSTR(SchCd, 1, 6)) over those rows, found by stepping along the index on the
// school code from one block's first code to the next block's instead of reading every row (on
// SQLite statement by statement; on a server, where each statement is a round trip, by one
// recursive statement; for a district code other than four ASCII characters the grouped
// statement). Null when a statement fails.
// Those blocks themselves, in code order.
// During a compilation run these and districtBlocks give each district's answer once read
// (builders/run_lists.h).
std::optional<std::vector<std::string>> blocksOfDistrict(db::Transaction& tr, const std::string& table,
                                                         const std::string& district, const std::string& year);
std::optional<std::int64_t> countBlocks(db::Transaction& tr, const std::string& table, const std::string& district,
                                        const std::string& year);

struct Block {
    std::string code;  // six characters
    std::string name;
};

// The block cursor of a district: distinct pairs of the six-character school-code prefix of the
// table's rows whose district code begins with :dist (bound with :dnxt, the code after it, and
// with ofYear :yr, in that order) and the block's name in KARVO_Block, in code order. The codes
// are found first, so that each block is looked up once.
std::string districtBlocksSql(const std::string& table, bool ofYear);

// The rows of that cursor (with a year unless it is empty), found by stepping along the indexes
// on the district and school codes from one block to the next instead of reading every row of
// the district (on SQLite, as above). Null when a statement fails.
std::optional<std::vector<Block>> districtBlocks(db::Transaction& tr, const std::string& table,
                                                 const std::string& district, const std::string& year);

// Whether one statement over the district's school-code range covers the given blocks as their
// own statements do: every code begins with the district code (a school's district code can name
// another district than its school code) and none comes twice (a code that KARVO_Block names
// twice is visited twice).
bool districtWide(const std::vector<Block>& blocks, const std::string& district);

// A select of the block codes as the derived table's column Blk, bound :b0, :b1, ...
std::string blockList(size_t blocks);

// The status texts between the delete of a builder's old rows and its commit.
enum class AfterDelete {
    Committing,     // "Commiting" before the commit, "Initializing Districts" after it
    DeletingAgain,  // "Deleting" once more before the commit
    Silent,         // none
    KeptOpen,       // none, and no commit: the delete and the new rows are committed together at the end
};

class Run {
public:
    Run(rt::Context& ctx, std::string year);

    rt::Context& ctx;
    db::Transaction& tr;
    const std::string year;
    const std::string district;  // isstatcd, "" when not set
    int totdist = 0;
    int tdistcount = 0;
    int bar_increment = 0;
    std::string tstatename;

    rt::ProgressAr& w();
    void status(const std::string& text);
    void set(std::string rt::ProgressAr::*field, const std::string& text);

    // Counts the district's blocks with a one-value query (result not tested) and opens the
    // window. A district without blocks is still run: its old rows are deleted, and then there is
    // no block to visit.
    void start(const std::string& countSql, const db::Values& binds);
    // The same with the block count already read (null: none).
    void start(std::optional<std::int64_t> blocks);
    // Resets the bar, computes its step and writes the three labels.
    void labels(const std::string& funname, const std::string& fundescr, const std::string& repid);

    // A stop: shows the box (text: the database error text unless given), rolls back, returns false.
    bool fail(const std::string& title);
    bool fail(const std::string& title, const std::string& text);
    // Fails with the title when the last statement did not succeed.
    [[nodiscard]] bool check(const std::string& title) { return tr.SQLCode == 0 || fail(title); }
    // The same for a statement's result code.
    [[nodiscard]] bool check(int rc, const std::string& title) { return rc == 0 || fail(title); }
    // A box that does not stop the run.
    void box(const std::string& title, const std::string& text);

    // The block cursor: false (after its box) when it cannot be opened.
    // The district's block cursor over `table` (of the run's year when ofYear) the same way.
    [[nodiscard]] bool openDistrictBlocks(const std::string& table, bool ofYear, std::vector<Block>& out);
    [[nodiscard]] bool openBlocks(const std::string& sql, const db::Values& binds, std::vector<Block>& out,
                    const std::string& failTitle = "Error in Opening District Cursor");

    // Start of a block: counter, state line (the district code, or only the state code), block
    // line and " Processing".
    void enterBlock(const Block& b, bool stateCodeOnly = false);
    // Before one statement over every block of the district: the process line names the builder
    // and the blocks it works on, in place of the texts of the deletion before it.
    void wholeDistrict(size_t blocks);
    // End of a block: percentage and bar.
    void leaveBlock();
    // The commit after the builder has deleted its old rows ("Commiting"). The builder's last
    // commit makes it durable: the server need not wait for the disk twice a district. False when
    // it failed.
    [[nodiscard]] bool commitDeletion();
    // "Deleting", the builder's delete statements (sql, binds), the commit after them and
    // "Initializing Districts"; false, after the box "Error in Declaring District Cursor" and the
    // rollback, when that commit failed.
    [[nodiscard]] bool deleteOldRows(const std::vector<std::pair<std::string, db::Values>>& deletes,
                       AfterDelete texts = AfterDelete::Committing);
    // The builder's last commit and "Closing Function"; a commit that fails is the builder's
    // failure (box "Error in Commit", rollback): false then.
    bool finish();

    // "Error in Insert MgtId, RurUrb, RepId, Seq" text: the numbers, then the error text.
    static std::string keyText(std::initializer_list<long long> numbers, const std::string& error);
    // Whether this run opened the window itself (some labels differ then).
    bool openedWindow() const { return opened_; }

private:
    bool opened_ = false;
};

}  // namespace tavo::builders
