/*
 * Wraps the transmitter model with a lock, a request log and fault injections kept by command. An
 * exchange logs the request, lets the injection or the model form the answer under the lock, and
 * then reports both to the observer with the lock released. The hooks that move the process take
 * the same lock, so a change falls wholly before or after the forming of an answer. The private
 * step that forms the answer takes no lock itself and relies on its caller holding it.
 */
#include "harness/transmitter/SimulatedTransmitter.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr std::uint8_t busy = 32;
} // namespace

std::vector<std::uint8_t> TransmitterReply::Frame() const
{
    std::vector<std::uint8_t> frame;
    frame.reserve(2 + data.size());
    frame.push_back(status);
    frame.push_back(deviceStatus);
    frame.insert(frame.end(), data.begin(), data.end());
    return frame;
}

std::optional<TransmitterReply> CSimulatedTransmitter::Exchange(std::uint8_t command,
                                                                std::span<const std::uint8_t> request)
{
    // A copy of its own, because the observer runs after the lock is gone, when another thread may
    // already have cleared the log.
    LoggedRequest logged{command, {request.begin(), request.end()}};
    std::optional<TransmitterReply> reply;
    ExchangeObserver observer;
    {
        std::lock_guard lock(m_lock);
        m_requests.push_back(logged);
        reply = Answer(command, request);
        // Copied so that the call below needs no lock: the mutex is not recursive, and an observer
        // that asks for the request log would otherwise lock it twice.
        observer = m_observer;
    }
    if (observer)
        observer(logged, reply);
    return reply;
}

void CSimulatedTransmitter::SetExchangeObserver(ExchangeObserver observer)
{
    std::lock_guard lock(m_lock);
    m_observer = std::move(observer);
}

namespace
{
std::string Hex(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return "-";
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const auto byte : bytes)
    {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}
} // namespace

// A request for command 1 without data, answered with status 0, device status 0x40 and the byte
// 0x0C, reads "1 - 00 40 0C".
std::string FormatExchange(const LoggedRequest& request, const std::optional<TransmitterReply>& reply)
{
    std::string line = std::to_string(request.command) + ' ' + Hex(request.data);
    if (!reply)
        return line + " - - -";
    const std::uint8_t status[] = {reply->status, reply->deviceStatus};
    return line + ' ' + Hex(std::span(status, 1)) + ' ' + Hex(std::span(status + 1, 1)) + ' ' + Hex(reply->data);
}

std::optional<TransmitterReply> CSimulatedTransmitter::Answer(std::uint8_t command,
                                                              std::span<const std::uint8_t> request)
{
    const auto found = m_injections.find(command);
    if (found == m_injections.end())
    {
        auto answer = m_device.Execute(command, request);
        if (!answer.answered)
            return std::nullopt;
        return TransmitterReply{command, answer.responseCode, m_device.DeviceStatus(), std::move(answer.data)};
    }

    // A reference into the map, so the countdown of busy answers carries over to the next
    // exchange.
    auto& injection = found->second;
    // Silence returns before the model runs, so a write command that is swallowed this way changes
    // no setting.
    if (injection.silent)
        return std::nullopt;
    TransmitterReply reply{command, 0, 0, {}};
    if (injection.busyAnswers > 0)
    {
        // With a count of 2, two requests get the busy code and the third goes on to the response
        // code or the device.
        --injection.busyAnswers;
        reply.status = busy;
    }
    else if (injection.responseCode)
        reply.status = *injection.responseCode;
    else
    {
        auto answer = m_device.Execute(command, request);
        if (!answer.answered)
            return std::nullopt;
        reply.status = answer.responseCode;
        reply.data = std::move(answer.data);
    }
    // Read after the command has run, so a write that was just accepted already shows its
    // configuration-changed bit.
    reply.deviceStatus = injection.deviceStatus.value_or(m_device.DeviceStatus());
    if (injection.replyData)
        reply.data = *injection.replyData;
    // Applied last to the data: bytes 1, 2, 3 with a length of 2 become 1, 2, and with a length of
    // 5 become 1, 2, 3, 0, 0.
    if (injection.replyLength)
        reply.data.resize(*injection.replyLength);
    reply.command = injection.answerAs.value_or(command);
    return reply;
}

void CSimulatedTransmitter::SetPressure(double valueInPrimaryUnit)
{
    std::lock_guard lock(m_lock);
    m_device.SetPressure(valueInPrimaryUnit);
}

void CSimulatedTransmitter::SetPressure(double value, std::uint8_t pressureUnit)
{
    std::lock_guard lock(m_lock);
    m_device.SetPressure(value, pressureUnit);
}

void CSimulatedTransmitter::SetTemperature(double value, std::uint8_t temperatureUnit)
{
    std::lock_guard lock(m_lock);
    m_device.SetTemperature(value, temperatureUnit);
}

void CSimulatedTransmitter::SetAdditionalStatus(std::uint32_t bits)
{
    std::lock_guard lock(m_lock);
    m_device.SetAdditionalStatus(bits);
}

void CSimulatedTransmitter::SetWriteProtect(bool on)
{
    std::lock_guard lock(m_lock);
    m_device.SetWriteProtect(on);
}

void CSimulatedTransmitter::SetOutputError(double offsetMilliamperes, double gain)
{
    std::lock_guard lock(m_lock);
    m_device.SetOutputError(offsetMilliamperes, gain);
}

double CSimulatedTransmitter::LoopCurrent() const
{
    std::lock_guard lock(m_lock);
    return m_device.LoopCurrent();
}

std::optional<float> CSimulatedTransmitter::FixedCurrent() const
{
    std::lock_guard lock(m_lock);
    return m_device.FixedCurrent();
}

std::uint8_t CSimulatedTransmitter::PollingAddress() const
{
    std::lock_guard lock(m_lock);
    return m_device.PollingAddress();
}

void CSimulatedTransmitter::Inject(std::uint8_t command, FaultInjection injection)
{
    std::lock_guard lock(m_lock);
    // Replaces the former injection of the command as a whole, including busy answers left over.
    m_injections[command] = injection;
}

void CSimulatedTransmitter::ClearInjection(std::uint8_t command)
{
    std::lock_guard lock(m_lock);
    m_injections.erase(command);
}

std::vector<LoggedRequest> CSimulatedTransmitter::Requests() const
{
    std::lock_guard lock(m_lock);
    return m_requests;
}

std::vector<LoggedRequest> CSimulatedTransmitter::RequestsOf(std::uint8_t command) const
{
    std::lock_guard lock(m_lock);
    std::vector<LoggedRequest> requests;
    std::ranges::copy_if(m_requests, std::back_inserter(requests),
                         [&](const LoggedRequest& request) { return request.command == command; });
    return requests;
}

void CSimulatedTransmitter::ClearRequests()
{
    std::lock_guard lock(m_lock);
    m_requests.clear();
}

void CSimulatedTransmitter::Reset()
{
    std::lock_guard lock(m_lock);
    // The observer is kept, so it goes on hearing the exchanges after a reset.
    m_device = CTransmitterModel();
    m_injections.clear();
    m_requests.clear();
}
