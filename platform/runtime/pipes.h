#pragma once
// The data pipeline object (uo_pipe) with its definitions by name: what the libraries and the
// host copy rows with. Headless: no window is needed to run a pipeline.
#include <string>
#include <vector>

#include "platform/db/pipeline.h"

namespace tavo::rt {

void registerPipeDefinition(db::PipeDefinition def);
const db::PipeDefinition* findPipeDefinition(const std::string& name);  // case-insensitive

class uo_pipe {
public:
    // The pipeline definition's name.
    std::string DataObject;
    // Copies the rows of the definition named by DataObject with the retrieval arguments. Returns 1
    // or a negative code ("Pipe open failed", -1, when no definition has that name). The rows in
    // error are put into `errorList` (when given).
    [[nodiscard]] int Start(db::Transaction& source, db::Transaction& destination,
                            std::vector<db::PipeRowError>* errorList, const db::Values& args);
    long long RowsRead() const { return read_; }
    long long RowsWritten() const { return written_; }
    long long RowsInError() const { return errors_; }

private:
    long long read_ = 0, written_ = 0, errors_ = 0;
};

}  // namespace tavo::rt
