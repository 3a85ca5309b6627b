#include "ResourceTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace resources_test
{
namespace
{
#pragma pack(push, 2)
// The layout of RT_GROUP_ICON data.
struct GroupIconHeader
{
    WORD reserved;
    WORD type;
    WORD count;
};
struct GroupIconEntry
{
    BYTE width;
    BYTE height;
    BYTE colorCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInRes;
    WORD id;
};
#pragma pack(pop)

std::optional<std::span<const std::uint8_t>> ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return std::nullopt;
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return std::nullopt;
    return std::span(static_cast<const std::uint8_t*>(data), SizeofResource(module, found));
}
} // namespace

std::vector<IconEntry> ReadIconGroup(HMODULE module, int groupId)
{
    std::vector<IconEntry> entries;
    auto bytes = ResourceBytes(module, MAKEINTRESOURCEW(groupId), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    if (!bytes || bytes->size() < sizeof(GroupIconHeader))
        return entries;
    GroupIconHeader header;
    std::memcpy(&header, bytes->data(), sizeof header);
    for (std::size_t i = 0; i < header.count; ++i)
    {
        std::size_t offset = sizeof header + i * sizeof(GroupIconEntry);
        if (offset + sizeof(GroupIconEntry) > bytes->size())
            break;
        GroupIconEntry entry;
        std::memcpy(&entry, bytes->data() + offset, sizeof entry);
        // A stored 0 means 256.
        entries.push_back(
            {entry.width ? entry.width : 256, entry.height ? entry.height : 256, entry.bitCount, entry.id});
    }
    return entries;
}

std::optional<IconImage> ReadIconImage(HMODULE module, WORD iconId)
{
    auto bytes = ResourceBytes(module, MAKEINTRESOURCEW(iconId), MAKEINTRESOURCEW(3) /* RT_ICON */);
    if (!bytes || bytes->size() < sizeof(BITMAPINFOHEADER))
        return std::nullopt;
    BITMAPINFOHEADER info;
    std::memcpy(&info, bytes->data(), sizeof info);
    // The stored height counts the colour image and the mask.
    IconImage image{info.biWidth, info.biHeight / 2, info.biBitCount, {}, {}};
    if (image.bitCount != 32 || image.width <= 0 || image.height <= 0)
        return image;
    std::size_t pixelBytes = std::size_t(image.width) * image.height * 4;
    std::size_t maskBytes = std::size_t((image.width + 31) / 32 * 4) * image.height;
    if (info.biSize + pixelBytes + maskBytes > bytes->size())
        return std::nullopt;
    image.pixels.resize(std::size_t(image.width) * image.height);
    std::memcpy(image.pixels.data(), bytes->data() + info.biSize, pixelBytes);
    image.mask.assign(bytes->data() + info.biSize + pixelBytes, bytes->data() + info.biSize + pixelBytes + maskBytes);
    return image;
}

std::optional<IconImage> ReadIconImageOfSize(HMODULE module, int groupId, int size)
{
    for (const IconEntry& entry : ReadIconGroup(module, groupId))
        if (entry.width == size && entry.height == size && entry.bitCount == 32)
            return ReadIconImage(module, entry.iconId);
    return std::nullopt;
}

bool IsFullyTransparent(const IconImage& image)
{
    bool noAlpha = std::all_of(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return p >> 24 == 0; });
    // Only the bits that cover pixels count; the padding of each mask row is free.
    int rowBytes = (image.width + 31) / 32 * 4;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (!(image.mask[std::size_t(y) * rowBytes + x / 8] & (0x80 >> (x % 8))))
                return false;
    return noAlpha && !image.pixels.empty();
}

int OpaquePixelCount(const IconImage& image)
{
    return int(std::count_if(image.pixels.begin(), image.pixels.end(), [](std::uint32_t p) { return p >> 24 == 255; }));
}

Hue HueOf(const IconImage& image)
{
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (std::uint32_t p : image.pixels)
    {
        if (p >> 24 != 255)
            continue;
        b += p & 0xFF;
        g += (p >> 8) & 0xFF;
        r += (p >> 16) & 0xFF;
        ++n;
    }
    if (n == 0)
        return Hue::Other;
    r /= n, g /= n, b /= n;
    double high = std::max({r, g, b}), low = std::min({r, g, b});
    if (high - low < 0.12 * high)
        return Hue::Grey;
    double hue;
    if (high == r)
        hue = 60 * std::fmod((g - b) / (high - low) + 6, 6.0);
    else if (high == g)
        hue = 60 * ((b - r) / (high - low) + 2);
    else
        hue = 60 * ((r - g) / (high - low) + 4);
    if (hue >= 345 || hue < 15)
        return Hue::Red;
    if (hue >= 20 && hue < 40)
        return Hue::Orange;
    if (hue >= 44 && hue < 66)
        return Hue::Yellow;
    if (hue >= 90 && hue < 160)
        return Hue::Green;
    if (hue >= 195 && hue < 240)
        return Hue::Blue;
    return Hue::Other;
}

const char* HueName(Hue hue)
{
    constexpr const char* names[] = {"grey", "red", "orange", "yellow", "green", "blue", "other"};
    return names[int(hue)];
}

std::optional<SIZE> IconSize(HICON icon)
{
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return std::nullopt;
    BITMAP bitmap{};
    HBITMAP measured = info.hbmColor ? info.hbmColor : info.hbmMask;
    bool ok = GetObjectW(measured, sizeof bitmap, &bitmap) != 0;
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    if (!ok)
        return std::nullopt;
    // A monochrome icon stores mask and image one above the other.
    return SIZE{bitmap.bmWidth, info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2};
}
} // namespace resources_test
