// Raising a Failure, and turning any exception caught around a run into one. Kept
// out of line so that the return address names the code that detected the failure.
#include "base/failure.h"

#include <exception>
#include <new>
#include <stdexcept>

namespace quindarvel {

// Each of the five kinds has its own case, so "Exception" is returned only for a value outside the
// enumerators, such as one cast from an unlisted integer.
std::string_view FailureKindName(FailureKind kind) {
    switch (kind) {
        case FailureKind::EConvertError:
            return "EConvertError";
        case FailureKind::EInOutError:
            return "EInOutError";
        case FailureKind::EInvalidOp:
            return "EInvalidOp";
        case FailureKind::EOutOfMemory:
            return "EOutOfMemory";
        case FailureKind::EInternalError:
            return "EInternalError";
    }
    return "Exception";
}

// The rethrow below re-enters the exception now being handled. Without one, the language calls
// std::terminate. bad_alloc and length_error are caught before std::exception because both derive
// from it and would otherwise become EInternalError. A Failure keeps the address it was raised
// with. Any other exception gets the return address into the handler that called this, which
// noinline keeps a real call.
[[gnu::noinline]] Failure CurrentFailure() {
    const auto address = reinterpret_cast<std::uintptr_t>(
        __builtin_extract_return_addr(__builtin_return_address(0)));
    try {
        throw;
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::bad_alloc&) {
        return Failure{FailureKind::EOutOfMemory, "Out of memory", address};
    } catch (const std::length_error&) {
        return Failure{FailureKind::EOutOfMemory, "Out of memory", address};
    } catch (const std::exception& error) {
        return Failure{FailureKind::EInternalError, std::string("Internal error: ") + error.what(),
                       address};
    } catch (...) {
        return Failure{FailureKind::EInternalError, "Internal error", address};
    }
}

// Noinline keeps this a real call, so the return address is the caller's code, the place that
// detected the failure.
[[gnu::noinline]] void RaiseFailure(FailureKind kind, std::string message) {
    auto address = reinterpret_cast<std::uintptr_t>(
        __builtin_extract_return_addr(__builtin_return_address(0)));
    throw Failure{kind, std::move(message), address};
}

}  // namespace quindarvel
