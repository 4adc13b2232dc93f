// Layout lookup figures: the registration of every library's layouts at start-up, then the first
// and the following lookups of layouts built from the families tables (a teacher, a support and
// a school name) and of a layout file, each in a registry of its own as a fresh program would.
//
//   build/bench/bench_layout_lookup [layout root]     (default: the source tree's layouts/)
#include <chrono>
#include <cstdio>
#include <string>

#include "host/libraries.h"
#include "platform/layout/layout.h"
#include "platform/runtime/registry.h"

using namespace tavo;
using Clock = std::chrono::steady_clock;

static double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : host::defaultLayoutRoot();
    {
        rt::Registry reg;
        const auto t0 = Clock::now();
        host::loadLibraries(reg, root);
        std::printf("start-up registration of the libraries: %.1f ms\n", ms(t0, Clock::now()));
    }
    // first: the table read; next: 200 more lookups of the same kind, the time of one
    // (the file first: the loader's own first use is not the table's)
    for (const auto& [first, next] : {std::pair{"dw_rep_enrbyclass_blk", "dw_rep_enrbycaste_blk"},
                                      std::pair{"Dw_Rep_TchByAge_Regu_Blk_P_G", "Dw_Rep_TchByCaste_Para_Dst"},
                                      std::pair{"dw_rep_facilities2012equip_Cls_G", "dw_rep_s3_schwithoutlab_list_Pan"},
                                      std::pair{"Dw_Rep_SchWithWater_Cls", "Dw_Rep_SchWithWater_Dst_P"}}) {
        rt::Registry reg;
        host::loadLibraries(reg, root);
        const auto t0 = Clock::now();
        const auto a = layout::loadLayoutByName(reg, first);
        const auto t1 = Clock::now();
        std::size_t bands = a.bands.size();
        for (int i = 0; i < 200; ++i) bands += layout::loadLayoutByName(reg, next).bands.size();
        const auto t2 = Clock::now();
        std::printf("%-34s first lookup %7.1f ms   then %-34s %6.3f ms a lookup\n", first, ms(t0, t1), next, ms(t1, t2) / 200);
        if (bands == 0) return 1;
    }
    return 0;
}
