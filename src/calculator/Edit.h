// Edit: a single-line input field that accepts only number texts. Every change
// of its text that passes the number filter and is reported fires onChange
// with the number; a rejected text is undone at once; texts the field writes
// itself are never reported.
#pragma once

#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "calculator/Appearance.h"
#include "links/EventLink.h"

namespace velmora {

class MainForm;

// What pasting puts into a field: the first line of the pasted text, without
// the spaces, tabs and line breaks around it, as a single-line edit of the
// desktop takes a number copied from a terminal («5\n», «5\r\n») or from a
// spreadsheet cell (with a tab or spaces around it). The number filter then
// judges the field text as for any other change.
QString SingleLinePaste(const QString& pasted);

// Whether the key types the decimal point in a field: the keypad's decimal
// key, whichever character the keyboard layout gives it (a comma in the
// Russian and German layouts, where the filter would undo it and 1,5 would
// become 15), and a comma typed on the main keys, as users of the window's
// language write 1,5. Either types ".", which the filter then judges.
bool IsDecimalKey(const QKeyEvent& event);

class Edit {
public:
    explicit Edit(MainForm& form);
    ~Edit();
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;

    // Settings.
    void SetBounds(int left, int top, int width, int height);
    void SetFont(const FontSetting& font);
    void SetColour(SystemColour colour);
    // The name that assistive technology reads out for the field, and the
    // longer description it offers after the name.
    void SetAccessibleName(const std::string& cp1251);
    void SetAccessibleDescription(const std::string& cp1251);
    // Puts the first text in; it becomes the accepted text and is not reported.
    void SetInitialText(const std::string& cp1251);

    // Input: writes the text of the value into the field; fires nothing.
    void setText(TData& v, std::uint16_t index);
    // Data output: the field's number as dtReal, or dtNull while its text is
    // not a number text (after the corrections of the check).
    void Value(TData& answer, std::uint16_t index);

    EventLink onChange;

    QLineEdit& Control() { return *control_; }
    const std::string& AcceptedText() const { return acceptedText_; }
    int AcceptedCaret() const { return acceptedCaret_; }

private:
    void TextChanged();
    // Judges the field text, corrects it where needed; true with the number
    // when the text is accepted.
    bool Check(double& number);
    // Writes the field text so that the change it causes is not reported.
    void WriteQuietly(const std::string& cp1251);
    std::string FieldText() const;
    int Caret() const;

    std::unique_ptr<QLineEdit> control_;
    std::string acceptedText_;
    int acceptedCaret_ = 0;
    bool report_ = false;
};

}  // namespace velmora
