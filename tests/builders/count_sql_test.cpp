// The count builder's SQL text (builders/count_sql.h), built from member values alone: no
// database. The statements' effect on a census is count_test.cpp's.
#include <gtest/gtest.h>

#include <functional>

#include "builders/count_sql.h"

using namespace tavo;
using namespace tavo::builders;
using namespace tavo::builders::countsql;

namespace {

// Schools with a toilet, by category 1 and 9, managements 1 and 9, areas 1 and 2.
CountBuilder member() {
    CountBuilder b;
    b.name = "f_test_toilet";
    b.repId = 27;
    b.reads.from = "KARVO_KeyVar k JOIN KARVO_Facilities f ON f.SchCd = k.SchCd";
    b.reads.joinedCode = "f.SchCd";
    b.reads.condition = "f.Toilet = 1";
    // The second text is the comparison put after k.SchCat. Counts are named by position, not by
    // column: Cat1 becomes c0 and Cat9 becomes c1.
    b.writes.columns = {{"Cat1", "= 1"}, {"Cat9", "= 9"}};
    b.grid.managements = {1, 9};
    b.grid.areas = {1, 2};
    return b;
}

// Builds only the inner count SELECT, with the builder's own condition and class expression and
// its first class number, so grid.seqIds must not be empty. With byBlock the statement covers a
// district and groups by block; codeLength is the length of the code prefix compared with :blk.
std::string counting(const CountBuilder& b, bool server = false, bool byBlock = false, int codeLength = 6) {
    return countingSql(b, memberCounting(b, b.reads.condition, b.reads.classExpr, b.grid.seqIds.front()), server,
                       byBlock, codeLength);
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CountSql, OneBlockCountInFull) {
    // The block is bounded twice, by the SUBSTR prefix and by a range from :blk up to but not
    // including :nxt. Null managements and areas are counted under 9, and the GROUP BY repeats the
    // same COALESCE expressions, so a null and a recorded 9 share one group.
    EXPECT_EQ(counting(member()),
              "SELECT COALESCE(k.SchMgt, 9) AS MgtId, COALESCE(k.RurUrb, 9) AS RurUrb, 0 AS SeqId, "
              "SUM(CASE WHEN k.SchCat = 1 THEN 1 ELSE 0 END) AS c0, SUM(CASE WHEN k.SchCat = 9 THEN 1 ELSE 0 END) AS c1 "
              "FROM KARVO_KeyVar k JOIN KARVO_Facilities f ON f.SchCd = k.SchCd "
              "WHERE SUBSTR(k.SchCd, 1, 6) = :blk AND k.Ac_Year = :yr AND k.SchCd >= :blk AND k.SchCd < :nxt "
              "AND (f.Toilet = 1) GROUP BY COALESCE(k.SchMgt, 9), COALESCE(k.RurUrb, 9)");
}

TEST(CountSql, CountingFollowsTheMembersValues) {
    // Each case makes at most one kind of change to member() and names the parts the SQL must and
    // must not contain. The absent parts matter as much: they show that a changed form replaces
    // the default one instead of standing beside it.
    const struct {
        const char* what;
        std::function<void(CountBuilder&)> change;
        bool server, byBlock;
        int codeLength;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"a block", [](CountBuilder&) {}, false, false, 6,
         {"WHERE SUBSTR(k.SchCd, 1, 6) = :blk AND k.Ac_Year = :yr"},
         {"COALESCE(SUBSTR", "f.SchCd >= :blk", ":dist", "AS Blk"}},
        {"for the server: the prefix test wrapped, the joined code ranged", [](CountBuilder&) {}, true, false, 6,
         {"WHERE COALESCE(SUBSTR(k.SchCd, 1, 6) = :blk, FALSE) AND", " AND f.SchCd >= :blk AND f.SchCd < :nxt AND (f.Toilet = 1)"},
         {}},
        {"a whole district, grouped by block", [](CountBuilder&) {}, false, true, 6,
         {"SELECT SUBSTR(k.SchCd, 1, 6) AS Blk, COALESCE(k.SchMgt, 9) AS MgtId",
          "WHERE SUBSTR(k.SchCd, 1, 4) = :dist AND k.Ac_Year = :yr AND k.SchCd >= :dist AND k.SchCd < :dnxt",
          "GROUP BY SUBSTR(k.SchCd, 1, 6), COALESCE(k.SchMgt, 9), COALESCE(k.RurUrb, 9)"},
         {":blk", ":nxt"}},
        {"a district pass: the code bound as :blk is a district's", [](CountBuilder&) {}, false, false, 4,
         {"WHERE SUBSTR(k.SchCd, 1, 4) = :blk AND"}, {"SUBSTR(k.SchCd, 1, 6)"}},
        {"one row a block: the grid's first management and area, no groups",
         [](CountBuilder& b) { b.grid.grouped = false; }, false, false, 6,
         {"SELECT 1 AS MgtId, 1 AS RurUrb, 0 AS SeqId,"}, {"GROUP BY", "COALESCE(k.SchMgt"}},
        {"null codes kept null", [](CountBuilder& b) { b.grid.nullCodesAs9 = false; }, false, false, 6,
         {"SELECT k.SchMgt AS MgtId, k.RurUrb AS RurUrb,", "GROUP BY k.SchMgt, k.RurUrb"}, {", 9)"}},
        {"a class expression", [](CountBuilder& b) { b.reads.classExpr = "k.SchType"; }, false, false, 6,
         {"k.SchType AS SeqId", "GROUP BY COALESCE(k.SchMgt, 9), COALESCE(k.RurUrb, 9), k.SchType"}, {"0 AS SeqId"}},
        {"a category key", [](CountBuilder& b) { b.grid.categoryKey = "CatId"; }, false, false, 6,
         {"0 AS SeqId, COALESCE(k.SchCat, 9) AS CatId, SUM(", "GROUP BY COALESCE(k.SchMgt, 9), COALESCE(k.RurUrb, 9), COALESCE(k.SchCat, 9)"},
         {}},
        {"a summed column", [](CountBuilder& b) { b.reads.sumColumn = "k.Enr_B"; }, false, false, 6,
         {"SUM(CASE WHEN k.SchCat = 1 THEN COALESCE(k.Enr_B, 0) ELSE 0 END) AS c0"}, {"THEN 1 ELSE"}},
        {"a column's own test and a column's measure",
         [](CountBuilder& b) {
             // A column's test replaces its whole category comparison, and a measure replaces the
             // whole SUM(CASE ...), so with both columns changed k.SchCat is compared nowhere.
             b.writes.columns[0].test = "k.SchType = 2";
             b.writes.columns[1].measure = "SUM(k.Tch_M)";
         },
         false, false, 6, {"SUM(CASE WHEN k.SchType = 2 THEN 1 ELSE 0 END) AS c0", ", SUM(k.Tch_M) AS c1 FROM"}, {"k.SchCat ="}},
        {"the year before", [](CountBuilder& b) { b.reads.previousYear = true; }, false, false, 6,
         {"k.Ac_Year = :pyr"}, {":yr"}},
    };
    for (const auto& c : cases) {
        // A fresh builder for each case keeps one change from leaking into the next.
        CountBuilder b = member();
        c.change(b);
        const std::string sql = counting(b, c.server, c.byBlock, c.codeLength);
        for (const auto& p : c.present) EXPECT_TRUE(holds(sql, p)) << c.what << ": no \"" << p << "\" in " << sql;
        for (const auto& p : c.absent) EXPECT_FALSE(holds(sql, p)) << c.what << ": \"" << p << "\" in " << sql;
    }
}

// Passes over the same rows share one SELECT whose CASE gives each row its class number. CASE
// takes the first match, so a row fitting two passes would count only in the earlier one. A pass
// with a year of its own splits the count into one SELECT per pass.
TEST(CountSql, PassesAreOneStatementUnlessAPassReadsRowsOfItsOwn) {
    CountBuilder b = member();
    // With no condition of the builder's own, the WHERE ends in the passes' tests alone, joined by
    // OR.
    b.reads.condition = "";
    b.grid.seqIds = {1, 2};
    b.reads.passes = {{"k.SchType = 1", 1, "", "", ""}, {"k.SchType = 2", 2, "", "", ""}};
    const std::string one = blockInsertSql(b, false);
    EXPECT_TRUE(holds(one, "CASE WHEN k.SchType = 1 THEN 1 WHEN k.SchType = 2 THEN 2 END AS SeqId")) << one;
    EXPECT_TRUE(holds(one, "AND ((k.SchType = 1) OR (k.SchType = 2)) GROUP BY")) << one;
    // The grid's lists also contain UNION ALL SELECT, followed by plain numbers; the COALESCE in
    // the searched text limits the check to a second count.
    EXPECT_FALSE(holds(one, "UNION ALL SELECT COALESCE")) << one;

    // Now the second pass reads :pyr, so each SELECT carries its class number as a constant and
    // the CASE disappears.
    b.reads.passes[1].previousYear = true;
    const std::string two = blockInsertSql(b, false);
    EXPECT_TRUE(holds(two, "1 AS SeqId")) << two;
    EXPECT_TRUE(holds(two, " UNION ALL SELECT COALESCE(k.SchMgt, 9) AS MgtId, COALESCE(k.RurUrb, 9) AS RurUrb, 2 AS SeqId")) << two;
    EXPECT_TRUE(holds(two, "k.Ac_Year = :pyr AND k.SchCd >= :blk AND k.SchCd < :nxt AND (k.SchType = 2)")) << two;
    EXPECT_FALSE(holds(two, "CASE WHEN k.SchType")) << two;
}

TEST(CountSql, TheGridTakesTheCountsIntoZeroRows) {
    const CountBuilder b = member();
    // The cross joins make one row for each key: 1 block x 2 managements x 2 areas x 1 class = 4
    // rows. The left join keeps the rows no school falls into, and COALESCE turns their missing
    // counts into 0.
    EXPECT_EQ(blockInsertSql(b, false),
              "INSERT INTO KARVO_R_SRepByMCR (DistCd, Ac_Year, MgtId, RurUrb, RepId, SeqId, Cat1, Cat9) "
              "SELECT bl.Blk, :yr, m.MgtId, r.RurUrb, 27, s.SeqId, COALESCE(c.c0, 0), COALESCE(c.c1, 0) "
              "FROM (SELECT :blk AS Blk) bl CROSS JOIN (SELECT 1 AS MgtId UNION ALL SELECT 9) m "
              "CROSS JOIN (SELECT 1 AS RurUrb UNION ALL SELECT 2) r CROSS JOIN (SELECT 0 AS SeqId) s LEFT JOIN (" +
                  counting(b) + ") c ON c.MgtId = m.MgtId AND c.RurUrb = r.RurUrb AND c.SeqId = s.SeqId");
    const std::string district = districtInsertSql(b, 3, false);
    // The district's count returns groups of several blocks, so the join must also match c.Blk;
    // otherwise one block's counts would land in another block's rows.
    EXPECT_TRUE(holds(district, "LEFT JOIN (" + counting(b, false, true) + ") c ON c.Blk = bl.Blk AND c.MgtId = m.MgtId"))
        << district;

    // the value a grid row takes from its counts c0
    const struct {
        bool nullSums, grouped, nullWithoutRows;
        const char* measure;
        const char* value;
    } values[] = {
        {false, true, false, "", "COALESCE(c.c0, 0)"},
        {false, true, true, "", "c.c0"},
        {true, true, false, "", "CASE WHEN c.MgtId IS NULL THEN 0 ELSE c.c0 END"},
        {true, false, false, "5", "CASE WHEN c.MgtId IS NULL THEN 5 ELSE c.c0 END"},
        {true, false, false, "SUM(k.Enr_B)", "c.c0"},
    };
    for (const auto& v : values) {
        CountBuilder m = member();
        m.writes.nullSums = v.nullSums;
        m.grid.grouped = v.grouped;
        m.writes.columns[0].nullWithoutRows = v.nullWithoutRows;
        m.writes.columns[0].measure = v.measure;
        const std::string sql = blockInsertSql(m, false);
        // The leading s.SeqId ties the match to the first value after the keys, which is c0's.
        EXPECT_TRUE(holds(sql, std::string("s.SeqId, ") + v.value + ", ")) << v.value << " in " << sql;
    }

    // An empty management list means those of KARVO_SchMgt other than 0, read when the statement
    // runs.
    CountBuilder any = member();
    any.grid.managements.clear();
    EXPECT_TRUE(holds(blockInsertSql(any, false),
                      " CROSS JOIN (SELECT DISTINCT SchMgt_Id AS MgtId FROM KARVO_SchMgt WHERE SchMgt_Id <> 0) m "));
    // The category key has to appear in the insert's columns, the selected values, the grid and
    // the join together. Its place, between management and area, must be the same in the column
    // list and the SELECT.
    any.grid.categoryKey = "CatId";
    any.grid.categories = {1, 2};
    const std::string cat = blockInsertSql(any, false);
    EXPECT_TRUE(holds(cat, "(DistCd, Ac_Year, MgtId, CatId, RurUrb, RepId, SeqId, Cat1, Cat9) SELECT bl.Blk, :yr, m.MgtId, ct.CatId, r.RurUrb"))
        << cat;
    EXPECT_TRUE(holds(cat, " CROSS JOIN (SELECT 1 AS CatId UNION ALL SELECT 2) ct ")) << cat;
    EXPECT_TRUE(holds(cat, "AND c.SeqId = s.SeqId AND c.CatId = ct.CatId")) << cat;
}

TEST(CountSql, UpdatesSetEachGroupIntoItsRow) {
    CountBuilder b = member();
    // An UPDATE adds no rows, so the keys must already be in the table, and a row whose key has no
    // group keeps its old values.
    EXPECT_EQ(blockUpdateSql(b, false),
              "UPDATE KARVO_R_SRepByMCR AS t SET Cat1 = c.c0, Cat9 = c.c1 FROM (" + counting(b) +
                  ") AS c WHERE t.DistCd = :blk AND t.Ac_Year = :yr AND t.RepId = 27 AND t.MgtId = c.MgtId AND "
                  "t.RurUrb = c.RurUrb AND t.SeqId = c.SeqId");
    const std::string district = districtUpdateSql(b, 2, true);
    EXPECT_TRUE(holds(district, "FROM (" + counting(b, true, true) + ") AS c WHERE t.DistCd = c.Blk AND t.DistCd IN (SELECT bl.Blk FROM "))
        << district;
    // An ungrouped count gives a single row, so there are no group keys to match and the condition
    // ends at the report number.
    b.grid.grouped = false;
    EXPECT_TRUE(blockUpdateSql(b, false).ends_with("WHERE t.DistCd = :blk AND t.Ac_Year = :yr AND t.RepId = 27"));
}

TEST(CountSql, ZeroRowsAndKeys) {
    CountBuilder b = member();
    // The six placeholders are the key columns in the order listed; the zeros are literals, one
    // for each count column. A category key makes it seven.
    EXPECT_EQ(zeroRowSql(b),
              "INSERT INTO KARVO_R_SRepByMCR (DistCd, Ac_Year, MgtId, RurUrb, RepId, SeqId, Cat1, Cat9) VALUES (?, ?, ?, ?, ?, ?, 0, 0)");
    EXPECT_EQ(keyCondition(b), " WHERE DistCd = :blk AND Ac_Year = :yr AND RepId = :rep AND MgtId = :mgt AND RurUrb = :rur AND SeqId = :seq");
    // This equals the zero-based position of c0 in the count's SELECT: MgtId, RurUrb and SeqId
    // take 0 to 2. A category key moves it to 4.
    EXPECT_EQ(firstValue(b), 3u);
    b.grid.categoryKey = "CatId";
    b.grid.areaKey = "Area";
    EXPECT_EQ(zeroRowSql(b),
              "INSERT INTO KARVO_R_SRepByMCR (DistCd, Ac_Year, MgtId, CatId, Area, RepId, SeqId, Cat1, Cat9) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)");
    // areaKey renames the column only; the bind stays :rur, so callers bind the same names either
    // way.
    EXPECT_EQ(keyCondition(b),
              " WHERE DistCd = :blk AND Ac_Year = :yr AND RepId = :rep AND MgtId = :mgt AND Area = :rur AND SeqId = :seq AND CatId = :cat");
    EXPECT_EQ(firstValue(b), 4u);
}

TEST(CountSql, SmallTexts) {
    // An empty list still gives a valid subquery with the named column but no rows, so a cross
    // join with it yields nothing.
    EXPECT_EQ(unionOf({}, "MgtId"), "(SELECT 0 AS MgtId WHERE 1 = 0)");
    EXPECT_EQ(unionOf({4}, "SeqId"), "(SELECT 4 AS SeqId)");
    EXPECT_EQ(unionOf({1, 2, 9}, "RurUrb"), "(SELECT 1 AS RurUrb UNION ALL SELECT 2 UNION ALL SELECT 9)");

    EXPECT_EQ(categoryOf("Cat9"), "9");
    // All digits of the name are kept and joined, even when letters stand between them.
    EXPECT_EQ(categoryOf("C12b3"), "123");
    EXPECT_EQ(categoryOf("Total"), "");

    // each name once, in the order of its first use, without regard to case; unknown names null
    const db::Values binds = bindsByName("SELECT :YR, :blk, :other, :yr", {{"yr", db::Value("2012-13")}, {"blk", db::Value("090101")}});
    ASSERT_EQ(binds.size(), 3u);
    EXPECT_EQ(binds[0].toString(), "2012-13");
    EXPECT_EQ(binds[1].toString(), "090101");
    EXPECT_TRUE(binds[2].isNull());

    CountBuilder b = member();
    EXPECT_EQ(unitLength(b), 6);
    b.grid.districtPasses = true;
    EXPECT_EQ(unitLength(b), 4);
    // districtPasses is still set here, so this also shows that the State unit takes precedence
    // over it. The lengths are code prefixes: 6 for a block, 4 for a district, 2 for a state.
    b.grid.unit = CountBuilder::Unit::State;
    EXPECT_EQ(unitLength(b), 2);
}

}  // namespace
