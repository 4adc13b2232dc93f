#include "tests/compile/fixture.h"

#include <set>

#include "census/tables.h"
#include "platform/db/schema.h"

namespace tavo::catalogue {
// Declared by hand, so the signature must stay the same as that of the definition, or the link
// fails.
void registerAll(rt::Registry&);
}

namespace tavo::test {

void CompileFixture::SetUp() {
    catalogue::registerAll(registry);  // the cycle rows the district list writes
    dbx = std::make_unique<TestDb>(GetParam());
    dbx->connect(tran);
    for (const char* name : {"KARVO_District", "KARVO_Master", "KARVO_KeyVar", "KARVO_Cycle", "KARVO_SchMgt"}) {
        // A copy, so that clearing the key name leaves the shared declaration untouched.
        db::TableDef def = *census::table(name);
        def.keyName.clear();  // the database names the key (a key named like its table clashes on PostgreSQL)
        ASSERT_EQ(db::createTableIfMissing(tran, def), 0) << name << ": " << tran.SQLErrText;
    }
    exec("INSERT INTO KARVO_District (DistCd, DistName, StatName, InitYear, PrLimit, UprLimit) VALUES ('2301', 'NORTH', 'lakeland ', '2000-01', 5, 8)");
    exec("INSERT INTO KARVO_District (DistCd, DistName, StatName, InitYear, PrLimit, UprLimit) VALUES ('2302', 'SOUTH', 'lakeland ', '2000-01', 5, 8)");
    exec("INSERT INTO KARVO_District (DistCd, DistName, StatName, InitYear, PrLimit, UprLimit) VALUES ('2303', 'EAST', 'lakeland ', '2000-01', 5, 8)");
    for (const char* y : {"2011-12", "2012-13"}) {
        for (const char* s : {"23010100101", "23010200201", "23020100101"}) {
            const std::string sy = std::string("'") + s + "', '" + y + "'";
            exec("INSERT INTO KARVO_Master (SchCd, Ac_Year) VALUES (" + sy + ")");
            // The district is the first four digits of the school code: 23010200201 belongs to
            // 2301.
            exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, Checkbit) VALUES (" + sy + ", '" +
                 std::string(s).substr(0, 4) + "', 0)");
        }
    }
    exec("INSERT INTO KARVO_Master (SchCd, Ac_Year) VALUES ('23030100101', '2011-12')");
    exec("INSERT INTO KARVO_KeyVar (SchCd, Ac_Year, DistCd, Checkbit) VALUES ('23030100101', '2011-12', '2303', 0)");
    // A state-name row of another year and another state: only the state's row of the year counts.
    exec("INSERT INTO KARVO_Cycle (StatCd, Ac_Year, StatName, PrLimit, UprLimit) VALUES ('23', '2011-12', 'OLD NAME', 5, 8)");
    exec("INSERT INTO KARVO_Cycle (StatCd, Ac_Year, StatName, PrLimit, UprLimit) VALUES ('09', '2012-13', 'HILLSIDE', 5, 8)");
    exec("INSERT INTO KARVO_SchMgt (SchMgt_Id) VALUES (1)");
    exec("INSERT INTO KARVO_SchMgt (SchMgt_Id) VALUES (4)");
    ASSERT_EQ(tran.commit(), 0);

    ctx = std::make_unique<rt::Context>(rt::Context{registry, g, tran, ui});
    drv = std::make_unique<compile::CompileDriver>(*ctx);
    // Each reading moves the time on by 100 ms, so a run that reads it at its start and its end
    // reports 0.1 Secs.
    drv->clock = [this] { return now += 100; };
    ui.setFrameTitle("T A V O @ K - R E P O R T S");
    g.sdatemodified = "Build 02.01.2013";
}

// The name and failFor are captured by value because the function outlives this call. The call is
// recorded before the failure is raised, so a failing builder still appears in calls.
void CompileFixture::standIn(const std::string& name, const std::string& failFor) {
    registry.addFunction(name, [this, name, failFor](rt::Context& c, const rt::Args& a) {
        BuilderCall call{name, {}, c.g.isstatcd.value_or(""), {}, {}, {}};
        // Arguments are joined with commas: 2012-13 and 12 give "2012-13,12", and an empty last
        // argument leaves a trailing comma.
        for (const auto& v : a) call.args += (call.args.empty() ? "" : ",") + v.toString();
        // Without an open progress window the three label fields stay empty.
        if (auto& p = c.g.w_process_ar; p && p->open) {
            call.st_repno = p->st_repno;
            call.st_dist = p->st_dist;
            call.st_state = p->st_state;
        }
        calls.push_back(call);
        if (!failFor.empty() && call.district == failFor) {
            c.ui.messageBox("Error in Inserting", "ORA-00001: unique constraint violated");
            return rt::Value();
        }
        return rt::Value(1);
    });
}

void CompileFixture::standInAll() {
    // A set, since a builder may serve several rows. Rows with an empty builder name are skipped,
    // and names the registry already knows keep their function.
    std::set<std::string> names;
    for (const auto& r : compile::builderRows())
        if (*r.builder) names.insert(r.builder);
    names.insert("f_sch_anarepbymcr_2012");
    names.insert("f_sch_anarepbymcr_2k6");
    for (const auto& n : names)
        if (!registry.hasFunction(n)) standIn(n);
}

std::vector<std::string> CompileFixture::calledNames() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.name);
    return out;
}

// One digit per school in order of school code: district 2301 has two schools and starts as "00",
// 2302 has one and starts as "0". A district without rows in the year gives an empty string.
std::string CompileFixture::checkbits(const std::string& dist, const std::string& year) {
    db::ResultSet rs;
    EXPECT_EQ(tran.query("SELECT Checkbit FROM KARVO_KeyVar WHERE DistCd = ? AND Ac_Year = ? ORDER BY SchCd",
                         {dist, year}, rs),
              0)
        << tran.SQLErrText;
    std::string out;
    for (const auto& r : rs.rows) out += r[0].toString();
    return out;
}

}  // namespace tavo::test
