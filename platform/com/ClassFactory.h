#pragma once
// The class objects of an in-process server, from one table of its classes.
#include "platform/com/Object.h"

#include <span>

namespace com
{
using Creator = HRESULT (*)(IUnknown* outer, REFIID iid, void** out) noexcept;

// One class of a server: what DllGetClassObject creates and what registration writes.
struct ClassEntry
{
    const CLSID* clsid;
    Creator create; // &com::CreateInstance<CThing>
    const wchar_t* name;
    const wchar_t* threadingModel;
    const wchar_t* progId = nullptr; // none when null
};

class ClassFactory final : public Object<ClassFactory, IClassFactory>
{
public:
    explicit ClassFactory(Creator create) : m_create(create) {}

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override { return m_create(outer, iid, out); }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        lock ? Module::Lock() : Module::Unlock();
        return S_OK;
    }

private:
    Creator m_create;
};

// DllGetClassObject over the table.
HRESULT GetClassObject(std::span<const ClassEntry> classes, REFCLSID clsid, REFIID iid, void** out) noexcept;
} // namespace com
