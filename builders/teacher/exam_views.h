#pragma once
// The examination and repeater views over the 2009 item tables, and the refill of the older
// repeater tables from the repeater view.
#include <optional>
#include <string>

#include "platform/runtime/context.h"

namespace tavo::teacher {

// The SELECT of KARVO_V_ExamResult_T2K1: one row per school and year of KARVO_Examination09 with
// C<class>_<group>_<item><sex> for classes 5 and 7 (the class 8 figures) of the groups Gen, SC,
// ST, OBC and MIN, and classes 10 and 12 of GEN; items Enrol, Appear, Pass, M60; never null.
std::string examResultViewSelect();
// The SELECT of KARVO_V_RepByReason: one row per school and year with repeaters by reason (item
// group 3), C<class>_Rep<F|L|R><sex> for classes 1 to 12; null where the reason has no row.
std::string repByReasonViewSelect();

// Creates or replaces the view on tran_orcl, inside its transaction (no commit). When the
// database refuses, the box "Prepare Database" says so and the previous definition stays.
// Returns 0, or -1 after such a failure.
int f_create_views_examresult(rt::Context& ctx);
int f_create_views_repbyreason(rt::Context& ctx);

// Rebuilds the year's KARVO_Repeaters and KARVO_Repeaters912 rows of every district in the
// repeater view (or of the one given) from the view, shown on w_process_transfer, and commits
// once at the end. KARVO_Repeaters912 keeps its social-group columns: its reason columns are set
// on the existing rows. A failing statement rolls the whole run back and says so; returns 0 or -1.
int f_populate_repeaters(rt::Context& ctx, const std::string& tyear, const std::optional<std::string>& tdistcd);

void registerExamViews(rt::Registry& reg);

}  // namespace tavo::teacher
