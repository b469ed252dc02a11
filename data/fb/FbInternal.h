#pragma once
// Private to the Firebird layer.
#include "FbError.h"
#include <firebird/Interface.h>

namespace fb::detail {

Firebird::IMaster *master();
Error toError(const Firebird::FbException &e);
[[noreturn]] void rethrow(const Firebird::FbException &e);

// A status object that throws, disposed with the scope.
struct Status {
    Firebird::ThrowStatusWrapper w;
    Status() : w(master()->getStatus()) {}
    ~Status() { w.dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;
};

} // namespace fb::detail
