#pragma once
// A Quolan pressure transmitter on the far side of the parent channel, for tests: HART command
// number and request data in, the answer out, with hooks to move the process and to make the
// device misbehave. It is written from the device's command layouts alone and shares nothing
// with the DTM, so that a misread layout cannot hide on both sides of the exchange.
//
// Thread-safe: every operation takes the one lock, so the frame's channel may exchange on its own
// thread while the test moves the pressure or reads the log.
#include "harness/transmitter/TransmitterModel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One answer as the parent channel's data-exchange response carries it: the command number, the
// status (`Status/CommandResponse` or `Status/CommunicationStatus`, with `deviceStatus`) and the
// reply data (`byteArray`).
struct TransmitterReply
{
    std::uint8_t command = 0;
    // The response code; with bit 7 set it is a communication error summary, as on the wire.
    std::uint8_t status = 0;
    std::uint8_t deviceStatus = 0;
    std::vector<std::uint8_t> data;

    bool IsCommunicationError() const { return (status & 0x80) != 0; }
    // The data field of the HART reply frame: status, device status, data.
    std::vector<std::uint8_t> Frame() const;
};

struct LoggedRequest
{
    std::uint8_t command = 0;
    std::vector<std::uint8_t> data;

    bool operator==(const LoggedRequest&) const = default;
};

// What to do to the answers of one command. Injections stay until cleared, except the busy
// answers, which count down. They act in this order: silence, busy answers, response code, then
// device status, data, length and command number on whatever answer results.
struct FaultInjection
{
    bool silent = false;                                // no answer at all (the channel's time-out)
    unsigned busyAnswers = 0;                           // answer 32 without acting, this many times
    std::optional<std::uint8_t> responseCode;           // answer this without acting, with no data
    std::optional<std::uint8_t> deviceStatus;           // in place of the device's own status byte
    std::optional<std::vector<std::uint8_t>> replyData; // in place of the answer's data, before the length
    std::optional<std::size_t> replyLength;             // cut the data, or pad it with zero bytes
    std::optional<std::uint8_t> answerAs;               // the command number the answer claims to be for
};

class CSimulatedTransmitter
{
public:
    // The reply, or nothing when the device keeps silent. Every request enters the log first.
    std::optional<TransmitterReply> Exchange(std::uint8_t command, std::span<const std::uint8_t> request);

    // Process and hardware; see CTransmitterModel. Unknown unit codes throw std::invalid_argument.
    void SetPressure(double valueInPrimaryUnit);
    void SetPressure(double value, std::uint8_t pressureUnit);
    void SetTemperature(double value, std::uint8_t temperatureUnit);
    void SetAdditionalStatus(std::uint32_t bits);
    void SetWriteProtect(bool on);
    void SetOutputError(double offsetMilliamperes, double gain);
    double LoopCurrent() const;
    std::optional<float> FixedCurrent() const;
    std::uint8_t PollingAddress() const;

    void Inject(std::uint8_t command, FaultInjection injection);
    void ClearInjection(std::uint8_t command);

    std::vector<LoggedRequest> Requests() const;
    // The requests of the one command, in the order they came.
    std::vector<LoggedRequest> RequestsOf(std::uint8_t command) const;
    void ClearRequests();

    // Told of every exchange after it, outside the lock, on the exchanging thread; nothing for
    // the answer means the device kept silent.
    using ExchangeObserver = std::function<void(const LoggedRequest&, const std::optional<TransmitterReply>&)>;
    void SetExchangeObserver(ExchangeObserver observer);

    // Back to the device as it left the factory: settings, process, injections and log.
    void Reset();

private:
    std::optional<TransmitterReply> Answer(std::uint8_t command, std::span<const std::uint8_t> request);

    mutable std::mutex m_lock;
    CTransmitterModel m_device;
    std::map<std::uint8_t, FaultInjection> m_injections;
    std::vector<LoggedRequest> m_requests;
    ExchangeObserver m_observer;
};

// One exchange as a line of text: the decimal command, then the request data, the two status
// bytes (response code, device status) and the reply data in hex, separated by blanks, with "-"
// for no data; a silent device shows "-" for all three of its fields.
std::string FormatExchange(const LoggedRequest& request, const std::optional<TransmitterReply>& reply);
