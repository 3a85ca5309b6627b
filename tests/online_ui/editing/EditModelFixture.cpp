/*
 * Wires a controller, navigation tree and edit model to a scripted DTM and takes them apart again.
 * The constructor connects the parts and fills the script, Start then hands the model to the
 * controller and runs it, and Show brings up a view with an empty call list. A test that wants
 * other answers changes the script before Start.
 */
#include "EditModelFixture.h"

namespace shell_test
{
const wchar_t* const TwoViewLayout =
    L"<UILayoutDescription><NavigationArea>"
    L"<Entry label='Device' assignedApplicationViewId='1005003' tag='RootItem'>"
    L"<Entry label='Setup' assignedApplicationViewId='1005004'/></Entry></NavigationArea>"
    L"<ApplicationArea>"
    L"<GenericView viewId='1005003'><FdtTextControl controlId='1' label='Tag' tag='2'/></GenericView>"
    L"<GenericView viewId='1005004'><FdtTextControl controlId='2' label='Damping' tag='5'/></GenericView>"
    L"</ApplicationArea></UILayoutDescription>";

EditModelFixture::EditModelFixture()
{
    navigation.CreateTree(host.Splitter().Handle());
    host.Splitter().SetPane(window::Splitter::Pane::Left, navigation.Handle());
    navigation.SetUIController(&controller);
    controller.SetSplitter(&host.Splitter());
    controller.SetNavigationArea(&navigation);
    controller.SetTextResource(&texts);
    controller.SetDataLock(true);
    texts.SetBaseServices(dtm.Get());
    dtm->script.layout = TwoViewLayout;
    dtm->script.items = {{L"IsIdentityCheckNeeded", L"0"}, {L"IsConsistencyUploadNeeded", L"0"}};
}

EditModelFixture::~EditModelFixture()
{
    // The model stops while the controller and the tree it works with still exist.
    model.Stop();
    controller.Teardown();
    navigation.DestroyWindow();
}

void EditModelFixture::Start(bool startupChecks)
{
    if (startupChecks)
    {
        // A missing item counts as "check needed", so erasing both brings the start-up page back.
        dtm->script.items.erase(L"IsIdentityCheckNeeded");
        dtm->script.items.erase(L"IsConsistencyUploadNeeded");
    }
    model.Initialize(controller, texts, dtm->Unknown(), L"invoke-1", L"QuolanOnlineUI.UICtrl");
    controller.SetEditModel(&model);
    model.Start();
}

void EditModelFixture::Show(ViewId id)
{
    controller.ActivateApplicationView(id);
    dtm->ClearCalls();
}
} // namespace shell_test
