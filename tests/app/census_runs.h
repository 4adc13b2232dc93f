#pragma once
// A demo census of two districts with the result tables, for tests that start tavo compile as a
// separate program: the arguments of a run, each district's compiled rows and mark, and a tavo
// started in the background.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/testdb.h"

namespace tavo::test {

class CensusRuns : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override { tran.disconnect(); }

    // The grading and the base table of every district (the builders the program has today).
    std::vector<std::string> compileArgs(bool yes = true) const;
    // The district's rows in every result table that holds districts, as sorted text.
    std::vector<std::string> rowsOf(const std::string& dist);
    // Those of every district, district by district.
    std::vector<std::string> rowsOfEveryDistrict();
    // "compiled", "to compile" or "mixed" for the district's schools of the year.
    std::string mark(const std::string& dist);
    // Whether a district of the census reads "to compile": a run is inside one.
    bool insideADistrict();

    std::unique_ptr<TestDb> dbx;
    db::Transaction tran;
    std::string year;
    std::vector<std::string> districts;
};

// Starts tavo with the arguments in the background, its output (standard output and error) to
// the file, or discarded without one; its process id.
pid_t spawnTavo(const std::vector<std::string>& args, const std::string& outputFile = {});
// Waits for the process; its exit code, or 128 + the signal that ended it.
int waitTavo(pid_t pid);

}  // namespace tavo::test
