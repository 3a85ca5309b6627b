// The DeviceModel document: both data sets' buffers and the registered objects, written and read.
#include "ModelServicesSupport.h"

#include "DeviceModel/services/PersistenceService.h"
#include "foundation/text/LanguageSupport.h"

#include <stdexcept>

using testing::_;

namespace
{
class CStoredText final : public IPersistence
{
public:
    void ReadFromXML(const std::wstring& xml) override { value = xml; }
    std::wstring WriteToXML() const override
    {
        if (failing)
            throw std::runtime_error("cannot write");
        return value;
    }
    bool IsModified() const override { return false; }
    void ClearModified() override {}

    std::wstring value;
    bool failing = false;
};

std::wstring Document(const std::wstring& version, const std::wstring& online, const std::wstring& offline)
{
    return L"<?xml version=\"1.0\"?><DeviceModel" + version + L"><OnlineData>" + online +
           L"</OnlineData><OfflineData>" + offline + L"</OfflineData><AdditionalData/></DeviceModel>";
}

class PersistenceServiceTest : public testing::Test, public SmallDataSets
{
protected:
    PersistenceServiceTest()
    {
        CLanguageSupport& texts = GetLanguageSupport();
        texts.SetText(L"PERSISTENCE_SERVICE_ERROR_LOADING_DATA", L"loading failed");
        texts.SetText(L"PERSISTENCE_SERVICE_ERROR_SAVING_DATA", L"saving failed");
        texts.SetText(L"PERSISTENCE_SERVICE_ERROR_DATA_VERSION_MISMATCH", L"version mismatch");
        Parameter(online, Mode).GetValueWrapper().SetUInt8(0xA5);
        Parameter(online, Level).GetValueWrapper().SetFloat(1.0F);
        Parameter(offline, Unit).GetValueWrapper().SetUInt8(7);
        offline.ApplyEdits();
    }

    std::wstring OnlineHex() const { return online.GetDataBuffer(false).ToHexString(); }
    std::wstring OfflineHex() const { return offline.GetDataBuffer(false).ToHexString(); }

    testing::NiceMock<MockDTMNotification> frame;
    CPersistenceService persistence{&services, parameters, &frame};
};

TEST_F(PersistenceServiceTest, WritesBothBuffersAsHexadecimalText)
{
    const std::wstring xml = persistence.WriteToXML();
    EXPECT_NE(xml.find(L"version=\"1\""), std::wstring::npos) << xml;
    EXPECT_NE(xml.find(L"<OnlineData>A50000803F00</OnlineData>"), std::wstring::npos) << xml;
    EXPECT_NE(xml.find(L"<OfflineData>000000000007</OfflineData>"), std::wstring::npos) << xml;
    EXPECT_NE(xml.find(L"<AdditionalData/>"), std::wstring::npos) << xml;
}

TEST_F(PersistenceServiceTest, ReadsWhatItWrote)
{
    const std::wstring xml = persistence.WriteToXML();
    SmallDataSets other;
    CPersistenceService restored{&other.services, other.parameters, &frame};
    EXPECT_CALL(frame, SignalError(_)).Times(0);
    restored.ReadFromXML(xml);
    EXPECT_EQ(other.online.GetDataBuffer(false).ToHexString(), L"A50000803F00");
    EXPECT_EQ(other.offline.GetDataBuffer(false).ToHexString(), L"000000000007");
    EXPECT_FALSE(other.offline.HasUnappliedData());
    EXPECT_FALSE(restored.IsModified());
}

struct VersionCase
{
    const wchar_t* attribute;
    const wchar_t* error; // none: accepted
};

constexpr VersionCase versions[] = {
    {L" version=\"1\"", nullptr},
    {L" version=\"01\"", nullptr},
    {L" version=\"0\"", L"version mismatch"},
    {L" version=\"2\"", L"version mismatch"},
    {L"", L"loading failed"},
    {L" version=\"1x\"", L"loading failed"},
};

TEST_F(PersistenceServiceTest, AcceptsOnlyItsOwnDataVersion)
{
    for (const VersionCase& row : versions)
    {
        SCOPED_TRACE(row.attribute);
        testing::Mock::VerifyAndClearExpectations(&frame);
        if (row.error)
            EXPECT_CALL(frame, SignalError(std::wstring(row.error)));
        else
            EXPECT_CALL(frame, SignalError(_)).Times(0);
        Parameter(online, Mode).GetValueWrapper().SetUInt8(0xA5);
        const std::wstring before = OnlineHex();
        persistence.ReadFromXML(Document(row.attribute, L"010000204100", L"020000000009"));
        EXPECT_EQ(OnlineHex(), row.error ? before : L"010000204100");
    }
}

struct DamagedCase
{
    const wchar_t* name;
    std::wstring xml;
};

TEST_F(PersistenceServiceTest, ADamagedDocumentChangesNothing)
{
    const DamagedCase damaged[] = {
        {L"offline text not hexadecimal", Document(L" version=\"1\"", L"010000204100", L"02000000000Z")},
        {L"odd number of digits", Document(L" version=\"1\"", L"010000204100", L"02000000000")},
        {L"blank between bytes", Document(L" version=\"1\"", L"01 0000204100", L"020000000009")},
        {L"online shorter than the layout", Document(L" version=\"1\"", L"0100", L"020000000009")},
        {L"online empty", Document(L" version=\"1\"", L"", L"020000000009")},
        {L"offline missing", L"<DeviceModel version=\"1\"><OnlineData>010000204100</OnlineData></DeviceModel>"},
        {L"not XML", L"<DeviceModel"},
    };
    for (const DamagedCase& row : damaged)
    {
        SCOPED_TRACE(row.name);
        testing::Mock::VerifyAndClearExpectations(&frame);
        EXPECT_CALL(frame, SignalError(std::wstring(L"loading failed")));
        persistence.ReadFromXML(row.xml);
        EXPECT_EQ(OnlineHex(), L"A50000803F00");
        EXPECT_EQ(OfflineHex(), L"000000000007");
    }
}

TEST_F(PersistenceServiceTest, ReadsLowerCaseHexadecimal)
{
    persistence.ReadFromXML(Document(L" version=\"1\"", L"ab0000204100", L"0200000000ff"));
    EXPECT_EQ(OnlineHex(), L"AB0000204100");
    EXPECT_EQ(Parameter(offline, Unit).GetValueWrapper().GetUInt8(), 0xFF);
}

TEST_F(PersistenceServiceTest, CarriesTheRegisteredObjectsTexts)
{
    CStoredText first, second;
    first.value = L"<Channels count='2'/>";
    persistence.AddAdditionalData(&first, L"Channels");
    persistence.AddAdditionalData(&second, L"Channels");
    EXPECT_EQ(persistence.GetAdditionalData(L"Channels"), &first);
    EXPECT_EQ(persistence.GetAdditionalData(L"Other"), nullptr);
    const std::wstring xml = persistence.WriteToXML();

    first.value.clear();
    persistence.ReadFromXML(xml);
    EXPECT_EQ(first.value, L"<Channels count='2'/>");
    EXPECT_TRUE(second.value.empty());
}

TEST_F(PersistenceServiceTest, AFailedSaveIsTheEmptyTextAndTold)
{
    CStoredText broken;
    broken.failing = true;
    persistence.AddAdditionalData(&broken, L"Broken");
    EXPECT_CALL(frame, SignalError(std::wstring(L"saving failed")));
    EXPECT_TRUE(persistence.WriteToXML().empty());
    EXPECT_EQ(services.Count(L"Error during saving Device Model data."), 1);
}

TEST_F(PersistenceServiceTest, OnlyOfflineChangesMakeItModified)
{
    persistence.ClearModified();
    Parameter(online, Mode).GetValueWrapper().SetUInt8(1);
    EXPECT_FALSE(persistence.IsModified());
    Parameter(offline, Mode).GetValueWrapper().SetUInt8(1);
    offline.ApplyEdits();
    EXPECT_TRUE(persistence.IsModified());
}
} // namespace
