#include "calculator/platform/DisplayCheck.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

namespace {

const char* const kProgram = "velmora";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The platform named on the command line or in the environment; empty for
// the toolkit's default.
std::string ChosenPlatform(int argc, const char* const* argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "-platform" || arg == "--platform") return argv[i + 1];
    }
    return Environment("QT_QPA_PLATFORM");
}

[[noreturn]] void EndWith(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", kProgram, line.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
// WAYLAND_DISPLAY when the toolkit may open the window on Wayland: neither
// another platform was chosen nor an X display is there to fall back on.
std::string waylandSession;
// The window system's start may log from its own threads too.
std::mutex heldLock;
std::vector<HeldMessage>* heldMessages = nullptr;

// The toolkit's closing report names the platform plugins it found.
bool ReportListsWaylandPlugin(const QString& report) {
    const QString lead = QStringLiteral("Available platform plugins are:");
    const qsizetype at = report.indexOf(lead);
    if (at < 0) return true;  // nothing said either way
    const QStringList plugins = report.mid(at + lead.size()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& plugin : plugins) {
        if (plugin.trimmed().startsWith(QLatin1String("wayland"))) return true;
    }
    return false;
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const std::string category = context.category != nullptr ? context.category : "";
    std::lock_guard<std::mutex> hold(heldLock);
    if (type != QtFatalMsg) {
        heldMessages->push_back({type, category, text});
        return;
    }
    // The window system did not start. In a Wayland session without Qt's
    // Wayland plugin the toolkit can only try X11, which has no display to
    // open: what is missing is the plugin.
    if (!waylandSession.empty() && !ReportListsWaylandPlugin(text)) {
        EndWith("cannot open the window in this Wayland session (WAYLAND_DISPLAY=" + waylandSession +
                "): Qt's Wayland platform plugin is not installed; install it (Debian package qt6-wayland)");
    }
    // The first of the platform's own
    // messages says why (such as "could not connect to display :5"); the
    // toolkit's closing report lists its plugins over several lines.
    for (const HeldMessage& held : *heldMessages) {
        if (held.category.rfind("qt.qpa.", 0) == 0 && held.category != "qt.qpa.plugin") {
            EndWith("cannot start the window system: " + held.text.simplified().toStdString());
        }
    }
    EndWith("cannot start the window system: " + text.section(QLatin1Char('\n'), 0, 0).toStdString());
}

}  // namespace

std::string MissingDisplay(int argc, const char* const* argv) {
    const std::string platform = ChosenPlatform(argc, argv);
    const bool noX11 = Environment("DISPLAY").empty();
    if (platform.empty() && noX11 && Environment("WAYLAND_DISPLAY").empty()) {
        return "no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    if (platform.rfind("xcb", 0) == 0 && noX11) return "no X display to open the window on: DISPLAY is not set";
    return std::string();
}

DisplayCheck::DisplayCheck(int argc, const char* const* argv) {
    const std::string missing = MissingDisplay(argc, argv);
    if (!missing.empty()) EndWith(missing);
    const std::string platform = ChosenPlatform(argc, argv);
    const bool waylandChosen = platform.empty() || platform.rfind("wayland", 0) == 0;
    waylandSession = waylandChosen && Environment("DISPLAY").empty() ? Environment("WAYLAND_DISPLAY") : std::string();
    heldMessages = new std::vector<HeldMessage>;
    previousHandler = qInstallMessageHandler(HoldMessage);
}

DisplayCheck::~DisplayCheck() {
    qInstallMessageHandler(previousHandler);
    std::vector<HeldMessage> held;
    {
        std::lock_guard<std::mutex> hold(heldLock);
        held = std::move(*heldMessages);
        delete heldMessages;
        heldMessages = nullptr;
    }
    for (const HeldMessage& message : held) {
        const QByteArray category = QByteArray::fromStdString(message.category);
        const QMessageLogContext context(nullptr, 0, nullptr, category.isEmpty() ? "default" : category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

}  // namespace velmora
