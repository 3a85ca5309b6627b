// Opens the registered control over the scripted DTM in a visible frame window and keeps it
// for the given number of seconds, so that its windows can be looked at (a developer's tool, not
// a test): ui_preview.exe [seconds] [tree item to select, in visible order from 0] [checks]
// With "checks" the DTM asks for the start-up checks, so the loading page stays.
#include "ScriptedDtm.h"

#include "harness/frame/ControlHost.h"

#include <cstdlib>
#include <string_view>

namespace
{
constexpr wchar_t FunctionCall[] =
    L"<FDTFunctionCall xmlns='x-schema:DTMFunctionCallSchema.xml'><FunctionCall functionId='1'/></FDTFunctionCall>";
constexpr wchar_t Layout[] =
    L"<UILayoutDescription><NavigationArea>"
    L"<Entry label='Device' assignedApplicationViewId='1005003' tag='RootItem'>"
    L"<Entry label='Basic setup' assignedApplicationViewId='1005004'/>"
    L"<Entry label='Device status' assignedApplicationViewId='1005014'/>"
    L"<Entry label='Two columns' assignedApplicationViewId='7001'/>"
    L"<Entry label='Tabs' assignedApplicationViewId='7002'/></Entry></NavigationArea>"
    L"<ApplicationArea>"
    L"<GenericView viewId='1005003' layoutManager='SingleColumnLayout'>"
    L"<FdtTextControl controlId='1' label='Tag' tag='2'/>"
    L"<FdtTextControl controlId='2' label='Descriptor' tag='3'/></GenericView>"
    L"<GenericView viewId='1005004' layoutManager='SingleColumnLayout'>"
    L"<FdtNumericControl controlId='3' label='Damping' unit='s' tag='5'/>"
    L"<FdtNumericControl controlId='4' label='Upper sensor limit' unit='bar' tag='6'/>"
    L"<FdtComboBoxControl controlId='5' label='PV unit' tag='7'/></GenericView>"
    L"<GenericView viewId='1005014' layoutManager='SingleColumnLayout'>"
    L"<FdtTextControl controlId='6' label='Status' tag='38'/></GenericView>"
    L"<GenericView viewId='7001' layoutManager='DoubleColumnLayout' verticalDivider='1'>"
    L"<FdtTextControl controlId='7' label='Tag' tag='2'><Location column='0'/></FdtTextControl>"
    L"<FdtTextControl controlId='8' label='Descriptor' tag='3'><Location column='0' newRow='0'/></FdtTextControl>"
    L"<FdtNumericControl controlId='9' label='Damping' unit='s' tag='5'><Location column='1' newRow='0'/>"
    L"</FdtNumericControl>"
    L"<FdtNumericControl controlId='10' label='Upper sensor limit' unit='bar' tag='6'><Location column='1' newRow='0'/>"
    L"</FdtNumericControl></GenericView>"
    L"<TabbedContainer viewId='7002'>"
    L"<GenericView viewId='7003' label='Output' layoutManager='SingleColumnLayout'>"
    L"<FdtNumericControl controlId='11' label='Damping' unit='s' tag='5'/></GenericView>"
    L"<GenericView viewId='7004' label='Sensor' layoutManager='SingleColumnLayout'>"
    L"<FdtNumericControl controlId='12' label='Upper sensor limit' unit='bar' tag='6'/></GenericView>"
    L"</TabbedContainer>"
    L"</ApplicationArea></UILayoutDescription>";
constexpr wchar_t ViewData[] =
    L"<ViewData><ControlData tag='2' parameterID='2' value='PT-101' handling='ParameterHandlingBoth' enabled='1'/>"
    L"<ControlData tag='3' parameterID='3' value='Feed pump inlet' handling='ParameterHandlingBoth' enabled='1'/>"
    L"<ControlData tag='5' parameterID='5' value='0.4' unit='s' valueType='EFloat' handling='ParameterHandlingBoth' "
    L"enabled='1'/>"
    L"<ControlData tag='6' parameterID='6' value='160' unit='bar' valueType='EFloat' handling='ParameterHandlingRead' "
    L"enabled='0'/>"
    L"<ControlData tag='7' parameterID='7' value='7' handling='ParameterHandlingBoth' enabled='1'>"
    L"<ChoiceCollection><Choice caption='bar' tag='7'/><Choice caption='kPa' tag='12'/></ChoiceCollection>"
    L"</ControlData></ViewData>";
BOOL CALLBACK MatchTree(HWND window, LPARAM data)
{
    wchar_t name[64]{};
    GetClassNameW(window, name, 64);
    if (std::wstring_view(name) == WC_TREEVIEWW)
    {
        *reinterpret_cast<HWND*>(data) = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindTree(HWND parent)
{
    HWND found = nullptr;
    EnumChildWindows(parent, MatchTree, reinterpret_cast<LPARAM>(&found));
    return found;
}

void Pump(DWORD milliseconds)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (GetTickCount64() < end)
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}
} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int item = argc > 2 ? std::atoi(argv[2]) : 0;
    const bool checks = argc > 3 && std::string_view(argv[3]) == "checks";
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        com::Ptr<CScriptedDtm> dtm = com::Make<CScriptedDtm>();
        dtm->script.layout = Layout;
        dtm->script.viewData = ViewData;
        dtm->script.descriptions[2] = L"<ControlData tag='2' value='PT-101' enabled='1'/>";
        dtm->script.items = {{L"IsIdentityCheckNeeded", L"0"},
                             {L"IsConsistencyUploadNeeded", L"0"},
                             {L"DeviceCategory", L"Pressure"},
                             {L"Manufacturer", L"Quolan"}};
        dtm->script.texts = {{L"BUTTON_LABEL_HELP", L"Help"},
                             {L"BUTTON_LABEL_CLOSE", L"Close"},
                             {L"TOOLBAR_SHOW_NAV_TREE", L"Show or hide the navigation tree"}};
        if (checks)
        {
            dtm->script.items.erase(L"IsIdentityCheckNeeded");
            dtm->script.texts[L"ONLINE_CONSISTENCY_LOADING"] = L"Reading the device parameters...";
        }
        CControlHost host({900, 650}, true);
        host.Open(dtm->Unknown(), FunctionCall, L"preview");
        Pump(500);
        if (HWND tree = FindTree(host.FrameWindow()); tree != nullptr && item > 0)
        {
            auto node = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
            for (int step = 0; step < item && node != nullptr; ++step)
            {
                node = reinterpret_cast<HTREEITEM>(
                    SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(node)));
            }
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
        }
        Pump(static_cast<DWORD>(seconds) * 1000);
        host.PrepareToRelease();
        host.Close();
    }
    CoUninitialize();
    return 0;
}
