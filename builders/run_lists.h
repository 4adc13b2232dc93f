#pragma once
// What the builders of one compilation run read again and again, held for the run: each builder
// of a district reads the district's blocks (their codes, their count, the block cursor with the
// names of KARVO_Block), the highest management and category codes and the primary limit of the
// district's state, and none of the builders writes them. While a RunLists is open on a
// transaction, those reads (builders/run.h, builders/count.cpp) give the answer the first of them
// read, as long as the run has not written what it was read from; outside a run (one builder
// called on its own, the tests, a window) every builder reads the database as before.
//
// An answer is held under everything its query depends on: what is asked, the table, the
// district and the year (empty: none), on the transaction's connection. A failed read is not
// held: the next builder reads again and reports its failure itself. The answers of a district go
// when the next district begins, and every answer goes when the run writes the tables they come
// from (the school master's location codes, the synchronisation of the census, a step that writes
// the census by name); the districts' marks are KARVO_KeyVar's Checkbit, which none of the reads
// looks at.
#include <any>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace tavo::db {
class Transaction;
}

namespace tavo::builders {

class RunLists {
public:
    // Opens the lists on the transaction for the lifetime of this object (one at a time: a second
    // one on the same transaction is not opened, and reads go to the first).
    explicit RunLists(db::Transaction& tr);
    ~RunLists();
    RunLists(const RunLists&) = delete;
    RunLists& operator=(const RunLists&) = delete;

    // A district begins: the answers read for a district go (a district compiled twice in a run
    // reads again); those of the whole run (no district) stay.
    void nextDistrict();
    // The run wrote tables the answers come from: every answer goes.
    void forget();

    // The answer held for the key, else the one `read` gives (a std::optional<T>), held unless
    // it is null (a failure).
    template <class T, class Read>
    std::optional<T> answer(const std::string& what, const std::string& table, const std::string& district,
                            const std::string& year, Read&& read) {
        auto& held = district.empty() ? run_ : district_;
        const Key key{what, lowered(table), district, year};
        if (const auto it = held.find(key); it != held.end()) return std::any_cast<const T&>(it->second);
        std::optional<T> got = read();
        if (got) held.emplace(key, *got);
        return got;
    }

private:
    using Key = std::tuple<std::string, std::string, std::string, std::string>;
    static std::string lowered(const std::string& table);
    db::Transaction& tr_;
    bool registered_ = false;
    std::map<Key, std::any> district_, run_;
};

// The lists open on the transaction, if any.
RunLists* runListsFor(db::Transaction& tr);

// What `read` gives, through the lists open on the transaction when there are.
template <class T, class Read>
std::optional<T> readOnce(db::Transaction& tr, const std::string& what, const std::string& table,
                          const std::string& district, const std::string& year, Read&& read) {
    if (RunLists* lists = runListsFor(tr)) return lists->answer<T>(what, table, district, year, read);
    return read();
}

}  // namespace tavo::builders
