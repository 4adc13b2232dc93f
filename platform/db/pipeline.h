#pragma once
// The data pipeline: copies the rows of a source SELECT on one transaction into a table on another.
//
// A definition names the source SELECT (with :named retrieval arguments), the destination table,
// the destination columns that receive the source columns in order, the key columns, whether rows
// are only inserted or updated where their key exists (and inserted otherwise), how many written
// rows make a commit and how many rows in error stop the copy.
//
// start() returns 1 when the copy ran to its end (rows that failed are listed in errors()), or one
// of the negative codes below; pipeErrorText() gives each code's text.
#include <string>
#include <utility>
#include <vector>

#include "platform/db/value.h"

namespace tavo::db {

class Transaction;

enum class PipeType { Insert, Update };  // Update: update the row with the key, else insert

struct PipeDefinition {
    std::string name;
    std::string sourceSql;                   // SELECT with :name retrieval arguments
    std::vector<std::string> arguments;      // retrieval argument names, in the order start() gets them
    std::string destinationTable;
    std::vector<std::string> destinationColumns;  // receive the source columns by position
    std::vector<std::string> keyColumns;          // destination key columns
    PipeType type = PipeType::Insert;
    int commitEvery = 100;  // written rows between commits; 0 commits once at the end
    int maxErrors = 100;    // rows in error that stop the copy; 0 never stops
    // Destination columns that no source column feeds, with the value an inserted row takes; an
    // updated row keeps its own.
    std::vector<std::pair<std::string, Value>> insertDefaults;
};

// Return codes of Pipeline::start.
enum PipeCode : int {
    kPipeOk = 1,
    kPipeOpenFailed = -1,
    kPipeTooManyColumns = -2,
    kPipeTableExists = -3,
    kPipeTableMissing = -4,
    kPipeMissingConnection = -5,
    kPipeWrongArguments = -6,
    kPipeColumnMismatch = -7,
    kPipeSourceSqlError = -8,
    kPipeDestinationSqlError = -9,
    kPipeTooManyErrors = -10,
    kPipeBadTableSyntax = -12,
    kPipeKeyRequired = -13,
    kPipeInProgress = -15,
    kPipeSourceDatabaseError = -16,
    kPipeDestinationDatabaseError = -17,
    kPipeDestinationReadOnly = -18,
};

// "Pipe open failed", "Too many columns", ... for the codes above; empty for any other code.
std::string pipeErrorText(int code);

struct PipeRowError {
    Values row;        // the source row
    std::string text;  // the destination database's error text
};

class Pipeline {
public:
    explicit Pipeline(PipeDefinition def) : def_(std::move(def)) {}

    const PipeDefinition& definition() const { return def_; }
    void setDefinition(PipeDefinition def) { def_ = std::move(def); }

    // Copies the rows. The destination commits every commitEvery written rows and at the end.
    // When the copy stops early (too many errors, a fatal destination error) the rows written since
    // the last commit are rolled back and no longer counted as written.
    int start(Transaction& source, Transaction& destination, const Values& args);

    long long rowsRead() const { return read_; }
    long long rowsWritten() const { return written_; }
    long long rowsInError() const { return static_cast<long long>(errors_.size()); }
    const std::vector<PipeRowError>& errors() const { return errors_; }
    // The database text behind the last negative code (empty when there is none).
    const std::string& lastErrorText() const { return lastError_; }

private:
    int run(Transaction& source, Transaction& destination, const Values& args);

    PipeDefinition def_;
    long long read_ = 0;
    long long written_ = 0;
    std::vector<PipeRowError> errors_;
    std::string lastError_;
    bool running_ = false;
};

}  // namespace tavo::db
