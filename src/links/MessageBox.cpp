/*
 * Keeps one service pointer that ShowMessageBox consults on each call, so installing a service, or
 * null, changes where the next message goes.
 */
#include "links/MessageBox.h"

#include <cstdio>

#include "values/Cp1251.h"

namespace velmora {

namespace {
MessageBoxService* messageBoxService = nullptr;
}  // namespace

void InstallMessageBoxService(MessageBoxService* service) { messageBoxService = service; }

void ShowMessageBox(std::string_view caption, std::string_view text) {
    if (messageBoxService != nullptr) {
        messageBoxService->Show(caption, text);
        return;
    }
    const std::string entry = TerminalText(caption) + ": " + TerminalText(text) + "\n";
    std::fwrite(entry.data(), 1, entry.size(), stderr);
}

std::string TerminalText(std::string_view text) {
    const std::string utf8 = Cp1251ToUtf8(text);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Drops a CR only when an LF follows: "a\r\nb" becomes "a\nb", while a lone CR stays, also
        // at the end of the text.
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        out += utf8[i];
    }
    return out;
}

}  // namespace velmora
