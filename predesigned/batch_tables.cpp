#include "predesigned/batch_tables.h"

#include <stdexcept>
#include <string>

namespace tavo::predesigned::batch {

namespace {

using namespace terms;

Args join(Args a, const Args& rest) {
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
}
// The five ranges: management and the three areas (the batch's one layout of its own).
Args five(const Args& rest = {}) { return join({Mgt1, Mgt2, Rur1, Rur2, Rur3}, rest); }

// The batch's headings: its labels have two blanks before the colon ("District  :"), those of
// the teacher list and profile one on each side; 900 shows the object, 0 hides it.
const Heading kDist{"dist_t", "District  :", N::District, 900};
const Heading kDistHidden{"dist_t", "District  :", N::District, 0};
const Heading kDistWidthOnlyHidden{"dist_t", nullptr, N::None, 0};
const Heading kBlk{"blk_t", "Block  :", N::Block, 900};
const Heading kBlkHidden{"blk_t", "Block  :", N::Block, 0};
const Heading kDistSpaced{"dist_t", "District : ", N::District, 900};
const Heading kBlkSpaced{"blk_t", "Block : ", N::Block, 900};
const Heading kBlkEmptyHidden{"blk_t", "", N::None, 0};

// A row that saves what the viewer shows: the layout and the arguments of the viewer's row of the
// code with the same cycle and level tests (predesigned/dispatch.cpp), the batch's file code and
// headings. A row the viewer does not have is a fault of the table, found when it is built.
Row r(double code, Cycle cy, Level lv, const char* file, std::vector<Heading> headings = {}) {
    for (const predesigned::Row& v : predesigned::rows())
        if (v.code == code && v.cycle == cy && v.level == lv)
            return Row{predesigned::Row{code, cy, lv, v.layout, v.args, std::move(headings)}, file};
    throw std::logic_error("the batch's row " + std::string(file) + " has no row of the viewer's table");
}
// A row whose layout is the batch's own.
Row own(double code, Cycle cy, Level lv, const char* file, const char* layout, Args args,
        std::vector<Heading> headings = {}) {
    return Row{predesigned::Row{code, cy, lv, layout, std::move(args), std::move(headings)}, file};
}

std::vector<Row> build() {
    return {
        // ---- single year: summaries and school items ----
        r(1, CA, D, "SY01D"),
        r(1, CA, O, "SY01B"),
        r(2, CA, D, "SY02D"),
        r(2, CA, O, "SY02B"),
        r(3, CA, O, "SY03D"),
        r(4, CA, D, "SY04D"),
        r(4, CA, O, "SY04B", {kDist}),
        r(10, CA, D, "SY05D"),
        r(10, CA, O, "SY05B"),
        r(11, CA, D, "SY06D"),
        r(11, CA, O, "SY06B"),
        r(12, CA, S, "SY07S"),
        r(12, CA, O, "SY07D"),
        r(13, CA, S, "SY08S"),
        r(13, CA, O, "SY08D"),
        r(14, CA, S, "SY09S"),
        r(14, CA, O, "SY09D"),
        r(15, CA, D, "SY10D"),
        r(15, CA, O, "SY10B"),
        r(16, CA, D, "SY11D"),
        r(16, CA, O, "SY11B"),
        r(17, CA, S, "SY12S"),
        r(17, CA, O, "SY12D"),
        r(18, CA, S, "SY13S"),
        r(18, CA, O, "SY13D"),
        r(19, CA, S, "SY14S"),
        r(19, CA, O, "SY14D"),
        r(20, CA, S, "SY15S"),
        r(20, CA, O, "SY15D"),
        r(21, CA, O, "SY17D"),
        r(22, CA, O, "SY18D"),
        r(23, CA, S, "SY16S"),
        r(23, CA, O, "SY16d"),
        // Code 24 takes its plain layout when the primary stage ends at class 5. At the state
        // level the empty district code means every district; the selection's district stays.
        r(24, C5, S, "SY19S"),
        r(24, C5, O, "SY19D"),
        r(24, CA, S, "SY19S"),
        r(24, CA, O, "SY19D"),

        // ---- single year: enrolment and teacher items ----
        r(30, C4, S, "SY20S"),
        own(30, C4, O, "SY20D", "dw_d_rptrcls7", five({Year, Phase})),
        r(30, CA, S, "SY20S"),
        r(30, CA, O, "SY20D"),
        r(32, C4, S, "SY21S"),
        r(32, C4, O, "SY21D"),
        r(32, CA, S, "SY21S"),
        r(32, CA, O, "SY21D"),
        r(35, CA, S, "SY24S"),
        r(35, CA, O, "SY24D"),
        r(36, C4, S, "SY25S"),
        r(36, C4, O, "SY25D"),
        r(36, CA, S, "SY25S"),
        r(36, CA, O, "SY25D"),
        r(41, CA, S, "SY28S", {kDistHidden, kBlkHidden}),
        r(41, CA, D, "SY28D", {kDist, kBlkHidden}),
        r(41, CA, O, "SY28B", {kDist, kBlk}),
        r(43, CA, O, "SY29S"),
        r(44, CA, S, "SY30S"),
        r(44, CA, O, "SY30D"),
        r(45, CA, D, "SY31D", {kDistSpaced, kBlkEmptyHidden}),
        r(45, CA, O, "SY31B", {kDistSpaced, kBlkSpaced}),
        r(46, CA, S, "SY32S"),
        r(46, CA, D, "SY32D"),
        r(46, CA, O, "SY32B", {kDistSpaced}),

        // ---- single year: admission, disability and age ----
        r(33, C4, S, "SY22S", {kDistWidthOnlyHidden}),
        r(33, C4, O, "SY22D", {kDist}),
        r(33, CA, S, "SY22S", {kDistWidthOnlyHidden}),
        r(33, CA, O, "SY22D", {kDist}),
        r(34, C4, S, "SY23S", {kDistWidthOnlyHidden}),
        r(34, C4, O, "SY23D", {kDist}),
        r(34, CA, S, "SY23S", {kDistWidthOnlyHidden}),
        r(34, CA, O, "SY23D", {kDist}),
        r(37, C4, S, "SY26S", {kDistHidden, kBlkHidden}),
        r(37, C4, D, "SY26D", {kDist, kBlkHidden}),
        r(37, C4, O, "SY26B", {kDist, kBlk}),
        r(37, CA, S, "SY26S", {kDistHidden, kBlkHidden}),
        r(37, CA, D, "SY26D", {kDist, kBlkHidden}),
        r(37, CA, O, "SY26B", {kDist, kBlk}),
        r(38, C4, S, "SY27S"),
        r(38, C4, D, "SY27D"),
        r(38, C4, O, "SY27B", {kDist}),
        r(38, CA, S, "SY27S"),
        r(38, CA, D, "SY27D"),
        r(38, CA, O, "SY27B", {kDist}),

        // ---- time series: ranges only ----
        r(50, CA, O, "TS01D"),
        r(51, CA, O, "TS02D"),
        r(52, CA, O, "TS03D"),
        r(53, CA, O, "TS04D"),
        r(54, CA, O, "TS05D"),
        r(55, CA, O, "TS06D"),
        r(56, CA, O, "TS07D"),
        r(57, CA, O, "TS08D"),
        r(58, CA, O, "TS09D"),
        r(59, CA, O, "TS10D"),
        r(60, CA, O, "TS11D"),
        r(61, C4, O, "TS12D"),
        r(61, CA, O, "TS12D"),
        r(62, C4, O, "TS13D"),
        r(62, CA, O, "TS13D"),
        r(65, CA, O, "TS14D"),
        r(66, C4, O, "TS15D"),
        r(66, CA, O, "TS15D"),
        r(70, CA, O, "TS16D"),
        r(72, CA, O, "TS17D"),
        r(73, CA, O, "TS18D"),
    };
}

}  // namespace

const std::vector<Row>& rows() {
    static const std::vector<Row> all = build();
    return all;
}

const Row* findRow(int code, const Choice& c) {
    for (const Row& r : rows())
        if (r.row.code == code && predesigned::holds(r.row, c)) return &r;
    return nullptr;
}

bool hasCode(int code) {
    for (const Row& r : rows())
        if (r.row.code == code) return true;
    return false;
}

bool timeSeries(int code) { return code >= 50 && code <= 79; }

}  // namespace tavo::predesigned::batch
