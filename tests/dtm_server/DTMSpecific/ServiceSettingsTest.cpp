// The family's upload and download lists as the initializer hands them to the services.
#include "dtm_server/DTMSpecific/ServiceSettings.h"
#include "DeviceModel/services/DownloadService.h"
#include "DeviceModel/services/UploadService.h"
#include "dtm_server/DTMSpecific/FamilyIds.h"
#include "foundation/errors/ErrorServices.h"

#include <gmock/gmock.h>

#include <stdexcept>

using testing::ElementsAre;

namespace
{
// Serves as either service and keeps the ids in the order in which they were added.
template <typename Service>
class CListRecorder final : public Service
{
public:
    bool PerformUploadFromDevice(bool&) requires std::is_same_v<Service, IUploadService> { return true; }
    bool PerformDownloadToDevice(bool&) requires std::is_same_v<Service, IDownloadService> { return true; }
    void AddParameter(std::int32_t id) override
    {
        // Checked before the id is stored, so failAt is also the number of ids kept: with 4, the
        // fifth call throws.
        if (static_cast<int>(ids.size()) == failAt)
            throw std::runtime_error("list full");
        ids.push_back(id);
    }
    void Abort(const std::wstring&) override {}
    void SetAbortReason(const std::wstring&) override {}
    bool CheckUnappliedData() override { return true; }

    std::vector<std::int32_t> ids;
    // No list size equals -1, so by default nothing fails.
    int failAt = -1;
};

// Registered as the exception log for its own lifetime; the destructor puts the previous log back,
// so later tests are not counted here.
class CErrorCount final : public IExceptionLog
{
public:
    CErrorCount() : m_previous(GetRegisteredExceptionLog()) { RegisterExceptionLog(this); }
    ~CErrorCount() { RegisterExceptionLog(m_previous); }
    bool IsErrorLogged() const override { return true; }
    bool LogError(std::wstring_view, std::wstring_view, std::wstring_view, std::wstring_view) override
    {
        ++errors;
        return true;
    }
    int errors = 0;

private:
    IExceptionLog* m_previous;
};

TEST(ServiceSettingsTest, FillsBothListsInTheirOrder)
{
    CListRecorder<IUploadService> upload;
    CListRecorder<IDownloadService> download;
    CCommunicationServiceInitializer(&upload, &download).Initialize();
    using namespace quolan;
    // ElementsAre compares order and length as well, so a moved, missing or extra id fails.
    EXPECT_THAT(upload.ids, ElementsAre(14, 21, 23, 29, 5, 6, 13, 26, 27, 32, 33, 35, 39, 43, 68, 2, 78, 83, 20));
    EXPECT_THAT(download.ids, ElementsAre(6, 10, 14, 16, 17, 20, 21, 23, 26, 27, 32, 33, 1, 2, 78, 83));
}

TEST(ServiceSettingsTest, AFailureCutsTheListWhereItHappenedAndIsLoggedOnce)
{
    CListRecorder<IUploadService> upload;
    CListRecorder<IDownloadService> download;
    download.failAt = 4;
    // Has to exist before Initialize runs, or the error would go to the log registered before.
    CErrorCount log;
    CCommunicationServiceInitializer(&upload, &download).Initialize();
    // The upload list is complete with its 19 ids; the failure in the download list does not
    // shorten it.
    EXPECT_EQ(upload.ids.size(), 19u);
    // The exception came with the fifth id, 17. It does not leave Initialize, and no later id is
    // tried.
    EXPECT_THAT(download.ids, ElementsAre(6, 10, 14, 16));
    EXPECT_EQ(log.errors, 1);
}
} // namespace
