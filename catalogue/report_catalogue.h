#pragma once
// The analytical report catalogue (KARVO_R_AnaRepInfo): the fixed rows the options dialog offers,
// and the refills that rewrite them at every start.
#include <cstdint>
#include <string>
#include <vector>

namespace tavo::db {
class Transaction;
}

namespace tavo::catalogue {

struct CatalogueRow {
    int cat = 0;
    int code = 0;
    std::string category, title, desc;
    std::int64_t arg = 0;
};

// The live rows (301) and the rows of the older catalogue functions (137), in insertion order.
const std::vector<CatalogueRow>& catalogueRows();
const std::vector<CatalogueRow>& olderCatalogueRows();

// The live refills. Each touches only its own categories; no failure is looked at and the
// COMMITs run in every case.
void refillEnrolment(db::Transaction& tr);  // category 2
void refillSchool(db::Transaction& tr);     // categories 0, 1, 4, 5, 6, 7, 8
void refillTeacher(db::Transaction& tr);    // category 3
void refillMaster(db::Transaction& tr);     // category 9, inserted without a delete

// The older set, for a new and empty catalogue table: inserts only.
void insertOlderSchool(db::Transaction& tr);
void insertOlderEnrolment(db::Transaction& tr);
void insertOlderTeacher(db::Transaction& tr);
void insertOlderMaster(db::Transaction& tr);

}  // namespace tavo::catalogue
