#include "census/demo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "census/tables.h"
#include "platform/db/transaction.h"

namespace tavo::census {

const std::vector<std::string>& demoYears() {
    static const std::vector<std::string> years = {"2008-09", "2009-10", "2010-11", "2011-12", "2012-13"};
    return years;
}

namespace {

// FNV-1a: a hash that is the same on every run and platform, for figures that must not draw on
// the generator's random stream (drawing would shift every figure written after them).
uint32_t stableHash(const std::string& key) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : key) h = (h ^ ch) * 16777619u;
    return h;
}

// n * percent / 100, rounded up or down by a fraction that depends on the key alone.
int scaled(int n, int percent, const std::string& key) {
    return static_cast<int>((static_cast<long long>(n) * percent + stableHash(key) % 100) / 100);
}

// splitmix64: small, fast and the same on every platform and library.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(mix(seed)) {}
    Rng(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0) : s_(mix(mix(mix(seed) ^ a) ^ (b * 0x632BE59BD9B4E019ull))) {}
    std::uint64_t next() { return s_ = mix(s_); }
    int range(int lo, int hi) {
        if (hi <= lo) return lo;
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    bool chance(double p) { return unit() < p; }
    // A value chosen by weight from (value, weight) pairs.
    int pick(std::initializer_list<std::pair<int, int>> table) {
        int total = 0;
        for (auto& [v, w] : table) total += w;
        int r = range(0, total - 1);
        for (auto& [v, w] : table) {
            if (r < w) return v;
            r -= w;
        }
        return table.begin()->first;
    }
    // About n, give or take the fraction f.
    int around(double n, double f) { return std::max(0, static_cast<int>(std::lround(n * (1.0 - f + 2.0 * f * unit())))); }

private:
    std::uint64_t s_;
};

const char* kSyllables[] = {"ama", "bel", "chan", "dev", "gun", "har", "ira", "jal", "kan", "lok", "man", "nag",
                            "pal", "ram", "sar", "tal", "udi", "van", "yel", "kot", "pur", "gad", "hal", "mur"};

std::string placeName(Rng& r, const char* suffix = "") {
    std::string s;
    const int n = r.range(2, 3);
    for (int i = 0; i < n; ++i) s += kSyllables[r.range(0, static_cast<int>(std::size(kSyllables)) - 1)];
    s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s + suffix;
}

// A fixed number for a code (FNV-1a), to seed the values drawn apart from a school's others.
std::uint64_t codeHash(const std::string& code) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : code) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

std::string digits(int v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

// A row under construction: column names and values side by side.
struct Row {
    Row() {
        names.reserve(48);
        values.reserve(48);
    }
    std::vector<std::string> names;
    db::Values values;
    Row& add(const std::string& n, db::Value v) {
        names.push_back(n);
        values.push_back(std::move(v));
        return *this;
    }
    Row& add(const Row& more) {
        names.insert(names.end(), more.names.begin(), more.names.end());
        values.insert(values.end(), more.values.begin(), more.values.end());
        return *this;
    }
    // A count that data entry now and then left empty where it had nothing to enter.
    Row& count(const std::string& n, int v, Rng& r) { return add(n, v == 0 && r.chance(0.05) ? db::Value() : db::Value(v)); }
};

db::Value orNull(int v) { return v < 0 ? db::Value() : db::Value(v); }

struct School {
    std::string code, name, cluster, village, district;
    int first = 0;         // index of the first year with records
    int closedFrom = 99;   // index of the year from which the school is closed
    int cat = 1, mgt = 1, rur = 1;  // rur -1: not recorded (null)
    int kind = 0;          // 0 usual, 1 single-teacher, 2 crowded
    bool noBuildingRow = false;
    int size = 25;         // pupils per class
    int estd = 1980;
    int medium = 5;
    int block = 0;         // index into the blocks
    int villageIndex = 0;  // index into the villages
};

struct Block {
    std::string code, name;
    int district = 0;
    // Enrolment of the year by sex and age group (6-10, 11-13), for the population rows.
    std::array<long, 4> pupils{};
};

std::pair<int, int> classesOf(int cat) {
    switch (cat) {
        case 2: return {1, 8};
        case 3: return {1, 12};
        case 4: return {6, 8};
        case 5: return {6, 12};
        case 6: return {1, 10};
        case 7: return {6, 10};
        default: return {1, 5};
    }
}

// Social groups of the item forms (1 general, 2 scheduled caste, 3 scheduled tribe, 4 other
// backward class), their letters in the older forms and their shares of the pupils.
const char* kGroupLetter[] = {"G", "C", "T", "O"};
const double kGroupShare[] = {0.45, 0.20, 0.10, 0.25};

// Splits n over the four groups; the remainder goes to the general group.
std::array<int, 4> split(int n) {
    std::array<int, 4> out{};
    int rest = n;
    for (int g = 1; g < 4; ++g) rest -= (out[g] = static_cast<int>(n * kGroupShare[g]));
    out[0] = rest;
    return out;
}

class Generator {
public:
    Generator(db::Transaction& tr, const DemoOptions& o) : tr_(tr), o_(o) {}

    int run(DemoSummary& sum) {
        if (int rc = createCensusTables(tr_); rc != 0) return fail();
        buildPlaces();
        if (writePlaces() != 0 || flushAll() != 0) return fail();
        if (tr_.commit() != 0) return fail();
        const auto& years = demoYears();
        for (size_t y = 0; y < years.size(); ++y) {
            for (auto& b : blocks_) b.pupils = {};
            villagePupils_.assign(villageRows_.size(), {});
            for (size_t i = 0; i < schools_.size() && rc_ == 0; ++i) {
                writeSchoolYear(i, static_cast<int>(y));
                if (o_.progress && i % 64 == 0)
                    o_.progress(static_cast<long long>(y * schools_.size() + i),
                                static_cast<long long>(years.size() * schools_.size()));
            }
            if (rc_ == 0) writeYearTables(static_cast<int>(y));
            flushAll();
            if (rc_ != 0) return fail();
            if (tr_.commit() != 0) return fail();
        }
        sum.districts = static_cast<int>(districts_.size());
        sum.blocks = static_cast<int>(blocks_.size());
        sum.clusters = clusters_;
        sum.villages = villages_;
        sum.schools = static_cast<int>(schools_.size());
        sum.years = years;
        sum.rows = rows_;
        return 0;
    }

private:
    int fail() {
        const int code = tr_.SQLCode ? tr_.SQLCode : -1;
        const std::string text = tr_.SQLErrText;
        tr_.rollback();
        tr_.SQLCode = code;
        tr_.SQLErrText = text;
        return code;
    }

    // Rows are sent in multi-row INSERTs of a few hundred values each: far fewer statements, the
    // same rows. Rows of one table always carry the same columns for a given column count.
    struct Batch {
        std::string table, head;  // "INSERT INTO t (cols) VALUES "
        size_t columns = 0, rows = 0;
        db::Values values;
    };
    static constexpr size_t kBatchValues = 800;

    void insert(const std::string& table, const Row& r) {
        if (rc_ != 0) return;
        Batch& b = batches_[table + '#' + std::to_string(r.names.size())];
        if (b.head.empty()) {
            b.table = table;
            b.columns = r.names.size();
            b.head = "INSERT INTO " + table + " (";
            for (size_t i = 0; i < r.names.size(); ++i) b.head += (i ? ", " : "") + r.names[i];
            b.head += ") VALUES ";
        }
        b.values.insert(b.values.end(), r.values.begin(), r.values.end());
        if (++b.rows * b.columns >= kBatchValues) flush(b);
    }

    void flush(Batch& b) {
        if (rc_ != 0 || b.rows == 0) return;
        std::string& sql = sql_[b.table + '#' + std::to_string(b.columns) + '#' + std::to_string(b.rows)];
        if (sql.empty()) {
            std::string tuple = "(";
            for (size_t i = 0; i < b.columns; ++i) tuple += i ? ", ?" : "?";
            tuple += ")";
            sql = b.head;
            for (size_t i = 0; i < b.rows; ++i) sql += (i ? ", " : "") + tuple;
        }
        if (tr_.execute(sql, b.values) != 0) {
            rc_ = tr_.SQLCode;
            tr_.SQLErrText = b.table + ": " + tr_.SQLErrText;
            return;
        }
        rows_ += static_cast<long long>(b.rows);
        b.rows = 0;
        b.values.clear();
    }

    // Sends every pending row; called before each commit.
    int flushAll() {
        for (auto& [key, b] : batches_) flush(b);
        return rc_;
    }

    void buildPlaces() {
        const int n = std::max(1, o_.schools);
        const int nBlocks = std::max(1, (n + 149) / 150);
        const int nDistricts = std::clamp((nBlocks + 5) / 6, 1, 99);
        Rng r(o_.seed, 1);
        for (int d = 0; d < nDistricts; ++d) districts_.push_back({o_.stateCode + digits(d + 1, 2), placeName(r)});
        for (int b = 0; b < nBlocks; ++b) {
            const int d = static_cast<int>(static_cast<long>(b) * nDistricts / nBlocks);
            const int within = b - static_cast<int>((static_cast<long>(d) * nBlocks + nDistricts - 1) / nDistricts);
            blocks_.push_back({districts_[d].first + digits(within + 1, 2), placeName(r), d, {}});
        }
        int next = 0;
        for (int b = 0; b < nBlocks; ++b) {
            const int count = n / nBlocks + (b < n % nBlocks ? 1 : 0);
            int made = 0, village = 0, cluster = 0;
            std::string vname, ccode;
            while (made < count) {
                if (village % 8 == 0) {
                    ccode = blocks_[b].code + digits(++cluster, 4);
                    clusterRows_.push_back({ccode, placeName(r, " Cluster"), b});
                }
                ++village;
                vname = placeName(r);
                const std::string vcode = blocks_[b].code + digits(village, 3);
                villageRows_.push_back({vcode, vname, ccode, b});
                const int here = std::min(count - made, r.pick({{1, 50}, {2, 35}, {3, 15}}));
                for (int s = 1; s <= here; ++s, ++made, ++next) {
                    schools_.push_back(makeSchool(next, vcode + digits(s, 2), vname, ccode, b));
                    schools_.back().villageIndex = static_cast<int>(villageRows_.size()) - 1;
                }
            }
        }
        clusters_ = static_cast<int>(clusterRows_.size());
        villages_ = static_cast<int>(villageRows_.size());
    }

    School makeSchool(int index, const std::string& code, const std::string& village, const std::string& cluster, int block) {
        Rng r(o_.seed, 2, static_cast<std::uint64_t>(index));
        School s;
        s.code = code;
        s.village = village;
        s.cluster = cluster;
        s.block = block;
        s.district = districts_[blocks_[block].district].second;
        s.cat = r.pick({{1, 44}, {2, 25}, {3, 8}, {4, 10}, {5, 6}, {6, 3}, {7, 2}, {9, 2}});
        s.mgt = r.pick({{1, 52}, {2, 5}, {3, 8}, {4, 10}, {5, 18}, {6, 3}, {9, 2}, {7, 1}, {8, 1}});
        s.rur = r.pick({{1, 80}, {2, 17}, {9, 2}, {-1, 1}});
        s.first = r.chance(0.08) ? r.range(1, 4) : 0;
        s.closedFrom = r.chance(0.03) && s.first < 4 ? r.range(s.first + 1, 4) : 99;
        s.kind = r.pick({{0, 93}, {1, 4}, {2, 3}});
        s.noBuildingRow = r.chance(0.03);
        s.size = s.kind == 1 ? r.range(3, 8) : s.kind == 2 ? r.range(55, 90) : r.range(12, 40);
        s.estd = s.first > 0 ? 2008 + s.first : r.pick({{r.range(1950, 1993), 75}, {r.range(1994, 2007), 25}});
        s.medium = r.pick({{5, 85}, {19, 12}, {17, 3}});
        static const char* kKinds[] = {"", "Lower Primary School", "Higher Primary School", "High School",
                                       "Upper Primary School", "Composite High School", "Higher Primary School",
                                       "Upper Primary School", "", "Primary School"};
        const char* owner = s.mgt <= 3 ? "Govt " : s.mgt == 4 ? "Aided " : "";
        s.name = owner + std::string(kKinds[s.cat]) + " " + village;
        return s;
    }

    int writePlaces() {
        insert("KARVO_StatList", Row().add("StatCd", o_.stateCode).add("StatName", o_.stateName));
        for (auto& [code, name] : districts_)
            insert("KARVO_District", Row()
                                         .add("DistCd", code)
                                         .add("DistName", name)
                                         .add("StatName", o_.stateName)
                                         .add("InitYear", demoYears().front())
                                         .add("PrLimit", 5)
                                         .add("UprLimit", 8)
                                         .add("Ac_Year", demoYears().back()));
        for (auto& b : blocks_)
            insert("KARVO_Block", Row().add("BlkCd", b.code).add("BlkName", b.name).add("DistCd", districts_[b.district].first));
        for (auto& c : clusterRows_)
            insert("KARVO_Cluster", Row()
                                        .add("CluCd", c.code)
                                        .add("CluName", c.name)
                                        .add("BlkCd", blocks_[c.block].code)
                                        .add("DistCd", blocks_[c.block].code.substr(0, 4)));
        for (auto& v : villageRows_)
            insert("KARVO_Village", Row()
                                        .add("VilCd", v.code)
                                        .add("VilName", v.name)
                                        .add("BlkCd", blocks_[v.block].code)
                                        .add("CluCd", v.cluster)
                                        .add("PanCd", v.code));
        // One panchayat for each village, named after it (no draws: the other rows keep theirs).
        for (auto& v : villageRows_)
            insert("KARVO_Panchayat", Row()
                                          .add("PanCd", v.code)
                                          .add("PanName", v.name)
                                          .add("BlkCd", blocks_[v.block].code)
                                          .add("DistCd", blocks_[v.block].code.substr(0, 4)));
        // The subjects teachers teach and the masters of the entity lists, with texts of our own.
        const char* subjects[] = {"Mathematics", "Science",          "English",          "Regional Language",
                                  "Hindi",       "Social Studies",   "Environmental Studies", "Sanskrit",
                                  "Urdu",        "Physical Education", "Art and Craft",  "Computer Science"};
        for (int i = 0; i < 12; ++i)
            insert("KARVO_TchSubTaught", Row().add("TchSubTaught_Id", i + 1).add("TchSubTaught_Desc", subjects[i]));
        const std::pair<const char*, std::vector<const char*>> entities[] = {
            {"Social Category", {"General", "Scheduled Caste", "Scheduled Tribe", "Other Backward Class"}},
            {"Medium of Instruction", {"Kannada", "English", "Urdu", "Hindi", "Marathi", "Tamil"}},
            {"Type of Incentive", {"Free Textbooks", "Stationery", "Uniform", "Attendance Scholarship", "Others"}},
        };
        for (int t = 0; t < 3; ++t) {
            insert("KARVO_EntityTableMaster", Row().add("Table_Id", t + 1).add("Table_Desc", entities[t].first));
            for (size_t e = 0; e < entities[t].second.size(); ++e)
                insert("KARVO_EntityMaster", Row().add("Table_Id", t + 1).add("Entity_Id", static_cast<int>(e) + 1)
                                                  .add("Entity_Desc", entities[t].second[e]));
        }
        for (auto& s : schools_)
            insert("KARVO_School", Row()
                                       .add("SchCd", s.code)
                                       .add("SchName", s.name)
                                       .add("DistCd", s.code.substr(0, 4))
                                       .add("BlkCd", s.code.substr(0, 6))
                                       .add("CluCd", s.cluster)
                                       .add("VilCd", s.code.substr(0, 9)));
        return rc_;
    }

    void writeYearTables(int y) {
        const std::string& year = demoYears()[static_cast<size_t>(y)];
        insert("KARVO_Cycle", Row().add("StatCd", o_.stateCode).add("Ac_Year", year).add("StatName", o_.stateName)
                                  .add("PrLimit", 5).add("UprLimit", 8));
        // Population aged 6-10 and 11-13 a little above the pupils of classes 1-5 and 6-8.
        std::map<int, std::array<long, 4>> byDistrict;
        auto popRow = [&](const std::string& code, int level, const std::array<long, 4>& pupils, Rng& r) {
            Row row;
            row.add("BVHCode", code).add("Ac_Year", year).add("CodeId", level);
            std::array<long, 4> total;
            for (int k = 0; k < 4; ++k) total[k] = static_cast<long>(std::lround(pupils[k] * (1.04 + 0.08 * r.unit())));
            const char* ages[] = {"610B", "610G", "1113B", "1113G"};
            for (int k = 0; k < 4; ++k) row.add(std::string("TOT") + ages[k], total[k]);
            const char* groups[] = {"SC", "ST", "OBC", "GEN", "MIN_"};
            const double share[] = {0.20, 0.10, 0.25, 0.45, 0.08};
            for (int g = 0; g < 5; ++g)
                for (int k = 0; k < 4; ++k) row.add(groups[g] + std::string(ages[k]), static_cast<long>(total[k] * share[g]));
            insert("KARVO_Population_All", row);
        };
        Rng r(o_.seed, 4, static_cast<std::uint64_t>(y));
        for (auto& b : blocks_) {
            popRow(b.code, 1, b.pupils, r);
            auto& d = byDistrict[b.district];
            for (int k = 0; k < 4; ++k) d[k] += b.pupils[k];
        }
        for (auto& [d, pupils] : byDistrict) popRow(districts_[d].first, 0, pupils, r);
        // The rows below draw on streams of their own, so that every figure above keeps its value:
        // the population entered by village, the older population by district, and the dropouts
        // and never-enrolled children entered by village, block and district.
        Rng villages(o_.seed, 0x21, static_cast<std::uint64_t>(y));
        for (size_t v = 0; v < villageRows_.size(); ++v) popRow(villageRows_[v].code, 2, villagePupils_[v], villages);
        Rng older(o_.seed, 0x22, static_cast<std::uint64_t>(y));
        for (auto& [d, pupils] : byDistrict) {
            Row row;
            row.add("DistCd", districts_[d].first).add("Ac_Year", year);
            std::array<long, 4> total;
            for (int k = 0; k < 4; ++k) total[k] = static_cast<long>(std::lround(pupils[k] * (1.03 + 0.08 * older.unit())));
            addGroups(row, "_", {"TOT", "SC", "ST", "OBC", "GEN"}, byGroup({"TOT", "SC", "ST", "OBC", "GEN"}, total));
            insert("KARVO_Population", row);
        }
        writeOutOfSchool("KARVO_Dropout", year, Rng(o_.seed, 0x23, static_cast<std::uint64_t>(y)), 0.010, 0.035);
        writeOutOfSchool("KARVO_NvrEnrolled", year, Rng(o_.seed, 0x24, static_cast<std::uint64_t>(y)), 0.004, 0.020);
    }

    // Children by social group (the total, then the groups' shares of it; the minority share
    // counts within the others) for the four bands 6-10 and 11-13 of boys and girls, group by
    // group: the values of the columns group + separator + band ("SC_610B").
    static std::vector<long> byGroup(std::initializer_list<const char*> groups, const std::array<long, 4>& total) {
        const std::map<std::string, double> share = {{"SC", 0.20}, {"ST", 0.10}, {"OBC", 0.25}, {"MIN", 0.08}};
        std::vector<long> v;
        for (const std::string g : groups)
            for (int k = 0; k < 4; ++k) {
                const auto part = [&](const char* other) { return static_cast<long>(total[k] * share.at(other)); };
                const auto it = share.find(g);
                v.push_back(g == "GEN"              ? total[k] - part("SC") - part("ST") - part("OBC")
                            : it != share.end() ? static_cast<long>(total[k] * it->second)
                                                : total[k]);
            }
        return v;
    }

    static void addGroups(Row& row, const char* separator, std::initializer_list<const char*> groups,
                          const std::vector<long>& values) {
        static const char* bands[] = {"610B", "610G", "1113B", "1113G"};
        size_t i = 0;
        for (const char* g : groups)
            for (const char* band : bands) row.add(std::string(g) + separator + band, values[i++]);
    }

    // Children out of school as data entry records them at each level: a village's figure is a
    // share of its pupils between `low` and `high` (more among the older children), a block's the
    // sum of its villages, a district's the sum of its blocks, column by column. CodeId 2, 1 and 0.
    void writeOutOfSchool(const std::string& table, const std::string& year, Rng r, double low, double high) {
        const auto groups = {"TOT", "SC", "ST", "OBC", "GEN", "MIN"};
        std::vector<std::vector<long>> byBlock(blocks_.size(), std::vector<long>(24));
        std::map<int, std::vector<long>> byDistrict;
        auto write = [&](const std::string& code, int level, const std::vector<long>& values) {
            Row row;
            row.add("BVHCode", code).add("Ac_Year", year).add("CodeId", level);
            addGroups(row, "", groups, values);
            insert(table, row);
        };
        auto add = [](std::vector<long>& to, const std::vector<long>& values) {
            to.resize(values.size());
            for (size_t i = 0; i < values.size(); ++i) to[i] += values[i];
        };
        for (size_t v = 0; v < villageRows_.size(); ++v) {
            std::array<long, 4> n{};
            for (int k = 0; k < 4; ++k) {
                const double rate = low + (high - low) * r.unit() * (k >= 2 ? 1.0 : 0.6);
                n[k] = static_cast<long>(std::lround(villagePupils_[v][k] * rate));
            }
            const std::vector<long> values = byGroup(groups, n);
            write(villageRows_[v].code, 2, values);
            add(byBlock[static_cast<size_t>(villageRows_[v].block)], values);
        }
        for (size_t b = 0; b < blocks_.size(); ++b) {
            write(blocks_[b].code, 1, byBlock[b]);
            add(byDistrict[blocks_[b].district], byBlock[b]);
        }
        for (auto& [d, values] : byDistrict) write(districts_[d].first, 0, values);
    }

    // Midday meals and the right-to-education items of an open school: whether meals are served,
    // the kitchen shed, the days meals were served, the working days of the primary and upper
    // primary classes the school has, and continuous evaluation. A stream of its own.
    void writeSchoolServices(const School& s, size_t index, const std::string& year, int y, int lo, int hi) {
        Rng r(o_.seed, 0x40 + static_cast<std::uint64_t>(y), static_cast<std::uint64_t>(index));
        const int meals = r.pick({{1, 85}, {2, 10}, {9, 5}});
        insert("KARVO_MDM", Row().add("SchCd", s.code).add("Ac_Year", year).add("Mdm_Status", meals)
                                .add("KitShed", r.pick({{1, 60}, {2, 35}, {9, 5}}))
                                .add("MealsDays", meals == 1 ? db::Value(r.range(150, 240)) : db::Value()));
        const bool primary = lo <= 5, upper = lo <= 8 && hi >= 6;
        const int days = r.range(100, 260);
        insert("KARVO_RTEInfo", Row().add("SchCd", s.code).add("Ac_Year", year)
                                    .add("WorkDays_Pr", primary ? db::Value(days) : db::Value())
                                    .add("WorkDays_Upr", upper ? db::Value(std::clamp(days + r.range(-10, 10), 100, 260))
                                                               : db::Value())
                                    .add("Cce_YN", r.pick({{1, 60}, {2, 40}})));
    }

    // The incentives a school's pupils receive in the primary (classes 1 to 5) and upper primary
    // (6 to 8) classes: free textbooks, stationery, uniforms, attendance scholarships and others,
    // for government and aided schools, as the one-row form and the school's totals. Drawn on a
    // stream of the school and year of its own.
    void writeIncentives(const School& s, size_t index, const std::string& year, int y, int mgt,
                         const std::array<std::array<int, 2>, 13>& enr) {
        if (mgt > 4) return;
        Rng r(o_.seed, 0x30 + static_cast<std::uint64_t>(y), static_cast<std::uint64_t>(index));
        const double aided = mgt == 4 ? 0.5 : 1.0;
        // Percent of boys and girls of the stage for each incentive.
        const int text = mgt == 4 ? r.range(60, 85) : r.range(88, 100), station = r.range(20, 50);
        const int uniformB = r.range(15, 35), uniformG = r.range(45, 75), attendB = r.range(0, 8), attendG = r.range(8, 20);
        const int other = r.range(0, 5);
        for (const auto& [lo, hi, forms] : {std::tuple{1, 5, std::pair{"KARVO_PIncentives", "KARVO_TotPIncentives"}},
                                            std::tuple{6, 8, std::pair{"KARVO_UIncentives", "KARVO_TotUIncentives"}}}) {
            std::array<int, 2> pupils{};
            for (int c = lo; c <= hi; ++c)
                for (int x = 0; x < 2; ++x) pupils[static_cast<size_t>(x)] += enr[static_cast<size_t>(c)][static_cast<size_t>(x)];
            if (pupils[0] + pupils[1] == 0) continue;
            Row row;
            row.add("SchCd", s.code).add("Ac_Year", year);
            auto part = [&](const char* column, int x, int percent) {
                row.add(std::string(column) + (x ? "_G" : "_B"),
                        scaled(pupils[static_cast<size_t>(x)], static_cast<int>(percent * aided), s.code + year + column));
            };
            for (int x = 0; x < 2; ++x) part("Text", x, text);
            for (int x = 0; x < 2; ++x) part("Station", x, station);
            for (int x = 0; x < 2; ++x) part("Uniform", x, x ? uniformG : uniformB);
            for (int x = 0; x < 2; ++x) part("Attend", x, x ? attendG : attendB);
            for (int x = 0; x < 2; ++x) part("Oth", x, other);
            insert(forms.first, row);
            insert(forms.second, row);
        }
    }

    void writeSchoolYear(size_t index, int y) {
        const School& s = schools_[index];
        if (y < s.first) return;
        const std::string& year = demoYears()[static_cast<size_t>(y)];
        const bool g09 = y >= 1;   // item forms with class 9-12 companions
        const bool g12 = y >= 4;   // the 2012 layout
        Rng r(o_.seed, 5 + static_cast<std::uint64_t>(y), static_cast<std::uint64_t>(index));
        const bool closed = y >= s.closedFrom;
        const db::Value status = r.chance(0.01) ? db::Value() : db::Value(closed ? 1 : 0);
        // Now and then a school is recorded under another category or management in one year.
        const int cat = r.chance(0.02) ? r.pick({{1, 1}, {2, 1}, {9, 1}}) : s.cat;
        const int mgt = r.chance(0.01) ? 9 : s.mgt;
        const auto [lo, hi] = classesOf(cat);

        // Pupils by class and sex (classes 1-12), none in a closed school.
        std::array<std::array<int, 2>, 13> enr{};
        int total = 0;
        if (!closed) {
            for (int c = lo; c <= hi; ++c) {
                const int n = r.around(s.size * (c > 8 ? 0.8 : 1.0) * (1.0 + 0.03 * y), 0.2);
                enr[c][0] = static_cast<int>(std::lround(n * (0.48 + 0.08 * r.unit())));
                enr[c][1] = n - enr[c][0];
                total += n;
            }
        }
        // Teachers: about one for thirty pupils, one in single-teacher schools, few in crowded ones.
        int teachers = 0;
        if (!closed) {
            if (s.kind == 1) teachers = 1;
            else if (s.kind == 2) teachers = std::max(1, total / 70);
            else teachers = std::max(total > 60 ? 2 : 1, static_cast<int>(std::lround(total / 30.0)) + r.range(-1, 1));
        }
        const int rooms = std::max(0, std::min(s.kind == 2 ? std::max(1, teachers - 1) : teachers + r.range(0, 1),
                                               std::max(1, std::min(hi, 8) - lo + 1)));

        writeMaster(s, year, y, cat, mgt, status, r, g09, g12, teachers);
        if (!s.noBuildingRow) writeBuilding(s, year, hi, rooms, r, g09);
        writeTeachers(s, year, teachers, r);
        if (closed) return;

        Block& b = blocks_[static_cast<size_t>(s.block)];
        auto& village = villagePupils_[static_cast<size_t>(s.villageIndex)];
        for (int c = 1; c <= 8; ++c)
            for (int x = 0; x < 2; ++x) {
                b.pupils[(c <= 5 ? 0 : 2) + x] += enr[c][x];
                village[(c <= 5 ? 0 : 2) + x] += enr[c][x];
            }
        writeIncentives(s, index, year, y, mgt, enr);
        writeSchoolServices(s, index, year, y, lo, hi);

        Row tot;
        tot.add("SchCd", s.code).add("Ac_Year", year);
        for (int c = 1; c <= 12; ++c) tot.add("C" + std::to_string(c) + "_TotB", enr[c][0]).add("C" + std::to_string(c) + "_TotG", enr[c][1]);
        insert("KARVO_TotEnrolment", tot);

        // Pupils of each class and sex by social group.
        std::array<std::array<std::array<int, 2>, 13>, 4> byGroup{};
        for (int c = 1; c <= 12; ++c)
            for (int x = 0; x < 2; ++x) {
                auto parts = split(enr[c][x]);
                for (int g = 0; g < 4; ++g) byGroup[g][c][x] = parts[g];
            }
        auto repeaters = [&](int c, int x) { return enr[c][x] / 30; };
        std::array<std::array<std::array<int, 2>, 13>, 4> rep09{};

        if (!g12) {
            Row e;
            e.add("SchCd", s.code).add("Ac_Year", year);
            for (int c = 1; c <= 8; ++c)
                for (int g = 0; g < 4; ++g)
                    for (int x = 0; x < 2; ++x)
                        e.count("C" + std::to_string(c) + "_" + kGroupLetter[g] + (x ? "G" : "B"), byGroup[g][c][x], r);
            insert("KARVO_Enrolment", e);
            Row rp;
            rp.add("SchCd", s.code).add("Ac_Year", year);
            for (const char* what : {"Fail", "Abs", "Read"})
                for (int c = 1; c <= 8; ++c)
                    for (int x = 0; x < 2; ++x) {
                        const int n = repeaters(c, x);
                        const int part = std::string(what) == "Fail" ? n - n / 3 : std::string(what) == "Abs" ? n / 6 : n / 3 - n / 6;
                        rp.add("C" + std::to_string(c) + "_" + what + (x ? "G" : "B"), part);
                    }
            rp.add("Checkbit", 0);
            insert("KARVO_Repeaters", rp);
            if (enr[5][0] + enr[5][1] + enr[7][0] + enr[7][1] > 0) {
                Row ex;
                ex.add("SchCd", s.code).add("Ac_Year", year);
                for (int c : {5, 7}) {
                    for (int x = 0; x < 2; ++x) {
                        const std::string sx = x ? "G" : "B", p = "C" + std::to_string(c) + "_";
                        const int enrol = enr[c][x], appear = enrol - enrol / 25, pass = appear * 9 / 10;
                        ex.add(p + "Enrol" + sx, enrol).add(p + "Appear" + sx, appear).add(p + "Pass" + sx, pass)
                            .add(p + "M60" + sx, pass * 2 / 5);
                    }
                }
                insert("KARVO_ExamResult", ex);
            }
        }
        if (g09) {
            for (int g = 0; g < 4; ++g) {
                Row e;
                e.add("SchCd", s.code).add("Ac_Year", year).add("ItemIdGroup", 1).add("CasteId", g + 1);
                for (int c = 1; c <= 12; ++c)
                    for (int x = 0; x < 2; ++x) e.count("C" + std::to_string(c) + (x ? "_G" : "_B"), byGroup[g][c][x], r);
                insert("KARVO_Enrolment09", e);
                Row rp;
                rp.add("SchCd", s.code).add("Ac_Year", year).add("ItemIdGroup", 1).add("ItemId", g + 1);
                for (int c = 1; c <= 12; ++c)
                    for (int x = 0; x < 2; ++x) {
                        rep09[g][c][x] = scaled(byGroup[g][c][x], 6, s.code + year + std::to_string(g * 100 + c * 2 + x));
                        rp.add("C" + std::to_string(c) + (x ? "_G" : "_B"), rep09[g][c][x]);
                    }
                insert("KARVO_Repeaters09", rp);
            }
            // The same repeaters by reason (failed, long absence, re-admitted). About one school in
            // forty reports a reason count that does not add up to its caste count, as real
            // returns do; the consistency report marks those.
            const bool mismatch = stableHash(s.code + year + "mismatch") % 40 == 0;
            for (int reason = 1; reason <= 3; ++reason) {
                Row rr;
                rr.add("SchCd", s.code).add("Ac_Year", year).add("ItemIdGroup", 3).add("ItemId", reason);
                for (int c = 1; c <= 12; ++c)
                    for (int x = 0; x < 2; ++x) {
                        const int all = rep09[0][c][x] + rep09[1][c][x] + rep09[2][c][x] + rep09[3][c][x];
                        const int failed = all - all / 3, absent = all / 6;
                        int n = reason == 1 ? failed : reason == 2 ? absent : all - failed - absent;
                        if (mismatch && reason == 1 && c == 3 && x == 0) ++n;
                        rr.add("C" + std::to_string(c) + (x ? "_G" : "_B"), n);
                    }
                insert("KARVO_Repeaters09", rr);
            }
            Row muslim;  // counted inside the total
            muslim.add("SchCd", s.code).add("Ac_Year", year).add("ItemIdGroup", 2).add("CasteId", 5);
            for (int c = 1; c <= 12; ++c)
                for (int x = 0; x < 2; ++x) muslim.add("C" + std::to_string(c) + (x ? "_G" : "_B"), enr[c][x] * 8 / 100);
            insert("KARVO_Enrolment09", muslim);
            if (enr[5][0] + enr[5][1] + enr[8][0] + enr[8][1] + enr[10][0] + enr[10][1] + enr[12][0] + enr[12][1] > 0) {
                for (int item = 1; item <= 4; ++item) {
                    Row ex;
                    ex.add("SchCd", s.code).add("Ac_Year", year).add("ItemId", item);
                    for (int c : {5, 8})
                        for (int x = 0; x < 2; ++x) {
                            const char* names[] = {"Gen", "SC", "ST", "OBC", "Min"};
                            for (int g = 0; g < 5; ++g) {
                                const int enrol = g < 4 ? byGroup[g][c][x] : enr[c][x] * 8 / 100;
                                const int appear = enrol - enrol / 25, pass = appear * 9 / 10;
                                const int v = item == 1 ? enrol : item == 2 ? appear : item == 3 ? pass : pass * 2 / 5;
                                ex.add("C" + std::to_string(c) + (x ? "G_" : "B_") + names[g], v);
                            }
                        }
                    for (int c : {10, 12})  // the general group only
                        for (int x = 0; x < 2; ++x) {
                            const int enrol = byGroup[0][c][x], appear = enrol - enrol / 25, pass = appear * 4 / 5;
                            const int v = item == 1 ? enrol : item == 2 ? appear : item == 3 ? pass : pass / 3;
                            ex.add("C" + std::to_string(c) + (x ? "G_GEN" : "B_GEN"), v);
                        }
                    insert("KARVO_Examination09", ex);
                }
            }
            if (!g12 && hi >= 9) {
                Row e;
                e.add("SchCd", s.code).add("Ac_Year", year);
                for (int c = 9; c <= 12; ++c)
                    for (int g = 0; g < 4; ++g)
                        for (int x = 0; x < 2; ++x)
                            e.add("C" + std::to_string(c) + kGroupLetter[g] + (x ? "G" : "B"), byGroup[g][c][x]);
                insert("KARVO_Enrolment912", e);
            }
        }
        // Enrolment by medium of instruction; a few schools teach in two media, and data entry
        // leaves an empty row with medium 0 now and then.
        const bool two = r.chance(0.08);
        for (int m = 0; m < (two ? 2 : 1); ++m) {
            Row row;
            row.add("SchCd", s.code).add("Ac_Year", year).add("Medium", m == 0 ? s.medium : 19 + (s.medium == 19 ? 1 : 0));
            for (int c = 1; c <= (g09 ? 12 : 8); ++c)
                for (int x = 0; x < 2; ++x) {
                    const int n = two ? (m == 0 ? enr[c][x] - enr[c][x] / 4 : enr[c][x] / 4) : enr[c][x];
                    row.add("C" + std::to_string(c) + (x ? "_G" : "_B"), n);
                }
            insert("KARVO_EnrMedInstr", row);
        }
        if (r.chance(0.01)) {
            Row row;
            row.add("SchCd", s.code).add("Ac_Year", year).add("Medium", 0);
            for (int c = 1; c <= 8; ++c) row.add("C" + std::to_string(c) + "_B", 0).add("C" + std::to_string(c) + "_G", 0);
            insert("KARVO_EnrMedInstr", row);
        }
        Row na;
        na.add("SchCd", s.code).add("Ac_Year", year);
        for (int c = 1; c <= 8; ++c)
            for (int x = 0; x < 2; ++x)
                na.add("C" + std::to_string(c) + "_CurNew" + (x ? "G" : "B"), c == lo ? enr[c][x] * 9 / 10 : enr[c][x] / 40);
        insert("KARVO_NewAdd", na);
        if (g12) {
            // Pupils by single age: most of class c are c + 5 years old.
            std::map<int, Row> ages;
            for (int c = 1; c <= 12; ++c)
                for (int x = 0; x < 2; ++x) {
                    const int n = enr[c][x];
                    const int parts[] = {n / 20, n - n / 20 - n / 5 - n / 20, n / 5, n / 20};
                    for (int k = 0; k < 4; ++k) agesAdd(ages, s.code, year, c + 4 + k, c, x, parts[k]);
                }
            for (auto& [age, row] : ages) insert("KARVO_EnrAgeByCaste", row);
        }
    }

    static void agesAdd(std::map<int, Row>& ages, const std::string& code, const std::string& year, int age, int c,
                        int x, int n) {
        auto it = ages.find(age);
        if (it == ages.end()) {
            Row row;
            row.add("SchCd", code).add("Ac_Year", year).add("AgeId", age).add("CasteId", 0);
            for (int k = 1; k <= 12; ++k) row.add("C" + std::to_string(k) + "B", 0).add("C" + std::to_string(k) + "G", 0);
            it = ages.emplace(age, std::move(row)).first;
        }
        const size_t col = 4 + static_cast<size_t>((c - 1) * 2 + x);
        it->second.values[col] = db::Value(it->second.values[col].toInt() + n);
    }

    void writeMaster(const School& s, const std::string& year, int y, int cat, int mgt, const db::Value& status,
                     Rng& r, bool g09, bool g12, int teachers) {
        const bool secondary = cat == 3 || cat == 5;
        const db::Value rur = orNull(s.rur);
        const db::Value distcd = r.chance(0.01) ? db::Value() : db::Value(s.code.substr(0, 4));
        Row m;
        m.add("SchCd", s.code).add("Ac_Year", year).add("DistCd", distcd).add("BlkCd", s.code.substr(0, 6))
            .add("CluCd", s.cluster).add("VilCd", s.code.substr(0, 9)).add("PanCd", s.code.substr(0, 9))
            .add("RurUrb", rur).add("SchCat", cat).add("SchType", r.pick({{3, 80}, {1, 10}, {2, 10}}))
            .add("SchMgt", mgt).add("SchStatus", status)
            .add("SchTypeS", g12 && secondary ? db::Value(3) : db::Value())
            .add("SchTypeHS", g12 && cat == 3 ? db::Value(3) : db::Value())
            .add("SchMgtS", g12 && secondary ? db::Value(mgt) : db::Value())
            .add("SchMgtHS", g12 && cat == 3 ? db::Value(mgt) : db::Value())
            .add("EstdYear", s.estd).add("PPSec_YN", r.pick({{1, 15}, {2, 83}, {9, 2}}))
            .add("SchShi_Yn", r.pick({{1, 5}, {2, 95}})).add("SchRes_Yn", r.pick({{1, 3}, {2, 97}}))
            .add("WorkDays", r.chance(0.03) ? db::Value() : db::Value(r.range(180, 240)))
            .add("DistHQ", r.range(0, 60)).add("DistCRC", r.range(0, 15))
            .add("VisitsBRC", r.range(0, 6)).add("VisitsCRC", r.range(0, 12)).add("NoInspect", r.pick({{0, 40}, {1, 35}, {2, 15}, {3, 10}}))
            .add("Conti_R", s.mgt <= 3 ? r.pick({{5000, 80}, {0, 20}}) : 0).add("Conti_E", 0)
            .add("Tlm_R", s.mgt <= 3 ? r.pick({{500, 70}, {0, 30}}) : 0).add("Tlm_E", 0)
            .add("Medinstr1", s.medium).add("Medinstr2", db::Value());
        // Pre-primary pupils where the school has a pre-primary section: a figure of its own code
        // and year, so that the other figures keep their draws.
        const size_t ppsec = static_cast<size_t>(
            std::find(m.names.begin(), m.names.end(), std::string("PPSec_YN")) - m.names.begin());
        std::uint32_t spread = 0;
        for (char c : s.code + year) spread = spread * 31 + static_cast<unsigned char>(c);
        m.add("PPStudent", m.values[ppsec].toInt() == 1 ? db::Value(static_cast<std::int64_t>(10 + spread % 31)) : db::Value(0));
        m.add(moreOfMaster(s, y, cat, teachers));
        spendGrants(m, s, y);
        insert("KARVO_Master", m);
        Row k;
        k.add("SchCd", s.code).add("Ac_Year", year).add("SchName", s.name).add("SchMgt", mgt).add("SchCat", cat)
            .add("SchType", m.values[9]).add("RurUrb", rur).add("CluCd", s.cluster).add("BlkCd", s.code.substr(0, 6))
            .add("VilCd", s.code.substr(0, 9)).add("DistCd", s.code.substr(0, 4)).add("DistName", s.district)
            .add("PanCd", s.code.substr(0, 9)).add("Checkbit", 0).add("Phase", 3).add("SchStatus", status)
            .add("SchTypeS", m.values[12]).add("SchTypeHS", m.values[13]).add("SchMgtS", m.values[14])
            .add("SchMgtHS", m.values[15]);
        insert("KARVO_KeyVar", k);
        if (g09)
            insert("KARVO_Master09", Row().add("SchCd", s.code).add("Ac_Year", year).add("SchCat", cat).add("SchMgt", mgt)
                                         .add("Approach_YN", r.pick({{1, 90}, {2, 10}}))
                                         .add("Smc_YN", y >= 3 ? r.pick({{1, 70}, {2, 30}}) : 2)
                                         .add("Cce_YN", y >= 3 ? r.pick({{1, 60}, {2, 40}}) : 2)
                                         .add("Mdm_Status", s.mgt <= 4 ? r.pick({{1, 85}, {2, 10}, {9, 5}}) : 2));
    }

    void writeBuilding(const School& s, const std::string& year, int hi, int rooms, Rng& r, bool g09) {
        auto yn = [&](int yesPercent) { return r.chance(0.01) ? db::Value() : db::Value(r.pick({{1, yesPercent}, {2, 98 - yesPercent}, {9, 2}})); };
        const int status = r.chance(0.03) ? 5 : r.pick({{1, 60}, {2, 20}, {3, 10}, {4, 8}, {9, 2}});
        const int cl = status == 5 ? 0 : rooms;
        const int good = cl - cl / 4 - cl / 8, minor = cl / 4, major = cl / 8;
        const int tc = g09 ? r.pick({{0, 15}, {1, 60}, {2, 25}}) : r.pick({{1, 70}, {2, 28}, {9, 2}});
        const int tg = g09 ? r.pick({{0, 25}, {1, 60}, {2, 15}}) : r.pick({{1, 55}, {2, 43}, {9, 2}});
        Row b;
        b.add("SchCd", s.code).add("Ac_Year", year).add("BldStatus", r.chance(0.01) ? db::Value() : db::Value(status))
            .add("ClRooms", cl).add("ClGood", good).add("ClMinor", minor).add("ClMajor", major);
        for (int c = 9; c <= 12; ++c) b.add("TotCls" + std::to_string(c), c <= hi && status != 5 ? 1 : 0);
        b.add("OthRooms", r.range(0, 2)).add("Water", r.pick({{1, 50}, {2, 25}, {3, 10}, {4, 8}, {5, 5}, {9, 2}}))
            .add("Electric_YN", yn(55)).add("BookBank_YN", yn(30)).add("PGround_YN", yn(50)).add("MedChk_YN", yn(60))
            .add("Ramps_YN", yn(40)).add("Toilet_C", tc).add("Toilet_G", tg)
            .add("BndryWall", r.pick({{1, 35}, {2, 20}, {3, 10}, {4, 10}, {5, 23}, {9, 2}}))
            .add("Blackboard", r.chance(0.03) ? 0 : cl).add("Computer", r.pick({{0, 75}, {1, 10}, {r.range(2, 10), 15}}))
            .add("AnandClass", r.pick({{0, 70}, {1, 20}, {2, 10}})).add("FurnStu", yn(40)).add("FurnTch", yn(70))
            .add("KitShed", yn(50)).add("HMRoom_YN", yn(30))
            // boys' toilets as many as girls'; a school without a usable building has one room going up
            .add("ToiletB", tg).add("ClsUnderConst", status == 5 ? 1 : 0);
        // Whether ramps are needed follows from the ramps there are (no draw of its own, so the later
        // columns keep their values): with ramps none are needed, without them they are unless the
        // school's code ends in 0.
        const db::Value ramps = b.values[std::find(b.names.begin(), b.names.end(), "Ramps_YN") - b.names.begin()];
        b.add("RampsNeeded_Yn", ramps.isNull()        ? db::Value()
                                : ramps.toInt() == 1 ? db::Value(2)
                                : ramps.toInt() == 9 ? db::Value(9)
                                                     : db::Value(s.code.back() == '0' ? 2 : 1));
        // The kinds of building (drawn apart from the school's other values, which stay as they
        // were): mostly pucca alone, some mixed, a few kuccha or tent schools.
        Rng k(0xB1D, codeHash(s.code), codeHash(year));
        const int kind = status == 5 ? 0 : k.pick({{1, 70}, {2, 10}, {3, 6}, {4, 2}, {5, 10}, {6, 2}});
        b.add("BldPucca", kind == 1 || kind == 5 || kind == 6 ? k.range(1, 3) : 0)
            .add("BldPPucca", kind == 2 || kind == 5 ? 1 : 0).add("BldKuccha", kind == 3 ? 1 : 0)
            .add("BldTent", kind == 4 || kind == 6 ? 1 : 0);
        insert("KARVO_BldEqp", b);
        if (g09) {
            const int tb = r.pick({{0, 30}, {1, 55}, {2, 15}});
            const int fb = tb - (r.chance(0.1) ? std::min(tb, 1) : 0), fg = tg - (r.chance(0.1) ? std::min(tg, 1) : 0);
            const int fc = tc - (r.chance(0.1) ? std::min(tc, 1) : 0);
            insert("KARVO_BldEqp09", Row().add("SchCd", s.code).add("Ac_Year", year).add("ToiletB", tb)
                                          .add("ToiletB_Func", fb).add("ToiletG_Func", fg).add("ToiletC_Func", fc)
                                          .add("ToiletT", tb + tg + tc).add("ToiletT_Func", fb + fg + fc)
                                          .add("HandWash_YN", yn(40)).add("Library_YN", yn(50)));
        }
    }

    // A teacher's date of birth, the same in every year (drawn apart from the other values); now
    // and then not recorded.
    static db::Value birthDate(const std::string& school, int slno) {
        Rng d(0xD0B, codeHash(school), static_cast<std::uint64_t>(slno));
        if (d.chance(0.03)) return {};
        return std::to_string(d.range(1952, 1992)) + "-" + digits(d.range(1, 12), 2) + "-" + digits(d.range(1, 28), 2);
    }

    void writeTeachers(const School& s, const std::string& year, int teachers, Rng& r) {
        const bool head = teachers >= 2 && r.chance(0.6);
        for (int t = 1; t <= teachers; ++t) {
            const int category = t == 1 && head ? 1 : r.pick({{2, 70}, {3, 10}, {4, 10}, {5, 5}, {6, 5}});
            insert("KARVO_Teacher", Row()
                                        .add("SchCd", s.code).add("Ac_Year", year)
                                        .add("TchCd", s.code.substr(5) + digits(t, 3) + "T").add("SlNo", t)
                                        .add("TchName", "Teacher " + digits(t, 2) + " " + s.village)
                                        .add("Sex", r.pick({{1, 55}, {2, 43}, {9, 1}, {-1, 1}}) == -1 ? db::Value() : db::Value(r.pick({{1, 56}, {2, 44}})))
                                        .add("Caste", r.pick({{1, 50}, {2, 18}, {3, 9}, {4, 23}}))
                                        .add("Category", category).add("YOJ", r.range(1980, 2012))
                                        .add("DOB", birthDate(s.code, t))
                                        .add("Qual_Acad", r.range(1, 7)).add("Qual_Prof", r.pick({{1, 30}, {2, 30}, {3, 15}, {4, 10}, {5, 5}, {6, 8}, {9, 2}}))
                                        .add("Cls_Taught", r.range(1, 3)).add("Main_Taught1", r.range(1, 12))
                                        .add("Math_Upto", r.chance(0.1) ? db::Value() : db::Value(r.range(5, 10)))
                                        .add("Eng_Upto", r.chance(0.1) ? db::Value() : db::Value(r.range(5, 10)))
                                        .add("Trn_BRC", r.range(0, 10)).add("Trn_CRC", r.range(0, 10))
                                        .add("Trn_DIET", r.range(0, 5)).add("Trn_Other", r.range(0, 5))
                                        .add("NonTch_Ass", r.range(0, 20)).add("Checkbit", 0)
                                        .add(moreOfTeacher(s.code, year, t, category)));
        }
    }

    // What the school spent of the development and teaching-material grants it received, and the
    // equipment and maintenance grants it received and spent. Drawn on a stream of the school and
    // year of their own (every value drawn whether it is used or not), so that every other figure
    // keeps its value. Most schools spend all or most of a grant, some nothing; none more than
    // they received.
    void spendGrants(Row& m, const School& s, int y) const {
        Rng g(o_.seed, 0x50 + static_cast<std::uint64_t>(y), codeHash(s.code));
        auto spent = [&g](std::int64_t received) {
            const int how = g.pick({{0, 8}, {1, 42}, {2, 50}}), percent = g.range(50, 99);
            if (received <= 0 || how == 0) return std::int64_t{0};
            return how == 1 ? received : received * percent / 100;
        };
        auto at = [&m](const char* name) -> db::Value& {
            return m.values[static_cast<size_t>(std::find(m.names.begin(), m.names.end(), std::string(name)) -
                                                m.names.begin())];
        };
        const bool funded = s.mgt <= 3;
        const int equipment = g.pick({{20000, 6}, {0, 94}}), maintenance = g.pick({{5000, 55}, {7500, 30}, {0, 15}});
        at("Conti_E") = db::Value(spent(at("Conti_R").toInt()));
        at("Tlm_E") = db::Value(spent(at("Tlm_R").toInt()));
        const std::int64_t tle = funded ? equipment : 0, mntc = funded ? maintenance : 0;
        const std::int64_t tleSpent = spent(tle), mntcSpent = spent(mntc);
        m.add("Tle_R", tle).add("Tle_E", tleSpent).add("SchMntcGrant_R", mntc).add("SchMntcGrant_E", mntcSpent);
    }

    // The school's pin code (its village's; now and then entered otherwise in a year), the years of
    // recognition and of upgrading to the secondary and higher secondary stages it has (each now
    // and then entered a year later), and its sanctioned and filled teacher and para-teacher
    // posts: drawn apart from the other values, so that those keep theirs.
    static Row moreOfMaster(const School& s, int y, int cat, int teachers) {
        Rng k(0x91C, codeHash(s.code));                                     // the school's own
        Rng v(0x91D, codeHash(s.code.substr(0, 9)));                        // its village's
        Rng t(0x91E, codeHash(s.code), static_cast<std::uint64_t>(y));      // the year's
        const int pin = 560001 + v.range(0, 9998);
        const int gaps[] = {k.range(0, 3), k.range(0, 20), k.range(0, 10)};
        // Each year no earlier than the one before it, and none after 2012.
        int year = s.estd;
        std::array<int, 3> years{};
        for (int i = 0; i < 3; ++i) years[i] = year = std::min(2012, year + gaps[i] + (t.chance(0.01) ? 1 : 0));
        const int para = k.range(0, 2);
        Row row;
        row.add("PinCd", t.chance(0.02) ? pin + 1 : pin)
            .add("YearRecog", years[0])
            .add("YearUpgrdS", cat == 3 || cat == 5 ? db::Value(years[1]) : db::Value())
            .add("YearUpgrdH", cat == 3 ? db::Value(years[2]) : db::Value())
            .add("TchSan", teachers + t.range(0, 2))
            .add("TchPos", teachers)
            .add("ParaSanct_Ele", para)
            .add("ParaPos", t.range(0, para));
        return row;
    }

    // The teacher's post, subject of appointment, stream, disability, science taught and training
    // for children with special needs: drawn apart from the other values (a teacher keeps them
    // from year to year, the training changes), so that those keep theirs.
    static Row moreOfTeacher(const std::string& school, const std::string& year, int slno, int category) {
        Rng p(0x7EA, codeHash(school), static_cast<std::uint64_t>(slno));
        Rng t(0x7EB, codeHash(school) ^ codeHash(year), static_cast<std::uint64_t>(slno));
        // Every value drawn whether it is used or not, so that each keeps its draw.
        const int post = p.pick({{1, 85}, {3, 8}, {4, 7}}), subject = p.range(1, 12), stream = p.range(1, 6);
        const bool disabled = p.chance(0.03), science = !p.chance(0.1);
        const int kind = p.range(1, 4), upto = p.range(5, 12);
        Row row;
        row.add("Post_Status", category >= 4 ? 2 : post)
            .add("AppointSub", subject)
            .add("Stream", stream)
            .add("Disability_Type", disabled ? db::Value(kind) : db::Value())
            .add("ScienceUpto", science ? db::Value(upto) : db::Value())
            .add("CwsnTrained_YN", t.pick({{1, 30}, {2, 70}}));
        return row;
    }

    struct Place {
        std::string code, name;
        int block;
    };
    struct VillageRow {
        std::string code, name, cluster;
        int block;
    };

    db::Transaction& tr_;
    DemoOptions o_;
    int rc_ = 0;
    long long rows_ = 0;
    int clusters_ = 0, villages_ = 0;
    std::vector<std::pair<std::string, std::string>> districts_;
    std::vector<Block> blocks_;
    std::vector<Place> clusterRows_;
    std::vector<VillageRow> villageRows_;
    std::vector<std::array<long, 4>> villagePupils_;  // of the year being written, as the blocks'

    std::vector<School> schools_;
    std::map<std::string, std::string> sql_;
    std::map<std::string, Batch> batches_;
};

}  // namespace

int generateDemo(db::Transaction& tr, const DemoOptions& opt, DemoSummary* summary) {
    DemoSummary local;
    Generator g(tr, opt);
    return g.run(summary ? *summary : local);
}

}  // namespace tavo::census
