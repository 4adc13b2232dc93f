#pragma once
// Call by name. Global functions and report layouts are found by name at run time, without
// regard to case (layouts: exact name first). A name that cannot be resolved is a runtime
// failure: it ends the running event, whose dispatcher reports it.
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/value.h"

namespace tavo::rt {

struct Context;
using Value = db::Value;
using Args = std::vector<Value>;

// A failed runtime check: an unresolved name, a null object reference, a subscript out of
// range. It aborts the running script and its callers up to the event that started them.
class RuntimeFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Function = std::function<Value(Context&, const Args&)>;

class Registry {
public:
    // Registers a global function; `library` names the library that holds it (for messages).
    void addFunction(const std::string& name, Function fn, const std::string& library = {});
    bool hasFunction(const std::string& name) const;
    // Calls a function by name; throws RuntimeFailure when it is not registered.
    Value call(Context& ctx, const std::string& name, const Args& args = {}) const;
    std::vector<std::string> functionNames() const;

    // Report layouts by name: a file path (or any locator the layout engine understands).
    void addLayout(const std::string& name, const std::string& path, const std::string& library = {});
    // Exact name first, then without regard to case.
    std::optional<std::string> findLayout(const std::string& name) const;
    std::vector<std::string> layoutNames() const;
    // Scans a folder of layout files (*.yaml, one per layout, named after the layout). An entry
    // that cannot be read (a link that leads nowhere or round in a loop) is left out and kept as a
    // problem. behind: the folder stands behind the layouts registered before it (the generated
    // files behind the hand-written ones): a name already registered keeps its file (names that
    // differ in case only are two layouts).
    int addLayoutFolder(const std::string& dir, const std::string& library, bool behind = false);

    // Layouts built at lookup rather than read from a file of their own: `names` lists the
    // generator's layouts, `build` gives the layout text of one of them (nullopt for a name it
    // does not hold). A file of the same name is found first.
    // `problem` (optional) says why the generator holds no names, "" when it is sound.
    struct LayoutGenerator {
        std::function<std::vector<std::string>()> names;
        std::function<std::optional<std::string>(const std::string&)> build;
        std::string library;
        std::function<std::string()> problem;
        // Whether it holds the name exactly as written (optional): such a name is found before a
        // file whose name differs from it only in case.
        std::function<bool(const std::string&)> holdsExactly;
    };
    void addLayoutGenerator(LayoutGenerator generator);
    // The text of a generated layout, without regard to case; nullopt when no generator holds it.
    std::optional<std::string> generatedLayout(const std::string& name) const;
    // The file of exactly that name, or the text of a generator that holds exactly that name.
    std::optional<std::string> findLayoutExact(const std::string& name) const;
    std::optional<std::string> generatedLayoutExact(const std::string& name) const;
    // The layout sources that could not be read, "file:line:column: problem" or "path: problem"
    // each: a layout of theirs is missing from the names.
    std::vector<std::string> layoutProblems() const;

private:
    struct Entry {
        std::string name;
        Function fn;
        std::string library;
    };
    std::map<std::string, Entry> functions_;  // key: lower-cased name
    std::map<std::string, std::string> layoutsExact_;
    std::map<std::string, std::string> layoutsLower_;
    std::vector<LayoutGenerator> generators_;
    std::vector<std::string> layoutProblems_;
};

}  // namespace tavo::rt
