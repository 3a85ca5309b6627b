// The icon store of the whole run; the build copies the icon library beside the executable.
#include "online_ui/shell/IconStore.h"

#include <gtest/gtest.h>

namespace
{
class IconEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        LoadGlobalIcons();
        ASSERT_NE(GetGlobalIcon(GlobalIcon::Normal), nullptr) << "the icon library lies beside the executable";
    }
    void TearDown() override { ReleaseGlobalIcons(); }
};

const testing::Environment* const icons = testing::AddGlobalTestEnvironment(new IconEnvironment);
} // namespace
