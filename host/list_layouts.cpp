/*
 * Scans a families table line by line for its layout names and registers a generator that offers
 * them to the registry. The generator's two callbacks share one Lazy object: the name list needs
 * only the scan, while a build looks the name up in the scanned index first and loads the whole
 * table only when it is found there. Registration itself reads nothing beyond checking that the
 * file exists.
 */
#include "host/list_layouts.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "host/generated_layouts.h"

namespace tavo::host {

std::map<std::string, std::string> listLayoutNames(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    // After the top-level "families:" line the writer puts each family's stem on a line
    // `  - stem: NAME` and each member on a line `      "SUFFIX": [text, argset]`; no text or
    // value of the table has a line indented so (their lines stand deeper).
    std::map<std::string, std::string> names;
    std::string line, stem;
    bool families = false;
    const std::string stemLead = "  - stem: ", memberLead = "      \"";
    while (std::getline(in, line)) {
        if (!families) {
            // The line is compared whole, so nothing before it is taken for a stem or member; a
            // file without it gives an empty map, not an error.
            families = line == "families:";
            continue;
        }
        if (line.starts_with(stemLead)) {
            stem = line.substr(stemLead.size());
        } else if (line.starts_with(memberLead)) {
            const auto end = line.find("\": [", memberLead.size());
            if (end == std::string::npos || stem.empty()) throw std::runtime_error(path + ": a member line without its stem: " + line);
            // With stem `d_x` and the line `      "_a": [t, s]`, the lead is 7 characters and the
            // closing quote is at 9, so the suffix is the 2 characters `_a` and the name `d_x_a`.
            const std::string name = stem + line.substr(memberLead.size(), end - memberLead.size());
            // Of names that differ only in case the first is kept, since emplace leaves an
            // existing key alone.
            names.emplace(rt::lowerName(name), name);
        }
    }
    return names;
}

void addListLayouts(rt::Registry& reg, const std::string& path, const std::string& library) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    struct Lazy {
        std::string path;
        std::once_flag scanned, parsed;
        std::map<std::string, std::string> names;
        std::unique_ptr<LayoutFamilies> families;
        const std::map<std::string, std::string>& index() {
            // When the scan throws, call_once leaves the flag unset: the caller gets the exception
            // and the next lookup scans again. The parse below behaves the same way.
            std::call_once(scanned, [&] { names = listLayoutNames(path); });
            return names;
        }
        std::optional<std::string> build(const std::string& name) {
            if (!index().count(rt::lowerName(name))) return std::nullopt;
            std::call_once(parsed, [&] { families = std::make_unique<LayoutFamilies>(LayoutFamilies::load(path)); });
            return families->build(name);
        }
    };
    // Both callbacks hold this pointer, so the state lives as long as either of them; the
    // once_flags can be neither copied nor moved, which rules out holding Lazy by value.
    auto lazy = std::make_shared<Lazy>();
    lazy->path = path;
    reg.addLayoutGenerator({[lazy] {
                                std::vector<std::string> out;
                                for (const auto& [lower, name] : lazy->index()) out.push_back(name);
                                return out;
                            },
                            [lazy](const std::string& name) { return lazy->build(name); }, library, {}, {}});
}

}  // namespace tavo::host
