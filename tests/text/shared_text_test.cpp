#include "text/shared_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace quilvern;

namespace {

// A part of a kept text is the same bytes, kept alive by the part alone;
// anything that is not a part of it is copied, so that no view can dangle.
TEST(SharedText, PartsShareTheTextOthersAreCopied)
{
    auto buffer = std::make_shared<std::string>("<a>value</a>");
    const std::string_view whole = *buffer;
    SharedText text(buffer, whole);
    const SharedText part = text.Part(whole.substr(3, 5));
    EXPECT_EQ(part, "value");
    EXPECT_EQ(part.View().data(), buffer->data() + 3);
    buffer.reset();
    text = SharedText();
    EXPECT_EQ(part, "value");  // still alive: the part keeps it

    const std::string outside = "other";
    const SharedText copied = part.Part(outside);
    EXPECT_EQ(copied, "other");
    EXPECT_NE(copied.View().data(), outside.data());
    EXPECT_TRUE(part.Part({}).Empty());

    const SharedText composed = std::string(100, 'c');
    const SharedText shared = composed;
    EXPECT_EQ(shared.View().data(), composed.View().data());
}

}  // namespace
