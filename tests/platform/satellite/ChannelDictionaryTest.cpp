// The channel dictionary through COM, as a DTM fills it and as a frame reads it.
#include "platform/com/Object.h"
#include "platform/satellite/SatelliteSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// A channel stand-in; the dictionary keeps whatever it is given.
class CChannel final : public com::Object<CChannel, IPersist>
{
public:
    STDMETHODIMP GetClassID(CLSID* id) override
    {
        *id = CLSID_NULL;
        return S_OK;
    }
};

// One that offers IDispatch, as FDT channels do.
class CDispatchChannel final : public com::Object<CDispatchChannel, IDispatch>
{
public:
    // These four refusals are enough: the tests need an object that answers QueryInterface for
    // IDispatch, which is what makes the enumerator hand it out as VT_DISPATCH.
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

// COM promises one and the same IUnknown pointer for an object, whichever of its interfaces is
// asked, so results of this function can be compared with == to tell whether two pointers mean the
// same object. Null gives null, and a failed query leaves the result null too.
com::Ptr<IUnknown> Identity(IUnknown* object)
{
    com::Ptr<IUnknown> identity;
    if (object != nullptr)
    {
        object->QueryInterface(IID_PPV_ARGS(&identity));
    }
    return identity;
}

// Starts each test with two channels, "HART Channel" at position 1 and "Loop 2" at position 2; the
// expected counts and positions below rest on that.
class ChannelDictionaryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The thread needs an apartment before CoCreateInstance can work.
        ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        ASSERT_HRESULT_SUCCEEDED(
            CoCreateInstance(CLSID_ChannelDictionary, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dictionary)));
        // Both pointers lead to one object, so what is added through registry is found through
        // dictionary.
        ASSERT_HRESULT_SUCCEEDED(dictionary.As(&registry));
        ASSERT_HRESULT_SUCCEEDED(registry->AddChannel(com::Bstr(L"HART Channel").Get(), first.Get()));
        ASSERT_HRESULT_SUCCEEDED(registry->AddChannel(com::Bstr(L"Loop 2").Get(), second.Get()));
    }
    void TearDown() override
    {
        // Both interfaces go before CoUninitialize, which may unload the server's DLL; a Release
        // after that would run code that is no longer mapped.
        registry.Reset();
        dictionary.Reset();
        CoUninitialize();
    }

    // The channel that dictionary answers for key, by the early-bound call or by Invoke.
    com::Ptr<IUnknown> Find(com::Variant key, std::optional<WORD> invokeFlags = std::nullopt)
    {
        com::Ptr<IUnknown> found;
        // No flags means the early-bound call. Otherwise the flags go to Invoke unchanged, so one
        // table of keys can drive both routes.
        if (!invokeFlags)
        {
            const HRESULT result = dictionary->FindChannel(*key.Get(), &found);
            // A miss must be a failure code together with a null pointer, and a hit a success code
            // together with an object; a success with null would fail here.
            EXPECT_EQ(SUCCEEDED(result), found != nullptr);
            return found;
        }
        com::Variant result;
        // One positional argument and no named ones.
        DISPPARAMS parameters{key.Get(), nullptr, 1, 0};
        // A failed Invoke or a result that is no object leaves found null, the same answer a miss
        // gives on the early-bound route.
        if (SUCCEEDED(dictionary->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, *invokeFlags, &parameters,
                                         result.Out(), nullptr, nullptr)) &&
            (result.Type() == VT_UNKNOWN || result.Type() == VT_DISPATCH))
        {
            // V_UNKNOWN also reads a VT_DISPATCH result correctly, because IDispatch derives from
            // IUnknown and both share the union's slot. Identity takes a reference of its own, so
            // the channel outlives result.
            found = Identity(V_UNKNOWN(result.Get()));
        }
        return found;
    }

    com::Ptr<IChannelDictionary> dictionary;
    com::Ptr<IChannelRegistry> registry;
    // Built with the fixture, before SetUp runs. The temporary that Make returns lives to the end
    // of the full expression, by which time Identity has taken its own reference.
    com::Ptr<IUnknown> first = Identity(static_cast<IPersist*>(com::Make<CChannel>().Get()));
    com::Ptr<IUnknown> second = Identity(static_cast<IDispatch*>(com::Make<CDispatchChannel>().Get()));
};

struct LookupCase
{
    const char* name;
    // A function instead of a stored Variant, so that each lookup gets a newly built key.
    com::Variant (*key)();
    int channel; // 1 or 2, 0 for none
};

// Positions count from 1, so with two channels 0 and 3 both miss. Text is matched as a name, with
// case: "hart channel" does not find "HART Channel", and the text "1" finds nothing although
// position 1 is taken.
const LookupCase lookups[] = {
    {"by name", [] { return com::Variant(std::wstring_view(L"Loop 2")); }, 2},
    {"by name, case as added", [] { return com::Variant(std::wstring_view(L"hart channel")); }, 0},
    {"unknown name", [] { return com::Variant(std::wstring_view(L"Loop 3")); }, 0},
    {"a digit is a name", [] { return com::Variant(std::wstring_view(L"1")); }, 0},
    {"first by position", [] { return com::Variant(1L); }, 1},
    {"second by position", [] { return com::Variant(2L); }, 2},
    {"position 0", [] { return com::Variant(0L); }, 0},
    {"past the end", [] { return com::Variant(3L); }, 0},
    {"position as a short",
     [] {
         com::Variant value;
         // Type and value are set by hand to get a 16-bit integer; the lookup must accept it just
         // as it does the VT_I4 that 2L gives.
         V_VT(value.Get()) = VT_I2, V_I2(value.Get()) = 2;
         return value;
     },
     2},
    {"no key", [] { return com::Variant(); }, 0},
    {"position by reference",
     [] {
         // Static because the Variant carries just the address, and the key is used after this
         // lambda has returned.
         static LONG position = 2;
         com::Variant value;
         // A VT_BYREF variant does not own what it points to, so clearing the key leaves position
         // alone.
         V_VT(value.Get()) = VT_BYREF | VT_I4, V_I4REF(value.Get()) = &position;
         return value;
     },
     2},
};

TEST_F(ChannelDictionaryTest, FindsChannelsByNameAndPositionEarlyAndLateBound)
{
    // The last entry combines both flags, as callers do whose language cannot tell a method call
    // from a property read.
    const std::optional<WORD> ways[] = {std::nullopt, WORD{DISPATCH_METHOD}, WORD{DISPATCH_PROPERTYGET},
                                        WORD{DISPATCH_METHOD | DISPATCH_PROPERTYGET}};
    for (const auto& way : ways)
    {
        for (const LookupCase& row : lookups)
        {
            // The trace shows 0 for the early-bound call, then 1, 2 and 3 for the Invoke flags.
            SCOPED_TRACE(testing::Message() << row.name << ", flags " << (way ? *way : 0));
            const com::Ptr<IUnknown> expected = row.channel == 1 ? first : row.channel == 2 ? second : nullptr;
            EXPECT_EQ(Find(row.key(), way), expected);
        }
    }
}

// A by-reference key whose pointer leads nowhere is refused, not followed.
TEST_F(ChannelDictionaryTest, RefusesAKeyThatRefersToNothing)
{
    // The outer key's reference is good and the one inside it is null, so checking just the first
    // step would not catch this case. It is static so that its address stays valid in the table.
    static VARIANT nowhere = [] {
        VARIANT inner;
        VariantInit(&inner);
        V_VT(&inner) = VT_BYREF | VT_BSTR, V_BSTRREF(&inner) = nullptr;
        return inner;
    }();
    static VARIANT loop = [] {
        VARIANT inner;
        VariantInit(&inner);
        V_VT(&inner) = VT_BYREF | VT_VARIANT, V_VARIANTREF(&inner) = &inner;
        return inner;
    }();
    const struct
    {
        const char* name;
        VARTYPE type;
        void* pointer;
    } keys[] = {
        {"a null text reference", VT_BYREF | VT_BSTR, nullptr},
        {"a null number reference", VT_BYREF | VT_I4, nullptr},
        {"a null variant reference", VT_BYREF | VT_VARIANT, nullptr},
        {"a variant reference to a null reference", VT_BYREF | VT_VARIANT, &nowhere},
        {"a variant reference to itself", VT_BYREF | VT_VARIANT, &loop},
    };
    for (const auto& key : keys)
    {
        SCOPED_TRACE(key.name);
        VARIANT value;
        VariantInit(&value);
        // V_BYREF writes the union slot that the typed reference macros read, which lets one void
        // pointer column serve all the types in the table.
        V_VT(&value) = key.type, V_BYREF(&value) = key.pointer;
        com::Ptr<IUnknown> found;
        EXPECT_EQ(dictionary->FindChannel(value, &found), E_INVALIDARG);
        EXPECT_EQ(found, nullptr);
        com::Variant result;
        DISPPARAMS parameters{&value, nullptr, 1, 0};
        // Late bound, any failure code will do, whereas the early-bound call above must answer
        // E_INVALIDARG exactly.
        EXPECT_TRUE(FAILED(dictionary->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                              &parameters, result.Out(), nullptr, nullptr)));
    }
    EXPECT_EQ(Find(com::Variant(1L)), first) << "the dictionary still answers";
}

// The references an object holds besides the caller's.
ULONG ReferencesOf(IUnknown& object)
{
    // Release returns the count after the extra reference is gone again: with one holder AddRef
    // makes 2 and Release gives 1. The number serves for comparison with an earlier one.
    object.AddRef();
    return object.Release();
}

// What a late-bound caller gets wrong is refused before it reaches the type information's
// dispatcher, and such a call neither changes the collection nor keeps its arguments.
TEST_F(ChannelDictionaryTest, LateBoundCallsWithWrongCountsOrPointersAreRefusedAndChangeNothing)
{
    const auto extra = com::Make<CChannel>();
    // The baseline is taken before any argument holds the channel, and is compared again once the
    // test has cleared its arguments.
    const ULONG held = ReferencesOf(*extra.Get());
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"AddChannel")};
    DISPID id = 0;
    EXPECT_EQ(registry->GetIDsOfNames(IID_NULL, nullptr, 1, LOCALE_USER_DEFAULT, &id), E_POINTER);
    EXPECT_EQ(registry->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, nullptr), E_POINTER);
    // The interface id parameter of GetIDsOfNames is reserved and must be IID_NULL.
    EXPECT_EQ(registry->GetIDsOfNames(IID_IUnknown, names, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNINTERFACE);
    ASSERT_HRESULT_SUCCEEDED(registry->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));

    const auto channelArgument = [&] {
        return com::Variant(static_cast<IUnknown*>(static_cast<IPersist*>(extra.Get())));
    };
    // DISPPARAMS lists arguments last to first, so AddChannel(name, channel) is passed as channel,
    // then name. The leading 1L therefore stands for a third parameter after the channel.
    com::Variant three[] = {com::Variant(1L), channelArgument(), com::Variant(std::wstring_view(L"Third"))};
    // A well-formed argument list for AddChannel, so in the rows that use it for that method the
    // fault lies in the interface id or in the named argument data alone.
    com::Variant two[] = {channelArgument(), com::Variant(std::wstring_view(L"Third"))};
    // Gives the last row a pointer that is not null, so its counts are what is wrong. It is a
    // single id while the row claims two, so the call must be refused before a second one is read.
    DISPID named = DISPID_PROPERTYPUT;
    const struct
    {
        const char* name;
        IDispatch* target;
        DISPID member;
        REFIID iid;
        DISPPARAMS parameters;
        HRESULT expected;
    } calls[] = {
        {"AddChannel with one too many",
         registry.Get(),
         id,
         IID_NULL,
         {three[0].Get(), nullptr, 3, 0},
         DISP_E_BADPARAMCOUNT},
        {"FindChannel with one too many",
         dictionary.Get(),
         DISPID_VALUE,
         IID_NULL,
         {two[0].Get(), nullptr, 2, 0},
         DISP_E_BADPARAMCOUNT},
        {"RemoveAllChannels with one",
         registry.Get(),
         2,
         IID_NULL,
         {two[0].Get(), nullptr, 1, 0},
         DISP_E_BADPARAMCOUNT},
        {"AddChannel for another interface",
         registry.Get(),
         id,
         IID_IUnknown,
         {two[0].Get(), nullptr, 2, 0},
         DISP_E_UNKNOWNINTERFACE},
        {"arguments counted but absent", registry.Get(), id, IID_NULL, {nullptr, nullptr, 2, 0}, E_POINTER},
        {"a named argument without its id", registry.Get(), id, IID_NULL, {two[0].Get(), nullptr, 2, 1}, E_POINTER},
        {"more named than all arguments", registry.Get(), id, IID_NULL, {two[0].Get(), &named, 1, 2}, E_INVALIDARG},
    };
    for (const auto& call : calls)
    {
        SCOPED_TRACE(call.name);
        // Invoke takes a pointer to non-const DISPPARAMS, and the row is const.
        DISPPARAMS parameters = call.parameters;
        com::Variant result;
        EXPECT_EQ(call.target->Invoke(call.member, call.iid, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                                      result.Out(), nullptr, nullptr),
                  call.expected);
        // Checked after each call: an AddChannel that went through would make the count 3, and a
        // RemoveAllChannels would make it 0.
        LONG count = 0;
        EXPECT_HRESULT_SUCCEEDED(dictionary->get_Count(&count));
        EXPECT_EQ(count, 2) << "the collection changed";
    }
    EXPECT_EQ(registry->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              E_POINTER);
    // The test's own arguments hold the channel too and must let go before the count can be
    // compared with the baseline.
    for (auto& argument : three)
        argument = com::Variant();
    for (auto& argument : two)
        argument = com::Variant();
    EXPECT_EQ(ReferencesOf(*extra.Get()), held) << "a refused call kept its argument";
}

TEST_F(ChannelDictionaryTest, NamesResolveToTheCollectionsMembers)
{
    struct NameCase
    {
        const wchar_t* name;
        DISPID id;
    };
    // DISPID_VALUE makes FindChannel the default member, and DISPID_NEWENUM is the id a For Each
    // loop asks for. Count is invoked by its number 1 in the next test.
    const NameCase names[] = {{L"FindChannel", DISPID_VALUE}, {L"Count", 1}, {L"_NewEnum", DISPID_NEWENUM}};
    for (const NameCase& row : names)
    {
        LPOLESTR text[] = {const_cast<LPOLESTR>(row.name)};
        DISPID id = 0;
        EXPECT_HRESULT_SUCCEEDED(dictionary->GetIDsOfNames(IID_NULL, text, 1, LOCALE_USER_DEFAULT, &id));
        EXPECT_EQ(id, row.id) << testing::PrintToString(std::wstring(row.name));
    }
}

TEST_F(ChannelDictionaryTest, CountsEarlyAndLateBound)
{
    LONG count = 0;
    ASSERT_HRESULT_SUCCEEDED(dictionary->get_Count(&count));
    EXPECT_EQ(count, 2);

    for (const WORD flags : {WORD{DISPATCH_PROPERTYGET}, WORD{DISPATCH_METHOD | DISPATCH_PROPERTYGET}})
    {
        com::Variant result;
        DISPPARAMS none{};
        ASSERT_HRESULT_SUCCEEDED(
            dictionary->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, flags, &none, result.Out(), nullptr, nullptr));
        // The type has to be settled first, since V_I4 just reads the union and would return
        // meaningless bits for another type.
        ASSERT_EQ(result.Type(), VT_I4);
        EXPECT_EQ(V_I4(result.Get()), 2);
    }
}

TEST_F(ChannelDictionaryTest, EnumeratesInTheOrderOfAdding)
{
    com::Variant result;
    DISPPARAMS none{};
    // Asks for the enumerator by its standard id, as a For Each loop in a script does.
    ASSERT_HRESULT_SUCCEEDED(dictionary->Invoke(DISPID_NEWENUM, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                                &none, result.Out(), nullptr, nullptr));
    ASSERT_EQ(result.Type(), VT_UNKNOWN);
    com::Ptr<IEnumVARIANT> items;
    ASSERT_HRESULT_SUCCEEDED(com::Ptr<IUnknown>(V_UNKNOWN(result.Get())).As(&items));

    VARIANT fetched[3];
    ULONG count = 0;
    // Three are requested and two exist, so Next answers S_FALSE and reports 2; fetched[2] is
    // neither read nor cleared afterwards.
    EXPECT_EQ(items->Next(3, fetched, &count), S_FALSE);
    ASSERT_EQ(count, 2u);
    // The variant type follows the channel: the first offers no IDispatch and comes as VT_UNKNOWN,
    // the second offers it and comes as VT_DISPATCH.
    EXPECT_EQ(V_VT(&fetched[0]), VT_UNKNOWN);
    EXPECT_EQ(V_VT(&fetched[1]), VT_DISPATCH);
    EXPECT_EQ(Identity(V_UNKNOWN(&fetched[0])), first);
    EXPECT_EQ(Identity(V_DISPATCH(&fetched[1])), second);
    // The caller owns the references Next hands out and has to clear them.
    VariantClear(&fetched[0]);
    VariantClear(&fetched[1]);

    // A clone keeps its own place; Skip past the end says so.
    ASSERT_HRESULT_SUCCEEDED(items->Reset());
    EXPECT_EQ(items->Skip(1), S_OK);
    com::Ptr<IEnumVARIANT> clone;
    ASSERT_HRESULT_SUCCEEDED(items->Clone(&clone));
    // The original stands after the first item with one left, so skipping two falls short. The
    // clone was taken before this and must still deliver the second channel.
    EXPECT_EQ(items->Skip(2), S_FALSE);
    com::Variant next;
    // The count pointer may be null because a single item is requested.
    EXPECT_EQ(clone->Next(1, next.Out(), nullptr), S_OK);
    EXPECT_EQ(Identity(V_UNKNOWN(next.Get())), second);

    // The enumerator is a snapshot: removing the channels later does not change it.
    ASSERT_HRESULT_SUCCEEDED(registry->RemoveAllChannels());
    ASSERT_HRESULT_SUCCEEDED(clone->Reset());
    // Skipping two succeeds just if both items are still in the snapshot, although the collection
    // is now empty.
    EXPECT_EQ(clone->Skip(2), S_OK);
}

TEST_F(ChannelDictionaryTest, AddingAHeldNameReplacesItsChannelInPlace)
{
    const auto third = Identity(static_cast<IPersist*>(com::Make<CChannel>().Get()));
    // The name is already held at position 1, so the count stays 2 and position 1 now answers
    // third.
    ASSERT_HRESULT_SUCCEEDED(registry->AddChannel(com::Bstr(L"HART Channel").Get(), third.Get()));
    LONG count = 0;
    ASSERT_HRESULT_SUCCEEDED(dictionary->get_Count(&count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Find(com::Variant(1L)), third);
    // A null channel is refused, even under a name not yet held.
    EXPECT_EQ(registry->AddChannel(com::Bstr(L"Loop 3").Get(), nullptr), E_POINTER);

    ASSERT_HRESULT_SUCCEEDED(registry->RemoveAllChannels());
    ASSERT_HRESULT_SUCCEEDED(dictionary->get_Count(&count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Find(com::Variant(std::wstring_view(L"Loop 2"))), nullptr);
}

// Each dual interface answers its own names: the registry's IDispatch adds channels.
TEST_F(ChannelDictionaryTest, RegistryIsLateBoundThroughItsOwnIDispatch)
{
    ASSERT_HRESULT_SUCCEEDED(registry->RemoveAllChannels());
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"AddChannel")};
    DISPID id = 0;
    ASSERT_HRESULT_SUCCEEDED(registry->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
    // On the dictionary's own IDispatch the id 1 is Count, so this also shows that the registry
    // resolves names against its own interface.
    EXPECT_EQ(id, 1);
    // Last parameter first: the channel, then the name.
    com::Variant arguments[] = {com::Variant(first.Get()), com::Variant(std::wstring_view(L"Late"))};
    DISPPARAMS parameters{arguments[0].Get(), nullptr, 2, 0};
    ASSERT_HRESULT_SUCCEEDED(
        registry->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr));
    EXPECT_EQ(Find(com::Variant(std::wstring_view(L"Late"))), first);
}

// Stands outside the fixture, whose dictionary would itself keep the module in use.
TEST(SatelliteModule, CanUnloadOnceEveryObjectAndLockIsGone)
{
    ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    {
        com::Ptr<IClassFactory> factory;
        ASSERT_HRESULT_SUCCEEDED(
            CoGetClassObject(CLSID_ChannelDictionary, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&factory)));
        // Finds the DLL that CoGetClassObject has just loaded, without adding a reference to it;
        // before that call there might be no module to find.
        const HMODULE module = GetModuleHandleW(testing_support::SatellitePath().c_str());
        ASSERT_NE(module, nullptr);
        // Asking the export directly reads the module's answer without having COM unload it.
        const auto canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(module, "DllCanUnloadNow"));
        ASSERT_NE(canUnload, nullptr);

        com::Ptr<IChannelDictionary> dictionary;
        ASSERT_HRESULT_SUCCEEDED(factory->CreateInstance(nullptr, IID_PPV_ARGS(&dictionary)));
        // The lock outlives the factory it was taken through, so releasing the factory next does
        // not undo it.
        ASSERT_HRESULT_SUCCEEDED(factory->LockServer(TRUE));
        factory.Reset();
        com::Ptr<IUnknown> enumerator;
        ASSERT_HRESULT_SUCCEEDED(dictionary->get__NewEnum(&enumerator));
        // From here the enumerator is the one object left, so it has to keep the module loaded by
        // itself.
        dictionary.Reset();
        EXPECT_EQ(canUnload(), S_FALSE) << "an enumerator and a server lock are held";
        enumerator.Reset();
        EXPECT_EQ(canUnload(), S_FALSE) << "a server lock is held";

        // The first factory is gone, so a new one is needed to give the lock back; the lock counts
        // for the module, not for one factory object.
        ASSERT_HRESULT_SUCCEEDED(
            CoGetClassObject(CLSID_ChannelDictionary, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(&factory)));
        ASSERT_HRESULT_SUCCEEDED(factory->LockServer(FALSE));
        factory.Reset();
        // S_OK requires that the dictionary, the enumerator, both factories and the lock are all
        // gone.
        EXPECT_EQ(canUnload(), S_OK);
    }
    CoUninitialize();
}

TEST(SatelliteModule, ClassRefusesAnotherInterfaceFromAnAggregate)
{
    ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    {
        auto outer = com::Make<CChannel>();
        com::Ptr<IChannelDictionary> dictionary;
        // An aggregating caller may ask for nothing but IUnknown at creation; with an outer object
        // and IChannelDictionary requested, creation must fail.
        EXPECT_EQ(CoCreateInstance(CLSID_ChannelDictionary, static_cast<IPersist*>(outer.Get()), CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&dictionary)),
                  CLASS_E_NOAGGREGATION);
    }
    CoUninitialize();
}
} // namespace
