#include "catalogue/report_catalogue.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include "platform/db/transaction.h"

namespace tavo::catalogue {

namespace {

constexpr std::string_view kRows =
#include "catalogue/anarepinfo_rows.inc"
    ;

struct Sets {
    std::vector<CatalogueRow> live, old;
};

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return f;
        start = tab + 1;
    }
}

const Sets& sets() {
    static const Sets s = [] {
        Sets out;
        std::istringstream in{std::string(kRows)};
        std::string line;
        while (std::getline(in, line)) {
            const auto f = splitTabs(line);
            if (f.size() != 7) continue;
            CatalogueRow r{std::stoi(f[1]), std::stoi(f[2]), f[3], f[4], f[5], std::stoll(f[6])};
            (f[0] == "old" ? out.old : out.live).push_back(std::move(r));
        }
        return out;
    }();
    return s;
}

// Categories whose rows go in by position, without a column list.
bool byPosition(int cat) { return cat == 4 || cat == 5 || cat == 6; }

std::string insertHead(int cat) {
    return byPosition(cat) ? "INSERT INTO KARVO_R_AnaRepInfo VALUES "
                           : "INSERT INTO KARVO_R_AnaRepInfo (REP_CAT, REP_CODE, REP_CATEGORY, REP_TITLE, REP_DESC, "
                             "REP_ARG) VALUES ";
}

void bind(db::Values& v, const CatalogueRow& r) {
    v.insert(v.end(), {r.cat, r.code, r.category, r.title, r.desc, r.arg});
}

void insertRow(db::Transaction& tr, const CatalogueRow& r) {
    db::Values v;
    bind(v, r);
    // No failure is looked at (report_catalogue.h): a row the table holds already keeps its values.
    (void)tr.execute(insertHead(r.cat) + "(?, ?, ?, ?, ?, ?)", v);
}

// Rows of one category, a statement for up to kPerStatement of them (a round trip each on a
// server instead of one a row). A row whose key the table holds already is passed over, as the
// failing insert of that row alone would be. Any other failure (a table of another shape, a
// value an older table's column refuses) undoes the statement, and its rows then go in one by
// one, each failure passed over on its own: the table ends as row-by-row inserts leave it.
void insertRows(db::Transaction& tr, const std::vector<const CatalogueRow*>& rows) {
    constexpr size_t kPerStatement = 100;
    for (size_t at = 0; at < rows.size(); at += kPerStatement) {
        const size_t end = std::min(rows.size(), at + kPerStatement);
        std::string sql = insertHead(rows[at]->cat);
        db::Values v;
        for (size_t i = at; i < end; ++i) {
            sql += i == at ? "(?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?)";
            bind(v, *rows[i]);
        }
        if (tr.execute(sql + " ON CONFLICT DO NOTHING", v) == 0) continue;
        for (size_t i = at; i < end; ++i) insertRow(tr, *rows[i]);
    }
}

void insertCategory(db::Transaction& tr, const std::vector<CatalogueRow>& rows, int cat, int maxCode = 1 << 30,
                    int minCode = -1) {
    std::vector<const CatalogueRow*> chosen;
    for (const auto& r : rows)
        if (r.cat == cat && r.code <= maxCode && r.code >= minCode) chosen.push_back(&r);
    insertRows(tr, chosen);
}

void deleteCategory(db::Transaction& tr, int cat) {
    // A delete that fails leaves the old rows, which the inserts then keep: the refill looks at no failure.
    (void)tr.execute("DELETE FROM KARVO_R_AnaRepInfo WHERE REP_CAT = ?", {cat});
}

}  // namespace

const std::vector<CatalogueRow>& catalogueRows() { return sets().live; }
const std::vector<CatalogueRow>& olderCatalogueRows() { return sets().old; }

void refillEnrolment(db::Transaction& tr) {
    deleteCategory(tr, 2);
    tr.commitOrRollback();
    insertCategory(tr, catalogueRows(), 2);
    tr.commitOrRollback();
}

void refillSchool(db::Transaction& tr) {
    (void)tr.execute("DELETE FROM KARVO_R_AnaRepInfo WHERE REP_CAT IN (0, 1, 4, 5, 6, 8)");  // as deleteCategory
    tr.commitOrRollback();
    deleteCategory(tr, 0);
    insertCategory(tr, catalogueRows(), 0);
    deleteCategory(tr, 7);
    insertCategory(tr, catalogueRows(), 7);
    insertCategory(tr, catalogueRows(), 4);
    for (int cat : {1, 5, 6, 8}) {
        deleteCategory(tr, cat);
        insertCategory(tr, catalogueRows(), cat);
    }
    tr.commitOrRollback();
}

void refillTeacher(db::Transaction& tr) {
    deleteCategory(tr, 3);
    tr.commitOrRollback();
    insertCategory(tr, catalogueRows(), 3);
    tr.commitOrRollback();
}

void refillMaster(db::Transaction& tr) {
    // No delete: rows already stored keep their values, only missing ones come back.
    insertCategory(tr, catalogueRows(), 9);
    tr.commitOrRollback();
}

void insertOlderSchool(db::Transaction& tr) {
    insertCategory(tr, olderCatalogueRows(), 0);
    insertCategory(tr, olderCatalogueRows(), 1, 58);
    tr.commitOrRollback();
    insertCategory(tr, olderCatalogueRows(), 1, 1 << 30, 59);
    tr.commitOrRollback();
}

void insertOlderEnrolment(db::Transaction& tr) {
    insertCategory(tr, olderCatalogueRows(), 2);
    tr.commitOrRollback();
}

void insertOlderTeacher(db::Transaction& tr) {
    insertCategory(tr, olderCatalogueRows(), 3);
    tr.commitOrRollback();
}

void insertOlderMaster(db::Transaction& tr) {
    insertCategory(tr, olderCatalogueRows(), 9);
    tr.commitOrRollback();
}

}  // namespace tavo::catalogue
