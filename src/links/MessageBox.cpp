#include "links/MessageBox.h"

#include <cstdio>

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
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
}

}  // namespace velmora
