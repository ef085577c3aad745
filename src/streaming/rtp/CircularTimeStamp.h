#pragma once

#include <cstdint>

/// Unwraps the 32-bit RTP time stamps of one stream into a 64-bit count since the first of them.
class CircularTimeStamp {
public:
    explicit CircularTimeStamp(std::uint32_t uiStartTime) : _uiValuePre(uiStartTime) {}

    /// Steps back are followed (B pictures, late packets), but the result is never below 0.
    std::uint64_t GetCurrentTimeStamp(std::uint32_t uiTimeStamp);

private:
    std::uint32_t _uiValuePre;
    std::int64_t _lTotal = 0;
};
