#pragma once
// The choices of combo boxes and option controls, and the bits of bit-enumerated controls, as
// control elements and ControlData describe them. Plain values: the windows that show them are
// the controls' own.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CChoiceEntry
{
public:
    // The empty entry: nothing chosen when `empty` is set.
    explicit CChoiceEntry(bool empty = false) : m_empty(empty) {}
    CChoiceEntry(std::wstring caption, std::wstring tag, int value = 0)
        : m_value(value), m_caption(std::move(caption)), m_tag(std::move(tag))
    {}

    int GetValue() const { return m_value; }
    const std::wstring& GetCaption() const { return m_caption; }
    // The value sent to the DTM.
    const std::wstring& GetTag() const { return m_tag; }
    bool IsEmpty() const { return m_empty; }

private:
    int m_value = 0;
    std::wstring m_caption;
    std::wstring m_tag;
    bool m_empty = false;
};

class CChoiceList
{
public:
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // The index of the appended copy.
    int Add(const CChoiceEntry& entry);
    void Clear() { m_entries.clear(); }
    // std::out_of_range "invalid vector<T> subscript" outside the list.
    const CChoiceEntry& At(int index) const;
    // The empty entry outside the list.
    const CChoiceEntry& GetEntry(int index) const;
    // The first entry whose tag equals the text exactly becomes the selection; -1 when none does.
    int SelectByTag(std::wstring_view tag);
    int GetSelectedIndex() const { return m_selected; }
    const CChoiceEntry& GetSelectedEntry() const { return GetEntry(m_selected); }
    // Same count and, index by index, the same tag and caption.
    bool Equals(const CChoiceList& other) const;
    bool NotEquals(const CChoiceList& other) const { return !Equals(other); }
    // Entries and selection of the other list.
    void Assign(const CChoiceList& other);

private:
    std::vector<CChoiceEntry> m_entries;
    int m_selected = -1;
    CChoiceEntry m_emptyEntry{true};
};

// One bit (or group of bits) of a bit-enumerated parameter.
struct CBitEnumerator
{
    std::wstring label;
    std::wstring tooltip;
    std::uint32_t value = 0;

    // The enumerator given for an index outside the list: all bits, no texts.
    static const CBitEnumerator& Default();
    // A check box stands checked exactly when all of its bits are set (a value of 0 always is).
    bool IsCheckedIn(std::uint32_t mask) const { return (mask & value) == value; }
    std::uint32_t ApplyTo(std::uint32_t mask, bool checked) const { return checked ? mask | value : mask & ~value; }
};

const CBitEnumerator& BitEnumeratorAt(const std::vector<CBitEnumerator>& list, int index);
