/*
 * Keeps a data set's parameters in a map by identifier and moves their values between two buffers:
 * the current one and an optional copy that holds user edits. Typed writes report back through
 * OnParameterValueChanged, while CompareValue stores incoming bytes; both can end in
 * SignalParameterEvent, which hands the event to the sink for the registered targets.
 * CreateEditBuffer starts an edit, and ApplyEdits or DiscardEdits settles it. Methods call each
 * other while they hold the lock, so a thread must be able to take it again.
 */
#include "DeviceModel/parameters/VirtualMemory.h"

#include "DeviceModel/parameters/ParameterLock.h"
#include "DeviceModel/parameters/ParameterTexts.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "fdt/services/NotificationSink.h"

#include <algorithm>
#include <stdexcept>

CVirtualMemory::CVirtualMemory(CBinaryBuffer* buffer, ICommonServices* services, std::wstring name, bool online)
    : m_current(buffer), m_name(std::move(name)), m_services(services), m_online(online)
{
    // m_current is never null after this: a missing buffer is replaced here and SetDataBuffer
    // refuses null, so the other methods dereference it without a check.
    if (!m_current)
    {
        m_ownedBuffer = std::make_unique<CBinaryBuffer>(0, 0);
        m_current = m_ownedBuffer.get();
    }
}

CVirtualMemory::~CVirtualMemory() = default;

void CVirtualMemory::Log(int severity, const std::wstring& text, const std::wstring& detail) const
{
    if (m_services)
        m_services->GetLogger().Log(severity, text, detail);
}

CParameterLock* CVirtualMemory::GetLock() const
{
    return m_owner ? m_owner->GetLock() : nullptr;
}

void CVirtualMemory::RegisterParameter(std::unique_ptr<CParameterBase> parameter, int id)
{
    if (!parameter)
        return;
    CParameterLockHold hold(GetLock());
    // The index operator creates an empty entry for a new identifier. A null parameter is turned
    // away before this point, because the loops over the registry dereference each entry
    // unchecked.
    auto& entry = m_registry[id];
    if (entry)
    {
        const std::wstring detail = FormatLanguageText(L"PARAMETER_ID_DUPLICATE", {std::int32_t{id}});
        if (id == -1)
            Log(SeverityWarning, L"Parameter with unknwon address used. Is this is a local varisble in a method?",
                detail);
        else
            Log(SeverityError, L"Access violation!", detail);
        // The newer parameter takes over the identifier. The older one still occupies its place in
        // the buffer, which is why GetLayoutSize counts it too.
        m_displaced.push_back(std::move(entry));
    }
    entry = std::move(parameter);
    ++m_registrations;
}

bool CVirtualMemory::HasParameter(int id) const
{
    CParameterLockHold hold(GetLock());
    return m_registry.contains(id);
}

CParameterBase* CVirtualMemory::GetParameter(int id) const
{
    CParameterLockHold hold(GetLock());
    const auto found = m_registry.find(id);
    if (found != m_registry.end())
        return found->second.get();
    Log(SeverityError, L"Access violation!", FormatLanguageText(L"PARAMETER_ID_NOT_FOUND", {std::int32_t{id}}));
    return nullptr;
}

CParameterBase* CVirtualMemory::GetParameterAtIndex(int index) const
{
    CParameterLockHold hold(GetLock());
    // The limit is the number of registrations, duplicates included, but the index is then looked
    // up as an identifier. With identifiers 0 and 5 registered, index 1 gives null without a log
    // entry and index 5 is rejected.
    if (index >= m_registrations)
        ThrowRuntimeError(LanguageText(L"INVALID_INDEX"));
    const auto found = m_registry.find(index);
    return found == m_registry.end() ? nullptr : found->second.get();
}

CPrimitiveParameter& CVirtualMemory::GetPrimitiveParameter(int id) const
{
    CParameterBase* parameter = GetParameter(id);
    if (!parameter)
        throw std::runtime_error("Parameter is unknown");
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter);
    // The cast alone is not enough: an object that derives from CPrimitiveParameter but reports
    // another kind is refused as well.
    if (!primitive || parameter->GetKind() != EParameterKind::Primitive)
    {
        Log(SeverityError, L"Type violation!", FormatLanguageText(L"PARAMETER_ID_NOT_FOUND", {std::int32_t{id}}));
        throw std::runtime_error("Parameter is not of type primitive");
    }
    return *primitive;
}

CPrimitiveParameter& CVirtualMemory::GetNumericParameter(int id) const
{
    // An unknown identifier needs no check of its own, since dynamic_cast of a null pointer gives
    // null. GetParameter has logged it by then.
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(GetParameter(id));
    if (!primitive || !primitive->GetValueWrapper().IsNumeric())
        throw std::exception();
    return *primitive;
}

void CVirtualMemory::SetDataBuffer(CBinaryBuffer* buffer)
{
    if (!buffer)
        throw std::invalid_argument("A data set needs a buffer");
    CParameterLockHold hold(GetLock());
    // The edit buffer keeps its content here; CreateEditBuffer or DiscardEdits makes a new copy
    // from the new buffer. The caller's buffer has to outlive its use by this data set.
    m_current = buffer;
}

CBinaryBuffer& CVirtualMemory::GetDataBuffer(bool edit) const
{
    // CreateEditBuffer and DiscardEdits destroy the old edit buffer, so a reference obtained with
    // `edit` set must not be kept across them.
    return edit && m_edit ? *m_edit : *m_current;
}

std::uint32_t CVirtualMemory::GetLayoutSize() const
{
    CParameterLockHold hold(GetLock());
    std::uint32_t size = 0;
    const auto reach = [&](const CParameterBase& parameter) {
        if (const auto* primitive = dynamic_cast<const CPrimitiveParameter*>(&parameter))
        {
            const CValueWrapper& wrapper = primitive->GetValueWrapper();
            // The furthest end of a value counts, not the sum of sizes: values at position 0 with
            // 4 bytes and at position 4 with 2 bytes give 6. Without primitive parameters the
            // result is 0.
            size = std::max(size, wrapper.GetPosition() + wrapper.GetSize());
        }
    };
    for (const auto& [id, parameter] : m_registry)
        reach(*parameter);
    for (const auto& parameter : m_displaced)
        reach(*parameter);
    return size;
}

void CVirtualMemory::OnParameterValueChanged(int id)
{
    CParameterLockHold hold(GetLock());
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(GetParameter(id));
    if (primitive && primitive->OnValueChanged())
        SignalParameterEvent(static_cast<int>(EParameterEvent::RelationsChanged), id);
}

void CVirtualMemory::CompareValue(int id, std::span<const std::uint8_t> bytes)
{
    CParameterLockHold hold(GetLock());
    CPrimitiveParameter& parameter = GetPrimitiveParameter(id);
    const auto current = parameter.GetData();
    if (bytes.size() < current.size())
        throw std::invalid_argument("Too few bytes for the value");
    // Compared before SetData stores the new bytes, or a change could no longer be told. Surplus
    // bytes at the end of the input are left out of the comparison.
    const bool changed = !std::ranges::equal(current, bytes.first(current.size()));
    parameter.SetData(bytes);
    parameter.SetTimestamp(CurrentTime64());
    if (!m_sink)
        return;
    const int event = static_cast<int>(EParameterEvent::ValueInvalidated);
    // The parameter's own event goes out even when the bytes are the same, as its timestamp is
    // new; dependent parameters hear of it only after a real change.
    SignalParameterEvent(event, id);
    if (changed)
    {
        for (const CPrimitiveParameter* dependent : parameter.GetDependentParameters())
            SignalParameterEvent(event, dependent->GetId());
    }
}

std::vector<int> CVirtualMemory::SelectPrimitives(const std::function<bool(const CPrimitiveParameter&)>& select) const
{
    CParameterLockHold hold(GetLock());
    std::vector<int> ids;
    // Displaced parameters are not visited, so an identifier appears at most once. `select` runs
    // with the lock held.
    for (const auto& [id, parameter] : m_registry)
    {
        const auto* primitive = dynamic_cast<const CPrimitiveParameter*>(parameter.get());
        if (primitive && select(*primitive))
            ids.push_back(id);
    }
    return ids;
}

std::vector<int> CVirtualMemory::GetDifferentParameters(const IVirtualMemory& other) const
{
    // Both data sets stay locked during the comparison, the other one first. If the other is a
    // CVirtualMemory without one of the identifiers, its GetPrimitiveParameter throws and no
    // partial list is returned.
    CParameterLockHold otherHold(other.GetLock());
    return SelectPrimitives([&](const CPrimitiveParameter& parameter) {
        return !parameter.GetValueWrapper().Compare(other.GetPrimitiveParameter(parameter.GetId()).GetValueWrapper());
    });
}

std::vector<int> CVirtualMemory::GetUnappliedParameters() const
{
    return SelectPrimitives(
        [](const CPrimitiveParameter& parameter) { return !parameter.GetValueWrapper().IsApplied(); });
}

void CVirtualMemory::RunUpdaters(IMenuBuilder* builder)
{
    CParameterLockHold hold(GetLock());
    for (const auto& [id, parameter] : m_registry)
    {
        if (auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter.get()))
            primitive->RunUpdaters(builder);
    }
}

void CVirtualMemory::RunAllUpdaters()
{
    RunUpdaters(nullptr);
}

std::vector<int> CVirtualMemory::GetParametersWithUpdaters() const
{
    return SelectPrimitives([](const CPrimitiveParameter& parameter) { return parameter.HasUpdaters(); });
}

std::vector<int> CVirtualMemory::GetReadableParameters() const
{
    return SelectPrimitives([](const CPrimitiveParameter& parameter) { return parameter.IsReadable(); });
}

void CVirtualMemory::SignalParameterEvent(int code, int id)
{
    if (!m_sink)
        return;
    // The identifier is sent as an unsigned number, so -1 becomes the text 4294967295. The
    // overload for text accepts that form and casts it back to -1.
    const std::wstring text = std::to_wstring(static_cast<std::uint32_t>(id));
    for (const std::wstring& target : GetNotificationTargets())
    {
        if (m_filter && !m_filter->IsNotified(id, target))
            continue;
        m_sink->NotifyControl(target, code, text);
    }
}

void CVirtualMemory::SignalParameterEvent(int code, const std::wstring& id)
{
    // A numeric identifier takes the other overload and so passes the notification filter. Other
    // text goes to each target unfiltered.
    if (const auto number = ParseUnsigned32(id))
    {
        SignalParameterEvent(code, static_cast<int>(*number));
        return;
    }
    if (!m_sink)
        return;
    for (const std::wstring& target : GetNotificationTargets())
        m_sink->NotifyControl(target, code, id);
}

void CVirtualMemory::AddNotificationTarget(const std::wstring& key)
{
    CParameterLockHold hold(GetLock());
    m_targets.push_back(key);
}

std::vector<std::wstring> CVirtualMemory::GetNotificationTargets() const
{
    CParameterLockHold hold(GetLock());
    // Returns a copy, so a target added while the events are being sent does not disturb the
    // caller's loop.
    return m_targets;
}

void CVirtualMemory::CreateEditBuffer()
{
    CParameterLockHold hold(GetLock());
    m_edit = std::make_unique<CBinaryBuffer>(*m_current);
}

bool CVirtualMemory::DiscardEdits()
{
    CParameterLockHold hold(GetLock());
    if (!m_edit)
        return false;
    // Discarding means starting over from the current values; editing stays on with a fresh copy.
    CreateEditBuffer();
    return true;
}

bool CVirtualMemory::ApplyEdits()
{
    CParameterLockHold hold(GetLock());
    if (!m_edit)
        return false;
    // Must be determined before the copy, after which both buffers are equal. m_modified is only
    // ever set here, so an apply without changes keeps an earlier mark until ClearModified.
    const bool changed = HasUnappliedData();
    if (changed)
        m_modified = true;
    m_current->CopyFrom(*m_edit);
    return changed;
}

bool CVirtualMemory::HasUnappliedData() const
{
    CParameterLockHold hold(GetLock());
    return m_edit && !m_edit->IsEqual(*m_current);
}

void CVirtualMemory::ExportData(CBinaryBuffer& target) const
{
    CParameterLockHold hold(GetLock());
    // Unapplied edits are exported when there is an edit buffer.
    target.CopyFrom(GetDataBuffer(true));
}

void CVirtualMemory::ImportData(const CBinaryBuffer& source)
{
    CParameterLockHold hold(GetLock());
    // A stored data set of another length would put values outside the buffer or at other places.
    if (source.GetLength() < GetLayoutSize())
        throw std::length_error("The stored data set is shorter than the parameter layout");
    // With an edit buffer the imported values count as edits and reach the current buffer only
    // through ApplyEdits.
    GetDataBuffer(true).CopyFrom(source);
}
