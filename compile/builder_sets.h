#pragma once
// The builder sets of the district compilation, as data: which builder runs, with which
// arguments, under which option, and what the progress display shows around it. One table
// (builder_sets.cpp) gives each row with the label it logs; the labels, the counter's totals and
// the rows' report numbers follow from it.
#include <string>
#include <vector>

namespace tavo::compile {

// Which option of the window selects a row.
enum class BuilderSet {
    Grading,        // "&Grading"
    EdiSchool,      // development index, "&School"
    EdiTeacher,     // development index, "&Teacher"
    EdiEnrolment,   // development index, "&Enrolment"
    AnaSchool,      // analytical, "&School": the base table in the year's format
    AnaExam,        // analytical, "Populate Examination Data"
    AnaEnrolment,   // analytical, "&Enrolment", by group
};

enum class BuilderArgs { Year, None, YearAndDistrict };

struct BuilderRow {
    int row;               // row number in the fixed order
    BuilderSet set;
    const char* builder;   // global function called by name (the base-table row picks by year)
    BuilderArgs args;
    int category;          // report category for the counter; 0 = no progress calls
    int repno;             // report number within the category: its label's place among the category's labels
    int label;             // label number logged after the builder
    int group;             // enrolment group (analytical enrolment rows), else 0
};

// Every row in the order the rows run.
const std::vector<BuilderRow>& builderRows();

// The base-table builder of a year: the 2012 format from "2012-13" on (string comparison),
// the 2006 format for earlier years and for an empty year.
const char* baseTableBuilder(const std::string& year);

// The builder labels of the table, label(n) for n from 1, each beginning with its own number.
const std::vector<std::string>& builderLabels();

// Report totals of the counter by category: the number of labels of the category (0 for a
// category without labels).
int reportTotal(int category);

}  // namespace tavo::compile
