#include "host/generated_layouts.h"

#include <yaml-cpp/yaml.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace tavo::host {

LayoutFamilies LayoutFamilies::load(const std::string& path) {
    LayoutFamilies f;
    YAML::Node root;
    try {
        root = YAML::LoadFile(path);
    } catch (const YAML::Exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    for (const auto& t : root["texts"]) f.texts_[t.first.as<std::string>()] = t.second.as<std::string>();
    for (const auto& a : root["argsets"]) {
        Values v;
        for (const auto& kv : a.second) v[kv.first.as<std::string>()] = kv.second.as<std::string>();
        f.argsets_[a.first.as<std::string>()] = std::move(v);
    }
    for (const auto& fam : root["families"]) {
        Family family;
        family.stem = fam["stem"].as<std::string>();
        for (const auto& kv : fam["values"]) family.values[kv.first.as<std::string>()] = kv.second.as<std::string>();
        const std::size_t index = f.families_.size();
        for (const auto& m : fam["members"]) {
            Member member{m.first.as<std::string>(), m.second[0].as<std::string>(), m.second[1].as<std::string>()};
            if (!f.texts_.count(member.text) || !f.argsets_.count(member.args))
                throw std::runtime_error(path + ": " + family.stem + member.suffix + " takes an unknown text or argument set");
            std::string key = rt::lowerName(family.stem + member.suffix);
            f.byName_.emplace(std::move(key), std::make_pair(index, std::move(member)));
        }
        f.families_.push_back(std::move(family));
    }
    return f;
}

std::vector<std::string> LayoutFamilies::names() const {
    std::vector<std::string> out;
    out.reserve(byName_.size());
    for (const auto& [key, entry] : byName_) out.push_back(families_[entry.first].stem + entry.second.suffix);
    return out;
}

std::optional<std::pair<std::string, std::string>> LayoutFamilies::memberOf(const std::string& name) const {
    const auto it = byName_.find(rt::lowerName(name));
    if (it == byName_.end()) return std::nullopt;
    return std::make_pair(families_[it->second.first].stem, it->second.second.text + " " + it->second.second.args);
}

std::optional<std::string> LayoutFamilies::build(const std::string& name) const {
    const auto it = byName_.find(rt::lowerName(name));
    if (it == byName_.end()) return std::nullopt;
    const Family& family = families_[it->second.first];
    const Member& member = it->second.second;
    const Values& args = argsets_.at(member.args);
    const std::string layoutName = family.stem + member.suffix;
    auto value = [&](const std::string& key) -> const std::string& {
        if (key == "NAME") return layoutName;
        if (auto v = family.values.find(key); v != family.values.end()) return v->second;
        if (auto v = args.find(key); v != args.end()) return v->second;
        throw std::runtime_error("layout " + layoutName + ": no value for @" + key + "@");
    };
    // Fill the places; a value may hold places of its own (the argument set's conditions name the
    // family's), filled in turn, to a small depth.
    std::string text = texts_.at(member.text);
    for (int depth = 0; depth < 4 && text.find('@') != std::string::npos; ++depth) {
        std::string out;
        out.reserve(text.size() * 2);
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t at = text.find('@', pos);
            if (at == std::string::npos) break;
            std::size_t end = at + 1;
            while (end < text.size() && (std::isupper(static_cast<unsigned char>(text[end])) ||
                                         std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            if (end < text.size() && text[end] == '@' && end > at + 1) {
                out.append(text, pos, at - pos);
                out += value(text.substr(at + 1, end - at - 1));
                pos = end + 1;
            } else {
                out.append(text, pos, at + 1 - pos);
                pos = at + 1;
            }
        }
        out.append(text, pos, std::string::npos);
        text = std::move(out);
    }
    return text;
}

void addLayoutFamilies(rt::Registry& reg, const std::string& path, const std::string& library) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    // Read once, at the first lookup: start-up stays as quick as without the families.
    struct Lazy {
        std::string path;
        std::once_flag once;
        std::unique_ptr<LayoutFamilies> families;
        const LayoutFamilies& get() {
            std::call_once(once, [&] { families = std::make_unique<LayoutFamilies>(LayoutFamilies::load(path)); });
            return *families;
        }
    };
    auto lazy = std::make_shared<Lazy>();
    lazy->path = path;
    reg.addLayoutGenerator({[lazy] { return lazy->get().names(); },
                            [lazy](const std::string& name) { return lazy->get().build(name); }, library});
}

}  // namespace tavo::host
