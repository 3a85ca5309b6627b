#pragma once
// Reads icon resources as stored (group directory and image bits), so that the tests judge the
// files themselves rather than what the system makes of them at load time.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace resources_test
{
// One image of an icon group: its size and depth as the group directory states them.
struct IconEntry
{
    int width;
    int height;
    int bitCount;
    WORD iconId;
};

// Colour class of the opaque pixels of an image, by the hue of their mean colour.
enum class Hue
{
    Grey,
    Red,
    Orange,
    Yellow,
    Green,
    Blue,
    Other
};

struct IconImage
{
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::vector<std::uint32_t> pixels; // BGRA, bottom row first, as stored
    std::vector<std::uint8_t> mask;    // AND mask, rows padded to 32 bits
};

std::vector<IconEntry> ReadIconGroup(HMODULE module, int groupId);
std::optional<IconImage> ReadIconImage(HMODULE module, WORD iconId);
std::optional<IconImage> ReadIconImageOfSize(HMODULE module, int groupId, int size);

bool IsFullyTransparent(const IconImage& image);
int OpaquePixelCount(const IconImage& image);
Hue HueOf(const IconImage& image);
const char* HueName(Hue hue);

// Width and height of an icon handle's colour bitmap.
std::optional<SIZE> IconSize(HICON icon);
} // namespace resources_test
