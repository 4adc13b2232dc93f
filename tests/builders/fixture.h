#pragma once
// A small census of district 0901 for the builder tests:
//  - block 090101 North: schools of the year, open, closed and of unrecorded status, null and
//    out-of-range codes, one school without a building row;
//  - block 090102 South: schools only in another year;
//  - block 090103: schools of the year, but missing from KARVO_Block;
//  - one school of district 0902, which no run for 0901 may touch.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/session.h"

namespace tavo::test {

inline const std::string kYear = "2012-13";

class BuilderDb : public SessionTest {
protected:
    BuilderDb();
    // Calls a registered builder for district 0901 (or the one given) and the year.
    rt::Value call(const std::string& name, const std::string& district = "0901", const std::string& year = kYear);
    rt::ProgressAr& progress() { return *g.w_process_ar; }
};

// Creates the census and result tables and fills the fixture census.
void fillCensus(db::Transaction& tr);

// Gives the fixture's schools of 2012-13 what the distribution and teacher profile builders read:
// district rows of the year, instructional days, distances, building kinds, a few more teachers
// with their sex, category, qualifications, levels and dates of birth.
void fillDistribution(db::Transaction& tr);

}  // namespace tavo::test
