#pragma once
// The census columns that the raw-data grids list, run by run in the order the grids show them.
// Each run belongs to one census table; the census declaration adds every column of a run that
// its table does not declare already, and the raw-data selections read the same runs, so a grid
// never names a column its table lacks.
#include <string>
#include <vector>

#include "platform/db/schema.h"

namespace tavo::census::raw {

struct Run {
    std::string table;                 // the census table that holds the columns
    std::vector<std::string> columns;  // in the grids' order
};

// ---- the 2012 layout (from 2012-13) ----
const Run& masterIds();      // PANCD ... CITY: identification columns 14-19
const Run& masterTypes();    // SCHTYPE ... SCHMGTHS: identification columns 26-30
const Run& masterCodes();    // CLUCD BLKCD VILCD DISTCD: selection 5, columns 14-17
const Run& masterFull();     // the 103 columns of selection 1
const Run& masterYears();    // the 12 columns of selections 4 and 5
const Run& rteInfo();        // the 48 columns of selection 2
const Run& smdc();           // the 43 columns of selection 2
const Run& bldEqp();         // the 136 columns of selection 4
const Run& mdm();            // the 22 columns of selection 5 (MEALSINSCH first)

// ---- the older layout (before 2012-13) ----
const Run& oldBldEqp();      // statement 1: building and equipment
const Run& oldBldEqp09();    // statement 1: CLSUNDERCONST LAND4CLS_YN
const Run& oldToilets();     // statement 1: toilets ... the rooms by condition (KARVO_BldEqp)
const Run& oldMdm();         // statement 1: the mid-day meal (KITSHED and MEALSINSCH apart)
const Run& oldMdmTail();     // statement 1: after StatusofMDM
const Run& oldMaster();      // statement 2 (and 10 without its SUPVAR columns)
const Run& oldMasterSup();   // statement 2: SUPVAR1-5
const Run& oldDisability();  // statement 3, KARVO_Disability
const Run& oldDisability912();
const Run& oldEnrolment();   // statement 4, KARVO_Enrolment
const Run& oldEnrolment912();
const Run& oldEnrolAge();    // statement 5
const Run& oldEnrolAge912();
const Run& oldMedium();      // statement 6, KARVO_EnrMedInstr: classes 1-8
const Run& oldMedium912();   // classes 9-12 of KARVO_EnrMedInstr912
const Run& oldMediumPP();    // CPP_B CPP_G of KARVO_EnrMedInstr
const Run& oldMediumPair();  // SEQNO of KARVO_EnrMedInstr912, which pairs its rows with the other table's
const Run& oldRepeaters();   // statement 7
const Run& oldRepeaters912();
const Run& oldTeacher();     // statement 10: the teacher's columns

// Every run, for the census declaration.
const std::vector<const Run*>& allRuns();

// Whether a raw-data column holds text (addresses, names, phone numbers, bank accounts, codes
// kept as text); every other raw-data column is a number.
bool isText(const std::string& column);

// Adds to the declared tables every column of a run that its table lacks (names compared without
// regard to case): text columns VARCHAR2(100), numbers NUMBER(9).
void addRawColumns(std::vector<db::TableDef>& tables);

}  // namespace tavo::census::raw
