// The result of the layers whose failures are a text: a failure never reads as success, not even
// one made without a text.
#include <gtest/gtest.h>

#include "platform/db/status.h"

using tavo::Status;

TEST(Status, AFailureIsNeverSuccess) {
    const struct {
        Status status;
        bool ok;
        const char* error;
    } cases[] = {
        {Status(), true, ""},
        {Status::success(), true, ""},
        {Status::failure("cannot write x.pdf: the write failed"), false, "cannot write x.pdf: the write failed"},
        {Status::failure(""), false, "failed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.status.ok(), c.ok) << c.error;
        EXPECT_EQ(c.status.error(), c.error);
    }
}
