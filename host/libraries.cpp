#include "host/libraries.h"

#include <cstdlib>
#include <filesystem>

#include "host/generated_layouts.h"
#include "tavo_source_dir.h"

namespace tavo {
namespace shell { void registerAll(rt::Registry&); }
namespace catalogue { void registerAll(rt::Registry&); }
namespace analytical { void registerAll(rt::Registry&); }
namespace predesigned { void registerAll(rt::Registry&); }
namespace output { void registerAll(rt::Registry&); }
namespace compile { void registerAll(rt::Registry&); }
namespace school_year { void registerAll(rt::Registry&); }
namespace school { void registerAll(rt::Registry&); }
namespace teacher { void registerAll(rt::Registry&); }
namespace enrolment { void registerAll(rt::Registry&); }
namespace views { void registerAll(rt::Registry&); }
namespace reportcards { void registerAll(rt::Registry&); }
namespace host { void registerHostServices(rt::Registry&); }
}  // namespace tavo

namespace tavo::host {

namespace {

// A library's layout files: the hand-written ones, then the generated ones.
void addLayoutFolders(rt::Registry& reg, const std::string& layoutRoot, const std::string& generatedRoot,
                      const std::string& library) {
    // A user's file of a generated layout's name (in $TAVO_LAYOUTS) is the one used, as the build
    // keeps a hand-written file of the checkout over the generated one.
    reg.addLayoutFolder(layoutRoot + "/" + library, library);
    reg.addLayoutFolder(generatedRoot + "/" + library, library, true);
}

}  // namespace

void loadLibraries(rt::Registry& reg, const std::string& layoutRoot, const std::string& generatedRoot) {
    // viewdesk
    shell::registerAll(reg);
    catalogue::registerAll(reg);
    analytical::registerAll(reg);
    predesigned::registerAll(reg);
    output::registerAll(reg);
    addLayoutFolders(reg, layoutRoot, generatedRoot, "viewdesk");
    // tallysch
    school::registerAll(reg);
    teacher::registerAll(reg);
    // tallyenr
    enrolment::registerAll(reg);
    // collator
    compile::registerAll(reg);
    addLayoutFolders(reg, layoutRoot, generatedRoot, "collator");
    // tallyyear
    school_year::registerAll(reg);
    // blockcard
    reportcards::registerAll(reg);
    addLayoutFolders(reg, layoutRoot, generatedRoot, "blockcard");
    // viewmaker
    views::registerAll(reg);
    addLayoutFolders(reg, layoutRoot, generatedRoot, "viewmaker");
    // the host's own functions and layouts
    registerHostServices(reg);
    addLayoutFolders(reg, layoutRoot, generatedRoot, "host");
    // the teacher, master-list, consistency, support and development-index reports (ahead of the
    // school layouts: a lookup of theirs reads only this table's index)
    addLayoutFamilies(reg, generatedRoot + "/host_lists/lists.families", "host");
    addLayoutFamilies(reg, generatedRoot + "/host/school.families", "host");
}

std::string defaultGeneratedLayoutRoot() {
    if (const char* env = std::getenv("TAVO_GENERATED_LAYOUTS"); env && *env) return env;
    return TAVO_GENERATED_LAYOUTS;
}

std::string defaultLayoutRoot() {
    if (const char* env = std::getenv("TAVO_LAYOUTS"); env && *env) return env;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* c : {TAVO_SOURCE_DIR "/layouts", "/usr/share/tavo/layouts", "layouts"})
        if (fs::is_directory(c, ec)) return c;
    return "layouts";
}

}  // namespace tavo::host
