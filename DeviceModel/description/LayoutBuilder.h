#pragma once
// Serves the online user interfaces from a UI layout file: one or more UILayoutDescription
// elements, each for the interface named by its progId, or without progId for every interface
// that has no element of its own. The file is read once; each answer is the selected element
// alone, its braced text keys replaced by language texts.
#include "foundation/xml/MsXml.h"

#include <string>

class IVirtualMemory;

class ILayoutBuilder
{
public:
    virtual ~ILayoutBuilder() = default;
    // Failures leave as CBaseException; the builder then has no document.
    virtual void LoadLayoutFile(const std::wstring& path) = 0;
    // "<UILayoutDescription />" when no element fits; without a document, the invalid-pointer
    // COM wrapper error.
    virtual std::wstring GetLayoutDescription(const std::wstring& progId) = 0;
    virtual void SetVirtualMemory(IVirtualMemory* memory) = 0;
};

class CLayoutBuilder final : public ILayoutBuilder
{
public:
    void LoadLayoutFile(const std::wstring& path) override;
    std::wstring GetLayoutDescription(const std::wstring& progId) override;
    // Kept for the request; the layouts of a file read nothing from it.
    void SetVirtualMemory(IVirtualMemory* memory) override { m_memory = memory; }

    // The untranslated text of the element that the last request selected.
    const std::wstring& GetSelectedDescription() const { return m_selected; }

private:
    XmlDocumentPtr m_document;
    std::wstring m_translated;
    std::wstring m_selected;
    IVirtualMemory* m_memory = nullptr;
};
