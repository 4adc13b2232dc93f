#pragma once
// The report-card table DRC_05061: one row per block (Levels 3) or per district (Levels 0) of a
// state and an academic year, keyed by (statecd, ac_year, distcd); distcd holds the block or
// district code, BlkName the block's name.
#include "platform/db/schema.h"

namespace tavo::db { class Transaction; }
namespace tavo::rt { struct Context; }

namespace tavo::reportcards {

// The table descriptor, columns in creation order.
const db::TableDef& repcardTable();
// Creates the table when missing, and brings a table of the older district form (no Levels, no
// BlkName, four-character codes) up to date, its rows becoming district rows. 0 on success.
int ensureRepcardTable(db::Transaction& t);

// f_create_karvo_repcard: the table, created when missing; a failure changes nothing and says
// nothing (the block rows' insert reports it).
void createKarvoRepcard(rt::Context& ctx);
// f_create_drc_05061: the same table; a failure is reported in a message box titled "District
// Report Cards" and changes nothing.
void createDrc05061(rt::Context& ctx);

}  // namespace tavo::reportcards
