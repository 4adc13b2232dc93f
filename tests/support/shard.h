#pragma once
// The sweeps over every layout or every report family take minutes on one core. Each is split
// into shards, one test each, that ctest runs side by side. An item belongs to the shard that
// the hash of its name picks. Every item is therefore in exactly one shard, the shards of a sweep
// together check all of them, and an added item moves no other one to another shard.
//
//   class Sweep : public ::testing::TestWithParam<test::Shard> {};
//   TEST_P(Sweep, EveryLayout) { for (name : names) if (GetParam().holds(name)) check(name); }
//   INSTANTIATE_TEST_SUITE_P(Shards, Sweep, ::testing::ValuesIn(test::shards(8)),
//                            [](const auto& i) { return i.param.name(); });
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::test {

struct Shard {
    int index = 0;
    int count = 1;

    // FNV-1a over the name: the same shard on every machine and in every run.
    bool holds(std::string_view item) const {
        std::uint32_t h = 2166136261u;
        for (const char c : item) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return static_cast<int>(h % static_cast<std::uint32_t>(count)) == index;
    }
    // "Shard3of8", for the test's name.
    std::string name() const { return "Shard" + std::to_string(index + 1) + "of" + std::to_string(count); }
};

inline void PrintTo(const Shard& s, std::ostream* os) { *os << s.name(); }

// The `count` shards of a sweep, for INSTANTIATE_TEST_SUITE_P.
inline std::vector<Shard> shards(int count) {
    std::vector<Shard> out;
    for (int i = 0; i < count; ++i) out.push_back({i, count});
    return out;
}

}  // namespace tavo::test
