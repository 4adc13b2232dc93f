#pragma once
// The report-card table DRC_05061: one row per block (block shape) or per district (district
// shape) of a state and an academic year, keyed by (statecd, ac_year, distcd). The two shapes
// differ only in distcd (char(6) against char(4)) and in the block shape's trailing Levels and
// BlkName columns.
#include "platform/db/schema.h"

namespace tavo::rt { struct Context; }

namespace tavo::reportcards {

enum class CardShape { Block, District };

// The table descriptor of a shape, columns in creation order.
const db::TableDef& repcardTable(CardShape shape);

// f_create_karvo_repcard: creates the block shape on tran_orcl. A failure (the table exists in
// either shape) is ignored: the table and its rows stay as they are.
void createKarvoRepcard(rt::Context& ctx);
// f_create_drc_05061: creates the district shape on tran_orcl; a failure is reported in a
// message box titled "District Report Cards" and changes nothing.
void createDrc05061(rt::Context& ctx);

}  // namespace tavo::reportcards
