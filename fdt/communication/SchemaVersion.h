#pragma once
// A four-part version number: of the HART communication schema in use, and of the parent's FDT.
#include <string_view>

struct SchemaVersion
{
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;

    void Clear() { *this = {}; }
    void Set(int newMajor, int newMinor, int newRelease, int newBuild)
    {
        *this = {newMajor, newMinor, newRelease, newBuild};
    }

    // 0 when equal; else this part minus the other's for the first part that differs, so that a
    // negative result means this version is the lower one.
    int Compare(const SchemaVersion& other) const;
    int Compare(int otherMajor, int otherMinor, int otherRelease, int otherBuild) const;

    // The schema's own spelling: the major number, a point, then one digit each for minor, release
    // and build ("1.21" is 1.2.1). Only the text after the last point feeds the lower parts, so
    // "1.2.1" reads as 1.1; parts without a digit keep their values. Never throws: a failure is
    // logged and leaves what was set before it.
    void Parse(std::wstring_view text);

    bool operator==(const SchemaVersion&) const = default;
};
