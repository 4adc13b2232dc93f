// The demo census: the tables of a place in one year (the cycle, the population, the children
// out of school), one writer per table.
#include <cmath>

#include "census/demo_generator.h"
#include "platform/db/transaction.h"

namespace tavo::census::demo {

namespace {

const char* kBands[] = {"610B", "610G", "1113B", "1113G"};

// Children by social group (the total, then the groups' shares of it; the minority share
// counts within the others; where a place's key is given each group's share is rounded up or down
// by a fraction of it, so that the few children of each village add up to their share over a
// block, and the general group takes what the others leave) for the four bands 6-10
// and 11-13 of boys and girls, group by group: the values of the columns group + separator +
// band ("SC_610B").
std::vector<long> byGroup(std::initializer_list<const char*> groups, const std::array<long, 4>& total,
                          const std::string& key = {}) {
    const std::map<std::string, double> share = {{"SC", 0.20}, {"ST", 0.10}, {"OBC", 0.25}, {"MIN", 0.08}};
    // Each band's scheduled castes, scheduled tribes and other backward classes, none more than
    // the children the groups before them leave.
    std::array<std::map<std::string, long>, 4> parts;
    for (int k = 0; k < 4; ++k) {
        long left = total[k];
        for (const char* other : {"SC", "ST", "OBC"}) {
            const double of = share.at(other);
            const long n = key.empty() ? static_cast<long>(total[k] * of)
                                       : scaled(static_cast<int>(total[k]), static_cast<int>(std::lround(of * 100)),
                                                key + other + kBands[k]);
            left -= parts[k][other] = std::min(n, left);
        }
        parts[k]["GEN"] = left;
    }
    std::vector<long> v;
    for (const std::string g : groups)
        for (int k = 0; k < 4; ++k)
            v.push_back(g == "MIN"          ? scaled(static_cast<int>(total[k]), 8, key + kBands[k])
                        : parts[k].count(g) ? parts[k][g]
                                            : total[k]);
    return v;
}

void addGroups(Row& row, const char* separator, std::initializer_list<const char*> groups, const std::vector<long>& values) {
    size_t i = 0;
    for (const char* g : groups)
        for (const char* band : kBands) row.add(std::string(g) + separator + band, values[i++]);
}

}  // namespace

void Generator::writeYearTables(int y) {
    const std::string& year = demoYears()[static_cast<size_t>(y)];
    districtPupils_.clear();
    for (auto& b : blocks_) {
        auto& d = districtPupils_[b.district];
        for (int k = 0; k < 4; ++k) d[k] += b.pupils[k];
    }
    writeCycle(year);
    writePopulationAll(y, year);
    // The rows below draw on streams of their own, so that every figure above keeps its value:
    // the older population by district, and the dropouts and never-enrolled children entered by
    // village, block and district.
    writePopulation(y, year);
    writeOutOfSchool("KARVO_Dropout", year, Rng(o_.seed, 0x23, static_cast<std::uint64_t>(y)), 0.010, 0.035);
    writeOutOfSchool("KARVO_NvrEnrolled", year, Rng(o_.seed, 0x24, static_cast<std::uint64_t>(y)), 0.004, 0.020);
    writeVilMaster(year);
    writeCompletionPopulation(y, year);
    if (y == 4) writePopDropNEnr(year);
}

// The village records of the year, entered and not compiled since (CheckBit 0), as the schools'.
void Generator::writeVilMaster(const std::string& year) {
    for (const auto* rows : {&villageRows_, &unschooled_})
        for (const auto& v : *rows) insert("KARVO_VilMaster", Row().add("VilCd", v.code).add("Ac_Year", year).add("CheckBit", 0));
}

void Generator::writeCycle(const std::string& year) {
    insert("KARVO_Cycle", Row().add("StatCd", o_.stateCode).add("Ac_Year", year).add("StatName", o_.stateName)
                              .add("PrLimit", 5).add("UprLimit", 8));
}

// Population aged 6-10 and 11-13 a little above the pupils of classes 1-5 and 6-8, by block and
// district, then (on a stream of its own) by village.
void Generator::writePopulationAll(int y, const std::string& year) {
    auto popRow = [&](const std::string& code, int level, const std::array<long, 4>& pupils, Rng& r) {
        Row row;
        row.add("BVHCode", code).add("Ac_Year", year).add("CodeId", level);
        std::array<long, 4> total;
        for (int k = 0; k < 4; ++k) total[k] = static_cast<long>(std::lround(pupils[k] * (1.04 + 0.08 * r.unit())));
        for (int k = 0; k < 4; ++k) row.add(std::string("TOT") + kBands[k], total[k]);
        const char* groups[] = {"SC", "ST", "OBC", "GEN", "MIN_"};
        const double share[] = {0.20, 0.10, 0.25, 0.45, 0.08};
        for (int g = 0; g < 5; ++g)
            for (int k = 0; k < 4; ++k) row.add(groups[g] + std::string(kBands[k]), static_cast<long>(total[k] * share[g]));
        insert("KARVO_Population_All", row);
    };
    Rng r(o_.seed, 4, static_cast<std::uint64_t>(y));
    for (auto& b : blocks_) popRow(b.code, 1, b.pupils, r);
    for (auto& [d, pupils] : districtPupils_) popRow(districts_[static_cast<size_t>(d)].first, 0, pupils, r);
    Rng villages(o_.seed, 0x21, static_cast<std::uint64_t>(y));
    for (size_t v = 0; v < villageRows_.size(); ++v) popRow(villageRows_[v].code, 2, villagePupils_[v], villages);
    // The children of a village without a school, who are at school in another village.
    Rng unschooled(o_.seed, 0x28, static_cast<std::uint64_t>(y));
    for (const VillageRow& v : unschooled_) {
        const std::array<long, 4> children{unschooled.range(12, 50), unschooled.range(12, 50), unschooled.range(6, 30),
                                           unschooled.range(6, 30)};
        popRow(v.code, 2, children, unschooled);
    }
}

// The older population by district.
void Generator::writePopulation(int y, const std::string& year) {
    Rng older(o_.seed, 0x22, static_cast<std::uint64_t>(y));
    for (auto& [d, pupils] : districtPupils_) {
        Row row;
        row.add("DistCd", districts_[static_cast<size_t>(d)].first).add("Ac_Year", year);
        std::array<long, 4> total;
        for (int k = 0; k < 4; ++k) total[k] = static_cast<long>(std::lround(pupils[k] * (1.03 + 0.08 * older.unit())));
        addGroups(row, "_", {"TOT", "SC", "ST", "OBC", "GEN"}, byGroup({"TOT", "SC", "ST", "OBC", "GEN"}, total));
        insert("KARVO_Population", row);
    }
}

// Children out of school as data entry records them at each level: a village's figure is a
// share of its pupils between `low` and `high` (more among the older children), a block's the
// sum of its villages, a district's the sum of its blocks, column by column. CodeId 2, 1 and 0.
void Generator::writeOutOfSchool(const std::string& table, const std::string& year, Rng r, double low, double high) {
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
        const std::vector<long> values = byGroup(groups, n, table + villageRows_[v].code + year);
        write(villageRows_[v].code, 2, values);
        add(byBlock[static_cast<size_t>(villageRows_[v].block)], values);
    }
    for (size_t b = 0; b < blocks_.size(); ++b) {
        write(blocks_[b].code, 1, byBlock[b]);
        add(byDistrict[blocks_[b].district], byBlock[b]);
    }
    for (auto& [d, values] : byDistrict) write(districts_[static_cast<size_t>(d)].first, 0, values);
}

// The populations the completion and admission rates divide by, as the statistics office enters
// them: KARVO_Pop4CompRate holds one age in each band's columns (10 in the 6-10 ones, 14 in the
// 11-13 ones) by block, district and village; KARVO_PopDropByAge each age from 6 to 15 by block and
// district (entity 1; V1 the total of the social groups). A district's figures are the sums of its
// blocks'.
void Generator::writeCompletionPopulation(int y, const std::string& year) {
    const char* groups[] = {"SC", "ST", "OBC", "GEN", "MIN_"};
    // Each group's part of a total: the general group is what the others leave, the minority
    // counts within them.
    auto parts = [](long total) {
        const long sc = total * 20 / 100, st = total * 10 / 100, obc = total * 25 / 100;
        return std::array<long, 5>{sc, st, obc, total - sc - st - obc, total * 8 / 100};
    };
    // The children of one age and sex: a class of the primary band's on average (every child of
    // those ages is at school there), fewer by the age of 14.
    auto perAge = [](const std::array<long, 4>& pupils, int age, int x, double factor) {
        return static_cast<long>(std::lround(static_cast<double>(pupils[static_cast<size_t>(x)]) / 5.0 * factor *
                                             (age >= 14 ? 0.97 : 1.0)));
    };
    auto compRow = [&](const std::string& code, int level, const std::array<long, 4>& totals) {
        Row row;
        row.add("BVHCODE", code).add("AC_YEAR", year).add("CODEID", level);
        for (int k = 0; k < 4; ++k) row.add(std::string("TOT") + kBands[k], totals[k]);
        for (int g = 0; g < 5; ++g)
            for (int k = 0; k < 4; ++k) row.add(groups[g] + std::string(kBands[k]), parts(totals[k])[g]);
        insert("KARVO_Pop4CompRate", row);
    };
    auto ageRow = [&](const std::string& code, int level, int age, const std::array<long, 2>& totals) {
        Row row;
        row.add("BVHCODE", code).add("AC_YEAR", year).add("CODEID", level).add("ENTITYID", 1).add("AGEID", age);
        const std::array<long, 5> b = parts(totals[0]), g = parts(totals[1]);
        const int order[] = {3, 0, 1, 2, 4};  // GEN, SC, ST, OBC, MIN
        const char* names[] = {"GEN", "SC", "ST", "OBC", "MIN"};
        for (int i = 0; i < 5; ++i)
            row.add(names[i] + std::string("B"), b[static_cast<size_t>(order[i])])
                .add(names[i] + std::string("G"), g[static_cast<size_t>(order[i])]);
        row.add("V1B", totals[0]).add("V1G", totals[1]);
        insert("KARVO_PopDropByAge", row);
    };
    using Ages = std::array<std::array<long, 2>, 10>;  // ages 6 to 15, boys and girls
    Rng r(o_.seed, 0x25, static_cast<std::uint64_t>(y));
    std::map<int, std::array<long, 4>> districtComp;
    std::map<int, Ages> districtAges;
    for (const auto& b : blocks_) {
        std::array<long, 4> comp{};
        for (int k = 0; k < 4; ++k)
            comp[static_cast<size_t>(k)] = perAge(b.pupils, k < 2 ? 10 : 14, k % 2, 1.02 + 0.10 * r.unit());
        compRow(b.code, 1, comp);
        auto& dc = districtComp[b.district];
        for (int k = 0; k < 4; ++k) dc[static_cast<size_t>(k)] += comp[static_cast<size_t>(k)];
        Ages ages{};
        for (int a = 6; a <= 15; ++a)
            for (int x = 0; x < 2; ++x)
                ages[static_cast<size_t>(a - 6)][static_cast<size_t>(x)] =
                    perAge(b.pupils, a, x, 1.02 + 0.10 * r.unit());
        for (int a = 6; a <= 15; ++a) ageRow(b.code, 1, a, ages[static_cast<size_t>(a - 6)]);
        auto& da = districtAges[b.district];
        for (size_t a = 0; a < ages.size(); ++a)
            for (size_t x = 0; x < 2; ++x) da[a][x] += ages[a][x];
    }
    for (const auto& [d, comp] : districtComp) compRow(districts_[static_cast<size_t>(d)].first, 0, comp);
    for (const auto& [d, ages] : districtAges)
        for (int a = 6; a <= 15; ++a)
            ageRow(districts_[static_cast<size_t>(d)].first, 0, a, ages[static_cast<size_t>(a - 6)]);
    Rng villages(o_.seed, 0x26, static_cast<std::uint64_t>(y));
    for (size_t v = 0; v < villageRows_.size(); ++v) {
        std::array<long, 4> comp{};
        for (int k = 0; k < 4; ++k)
            comp[static_cast<size_t>(k)] = perAge(villagePupils_[v], k < 2 ? 10 : 14, k % 2, 1.02 + 0.10 * villages.unit());
        compRow(villageRows_[v].code, 2, comp);
    }
}

// The 2012 form's one table of the population (1), the dropouts (2) and the never-enrolled
// children (3) by place, its level counted from 1 (district) where the others count from 0: the
// same figures as the three tables of the year, copied once they are written.
void Generator::writePopDropNEnr(const std::string& year) {
    if (flushAll() != 0) return;
    std::string counts;
    for (const char* g : {"TOT", "GEN", "SC", "ST", "OBC", "MIN"})
        for (const char* band : kBands) counts += std::string(", ") + g + band;
    const std::pair<int, std::string> sources[] = {
        {1, "SELECT BVHCode, Ac_Year, 1, CodeId + 1, TOT610B, TOT610G, TOT1113B, TOT1113G, GEN610B, GEN610G, GEN1113B, "
            "GEN1113G, SC610B, SC610G, SC1113B, SC1113G, ST610B, ST610G, ST1113B, ST1113G, OBC610B, OBC610G, OBC1113B, "
            "OBC1113G, MIN_610B, MIN_610G, MIN_1113B, MIN_1113G FROM KARVO_Population_All WHERE Ac_Year = ?"},
        {2, "SELECT BVHCode, Ac_Year, 2, CodeId + 1" + counts + " FROM KARVO_Dropout WHERE Ac_Year = ?"},
        {3, "SELECT BVHCode, Ac_Year, 3, CodeId + 1" + counts + " FROM KARVO_NvrEnrolled WHERE Ac_Year = ?"},
    };
    for (const auto& [table, select] : sources) {
        queue_->add([this,
                     sql = "INSERT INTO KARVO_POPDROPNENR (DBVHCd, Ac_Year, TableId, LevelId" + counts + ") " + select,
                     year] {
            if (tr_.execute(sql, {db::Value(year)}) != 0) {
                rc_ = tr_.SQLCode ? tr_.SQLCode : -1;
                tr_.SQLErrText = "KARVO_POPDROPNENR: " + tr_.SQLErrText;
                return rc_.load();
            }
            rows_ += tr_.SQLNRows;
            return 0;
        });
    }
}

}  // namespace tavo::census::demo
