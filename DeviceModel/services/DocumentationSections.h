#pragma once
// A documentation of the device model: a title and ordered sections, each an ordered list of
// parameter identifiers. The documentation service owns them and makes every change.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDocumentSection
{
public:
    CDocumentSection(std::int32_t id, std::wstring title) : m_id(id), m_title(std::move(title)) {}
    virtual ~CDocumentSection() = default;

    std::int32_t GetId() const { return m_id; }
    const std::wstring& GetTitle() const { return m_title; }
    void SetTitle(std::wstring title) { m_title = std::move(title); }
    // Duplicates are allowed; the documentation service appends directly.
    std::vector<std::int32_t>& Entries() { return m_entries; }
    const std::vector<std::int32_t>& Entries() const { return m_entries; }
    // Every occurrence; the rest keep their order.
    void RemoveEntry(std::int32_t id);

private:
    std::int32_t m_id;
    std::wstring m_title;
    std::vector<std::int32_t> m_entries;
};

// Invariant: the section order holds each identifier of the map once, and only those.
class CDMDocumentation
{
public:
    // Section 0 carries the first-section title.
    CDMDocumentation(std::wstring title, std::wstring firstSectionTitle);
    virtual ~CDMDocumentation() { Clear(); }

    const std::wstring& GetTitle() const { return m_title; }
    // False, and nothing changes (not even the title), for an identifier that exists.
    bool AddSection(std::int32_t id, std::wstring title);
    bool RemoveSection(std::int32_t id);
    // Only when section 0 exists.
    void SetFirstSectionTitle(std::wstring title);
    void Clear();

    // None for an identifier that does not exist.
    CDocumentSection* GetSection(std::int32_t id) const;
    // The section with the lowest identifier, or none.
    CDocumentSection* GetFirstSection() const;
    std::size_t GetSectionCount() const { return m_sections.size(); }
    // In the order the sections were added.
    const std::vector<std::int32_t>& GetSectionOrder() const { return m_order; }

private:
    std::map<std::int32_t, std::unique_ptr<CDocumentSection>> m_sections;
    std::vector<std::int32_t> m_order;
    std::wstring m_title;
};
