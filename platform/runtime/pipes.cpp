/*
 * Keeps the pipeline definitions in one program-wide map under lower-cased names and runs them by
 * name. Start looks up DataObject, hands the copying to a db::Pipeline that lives for that call,
 * and keeps its row counts and errors for the caller.
 */
#include "platform/runtime/pipes.h"

#include <map>

#include "platform/db/text.h"
#include "platform/runtime/registry.h"

namespace tavo::rt {

namespace {
std::map<std::string, db::PipeDefinition>& pipes() {
    static std::map<std::string, db::PipeDefinition> m;
    return m;
}
}  // namespace

void registerPipeDefinition(db::PipeDefinition def) {
    const std::string key = text::lower(def.name);
    // The key is taken before def is moved from; registering a name again, in whatever case,
    // replaces its definition.
    pipes()[key] = std::move(def);
}

const db::PipeDefinition* findPipeDefinition(const std::string& name) {
    auto it = pipes().find(text::lower(name));
    return it == pipes().end() ? nullptr : &it->second;
}

int uo_pipe::Start(db::Transaction& source, db::Transaction& destination, std::vector<db::PipeRowError>* errorList,
                   const db::Values& args) {
    // Cleared before the lookup, so an unknown name does not leave the previous run's counts
    // behind.
    read_ = written_ = errors_ = 0;
    if (errorList) errorList->clear();
    const db::PipeDefinition* def = findPipeDefinition(DataObject);
    if (!def) return db::kPipeOpenFailed;
    db::Pipeline p(*def);
    const int rc = p.start(source, destination, args);
    read_ = p.rowsRead();
    written_ = p.rowsWritten();
    errors_ = p.rowsInError();
    if (errorList) *errorList = p.errors();
    return rc;
}

}  // namespace tavo::rt
