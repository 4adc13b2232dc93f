// The pipelines that take a district prefix: a null prefix and an empty one both mean every
// district, a code means its district only, on every backend.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "catalogue/result_tables.h"
#include "census/tables.h"
#include "compile/sync.h"
#include "compile/transfer.h"
#include "platform/db/schema.h"
#include "platform/runtime/pipes.h"
#include "tests/support/testdb.h"

using namespace tavo;

namespace tavo::host {
void registerPipes();
}

namespace {

// Each test instance gets a freshly seeded TestDb for its backend and one transaction, which the
// seeding, the pipes and the checks all share.
class PrefixPipes : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        // SetUp runs once per backend, so the registrations can be repeated within one process and
        // have to tolerate that.
        compile::registerSyncPipes();
        compile::registerTransferPipes();
        host::registerPipes();
        dbx = std::make_unique<test::TestDb>(GetParam());
        dbx->connect(tran);
        for (const char* t : {"KARVO_District", "KARVO_School", "KARVO_Master", "KARVO_KeyVar", "KARVO_Enrolment09",
                              "KARVO_Teacher"}) {
            // The definition is copied, so clearing keyName here leaves the one held by the census
            // catalogue unchanged.
            db::TableDef def = *census::table(t);
            def.keyName.clear();
            ASSERT_EQ(db::createTableIfMissing(tran, def), 0) << t << ": " << tran.SQLErrText;
        }
        db::TableDef totals = *catalogue::resultTable("KARVO_TotEnrolment");
        totals.keyName.clear();
        ASSERT_EQ(db::createTableIfMissing(tran, totals), 0) << tran.SQLErrText;
        // Each seeded teacher has SlNo 1 in the same year, so SchCd alone keeps the rows apart
        // under this primary key.
        exec("CREATE TABLE KARVO_Teacher_RTE (SchCd VARCHAR(11) NOT NULL, Ac_Year VARCHAR(7) NOT NULL, "
             "SlNo INTEGER NOT NULL, Category INTEGER, PRIMARY KEY (SchCd, Ac_Year, SlNo))");
        exec("INSERT INTO KARVO_District (DistCd, DistName) VALUES ('2301', 'NORTH'), ('2302', 'SOUTH')");
        // Two schools in district 2301, one in 2302.
        for (const char* s : {"23010100101", "23010100102", "23020100101"}) {
            // The first four digits of a school code are its district. Each school gets one row in
            // each source table, so a pipe's row count equals the number of schools matched.
            const std::string v = std::string("'") + s + "'";
            exec("INSERT INTO KARVO_School (SchCd, SchName) VALUES (" + v + ", 'S')");
            exec("INSERT INTO KARVO_Master (SchCd, Ac_Year) VALUES (" + v + ", '2012-13')");
            exec("INSERT INTO KARVO_Enrolment09 (SchCd, Ac_Year, ItemIdGroup, CasteId, C1_B) VALUES (" + v +
                 ", '2012-13', 1, 1, 4)");
            exec("INSERT INTO KARVO_Teacher (SchCd, Ac_Year, SlNo, Category) VALUES (" + v + ", '2012-13', 1, 5)");
        }
        ASSERT_EQ(tran.commit(), 0) << tran.SQLErrText;
    }
    // ASSERT_EQ returns only from exec itself, so the caller carries on after a failed statement.
    void exec(const std::string& sql) { ASSERT_EQ(tran.executeImmediate(sql), 0) << sql << ": " << tran.SQLErrText; }
    std::int64_t count(const std::string& table) {
        // Starting at -1 keeps a failed query from passing as the expected count of 0.
        std::int64_t n = -1;
        EXPECT_EQ(tran.selectInto("SELECT COUNT(*) FROM " + table, {}, {&n}), 0) << tran.SQLErrText;
        return n;
    }

    // Declared before tran, so tran is destroyed first, while the database object still exists.
    std::unique_ptr<test::TestDb> dbx;
    db::Transaction tran;
};

TEST_P(PrefixPipes, NullAndEmptyMeanEveryDistrict) {
    struct Pipe {
        const char* name;
        const char* destination;
    };
    const Pipe pipes[] = {{"p_vedez_master2keyvar_update", "KARVO_KeyVar"},
                          {"p_enrolment09_to_totenrolment2012", "KARVO_TotEnrolment"},
                          {"p_karvo_teacher_rte", "KARVO_Teacher_RTE"}};
    struct Case {
        std::optional<std::string> district;
        std::int64_t rows;
    };
    // The code 2399 matches no seeded school, so it shows that an unknown district copies nothing
    // instead of falling back to all three.
    const Case cases[] = {{std::nullopt, 3}, {"", 3}, {"2301", 2}, {"2302", 1}, {"2399", 0}};
    for (const Pipe& p : pipes)
        for (const Case& c : cases) {
            // The cases share one database, so rows left by the previous case would distort the
            // count.
            exec(std::string("DELETE FROM ") + p.destination);
            ASSERT_EQ(tran.commit(), 0);
            rt::uo_pipe pipe;
            pipe.DataObject = p.name;
            // An absent district becomes a default-constructed Value and "" becomes a Value
            // holding an empty string, so the two reach the pipe as different arguments.
            const db::Value district = c.district ? db::Value(*c.district) : db::Value();
            // Source and destination are the same transaction. Start must return 1 even when no
            // row matches, as for 2399.
            EXPECT_EQ(pipe.Start(tran, tran, nullptr, {db::Value("2012-13"), district}), 1) << p.name;
            ASSERT_EQ(tran.commit(), 0);
            EXPECT_EQ(count(p.destination), c.rows) << p.name << " " << c.district.value_or("(null)");
        }
}

INSTANTIATE_TEST_SUITE_P(Backends, PrefixPipes, ::testing::ValuesIn(test::backends()),
                         [](const auto& i) { return test::backendName(i.param); });

}  // namespace
