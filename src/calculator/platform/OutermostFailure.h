// Failures that no element catches. Qt must not be unwound through, so a
// failure raised inside an event handler or a signal handler is caught at
// that edge, kept, and the event loops are told to end; the program's entry
// then raises it again at its outermost level, shows it and exits with 1.
#pragma once

#include <QString>
#include <exception>
#include <string>

namespace velmora {

// Runs `body`; a failure that escapes it is kept (the first one wins) and
// every running event loop is asked to end.
template <class Body>
void RunGuarded(Body&& body) noexcept;

// A failure with the code address it was raised at (null when unknown).
struct OutermostFailure {
    std::exception_ptr failure;
    const void* address = nullptr;
};

// Keeps the failure being handled (call inside a catch block); the first
// one kept wins. Asks every running event loop to end.
void KeepCurrentFailure() noexcept;
bool OutermostFailurePending();
// Hands the kept failure over and forgets it.
OutermostFailure TakeOutermostFailure();

// Records where the program's own code raised `object` (see RaiseAddress.cpp,
// which is linked into the program with the runtime's raise routine wrapped).
void NoteRaise(const void* object, const void* address) noexcept;
// The code address at which the failure being handled was raised: the
// return address of the program's call into the runtime's raise routine.
// Null when the failure was not raised by code that was linked with the wrap.
const void* CurrentRaiseAddress() noexcept;

// "Exception <kind> in module <program file> at <address>.\n<message>"
std::string DescribeFailure(const std::exception_ptr& failure, const std::string& programFile,
                            const void* address);

// Shows the failure in a modal box with the error icon and one OK button.
// Runs the application's event loop while the box is open: call it from
// outside every event loop.
void ShowFailureBox(const QString& text);

template <class Body>
void RunGuarded(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        KeepCurrentFailure();
    }
}

}  // namespace velmora
