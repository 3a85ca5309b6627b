#pragma once
// The English texts as the build installs them beside the DLL (NLS\Language.xml). Tests that check
// a shown text load them and write the expected English text out: a key that the file lacks then
// shows as "##" and the key, as it would to a user, and fails the comparison.
#include "foundation/text/LanguageSupport.h"

#include <objbase.h>

// Loads the installed texts into the process-wide language support; loading them again does
// nothing. The file is read through MSXML, so COM is entered for the load where the calling
// thread has not entered it yet.
inline void UseProductTexts()
{
    const HRESULT entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    GetLanguageSupport().SetLanguageFromFile(QUOLAN_INSTALLED_LANGUAGE_FILE, L"1033", false);
    if (SUCCEEDED(entered))
        CoUninitialize();
}
