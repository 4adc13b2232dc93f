#pragma once
// The raw-data grids of the report window (category 5): a fixed school-level SELECT per report
// code, turned at run time into a plain grid of its columns, with the record count and (from
// 2012-13) the selection's title. wf_generate_rawdata serves the years before 2012-13 over the
// older census tables, wf_generate_rawdata2012 the 2012 layout of the census from 2012-13.
//
// The grids list teachers' names, birth dates, castes and disabilities, phone numbers and bank
// accounts: they go to the report control and to the files the user saves, nowhere else; no
// row value is written to the status line, a log or a message.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analytical/anareport.h"

namespace tavo::analytical::raw {

// Where the schools of a grid are: every school, the schools whose code begins with a prefix
// (a state, district or block code), or the schools of a cluster (by the school's own cluster
// code, since a school code does not begin with its cluster's code).
struct Place {
    std::string prefix;  // "" for every school
    std::optional<std::string> cluster;
};
// The place of a location code as the caller passes it: a ten-character code is a cluster (its
// first six characters, the block, bound the sub-selections), any other a prefix; null is every
// school.
Place placeOf(const std::optional<std::string>& code);

// The column names of a table in the database's order, for the selections that list a whole
// census table; an empty list when it cannot be described.
using Describe = std::function<std::vector<std::string>(const std::string& table)>;

// What a selection needs besides its code: the year (checked and quoted), the place, the caste
// selector of code 10 and the describer.
struct Input {
    std::string quotedYear;
    Place place;
    int caste = 0;
    Describe describe;
};

constexpr int kCodes2012 = 13;
constexpr int kCodesOlder = 10;

// The statement of a code from 2012-13 (1-13) or before (1-10); nullopt for a code outside.
std::optional<std::string> select2012(int code, const Input& in);
std::optional<std::string> selectOlder(int code, const Input& in);
// The window title of a 2012 selection ("Master Data with Enrolment and Teachers"), "" outside.
std::string title2012(int code);

// The window functions. The 2012 one takes the year and the location code its caller formed;
// the older one reads the year and the location from the selection state.
void wf_generate_rawdata2012(AnaReport& w, const std::optional<std::string>& tyear,
                             const std::optional<std::string>& tdistcd);
void wf_generate_rawdata(AnaReport& w);

// The texts of the grids' boxes.
extern const char* const kNoRecordsTitle;     // "Message"
extern const char* const kNoRecordsText;      // "No records availabe for this Condition"
extern const char* const kCreationErrorTitle;  // "Query select Statement Creation Error"

}  // namespace tavo::analytical::raw
