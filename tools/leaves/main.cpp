// Prints the leaves of the report dispatchers (leaf_tables.h):
//   tavo_leaves                 every table, one after the other, to the standard output
//   tavo_leaves NAME            the table NAME (sch, enr, tch, ...)
//   tavo_leaves catalogue       the report catalogue's titles
//   tavo_leaves predesigned-catalogue   the pre-designed reports' titles
//   tavo_leaves codes           the census code tables' texts
//   tavo_leaves args            the argument table: one line per argument kind
//   tavo_leaves --write DIR     DIR/<name>.tsv for every table, DIR/catalogue.tsv,
//                               DIR/predesigned_catalogue.tsv, DIR/codes.tsv and DIR/args.tsv, each written
//                               only when it changed, and DIR/leaves.stamp touched when one did
//                               (the build's layout generators depend on the stamp)
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/leaves/leaf_tables.h"

namespace {

// Writes the file unless it holds the text already; false when it cannot be written.
bool writeIfChanged(const std::filesystem::path& file, const std::string& text, bool& changed) {
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream old;
        old << in.rdbuf();
        if (in && old.str() == text) return true;
    }
    changed = true;
    const auto tmp = file.string() + ".tmp";
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return false;
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tavo::leaves;
    const std::string a1 = argc > 1 ? argv[1] : "";
    if (a1 == "--write" && argc == 3) {
        std::error_code ec;
        std::filesystem::create_directories(argv[2], ec);
        const std::filesystem::path dir = argv[2];
        bool changed = !std::filesystem::exists(dir / "leaves.stamp", ec);
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& t : tables()) files.emplace_back(t.name + ".tsv", tsv(t));
        files.emplace_back("catalogue.tsv", catalogueTsv());
        files.emplace_back("predesigned_catalogue.tsv", predesignedCatalogueTsv());
        files.emplace_back("codes.tsv", codesTsv());
        files.emplace_back("args.tsv", tavo::leaf::argsTsv());
        for (const auto& [name, text] : files) {
            const auto file = dir / name;
            if (!writeIfChanged(file, text, changed)) {
                std::cerr << "tavo_leaves: cannot write " << file.string() << "\n";
                return 1;
            }
        }
        if (changed && !std::ofstream(dir / "leaves.stamp", std::ios::trunc)) {
            std::cerr << "tavo_leaves: cannot write " << (dir / "leaves.stamp").string() << "\n";
            return 1;
        }
        return 0;
    }
    if (a1 == "catalogue" && argc == 2) {
        std::cout << catalogueTsv();
        return 0;
    }
    if (a1 == "codes" && argc == 2) {
        std::cout << codesTsv();
        return 0;
    }
    if (a1 == "args" && argc == 2) {
        std::cout << tavo::leaf::argsTsv();
        return 0;
    }
    if (a1 == "predesigned-catalogue" && argc == 2) {
        std::cout << predesignedCatalogueTsv();
        return 0;
    }
    if (argc == 2 && a1[0] != '-') {
        const Table* t = findTable(a1);
        if (!t) {
            std::cerr << "tavo_leaves: no dispatcher table " << a1 << "\n";
            return 2;
        }
        std::cout << tsv(*t);
        return 0;
    }
    if (argc == 1) {
        for (const auto& t : tables()) std::cout << tsv(t);
        return 0;
    }
    std::cerr << "usage: tavo_leaves [NAME | catalogue | predesigned-catalogue | codes | args | --write DIR]\n";
    return 2;
}
