// The demo census: the tables of one school in one year, one writer per table.
#include <algorithm>
#include <cmath>
#include <optional>

#include "census/demo_generator.h"
#include "census/raw_columns.h"
#include "census/tables.h"

namespace tavo::census::demo {

namespace {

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

std::string cls(int c) { return "C" + std::to_string(c); }
const char* sexLetter(int x) { return x ? "G" : "B"; }

// The pupils of a class and sex by age: most of class c are c + 5 years old, some a year younger
// and some one or two years older (the shares depend on the counts alone).
std::array<int, 4> byAge(int n) { return {n / 20, n - n / 20 - n / 5 - n / 20, n / 5, n / 20}; }

Services servicesOf(std::uint64_t seed, const SchoolYear& sy) {
    Rng r(seed, 0x40 + static_cast<std::uint64_t>(sy.y), static_cast<std::uint64_t>(sy.index));
    Services v;
    v.meals = r.pick({{1, 85}, {2, 10}, {9, 5}});
    v.kitShed = r.pick({{1, 60}, {2, 35}, {9, 5}});
    v.mealsDays = v.meals == 1 ? db::Value(r.range(150, 240)) : db::Value();
    const bool primary = sy.lo <= 5, upper = sy.lo <= 8 && sy.hi >= 6;
    const int days = r.range(100, 260);
    v.workDaysPr = primary ? db::Value(days) : db::Value();
    v.workDaysUpr = upper ? db::Value(std::clamp(days + r.range(-10, 10), 100, 260)) : db::Value();
    v.cce = r.pick({{1, 60}, {2, 40}});
    return v;
}

// The shares (percent of the boys and girls of a stage) of the pupils of a government or aided
// school that receive each incentive: free textbooks, stationery, uniforms, attendance
// scholarships and others. Drawn on a stream of the school and year of its own.
struct IncentiveShares {
    double aided = 1.0;
    int text = 0, station = 0, uniformB = 0, uniformG = 0, attendB = 0, attendG = 0, other = 0;
    int of(int item, int x) const {
        const int percent[] = {text, station, x ? uniformG : uniformB, x ? attendG : attendB, other};
        return static_cast<int>(percent[item] * aided);
    }
};
const char* kIncentive[] = {"Text", "Station", "Uniform", "Attend", "Oth"};

IncentiveShares incentiveShares(std::uint64_t seed, const SchoolYear& sy) {
    Rng r(seed, 0x30 + static_cast<std::uint64_t>(sy.y), static_cast<std::uint64_t>(sy.index));
    IncentiveShares v;
    v.aided = sy.mgt == 4 ? 0.5 : 1.0;
    v.text = sy.mgt == 4 ? r.range(60, 85) : r.range(88, 100);
    v.station = r.range(20, 50);
    v.uniformB = r.range(15, 35);
    v.uniformG = r.range(45, 75);
    v.attendB = r.range(0, 8);
    v.attendG = r.range(8, 20);
    v.other = r.range(0, 5);
    return v;
}

// A teacher's date of birth, the same in every year (drawn apart from the other values); now
// and then not recorded.
db::Value birthDate(const std::string& school, int slno) {
    Rng d(0xD0B, codeHash(school), static_cast<std::uint64_t>(slno));
    if (d.chance(0.03)) return {};
    return std::to_string(d.range(1952, 1992)) + "-" + digits(d.range(1, 12), 2) + "-" + digits(d.range(1, 28), 2);
}

// The school's pin code (its village's; now and then entered otherwise in a year), the years of
// recognition and of upgrading to the secondary and higher secondary stages it has (each now
// and then entered a year later), and its sanctioned and filled teacher and para-teacher
// posts: drawn apart from the other values, so that those keep theirs.
Row moreOfMaster(const School& s, int y, int cat, int teachers) {
    Rng k(0x91C, codeHash(s.code));                                 // the school's own
    Rng v(0x91D, codeHash(s.code.substr(0, 9)));                    // its village's
    Rng t(0x91E, codeHash(s.code), static_cast<std::uint64_t>(y));  // the year's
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

// Where the school lies beyond its census codes: its educational block (its block, now and then
// another of the district), its habitation within the village, its assembly constituency (the
// block's, or the next one for some villages), and for an urban school its municipality and
// town. The school's own stream and its block's, the same in every year.
Row placeOfMaster(const School& s, const std::string& blockName) {
    Rng k(0x92A, codeHash(s.code));
    Rng b(0x92B, codeHash(s.code.substr(0, 6)));
    const int constituency = b.range(1, 220), municipality = b.range(1, 400);
    const bool otherBlock = k.chance(0.02), nextConstituency = k.chance(0.15);
    const int habitation = k.pick({{1, 70}, {2, 20}, {3, 10}});
    std::string eduBlock = s.code.substr(0, 6);
    if (otherBlock) eduBlock = s.code.substr(0, 4) + digits(eduBlock.back() == '1' ? 2 : 1, 2);
    const bool urban = s.rur == 2;
    Row row;
    row.add("EduBlkCd", eduBlock)
        .add("HabitCd", s.code.substr(0, 9) + digits(habitation, 2))
        .add("AConstCd", digits(constituency + (nextConstituency ? 1 : 0), 3))
        .add("MunicipalCd", urban ? db::Value(digits(municipality, 4)) : db::Value())
        .add("City", urban ? db::Value(blockName + " Town") : db::Value());
    return row;
}

// The teacher's post, subject of appointment, stream, disability, science taught and training
// for children with special needs: drawn apart from the other values (a teacher keeps them
// from year to year, the training changes), so that those keep theirs.
Row moreOfTeacher(const std::string& school, const std::string& year, int slno, int category) {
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

// What the school spent of the development and teaching-material grants it received, and the
// equipment and maintenance grants it received and spent. Drawn on a stream of the school and
// year of their own (every value drawn whether it is used or not), so that every other figure
// keeps its value. Most schools spend all or most of a grant, some nothing; none more than
// they received.
void spendGrants(Row& m, std::uint64_t seed, const School& s, int y) {
    Rng g(seed, 0x50 + static_cast<std::uint64_t>(y), codeHash(s.code));
    auto spent = [&g](std::int64_t received) {
        const int how = g.pick({{0, 8}, {1, 42}, {2, 50}}), percent = g.range(50, 99);
        if (received <= 0 || how == 0) return std::int64_t{0};
        return how == 1 ? received : received * percent / 100;
    };
    const bool funded = s.mgt <= 3;
    const int equipment = g.pick({{20000, 6}, {0, 94}}), maintenance = g.pick({{5000, 55}, {7500, 30}, {0, 15}});
    m.at("Conti_E") = db::Value(spent(m.at("Conti_R").toInt()));
    m.at("Tlm_E") = db::Value(spent(m.at("Tlm_R").toInt()));
    const std::int64_t tle = funded ? equipment : 0, mntc = funded ? maintenance : 0;
    const std::int64_t tleSpent = spent(tle), mntcSpent = spent(mntc);
    m.add("Tle_R", tle).add("Tle_E", tleSpent).add("SchMntcGrant_R", mntc).add("SchMntcGrant_E", mntcSpent);
}

Row schoolRow(const SchoolYear& sy) {
    Row row;
    row.add("SchCd", sy.s->code).add("Ac_Year", sy.year);
    return row;
}

}  // namespace

Rng Generator::streamOf(const std::string& table, const SchoolYear& sy) const {
    return Rng(o_.seed, codeHash(table), static_cast<std::uint64_t>(sy.index) * 8 + static_cast<std::uint64_t>(sy.y));
}

void Generator::writeSchoolYear(size_t index, int y) {
    const School& s = schools_[index];
    if (y < s.first) return;
    SchoolYear sy;
    sy.s = &s;
    sy.index = index;
    sy.y = y;
    sy.year = demoYears()[static_cast<size_t>(y)];
    sy.g09 = y >= 1;
    sy.g12 = y >= 4;
    Rng r(o_.seed, 5 + static_cast<std::uint64_t>(y), static_cast<std::uint64_t>(index));
    sy.closed = y >= s.closedFrom;
    sy.status = r.chance(0.01) ? db::Value() : db::Value(sy.closed ? 1 : 0);
    // Now and then a school is recorded under another category or management in one year.
    sy.cat = r.chance(0.02) ? r.pick({{1, 1}, {2, 1}, {9, 1}}) : s.cat;
    sy.mgt = r.chance(0.01) ? 9 : s.mgt;
    std::tie(sy.lo, sy.hi) = classesOf(sy.cat);

    if (!sy.closed) {
        for (int c = sy.lo; c <= sy.hi; ++c) {
            const int n = r.around(s.size * (c > 8 ? 0.8 : 1.0) * (1.0 + 0.03 * y), 0.2);
            sy.enr[c][0] = static_cast<int>(std::lround(n * (0.48 + 0.08 * r.unit())));
            sy.enr[c][1] = n - sy.enr[c][0];
            sy.total += n;
        }
        // Teachers: about one for thirty pupils, one in single-teacher schools, few in crowded ones.
        if (s.kind == 1) sy.teachers = 1;
        else if (s.kind == 2) sy.teachers = std::max(1, sy.total / 70);
        else sy.teachers = std::max(sy.total > 60 ? 2 : 1, static_cast<int>(std::lround(sy.total / 30.0)) + r.range(-1, 1));
    }
    sy.rooms = std::max(0, std::min(s.kind == 2 ? std::max(1, sy.teachers - 1) : sy.teachers + r.range(0, 1),
                                    std::max(1, std::min(sy.hi, 8) - sy.lo + 1)));

    writeMaster(sy, r);
    writeKeyVar(sy);
    if (sy.g09) writeMaster09(sy, r);
    if (!s.noBuildingRow) {
        writeBldEqp(sy, r);
        if (sy.g09) writeBldEqp09(sy, r);
        insertBldEqp(sy);
    }
    writeTeachers(sy, r);
    if (!sy.g09) writeOlderMaster(sy);
    if (sy.closed) return;

    Block& b = blocks_[static_cast<size_t>(s.block)];
    auto& village = villagePupils_[static_cast<size_t>(s.villageIndex)];
    for (int c = 1; c <= 8; ++c)
        for (int x = 0; x < 2; ++x) {
            b.pupils[(c <= 5 ? 0 : 2) + x] += sy.enr[c][x];
            village[(c <= 5 ? 0 : 2) + x] += sy.enr[c][x];
        }
    writeIncentives(sy, "KARVO_PIncentives", 1, 5);
    writeIncentives(sy, "KARVO_TotPIncentives", 1, 5);
    writeIncentives(sy, "KARVO_UIncentives", 6, 8);
    writeIncentives(sy, "KARVO_TotUIncentives", 6, 8);
    const Services services = servicesOf(o_.seed, sy);
    writeMDM(sy, services);
    writeRTEInfo(sy, services);
    writeTotEnrolment(sy);

    for (int c = 1; c <= 12; ++c)
        for (int x = 0; x < 2; ++x) {
            auto parts = split(sy.enr[c][x]);
            for (int g = 0; g < 4; ++g) sy.byGroup[g][c][x] = parts[g];
        }
    if (!sy.g12) {
        writeEnrolment(sy, r);
        writeRepeaters(sy);
    }
    writeExamResult(sy);
    if (sy.g09) {
        writeEnrolment09(sy, r);
        writeRepeaters09(sy);
        writeExamination09(sy);
    }
    writeEnrMedInstr(sy, r);
    writeNewAdd(sy);
    if (sy.g12) writeEnrAgeByCaste(sy);

    // The tables added later, each on a stream of its own or on the figures above alone.
    if (!sy.g12) {
        writeEnrolAge(sy);
        writeRepeaters912(sy);
        writeEnrolment912(sy);
        if (sy.g09 && sy.hi >= 9) {
            writeEnrolAge912(sy);
            writeEnrMedInstr912(sy);
        }
    }
    writeDisability(sy);
    writeDisability912(sy);
    writeExamResult912(sy);
    if (sy.g09) {
        writeDisability09(sy);
        writeAttendance09(sy);
        writeIncentives09(sy);
    }
    if (sy.g12) {
        writeEnrByCasteMedium(sy);
        writeFacilities(sy);
        writeSmdc(sy);
    }
    writeEnrByMcrScr(sy);
}

// ---------------------------------------------------------------- the school's record

void Generator::writeMaster(SchoolYear& sy, Rng& r) {
    const School& s = *sy.s;
    const bool secondary = sy.cat == 3 || sy.cat == 5;
    const db::Value rur = s.rur < 0 ? db::Value() : db::Value(s.rur);
    const db::Value distcd = r.chance(0.01) ? db::Value() : db::Value(s.code.substr(0, 4));
    Row& m = sy.master;
    m.add("SchCd", s.code).add("Ac_Year", sy.year).add("DistCd", distcd).add("BlkCd", s.code.substr(0, 6))
        .add("CluCd", s.cluster).add("VilCd", s.code.substr(0, 9)).add("PanCd", s.code.substr(0, 9))
        .add("RurUrb", rur).add("SchCat", sy.cat).add("SchType", r.pick({{3, 80}, {1, 10}, {2, 10}}))
        .add("SchMgt", sy.mgt).add("SchStatus", sy.status)
        .add("SchTypeS", sy.g12 && secondary ? db::Value(3) : db::Value())
        .add("SchTypeHS", sy.g12 && sy.cat == 3 ? db::Value(3) : db::Value())
        .add("SchMgtS", sy.g12 && secondary ? db::Value(sy.mgt) : db::Value())
        .add("SchMgtHS", sy.g12 && sy.cat == 3 ? db::Value(sy.mgt) : db::Value())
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
    std::uint32_t spread = 0;
    for (char c : s.code + sy.year) spread = spread * 31 + static_cast<unsigned char>(c);
    m.add("PPStudent", m.at("PPSec_YN").toInt() == 1 ? db::Value(static_cast<std::int64_t>(10 + spread % 31)) : db::Value(0));
    m.add(moreOfMaster(s, sy.y, sy.cat, sy.teachers));
    spendGrants(m, o_.seed, s, sy.y);
    m.add(placeOfMaster(s, blocks_[static_cast<size_t>(s.block)].name));
    insert("KARVO_Master", m);
}

void Generator::writeKeyVar(const SchoolYear& sy) {
    const School& s = *sy.s;
    const Row& m = sy.master;
    Row k;
    k.add("SchCd", s.code).add("Ac_Year", sy.year).add("SchName", s.name).add("SchMgt", sy.mgt).add("SchCat", sy.cat)
        .add("SchType", m.values[9]).add("RurUrb", m.values[7]).add("CluCd", s.cluster).add("BlkCd", s.code.substr(0, 6))
        .add("VilCd", s.code.substr(0, 9)).add("DistCd", s.code.substr(0, 4)).add("DistName", s.district)
        .add("PanCd", s.code.substr(0, 9)).add("Checkbit", 0).add("Phase", kSchoolPhase).add("SchStatus", sy.status)
        .add("SchTypeS", m.values[12]).add("SchTypeHS", m.values[13]).add("SchMgtS", m.values[14])
        .add("SchMgtHS", m.values[15]);
    insert("KARVO_KeyVar", k);
}

void Generator::writeMaster09(SchoolYear& sy, Rng& r) {
    const int y = sy.y;
    Row m = schoolRow(sy);
    m.add("SchCat", sy.cat)
        .add("SchMgt", sy.mgt)
        .add("Approach_YN", r.pick({{1, 90}, {2, 10}}))
        .add("Smc_YN", y >= 3 ? r.pick({{1, 70}, {2, 30}}) : 2)
        .add("Cce_YN", y >= 3 ? r.pick({{1, 60}, {2, 40}}) : 2)
        .add("Mdm_Status", sy.s->mgt <= 4 ? r.pick({{1, 85}, {2, 10}, {9, 5}}) : 2);
    sy.smc = m.at("Smc_YN");
    insert("KARVO_Master09", m);
}

// A yes/no answer (1 yes, 2 no, 9 not recorded; now and then left empty), yes in about
// yesPercent of the schools.
static db::Value yesNo(Rng& r, int yesPercent) {
    return r.chance(0.01) ? db::Value() : db::Value(r.pick({{1, yesPercent}, {2, 98 - yesPercent}, {9, 2}}));
}

void Generator::writeBldEqp(SchoolYear& sy, Rng& r) {
    const School& s = *sy.s;
    auto yn = [&](int yesPercent) { return yesNo(r, yesPercent); };
    const int status = r.chance(0.03) ? 5 : r.pick({{1, 60}, {2, 20}, {3, 10}, {4, 8}, {9, 2}});
    const int cl = status == 5 ? 0 : sy.rooms;
    const int good = cl - cl / 4 - cl / 8, minor = cl / 4, major = cl / 8;
    const int tc = sy.g09 ? r.pick({{0, 15}, {1, 60}, {2, 25}}) : r.pick({{1, 70}, {2, 28}, {9, 2}});
    const int tg = sy.g09 ? r.pick({{0, 25}, {1, 60}, {2, 15}}) : r.pick({{1, 55}, {2, 43}, {9, 2}});
    sy.toiletsC = tc;
    sy.toiletsG = tg;
    Row b = schoolRow(sy);
    b.add("BldStatus", r.chance(0.01) ? db::Value() : db::Value(status))
        .add("ClRooms", cl).add("ClGood", good).add("ClMinor", minor).add("ClMajor", major);
    for (int c = 9; c <= 12; ++c) b.add("TotCls" + std::to_string(c), c <= sy.hi && status != 5 ? 1 : 0);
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
    const db::Value ramps = b.at("Ramps_YN");
    b.add("RampsNeeded_Yn", ramps.isNull()        ? db::Value()
                            : ramps.toInt() == 1 ? db::Value(2)
                            : ramps.toInt() == 9 ? db::Value(9)
                                                 : db::Value(s.code.back() == '0' ? 2 : 1));
    // The kinds of building (drawn apart from the school's other values, which stay as they
    // were): mostly pucca alone, some mixed, a few kuccha or tent schools.
    Rng k(0xB1D, codeHash(s.code), codeHash(sy.year));
    const int kind = status == 5 ? 0 : k.pick({{1, 70}, {2, 10}, {3, 6}, {4, 2}, {5, 10}, {6, 2}});
    b.add("BldPucca", kind == 1 || kind == 5 || kind == 6 ? k.range(1, 3) : 0)
        .add("BldPPucca", kind == 2 || kind == 5 ? 1 : 0).add("BldKuccha", kind == 3 ? 1 : 0)
        .add("BldTent", kind == 4 || kind == 6 ? 1 : 0);
    sy.building = std::move(b);  // written by insertBldEqp
}

void Generator::writeBldEqp09(SchoolYear& sy, Rng& r) {
    const int tc = sy.toiletsC, tg = sy.toiletsG;
    const int tb = r.pick({{0, 30}, {1, 55}, {2, 15}});
    const int fb = tb - (r.chance(0.1) ? std::min(tb, 1) : 0), fg = tg - (r.chance(0.1) ? std::min(tg, 1) : 0);
    const int fc = tc - (r.chance(0.1) ? std::min(tc, 1) : 0);
    const db::Value handWash = yesNo(r, 40);
    sy.library = yesNo(r, 50);
    insert("KARVO_BldEqp09", schoolRow(sy)
                                 .add("ToiletB", tb)
                                 .add("ToiletB_Func", fb)
                                 .add("ToiletG_Func", fg)
                                 .add("ToiletC_Func", fc)
                                 .add("ToiletT", tb + tg + tc)
                                 .add("ToiletT_Func", fb + fg + fc)
                                 .add("HandWash_YN", handWash)
                                 .add("Library_YN", sy.library));
}

// The building row's items that the reports read beside the first ones, then the row: whether the
// drinking water works (none where there is no source, not recorded where the source is not), the
// books of the library (none without one, and a few libraries without books), and in the 2012
// form the boys' and girls' hostels (most residential schools have them, some secondary ones),
// the urinals beside the boys' and girls' toilets, and the hand-rails of the ramps there are. On
// the table's own stream, every value drawn whether it is used or not.
void Generator::insertBldEqp(SchoolYear& sy) {
    Row& b = sy.building;
    Rng k = streamOf("KARVO_BldEqp", sy);
    const bool works = k.chance(0.88), library = k.chance(0.5), noBooks = k.chance(0.05);
    const int books = k.range(40, 1200);
    const bool residential = sy.master.at("SchRes_Yn").toInt() == 1;
    const double hostel = residential ? 0.9 : sy.hi >= 9 ? 0.08 : 0.02;
    const bool boysHostel = k.chance(hostel), girlsHostel = k.chance(hostel * 0.8);
    const int urinalsB = k.range(1, 4), urinalsG = k.range(1, 4);
    const bool rails = k.chance(0.6);
    const int water = b.at("Water").isNull() ? 9 : static_cast<int>(b.at("Water").toInt());
    b.add("Water_Func_YN", water == 9 ? db::Value() : db::Value(water == 5 || !works ? 2 : 1));
    const bool hasLibrary = sy.g09 ? !sy.library.isNull() && sy.library.toInt() == 1 : library;
    b.add("BookInLib", hasLibrary && !noBooks ? books : 0);
    if (sy.g12) {
        const db::Value ramps = b.at("Ramps_YN");
        b.add("HostelB_YN", boysHostel ? 1 : 2)
            .add("HostelG_YN", girlsHostel ? 1 : 2)
            .add("Urinals_B", b.at("ToiletB").toInt() > 0 ? urinalsB : 0)
            .add("Urinals_G", b.at("Toilet_G").toInt() > 0 ? urinalsG : 0)
            .add("HandRails", !ramps.isNull() && ramps.toInt() == 1 ? db::Value(rails ? 1 : 2) : db::Value());
    }
    insert("KARVO_BldEqp", b);
}

// The classes a teacher teaches: of the school's main stream (1 primary, 2 upper primary, 3 both),
// but in a school with classes above VIII the chance that a teacher teaches the secondary (IX and
// X: 5) or higher secondary (XI and XII: 6) classes is their pupils' share of the school's, drawn
// for each teacher on the table's own stream, so that the teachers and every other value keep
// theirs.
static std::array<double, 2> upperShares(const SchoolYear& sy) {
    std::array<int, 2> upper{};
    for (int c = 9; c <= 12; ++c) upper[c <= 10 ? 0 : 1] += sy.enr[c][0] + sy.enr[c][1];
    if (sy.total == 0) return {0.0, 0.0};
    return {static_cast<double>(upper[0]) / sy.total, static_cast<double>(upper[1]) / sy.total};
}

void Generator::writeTeachers(SchoolYear& sy, Rng& r) {
    const School& s = *sy.s;
    const bool head = sy.teachers >= 2 && r.chance(0.6);
    Rng taught = streamOf("KARVO_Teacher", sy);
    const auto [secondary, higher] = upperShares(sy);
    for (int t = 1; t <= sy.teachers; ++t) {
        const int category = t == 1 && head ? 1 : r.pick({{2, 70}, {3, 10}, {4, 10}, {5, 5}, {6, 5}});
        Row row = schoolRow(sy);
        row.add("TchCd", s.code.substr(5) + digits(t, 3) + "T").add("SlNo", t)
            .add("TchName", "Teacher " + digits(t, 2) + " " + s.village);
        // the sex: first whether it is recorded, then, where it is, which
        const bool unrecorded = r.pick({{1, 55}, {2, 43}, {9, 1}, {-1, 1}}) == -1;
        row.add("Sex", unrecorded ? db::Value() : db::Value(r.pick({{1, 56}, {2, 44}})));
        if (!unrecorded) ++sy.teachersBySex[row.at("Sex").toInt() == 1 ? 0 : 1];
        row.add("Caste", r.pick({{1, 50}, {2, 18}, {3, 9}, {4, 23}}));
        row.add("Category", category).add("YOJ", r.range(1980, 2012)).add("DOB", birthDate(s.code, t));
        row.add("Qual_Acad", r.range(1, 7));
        row.add("Qual_Prof", r.pick({{1, 30}, {2, 30}, {3, 15}, {4, 10}, {5, 5}, {6, 8}, {9, 2}}));
        const int elementary = r.range(1, 3);
        const double u = taught.unit();
        const int classes = u < secondary ? 5 : u < secondary + higher ? 6 : elementary;
        row.add("Cls_Taught", classes);
        row.add("Main_Taught1", r.range(1, 12));
        // A teacher of classes XI and XII studied mathematics and English, where recorded, up to
        // class XI or XII.
        const int upTo[] = {taught.range(11, 12), taught.range(11, 12)};
        for (const auto& [column, i] : {std::pair{"Math_Upto", 0}, std::pair{"Eng_Upto", 1}}) {
            if (r.chance(0.1)) {
                row.add(column, db::Value());
                continue;
            }
            const int studied = r.range(5, 10);
            row.add(column, classes == 6 ? upTo[i] : studied);
        }
        row.add("Trn_BRC", r.range(0, 10));
        row.add("Trn_CRC", r.range(0, 10));
        row.add("Trn_DIET", r.range(0, 5));
        row.add("Trn_Other", r.range(0, 5));
        row.add("NonTch_Ass", r.range(0, 20)).add("Checkbit", 0).add(moreOfTeacher(s.code, sy.year, t, category));
        insert("KARVO_Teacher", row);
    }
}

// ---------------------------------------------------------------- incentives, meals, working days

// The incentives the school's pupils of classes lo to hi receive, in the one-row form and the
// school's totals alike; government and aided schools only, and only where the stage has pupils.
void Generator::writeIncentives(const SchoolYear& sy, const char* table, int lo, int hi) {
    if (sy.mgt > 4) return;
    const IncentiveShares shares = incentiveShares(o_.seed, sy);
    std::array<int, 2> pupils{};
    for (int c = lo; c <= hi; ++c)
        for (int x = 0; x < 2; ++x) pupils[static_cast<size_t>(x)] += sy.enr[c][x];
    if (pupils[0] + pupils[1] == 0) return;
    Row row = schoolRow(sy);
    for (int item = 0; item < 5; ++item)
        for (int x = 0; x < 2; ++x)
            row.add(std::string(kIncentive[item]) + (x ? "_G" : "_B"),
                    scaled(pupils[static_cast<size_t>(x)], shares.of(item, x), sy.s->code + sy.year + kIncentive[item]));
    insert(table, row);
}

// The incentives by class and sex in the item form: one row per kind (1 free textbooks,
// 2 stationery, 3 uniforms, 4 attendance scholarships, 5 others), at the shares of the one-row form,
// the secondary and higher secondary classes' too (no draws).
void Generator::writeIncentives09(const SchoolYear& sy) {
    if (sy.mgt > 4) return;
    const IncentiveShares shares = incentiveShares(o_.seed, sy);
    for (int item = 0; item < 5; ++item) {
        Row row = schoolRow(sy);
        row.add("ItemIdGroup", 1).add("ItemId", item + 1);
        for (int c = 1; c <= 12; ++c)
            for (int x = 0; x < 2; ++x)
                row.add(cls(c) + "_" + sexLetter(x),
                        scaled(sy.enr[c][x], shares.of(item, x), sy.s->code + sy.year + kIncentive[item] + cls(c)));
        insert("KARVO_Incentives09", row);
    }
}

void Generator::writeMDM(const SchoolYear& sy, const Services& v) {
    insert("KARVO_MDM", schoolRow(sy).add("Mdm_Status", v.meals).add("KitShed", v.kitShed).add("MealsDays", v.mealsDays));
}

// With the 2012 form's bank account of the school management committee, where the school has one
// (on the table's own stream).
void Generator::writeRTEInfo(const SchoolYear& sy, const Services& v) {
    Row row = schoolRow(sy);
    row.add("WorkDays_Pr", v.workDaysPr).add("WorkDays_Upr", v.workDaysUpr).add("Cce_YN", v.cce);
    if (sy.g12) {
        const bool account = streamOf("KARVO_RTEInfo", sy).chance(0.8);
        const bool committee = !sy.smc.isNull() && sy.smc.toInt() == 1;
        row.add("SMCBANKAC_YN", committee ? db::Value(account ? 1 : 2) : db::Value());
    }
    insert("KARVO_RTEInfo", row);
}

// ---------------------------------------------------------------- enrolment

void Generator::writeTotEnrolment(const SchoolYear& sy) {
    Row tot = schoolRow(sy);
    for (int c = 1; c <= 12; ++c) tot.add(cls(c) + "_TotB", sy.enr[c][0]).add(cls(c) + "_TotG", sy.enr[c][1]);
    insert("KARVO_TotEnrolment", tot);
}

void Generator::writeEnrolment(const SchoolYear& sy, Rng& r) {
    Row e = schoolRow(sy);
    for (int c = 1; c <= 8; ++c)
        for (int g = 0; g < 4; ++g)
            for (int x = 0; x < 2; ++x) e.count(cls(c) + "_" + kGroupLetter[g] + sexLetter(x), sy.byGroup[g][c][x], r);
    insert("KARVO_Enrolment", e);
}

std::array<std::array<int, 2>, 5> Generator::prePrimary(const SchoolYear& sy) const {
    Rng k = streamOf("pre-primary", sy);
    const int pupils = static_cast<int>(sy.master.at("PPStudent").toInt());
    const int boys = pupils * k.range(44, 56) / 100;
    std::array<std::array<int, 2>, 5> out{};
    for (int x = 0; x < 2; ++x) {
        const int n = x ? pupils - boys : boys;
        const auto parts = split(n);
        for (int g = 0; g < 4; ++g) out[static_cast<size_t>(g)][static_cast<size_t>(x)] = parts[static_cast<size_t>(g)];
        out[4][static_cast<size_t>(x)] = n * 8 / 100;
    }
    return out;
}

void Generator::writeEnrolment09(const SchoolYear& sy, Rng& r) {
    const auto pp = prePrimary(sy);
    for (int g = 0; g < 4; ++g) {
        Row e = schoolRow(sy);
        e.add("ItemIdGroup", 1).add("CasteId", g + 1);
        for (int c = 1; c <= 12; ++c)
            for (int x = 0; x < 2; ++x) e.count(cls(c) + (x ? "_G" : "_B"), sy.byGroup[g][c][x], r);
        e.add("CPP_B", pp[static_cast<size_t>(g)][0]).add("CPP_G", pp[static_cast<size_t>(g)][1]);
        insert("KARVO_Enrolment09", e);
    }
    Row muslim = schoolRow(sy);  // counted inside the total
    muslim.add("ItemIdGroup", 2).add("CasteId", 5);
    for (int c = 1; c <= 12; ++c)
        for (int x = 0; x < 2; ++x) muslim.add(cls(c) + (x ? "_G" : "_B"), sy.enr[c][x] * 8 / 100);
    muslim.add("CPP_B", pp[4][0]).add("CPP_G", pp[4][1]);
    insert("KARVO_Enrolment09", muslim);
    writeSections(sy);
}

// Item group 0: the sections of each class in the boys' columns (the girls' hold 0), forty
// pupils a section; some schools split a class of more than thirty. The pre-primary class is
// one section where the school has pre-primary pupils. On the table's own stream.
void Generator::writeSections(const SchoolYear& sy) {
    Rng k = streamOf("KARVO_Enrolment09", sy);
    Row row = schoolRow(sy);
    row.add("ItemIdGroup", 0).add("CasteId", 0);
    for (int c = 1; c <= 12; ++c) {
        const int n = sy.enr[c][0] + sy.enr[c][1];
        const bool split = k.chance(0.2);  // drawn for every class
        row.add(cls(c) + "_B", n == 0 ? 0 : (n + 39) / 40 + (split && n > 30 && n <= 40 ? 1 : 0)).add(cls(c) + "_G", 0);
    }
    // the columns in the order of the other rows of the table, which share their statements
    row.add("CPP_B", sy.master.at("PPStudent").toInt() > 0 ? 1 : 0).add("CPP_G", 0);
    insert("KARVO_Enrolment09", row);
}

// The older form's second table, of every school: classes 9 to 12 by social group, the minority
// pupils of every class (counted within the groups, as many as the 2009 form's Muslim pupils) and
// the pre-primary pupils by group.
void Generator::writeEnrolment912(const SchoolYear& sy) {
    Row e = schoolRow(sy);
    for (int c = 9; c <= 12; ++c)
        for (int g = 0; g < 4; ++g)
            for (int x = 0; x < 2; ++x) e.add(cls(c) + kGroupLetter[g] + sexLetter(x), sy.byGroup[g][c][x]);
    for (int c = 1; c <= 12; ++c)
        for (int x = 0; x < 2; ++x) e.add(cls(c) + "M" + sexLetter(x), sy.enr[c][x] * 8 / 100);
    const auto pp = prePrimary(sy);
    for (int g = 0; g < 5; ++g)
        for (int x = 0; x < 2; ++x)
            e.add(std::string("CPP") + (g < 4 ? kGroupLetter[g] : "M") + sexLetter(x),
                  pp[static_cast<size_t>(g)][static_cast<size_t>(x)]);
    insert("KARVO_Enrolment912", e);
}

// Enrolment by medium of instruction; a few schools teach in two media, and data entry leaves a
// row with medium 0 now and then: in a school of one medium it holds the class I pupils, entered
// under no medium (what the medium grid is there to correct), in a school of two media nothing.
void Generator::writeEnrMedInstr(SchoolYear& sy, Rng& r) {
    const School& s = *sy.s;
    const bool two = sy.twoMedia = r.chance(0.08);
    std::vector<Row> rows;
    for (int m = 0; m < (two ? 2 : 1); ++m) {
        Row row = schoolRow(sy);
        row.add("Medium", m == 0 ? s.medium : 19 + (s.medium == 19 ? 1 : 0)).add("SeqNo", m + 1);
        for (int c = 1; c <= (sy.g09 ? 12 : 8); ++c)
            for (int x = 0; x < 2; ++x) row.add(cls(c) + (x ? "_G" : "_B"), sy.mediumShare(c, x, m));
        rows.push_back(std::move(row));
    }
    if (r.chance(0.01)) {
        Row row = schoolRow(sy);
        row.add("Medium", 0).add("SeqNo", two ? 3 : 2);
        for (int c = 1; c <= 8; ++c)
            for (const char* x : {"_B", "_G"}) {
                const std::string col = cls(c) + x;
                if (c == 1 && !two) {
                    row.add(col, rows.front().at(col));
                    rows.front().at(col) = db::Value(0);
                } else {
                    row.add(col, 0);
                }
            }
        rows.push_back(std::move(row));
    }
    for (const Row& row : rows) insert("KARVO_EnrMedInstr", row);
}

void Generator::writeNewAdd(const SchoolYear& sy) {
    Row na = schoolRow(sy);
    for (int c = 1; c <= 8; ++c)
        for (int x = 0; x < 2; ++x)
            na.add(cls(c) + "_CurNew" + sexLetter(x), c == sy.lo ? sy.enr[c][x] * 9 / 10 : sy.enr[c][x] / 40);
    insert("KARVO_NewAdd", na);
}

// Pupils by single age: most of class c are c + 5 years old.
void Generator::writeEnrAgeByCaste(const SchoolYear& sy) {
    std::map<int, Row> ages;
    for (int c = 1; c <= 12; ++c)
        for (int x = 0; x < 2; ++x) {
            const auto parts = byAge(sy.enr[c][x]);
            for (int k = 0; k < 4; ++k) {
                const int age = c + 4 + k;
                auto it = ages.find(age);
                if (it == ages.end()) {
                    Row row = schoolRow(sy);
                    row.add("AgeId", age).add("CasteId", 0);
                    for (int j = 1; j <= 12; ++j) row.add(cls(j) + "B", 0).add(cls(j) + "G", 0);
                    it = ages.emplace(age, std::move(row)).first;
                }
                db::Value& v = it->second.at(cls(c) + sexLetter(x));
                v = db::Value(v.toInt() + parts[static_cast<size_t>(k)]);
            }
        }
    for (auto& [age, row] : ages) insert("KARVO_EnrAgeByCaste", row);
}

// The older form by age: the column of class c and age a is "C<c>_<a><sex>"; ages below five
// count as L5, above sixteen as M16.
void Generator::writeEnrolAge(const SchoolYear& sy) {
    Row row = schoolRow(sy);
    std::map<std::string, int> n;
    for (int c = 1; c <= 8; ++c)
        for (int x = 0; x < 2; ++x) {
            const auto parts = byAge(sy.enr[c][x]);
            for (int k = 0; k < 4; ++k) {
                const int age = c + 4 + k;
                const std::string a = age < 5 ? "L5" : age > 16 ? "M16" : std::to_string(age);
                n[cls(c) + "_" + a + sexLetter(x)] += parts[static_cast<size_t>(k)];
            }
        }
    // every column of the form, 0 where no pupil is of that age
    for (const auto& c : table("KARVO_EnrolAge")->columns)
        if (c.name != "SchCd" && c.name != "Ac_Year") row.add(c.name, n.count(c.name) ? n[c.name] : 0);
    insert("KARVO_EnrolAge", row);
}

void Generator::writeEnrolAge912(const SchoolYear& sy) {
    Row row = schoolRow(sy);
    for (int c = 9; c <= 12; ++c)
        for (int x = 0; x < 2; ++x) {
            const auto parts = byAge(sy.enr[c][x]);
            for (int k = 0; k < 4; ++k)
                row.add(cls(c) + "_" + std::to_string(c + 4 + k) + sexLetter(x), parts[static_cast<size_t>(k)]);
        }
    insert("KARVO_EnrolAge912", row);
}

// Classes 9 to 12 by medium in the older companion table, split as the medium table splits them.
void Generator::writeEnrMedInstr912(const SchoolYear& sy) {
    const School& s = *sy.s;
    for (int m = 0; m < (sy.twoMedia ? 2 : 1); ++m) {
        Row row = schoolRow(sy);
        row.add("Medium", m == 0 ? s.medium : 19 + (s.medium == 19 ? 1 : 0)).add("SeqNo", m + 1);
        for (int c = 9; c <= 12; ++c)
            for (int x = 0; x < 2; ++x) row.add(cls(c) + (x ? "_G" : "_B"), sy.mediumShare(c, x, m));
        insert("KARVO_EnrMedInstr912", row);
    }
}

// The 2012 form's enrolment by medium and social group: group 1 the four social groups, group 2
// the Muslim pupils out of the total, each split over the media as the medium table splits them.
void Generator::writeEnrByCasteMedium(const SchoolYear& sy) {
    const School& s = *sy.s;
    for (int m = 0; m < (sy.twoMedia ? 2 : 1); ++m)
        for (int caste = 1; caste <= 5; ++caste) {
            Row row = schoolRow(sy);
            row.add("MediumId", m == 0 ? s.medium : 19 + (s.medium == 19 ? 1 : 0))
                .add("CasteIdGroup", caste == 5 ? 2 : 1)
                .add("CasteId", caste);
            for (int c = 1; c <= 12; ++c)
                for (int x = 0; x < 2; ++x) {
                    const int n = caste == 5 ? sy.enr[c][x] * 8 / 100 : sy.byGroup[caste - 1][c][x];
                    row.add(cls(c) + (x ? "_G" : "_B"), !sy.twoMedia ? n : m == 0 ? n - n / 4 : n / 4);
                }
            insert("KARVO_EnrByCasteMedium", row);
        }
}

// The school's pupils, teachers (and those of them whose sex is recorded) and classrooms under its
// category, management and area codes as recorded (an area not recorded as 9): what the statistics
// office supplies for the report of schools above sixty pupils a teacher, which no builder fills.
// The figures above alone, no draws.
void Generator::writeEnrByMcrScr(const SchoolYear& sy) {
    int boys = 0, girls = 0;
    for (int c = 1; c <= 12; ++c) {
        boys += sy.enr[c][0];
        girls += sy.enr[c][1];
    }
    insert("KARVO_R_EnrByMCR_Scr", Row()
                                       .add("SCHCD", sy.s->code)
                                       .add("SCHCAT", sy.cat)
                                       .add("SCHMGT", sy.mgt)
                                       .add("RURURB", sy.s->rur < 0 ? 9 : sy.s->rur)
                                       .add("TOT_ENR", sy.total)
                                       .add("TOT_TCH", sy.teachers)
                                       .add("AC_YEAR", sy.year)
                                       .add("TOT_CLS", sy.rooms)
                                       .add("ENR_B", boys)
                                       .add("ENR_G", girls)
                                       .add("TCH_M", sy.teachersBySex[0])
                                       .add("TCH_F", sy.teachersBySex[1]));
}

// ---------------------------------------------------------------- repeaters and examinations

static int repeatersOf(int enrolled) { return enrolled / 30; }

// Repeaters of a class by reason: failed, long absence, re-admitted.
static std::array<int, 3> byReason(int n) { return {n - n / 3, n / 6, n / 3 - n / 6}; }

std::array<std::array<std::array<int, 3>, 2>, 13> Generator::byReasons(
    const std::string& table, const SchoolYear& sy, const std::function<int(int, int)>& repeaters) const {
    Rng k = streamOf(table, sy);
    std::array<std::array<std::array<int, 3>, 2>, 13> out{};
    for (size_t c = 1; c <= 12; ++c)
        for (size_t x = 0; x < 2; ++x) {
            auto& n = out[c][x];
            n = byReason(repeaters(static_cast<int>(c), static_cast<int>(x)));
            std::array<int, 3> moved{};  // of the failed: none, away for long, re-admitted
            for (int i = 0; i < n[0]; ++i) ++moved[static_cast<size_t>(k.pick({{0, 70}, {1, 20}, {2, 10}}))];
            n[0] -= moved[1] + moved[2];
            n[1] += moved[1];
            n[2] += moved[2];
        }
    return out;
}

void Generator::writeRepeaters(const SchoolYear& sy) {
    const auto reasons = byReasons("KARVO_Repeaters", sy, [&](int c, int x) { return repeatersOf(sy.enr[c][x]); });
    Row rp = schoolRow(sy);
    for (int reason = 0; reason < 3; ++reason) {
        const char* what[] = {"Fail", "Abs", "Read"};
        for (int c = 1; c <= 8; ++c)
            for (int x = 0; x < 2; ++x)
                rp.add(cls(c) + "_" + what[reason] + sexLetter(x), reasons[c][x][static_cast<size_t>(reason)]);
    }
    rp.add("Checkbit", 0);
    insert("KARVO_Repeaters", rp);
}

// The older companion: classes 9 to 12 by reason, and the scheduled caste and tribe repeaters
// of every class, at the rate of the older repeater form.
void Generator::writeRepeaters912(const SchoolYear& sy) {
    const auto reasons = byReasons("KARVO_Repeaters912", sy, [&](int c, int x) { return repeatersOf(sy.enr[c][x]); });
    Row rp = schoolRow(sy);
    for (int c = 9; c <= 12; ++c)
        for (const char* what : {"FAIL", "ABS", "READ"})
            for (int x = 0; x < 2; ++x) {
                const int reason = what[0] == 'F' ? 0 : what[0] == 'A' ? 1 : 2;
                rp.add(cls(c) + sexLetter(x) + what, reasons[c][x][static_cast<size_t>(reason)]);
            }
    for (int c = 1; c <= 12; ++c)
        for (int x = 0; x < 2; ++x)
            for (int g : {1, 2}) rp.add(cls(c) + sexLetter(x) + (g == 1 ? "SC" : "ST"), repeatersOf(sy.byGroup[g][c][x]));
    insert("KARVO_Repeaters912", rp);
}

// The item form's repeaters by social group (about six in a hundred pupils), then the same
// repeaters by reason (failed, long absence, re-admitted). About one school in forty reports a
// reason count that does not add up to its caste count, as real returns do; the consistency
// report marks those.
void Generator::writeRepeaters09(SchoolYear& sy) {
    const School& s = *sy.s;
    for (int g = 0; g < 4; ++g) {
        Row rp = schoolRow(sy);
        rp.add("ItemIdGroup", 1).add("ItemId", g + 1);
        for (int c = 1; c <= 12; ++c)
            for (int x = 0; x < 2; ++x) {
                sy.rep09[g][c][x] = scaled(sy.byGroup[g][c][x], 6, s.code + sy.year + std::to_string(g * 100 + c * 2 + x));
                rp.add(cls(c) + (x ? "_G" : "_B"), sy.rep09[g][c][x]);
            }
        insert("KARVO_Repeaters09", rp);
    }
    const bool mismatch = stableHash(s.code + sy.year + "mismatch") % 40 == 0;
    const auto reasons = byReasons("KARVO_Repeaters09", sy, [&](int c, int x) {
        return sy.rep09[0][c][x] + sy.rep09[1][c][x] + sy.rep09[2][c][x] + sy.rep09[3][c][x];
    });
    for (int reason = 1; reason <= 3; ++reason) {
        Row rr = schoolRow(sy);
        rr.add("ItemIdGroup", 3).add("ItemId", reason);
        for (int c = 1; c <= 12; ++c)
            for (int x = 0; x < 2; ++x) {
                int n = reasons[c][x][static_cast<size_t>(reason - 1)];
                if (mismatch && reason == 1 && c == 3 && x == 0) ++n;
                rr.add(cls(c) + (x ? "_G" : "_B"), n);
            }
        insert("KARVO_Repeaters09", rr);
    }
}

// An examination of pupils of a class: of the enrolled, 1 in 25 does not appear, nine in ten (four
// in five at the secondary stages) of those who appear pass, and 2 in 5 (1 in 3) of those who
// pass do so with more than 60 per cent.
struct Exam {
    int enrol, appear, pass, m60;
};
static Exam examOf(int enrol, bool secondary = false) {
    const int appear = enrol - enrol / 25, pass = secondary ? appear * 4 / 5 : appear * 9 / 10;
    return {enrol, appear, pass, secondary ? pass / 3 : pass * 2 / 5};
}

void Generator::writeExamResult(const SchoolYear& sy) {
    const auto& enr = sy.enr;
    if (enr[5][0] + enr[5][1] + enr[7][0] + enr[7][1] == 0) return;
    Row ex = schoolRow(sy);
    for (int c : {5, 7})
        for (int x = 0; x < 2; ++x) {
            const std::string p = cls(c) + "_", sx = sexLetter(x);
            const Exam e = examOf(enr[c][x]);
            ex.add(p + "Enrol" + sx, e.enrol).add(p + "Appear" + sx, e.appear).add(p + "Pass" + sx, e.pass)
                .add(p + "M60" + sx, e.m60);
        }
    insert("KARVO_ExamResult", ex);
}

// The older companion: the scheduled caste and tribe pupils of classes 5 and 7, and all pupils
// of the secondary (10) and higher secondary (12) examinations.
void Generator::writeExamResult912(const SchoolYear& sy) {
    const auto& enr = sy.enr;
    int candidates = 0;
    for (int c : {5, 7, 10, 12}) candidates += enr[c][0] + enr[c][1];
    if (candidates == 0) return;
    Row ex = schoolRow(sy);
    for (const char* c : {"5", "7"})
        for (int g : {1, 2})
            for (int what = 0; what < 4; ++what)
                for (int x = 0; x < 2; ++x) {
                    const char* names[] = {"Enrol", "Appear", "TPassed", "PassM60"};
                    const Exam e = examOf(sy.byGroup[g][std::stoi(c)][x]);
                    const int v[] = {e.enrol, e.appear, e.pass, e.m60};
                    ex.add(std::string(names[what]) + (g == 1 ? "SC" : "ST") + c + sexLetter(x), v[what]);
                }
    for (const char* c : {"10", "12"})
        for (int what = 0; what < 4; ++what)
            for (int x = 0; x < 2; ++x) {
                const char* names[] = {"Enrol", "Appear", "TPassed", "PassM60"};
                const Exam e = examOf(enr[std::stoi(c)][x], true);
                const int v[] = {e.enrol, e.appear, e.pass, e.m60};
                ex.add(std::string(names[what]) + c + sexLetter(x), v[what]);
            }
    insert("KARVO_ExamResult912", ex);
}

// The item form's examination results (1 enrolled, 2 appeared, 3 passed, 4 passed with more than
// 60 per cent) of classes 5 and 8 by social group, and of classes 10 and 12 for the general group.
void Generator::writeExamination09(const SchoolYear& sy) {
    const auto& enr = sy.enr;
    if (enr[5][0] + enr[5][1] + enr[8][0] + enr[8][1] + enr[10][0] + enr[10][1] + enr[12][0] + enr[12][1] == 0) return;
    for (int item = 1; item <= 4; ++item) {
        Row ex = schoolRow(sy);
        ex.add("ItemId", item);
        auto value = [item](const Exam& e) { return item == 1 ? e.enrol : item == 2 ? e.appear : item == 3 ? e.pass : e.m60; };
        for (int c : {5, 8})
            for (int x = 0; x < 2; ++x) {
                const char* names[] = {"Gen", "SC", "ST", "OBC", "Min"};
                for (int g = 0; g < 5; ++g)
                    ex.add(cls(c) + (x ? "G_" : "B_") + names[g],
                           value(examOf(g < 4 ? sy.byGroup[g][c][x] : enr[c][x] * 8 / 100)));
            }
        for (int c : {10, 12})  // the general group only
            for (int x = 0; x < 2; ++x) ex.add(cls(c) + (x ? "G_GEN" : "B_GEN"), value(examOf(sy.byGroup[0][c][x], true)));
        insert("KARVO_Examination09", ex);
    }
}

// ---------------------------------------------------------------- children with special needs

// About one pupil in a hundred has a disability; each such child's kind (the ten kinds of the
// item form: blindness, low vision, hearing, speech, locomotor, mental retardation, learning
// disability, cerebral palsy, autism, multiple) drawn on a stream of the school and year.
std::array<ByClass, 10> Generator::disabled(const SchoolYear& sy) const {
    Rng r(o_.seed, 0x60 + static_cast<std::uint64_t>(sy.y), static_cast<std::uint64_t>(sy.index));
    std::array<ByClass, 10> kinds{};
    for (int c = 1; c <= 12; ++c)
        for (int x = 0; x < 2; ++x) {
            const int n = (sy.enr[c][x] * r.range(0, 24) + r.range(0, 999)) / 1000;
            for (int i = 0; i < n; ++i) {
                const int kind = r.pick({{0, 10}, {1, 8}, {2, 14}, {3, 10}, {4, 22}, {5, 12}, {6, 10}, {7, 4}, {8, 3}, {9, 7}});
                ++kinds[static_cast<size_t>(kind)][c][x];
            }
        }
    return kinds;
}

void Generator::writeDisability09(const SchoolYear& sy) {
    const auto kinds = disabled(sy);
    for (int k = 0; k < 10; ++k) {
        int any = 0;
        for (int c = 1; c <= 12; ++c) any += kinds[k][c][0] + kinds[k][c][1];
        if (any == 0) continue;
        Row row = schoolRow(sy);
        row.add("Disability_Type", k + 1);
        for (int c = 1; c <= 12; ++c)
            for (int x = 0; x < 2; ++x) row.add(cls(c) + (x ? "_G" : "_B"), kinds[k][c][x]);
        insert("KARVO_Disability09", row);
    }
}

// The older form's kinds, each the sum of the item form's kinds it covers: blind (blindness and
// low vision), deaf, dumb (speech), orthopaedic (locomotor), mental (mental retardation, learning
// disability, autism) and other (cerebral palsy); multiple disabilities go to the companion table.
void Generator::writeDisability(const SchoolYear& sy) {
    const auto kinds = disabled(sy);
    const std::pair<const char*, std::vector<int>> older[] = {{"Blind", {0, 1}}, {"Deaf", {2}},  {"Dumb", {3}},
                                                              {"Ortho", {4}},    {"Mental", {5, 6, 8}}, {"Oth", {7}}};
    Row row = schoolRow(sy);
    for (int c = 1; c <= 8; ++c)
        for (const auto& [name, covers] : older)
            for (int x = 0; x < 2; ++x) {
                int n = 0;
                for (int k : covers) n += kinds[static_cast<size_t>(k)][c][x];
                row.add(cls(c) + "_" + name + sexLetter(x), n);
            }
    insert("KARVO_Disability", row);
}

void Generator::writeDisability912(const SchoolYear& sy) {
    const auto kinds = disabled(sy);
    Row row = schoolRow(sy);
    for (int c = 1; c <= 8; ++c)
        for (int x = 0; x < 2; ++x) row.add(cls(c) + "Multi" + sexLetter(x), kinds[9][c][x]);
    insert("KARVO_Disability912", row);
}

// ---------------------------------------------------------------- attendance and facilities

// Attendance by class and sex: group 0 the pupils who attended through the year (item 1) beside
// the enrolment (item 2), group 2 the average daily attendance (item 6) beside the enrolment
// (item 7). The school's rates drawn on a stream of its own.
void Generator::writeAttendance09(const SchoolYear& sy) {
    Rng r(o_.seed, 0x70 + static_cast<std::uint64_t>(sy.y), static_cast<std::uint64_t>(sy.index));
    const int annual = r.range(82, 97), daily = r.range(72, 94);
    const std::tuple<int, int, int> items[] = {{0, 1, annual}, {0, 2, 100}, {2, 6, daily}, {2, 7, 100}};
    for (const auto& [group, item, percent] : items) {
        Row row = schoolRow(sy);
        row.add("ItemIdGroup", group).add("CasteId", item);
        for (int c = 1; c <= 12; ++c)
            for (int x = 0; x < 2; ++x)
                row.add(cls(c) + (x ? "_G" : "_B"),
                        percent == 100 ? sy.enr[c][x] : scaled(sy.enr[c][x], percent, sy.s->code + sy.year + cls(c) + std::to_string(item)));
        insert("KARVO_Attendance09", row);
    }
}

// The 2012 form's rooms (group 1), laboratories (group 2) and equipment (group 3): for each item
// whether the school has it (1 yes, 2 no, 0 not applicable: laboratories in a school without
// secondary classes) and, where it has it, whether it is in use (1 yes, 2 no; 0 otherwise).
void Generator::writeFacilities(const SchoolYear& sy) {
    Rng r(o_.seed, 0x80, static_cast<std::uint64_t>(sy.index));
    const bool secondary = sy.hi >= 9;
    const int equipped = r.range(10, 70);  // how well the school is equipped, in percent
    for (int group = 1; group <= 3; ++group) {
        const auto& items = facilityItems(group);
        for (size_t i = 0; i < items.size(); ++i) {
            const int has = r.range(0, 99) < equipped ? 1 : 2, working = r.chance(0.85) ? 1 : 2;
            const int value = group == 2 && !secondary ? 0 : has;
            insert("KARVO_Facilities", schoolRow(sy)
                                           .add("ItemIdGroup", group)
                                           .add("ItemId", static_cast<int>(i) + 1)
                                           .add("ItemValue", value)
                                           .add("ItemValue1", value == 1 ? working : 0));
        }
    }
}

// The 2012 form's management and development committee of a school with secondary classes:
// whether it has one; its members by group and sex (parents, local body, the education and
// audit departments, subject experts, teachers, the assistant head, the head and the
// chairperson), their totals and the women among them, its meetings, its development plan, its
// bank account and its building and academic committees, and whether the elementary classes'
// committee is the same one; then the school's parent-teacher association and the working days
// and continuous evaluation of its secondary and higher secondary classes. Drawn on a stream of
// its own (every value drawn whether it is used or not), so that every other figure keeps its
// value.
void Generator::writeSmdc(const SchoolYear& sy) {
    if (sy.hi < 9) return;
    const School& s = *sy.s;
    Rng r(o_.seed, 0x90, static_cast<std::uint64_t>(sy.index));
    std::map<std::string, db::Value> v;
    const bool has = r.chance(0.8);
    v["SMDC_YN"] = has ? 1 : 2;
    struct Group {
        const char* name;
        int lo, hi;
    };
    static const Group groups[] = {{"PARENTS", 2, 5}, {"LOCAL", 0, 2}, {"EBMC", 0, 2}, {"SCST", 0, 2},
                                   {"DEO", 0, 1},     {"AAD", 0, 1},   {"SUBEXP", 0, 2}, {"TCH", 1, 2},
                                   {"AHM", 0, 1}};
    std::int64_t men = 0, women = 0;
    for (const Group& g : groups) {
        const int m = r.range(g.lo, g.hi), f = r.range(g.lo, g.hi);
        if (!has) continue;
        v[std::string(g.name) + "_M"] = m;
        v[std::string(g.name) + "_F"] = f;
        men += m;
        women += f;
    }
    // One head and one chairperson, a woman or a man.
    for (const char* one : {"HM", "CP"}) {
        const bool woman = r.chance(0.3);
        if (!has) continue;
        v[std::string(one) + "_M"] = woman ? 0 : 1;
        v[std::string(one) + "_F"] = woman ? 1 : 0;
        (woman ? women : men) += 1;
    }
    const int meetings = r.range(1, 12), plan = r.pick({{1, 70}, {2, 30}}), account = r.pick({{1, 75}, {2, 25}});
    static const std::pair<const char*, const char*> banks[] = {
        {"State Bank", "STBK"}, {"Gramin Bank", "GRBK"}, {"Cooperative Bank", "COBK"}, {"Union Bank", "UNBK"}};
    const auto& bank = banks[static_cast<size_t>(r.range(0, 3))];
    const int accountNo = r.range(0, 99999999), branchNo = r.range(0, 999999);
    const int building = r.pick({{1, 60}, {2, 40}}), academic = r.pick({{1, 55}, {2, 45}});
    const int same = r.pick({{1, 40}, {2, 60}});
    if (has) {
        v["TOT_M"] = men;
        v["TOT_F"] = women;
        v["WOMEN_M"] = women;
        v["SMDCMEETING"] = meetings;
        v["Meetings"] = meetings;
        v["SIP_YN"] = plan;
        v["BANKAC_YN"] = account;
        if (account == 1) {
            v["BANKNAME"] = bank.first;
            v["BANKBRANCH"] = blocks_[static_cast<size_t>(s.block)].name;
            v["BANKACNO"] = "30" + digits(accountNo, 8);
            v["ACNAME"] = "SMDC " + s.name;
            v["IFSC"] = std::string(bank.second) + "0" + digits(branchNo, 6);
        }
        v["SBC_YN"] = building;
        v["AC_YN"] = academic;
        if (sy.lo <= 8) v["SMCSMDC1_YN"] = same;
    }
    const int pta = r.pick({{1, 70}, {2, 30}}), ptaMeetings = r.range(1, 8);
    v["PTA_YN"] = pta;
    if (pta == 1) v["PTAMEETING"] = ptaMeetings;
    const int days = r.range(200, 240), higherDays = std::clamp(days + r.range(-10, 10), 180, 240);
    const int cce = r.pick({{1, 60}, {2, 40}}), higherCce = r.pick({{1, 50}, {2, 50}});
    v["WORKDAYS_SEC"] = days;
    v["CCESEC_YN"] = cce;
    if (sy.hi >= 11) {
        v["WORKDAYS_HSEC"] = higherDays;
        v["CCEHSEC_YN"] = higherCce;
    }
    // Every column in every row, so that the rows share one INSERT.
    Row row = schoolRow(sy);
    row.add("Meetings", v["Meetings"]);
    for (const std::string& c : raw::smdc().columns) row.add(c, v[c]);
    insert("KARVO_SMDC", row);
}

// The older family's record of the school in the years before the item forms, compiled in its
// time (ChkBit 1).
void Generator::writeOlderMaster(const SchoolYear& sy) {
    insert("Tavo2k_Master", Row().add("SchCode", sy.s->code).add("Ac_Year", sy.year).add("ChkBit", 1));
}

}  // namespace tavo::census::demo
