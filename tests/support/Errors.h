#pragma once

#include "platform/vb/Error.h"

#include <functional>

namespace vortest {

// The number of the VB error the call raises; 0 when it raises none.
inline int errorNumber(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::Error& e) {
        return e.number();
    }
    return 0;
}

} // namespace vortest
