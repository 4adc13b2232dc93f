/*
 * Resolves functions and report layouts by name for running code. Functions sit in one map under
 * lower-cased names; layout files sit in two, one by exact name and one by lower-cased name, and
 * generators are kept in the order they were added. File lookups and generator lookups are
 * separate calls, so the caller decides which to try first.
 */
#include "platform/runtime/registry.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/db/text.h"

namespace tavo::rt {

void Registry::addFunction(const std::string& name, Function fn, const std::string& library) {
    functions_[text::lower(name)] = Entry{name, std::move(fn), library};
}

bool Registry::hasFunction(const std::string& name) const { return functions_.count(text::lower(name)) > 0; }

Value Registry::call(Context& ctx, const std::string& name, const Args& args) const {
    auto it = functions_.find(text::lower(name));
    if (it == functions_.end()) throw RuntimeFailure("Error calling external object function " + name);
    return it->second.fn(ctx, args);
}

std::vector<std::string> Registry::functionNames() const {
    std::vector<std::string> out;
    for (const auto& [k, e] : functions_) out.push_back(e.name);
    return out;
}

void Registry::addLayout(const std::string& name, const std::string& path, const std::string&) {
    layoutsExact_[name] = path;
    // emplace keeps the first path stored under a lower-cased name. With "Ab" and then "ab"
    // registered, "AB" finds the file of "Ab", while each exact spelling still finds its own.
    layoutsLower_.emplace(text::lower(name), path);
}

std::optional<std::string> Registry::findLayout(const std::string& name) const {
    if (auto it = layoutsExact_.find(name); it != layoutsExact_.end()) return it->second;
    if (auto it = layoutsLower_.find(text::lower(name)); it != layoutsLower_.end()) return it->second;
    return std::nullopt;
}

std::optional<std::string> Registry::findLayoutExact(const std::string& name) const {
    if (auto it = layoutsExact_.find(name); it != layoutsExact_.end()) return it->second;
    return std::nullopt;
}

std::vector<std::string> Registry::layoutNames() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : layoutsExact_) out.push_back(k);
    for (const auto& g : generators_)
        for (auto& n : g.names())
            if (g.holdsExactly ? !findLayoutExact(n) : !findLayout(n)) out.push_back(std::move(n));
    return out;
}

void Registry::addLayoutGenerator(LayoutGenerator generator) { generators_.push_back(std::move(generator)); }

std::optional<std::string> Registry::generatedLayoutExact(const std::string& name) const {
    for (const auto& g : generators_)
        if (g.holdsExactly && g.holdsExactly(name))
            if (auto text = g.build(name)) return text;
    return std::nullopt;
}

std::optional<std::string> Registry::generatedLayout(const std::string& name) const {
    for (const auto& g : generators_)
        if (auto text = g.build(name)) return text;
    return std::nullopt;
}

int Registry::addLayoutFolder(const std::string& dir, const std::string& library, bool behind) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int n = 0;
    if (!fs::is_directory(dir, ec)) {
        // A folder that is not there registers nothing; one that cannot be reached is a problem.
        if (ec && ec != std::errc::no_such_file_or_directory) layoutProblems_.push_back(dir + ": " + ec.message());
        return 0;
    }
    std::vector<fs::path> files;
    fs::directory_iterator it(dir, ec), end;
    // The error code form of increment does not throw: a failure ends the loop and is recorded
    // below, and the files found so far are still registered.
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".yaml") continue;
        // Its own error code, so that one unreadable entry does not stop the scan.
        std::error_code fileEc;
        const bool regular = it->is_regular_file(fileEc);
        if (fileEc) layoutProblems_.push_back(p.string() + ": " + fileEc.message());
        else if (regular) files.push_back(p);
    }
    if (ec) layoutProblems_.push_back(dir + ": " + ec.message());
    // Directory order is unspecified; sorting makes it repeatable which of two names differing
    // only in case is registered first and so answers the lookups that ignore case.
    std::sort(files.begin(), files.end());
    for (const auto& p : files) {
        if (behind && layoutsExact_.count(p.stem().string())) continue;
        addLayout(p.stem().string(), p.string(), library);
        ++n;
    }
    return n;
}

std::vector<std::string> Registry::layoutProblems() const {
    // Folder problems were stored during the scans; the generators are asked afresh on each call.
    std::vector<std::string> out = layoutProblems_;
    for (const auto& g : generators_)
        if (g.problem)
            if (std::string p = g.problem(); !p.empty()) out.push_back(std::move(p));
    return out;
}

}  // namespace tavo::rt
