#pragma once
// Report layouts built from a table of families at lookup. A families file (YAML, written by a
// generator under scripts/layouts/) holds layout texts with @KEY@ places, sets of values for the
// retrieval arguments and, per family, its own values and its members: a name suffix with the
// text and the argument set it takes. A layout's name is the family's stem followed by the
// member's suffix; its text is the member's text with every place filled.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/registry.h"

namespace tavo::host {

class LayoutFamilies {
public:
    // Reads a families file; throws std::runtime_error naming the file when it cannot.
    static LayoutFamilies load(const std::string& path);

    std::vector<std::string> names() const;
    // The layout text of a name (any case); nullopt when no family holds it. A place left without
    // a value throws std::runtime_error naming the layout and the place.
    std::optional<std::string> build(const std::string& name) const;
    // The family's stem of a name and the member's kind (its text and argument set).
    std::optional<std::pair<std::string, std::string>> memberOf(const std::string& name) const;

private:
    using Values = std::map<std::string, std::string>;
    struct Member {
        std::string suffix, text, args;
    };
    struct Family {
        std::string stem;
        Values values;
    };
    std::map<std::string, std::string> texts_;
    std::map<std::string, Values> argsets_;
    std::vector<Family> families_;
    std::map<std::string, std::pair<std::size_t, Member>> byName_;  // key: lower-cased name
};

// Registers the layouts of a families file with the registry (read at the first lookup); a
// missing file registers nothing.
void addLayoutFamilies(rt::Registry& reg, const std::string& path, const std::string& library);

}  // namespace tavo::host
