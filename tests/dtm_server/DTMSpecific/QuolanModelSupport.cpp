/*
 * Builds and starts the device model for the tests and hands out copies of what was recorded.
 * Start joins the substitutes into one record, gives it to the model and then initializes the
 * model.
 */
#include "QuolanModelSupport.h"

#include "foundation/errors/BaseException.h"
#include "foundation/text/Conversions.h"

std::vector<std::pair<int, std::wstring>> CRecordingNotifier::Consistency() const
{
    std::lock_guard hold(m_lock);
    std::vector<std::pair<int, std::wstring>> picked;
    for (const auto& entry : notifications)
        if (entry.first >= 140 && entry.first <= 142)
            picked.push_back(entry);
    return picked;
}

QuolanModel::QuolanModel()
{
    // gMock would return false for a bool by default; this makes the answer true for every
    // argument.
    ON_CALL(notification, SignalAuditTrailTransaction(testing::_)).WillByDefault(testing::Return(true));
}

QuolanModel::~QuolanModel() = default;

void QuolanModel::Start()
{
    // Ownership of the record moves to the model, but its pointers refer to members of this
    // object. The model is declared last, so it is destroyed before them.
    auto record = std::make_unique<CHartBaseLibraryInterfaces>();
    record->dtmBase = &notification;
    record->dtmStatus = &status;
    record->notifier = &notifier;
    record->SetTransport(&transport);
    model.SetBaseLibraryInterfaces(std::move(record));
    model.Initialize(&notification, UIKindMenuBuilder, nullptr, L"", OnlineProgId);
}

std::vector<int> QuolanModel::Commands() const
{
    std::vector<int> numbers;
    for (const LoggedRequest& request : device.Requests())
        numbers.push_back(request.command);
    return numbers;
}
