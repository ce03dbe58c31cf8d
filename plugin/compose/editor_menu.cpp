/*
 * Shows the plugin's editor menu and carries out the chosen entry: sending the edited text,
 * putting a typed prefix before every line, or running a script named by a setting or typed by the
 * user. EditorMenu dispatches on the menu's result. SendEditorText chooses a mailbox first, then
 * analyses the editor text, asks for send options and sends, while a local guard abandons the
 * message on each later return. QuoteEditorText rewrites lines one at a time through the host's
 * editor control.
 */
#include "plugin/compose/editor_menu.h"

#include <cstring>
#include <memory>
#include <new>

#include "plugin/compose/choose_mailbox.h"
#include "plugin/compose/content_analysis.h"
#include "plugin/compose/editor_text.h"
#include "plugin/compose/message_builder.h"
#include "plugin/compose/outgoing_message.h"
#include "plugin/compose/send_context.h"
#include "plugin/compose/send_options.h"
#include "plugin/script/run_script.h"
#include "plugin/shell/dialog_template.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// The order matches the menu items, so the index Startup.Menu returns maps straight onto a case.
enum MenuChoice { kSend, kQuote, kNewMessageScript, kReplyScript, kNamedScript, kChoiceCount };

constexpr const char* kHelpTopic = "Contents";

// A dialog of a title box, a label, one edit and an OK button; the edit's text when
// confirmed, in `answer` (512 bytes).
bool AskOneLine(int width, int box_right, int title, int label, const char* history, const char* initial,
                char* answer) {
  // The edit item carries the history name with DIF_HISTORY, so earlier answers are offered, and
  // it starts with `initial`.
  const DialogTemplateItem templates[] = {
      {DI_DOUBLEBOX, 3, 1, static_cast<uint8_t>(box_right), 5, 0, 0, 0, 0, title},
      {DI_TEXT, 5, 3, 0, 0, 0, 0, 0, 0, label},
      {DI_EDIT, 25, 3, static_cast<uint8_t>(box_right - 3), 3, 1, reinterpret_cast<intptr_t>(history), DIF_HISTORY,
       0, TextRef(initial)},
      {DI_BUTTON, 3, 6, 0, 0, 0, 0, 0, 1, 11},
  };
  FarDialogItem items[4];
  ExpandDialogTemplate(templates, items, 4);
  // A negative result is taken as no answer, and `answer` is left untouched.
  if (Startup.Dialog(Startup.ModuleNumber, -1, -1, width, 8, kHelpTopic, items, 4) < 0) return false;
  // The copy is bounded by the size of the edit item's Data, which `answer` must be able to hold.
  CopyText(answer, sizeof(items[2].Data), items[2].Data);
  return true;
}

}  // namespace

void QuoteEditorText(const char* prefix) {
  const size_t prefix_length = std::strlen(prefix);
  const char* text;
  int length;
  // The line's text is valid only until the next editor request, so it is copied before
  // ECTL_SETSTRING.
  for (int i = 0; ReadEditorLine(i, &text, &length); ++i) {
    const size_t quoted_length = prefix_length + static_cast<size_t>(length);
    std::unique_ptr<char[]> quoted(new (std::nothrow) char[quoted_length + 1]);
    // A line whose buffer cannot be allocated is skipped, and the loop goes on with the next.
    if (!quoted) continue;
    std::memcpy(quoted.get(), prefix, prefix_length);
    std::memcpy(quoted.get() + prefix_length, text, static_cast<size_t>(length));
    quoted[quoted_length] = '\0';
    EditorSetString line{};
    line.StringNumber = i;
    line.StringText = quoted.get();
    line.StringEOL = nullptr;  // the line keeps its own line end
    line.StringLength = static_cast<int>(quoted_length);
    Startup.EditorControl(ECTL_SETSTRING, &line);
  }
}

void SendEditorText(SendContext* send) {
  // A non-zero result returns before the guard exists, so nothing is abandoned.
  if (ChooseMailbox(send) != 0) return;
  // Its destructor runs on every return after a mailbox was chosen, whether the message was sent
  // or not.
  struct Abandon {
    SendContext* send;
    ~Abandon() {
      AbandonMessage(send);
      send->CurrentMailbox = nullptr;
    }
  } abandon{send};
  OutgoingMessage message;
  // A null file name stands for the editor text here as in SendMessage, where size 0 means the
  // editor text's own size.
  AnalyseSource(send, nullptr, &message);
  // The message goes out only when SendOptions gives 0.
  if (SendOptions(send, &message, nullptr, false, false) == 0) SendMessage(send, &message, nullptr, 0);
  ReleaseOutgoingMessage(&message);
}

void EditorMenu(SendContext* send) {
  FarMenuItem items[kChoiceCount] = {};
  // Message numbers of the item texts, in the order of MenuChoice.
  const int texts[kChoiceCount] = {141, 142, 190, 191, 186};
  for (int i = 0; i < kChoiceCount; ++i) CopyText(items[i].Text, Msg(texts[i]));
  items[0].Selected = 1;
  const int chosen = Startup.Menu(Startup.ModuleNumber, -1, -1, 0, FMENU_AUTOHIGHLIGHT, "", nullptr, kHelpTopic,
                                  nullptr, nullptr, items, kChoiceCount);
  char answer[512];
  switch (chosen) {
    case kSend:
      SendEditorText(send);
      break;
    case kQuote:
      // The prefix starts as " > ", and an answer is used only when the dialog was confirmed.
      if (AskOneLine(48, 45, 143, 144, "CorvaneQuot", " > ", answer)) QuoteEditorText(answer);
      break;
    case kNewMessageScript:
      RunScript(NewMessageScript);
      break;
    case kReplyScript:
      RunScript(ReplyScript);
      break;
    case kNamedScript:
      if (AskOneLine(68, 65, 187, 188, "CorvaneScript", "", answer)) RunScript(answer);
      break;
    // Any result outside the choices does nothing.
    default:
      break;
  }
}

}  // namespace corvane
