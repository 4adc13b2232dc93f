#pragma once
// The compilation window's other runs as data: the pre-designed school reports, the village data
// and the two report-card runs call their functions by name in a fixed order and log fixed texts.
#include <string>
#include <vector>

namespace tavo::compile {

// One call of the pre-designed school reports or village data run: the builder (called with the
// year), the weights of the window's percentage bar before and after the texts it logs.
struct PredesignedStep {
    const char* builder;
    int weightBefore;                 // wf_updatedisplay calls before the texts
    std::vector<const char*> logged;  // added to lb_process after the call
    int weightAfter;                  // wf_updatedisplay calls after the texts
};

// The thirteen host builders of the pre-designed school reports; each weight is one call of 6.
const std::vector<PredesignedStep>& schoolReportSteps();
constexpr int kSchoolWeight = 6;
// The three village builders, weights of 18, and the three lines logged before any of them.
const std::vector<PredesignedStep>& villageSteps();
const std::vector<const char*>& villageHeadLines();
constexpr int kVillageWeight = 18;

// What a report-card function is called with.
enum class CardArgs {
    None,           // no argument
    Year,           // the year alone
    State,          // the two-character state code alone
    YearState,      // the year and the state code
    YearPrevState,  // four calls: the year, an earlier year, its distance 1..4, the state code;
                    // the label followed by the earlier year is logged after each call
    PrevDistance,   // four calls: an earlier year and its distance; the label is logged once after
};

struct CardStep {
    const char* function;
    CardArgs args;
    const char* before;  // logged before the call (or null)
    const char* after;   // logged after the call (or null)
    bool creates;        // creates the report-card table: its failure box is no failure of the run
};

const std::vector<CardStep>& blockCardSteps();
const std::vector<CardStep>& districtCardSteps();

}  // namespace tavo::compile
