/*
 * Keeps one process-wide table from a transaction to the RunLists open on it, so a read that is
 * handed only the transaction still finds the run's answers.
 */
#include "builders/run_lists.h"

#include "platform/db/text.h"

namespace tavo::builders {

namespace {

// The open lists by transaction: the compilation lock keeps one run a database.
std::map<const db::Transaction*, RunLists*>& openLists() {
    static std::map<const db::Transaction*, RunLists*> lists;
    return lists;
}

}  // namespace

RunLists::RunLists(db::Transaction& tr) : tr_(tr) { registered_ = openLists().emplace(&tr_, this).second; }

// An object whose emplace found an entry must not erase it, or the first one would be cut off.
RunLists::~RunLists() {
    if (registered_) openLists().erase(&tr_);
}

void RunLists::nextDistrict() { district_.clear(); }

void RunLists::forget() {
    district_.clear();
    run_.clear();
}

std::string RunLists::lowered(const std::string& table) { return text::lower(table); }

RunLists* runListsFor(db::Transaction& tr) {
    const auto it = openLists().find(&tr);
    return it == openLists().end() ? nullptr : it->second;
}

}  // namespace tavo::builders
