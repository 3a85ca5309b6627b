#pragma once
// Dialog templates built in memory: the areas and views are child dialogs whose templates
// hold at most a few static texts, so they need no resource script of the module that links
// them.
#include "platform/window/Win32.h"

#include <initializer_list>
#include <string_view>
#include <vector>

struct DialogItem
{
    WORD id;
    DWORD style; // WS_CHILD | WS_VISIBLE are added
    short x, y, cx, cy;
};

// "MS Shell Dlg" at 8 points (DS_SETFONT is added); sizes in dialog units.
class CDialogTemplate
{
public:
    CDialogTemplate(DWORD style, DWORD exStyle, short cx, short cy, std::initializer_list<DialogItem> items = {});
    const DLGTEMPLATE& Get() const { return *reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void Append(std::wstring_view text);
    void Align();

    std::vector<WORD> m_words;
};
