// The plugin's menu in the host's editor: send the edited text as a message, quote
// it, or run a message script on it.
#pragma once

namespace corvane {

class Corvane;

// Shows the menu and does what was chosen; `panel` is a panel object of the menu's
// own, which opens no panel.
void EditorMenu(Corvane* panel);

// Sends the editor text: mailbox, analysis, send options, message.
void SendEditorText(Corvane* panel);

// Puts `prefix` in front of every line of the editor text, each keeping its own line
// end. A line for which memory runs out stays as it was.
void QuoteEditorText(const char* prefix);

}  // namespace corvane
