// Objects with interface maps, aggregation, class factories and the module count.
#include "platform/com/ClassFactory.h"
#include "platform/com/TestObjects.h"

#include <gtest/gtest.h>

namespace
{
using testing_support::CUnlistedSink;

// Every test runs in a single-threaded apartment of its own. Interface pointers are locals of the
// test bodies, so they are released before TearDown leaves the apartment.
class ComTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    void TearDown() override { CoUninitialize(); }
};

// An outer object that hands the sink's interface out of an aggregated inner sink.
class COuter final : public com::Object<COuter, IPersist>
{
public:
    COuter()
    {
        // COM lets an aggregated object be requested only as IUnknown. The pointer returned is the
        // inner object's own unknown, which does not delegate to the outer one, so holding it
        // creates no reference cycle.
        com::Check(
            com::CreateInstance<CUnlistedSink>(Controlling(), IID_IUnknown, reinterpret_cast<void**>(m_inner.Out())));
    }
    STDMETHODIMP GetClassID(CLSID* id) override
    {
        *id = CLSID_NULL;
        return S_OK;
    }

    // Holds the inner object for the outer one's lifetime. The list below forwards IUnlistedSink
    // alone; other interfaces of the inner sink stay hidden.
    com::Ptr<IUnknown> m_inner;
    using ExtraInterfaces = std::tuple<com::Aggregate<&COuter::m_inner, IUnlistedSink>>;
};

// COM guarantees a stable pointer per object for IUnknown alone, so two interfaces belong to the
// same object exactly when these pointers match. The result holds a reference of its own.
com::Ptr<IUnknown> Identity(IUnknown* object)
{
    com::Ptr<IUnknown> identity;
    EXPECT_HRESULT_SUCCEEDED(object->QueryInterface(IID_PPV_ARGS(&identity)));
    return identity;
}

struct QueryCase
{
    const IID* iid;
    HRESULT expected;
};

TEST_F(ComTest, InterfaceMapAnswersItsInterfacesWithOneIdentity)
{
    // IPersist is expected as well because IPersistStream derives from it. The last two rows are
    // interfaces the sink must refuse.
    const QueryCase cases[] = {{&IID_IUnknown, S_OK},
                               {&IID_IDispatch, S_OK},
                               {&IID_IUnlistedSink, S_OK},
                               {&IID_IPersistStream, S_OK},
                               {&IID_IPersist, S_OK},
                               {&IID_IEnumVARIANT, E_NOINTERFACE},
                               {&IID_ISinkFrameOrder, E_NOINTERFACE}};
    auto sink = com::Make<CUnlistedSink>();
    const auto identity = Identity(static_cast<IUnlistedSink*>(sink.Get()));
    for (const QueryCase& row : cases)
    {
        com::Ptr<IUnknown> answer;
        EXPECT_EQ(sink->QueryInterface(*row.iid, reinterpret_cast<void**>(answer.Out())), row.expected)
            << com::GuidText(*row.iid);
        // A refused query leaves the pointer null, so there is no identity to compare.
        if (answer)
        {
            EXPECT_EQ(Identity(answer.Get()), identity) << com::GuidText(*row.iid);
        }
    }
}

TEST_F(ComTest, ObjectsHoldTheModuleUntilTheLastRelease)
{
    // Counts are compared with a starting value, so objects that already exist do not matter.
    const long before = com::Module::Count();
    {
        auto sink = com::Make<CUnlistedSink>();
        com::Ptr<IPersist> persist;
        ASSERT_HRESULT_SUCCEEDED(sink.As(&persist));
        // The object now lives through its second interface alone and must still count as one. The
        // inner scope then drops that last reference before the final check.
        sink.Reset();
        EXPECT_EQ(com::Module::Count(), before + 1);
    }
    EXPECT_EQ(com::Module::Count(), before);
}

TEST_F(ComTest, AggregatedObjectSharesTheOuterIdentityAndLifetime)
{
    const long before = com::Module::Count();
    {
        auto outer = com::Make<COuter>();
        const auto identity = Identity(static_cast<IPersist*>(outer.Get()));
        com::Ptr<IUnlistedSink> sink;
        ASSERT_HRESULT_SUCCEEDED(outer->QueryInterface(IID_PPV_ARGS(&sink)));
        EXPECT_EQ(Identity(sink.Get()), identity);
        // From the inner object's interface, the outer object's interfaces are reachable...
        com::Ptr<IPersist> persist;
        ASSERT_HRESULT_SUCCEEDED(sink.As(&persist));
        EXPECT_EQ(persist.Get(), static_cast<IPersist*>(outer.Get()));
        // ...and only the ids the outer object forwards reach the inner one.
        com::Ptr<IPersistStream> stream;
        // The inner sink does implement IPersistStream, as the interface map test shows, so this
        // refusal comes from the outer object's list.
        EXPECT_EQ(outer->QueryInterface(IID_PPV_ARGS(&stream)), E_NOINTERFACE);
        // The outer object and the inner sink each count once, hence two.
        EXPECT_EQ(com::Module::Count(), before + 2);
        outer.Reset();
        persist.Reset();
        // The inner sink's reference keeps the whole aggregate alive.
        EXPECT_EQ(com::Module::Count(), before + 2);
        // A null BSTR stands for an empty string, so this is a valid call, and it has to reach a
        // sink that still works.
        EXPECT_HRESULT_SUCCEEDED(sink->OnStarted(nullptr));
    }
    EXPECT_EQ(com::Module::Count(), before);
}

TEST_F(ComTest, AnAggregateMayAskOnlyForTheInnerUnknown)
{
    auto outer = com::Make<COuter>();
    com::Ptr<IUnlistedSink> sink;
    // Asks for IUnlistedSink together with an outer object. Such a pointer would delegate its
    // reference counting to the outer object and leave nothing to control the inner one with, so
    // creation must fail and leave the pointer null.
    EXPECT_EQ(com::CreateInstance<CUnlistedSink>(static_cast<IPersist*>(outer.Get()), IID_PPV_ARGS(&sink)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(sink, nullptr);
}

// An object that takes and drops a reference on its own count while it ends, as a handler that
// its end runs may: the count is marked by then, so the object ends once.
class CSelfHolding final : public com::Object<CSelfHolding, IPersist>
{
public:
    // The counters are static because they are read after the object is gone. The test sets them
    // to zero before each round.
    static inline int finalReleases = 0;
    static inline int destroyed = 0;
    ~CSelfHolding()
    {
        // With a plain count this pair would go from 0 to 1 and back to 0, and reaching zero again
        // would start a second destruction.
        OwnCount()->AddRef();
        OwnCount()->Release();
        ++destroyed;
    }
    void FinalRelease()
    {
        ++finalReleases;
        // The same pair as in the destructor, here at the earlier hook, so both stages of the end
        // are covered.
        OwnCount()->AddRef();
        OwnCount()->Release();
    }
    STDMETHODIMP GetClassID(CLSID* id) override
    {
        *id = CLSID_NULL;
        return S_OK;
    }
};

class CSelfHoldingOuter final : public com::Object<CSelfHoldingOuter, IPersistStream>
{
public:
    // Puts the self-holding object inside an aggregate, where its own count is separate from the
    // outer object's count that clients use.
    CSelfHoldingOuter()
    {
        com::Check(
            com::CreateInstance<CSelfHolding>(Controlling(), IID_IUnknown, reinterpret_cast<void**>(m_inner.Out())));
    }
    // This and the methods below exist so that the class can be instantiated; the test calls none
    // of them.
    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(IStream*) override { return E_NOTIMPL; }
    STDMETHODIMP Save(IStream*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

    com::Ptr<IUnknown> m_inner;
    using ExtraInterfaces = std::tuple<com::Aggregate<&CSelfHoldingOuter::m_inner>>;
};

TEST_F(ComTest, AReferenceTakenAndDroppedWhileTheObjectEndsDoesNotEndItAgain)
{
    // Runs once with the object standing alone and once with it as the inner part of an aggregate.
    // Both ways must give one FinalRelease and one destructor run.
    for (const bool aggregated : {false, true})
    {
        SCOPED_TRACE(aggregated);
        CSelfHolding::finalReleases = 0;
        CSelfHolding::destroyed = 0;
        const long before = com::Module::Count();
        {
            // An IUnknown pointer can hold either class. Closing this scope drops the last
            // reference, so the end has run before the counters are read.
            com::Ptr<IUnknown> holder;
            if (aggregated)
                holder = com::Make<CSelfHoldingOuter>();
            else
                holder = com::Make<CSelfHolding>();
        }
        EXPECT_EQ(CSelfHolding::finalReleases, 1);
        EXPECT_EQ(CSelfHolding::destroyed, 1);
        EXPECT_EQ(com::Module::Count(), before);
    }
}

constexpr GUID classId = {0xDA742B5C, 0xC67F, 0x4B10, {0x9A, 0x40, 0xE2, 0xD2, 0x07, 0xBF, 0x7D, 0xF4}};
// Ties the class id to the function that creates the object, so the factory can serve a class it
// knows only through its table entry.
constexpr com::ClassEntry classes[] = {
    {&classId, &com::CreateInstance<CUnlistedSink>, L"Quolan test sink", L"Apartment"}};

TEST_F(ComTest, ClassFactoryCreatesFromTheTableAndLocksTheServer)
{
    com::Ptr<IClassFactory> unknown;
    // An interface id serves here as a class id that the table does not contain.
    EXPECT_EQ(com::GetClassObject(classes, IID_IUnlistedSink, IID_PPV_ARGS(&unknown)), CLASS_E_CLASSNOTAVAILABLE);

    com::Ptr<IClassFactory> factory;
    ASSERT_HRESULT_SUCCEEDED(com::GetClassObject(classes, classId, IID_PPV_ARGS(&factory)));
    com::Ptr<IUnlistedSink> sink;
    ASSERT_HRESULT_SUCCEEDED(factory->CreateInstance(nullptr, IID_PPV_ARGS(&sink)));
    EXPECT_HRESULT_SUCCEEDED(sink->OnProgress(1));

    // This count already includes the live factory and sink. The lock adds one and the two resets
    // take two away, which leaves before - 1: the lock alone must keep the server loaded.
    const long before = com::Module::Count();
    ASSERT_HRESULT_SUCCEEDED(factory->LockServer(TRUE));
    factory.Reset();
    sink.Reset();
    EXPECT_EQ(com::Module::Count(), before - 1);
    EXPECT_FALSE(com::Module::CanUnload());
    ASSERT_HRESULT_SUCCEEDED(com::GetClassObject(classes, classId, IID_PPV_ARGS(&factory)));
    // The lock is undone through a different factory object, so it belongs to the server and not
    // to the factory that took it. From before - 1 the new factory adds one, then the unlock and
    // the reset each take one: before - 2.
    EXPECT_HRESULT_SUCCEEDED(factory->LockServer(FALSE));
    factory.Reset();
    EXPECT_EQ(com::Module::Count(), before - 2);
}

TEST_F(ComTest, DualServesItsIDispatchFromTheTypeLibrary)
{
    auto sink = com::Make<CUnlistedSink>();
    com::Ptr<IDispatch> dispatch;
    ASSERT_HRESULT_SUCCEEDED(sink.As(&dispatch));

    // GetIDsOfNames takes non-const strings although it only reads them, hence the cast.
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"OnStarted")};
    DISPID id = DISPID_UNKNOWN;
    ASSERT_HRESULT_SUCCEEDED(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
    EXPECT_EQ(id, 6);

    com::Variant tag(std::wstring_view(L"LT-7"));
    // One positional argument and no named ones. The variant keeps ownership of its string, since
    // Invoke does not free its arguments.
    DISPPARAMS parameters{tag.Get(), nullptr, 1, 0};
    ASSERT_HRESULT_SUCCEEDED(
        dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr));
    EXPECT_EQ(sink->record.Calls(), std::vector<std::wstring>{L"OnStarted LT-7"});

    com::Ptr<ITypeInfo> info;
    // An IDispatch offers at most one type description, at index 0, so index 1 must be refused.
    EXPECT_EQ(dispatch->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
    ASSERT_HRESULT_SUCCEEDED(dispatch->GetTypeInfo(0, 0, &info));
    const com::TypeAttr attr(*info.Get());
    EXPECT_EQ(attr->guid, IID_IUnlistedSink);
}
} // namespace
