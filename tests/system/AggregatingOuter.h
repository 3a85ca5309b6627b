#pragma once
// An outer object of the frame's that holds a DTM as a part of itself and hands every interface
// but its own on to it. While the part is being created the outer object has no part yet, so it
// answers E_NOINTERFACE for IDtm: the DTM cannot name its identity then.
#include "platform/com/Object.h"
#include "platform/com/Owners.h"

#include <objidl.h>

#include <tuple>

class CAggregatingOuter final : public com::Object<CAggregatingOuter, IPersist>
{
public:
    STDMETHODIMP GetClassID(CLSID* id) override
    {
        *id = CLSID_NULL;
        return S_OK;
    }
    HRESULT Aggregate(const wchar_t* name)
    {
        CLSID classId{};
        const HRESULT found = CLSIDFromProgID(name, &classId);
        if (FAILED(found))
            return found;
        return CoCreateInstance(classId, Controlling(), CLSCTX_INPROC_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(m_inner.Out()));
    }

    com::Ptr<IUnknown> m_inner;
    using ExtraInterfaces = std::tuple<com::Aggregate<&CAggregatingOuter::m_inner>>;
};
