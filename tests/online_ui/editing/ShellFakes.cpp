/*
 * Implements the fake view and the window pair that the controller tests run on. The view owns a
 * real child window and appends its calls to a log shared with the other views, so one list shows
 * the order across views. The log is held by reference and must outlive the views.
 */
#include "ShellFakes.h"

namespace shell_test
{
FakeView::FakeView(std::uint32_t id, HWND parent, CallLog& log) : m_id(id), m_log(log)
{
    Create(parent, RECT{0, 0, 100, 100}, WS_CHILD);
}

FakeView::~FakeView() = default;

void FakeView::Activate()
{
    m_active = true;
    Log(L"Activate");
}

void FakeView::Deactivate()
{
    m_active = false;
    Log(L"Deactivate");
}

void FakeView::UpdateControls(std::wstring_view controlData)
{
    m_log.push_back(L"UpdateControls(" + std::to_wstring(m_id) + L"," + std::wstring(controlData) + L")");
}

bool FakeView::GetScrollOffset(POINT& point)
{
    point = offset;
    return true;
}

void FakeView::SetScrollOffset(POINT point)
{
    offset = point;
    Log(L"SetScrollOffset");
}

void FakeView::UpdateUI(int code, std::wstring_view)
{
    m_log.push_back(L"UpdateUI(" + std::to_wstring(m_id) + L"," + std::to_wstring(code) + L")");
}

std::wstring FakeView::GetListOfControls()
{
    return controls;
}

void FakeView::UpdateEditableState()
{
    Log(L"UpdateEditableState");
}

void FakeView::OnDestroy()
{
    Log(L"OnDestroy");
}

SplitterHost::SplitterHost()
{
    m_parent.Create(nullptr, RECT{0, 0, 600, 400}, WS_POPUP);
    m_splitter.Create(m_parent.Handle(), RECT{0, 0, 600, 400}, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
}

SplitterHost::~SplitterHost()
{
    // The splitter is a child of the parent window, so it goes first, while its own window still
    // exists.
    m_splitter.DestroyWindow();
    m_parent.DestroyWindow();
}
} // namespace shell_test
