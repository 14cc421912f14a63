#include "calculator/platform/OutermostFailure.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "values/FloatFault.h"

namespace velmora {

namespace {

OutermostFailure kept;
const void* raisedObject = nullptr;
const void* raisedAt = nullptr;

std::string Demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

}  // namespace

void KeepCurrentFailure() noexcept {
    if (kept.failure) return;
    kept.failure = std::current_exception();
    kept.address = CurrentRaiseAddress();
    // Ends the main loop and every nested one (a modal box, for example).
    if (QCoreApplication::instance() != nullptr) QCoreApplication::exit(1);
}

bool OutermostFailurePending() { return static_cast<bool>(kept.failure); }

OutermostFailure TakeOutermostFailure() {
    OutermostFailure taken = kept;
    kept = OutermostFailure{};
    return taken;
}

void NoteRaise(const void* object, const void* address) noexcept {
    raisedObject = object;
    raisedAt = address;
}

const void* CurrentRaiseAddress() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        // Caught by reference, e is the raised object itself.
        return dynamic_cast<const void*>(&e) == raisedObject ? raisedAt : nullptr;
    } catch (...) {
        return nullptr;
    }
}

std::string DescribeFailure(const std::exception_ptr& failure, const std::string& programFile,
                            const void* address) {
    std::string kind = "unknown";
    std::string message;
    try {
        std::rethrow_exception(failure);
    } catch (const FloatFault& e) {
        kind = e.kindName();
        message = e.what();
    } catch (const std::exception& e) {
        kind = Demangled(typeid(e).name());
        message = e.what();
    } catch (...) {
    }
    const char* const format = "Exception %s in module %s at %p.\n%s%s";
    const char* const tail = "";
    const int length = std::snprintf(nullptr, 0, format, kind.c_str(), programFile.c_str(), address,
                                     message.c_str(), tail);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, kind.c_str(), programFile.c_str(), address,
                  message.c_str(), tail);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void ShowFailureBox(const QString& text) {
    // The event loops were told to end when the failure was kept, and a loop
    // told so does not run again until the application's own loop restarts;
    // so the box runs inside a fresh run of that loop.
    QTimer::singleShot(0, [text] {
        // The window system's default caption for a box without one is "Error".
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
}

}  // namespace velmora
