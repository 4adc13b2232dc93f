#pragma once
// The leaves of the report dispatchers: every layout name a dispatcher can build, with the
// arguments it passes, worked out from the dispatcher's own decision tables. A dispatcher's table
// is registered once in leaf_tables.cpp; `tavo_leaves` prints each table as tab-separated text,
// which the layout generators read (scripts/layouts/leaves.py) instead of restating the rules.
#include <functional>
#include <string>
#include <vector>

#include "analytical/dispatch_leaf.h"

namespace tavo::leaves {

// The one leaf type of every dispatcher (analytical/dispatch_leaf.h); its arguments are of the
// one argument vocabulary, whose table argsTsv() prints.
using Leaf = leaf::Leaf;

struct Table {
    std::string name;   // the file's stem: build/leaves/<name>.tsv
    std::string event;  // the dispatcher's event or function
    std::function<std::vector<Leaf>()> leaves;
    // The report catalogue's category (REP_CAT) whose codes the report window routes to this
    // dispatcher; -1 for a dispatcher the catalogue does not reach (the pre-designed viewer).
    int category = -1;
};

// Every registered table, in a fixed order.
const std::vector<Table>& tables();
const Table* findTable(const std::string& name);

// The table as text: comment lines, the header line, then one line per leaf.
std::string tsv(const Table& t);

// The report catalogue's titles (the rows the options dialog offers), which the generators put
// over the layouts a code retrieves: comment lines, the header, one line per live row.
std::string catalogueTsv();

// The pre-designed reports' titles (the options dialog's report list), which the viewer's layouts
// put over their pages: comment lines, the header, one line per report.
std::string predesignedCatalogueTsv();

// The census code tables' texts (census/code_tables.cpp), which the layout kit puts in headings
// that name the codes: comment lines, the header, one line per code of each table.
std::string codesTsv();

// A report of the catalogue with the layouts its code can reach: the leaves of its category's
// dispatcher that carry its code, each layout once, in the order of the leaves.
struct Reach {
    int category = 0, code = 0;
    std::string categoryText, title;
    std::vector<std::string> layouts;
};
// Every live row of the catalogue, in its order.
std::vector<Reach> catalogueReach();

}  // namespace tavo::leaves
