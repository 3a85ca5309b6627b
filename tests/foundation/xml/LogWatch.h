#pragma once
// Watches what the process-wide logger writes. The first watch of a test process configures
// the logger (once for the process's life) to a file of its own at level 5.
#include <string>
#include <string_view>

class CLogWatch
{
public:
    CLogWatch();
    // How often the text occurs in what was written since this watch began.
    int Count(std::string_view text) const;

private:
    std::string Written() const;
    std::string::size_type m_start;
};
