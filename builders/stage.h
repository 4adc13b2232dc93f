#pragma once
// A count table's rows of one year written beside the live ones, for a run over every district
// of the year (db::YearParts, platform/db/year_parts.h): while the stage is open on a
// transaction, the count members that write the table and year on it write into the stage,
// with every text, commit and box of their run as before; at the end the rows the run did not
// replace are copied from the live table, the key is built once and the stage takes the year's
// place, together with what the caller writes in that transaction (the districts' marks).
//
// So the table ends with the rows the members would have left writing the live table district
// by district: what their deletes took away is replaced by what they wrote, and every other row
// of the year stays. A member's delete is recorded instead of run (the stage holds no row of
// it yet), and a member that only updates rows an earlier member wrote updates the stage where
// that member wrote there in this run, the live table otherwise.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/db/value.h"
#include "platform/db/year_parts.h"

namespace tavo::builders {

// A statement a writer of the stage could not run: the district and the step (the builder's
// name) it belonged to, the title of the box the step's own failure shows, and the database's
// text.
struct StageFailure {
    std::string district, step, title, text;
};

// The temporary views of the run's connection that the members' statements read: each view's
// name and the statement that makes it.
using SessionViews = std::vector<std::pair<std::string, std::string>>;

class StageWriters;
class OldPartGuard;

class YearStage {
public:
    // Opens the stage of the table and year on the transaction; null when the database or the
    // table has no such road (SQLite, a table whose key lacks the year) or it cannot be made:
    // the caller then writes the live table as before.
    static std::unique_ptr<YearStage> open(db::Transaction& tr, const std::string& table, const std::string& year);
    // Drops the stage unless it was put in place.
    ~YearStage();
    YearStage(const YearStage&) = delete;
    YearStage& operator=(const YearStage&) = delete;

    const std::string& stage() const { return parts_.stage(); }
    const std::string& table() const { return table_; }
    const std::string& year() const { return year_; }

    // Whether the stage holds rows of the report for the district (of those SeqIds; empty: of
    // any), written earlier in this run: only then must a member's delete run on it.
    bool holds(const std::string& district, int repId, const std::vector<int>& seqIds) const;
    // Records a member's delete of its rows of the district (of those SeqIds; empty: of every
    // SeqId) once its transaction kept it: those rows of the live table are not kept.
    void deleted(const std::string& district, int repId, const std::vector<int>& seqIds);
    // Whether an update-only member's rows of the district are in the stage (written by an
    // earlier member in this run); the stage then has an index on that report's rows by the
    // key's other columns (block code first), which its updates look them up by (made with the
    // stage for the update-only members registered, noteUpdateOnlyReport).
    bool updatesStage(const std::string& district, int repId);

    // Writers of the stage: connections of their own, each with a thread, to which the members
    // hand their statements over the stage, so that the districts' rows are written side by side
    // while the run goes on with its own statements, texts and commits. Nothing of the stage is
    // read before it is put in place, so only the end of the run waits for them. A report's
    // statements of a district go to one writer, in the order they are handed over (an update
    // after the insert of the rows it updates); a district's reports are spread over the writers.
    // Without writers (no connection could be opened again) the members write the stage on the
    // run's connection, as before.
    bool writesAside() const { return writers_ != nullptr; }
    // What the next step of the run is called and which views its statements read; the writers
    // make the same views on their connections before they run its statements.
    void beforeStep(const std::string& step, const SessionViews& views);
    // Hands a member's statement of the report's rows of the district over the stage to their
    // writer (waiting while that writer has a few queued). `lookupFor`: the report whose rows an
    // update finds through the lookup index (see updatesStage), which the writer makes first; 0
    // for none.
    void hand(const std::string& district, int repId, const std::string& sql, const db::Values& binds, bool once,
              int lookupFor, const std::string& title);
    // Waits until the district's statements are written (by every writer that has some): before
    // the run's own connection writes that district's rows of the stage.
    void settle(const std::string& district);
    // Copies the rows the run keeps (see putInPlace) while the writers finish, then waits until
    // every statement handed over is written and ends the writers: what failed, in the order of
    // the districts. Called after the run's last district, before the stage is put in place.
    std::vector<StageFailure> finishWriters();

    // Copies the rows of the year that no recorded delete took from the live table (unless
    // finishWriters did), builds the key, and in one transaction puts the stage in the year's
    // place and runs `alsoThen` (false: nothing is put in place); false, after a rollback, with
    // the error, when a step failed (the copy's included). The writers must have finished.
    bool putInPlace(const std::function<bool()>& alsoThen, std::string& error);

private:
    YearStage(db::Transaction& tr, const std::string& table, const std::string& year);
    bool copyKeptRows(std::string& error);
    void startWriters();
    // The statement that makes the lookup index of a report's rows on the stage.
    std::string lookupIndex(int repId) const;

    struct Deleted {
        std::string district;
        int repId;
        std::vector<int> seqIds;  // empty: every SeqId
    };
    db::Transaction& tr_;
    db::YearParts parts_;
    std::string table_, year_;
    std::vector<Deleted> deleted_;
    std::vector<int> indexed_;  // the reports with a lookup index
    bool placed_ = false;
    enum class Copy { NotYet, Done, Failed } copied_ = Copy::NotYet;  // the rows the run keeps
    std::string copyError_;
    std::unique_ptr<StageWriters> writers_;
    std::unique_ptr<OldPartGuard> guard_;
};

// The stage open on the transaction for the table and year, if any.
YearStage* stageFor(db::Transaction& tr, const std::string& table, const std::string& year);

// Records that a registered member only updates the rows of the report that earlier members
// wrote into the table: a stage of that table gets the report's lookup index when it is made.
void noteUpdateOnlyReport(const std::string& table, int repId);
// Whether a registered member only updates the report's rows of the table.
bool updatedOnlyLater(const std::string& table, int repId);

}  // namespace tavo::builders
