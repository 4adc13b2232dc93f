#pragma once
// A connected database with the viewdesk functions registered and scripted services.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/session.h"

namespace tavo::catalogue {
void registerAll(rt::Registry&);
}

namespace tavo::test {

class CatalogueDb : public SessionTest {
protected:
    CatalogueDb() { catalogue::registerAll(registry); }
    void call(const std::string& name, const rt::Args& args = {}) { ctx.call(name, args); }
};

}  // namespace tavo::test
