#pragma once
// While the DTM checks the identity of the connected device and reads the whole online data set
// (at start-up and whenever the DTM reaches CommunicationSet), the online user interface shows
// neither navigation nor device data: the consistency page (view 99999) with a message and a
// progress bar follows the DTM's notifications 140 to 151. When the upload ends the layout is
// loaded again and the user's last view comes back; refreshes asked for meanwhile are carried
// out then. Frame's user-interface thread only.
#include "online_ui/shell/IUIController.h"
#include "online_ui/views/ApplicationViews.h"

#include "platform/com/Owners.h"

#include <MireloSatellite.h>

#include <string>
#include <string_view>

class CEditModel;

// The page: a message line directly above a progress bar in the middle of the view.
class CConsistencyView final : public CApplicationViewBase
{
public:
    CConsistencyView();
    void SetMessage(std::wstring_view text);
    void SetProgress(int percent);
    std::wstring Message() const;
    int Progress() const;

protected:
    bool ProcessMessage(window::Message& message) override;

private:
    void PlaceWindows();

    HWND m_progress = nullptr;
    HWND m_message = nullptr;
};

class CConsistencyUploaderProxy
{
public:
    enum class EBusy
    {
        Idle = 0,
        PageShown = 1,
        Running = 2
    };

    virtual ~CConsistencyUploaderProxy();

    // Keeps the collaborators (borrowed) and asks the DTM for IUserInteraction.
    void Init(IUIController& controller, IUnknown& dtm, ITextResource& texts, std::wstring_view progId,
              CEditModel& editModel);
    void Release() { m_userInteraction.Reset(); }
    // Not Idle while the page is in use: the edit model's cyclic reads wait.
    EBusy IsBusy() const { return m_busy; }
    void SetCurrentView(ViewId id) { m_currentView = id; }

    // True when the notification was the proxy's.
    bool HandleUpdateUI(int code, std::wstring_view text);
    void ShowPage();
    // The layout comes back and the user's view (or the tree's root view) is selected.
    void EndPage();
    void Finish();

private:
    std::wstring Text(std::wstring_view key) const;
    void Show(std::wstring_view key, int percent = -1);

    IUIController* m_controller = nullptr;
    com::Ptr<IUserInteraction> m_userInteraction;
    ITextResource* m_texts = nullptr;
    EBusy m_busy = EBusy::Idle;
    std::wstring m_progId;
    CConsistencyView* m_view = nullptr;
    CEditModel* m_editModel = nullptr;
    ViewId m_currentView = 0;
    int m_pendingRefresh = 0;
};
