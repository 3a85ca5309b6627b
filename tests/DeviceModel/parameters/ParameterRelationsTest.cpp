/*
 * Exercises what surrounds a parameter's value: attribute events, edit actions, updaters,
 * comparison of data sets, lookup by index, logging, and the image and index types. Small doubles
 * record each call that reaches them, and the tests compare the whole record, so an extra, missing
 * or reordered call fails as well as a wrong one. Most tests build parameters through the
 * fixture's factory, while the logger tests need no data set. Several tables run against one
 * shared object, so the recorder is cleared before each case.
 */
#include "DeviceModel/parameters/DeviceModelLogger.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/ImageAndIndexParameters.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/ParameterTestSupport.h"
#include "DeviceModel/parameters/StringParameter.h"
#include "foundation/text/LanguageSupport.h"

#include <functional>
#include <optional>
#include <stdexcept>

namespace
{
// Two targets are registered so that the order of delivery shows, and so that an edit action has a
// first key to choose.
class RelationsTest : public ParameterTest
{
protected:
    RelationsTest()
    {
        offline.SetNotificationSink(&sink);
        offline.AddNotificationTarget(L"ui");
        offline.AddNotificationTarget(L"second");
    }
};

// Plays the executor of edit actions. It notes the call before it throws, so a failing method
// still leaves its trace in the list and a test can tell "ran and failed" from "never ran".
class CScriptedOperations : public IOperations
{
public:
    bool ExecuteMethod(int methodId, const std::wstring& controlKey) override
    {
        calls.push_back(std::to_wstring(methodId) + L"@" + controlKey);
        if (fails)
            throw std::runtime_error("method failed");
        return result;
    }
    bool result = true;
    bool fails = false;
    std::vector<std::wstring> calls;
};

TEST_F(RelationsTest, AttributeSettersRaiseEvent110OnlyWhileNotificationIsOn)
{
    CNumericParameter& number = *factory.CreateNumericParameter(7, L"n", 19);
    CNumericParameter& unit = *factory.CreateNumericParameter(8, L"u", 10);
    CScriptedOperations executor;
    struct Case
    {
        const char* setter;
        std::function<void()> change;
        bool raises;
    };
    // The last five setters change the parameter without announcing it. They are listed with false
    // so that an event added to one of them by mistake is noticed.
    const Case cases[] = {
        {"SetLabel", [&] { number.SetLabel(L"n_Label"); }, true},
        {"SetHelp", [&] { number.SetHelp(L"n_Help"); }, true},
        {"SetHandling", [&] { number.SetHandling(0); }, true},
        {"SetVisible", [&] { number.SetVisible(false); }, true},
        {"SetUnit", [&] { number.SetUnit(L"UNIT_BAR"); }, true},
        {"SetUnitParameter", [&] { number.SetUnitParameter(&unit); }, true},
        {"SetDynamic", [&] { number.SetDynamic(true); }, true},
        {"SetPreEditAction", [&] { number.SetPreEditAction(5, &executor); }, true},
        {"SetPostEditAction", [&] { number.SetPostEditAction(6, &executor); }, true},
        {"SetEditFormat", [&] { number.SetEditFormat(L"%4d"); }, true},
        {"SetDisplayFormat", [&] { number.SetDisplayFormat(L"%5d"); }, true},
        {"SetScalingFactor", [&] { number.SetScalingFactor(10.0); }, true},
        {"SetOffset", [&] { number.SetOffset(1.0); }, true},
        {"SetMinValue", [&] { number.SetMinValue(0.0, 0); }, true},
        {"SetMaxValue", [&] { number.SetMaxValue(50.0, 0); }, true},
        {"SetSignalType", [&] { number.SetSignalType(1); }, false},
        {"SetValueValid", [&] { number.SetValueValid(false); }, false},
        {"SetPreReadAction", [&] { number.SetPreReadAction(9); }, false},
        {"SetPostWriteAction", [&] { number.SetPostWriteAction(9); }, false},
        {"AddRange", [&] { number.AddRange(60.0, 70.0); }, false},
    };
    const std::vector<RecordedEvent> one110 = {{L"ui", 110, L"7"}, {L"second", 110, L"7"}};
    // The silent pass comes first and leaves the attributes set. The second pass then sets the
    // same values again and still expects events, so a setter may not skip its event because
    // nothing changed.
    for (const bool notification : {false, true})
    {
        number.SetAttributeNotification(notification);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.setter << " notification " << notification);
            sink.events.clear();
            c.change();
            // The full list is compared: one event for each target, in the order of registration,
            // with the parameter's identifier as text.
            EXPECT_EQ(sink.events, notification && c.raises ? one110 : std::vector<RecordedEvent>{});
        }
    }
}

TEST_F(RelationsTest, EditActionsRunThroughTheExecutorWithTheFirstTargetKey)
{
    CNumericParameter& number = *factory.CreateNumericParameter(7, L"n", 19);
    struct Case
    {
        const char* name;
        bool withExecutor;
        int action;
        bool executorResult;
        bool executorFails;
        bool expected;
        std::vector<std::wstring> calls;
    };
    // Without an executor or with action 0 nothing is called and the answer is true, even where
    // the scripted result is false. Once a method does run, its answer counts, and an exception is
    // turned into false instead of reaching the caller.
    const Case cases[] = {
        {"no executor", false, 12, true, false, true, {}},
        {"no action", true, 0, false, false, true, {}},
        {"method succeeds", true, 12, true, false, true, {L"12@ui"}},
        {"method answers false", true, 12, false, false, false, {L"12@ui"}},
        {"method throws", true, 12, true, true, false, {L"12@ui"}},
    };
    for (const Case& c : cases)
    {
        // Both kinds of action must follow the same rules, so each case runs once as pre-edit and
        // once as post-edit.
        for (const bool pre : {true, false})
        {
            SCOPED_TRACE(testing::Message() << c.name << (pre ? " pre-edit" : " post-edit"));
            CScriptedOperations executor;
            executor.result = c.executorResult;
            executor.fails = c.executorFails;
            IOperations* used = c.withExecutor ? &executor : nullptr;
            // Clear the other action so that only the one under test can run.
            number.SetPreEditAction(pre ? c.action : 0, used);
            number.SetPostEditAction(pre ? 0 : c.action, used);
            EXPECT_EQ(pre ? number.ExecutePreEditAction() : number.ExecutePostEditAction(), c.expected);
            EXPECT_EQ(executor.calls, c.calls);
            // The cleared action answers true even while the executor is set to fail, which shows
            // that the two identifiers are kept apart.
            EXPECT_TRUE(pre ? number.ExecutePostEditAction() : number.ExecutePreEditAction());
        }
    }
}

// The plain fixture registers no notification target, so there is no first key. The method runs
// all the same, and the recorded call ends right after the "@".
TEST_F(ParameterTest, EditActionWithoutTargetsGetsAnEmptyKey)
{
    CNumericParameter& number = *factory.CreateNumericParameter(7, L"n", 19);
    CScriptedOperations executor;
    number.SetPostEditAction(3, &executor);
    EXPECT_TRUE(number.ExecutePostEditAction());
    EXPECT_EQ(executor.calls, std::vector<std::wstring>{L"3@"});
}

// Writes its owner's identifier into a list shared by the updaters of several parameters, so one
// sequence shows the order across parameters. The base's builder getter is made public here for
// the test to read.
class CRecordingUpdater : public CUpdaterBase
{
public:
    CRecordingUpdater(int owner, std::vector<int>& order)
        : CUpdaterBase(nullptr, nullptr), m_owner(owner), m_order(order)
    {}
    void Update() override { m_order.push_back(m_owner); }
    using CUpdaterBase::GetMenuBuilder;

private:
    int m_owner;
    std::vector<int>& m_order;
};

TEST_F(ParameterTest, RunUpdatersHandsTheBuilderToEveryUpdaterInIdentifierOrder)
{
    std::vector<int> order;
    std::vector<CRecordingUpdater*> updaters;
    // Parameter 3 is created before 1, so the expected 1, 1, 3, 3 can't come from creation order.
    // Two updaters on each show that a parameter runs its whole list before the next one starts.
    for (const int id : {3, 1})
    {
        CNumericParameter& number = *factory.CreateNumericParameter(id, L"", 10);
        for (int i = 0; i < 2; ++i)
        {
            auto updater = std::make_unique<CRecordingUpdater>(id, order);
            // The raw pointer has to be taken before the move, which hands the updater to the
            // parameter.
            updaters.push_back(updater.get());
            number.AddUpdater(std::move(updater));
        }
    }
    // A parameter without updaters and an index array lie among the others and must be passed over
    // without an error.
    factory.CreateNumericParameter(2, L"", 10); // no updater
    factory.CreateIndexArray(4, L"array");

    // Only passed on, never used by the parameter model.
    int builderObject = 0;
    auto* builder = reinterpret_cast<IMenuBuilder*>(&builderObject);
    offline.RunUpdaters(builder);
    EXPECT_EQ(order, (std::vector<int>{1, 1, 3, 3}));
    for (const CRecordingUpdater* updater : updaters)
        EXPECT_EQ(updater->GetMenuBuilder(), builder);

    // The second run goes without a builder and must keep the same order. The list of parameters
    // names 1 and 3 once each, although both have two updaters.
    order.clear();
    offline.RunAllUpdaters();
    EXPECT_EQ(order, (std::vector<int>{1, 1, 3, 3}));
    EXPECT_EQ(offline.GetParametersWithUpdaters(), (std::vector<int>{1, 3}));
}

// Fills two data sets with the same identifiers and compares them in both directions. The result
// is sorted by identifier, although 5 is created before 1, and the index array 3 is not listed
// because it has no bytes to compare.
TEST_F(ParameterTest, DifferentParametersCompareSizesAndCurrentBytesOfPrimitivesOnly)
{
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameterFactory onlineFactory{online, &services};
    for (auto* f : {&factory, &onlineFactory})
    {
        f->CreateNumericParameter(5, L"", 11);
        f->CreateNumericParameter(1, L"", 11);
        f->CreateIndexArray(3, L"array");
    }
    // The strings differ in length, 2 against 3, which makes parameter 2 a difference before any
    // value is written.
    factory.CreateStringParameter(2, L"", 81, 2);
    onlineFactory.CreateStringParameter(2, L"", 81, 3);
    EXPECT_EQ(offline.GetDifferentParameters(online), (std::vector<int>{2}));

    // The bytes come least significant first, so parameter 5 now holds 0x1234 online and 0
    // offline.
    online.CompareValue(5, Bytes("34 12"));
    online.CompareValue(1, Bytes("01 00"));
    EXPECT_EQ(offline.GetDifferentParameters(online), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(online.GetDifferentParameters(offline), (std::vector<int>{1, 2, 5}));

    // An unapplied edit is not a difference: only current buffers are compared.
    offline.GetBufferAdministration()->CreateEditBuffer();
    // This is exactly the online value, so 5 would drop out of the list if the edit buffer were
    // compared.
    offline.GetPrimitiveParameter(5).GetValueWrapper().SetUInt16(0x1234);
    EXPECT_EQ(offline.GetDifferentParameters(online), (std::vector<int>{1, 2, 5}));

    // Parameter 9 exists offline alone. A missing counterpart throws instead of being listed as a
    // difference.
    factory.CreateNumericParameter(9, L"", 10);
    EXPECT_THROW(offline.GetDifferentParameters(online), std::exception);
}

TEST_F(ParameterTest, ParameterAtIndexIsTheParameterRegisteredUnderThatIdentifier)
{
    // The exception carries the text stored under this key, so it is fixed here and the comparison
    // below doesn't depend on the product's wording.
    GetLanguageSupport().SetText(L"INVALID_INDEX", L"Index is invalid");
    factory.CreateNumericParameter(0, L"", 10);
    factory.CreateNumericParameter(2, L"", 10);
    struct Case
    {
        int index;
        std::optional<int> id; // none: no parameter
        bool throws;
    };
    // The upper limit is the number of registrations, two here, not the highest identifier. Index
    // 1 is in range but has no parameter and gives null, index 2 throws although identifier 2
    // exists, and a negative index gives null instead of throwing.
    const Case beforeDuplicate[] = {{0, 0, false},
                                    {1, std::nullopt, false},
                                    {-1, std::nullopt, false},
                                    {2, std::nullopt, true},
                                    {5, std::nullopt, true}};
    // A duplicate registration still counts, so index 2 becomes reachable.
    const Case afterDuplicate[] = {{2, 2, false}, {3, std::nullopt, true}};
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.index);
        if (c.throws)
        {
            try
            {
                offline.GetParameterAtIndex(c.index);
                ADD_FAILURE() << "no exception";
            }
            catch (const std::exception& e)
            {
                EXPECT_STREQ(e.what(), "Index is invalid");
            }
            return;
        }
        CParameterBase* found = offline.GetParameterAtIndex(c.index);
        // A failed ASSERT leaves just this lambda, so the remaining cases still run.
        ASSERT_EQ(found != nullptr, c.id.has_value());
        if (found)
        {
            EXPECT_EQ(found->GetId(), *c.id);
        }
    };
    for (const Case& c : beforeDuplicate)
        check(c);
    factory.CreateNumericParameter(0, L"", 10);
    for (const Case& c : afterDuplicate)
        check(c);
    // Asking for index 1 earlier must not have left an empty entry behind.
    EXPECT_FALSE(offline.HasParameter(1));
}

TEST_F(ParameterTest, BitMaskAtIndexWithResultFlag)
{
    CBitEnumParameter& bits = *factory.CreateBitEnumParameter(7, L"b", 71);
    bits.AddBit(0x0001, L"B0", L"B0_Help");
    bits.AddBit(0x8000, L"B15", L"B15_Help");
    struct Case
    {
        std::size_t index;
        bool found;
        std::uint32_t mask;
    };
    const Case cases[] = {{0, true, 0x0001}, {1, true, 0x8000}, {2, false, 0xABCD}, {100, false, 0xABCD}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        // The starting value is one that no bit has. Getting it back for indexes 2 and 100 proves
        // that a failed lookup leaves the caller's variable alone.
        std::uint32_t mask = 0xABCD;
        EXPECT_EQ(bits.GetBitMaskAt(c.index, mask), c.found);
        EXPECT_EQ(mask, c.mask);
    }
}

// Takes the place of the framework logger and keeps what it is given. The views are copied into
// strings, because the text they point to need not outlive the call. With the failure switch on,
// it throws before recording anything.
class CRecordingLogger : public CLogger
{
public:
    struct Record
    {
        int level;
        std::wstring context, source, message, details;
        bool operator==(const Record&) const = default;
    };
    bool LogText(std::wstring_view) override { return true; }
    bool Log(ELogLevel level, std::wstring_view context, std::wstring_view source, std::wstring_view message,
             std::wstring_view details) override
    {
        if (fails)
            throw std::runtime_error("log file gone");
        records.push_back({static_cast<int>(level), std::wstring(context), std::wstring(source), std::wstring(message),
                           std::wstring(details)});
        return true;
    }
    bool Configure(std::wstring_view) override { return true; }
    bool IsEnabled(ELogLevel) const override { return true; }
    std::vector<Record> records;
    bool fails = false;
};

TEST(DeviceModelLogger, MapsSeveritiesToFrameworkLevelsUnderItsContext)
{
    CRecordingLogger framework;
    CDeviceModelLogger logger(framework);
    // The constructor has already logged its creation message, which would otherwise precede the
    // first case.
    framework.records.clear();
    struct Case
    {
        int severity;
        int level;
    };
    // Severities 0 to 3 become levels 1 to 4. Everything else, negative numbers included, falls to
    // level 4: 200 gives 4, and so does -1.
    const Case cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 4}, {200, 4}, {-1, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.severity);
        framework.records.clear();
        logger.Log(c.severity, L"text", L"detail");
        const std::vector<CRecordingLogger::Record> expected = {{c.level, L">>DeviceModel<<", L"", L"text", L"detail"}};
        EXPECT_EQ(framework.records, expected);
    }
    framework.records.clear();
    // An info message lands on level 3, the same as severity 2.
    logger.LogInfo(L"info", L"more");
    EXPECT_EQ(framework.records,
              (std::vector<CRecordingLogger::Record>{{3, L">>DeviceModel<<", L"", L"info", L"more"}}));
}

TEST(DeviceModelLogger, AnnouncesItsCreationAndEndEvenWhenTheLastWriteFails)
{
    CRecordingLogger framework;
    {
        // The scope ends at once, so both messages, the one at creation and the one at
        // destruction, are in the list when it is compared.
        CDeviceModelLogger logger(framework);
    }
    EXPECT_EQ(framework.records, (std::vector<CRecordingLogger::Record>{
                                     {3, L">>DeviceModel<<", L"", L"Device Model Logger created.", L""},
                                     {3, L">>DeviceModel<<", L"", L"Device Model Logger terminated.", L""}}));

    auto logger = std::make_unique<CDeviceModelLogger>(framework);
    // Switched on after construction, so that just the closing message fails. An exception leaving
    // the destructor would end the program, so it has to be swallowed there.
    framework.fails = true;
    EXPECT_NO_THROW(logger.reset());
}

TEST_F(ParameterTest, ImageAndIndexParametersAreDescribedTypes)
{
    auto image = std::make_unique<CImageParameter>(L"picture", 40, offline, L"PICTURE_PATH");
    EXPECT_EQ(image->GetKind(), EParameterKind::Image);
    // The number is checked as well as the name, so reordering the enumeration fails here.
    EXPECT_EQ(static_cast<int>(image->GetKind()), 6);
    EXPECT_EQ(image->GetImagePath(), L"PICTURE_PATH");
    EXPECT_THROW(image->GetEngineeringValue(), std::exception);

    const std::uint32_t before = offline.GetDataBuffer(false).GetLength();
    struct Case
    {
        EValueType type;
        std::uint32_t size;
    };
    // The parameters share identifier 41 and each is destroyed before the next. The buffer still
    // keeps the space they took, so its length grows by 1, 3, 6 and finally 10 bytes over the
    // start.
    const Case cases[] = {
        {EValueType::Index8, 1}, {EValueType::Index16, 2}, {EValueType::Index24, 3}, {EValueType::Index32, 4}};
    std::uint32_t expectedLength = before;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ToCode(c.type));
        // No array 4 exists in this data set: the constructor stores the identifier without
        // needing the array.
        CIndexParameter index(offline, 41, L"index", c.type, 4);
        expectedLength += c.size;
        EXPECT_EQ(index.GetValueType(), c.type);
        EXPECT_EQ(index.GetDataSize(), c.size);
        EXPECT_EQ(index.GetIndexArrayId(), 4);
        EXPECT_EQ(index.GetKind(), EParameterKind::Primitive);
        EXPECT_EQ(offline.GetDataBuffer(false).GetLength(), expectedLength);
    }
    // A plain unsigned type has the right size but is no index type, and the constructor refuses
    // it.
    EXPECT_THROW(CIndexParameter(offline, 42, L"bad", EValueType::UInt8, 4), std::invalid_argument);
}
} // namespace
