#pragma once
// The edit model over a scripted DTM, with a real controller, navigation tree and splitter, as
// the control wires them (the other areas are left out; the edit model does without them).
#include "ScriptedDtm.h"
#include "ShellFakes.h"

#include "online_ui/editing/EditModel.h"
#include "online_ui/shell/TextProvider.h"
#include "online_ui/views/NavigationArea.h"

#include <gtest/gtest.h>

namespace shell_test
{
// Two views under a root entry: 1005003 (the root's) and 1005004.
extern const wchar_t* const TwoViewLayout;

struct EditModelFixture : testing::Test
{
    SplitterHost host;
    CNavigationArea navigation;
    CUIController controller;
    CTextProvider texts;
    com::Ptr<CScriptedDtm> dtm = com::Make<CScriptedDtm>();
    CEditModel model;

    EditModelFixture();
    ~EditModelFixture() override;

    // No start-up page unless a test asks for one.
    void Start(bool startupChecks = false);
    std::vector<std::wstring> Calls(std::wstring_view prefix) const { return dtm->CallsOf(prefix); }
    // Shows a view of the layout and forgets the calls that this caused.
    void Show(ViewId id);
};
} // namespace shell_test
