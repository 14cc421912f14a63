// Modal message boxes with one OK button, as the window system shows them.
// The platform layer installs its implementation; without one (velmora-eval,
// tests), messages go to the standard error stream.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows a modal box with one OK button and no icon, owned by the program's
    // main window when there is one, and returns when the user has closed it.
    // Caption and text are cp1251 bytes; "\r\n" in the text is a line break.
    virtual void Show(std::string_view caption, std::string_view text) = 0;
};

void InstallMessageBoxService(MessageBoxService* service);
// Shows the box through the installed service. Without one the message goes
// to the standard error stream as one "caption: text" entry in UTF-8.
void ShowMessageBox(std::string_view caption, std::string_view text);

// A message text (cp1251) as a terminal shows it: UTF-8, each CR LF a line feed.
std::string TerminalText(std::string_view text);

}  // namespace velmora
