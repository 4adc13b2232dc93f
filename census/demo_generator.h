#pragma once
// The demo census generator's insides, shared by its three sources: demo.cpp (places, batching,
// the run), demo_school.cpp (the tables of one school in one year) and demo_year.cpp (the tables
// of a place in one year). Each census table has one writer.
//
// Every figure is drawn from a random stream fixed by the seed. A table added later draws on a
// stream of its own (seeded by the seed, a tag and the school or year), so the rows of the
// tables before it keep their values.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "census/demo.h"
#include "platform/db/value.h"

namespace tavo::census::demo {

// FNV-1a: a hash that is the same on every run and platform, for figures that must not draw on
// a random stream (drawing would shift every figure written after them).
std::uint32_t stableHash(const std::string& key);
// A fixed 64-bit number for a code, to seed the values drawn apart from a school's others.
std::uint64_t codeHash(const std::string& code);
// n * percent / 100, rounded up or down by a fraction that depends on the key alone.
int scaled(int n, int percent, const std::string& key);
std::string digits(int v, int width);
std::uint64_t mix(std::uint64_t x);
// The items of the facility rows of a group: 1 rooms, 2 laboratories, 3 equipment (the entity
// lists 30, 31 and 32 hold the same items under the same numbers).
const std::vector<const char*>& facilityItems(int group);
// The phase group of every school and district: the one data entry gives a school it copies.
constexpr int kSchoolPhase = 3;

// splitmix64: small, fast and the same on every platform and library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(mix(seed)) {}
    Rng(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0)
        : s_(mix(mix(mix(seed) ^ a) ^ (b * 0x632BE59BD9B4E019ull))) {}
    std::uint64_t next() { return s_ = mix(s_); }
    int range(int lo, int hi) {
        if (hi <= lo) return lo;
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    bool chance(double p) { return unit() < p; }
    // A value chosen by weight from (value, weight) pairs.
    int pick(std::initializer_list<std::pair<int, int>> table);
    // About n, give or take the fraction f.
    int around(double n, double f);

private:
    std::uint64_t s_;
};

// A row under construction: column names and values side by side.
struct Row {
    Row();
    std::vector<std::string> names;
    db::Values values;
    Row& add(const std::string& n, db::Value v);
    Row& add(const Row& more);
    // A count that data entry now and then left empty where it had nothing to enter.
    Row& count(const std::string& n, int v, Rng& r);
    // The value of a column already added.
    db::Value& at(const std::string& n);
    const db::Value& at(const std::string& n) const;
};

struct School {
    std::string code, name, cluster, village, district;
    int first = 0;                  // index of the first year with records
    int closedFrom = 99;            // index of the year from which the school is closed
    int cat = 1, mgt = 1, rur = 1;  // rur -1: not recorded (null)
    int kind = 0;                   // 0 usual, 1 single-teacher, 2 crowded
    bool noBuildingRow = false;
    int size = 25;  // pupils per class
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

struct Place {
    std::string code, name;
    int block;
};
struct VillageRow {
    std::string code, name, cluster;
    int block;
};

using ByClass = std::array<std::array<int, 2>, 13>;  // [class 1-12][boys, girls]
using ByGroup = std::array<ByClass, 4>;              // [general, SC, ST, OBC]

// What one school's record of one year holds, shared by the writers of its tables.
struct SchoolYear {
    const School* s = nullptr;
    size_t index = 0;
    int y = 0;
    std::string year;
    bool g09 = false;  // item forms with class 9-12 companions (from 2009-10)
    bool g12 = false;  // the 2012 layout (2012-13)
    bool closed = false;
    db::Value status;
    int cat = 1, mgt = 1, lo = 1, hi = 5;
    ByClass enr{};  // pupils by class and sex, none in a closed school
    int total = 0, teachers = 0, rooms = 0;
    ByGroup byGroup{};  // the pupils of each class and sex by social group
    ByGroup rep09{};    // the repeaters of each class and sex by social group (item forms)
    Row master;         // the school's master row, which the key variables repeat
    int toiletsC = 0, toiletsG = 0;  // of the building row, which the 2009 building row repeats
    bool twoMedia = false;           // taught in two media (a quarter of each class in the second)
    db::Value smc;                   // of the 2009 master row: whether the school has a management committee
    db::Value library;               // of the 2009 building row: whether the school has a library
    Row building;                    // the building row, written once the 2009 building row is drawn
    std::array<int, 2> teachersBySex{};  // the teachers whose sex is recorded: men, women
    // The pupils of class c and sex x taught in the school's medium m (0 its first, 1 its second).
    int mediumShare(int c, int x, int m) const {
        const int n = enr[static_cast<size_t>(c)][static_cast<size_t>(x)];
        return !twoMedia ? n : m == 0 ? n - n / 4 : n / 4;
    }
};

// Midday meals and the right-to-education items of an open school: whether meals are served,
// the kitchen shed, the days meals were served, the working days of the primary and upper
// primary classes the school has, and continuous evaluation. One stream of the school and year
// gives them all, in this order; the meal and the working-day tables each write their part.
struct Services {
    int meals = 0, kitShed = 0;
    db::Value mealsDays, workDaysPr, workDaysUpr;
    int cce = 0;
};

// The statements of a run, sent to the database one after the other on a thread of their own,
// in the order given, while the next rows are made. A statement that fails sets the code, and
// those after it are dropped. At most a few dozen wait, so the rows waiting stay bounded. A job
// run is handed back and destroyed (its rows freed) on the thread that gave it, at its next
// add(), so the writing thread spends its time on the statements alone.
class StatementQueue {
public:
    StatementQueue();
    ~StatementQueue();  // waits for the statements given, then ends the thread
    // Runs job after those given before it; job returns 0 or the code of its failure.
    void add(std::function<int()> job);
    // Waits until every statement given has run; 0, or the code of the first that failed.
    int drain();
    int failed() const { return rc_.load(std::memory_order_acquire); }

private:
    void work();
    static constexpr size_t kWaiting = 32;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<int()>> jobs_, done_;
    bool busy_ = false, stop_ = false;
    std::atomic<int> rc_{0};
    std::thread thread_;
};

class Generator {
public:
    Generator(db::Transaction& tr, const DemoOptions& o) : tr_(tr), o_(o) {}
    int run(DemoSummary& sum);

private:
    // The rows a maker thread made for a run of consecutive schools of one year, in the order
    // made: each row's values, and its table and column names as an index into keys.
    struct Made {
        struct Key {
            std::string table;
            std::vector<std::string> names;
        };
        std::vector<Key> keys;
        std::map<std::string, size_t> index;          // "table#columns" -> keys
        std::vector<std::pair<size_t, size_t>> rows;  // key, number of values
        db::Values values;
        void add(const std::string& table, const Row& r);
        void clear();
    };
    // A generator of one maker thread for one year: the main one's places and options, pupils'
    // sums of its own, its rows put into made_.
    struct Maker {};
    Generator(const Generator& main, Maker);
    int fail();
    int analyse();
    // The run's statements go through queue_ once it is made: every use of tr_ from then on is a
    // job of it (or comes after its drain()).
    int runRows();
    // Rows are sent in multi-row INSERTs of some thousands of values each: far fewer statements, the
    // same rows. Rows of one table always carry the same columns for a given column count.
    struct Batch {
        std::string table, head;  // "INSERT INTO t (cols) VALUES "
        size_t columns = 0, rows = 0;
        db::Values values;
    };
    static constexpr size_t kBatchValues = 2000;
    void insert(const std::string& table, const Row& r);
    Batch& batchFor(const std::string& table, const std::vector<std::string>& names);
    // The batch has one row more: sent when full.
    void added(Batch& b);
    void flush(Batch& b);
    // The schools' rows of year y, made on a few threads, and the rows made there in the order
    // of the schools, into the batches.
    static constexpr size_t kRunSchools = 64;
    int writeSchoolsOfYear(int y);
    void takeRows(Made& made);
    int flushAll();

    // Places (demo.cpp).
    void buildPlaces();
    void addVillagesWithoutSchool();
    School makeSchool(int index, const std::string& code, const std::string& village, const std::string& cluster,
                      int block);
    int writePlaces();
    void writeStatList();
    void writeDistricts();
    void writeBlocks();
    void writeClusters();
    void writeVillages();
    void writePanchayats();
    void writeSubjectsTaught();
    void writeEntityTables();
    void writeEntities();
    void writeSchools();
    void writeDistPhases();
    void writeOlderBlocks();
    void writeOlderSchools();

    // One school in one year (demo_school.cpp), in the order their draws come.
    void writeSchoolYear(size_t index, int y);
    void writeMaster(SchoolYear& sy, Rng& r);
    void writeKeyVar(const SchoolYear& sy);
    void writeMaster09(SchoolYear& sy, Rng& r);
    void writeBldEqp(SchoolYear& sy, Rng& r);
    void writeBldEqp09(SchoolYear& sy, Rng& r);
    void insertBldEqp(SchoolYear& sy);
    void writeEnrByMcrScr(const SchoolYear& sy);
    void writeTeachers(SchoolYear& sy, Rng& r);
    void writeIncentives(const SchoolYear& sy, const char* table, int lo, int hi);
    void writeMDM(const SchoolYear& sy, const Services& v);
    void writeRTEInfo(const SchoolYear& sy, const Services& v);
    void writeTotEnrolment(const SchoolYear& sy);
    void writeEnrolment(const SchoolYear& sy, Rng& r);
    void writeRepeaters(const SchoolYear& sy);
    void writeExamResult(const SchoolYear& sy);
    void writeEnrolment09(const SchoolYear& sy, Rng& r);
    void writeSections(const SchoolYear& sy);
    void writeRepeaters09(SchoolYear& sy);
    void writeExamination09(const SchoolYear& sy);
    void writeEnrolment912(const SchoolYear& sy);
    void writeEnrMedInstr(SchoolYear& sy, Rng& r);
    void writeNewAdd(const SchoolYear& sy);
    void writeEnrAgeByCaste(const SchoolYear& sy);
    // Tables added later, each on a stream of its own.
    void writeEnrolAge(const SchoolYear& sy);
    void writeEnrolAge912(const SchoolYear& sy);
    void writeDisability(const SchoolYear& sy);
    void writeDisability912(const SchoolYear& sy);
    void writeDisability09(const SchoolYear& sy);
    void writeExamResult912(const SchoolYear& sy);
    void writeRepeaters912(const SchoolYear& sy);
    void writeAttendance09(const SchoolYear& sy);
    void writeIncentives09(const SchoolYear& sy);
    void writeEnrMedInstr912(const SchoolYear& sy);
    void writeEnrByCasteMedium(const SchoolYear& sy);
    void writeFacilities(const SchoolYear& sy);
    void writeSmdc(const SchoolYear& sy);
    void writeOlderMaster(const SchoolYear& sy);
    // A stream of the school and year for the figures added later to one table, named by the table.
    Rng streamOf(const std::string& table, const SchoolYear& sy) const;
    // The pre-primary pupils of the school's master row by social group (general, SC, ST, OBC,
    // then the minority counted within them) and sex; the 2009 form and the older one's second
    // table hold the same figures.
    std::array<std::array<int, 2>, 5> prePrimary(const SchoolYear& sy) const;
    // The repeaters of each class and sex by reason (failed, long absence, re-admitted) of one
    // repeater table: those of byReason, of whom a fifth of the failed ones were in fact away for
    // long and a tenth re-admitted, drawn on the table's stream.
    std::array<std::array<std::array<int, 3>, 2>, 13> byReasons(const std::string& table, const SchoolYear& sy,
                                                                const std::function<int(int, int)>& repeaters) const;
    // The children of each class and sex with a disability, by kind (demo_school.cpp).
    std::array<ByClass, 10> disabled(const SchoolYear& sy) const;

    // A place in one year (demo_year.cpp).
    void writeYearTables(int y);
    void writeCycle(const std::string& year);
    void writePopulationAll(int y, const std::string& year);
    void writePopulation(int y, const std::string& year);
    void writeOutOfSchool(const std::string& table, const std::string& year, Rng r, double low, double high);
    void writePopDropNEnr(const std::string& year);
    void writeCompletionPopulation(int y, const std::string& year);
    void writeVilMaster(const std::string& year);

    db::Transaction& tr_;
    DemoOptions o_;
    std::atomic<int> rc_{0};  // a failed statement (set by the queue's thread)
    long long rows_ = 0;      // counted on the queue's thread; read after its drain()
    StatementQueue* queue_ = nullptr;
    int clusters_ = 0, villages_ = 0;
    std::vector<std::pair<std::string, std::string>> districts_;
    std::vector<Block> blocks_;
    std::vector<Place> clusterRows_;
    std::vector<VillageRow> villageRows_;
    // Villages that have no school, one or two a block on a stream of their own: not among
    // villageRows_, whose indices the schools and the villages' draws go by.
    std::vector<VillageRow> unschooled_;
    std::vector<std::array<long, 4>> villagePupils_;  // of the year being written, as the blocks'
    std::map<int, std::array<long, 4>> districtPupils_;  // of the year being written, by district

    std::vector<School> ownSchools_;  // a maker's generator reads the main one's
    const std::vector<School>& schools_ = ownSchools_;
    Made* made_ = nullptr;  // a maker's: where insert() puts the rows
    std::map<std::string, std::string> sql_;
    std::map<std::string, Batch> batches_;
};

}  // namespace tavo::census::demo
