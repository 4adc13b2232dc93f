#pragma once
// Report layouts built from a table of families at lookup. A families table (written at build
// time by scripts/layouts/families.py, for the generators under scripts/layouts/) is two YAML
// documents: the index, every layout name of the table, and after a line `---` the table: layout
// texts with @KEY@ places, sets of values for the retrieval arguments and, per family, its own
// values and its members (a name suffix with the text and the value set it takes). A layout's
// name is the family's stem followed by the member's suffix; its text is the member's text with
// every place filled.
//
// A damaged table gives a layout::LayoutError with the file, the line and the problem: a damaged
// index leaves the table's names out, a damaged table body refuses each of its names, a member
// whose text or value is missing refuses that name; the program goes on with the rest.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/text.h"
#include "platform/runtime/registry.h"

namespace tavo::host {

// The index of a families table: its names, in order.
class FamiliesIndex {
public:
    // Reads the first document of the table; throws layout::LayoutError.
    static FamiliesIndex open(const std::string& path);
    const std::vector<std::string>& names() const { return names_; }
    bool holds(const std::string& name) const { return lower_.count(text::lower(name)) > 0; }

private:
    static FamiliesIndex openIndex(const std::string& path);
    std::vector<std::string> names_;
    std::map<std::string, std::size_t> lower_;
};

class LayoutFamilies {
public:
    // Reads a whole families table; throws layout::LayoutError naming the file, line and problem.
    static LayoutFamilies load(const std::string& path);

    std::vector<std::string> names() const;
    // The layout text of a name (any case); nullopt when no family holds it. A place left without
    // a value throws layout::LayoutError naming the file, the member's line and the place.
    std::optional<std::string> build(const std::string& name) const;
    // The family's stem of a name and the member's kind (its text and argument set).
    std::optional<std::pair<std::string, std::string>> memberOf(const std::string& name) const;

private:
    static LayoutFamilies loadTable(const std::string& path);
    using Values = std::map<std::string, std::string>;
    struct Member {
        std::string suffix, text, args;
        int line = 0;
    };
    struct Family {
        std::string stem;
        Values values;
    };
    std::string path_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, Values> argsets_;
    std::vector<Family> families_;
    std::map<std::string, std::pair<std::size_t, Member>> byName_;  // key: lower-cased name
};

// Registers the layouts of a families table with the registry: its index is read at the first
// lookup of a name no file holds, the table at the first lookup of one of its names. A missing
// file registers nothing; a damaged one is the registry's problem (Registry::layoutProblems).
void addLayoutFamilies(rt::Registry& reg, const std::string& path, const std::string& library);

}  // namespace tavo::host
