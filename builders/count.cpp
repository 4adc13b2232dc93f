#include "builders/count.h"

#include <algorithm>
#include <map>
#include <optional>

#include "builders/count_sql.h"
#include "builders/run_lists.h"
#include "builders/stage.h"
#include "platform/db/academic_year.h"
#include "platform/db/text.h"
#include "platform/runtime/signature.h"

namespace tavo::builders {

namespace {

using namespace countsql;

class CountRun {
public:
    CountRun(rt::Context& ctx, const CountBuilder& member, const std::string& year, Mode mode)
        : r(ctx, year), b(member), mode(mode) {}

    int run() {
        if (b.grid.unit == CountBuilder::Unit::State) return runState();
        const std::string next = nextCode(r.district);
        std::vector<DistrictRow> districts;
        if (b.grid.districtPasses)
            r.start(districtRows(b.grid.districtTotalOfYear));
        else
            r.start(countBlocks(r.tr, "KARVO_KeyVar", r.district, b.reads.countAllYears ? "" : r.year));
        const int bar = r.w().r_bar;
        r.labels(r.openedWindow() && !b.labels.funnameOpened.empty() ? b.labels.funnameOpened : b.labels.funname,
                 r.openedWindow() && !b.labels.fundescrOpened.empty() ? b.labels.fundescrOpened : b.labels.fundescr,
                 b.labels.repid);
        if (!b.progress.moveBar) {
            r.bar_increment = 0;
            r.w().r_bar = bar;
        }
        if (b.progress.showStateName) r.tstatename = readStateName(r.tr, r.district, r.year);

        // A run over every district of the year may write the year's rows beside the live ones
        // (builders/stage.h): the member then writes the stage, and its delete runs only where
        // the stage holds its rows already.
        YearStage* const stage = stage_ = stageFor(r.tr, b.writes.table, r.year);
        const std::vector<int> ownSeqIds = b.writes.deleteOwnSeqIds ? b.grid.seqIds : std::vector<int>{};
        bool recordDelete = false;
        if (b.writes.updateOnly) {
            if (stage && stage->updatesStage(r.district, b.repId)) b.writes.table = stage->stage();
            // Nothing to delete: the rows are an earlier member's.
            r.status("Deleting");
            r.status("Initializing Districts");
            if (!r.check("Error in Declaring District Cursor")) return 0;
        } else {
            if (stage) b.writes.table = stage->stage();
            std::string del =
                "DELETE FROM " + b.writes.table +
                " WHERE Ac_Year = ? AND SUBSTR(DistCd, 1, 4) = ? AND DistCd >= ? AND DistCd < ? AND RepId = ?";
            if (b.writes.deleteOwnSeqIds) del += " AND SeqId IN " + unionOf(b.grid.seqIds, "SeqId");
            std::vector<std::pair<std::string, db::Values>> deletes;
            oldRows_ = {del, {r.year, r.district, r.district, next, b.repId}};
            inPlace_ = !stage && mode != Mode::Statements && inPlaceColumns();
            if (inPlace_) {
                // The grid is written over the old rows below; only those outside it are deleted.
            } else if (!stage || stage->holds(r.district, b.repId, ownSeqIds)) {
                if (stage) stage->settle(r.district);  // the rows it deletes are written first
                deletes.push_back(oldRows_);
            }
            if (!r.deleteOldRows(deletes, b.progress.afterDelete)) return 0;
            // The delete counts once its transaction keeps it: at once, or kept open, at the end.
            // Rows the stage's writers write stay whatever the run's transaction does: their
            // member's delete counts at once.
            const bool keptOpen = b.progress.afterDelete == AfterDelete::KeptOpen && !writtenAside();
            if (stage && !keptOpen) stage->deleted(r.district, b.repId, ownSeqIds);
            recordDelete = stage && keptOpen;
        }

        std::vector<Block> blocks;
        if (b.grid.districtPasses) {
            if (!openDistricts(districts)) return stopped();
            for (const auto& d : districts) blocks.push_back({d.code, d.name});
        } else if (!r.openDistrictBlocks("KARVO_KeyVar", false, blocks)) {
            return stopped();
        }
        dropRepeatedCodes(blocks);
        if (b.grid.codeRange && !b.writes.updateOnly) {
            b.grid.managements =
                codesBelow98("KARVO_SchMgt", "SELECT MAX(SchMgt_Id) FROM KARVO_SchMgt WHERE SchMgt_Id < 98");
            b.grid.categories =
                codesBelow98("KARVO_SchCat", "SELECT MAX(SchCat_Id) FROM KARVO_SchCat WHERE SchCat_Id < 98");
        }
        if (b.underLimit4 && primaryLimit() == 4) b.underLimit4(b);
        // In place, a member without rows of the district yet (a fresh compile) has none outside
        // its grid to delete once it is written.
        bool oldRows = inPlace_;
        if (inPlace_ && !memberHasRows(next, oldRows)) return stopped();
        // The whole district in one statement, then the blocks' progress as each block would show
        // it; when the statement fails, block by block. A member that only updates the one row of
        // each block does it block by block.
        bool district = false;
        if (mode == Mode::District && !b.grid.districtPasses && (!b.writes.updateOnly || b.grid.grouped) &&
            districtWide(blocks, r.district)) {
            if (oldRows && emptyGridKept(blocks, next)) {
                r.wholeDistrict(blocks.size());
                district = true;
                oldRows = false;  // the grid's cells, and no row outside it
            } else {
                std::string sql = b.writes.updateOnly ? districtUpdateSql(b, blocks.size(), server())
                                                      : written(districtInsertSql(b, blocks.size(), server()));
                const Counted counted = oldRows ? countedCellsWritten(blocks, next) : Counted::No;
                if (counted == Counted::Stopped) return stopped();
                r.wholeDistrict(blocks.size());
                if (counted == Counted::Grid) {
                    district = true;
                    oldRows = false;  // the grid's cells, and no row outside it
                } else {
                    if (counted == Counted::Kept) sql = written(gridFromCountsSql(b, blocks.size(), kCountsTable));
                    const db::GroupOutcome whole = setBased(sql, bindsByName(sql, districtValues(blocks, next)), true);
                    if (whole == db::GroupOutcome::NotUndone) return stopped();
                    district = whole == db::GroupOutcome::Done;
                }
                if (counted != Counted::No) dropCounts();
            }
        }
        const int codeLength = unitLength(b);
        const std::string insert =
            b.writes.updateOnly ? blockUpdateSql(b, server()) : written(blockInsertSql(b, server(), codeLength));
        bool wholeGrid = true;  // every block's grid written by its one statement
        for (size_t i = 0; i < blocks.size(); ++i) {
            const auto& blk = blocks[i];
            if (b.grid.districtPasses) r.tstatename = districts[i].stateName;
            r.enterBlock(blk, b.progress.stateCodeOnly);
            if (b.progress.preparingText) r.status("Preparing database");
            db::GroupOutcome set = district ? db::GroupOutcome::Done : db::GroupOutcome::Undone;
            if (!district && mode != Mode::Statements) set = setBased(insert, blockBinds(insert, blk.code));
            if (set == db::GroupOutcome::NotUndone) return stopped();
            if (set == db::GroupOutcome::Done) {
                if (b.reads.passes.empty()) r.status(b.progress.processingText);
                for (const auto& p : b.reads.passes) r.status(p.processingText);
            } else {
                wholeGrid = false;
                if (!clearBlock(blk.code) || !blockByStatements(blk.code, codeLength)) return stopped();
            }
            r.leaveBlock();
        }
        if (oldRows && !deleteOutsideGrid(blocks, next, wholeGrid)) return stopped();
        const bool kept = r.finish();
        if (!kept) (void)stopped();  // the run ends normally all the same
        if (kept && recordDelete) stage->deleted(r.district, b.repId, ownSeqIds);
        if (b.progress.resetPointer) r.ctx.ui.setPointer(rt::Pointer::Arrow);
        return 1;
    }

private:
    Run r;
    CountBuilder b;  // the member, its grid completed by the run
    const Mode mode;
    YearStage* stage_ = nullptr;  // the year's stage of the table the member writes, if any
    // SQLite's re-compile in place (inPlaceSql): the grid written over the old rows, and the
    // table's columns the member leaves null.
    bool inPlace_ = false;
    std::vector<std::string> nullColumns_;
    std::pair<std::string, db::Values> oldRows_;  // the delete of the member's rows of the district

    // Whether the member's grid can be written over its old rows: SQLite, a member that writes
    // rows, and a table whose key is the grid's key; then the table's other columns are noted.
    bool inPlaceColumns() {
        if (server() || b.writes.updateOnly || b.grid.unit == CountBuilder::Unit::State) return false;
        db::ResultSet cols;
        if (r.tr.query("SELECT name, pk FROM pragma_table_info(?)", {b.writes.table}, cols) != 0 || cols.rows.empty())
            return false;
        std::vector<std::string> key;
        for (std::string k = keyColumns(b) + ","; !k.empty();) {
            const size_t comma = k.find(',');
            key.push_back(text::lower(text::trim(k.substr(0, comma))));
            k.erase(0, comma + 1);
        }
        size_t keyed = 0;
        nullColumns_.clear();
        for (const auto& c : cols.rows) {
            const std::string name = text::lower(c[0].toString());
            const bool inKey = std::find(key.begin(), key.end(), name) != key.end();
            if ((c[1].toInt() > 0) != inKey) return false;  // the table's key is not the grid's
            if (inKey) {
                ++keyed;
                continue;
            }
            if (std::none_of(b.writes.columns.begin(), b.writes.columns.end(),
                             [&](const auto& w) { return text::lower(w.column) == name; }))
                nullColumns_.push_back(c[0].toString());
        }
        return keyed == key.size();
    }

    // The member's grid statement as the run writes it: over the old rows when in place.
    std::string written(const std::string& insert) const {
        return inPlace_ ? inPlaceSql(b, insert, nullColumns_) : insert;
    }

    // The values of the member's statements over the district's rows.
    std::map<std::string, db::Value> districtValues(const std::vector<Block>& blocks, const std::string& next) const {
        std::map<std::string, db::Value> values = years();
        for (size_t i = 0; i < blocks.size(); ++i) values["b" + std::to_string(i)] = blocks[i].code;
        values["dist"] = r.district;
        values["dnxt"] = next;
        return values;
    }

    // Whether the member has rows of the district (`has`).
    bool memberHasRows(const std::string& next, bool& has) {
        const std::string sql = memberRowsSql(b, b.writes.deleteOwnSeqIds, true);
        Number rows;
        if (r.tr.selectInto(sql, bindsByName(sql, districtValues({}, next)), {&rows}) != 0)
            return r.fail("Error in Declaring District Cursor");
        has = rows.value_or(1) > 0;
        return true;
    }

    // In place, a district in which the member counts no rows (a year its source holds none of)
    // gets a grid of empty cells. Where the member's rows of the district are that grid already (a
    // re-compile), writing it would change no row, and is not done: one read of the member's rows
    // in key order in place of a look-up in the key for each cell of the grid.
    bool emptyGridKept(const std::vector<Block>& blocks, const std::string& next) {
        if (!b.grid.grouped || b.writes.updateOnly) return false;
        const auto cells = gridCells(blocks);
        if (!cells) return false;
        const std::map<std::string, db::Value> values = districtValues(blocks, next);
        const std::string counted = districtCountsAnySql(b, server());
        Number any;
        if (r.tr.selectInto(counted, bindsByName(counted, values), {&any}) != 0 || any.value_or(1) != 0) return false;
        const std::string kept = emptyGridRowsSql(b, blocks.size(), b.writes.deleteOwnSeqIds, nullColumns_);
        Number rows, empty;
        if (r.tr.selectInto(kept, bindsByName(kept, values), {&rows, &empty}) != 0) return false;
        return rows == cells && empty == cells;
    }

    // The temporary table of a district's counts (countedCellsWritten).
    static constexpr const char* kCountsTable = "tavo_district_counts";
    enum class Counted {
        No,       // not tried, or undone: the grid statement counts and writes as before
        Kept,     // the counts kept and their cells written: the grid statement runs over them
        Grid,     // the member's rows of the district are its grid: nothing more to write
        Stopped,  // a failure that could not be undone
    };

    // In place, a re-compile of a member counted in one statement: the district's counts are kept
    // in a temporary table, the cells that have counts are written over their old rows, and one
    // read of the member's rows of the district in key order tells whether the rest of them are
    // the grid's empty cells already (countsql::keptGridRowsSql). On a re-compile of an unchanged
    // census they are, and the grid statement, which looks up each cell's row in the key, is not
    // run; the rows are those it writes.
    Counted countedCellsWritten(const std::vector<Block>& blocks, const std::string& next) {
        // A report whose rows an update-only member fills in afterwards (the transition's
        // previous year) holds other values than the grid's in cells without counts: its grid is
        // written as before.
        if (!inPlace_ || b.writes.updateOnly || !b.grid.grouped || !oneCounting(b) ||
            updatedOnlyLater(b.writes.table, b.repId))
            return Counted::No;
        const auto cells = gridCells(blocks);
        if (!cells) return Counted::No;
        const std::map<std::string, db::Value> values = districtValues(blocks, next);
        const std::string make = countsTableSql(b, kCountsTable);
        const std::string write = countedCellsInPlaceSql(b, blocks.size(), kCountsTable, nullColumns_);
        const std::string kept =
            keptGridRowsSql(b, blocks.size(), b.writes.deleteOwnSeqIds, kCountsTable, nullColumns_);
        dropCounts();
        Number rows, inside;
        db::StatementGroup group(r.tr);
        const bool done = r.tr.executeOnce(make, bindsByName(make, values)) == 0 &&
                          r.tr.executeOnce(write, bindsByName(write, values)) == 0 &&
                          r.tr.selectInto(kept, bindsByName(kept, values), {&rows, &inside}) == 0;
        switch (group.settle(done)) {
            case db::GroupOutcome::NotUndone:
                r.fail(b.boxes.insertTitle);
                return Counted::Stopped;
            case db::GroupOutcome::Undone:
                return Counted::No;
            case db::GroupOutcome::Done:
                break;
        }
        return rows == cells && inside == cells ? Counted::Grid : Counted::Kept;
    }

    void dropCounts() { (void)r.tr.execute(std::string("DROP TABLE IF EXISTS temp.") + kCountsTable); }

    // In place, once the grid is written: the old rows it did not write over are deleted with the
    // new rows' transaction. Where every block's grid was written whole (`wholeGrid`), the member's
    // rows of the district are first counted: as many as the grid has cells, none lies outside it
    // (a re-compile of an unchanged census), and the delete, which tests each row, is not run.
    bool deleteOutsideGrid(const std::vector<Block>& blocks, const std::string& next, bool wholeGrid) {
        const std::map<std::string, db::Value> values = districtValues(blocks, next);
        if (const auto cells = wholeGrid ? gridCells(blocks) : std::nullopt) {
            const std::string sql = memberRowsSql(b, b.writes.deleteOwnSeqIds, false);
            Number rows;
            if (r.tr.selectInto(sql, bindsByName(sql, values), {&rows}) != 0)
                return r.fail("Error in Declaring District Cursor");
            if (rows.value_or(-1) == *cells) return true;
        }
        const std::string sql = outsideGridDeleteSql(b, blocks.size(), b.writes.deleteOwnSeqIds);
        return r.tr.execute(sql, bindsByName(sql, values)) == 0 || r.fail("Error in Declaring District Cursor");
    }

    // The cells of the grid over the district's blocks that the member's rows of the district
    // are counted among (the blocks whose code begins with the district's): the product of the
    // distinct codes of each key column. Unknown (nullopt) where the managements are read from
    // their code table by the grid statement itself.
    std::optional<std::int64_t> gridCells(const std::vector<Block>& blocks) const {
        if (b.grid.managements.empty() && !b.grid.codeRange) return std::nullopt;
        const auto distinct = [](std::vector<int> v) {
            std::sort(v.begin(), v.end());
            return static_cast<std::int64_t>(std::unique(v.begin(), v.end()) - v.begin());
        };
        const std::int64_t inDistrict = std::count_if(blocks.begin(), blocks.end(), [&](const Block& blk) {
            return r.district.size() == 4 && blk.code.rfind(r.district, 0) == 0;
        });
        return inDistrict * distinct(b.grid.managements) *
               (b.grid.categoryKey.empty() ? 1 : distinct(b.grid.categories)) * distinct(b.grid.areas) *
               distinct(b.grid.seqIds);
    }

    // In place, a block written statement by statement starts from no rows of its own, as after
    // the delete.
    bool clearBlock(const std::string& blk) {
        if (!inPlace_) return true;
        std::string sql = "DELETE FROM " + b.writes.table + " WHERE Ac_Year = ? AND DistCd = ? AND RepId = ?";
        if (b.writes.deleteOwnSeqIds) sql += " AND SeqId IN " + unionOf(b.grid.seqIds, "SeqId");
        return r.tr.execute(sql, {r.year, blk, b.repId}) == 0 || r.fail("Error in Declaring District Cursor");
    }

    // A stop after the delete. In place, the old rows were not deleted first: unless the member
    // keeps its delete and rows in one transaction (a stop then leaves the old rows), they are
    // deleted now, as a stop after a committed delete leaves none.
    int stopped() {
        if (inPlace_ && b.progress.afterDelete != AfterDelete::KeptOpen) {
            r.tr.rollback();
            if (r.tr.execute(oldRows_.first, oldRows_.second) == 0) (void)r.tr.commit();
            else r.tr.rollback();
        }
        return 0;
    }

    // A number a query gives, null when it gives null.
    using Number = std::optional<std::int64_t>;

    // Codes 1 to the maximum a query of `table` gives: 1 to 9 when it fails, none when it gives
    // null. A run reads it once.
    std::vector<int> codesBelow98(const std::string& table, const std::string& sql) {
        const auto max = readOnce<Number>(r.tr, sql, table, "", "", [&]() -> std::optional<Number> {
            Number m;
            if (r.tr.selectInto(sql, {}, {&m}) != 0) return std::nullopt;
            return m;
        });
        const std::int64_t top = !max ? 9 : max->value_or(0);
        std::vector<int> codes;
        for (std::int64_t c = 1; c <= top; ++c) codes.push_back(static_cast<int>(c));
        return codes;
    }

    struct DistrictRow {
        std::string code, name, stateName;
    };

    // The state in isstatcd as the one unit: its name from KARVO_District, its rows keyed by the
    // state code. The unit count is the units visited (a state whose districts name it alike is
    // one unit), and the delete takes only the state's own rows, not its blocks'.
    int runState() {
        const std::string state = r.district;
        const std::string units =
            "SELECT DISTINCT SUBSTR(DistCd, 1, 2), StatName FROM KARVO_District WHERE SUBSTR(DistCd, 1, 2) = ?";
        r.start("SELECT COUNT(*) FROM (" + units + ") u", {state});
        r.labels(b.labels.funname,
                 r.openedWindow() && !b.labels.fundescrOpened.empty() ? b.labels.fundescrOpened : b.labels.fundescr,
                 b.labels.repid);
        if (!r.deleteOldRows({{"DELETE FROM " + b.writes.table + " WHERE Ac_Year = ? AND DistCd = ? AND RepId = ?",
                               {r.year, state, b.repId}}},
                             b.progress.afterDelete))
            return 0;
        std::vector<Block> list;
        if (!r.openBlocks(units + " ORDER BY 1, 2", {state}, list)) return 0;
        dropRepeatedCodes(list);
        const int codeLength = unitLength(b);
        const std::string insert = blockInsertSql(b, server(), codeLength);
        for (const auto& u : list) {
            r.tstatename = u.name;
            r.enterBlock(u, true);
            if (b.progress.preparingText) r.status("Preparing database");
            db::GroupOutcome set = db::GroupOutcome::Undone;
            if (mode != Mode::Statements) set = setBased(insert, blockBinds(insert, u.code));
            if (set == db::GroupOutcome::NotUndone) return 0;
            if (set == db::GroupOutcome::Done) {
                r.status(b.progress.processingText);
            } else if (!blockByStatements(u.code, codeLength)) {
                return 0;
            }
            r.leaveBlock();
        }
        r.finish();
        return 1;
    }

    bool server() const { return r.tr.backend() == db::BackendKind::PostgreSQL; }

    // The run's year and the one before it, as the statements name them.
    std::map<std::string, db::Value> years() const {
        return {{"yr", r.year}, {"pyr", year::before(r.year).value_or("")}};
    }

    // The values of a statement over one unit (block, district pass or state) by name.
    db::Values blockBinds(const std::string& sql, const std::string& unit) const {
        std::map<std::string, db::Value> values = years();
        values["blk"] = unit;
        values["nxt"] = nextCode(unit);
        return bindsByName(sql, values);
    }

    // The last class of the primary stage in the district's state for the run's year: KARVO_Cycle's
    // PrLimit, 5 when it is null, 0 when the state has no cycle row or the query fails. A run reads
    // it once a district.
    std::int64_t primaryLimit() {
        const auto limit =
            readOnce<Number>(r.tr, "primary limit", "KARVO_Cycle", r.district, r.year, [&]() -> std::optional<Number> {
                Number l;
                if (r.tr.selectInto("SELECT COALESCE(PrLimit, 5) FROM KARVO_Cycle "
                                    "WHERE StatCd = SUBSTR(?, 1, 2) AND Ac_Year = ?",
                                    {r.district, r.year}, {&l}) != 0)
                    return std::nullopt;
                return l;
            });
        return limit ? limit->value_or(0) : 0;
    }

    // The total of a run of district passes: the KARVO_District rows whose code begins with the
    // district's, of the run's year or of any year (not tested: null when the count fails).
    std::optional<std::int64_t> districtRows(bool ofYear) {
        std::optional<std::int64_t> n;
        std::string sql = "SELECT COUNT(DistCd) FROM KARVO_District WHERE SUBSTR(DistCd, 1, 4) = ?";
        db::Values binds{db::Value(r.district)};
        if (ofYear) {
            sql += " AND Ac_Year = ?";
            binds.emplace_back(r.year);
        }
        (void)r.tr.selectInto(sql, binds, {&n});
        return n;
    }

    // The district passes: the distinct codes, names and state names of KARVO_District whose code
    // begins with the district's, of any year.
    bool openDistricts(std::vector<DistrictRow>& out) {
        db::ResultSet rs;
        if (r.tr.query("SELECT DISTINCT DistCd, DistName, StatName FROM KARVO_District WHERE SUBSTR(DistCd, 1, 4) = ? "
                       "ORDER BY 1, 2, 3",
                       {r.district}, rs) != 0)
            return r.fail("Error in Opening District Cursor");
        for (const auto& row : rs.rows) out.push_back({row[0].toString(), row[1].toString(), row[2].toString()});
        return true;
    }

    // A code that the cursor gives twice (two names of one block) is visited once, under its first
    // name: a second visit would meet its own zero rows and count the block's schools again.
    static void dropRepeatedCodes(std::vector<Block>& blocks) {
        std::vector<Block> once;
        for (auto& blk : blocks)
            if (std::none_of(once.begin(), once.end(), [&](const Block& o) { return o.code == blk.code; }))
                once.push_back(std::move(blk));
        blocks = std::move(once);
    }

    // One set-based statement under a group: on failure back to where it began, for the caller to
    // go on statement by statement. A failure that cannot be undone stops the run (its box shows
    // both failures, and the rollback takes the work back). A district's statement runs once
    // (`once`), planned for the district's codes: kept in the statement cache, the server would
    // come to plan it once for any district after a few districts of as many blocks.
    db::GroupOutcome setBased(const std::string& insert, const db::Values& binds, bool once = false) {
        if (YearStage* stage = writtenAside()) {
            stage->hand(r.district, b.repId, insert, binds, once, b.writes.updateOnly ? b.repId : 0,
                        b.writes.updateOnly ? b.boxes.updateTitle : b.boxes.insertTitle);
            return db::GroupOutcome::Done;
        }
        db::StatementGroup group(r.tr);
        const db::GroupOutcome outcome =
            group.settle((once ? r.tr.executeOnce(insert, binds) : r.tr.execute(insert, binds)) == 0);
        if (outcome == db::GroupOutcome::NotUndone)
            r.fail(b.writes.updateOnly ? b.boxes.updateTitle : b.boxes.insertTitle);
        return outcome;
    }

    // The stage when the member writes it through the stage's writers (builders/stage.h).
    YearStage* writtenAside() const {
        return stage_ && stage_->writesAside() && b.writes.table == stage_->stage() ? stage_ : nullptr;
    }

    // The block statement by statement: zero rows one by one, then each counting statement (the
    // member's one, or its passes in turn) fetched and added into its rows.
    bool blockByStatements(const std::string& blk, int codeLength) {
        if (YearStage* stage = writtenAside()) stage->settle(r.district);  // its rows are read and added to
        std::vector<long long> mgts(b.grid.managements.begin(), b.grid.managements.end());
        if (b.grid.managements.empty() && !b.grid.codeRange) {
            db::ResultSet rs;
            if (r.tr.query("SELECT DISTINCT SchMgt_Id FROM KARVO_SchMgt WHERE SchMgt_Id <> 0 ORDER BY 1", {}, rs) != 0)
                return r.fail(b.boxes.managementTitle);
            for (auto& row : rs.rows) mgts.push_back(row[0].toInt());
        }
        const std::string zero = zeroRowSql(b);
        if (b.writes.updateOnly) mgts.clear();  // no zero rows
        for (long long mgt : mgts) {
            for (int rur : b.grid.areas) {
                if (b.progress.preparingText && b.progress.preparingPerArea) r.status("Preparing database");
                for (int cat : b.grid.categoryKey.empty() ? std::vector<int>{0} : b.grid.categories) {
                    for (int seq : b.grid.seqIds) {
                        if (b.progress.preparingText && !b.progress.preparingPerArea) r.status("Preparing database");
                        db::Values key{blk, r.year, mgt, rur, b.repId, seq};
                        if (!b.grid.categoryKey.empty()) key.insert(key.begin() + 3, db::Value(cat));
                        if (r.tr.execute(zero, key) != 0)
                            r.box(b.boxes.insertTitle,
                                  b.boxes.insertTextRepSeq
                                      ? std::to_string(b.repId) + ", " + std::to_string(seq) + " " + r.tr.SQLErrText
                                  : b.boxes.insertTextCategoryFirst
                                      ? Run::keyText({cat, mgt, rur, b.repId, seq}, r.tr.SQLErrText)
                                      : Run::keyText({mgt, rur, b.repId, seq}, r.tr.SQLErrText));
                    }
                }
            }
        }
        if (b.reads.passes.empty())
            return countPass(blk, codeLength,
                             memberCounting(b, b.reads.condition, b.reads.classExpr, b.grid.seqIds.front()),
                             b.progress.processingText, b.boxes.declaringTitle, b.boxes.openingTitle);
        for (const auto& p : b.reads.passes)
            if (!countPass(blk, codeLength, passCounting(b, p), p.processingText, p.declaringTitle, p.openingTitle))
                return false;
        return true;
    }

    // The new value of a column in a fetched group's update: added to the zero row, or set into a
    // row of an earlier member; the bound value is :n followed by its number, if any.
    std::string added(const std::string& column) const { return b.writes.updateOnly ? ":n" : column + " + :n"; }

    bool countPass(const std::string& blk, int codeLength, const Counting& n, const std::string& processingText,
                   const std::string& declaringTitle, const std::string& openingTitle) {
        if (b.boxes.checkAfterZeroRows && !b.writes.updateOnly && !r.check(declaringTitle)) return false;
        db::ResultSet groups;
        const std::string counting = countingSql(b, n, server(), false, codeLength);
        if (r.tr.query(counting, blockBinds(counting, blk), groups) != 0) return r.fail(openingTitle);
        r.status(processingText);
        const std::string update = "UPDATE " + b.writes.table + " SET ";
        for (const auto& g : groups.rows) {
            if (b.progress.updatingText) r.status("Updating table");
            // A value that no class contains is counted nowhere, nor is a code kept null.
            const size_t first = firstValue(b);
            if (g[0].isNull() || g[1].isNull() || g[2].isNull() || (first > 3 && g[3].isNull())) continue;
            const long long mgt = g[0].toInt(), rur = g[1].toInt();
            const long long seq = g[2].toInt();
            db::Values key{db::Value(blk), db::Value(r.year), db::Value(b.repId), db::Value(mgt), db::Value(rur),
                           db::Value(seq)};
            if (first > 3) key.push_back(g[3]);
            if (b.writes.updatePerColumn) {
                for (size_t i = 0; i < b.writes.columns.size(); ++i) {
                    const auto& c = b.writes.columns[i];
                    db::Values binds{g[first + i]};
                    binds.insert(binds.end(), key.begin(), key.end());
                    const int rc = r.tr.execute(update + c.column + " = " + added(c.column) + keyCondition(b), binds);
                    if (b.writes.updatesTested &&
                        !r.check(rc, c.updateTitle.empty() ? "Error in Update " + categoryOf(c.column) : c.updateTitle))
                        return false;
                }
            } else {
                std::string set;
                db::Values binds;
                for (size_t i = 0; i < b.writes.columns.size(); ++i) {
                    set += (i ? ", " : "") + b.writes.columns[i].column + " = " + added(b.writes.columns[i].column) +
                           std::to_string(i);
                    binds.push_back(g[first + i]);
                }
                binds.insert(binds.end(), key.begin(), key.end());
                const int rc = r.tr.execute(update + set + keyCondition(b), binds);
                if (b.writes.updatesTested && !r.check(rc, b.boxes.updateTitle)) return false;
            }
        }
        return true;
    }
};

}  // namespace

std::vector<CountColumn> categoryColumns6() {
    return {{"Cat1", "= 1"}, {"Cat2", "= 2"}, {"Cat3", "= 3"}, {"Cat4", "= 4"}, {"Cat5", "= 5"}, {"Cat9", "= 9"}};
}

CountBuilder categoryMember(const std::string& name, int rep, const std::string& funname, const std::string& fundescr,
                            const std::string& from, const std::string& joinedCode, const std::string& condition,
                            const std::string& word, const std::string& processingText) {
    CountBuilder b;
    b.name = name;
    b.repId = rep;
    b.labels.funname = funname;
    b.labels.fundescr = fundescr;
    b.labels.repid = " S-" + std::to_string(rep);
    b.writes.columns = categoryColumns6();
    b.reads.from = from;
    b.reads.joinedCode = joinedCode;
    b.reads.condition = condition;
    b.progress.processingText = processingText;
    b.boxes.declaringTitle = "Error in Declaring " + word + " Cursor";
    b.boxes.openingTitle = "Error in Opening " + word + " Cursor";
    return b;
}

int runCount(rt::Context& ctx, const CountBuilder& b, const std::string& year, Mode mode) {
    return CountRun(ctx, b, year, mode).run();
}

void registerCount(rt::Registry& reg, const CountBuilder& b, const std::string& library) {
    if (b.writes.updateOnly) noteUpdateOnlyReport(b.writes.table, b.repId);
    reg.addFunction(
        b.name,
        [&b](rt::Context& ctx, const rt::Args& args) {
            const int rc = runCount(ctx, b, yearArgument(args));
            return b.writes.returnsResult ? rt::Value(rc) : rt::Value();
        },
        library);
    rt::declareSignature(b.name, rt::yearBuilder());
}

}  // namespace tavo::builders
