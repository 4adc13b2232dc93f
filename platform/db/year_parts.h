#pragma once
// One academic year's rows of a table replaced at once, on PostgreSQL.
//
// The table is partitioned by its Ac_Year column (list partitions; the rows of a year without a
// partition of its own stay in the default partition). The year's new rows are written into a
// stage: a table of the same shape without any index, beside the live one, so each row costs
// its write alone. Its key is built once at the end, and the stage takes the place of the
// year's old rows in one short transaction. Readers of the table see the old rows until that
// transaction commits; a stop before it leaves them as they were (and the stage, dropped by the
// next run). The name, columns and key of the table stay as they are.
#include <string>
#include <vector>

namespace tavo::db {

class Transaction;

class YearParts {
public:
    // For `table` (a plain or partitioned table with a primary key that holds Ac_Year) and the
    // year (NNNN-NN). Nothing is done before prepare().
    YearParts(Transaction& tr, std::string table, std::string year);

    // Whether the road is open: PostgreSQL, a valid year, and the table turned into one
    // partitioned by year where it was a plain one (its rows kept in the default partition, its
    // key under its name; committed). False, with nothing changed, otherwise.
    bool prepare(std::string& error);
    // The empty stage (one a stopped run left is dropped first), committed.
    bool createStage(std::string& error);
    // The stage's key, built once, and the planner statistics of its columns; committed.
    bool buildKey(std::string& error);
    // In the caller's transaction, not committed: the year's old rows taken away (its partition
    // detached and dropped, or its rows of the default partition deleted) and the stage attached
    // as the year's partition.
    bool swapIn(std::string& error);
    // Drops the stage (nothing when it is gone); committed.
    void dropStage();

    const std::string& stage() const { return stage_; }
    // The year's partition (its old rows, where it has one of its own).
    const std::string& partition() const { return partition_; }
    // Whether the year has a partition of its own (read by prepare).
    bool hasPartition() const { return hasPartition_; }
    const std::string& table() const { return table_; }
    const std::vector<std::string>& key() const { return key_; }

private:
    bool fail(const char* step, std::string& error);
    bool run(const std::string& sql, const char* step, std::string& error);

    Transaction& tr_;
    std::string table_, year_, quotedYear_;
    std::string stage_, partition_, other_;
    std::string keyName_;
    std::vector<std::string> key_;
    bool hasPartition_ = false;
};

}  // namespace tavo::db
