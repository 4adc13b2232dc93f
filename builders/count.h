#pragma once
// The count builder: one engine, many builders, each a row of member values.
//
// Per run: delete the report's rows of the district and year, commit; then per block of the
// district a grid of zero rows (management x area x class) and the counts of one grouped query
// over the census added into it; one commit at the end. Progress goes to w_process_ar.
//
// The engine writes the zero rows and the counts of all the district's blocks with one INSERT ...
// SELECT (the grid of every block left-joined to one grouped count of the district), and then
// shows each block's progress as the block loop does: the same rows as inserting the zero rows
// one by one and adding each fetched group. When that statement fails, each block is written by
// a statement of its own, and when that fails too, statement by statement, so that each failing
// row or update shows its own box as the member's texts say.
#include <functional>
#include <string>
#include <vector>

#include "builders/run.h"

namespace tavo::builders {

// A count column and the school categories it counts ("= 1", "> 15"), or (test not empty) the
// whole condition on a census row that it counts; the title of the box when its update fails
// (empty: "Error in Update " and the column's number).
struct CountColumn {
    std::string column;
    std::string categoryTest;
    std::string test = {};
    std::string updateTitle = {};
    // The value in place of the count: an aggregate over the rows k ("SUM(k.Enr_B)"), or a
    // constant the updates add (empty: the count of the category test or the test).
    std::string measure = {};
    // A block without rows to count gets null, not 0 (a sum over no rows added to the zero row).
    bool nullWithoutRows = false;
};

// One of several counting statements a block runs one after the other (the block's schools of one
// class each): its condition, the SeqId it counts into, its texts.
struct CountPass {
    std::string condition;
    int seqId = 0;
    std::string processingText;
    std::string declaringTitle, openingTitle;
    // A pass over rows of its own (empty: the member's): the FROM clause with the school row k, the
    // joined table's code column, the value of each count column in order, and whether it reads
    // the previous academic year's rows (still written under the run's year).
    std::string from = {};
    std::string joinedCode = {};
    std::vector<std::string> measures = {};
    bool previousYear = false;
};

// A count builder's member values, in groups: what labels it shows, what it reads and counts,
// the grid it groups the counts into, what it writes, the progress it shows and the boxes of its
// failures. A row of a builder table sets the groups it differs in:
//
//   CountBuilder b;
//   b.name = "f_sch_withwater";
//   b.repId = 26;
//   b.labels.funname = " F_SchWithWater";
//   b.reads.from = "KARVO_KeyVar k JOIN KARVO_BldEqp b ON ...";
//   b.reads.condition = "b.Water IN (1, 2, 3, 4)";
//   b.writes.columns = categoryColumns6();
//   b.boxes.declaringTitle = "Error in Declaring SchWater Cursor";
struct CountBuilder {
    std::string name;  // registered function name
    int repId = 0;     // RepId of the rows

    // The labels of the progress window.
    struct Labels {
        std::string funname, fundescr, repid;  // the three labels
        std::string fundescrOpened;            // description when the builder opened the window, if other
        std::string funnameOpened;             // the function name written then, if other
    } labels;

    // What it reads and counts.
    struct Reads {
        // The counting query: FROM clause with the school row aliased k (SchCd, Ac_Year, SchMgt,
        // RurUrb, SchCat), the member's condition (may be empty), the summed column (empty: count
        // schools) and the class expression (empty: the one SeqId).
        std::string from;
        // The school-code column of a table joined to k by the code (empty: none).
        std::string joinedCode;
        std::string condition;
        std::string sumColumn;
        std::string classExpr;
        // The counted rows' unit code (the school code, or a block code of a result table) and the
        // columns of k that give their management, area and school category.
        std::string codeColumn = "k.SchCd";
        std::string mgtColumn = "SchMgt", rurColumn = "RurUrb";
        std::string catColumn = "SchCat";
        // The block count: the year's KARVO_KeyVar rows, or rows of every year.
        bool countAllYears = false;
        // The counting reads the previous academic year's rows ("2011-12" for "2012-13"); the rows
        // written keep the run's year.
        bool previousYear = false;
        // Several counting statements per block, in this order (empty: the one of from/condition/
        // classExpr and the texts). Each pass counts into its own SeqId.
        std::vector<CountPass> passes;
    } reads;

    // The unit of the outer loop: the district's blocks, or the state (isstatcd a state code; its
    // districts in KARVO_District, one row set keyed by the state code).
    enum class Unit { Block, State };

    // How it groups: the outer loop's unit and the grid of zero rows the counts are added into.
    struct Grid {
        Unit unit = Unit::Block;
        // One pass per district code of KARVO_District that begins with the district's, its rows
        // keyed by that code and counting all its schools, in place of one per block: the total is
        // the number of those KARVO_District rows, the state line shows the district row's state
        // name.
        bool districtPasses = false;
        // The total of the district passes counts only the KARVO_District rows of the run's year
        // (the passes themselves take every year's).
        bool districtTotalOfYear = false;
        // Counted per management and area (false: one row per block, into the grid's one row).
        bool grouped = true;
        // Managements: the fixed list, or (empty) the codes of KARVO_SchMgt other than 0. Areas 1,
        // 2, 9. Classes: the SeqIds.
        std::vector<int> managements = {1, 2, 3, 4, 5, 6, 9};
        std::vector<int> areas = {1, 2, 9};
        std::vector<int> seqIds = {0};
        // A null management or area counts as 9 (false: it stays null and reaches no row).
        bool nullCodesAs9 = true;
        // The enrolment grid: rows keyed by management, area and school category (the table's
        // categoryKey column, e.g. "CatId"; empty: no category key), the area in the table's
        // areaKey column. Managements and categories run from 1 to the highest code of their code
        // table below 98 (KARVO_SchMgt.SchMgt_Id, KARVO_SchCat.SchCat_Id; 9 when the table cannot
        // be read, none when it has no such code), read at the start of the run; the categories
        // are counted by the reads' catColumn. Enabled by codeRange.
        bool codeRange = false;
        std::string categoryKey;
        std::vector<int> categories;  // the grid's categories (under codeRange: read by the run)
        std::string areaKey = "RurUrb";
    } grid;

    // What it writes.
    struct Writes {
        // The table written (its key as KARVO_R_SRepByMCR's; the columns are the members').
        std::string table = "KARVO_R_SRepByMCR";
        // The count columns, in the order of the zero-row insert and of the updates.
        std::vector<CountColumn> columns;
        // The delete takes only the builder's own SeqIds (members that share a report number).
        bool deleteOwnSeqIds = false;
        // A second pass over rows an earlier member wrote: no delete ("Deleting" and "Initializing
        // Districts" only), no zero rows; each fetched group's values are set into its existing row.
        bool updateOnly = false;
        // A group whose sum is null keeps it null in its row (a row without a group keeps its 0).
        bool nullSums = false;
        // Updates: one per column titled "Error in Update " + category (false: one statement for
        // all columns, titled by the boxes' updateTitle).
        bool updatePerColumn = true;
        bool updatesTested = true;
        // Result: 1 / 0 (true) or none.
        bool returnsResult = false;
    } writes;

    // The progress it shows.
    struct Progress {
        std::string processingText;
        // The texts between the delete and its commit.
        AfterDelete afterDelete = AfterDelete::Committing;
        // The state line: the district code and the state's name.
        bool showStateName = true;
        // The state line shows the state code (two characters) in place of the district code.
        bool stateCodeOnly = false;
        // "Preparing database" before each zero row, or (true) once per management and area.
        bool preparingPerArea = false;
        // Whether "Preparing database" is shown at all (false: the block's " Processing" stays).
        bool preparingText = true;
        // "Updating table" before the updates of each fetched group.
        bool updatingText = true;
        // The bar is reset and grows per block (false: it keeps the width it had).
        bool moveBar = true;
        // The pointer is set back to the arrow at the normal end.
        bool resetPointer = false;
    } progress;

    // The boxes of its failures.
    struct Boxes {
        std::string declaringTitle, openingTitle;
        // The declaring title is shown when the block's last zero row failed (false: never).
        bool checkAfterZeroRows = true;
        // The title of the box when the code table of managements cannot be read.
        std::string managementTitle = "Error in Opening SchMgt Cursor";
        // The title of the one update statement (writes.updatePerColumn false).
        std::string updateTitle = "Error in Update 1";
        // The box of a failed zero row, and its text: management, area, report and SeqId, or
        // (true) the report number and ", 0 ".
        std::string insertTitle = "Error in Insert MgtId, RurUrb, RepId, Seq";
        bool insertTextRepSeq = false;
        // The text of that box begins with the category (of a grid with a category key).
        bool insertTextCategoryFirst = false;
    } boxes;

    // The member as it counts in a state whose primary stage ends with class 4 (KARVO_Cycle's
    // PrLimit of the district's state and the run's year is 4); any other limit, a null or no
    // cycle row keeps the member as it is. Empty: the cycle is not read.
    std::function<void(CountBuilder&)> underLimit4;
};

// How the rows are written: one INSERT ... SELECT for the whole district (falling back to one a
// block when it fails), one a block (falling back to statements), or statement by statement
// throughout (the reference the set-based forms are measured against).
enum class Mode { District, Block, Statements };

// Runs one member for the year; returns 1 after the normal end, 0 after a stop.
int runCount(rt::Context& ctx, const CountBuilder& b, const std::string& year, Mode mode = Mode::District);

// Registers the member by its name in the library; the function takes the year.
void registerCount(rt::Registry& reg, const CountBuilder& b, const std::string& library);

// The category columns Cat1..Cat5, Cat9 counting categories 1..5 and 9.
std::vector<CountColumn> categoryColumns6();

// A member counting by those categories the schools of `from` (the school row aliased k, the
// joined table's code column `joinedCode`) that meet the condition, under report `rep` (" S-rep"),
// its counting cursor named `word` in the two error titles.
CountBuilder categoryMember(const std::string& name, int rep, const std::string& funname, const std::string& fundescr,
                            const std::string& from, const std::string& joinedCode, const std::string& condition,
                            const std::string& word, const std::string& processingText);

}  // namespace tavo::builders
