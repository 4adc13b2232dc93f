#pragma once
// The two steps a retrieval takes before its query: the arguments as the layout declares them,
// and the layout's selection with its :Name placeholders turned into bound parameters.
#include <string>

#include "platform/db/value.h"
#include "platform/layout/layout.h"
#include "platform/layout/store.h"

namespace tavo::layout {

// The layout's arguments from those given, into `out`: one per declared argument (extra ones
// dropped, missing ones null), a number given as text made a number, a single value for a number
// list made a list of one. False, with the problem, for a list given for a single argument or a
// number argument that holds no number (nan, inf and texts that are none included).
bool coerceArguments(const Layout& l, const ArgValues& given, ArgValues& out, std::string& problem);

// A selection ready to run: the statement and its values in the order of their parameters.
struct BoundSelection {
    std::string sql;
    db::Values binds;
};

// The layout's selection with each :Name bound to its argument in `args` (as coerceArguments
// leaves them): a name used again binds the same parameter, a number list one parameter per
// element, and an empty or null list NULL (IN (NULL) selects nothing). False, with the problem,
// for a placeholder that names no argument of the layout (a `?` included).
bool bindSelection(const Layout& l, const ArgValues& args, BoundSelection& out, std::string& problem);

}  // namespace tavo::layout
