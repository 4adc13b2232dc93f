#include "platform/runtime/registry.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tavo::rt {

std::string lowerName(const std::string& s) {
    std::string out = s;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

void Registry::addFunction(const std::string& name, Function fn, const std::string& library) {
    functions_[lowerName(name)] = Entry{name, std::move(fn), library};
}

bool Registry::hasFunction(const std::string& name) const { return functions_.count(lowerName(name)) > 0; }

Value Registry::call(Context& ctx, const std::string& name, const Args& args) const {
    auto it = functions_.find(lowerName(name));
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
    layoutsLower_.emplace(lowerName(name), path);
}

std::optional<std::string> Registry::findLayout(const std::string& name) const {
    if (auto it = layoutsExact_.find(name); it != layoutsExact_.end()) return it->second;
    if (auto it = layoutsLower_.find(lowerName(name)); it != layoutsLower_.end()) return it->second;
    return std::nullopt;
}

std::vector<std::string> Registry::layoutNames() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : layoutsExact_) out.push_back(k);
    for (const auto& g : generators_)
        for (auto& n : g.names())
            if (!findLayout(n)) out.push_back(std::move(n));
    return out;
}

void Registry::addLayoutGenerator(LayoutGenerator generator) { generators_.push_back(std::move(generator)); }

std::optional<std::string> Registry::generatedLayout(const std::string& name) const {
    for (const auto& g : generators_)
        if (auto text = g.build(name)) return text;
    return std::nullopt;
}

int Registry::addLayoutFolder(const std::string& dir, const std::string& library) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int n = 0;
    if (!fs::is_directory(dir, ec)) return 0;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".yaml") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& p : files) {
        addLayout(p.stem().string(), p.string(), library);
        ++n;
    }
    return n;
}

}  // namespace tavo::rt
