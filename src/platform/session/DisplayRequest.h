#pragma once

#include <memory>

/// Keeps the screen saver away for as long as it lives. Does nothing on a desktop that does not offer that.
class DisplayRequest {
public:
    DisplayRequest();

private:
    struct Inhibition;
    std::shared_ptr<Inhibition> _inhibition;
};
