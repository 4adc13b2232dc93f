#pragma once
// The batch save's decision tables: for a report code, the level flags and the education cycle,
// the file code that starts the saved report's name, the layout, its positional arguments and the
// headings written after the retrieval. A row takes its layout and arguments from the viewer's
// row of the same code, cycle and level (predesigned/dispatch.h); the batch's own are its file
// codes, its headings and one layout the viewer does not name (code 30's district layout of the
// four-class cycle). tavo_leaves prints the rows after the viewer's (the table `predesigned`).
#include <optional>
#include <string>
#include <vector>

#include "predesigned/dispatch.h"

namespace tavo::predesigned::batch {

struct Row {
    predesigned::Row row;  // code, cycle test, level test, layout, arguments, headings
    const char* fileCode;  // "SY01D", "TS12D" ...
};

// Every row, codes 1 to 46 (single year) then 50 to 73 (time series), each code's rows in the order
// they are tested.
const std::vector<Row>& rows();

// The first row of the code whose tests hold; nullptr when the code has none.
const Row* findRow(int code, const Choice& c);
// Whether any row holds the code.
bool hasCode(int code);

// A time-series code (50 to 79): its saved names leave the teacher category out.
bool timeSeries(int code);

}  // namespace tavo::predesigned::batch
