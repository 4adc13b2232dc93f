#pragma once
// The planner's statistics of the tables a heavy statement reads.
#include <string>
#include <vector>

namespace tavo::db {

class Transaction;

// Brings the planner's statistics of the tables up to date where the database has none or they
// are stale: on PostgreSQL, a table never analysed or with more than a twentieth of its rows
// written since its last ANALYZE (a census year loaded just before a compilation, before the
// server's own background analysis came round) is analysed on a connection of its own to the
// same database, committed at once whatever becomes of the caller's transaction. With
// the statistics of the years before it only, the planner takes the new year for a handful of
// rows and joins school to school by scanning the whole year for each. Views and names the
// database does not know are passed over; nothing is done on SQLite. Statistics only help, so a
// failure is passed over too.
void refreshStatistics(Transaction& tr, const std::vector<std::string>& tables);

// Gives the planner statistics of each expression over the table (on PostgreSQL 14 and later,
// once: a statistics object named `name` and a number, then an ANALYZE of the table, which a
// caller that analyses the table itself afterwards leaves out with `analyse` false). True when an
// object was added. For the expressions statements filter by, which the planner otherwise
// guesses at half a per cent of the rows whatever the value: a district's schools taken for a
// handful of rows lead it to join them by scanning the other side once for each. Nothing on
// SQLite; a failure is passed over.
bool addExpressionStatistics(Transaction& tr, const std::string& table, const std::string& name,
                             const std::vector<std::string>& expressions, bool analyse = true);

// The tables named after FROM and JOIN in a statement (as written, each once).
std::vector<std::string> tablesRead(const std::string& sql);

}  // namespace tavo::db
