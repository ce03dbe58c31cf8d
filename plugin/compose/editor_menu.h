// The plugin's menu in the host's editor: send the edited text as a message, quote
// it, or run a message script on it.
#pragma once

namespace corvane {

class SendContext;

// Shows the menu and does what was chosen; `send` belongs to a panel object of the
// menu's own, which opens no panel.
void EditorMenu(SendContext* send);

// Sends the editor text: mailbox, analysis, send options, message.
void SendEditorText(SendContext* send);

// Puts `prefix` in front of every line of the editor text, each keeping its own line
// end. A line for which memory runs out stays as it was.
void QuoteEditorText(const char* prefix);

}  // namespace corvane
