#pragma once
// What is compiled: the compiled marks of the key table (KARVO_KeyVar.Checkbit, 1 once a
// school's district compiled, 0 while it is to compile: a district is marked so before its first
// builder and compiled only when every builder succeeded) per year and district, and the record of
// the runs that write one (KARVO_R_Process). `tavo status` prints them; a report of a year warns
// with uncompiledNotice, on the command line and in the report window. Only reads: the
// compilation (compile/) writes the marks and the record.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/status.h"
#include "platform/db/transaction.h"

namespace tavo::catalogue {

struct DistrictMarks {
    std::string code, name;
    std::int64_t schools = 0, toCompile = 0;  // the year's key rows, and those marked to compile
};

struct YearMarks {
    std::string year;
    std::vector<DistrictMarks> districts;  // by code
};

struct ProcessRecord {
    std::int64_t process = 0;  // 1 school reports, 2 village data
    std::string year, date;
    bool modified = false;
};

// The marks of the year ("" every year), newest year first; a failure says why.
Status readMarks(db::Transaction& tr, const std::string& year, std::vector<YearMarks>& out);
// The compilation record of the year ("" every year), newest year first; none when the table
// is missing (a database never prepared).
Status readRecords(db::Transaction& tr, const std::string& year, std::vector<ProcessRecord>& out);

// "School report compilation", "Village report compilation", as the compilation status shows them.
std::string processName(std::int64_t process);

// For a report of the year: "" when every district of the year is compiled, else a sentence that
// names the districts marked to compile (not compiled yet, being compiled now, or left so by a
// failed or stopped run), whose figures the report leaves out or shows as they were before. Also "" when
// the marks cannot be read (a database without the key table). It reads inside the transaction
// as it stands and leaves it open (a report window's retrieval goes on in it).
// district: the report's one district ("" every district of the year).
std::string uncompiledNotice(db::Transaction& tr, const std::string& year, const std::string& district = {});

}  // namespace tavo::catalogue
